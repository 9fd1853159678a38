/*
 * Checks conversion between wide text and UTF-8, plus small helpers that replace patterns, swap
 * blanks and read language entries. Conversion works on 16-bit units: a surrogate is encoded by
 * itself in three bytes, and four-byte sequences are refused on decoding. The decoder takes
 * overlong forms but raises an exception with a specific message for malformed bytes.
 */
#include "rv3/core/RV3StringUtils.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3LanguageEntry.h"

namespace {

// Building text from numbers allows lone surrogates and embedded zeros, which a wide literal
// cannot express reliably.
std::wstring Units(std::initializer_list<uint32_t> units) {
    std::wstring text;
    for (uint32_t u : units) text.push_back(static_cast<wchar_t>(u));
    return text;
}

// Pairs that convert both ways exactly.
const struct {
    std::wstring wide;
    std::string utf8;
} kRoundTrips[] = {
    {Units({0x41}), "A"},
    {Units({0x7F}), "\x7F"},
    {Units({0x80}), "\xC2\x80"},
    {Units({0xE9}), "\xC3\xA9"},
    {Units({0x7FF}), "\xDF\xBF"},
    {Units({0x800}), "\xE0\xA0\x80"},
    {Units({0x20AC}), "\xE2\x82\xAC"},
    {Units({0xFFFF}), "\xEF\xBF\xBF"},
    // No four-byte form: each surrogate is a character of its own.
    {Units({0xD83D, 0xDE00}), "\xED\xA0\xBD\xED\xB8\x80"},
    {Units({0x61, 0x00, 0x62}), std::string("a\0b", 3)},
    {Units({}), ""},
};

// The table sits on the length boundaries: 0x7F and 0x7FF are the last values of one and two
// bytes, 0x80 and 0x800 the first of two and three.
TEST(UTF8, ConvertsBothWaysByteForByte) {
    for (const auto& c : kRoundTrips) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(c.utf8, ToUTF8(c.wide));
        EXPECT_EQ(c.wide, ToWide(c.utf8));
    }
}

TEST(UTF8, FillFormsClearTheirOutputFirst) {
    std::string narrow = "old";
    ConvertWideToUTF8(L"\u20AC", narrow);
    EXPECT_EQ("\xE2\x82\xAC", narrow);

    std::wstring wide = L"old";
    ConvertUTF8ToWide("\xC3\xA9x", wide);
    EXPECT_EQ(L"\u00E9x", wide);
}

TEST(UTF8, CodePointAboveUTF16UnitsIsWrittenAsItsSurrogatePair) {
    // 0x1F600 - 0x10000 = 0xF600. Its upper ten bits, 0x3D, give 0xD83D and its lower ten, 0x200,
    // give 0xDE00; each is then written in three bytes. The input needs a wchar_t wider than 16
    // bits.
    EXPECT_EQ("\xED\xA0\xBD\xED\xB8\x80", ToUTF8(Units({0x1F600})));
}

TEST(UTF8, DecoderAcceptsOverlongFormsAndEncodedSurrogates) {
    // Only the payload bits count: C0 80 carries nothing but zeros, and E0 80 AF gives 0x2F,
    // although one byte would have been enough.
    EXPECT_EQ(Units({0x00}), ToWide("\xC0\x80"));
    EXPECT_EQ(Units({0x2F}), ToWide("\xE0\x80\xAF"));
    EXPECT_EQ(Units({0xDC00}), ToWide("\xED\xB0\x80"));
}

