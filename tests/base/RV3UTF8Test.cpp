/*
 * Pins the UTF-8 conversions to exact bytes and exact wide units. One table of wide texts with
 * both encodings drives the encoder test and the stored form's round trip; the other tests bring
 * their own inputs. The two decoders meet bad input differently: the stored one stops and returns
 * an error kind, while the standard one writes U+FFFD and reads on.
 */
#include "base/RV3UTF8.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace {

// Makes one element per number with no pairing or checking, so lone surrogates, which a character
// escape in a literal may not name, can be put into a text.
std::wstring Units(std::initializer_list<uint32_t> units) {
    std::wstring text;
    for (uint32_t u : units) text.push_back(static_cast<wchar_t>(u));
    return text;
}

// The stored form writes every element by itself; the standard form joins
// surrogate pairs and replaces what cannot be a character.
const struct {
    const char*  name;
    std::wstring wide;
    // Held as std::string because a text may contain NUL; the row with one passes its length, 3,
    // as a bare literal would end at the NUL.
    std::string  stored;
    // For the surrogate pair row, 0xD83D and 0xDE00 join as 0x10000 + (0x3D << 10) + 0x200 =
    // 0x1F600, which takes four bytes here against two times three in the stored form.
    std::string  standard;
} kForms[] = {
    {"empty", Units({}), "", ""},
    {"ASCII and NUL", Units({0x41, 0x00, 0x7F}), std::string("A\0\x7F", 3), std::string("A\0\x7F", 3)},
    {"two-byte", Units({0x80, 0xE9, 0x7FF}), "\xC2\x80\xC3\xA9\xDF\xBF", "\xC2\x80\xC3\xA9\xDF\xBF"},
    {"three-byte", Units({0x800, 0x20AC, 0xFFFF}), "\xE0\xA0\x80\xE2\x82\xAC\xEF\xBF\xBF",
     "\xE0\xA0\x80\xE2\x82\xAC\xEF\xBF\xBF"},
    {"surrogate pair", Units({0xD83D, 0xDE00}), "\xED\xA0\xBD\xED\xB8\x80", "\xF0\x9F\x98\x80"},
    {"highest pair", Units({0xDBFF, 0xDFFF}), "\xED\xAF\xBF\xED\xBF\xBF", "\xF4\x8F\xBF\xBF"},
    {"lone high surrogate", Units({0xD800, 0x41}), "\xED\xA0\x80" "A", "\xEF\xBF\xBD" "A"},
    {"lone high surrogate at the end", Units({0x41, 0xDBFF}), "A\xED\xAF\xBF", "A\xEF\xBF\xBD"},
    {"lone low surrogate", Units({0xDC00}), "\xED\xB0\x80", "\xEF\xBF\xBD"},
    {"pair in the wrong order", Units({0xDE00, 0xD83D}), "\xED\xB8\x80\xED\xA0\xBD", "\xEF\xBF\xBD\xEF\xBF\xBD"},
    {"two highs then a low", Units({0xD83D, 0xD83D, 0xDE00}), "\xED\xA0\xBD\xED\xA0\xBD\xED\xB8\x80",
     "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
};

TEST(RV3UTF8, EncodesBothFormsByteForByte) {
    for (const auto& c : kForms) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.stored, RV3StoredUTF8(c.wide));
        EXPECT_EQ(c.standard, RV3StandardUTF8(c.wide));
    }
}

// Only the stored form can make this round trip: a lone surrogate keeps its own three bytes there,
// while the standard form turns it into U+FFFD.
TEST(RV3UTF8, StoredFormReadsBackToTheSameUnits) {
    for (const auto& c : kForms) {
        SCOPED_TRACE(c.name);
        std::wstring back;
        EXPECT_EQ(RV3UTF8Error::None, RV3DecodeStoredUTF8(c.stored, back));
        EXPECT_EQ(c.wide, back);
    }
}

// wchar_t is 32 bits here, so a full code point can reach the encoders even
// though engine text never holds one.
TEST(RV3UTF8, ElementsAboveUTF16UnitsAreTakenAsTheirCodePoint) {
    const std::wstring emoji = Units({0x1F600});
    // The stored form first splits the code point into 0xD83D and 0xDE00, giving the same bytes as
    // the surrogate pair row of the table.
    EXPECT_EQ("\xED\xA0\xBD\xED\xB8\x80", RV3StoredUTF8(emoji));
    EXPECT_EQ("\xF0\x9F\x98\x80", RV3StandardUTF8(emoji));
    // One past the last code point, 0x10FFFF, so no surrogate pair can express it and both forms
    // fall back to U+FFFD.
    const std::wstring beyond = Units({0x110000});
    EXPECT_EQ("\xEF\xBF\xBD", RV3StoredUTF8(beyond));
    EXPECT_EQ("\xEF\xBF\xBD", RV3StandardUTF8(beyond));
}

