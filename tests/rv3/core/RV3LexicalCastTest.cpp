/*
 * Checks LexicalCast from text to numbers, from numbers to text and from text to the same text
 * type, then two helpers from RV3Utils. Number parsing is strict: leading blanks and a sign pass,
 * but one leftover character makes the cast throw std::bad_cast. Expected failures go through
 * Refused, which turns the exception into a bool that a test can assert on.
 */
#include "rv3/core/RV3LexicalCast.h"

#include <string>

#include <gtest/gtest.h>

#include "rv3/core/RV3Utils.h"

namespace {

// Runs a conversion and answers whether it raised the lexical-cast error.
template <class F>
bool Refused(F convert) {
    // Only std::bad_cast counts as a refusal; another exception type escapes and fails the test. A
    // wrong message is recorded as a failure, yet the answer is still true.
    try {
        convert();
    } catch (const std::bad_cast& e) {
        EXPECT_STREQ("Bad lexical cast.", e.what());
        return true;
    }
    return false;
}

}  // namespace

TEST(LexicalCast, ReadsTextThatIsExactlyOneNumber) {
    struct Case {
        const char* text;
        bool accepted;
        long expected;
    };
    const Case cases[] = {
        {"42", true, 42},
        {"  42", true, 42},     // leading blanks are skipped
        {" 42", true, 42},
        {"+42", true, 42},
        {"4a", false, 0},
        {"0x10", false, 0},     // no base prefixes
        {"\t-17", true, -17},
        {"+5", true, 5},
        {"42 ", false, 0},      // a trailing blank is left over
        {"42x", false, 0},
        {"4 2", false, 0},
        {"4.2", false, 0},      // a decimal point is left over for an integer
        {"", false, 0},
        {" ", false, 0},
        {"-", false, 0},
        {"x42", false, 0},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483647L - 1},
        {"2147483648", false, 0},  // long is 32-bit: out of range
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string text = c.text;
        if (c.accepted) {
            EXPECT_EQ(c.expected, LexicalCast<long>(text));
            // Widening char by char is enough because the texts in the table are plain ASCII. The
            // int cast shares the expected value with long, since both are held to the 32-bit
            // range.
            EXPECT_EQ(c.expected, LexicalCast<int>(std::wstring(text.begin(), text.end())));
        } else {
            EXPECT_TRUE(Refused([&] { LexicalCast<long>(text); }));
            EXPECT_TRUE(Refused([&] { LexicalCast<int>(std::wstring(text.begin(), text.end())); }));
        }
    }
}

TEST(LexicalCast, ReadsUnsignedAndFloatText) {
    EXPECT_EQ(4294967295ul, LexicalCast<unsigned long>(std::string("4294967295")));
    EXPECT_EQ(4294967295ul, LexicalCast<unsigned long>(std::string("-1")));  // wraps as stream extraction does
    EXPECT_TRUE(Refused([] { LexicalCast<unsigned long>(std::string("4294967296")); }));
    EXPECT_FLOAT_EQ(0.5f, LexicalCast<float>(std::string("0.5")));
    EXPECT_FLOAT_EQ(-1250.0f, LexicalCast<float>(std::string(" -1.25e3")));
    EXPECT_TRUE(Refused([] { LexicalCast<float>(std::string("0.5f")); }));
    // 1e50 is well-formed but lies beyond the largest float, about 3.4e38, so range is checked as
    // well as syntax.
    EXPECT_TRUE(Refused([] { LexicalCast<float>(std::string("1e50")); }));
    // Numbers come only from decimal text: the stream reads no names of special values.
    for (const char* text : {"nan", "inf", "-inf", "infinity", "NAN", "0x10", "4.5 "}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(Refused([&] { LexicalCast<float>(std::string(text)); }));
        EXPECT_TRUE(Refused([&] { LexicalCast<long>(std::string(text)); }));
    }
    EXPECT_TRUE(Refused([] { LexicalCast<long>(std::string("4.5")); }));
    EXPECT_EQ(-7L, LexicalCast<long>(std::string("-7")));
    EXPECT_FLOAT_EQ(-0.25f, LexicalCast<float>(std::string("  -0.25")));
}

TEST(LexicalCast, WritesNumbersInDefaultStreamForm) {
    EXPECT_EQ("42", LexicalCast<std::string>(42L));
    EXPECT_EQ("-7", LexicalCast<std::string>(-7L));
    EXPECT_EQ("0.5", LexicalCast<std::string>(0.5f));
    EXPECT_EQ("0.1", LexicalCast<std::string>(0.1f));
    // Default stream precision keeps six significant digits, so 1234567 is rounded to 1.23457e+06
    // and does not survive a round trip.
    EXPECT_EQ("1.23457e+06", LexicalCast<std::string>(1234567.0f));
    EXPECT_EQ(L"-3", LexicalCast<std::wstring>(-3));
    // long is written as the 32-bit value it stands for.
    EXPECT_EQ("-1", LexicalCast<std::string>(static_cast<long>(0xFFFFFFFFL)));
}

TEST(LexicalCast, CopiesTextToTheSameTextType) {
    EXPECT_EQ(" not a number ", LexicalCast<std::string>(std::string(" not a number ")));
}

TEST(RV3Utils, WritesUnsignedDecimalWideText) {
    EXPECT_EQ(L"0", UIntToWString(0));
    // -2 becomes 2^32 - 2 = 4294967294, a value that would print as negative if the helper went
    // through a signed int.
    EXPECT_EQ(L"4294967294", UIntToWString(static_cast<uint32_t>(-2)));
}

TEST(RV3Utils, LowerCasesAsciiLettersOnly) {
    // '@' and '[' are the ASCII neighbours of 'A' and 'Z', so a range check off by one would
    // change them. The bytes C3 84 are a UTF-8 capital letter that must stay as it is.
    std::string text = "AbC-Z\xC3\x84@[";
    std::string& result = ToLowerInPlace(text);
    EXPECT_EQ(&text, &result);
    EXPECT_EQ("abc-z\xC3\x84@[", text);
}
