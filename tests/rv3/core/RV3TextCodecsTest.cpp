/*
 * Checks the text forms of GUIDs, Base64, XML escaping and URL encoding. Expected values are
 * exact, including the lenient or unusual results for odd input, so callers can rely on them.
 * Output variables start with marker values, which shows that the functions really write them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "rv3/core/RV3StringUtils.h"

namespace {

const GUID kSample = {0x0123ABCD, 0x00EF, 0xA5B6, {0x00, 0x01, 0x9A, 0xBC, 0xDE, 0xF0, 0x12, 0x34}};

// Two GUIDs count as equal when neither orders before the other, so this is only as good as
// GuidLess, which has its own test below.
bool SameGuid(const GUID& a, const GUID& b) { return !GuidLess(a, b) && !GuidLess(b, a); }

// The explicit count keeps zero bytes in the comparison.
std::string Bytes(const uint8_t* data, std::size_t count) { return std::string(data, data + count); }

TEST(GuidText, WritesUpperCaseZeroPaddedFormWithoutBraces) {
    std::string text = "old";
    EXPECT_TRUE(GuidToString(kSample, text));
    EXPECT_EQ("0123ABCD-00EF-A5B6-0001-9ABCDEF01234", text);
}

TEST(GuidText, ReadsBracedUnbracedAndLowerCaseForms) {
    const char* accepted[] = {
        "0123ABCD-00EF-A5B6-0001-9ABCDEF01234",
        "{0123ABCD-00EF-A5B6-0001-9ABCDEF01234}",
        "{0123abcd-00ef-a5b6-0001-9abcdef01234)",  // the last character is dropped whatever it is
        "0123abcd-00ef-a5b6-0001-9abcdef01234",
    };
    for (const char* text : accepted) {
        // A leading brace makes the reader drop the first and last characters without checking the
        // last.
        GUID guid{};
        EXPECT_TRUE(StringToGuid(text, guid)) << text;
        EXPECT_TRUE(SameGuid(kSample, guid)) << text;
    }
}

TEST(GuidText, RejectedTextLeavesAllZeroGuid) {
    const GUID zero{};
    const char* rejected[] = {"0123ABCD-00EF-A5B6-9ABCDEF01234", "", "{}", "{", "not a guid"};
    for (const char* text : rejected) {
        // Starting from a filled GUID shows that a failed read clears it and does not just leave
        // it untouched.
        GUID guid = kSample;
        EXPECT_FALSE(StringToGuid(text, guid)) << text;
        EXPECT_TRUE(SameGuid(zero, guid)) << text;
        EXPECT_EQ(0u, guid.Data1) << text;
    }
}

TEST(GuidLess, OrdersByEachFieldInTurnAsUnsigned) {
    GUID low = kSample;
    const struct {
        const char* field;
        // Each case raises one field of the sample and leaves the rest equal. Data1 = 0x80000000
        // would be negative in a signed comparison and order below the sample.
        void (*raise)(GUID&);
    } cases[] = {
        {"Data1", [](GUID& g) { g.Data1 = 0x80000000u; }},
        {"Data2", [](GUID& g) { g.Data2 = 0x8000; }},
        {"Data3", [](GUID& g) { g.Data3 = 0xFFFF; }},
        {"Data4[0]", [](GUID& g) { g.Data4[0] = 0x80; }},
        {"Data4[7]", [](GUID& g) { g.Data4[7] = 0xFF; }},
    };
    for (const auto& c : cases) {
        GUID high = low;
        c.raise(high);
        EXPECT_TRUE(GuidLess(low, high)) << c.field;
        EXPECT_FALSE(GuidLess(high, low)) << c.field;
    }
    EXPECT_FALSE(GuidLess(low, low));

    // The comparison is a function pointer, so it must be passed to the constructor; a
    // default-constructed map would hold a null one.
    std::map<GUID, int, decltype(&GuidLess)> byGuid(&GuidLess);
    byGuid[kSample] = 1;
    byGuid[GUID{}] = 2;
    EXPECT_EQ(1, byGuid[kSample]);
    EXPECT_EQ(2u, byGuid.size());
}

TEST(Base64, EncodesGroupsWithPadding) {
    const struct {
        std::string bytes;
        const char* text;
    } cases[] = {
        {"", ""},
        {"a", "YQ=="},
        {"ab", "YWI="},
        {"abc", "YWJj"},
        {std::string(1, '\0'), "AA=="},
        {"\xFF\xFE\xFD", "//79"},
        {"Kestrion!", "S2VzdHJpb24h"},
    };
    for (const auto& c : cases) {
        const auto* data = reinterpret_cast<const uint8_t*>(c.bytes.data());
        char text[32];
        // The filler makes a missing terminator visible, because the string comparison would run
        // on into the # characters.
        std::memset(text, '#', sizeof text);
        std::size_t length = 99;
        EXPECT_TRUE(Base64Encode(data, c.bytes.size(), text, length));
        EXPECT_STREQ(c.text, text);
        // The length leaves out the terminator. Every started group of three bytes gives four
        // characters, so 9 bytes give 12.
        EXPECT_EQ(std::strlen(c.text), length);

        std::size_t allocLength = 99;
        // The allocating form hands ownership to the caller through the unique_ptr.
        const std::unique_ptr<char[]> allocated = Base64EncodeAlloc(data, c.bytes.size(), allocLength);
        EXPECT_STREQ(c.text, allocated.get());
        EXPECT_EQ(length, allocLength);
    }
}

TEST(Base64, DecodesUntilPaddingOrEndAndCountsForeignCharactersAsZero) {
    const struct {
        // A foreign character counts as six zero bits: in "YW*j" the values 24, 22, 0 and 35 give
        // the bytes 61 60 23. A lone "Y" still gives one byte, 24 << 2 = 0x60.
        std::string text;
        std::string bytes;
    } cases[] = {
        {"YWJj", "abc"},
        {"YQ==", "a"},
        {"YWI=", "ab"},
        {"YWJjYQ==ZZZZ", "abca"},
        {"YQ", "a"},
        {"Y", "\x60"},
        {"=YWJj", ""},
        {"", ""},
        {"YW*j", "a\x60\x23"},
        {std::string("YWJj\0YWJj", 9), "abc"},
    };
    for (const auto& c : cases) {
        uint8_t out[16] = {};
        std::size_t count = 99;
        EXPECT_TRUE(Base64Decode(c.text.c_str(), out, sizeof out, count));
        EXPECT_EQ(c.bytes, Bytes(out, count)) << c.text;
        // The string form stops at an embedded zero too, even though it knows the full length.
        EXPECT_EQ(c.bytes.size(), Base64DecodeString(out, sizeof out, c.text)) << c.text;
    }
}

TEST(Base64, DecodeNeverWritesPastCapacity) {
    uint8_t out[6];
    std::memset(out, 0xEE, sizeof out);
    std::size_t count = 0;
    // The text holds nine bytes. Decoding stops at the fourth, in the middle of a group, and still
    // answers true, so a full buffer is not reported as an error.
    EXPECT_TRUE(Base64Decode("YWJjZGVmZ2hp", out, 4, count));
    EXPECT_EQ(4u, count);
    EXPECT_EQ("abcd", Bytes(out, 4));
    EXPECT_EQ(0xEE, out[4]);
}

TEST(EscapeXMLText, EscapesMarkupCommaAndBytesBelowSigned32) {
    const struct {
        // Bytes are read as signed numbers, so 0xC3 becomes 195 - 256 = -61 and is escaped like a
        // control character. Values are padded to two digits, and the double quote stays as it is.
        std::string text;
        std::string escaped;
    } cases[] = {
        {"a,b", "a&com;b"},
        {"<a & 'b'>", "&lt;a &amp; &apos;b&apos;&gt;"},
        {"say \"hi\"", "say \"hi\""},
        {"\t", "&#09;"},
        {"\x01", "&#01;"},
        {std::string(1, '\0'), "&#00;"},
        {"\xFF", "&#-1;"},
        {"caf\xC3\xA9", "caf&#-61;&#-87;"},
        {"plain text 123", "plain text 123"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.escaped, EscapeXMLText(c.text)) << c.text;
}

TEST(URLEncode, KeepsLettersAndDigitsAndEncodesEveryOtherByte) {
    const struct {
        // Encoding works byte by byte, so a two-byte UTF-8 character gives two escapes. The flag
        // only chooses between + and %20 for a blank.
        std::string text;
        bool plus;
        std::string encoded;
    } cases[] = {
        {"a b", true, "a+b"},
        {"a b", false, "a%20b"},
        {"Az09", true, "Az09"},
        {"-_.~", true, "%2D%5F%2E%7E"},
        {"\n\xC3\xA9", false, "%0A%C3%A9"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.encoded, URLEncode(c.text, c.plus)) << c.text;
}

TEST(URLDecode, ReadsTwoCharactersAfterPercentLikeScanf) {
    const struct {
        // The two characters are read as scanf reads a hex number: a leading blank is skipped, a
        // minus sign is accepted (-1 gives 0xFF) and reading ends at the first foreign character.
        // With fewer than two characters left, the percent sign is copied.
        std::string text;
        bool plus;
        std::string decoded;
    } cases[] = {
        {"a+b", true, "a b"},
        {"a+b", false, "a+b"},
        {"%41%42c", false, "ABc"},
        {"%c3%A9", false, "\xC3\xA9"},
        {"%4142", false, "A42"},
        {"%4", false, "%4"},
        {"x%", false, "x%"},
        {"% A", false, "\n"},
        {"%A!x", false, "\nx"},  // both characters are consumed
        {"%zz!", false, std::string("\0!", 2)},  // no hex digit: the byte 0, as documented
        {"%-1", false, "\xFF"},
        {"a%20b+c", true, "a b c"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.decoded, URLDecode(c.text, c.plus)) << c.text;
}

TEST(URLEncode, RoundTripsEveryByte) {
    std::string all;
    // The counter is an int because a char could not reach 256. With blanks written as +, the
    // round trip works only if a real + is itself escaped, as %2B.
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    EXPECT_EQ(all, URLDecode(URLEncode(all, true), true));
    EXPECT_EQ(all, URLDecode(URLEncode(all, false), false));
}

}  // namespace