TEST(RV3UTF8, AppendingAddsToWhatIsThere) {
    std::string out = "x";
    // The cast selects the overload for a single element; the next call goes through the one for a
    // whole text.
    RV3AppendStoredUTF8(out, static_cast<wchar_t>(0xE9));
    RV3AppendStoredUTF8(out, Units({0x20AC}));
    EXPECT_EQ("x\xC3\xA9\xE2\x82\xAC", out);

    std::wstring wide = L"x";
    EXPECT_EQ(RV3UTF8Error::None, RV3DecodeStoredUTF8("\xC3\xA9", wide));
    EXPECT_EQ(Units({0x78, 0xE9}), wide);
}

// A cut sequence gives one U+FFFD however many of its bytes were present, and the character that
// cut it is still read: E2 82 followed by "A" yields U+FFFD, then "A".
TEST(RV3UTF8, StandardFormFromTheSystemReadsToUnits) {
    const struct {
        const char*  name;
        const char*  bytes;
        std::wstring wide;
    } cases[] = {
        {"ascii", "Pad 1", L"Pad 1"},
        {"two and three bytes", "\xC3\xA9\xE2\x82\xAC", Units({0xE9, 0x20AC})},
        {"four bytes become a pair", "\xF0\x9F\x98\x80!", Units({0xD83D, 0xDE00, 0x21})},
        {"stray continuation", "a\x80" "b", Units({0x61, 0xFFFD, 0x62})},
        {"cut by the next character", "\xE2\x82" "A", Units({0xFFFD, 0x41})},
        {"cut by the end", "A\xF0\x9F", Units({0x41, 0xFFFD})},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", Units({0xFFFD})},
        {"invalid lead", "\xFFx", Units({0xFFFD, 0x78})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.wide, RV3WideFromStandardUTF8(c.bytes));
    }
}

// C0 80 spells U+0000 in two bytes and E0 80 AF spells U+002F in three. The decoder takes the
// payload bits without asking for the shortest spelling.
TEST(RV3UTF8, StoredFormLetsOverlongFormsAndEncodedSurrogatesThrough) {
    const struct {
        std::string  bytes;
        std::wstring wide;
    } cases[] = {
        {"\xC0\x80", Units({0x00})},
        {"\xE0\x80\xAF", Units({0x2F})},
        {"\xED\xB0\x80", Units({0xDC00})},
    };
    for (const auto& c : cases) {
        std::wstring out;
        EXPECT_EQ(RV3UTF8Error::None, RV3DecodeStoredUTF8(c.bytes, out));
        EXPECT_EQ(c.wide, out);
    }
}

// Each malformed text reports its kind, keeps what came before the fault and
// reads no byte past the end of the text.
TEST(RV3UTF8, MalformedStoredFormReportsTheKindAndKeepsThePrefix) {
    const struct {
        std::string  bytes;
        RV3UTF8Error error;
        std::wstring prefix;
    } cases[] = {
        {"\x80", RV3UTF8Error::StrayContinuation, L""},
        {"ab\xBF", RV3UTF8Error::StrayContinuation, L"ab"},
        {"\xC3", RV3UTF8Error::MissingContinuation, L""},
        {"a\xC3(", RV3UTF8Error::MissingContinuation, L"a"},
        {"\xE2\x82", RV3UTF8Error::MissingContinuation, L""},
        {std::string("\xC3\0\xA9", 3), RV3UTF8Error::MissingContinuation, L""},
        {"\xC3\xA9\xF0\x9F\x98\x80", RV3UTF8Error::FourByteSequence, Units({0xE9})},
        {"\xF7", RV3UTF8Error::FourByteSequence, L""},
        {"\xF8", RV3UTF8Error::InvalidLeadByte, L""},
        {"z\xFF", RV3UTF8Error::InvalidLeadByte, L"z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.bytes));
        // Starts empty for each row because the decoder appends; equality with the prefix then
        // shows that the faulty sequence added nothing.
        std::wstring out;
        EXPECT_EQ(c.error, RV3DecodeStoredUTF8(c.bytes, out));
        EXPECT_EQ(c.prefix, out);
    }
}

TEST(RV3UTF8, DecodingACharLeavesPositionOnItsLastByte) {
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xE2(";
    const struct {
        std::size_t  start;
        RV3UTF8Error error;
        wchar_t      unit;
        // Offset in the text where the pointer must stand afterwards. On success that is the
        // character's last byte, so a caller's own increment reaches the next one: the character
        // at 3 spans 3 to 5 and leaves 5. On failure it is the byte that was no continuation, here
        // "(" at 7.
        std::size_t  rest;
    } cases[] = {
        {0, RV3UTF8Error::None, L'a', 0},
        {1, RV3UTF8Error::None, 0xE9, 2},
        {3, RV3UTF8Error::None, 0x20AC, 5},
        {6, RV3UTF8Error::MissingContinuation, L'?', 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        const char* position = text.c_str() + c.start;
        // A marker value: the failing row expects it back, which shows that the unit is left
        // unwritten on error.
        wchar_t unit = L'?';
        EXPECT_EQ(c.error, RV3DecodeStoredUTF8Char(position, unit));
        EXPECT_EQ(c.unit, unit);
        EXPECT_EQ(text.c_str() + c.rest, position);
    }
}

}  // namespace
