/*
 * Checks that strings keep their content across the wide-text boundary: narrow strings are
 * converted as UTF-8 and wide ones pass unchanged. A randomized test then writes pairs of texts to
 * one parameter line and reads them back, which exercises quoting and escaping together with the
 * token splitting of RV3ParamList.
 */
#include "rv3/types/RV3BoundSerializerString.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "SznTestSupport.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/types/RV3BoundSerializer.h"
#include "rv3/types/RV3ParamList.h"

namespace {

using szntest::Raised;

TEST(RV3BoundSerializerStringTest, NarrowStringsCrossAsUTF8AndWideOnesUnchanged) {
    // The samples cover empty text and characters of one, two and three bytes. The space before
    // the 5 also matters to the compiler: a hex escape takes in each hex digit that follows, so
    // "\xac5" would be a different escape.
    const std::string narrow[] = {"", "plain", "\xce\xb1\xce\xb2", "\xe2\x82\xac 5"};
    for (const std::string& text : narrow) {
        std::string value = text;
        RV3XMLTree tree(L"p");
        MakeBoundSerializer(&value).WriteElement(L"s", tree);
        // Starts as "?" so that the empty sample passes only if the read really stores an empty
        // string.
        std::string back = "?";
        MakeBoundSerializer(&back).ReadElement(L"s", tree);
        EXPECT_EQ(text, back);
    }

    std::string alpha = "\xce\xb1";
    std::wstring wide;
    MakeBoundSerializer(&alpha).ToString(wide);
    EXPECT_EQ(L"\u03b1", wide);

    // A surrogate pair has to come through as the same two code units, not joined or replaced.
    std::wstring surrogates = L"\xd83d\xde00 x";
    std::wstring copy;
    MakeBoundSerializer(&copy).FromString(RV3StringRef(surrogates));
    EXPECT_EQ(surrogates, copy);
}

TEST(RV3BoundSerializerStringTest, MalformedUTF8FailsToWrite) {
    // The byte 0xff cannot occur in valid UTF-8, so the conversion to wide text has to fail.
    std::string broken = "\xff";
    std::wstring text;
    // Compares only the exception's type name, which is 19 characters long, and leaves the rest of
    // the message open.
    EXPECT_EQ("RV3UnicodeException", Raised([&] { MakeBoundSerializer(&broken).ToString(text); }).substr(0, 19));
}

}  // namespace

// Script lines stored in saved games are written by WriteParam and read back
// token by token: every text must survive, whatever quoting it needs.
TEST(paramlistRoundTripTest, RandomTextsReadBackPositionallyAsWritten) {
    // Blanks, both quote characters and the backslash are heavily represented because they decide
    // how a text must be quoted; the rest are ordinary and non-ASCII characters.
    const std::wstring alphabet = L" \t\n\r'\"\\abcXYZ09\u00e9\u03b1\u20ac";
    // The fixed seed makes a failure repeatable with the same standard library. The distributions
    // below may give other numbers under a different one.
    std::mt19937 random(20261216);
    std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1), length(1, 12);
    for (int round = 0; round < 10000; ++round) {
        std::wstring text, second;
        for (size_t i = length(random); i > 0; --i) text += alphabet[pick(random)];
        for (size_t i = length(random); i > 0; --i) second += alphabet[pick(random)];

        std::wstring line;
        MakeBoundSerializer(&text).WriteParam(line);
        // Two texts share the line so that a wrong end of the first is noticed: it would swallow
        // part of the second or leave something in front of it.
        MakeBoundSerializer(&second).WriteParam(line);

        RV3ParamList params(line);
        std::wstring readText, readSecond;
        MakeBoundSerializer(&readText).ReadParam(params);
        MakeBoundSerializer(&readSecond).ReadParam(params);
        // ASSERT ends the test at the first bad round, so one defect does not produce thousands of
        // messages. The written line is printed to show the quoting involved.
        ASSERT_EQ(text, readText) << ToUTF8(line);
        ASSERT_EQ(second, readSecond) << ToUTF8(line);
    }
}