TEST(UTF8, MalformedInputRaisesUnicodeErrorWithItsMessage) {
    const struct {
        // Strings with an embedded zero need an explicit length. F7 alone gets the 32-bit message,
        // not the one for a missing byte, so the lead byte is judged before what follows it.
        std::string bytes;
        const char* message;
    } cases[] = {
        {"\x80", "Invalid bit pattern 10xxxxxx at start of UTF8 char."},
        {"a\xBF", "Invalid bit pattern 10xxxxxx at start of UTF8 char."},
        {"\xC3", "Expected 10xxxxxx while parsing UTF8 char."},
        {"\xC3(", "Expected 10xxxxxx while parsing UTF8 char."},
        {"\xE2\x82", "Expected 10xxxxxx while parsing UTF8 char."},
        {"\xE2", "Expected 10xxxxxx while parsing UTF8 char."},
        {std::string("\xC3\0\xA9", 3), "Expected 10xxxxxx while parsing UTF8 char."},
        {"\xF0\x9F\x98\x80", "A 32 bit character was found, but your platform only supports 16 bit characters."},
        {"\xF7", "A 32 bit character was found, but your platform only supports 16 bit characters."},
        {"\xF8", "Unrecognized UTF8 char with bit pattern 11111xxx."},
        {"\xFF", "Unrecognized UTF8 char with bit pattern 11111xxx."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        try {
            ToWide(c.bytes);
            ADD_FAILURE() << "accepted";
        } catch (const RV3UnicodeException& e) {
            EXPECT_STREQ(c.message, e.what());
            EXPECT_STREQ("RV3StringUtils", e.SourceFile());
        }
    }
}

TEST(UTF8, FailedDecodeKeepsWhatWasDecoded) {
    std::wstring out;
    // The incomplete third character adds nothing, but a and b, decoded before the exception, stay
    // in the output.
    EXPECT_THROW(ConvertUTF8ToWide("ab\xE2\x82", out), RV3UnicodeException);
    EXPECT_EQ(L"ab", out);
}

TEST(UTF8, DecodeCharLeavesPositionOnLastByteConsumed) {
    const std::string text = "a\xC3\xA9\xE2\x82\xAC";
    const struct {
        std::size_t start;
        wchar_t expected;
        std::size_t last;
    } cases[] = {{0, L'a', 0}, {1, 0xE9, 2}, {3, 0x20AC, 5}};
    for (const auto& c : cases) {
        // The pointer ends on the character's last byte, not behind it, so a caller must step once
        // more before the next call. Starting at 1, the two-byte character ends at 2.
        const char* position = text.c_str() + c.start;
        EXPECT_EQ(c.expected, DecodeUTF8Char(position));
        EXPECT_EQ(text.c_str() + c.last, position);
    }
}

TEST(UTF8, WriteUTF8PutsOnlyTheBytes) {
    std::stringbuf buffer;
    WriteUTF8(buffer, Units({0x41, 0xE9, 0x20AC, 0xD83D}));
    // Nothing but the encoded bytes goes out, with no length and no terminator: 1 + 2 + 3 + 3 = 9
    // bytes.
    EXPECT_EQ("A\xC3\xA9\xE2\x82\xAC\xED\xA0\xBD", buffer.str());
}

TEST(ReplaceAll, ReplacesEachOccurrenceOnceAndScansOnAfterTheValue) {
    const struct {
        // The scan goes on behind the inserted value, so a value containing the pattern cannot
        // loop, and "aaaa" with "aa" to "a" stops at "aa". An empty pattern changes nothing, and
        // case matters.
        std::wstring text, pattern, value, expected;
    } cases[] = {
        {L"%NAME% and %NAME%", L"%NAME%", L"Abdera", L"Abdera and Abdera"},
        {L"%N%", L"%N%", L"<%N%>", L"<%N%>"},
        {L"a%N%b%N%", L"%N%", L"%N%%N%", L"a%N%%N%b%N%%N%"},
        {L"aaaa", L"aa", L"a", L"aa"},
        {L"%name%", L"%NAME%", L"x", L"%name%"},
        {L"text", L"", L"x", L"text"},
        {L"%A%%A%", L"%A%", L"", L""},
        {L"", L"%A%", L"x", L""},
    };
    for (const auto& c : cases) {
        std::wstring text = c.text;
        ReplaceAll(text, c.pattern, c.value);
        EXPECT_EQ(c.expected, text) << ToUTF8(c.text) << " / " << ToUTF8(c.pattern);
    }
}

TEST(ToNonBreakingSpaces, TurnsBlanksAndLineEndsIntoNoBreakSpaces) {
    // Each character is replaced by one, so \r\n becomes two no-break spaces. The vertical tab is
    // left alone.
    EXPECT_EQ(L"a\u00A0b\u00A0\u00A0\u00A0c\u00A0\u000B", ToNonBreakingSpaces(L"a b\t\r\nc \u000B"));
}

TEST(LanguageEntryText, CopiesEntryTextAndAnswersEmptyForEmptySlot) {
    RV3LanguageEntry entry;
    entry.text = L"Could not find %STRINGNAME%";
    // The caller gets a copy, so filling in the placeholder leaves the entry's template ready for
    // the next use.
    std::wstring copy = LanguageEntryText(&entry);
    ReplaceAll(copy, L"%STRINGNAME%", L"x");
    EXPECT_EQ(L"Could not find %STRINGNAME%", entry.text);
    EXPECT_EQ(L"Could not find x", copy);
    EXPECT_EQ(L"", LanguageEntryText(nullptr));
}

}  // namespace
