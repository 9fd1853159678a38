/*
 * Checks the value table by the index each lookup returns, so a test's lookups depend on the ones
 * before them and their order must stay. Each test starts from a new FIValueContext and feeds it
 * values through the FindOrAdd overloads: mixed kinds, floating-point corner cases, then enough
 * integers to fill it. The last test leaves indices aside and compares two routes to the same
 * UTF-8 octets and hash, one straight from wide text and one from the stored form.
 */
#include "rv3/xml/FIValueContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "base/RV3UTF8.h"

namespace {

struct Expected {
    bool     found;
    uint32_t index;
};

// Treats added as the opposite of found, so it fits only lookups in a table that still has room. A
// miss in a full table has both false and needs its own checks.
void ExpectLookup(const FIValueContext::Lookup& lookup, Expected expected, const char* what) {
    EXPECT_EQ(lookup.found, expected.found) << what;
    EXPECT_EQ(lookup.added, !expected.found) << what;
    EXPECT_EQ(lookup.index, expected.index) << what;
}

TEST(FIValueContextTest, AllValueKindsShareOneCounterInOrderOfFirstUse) {
    FIValueContext context;
    // A new context already holds the empty text, which is why the first value added anywhere in
    // these tests gets index 1.
    ExpectLookup(context.FindOrAdd(std::wstring()), {true, 0}, "the empty text is always index 0");
    ExpectLookup(context.FindOrAdd(std::wstring(L"a")), {false, 1}, "first text");
    ExpectLookup(context.FindOrAdd(int32_t{7}), {false, 2}, "int");
    ExpectLookup(context.FindOrAdd(int16_t{7}), {false, 3}, "a short is another kind than an int");
    ExpectLookup(context.FindOrAdd(std::vector<int32_t>{7}), {false, 4}, "a one-item list is another kind");
    ExpectLookup(context.FindOrAdd(true), {false, 5}, "true");
    ExpectLookup(context.FindOrAdd(false), {false, 6}, "false");
    ExpectLookup(context.FindOrAdd(std::wstring(L"a")), {true, 1}, "text again");
    ExpectLookup(context.FindOrAdd(int32_t{7}), {true, 2}, "int again");
    ExpectLookup(context.FindOrAdd(true), {true, 5}, "true again");
    ExpectLookup(context.FindOrAdd(std::vector<int32_t>{7}), {true, 4}, "list again");
    // Index 7 directly after 6 also shows that the four repeated lookups above used up no index.
    ExpectLookup(context.FindOrAdd(std::vector<int32_t>{7, 7}), {false, 7}, "a longer list");
    // Being empty does not make the list equal to the empty text: it gets its own entry, not index
    // 0.
    ExpectLookup(context.FindOrAdd(std::vector<bool>{}), {false, 8}, "the empty boolean list");
    ExpectLookup(context.FindOrAdd(std::vector<bool>{}), {true, 8}, "the empty boolean list again");
}

// The two zeros differ in their sign bit yet compare equal, while a NaN is unequal even to itself.
// Comparing stored bits would get both cases wrong.
TEST(FIValueContextTest, FloatingPointValuesMatchByNumericEquality) {
    const float nanF = std::numeric_limits<float>::quiet_NaN();
    const double nanD = std::numeric_limits<double>::quiet_NaN();
    FIValueContext context;
    ExpectLookup(context.FindOrAdd(0.0f), {false, 1}, "0.0f");
    ExpectLookup(context.FindOrAdd(-0.0f), {true, 1}, "-0.0f finds 0.0f");
    // A double never finds a float's entry, so this zero takes index 2 although index 1 holds an
    // equal number.
    ExpectLookup(context.FindOrAdd(-0.0), {false, 2}, "-0.0 first");
    ExpectLookup(context.FindOrAdd(0.0), {true, 2}, "0.0 finds -0.0");
    ExpectLookup(context.FindOrAdd(nanF), {false, 3}, "NaN");
    // Each use of a NaN takes a fresh index, here 3 and then 4, so repeated NaNs fill the table.
    ExpectLookup(context.FindOrAdd(nanF), {false, 4}, "NaN never matches");
    ExpectLookup(context.FindOrAdd(nanD), {false, 5}, "double NaN");
    ExpectLookup(context.FindOrAdd(nanD), {false, 6}, "double NaN never matches");
    ExpectLookup(context.FindOrAdd(std::vector<float>{-0.0f, 1.5f}), {false, 7}, "float list");
    ExpectLookup(context.FindOrAdd(std::vector<float>{0.0f, 1.5f}), {true, 7}, "equal items");
    ExpectLookup(context.FindOrAdd(std::vector<float>{0.0f}), {false, 8}, "shorter list");
    // Lists match item by item: one NaN keeps the whole list from being found, although the 1.0f
    // beside it is equal.
    ExpectLookup(context.FindOrAdd(std::vector<float>{nanF, 1.0f}), {false, 9}, "list with NaN");
    ExpectLookup(context.FindOrAdd(std::vector<float>{nanF, 1.0f}), {false, 10}, "list with NaN never matches");
    ExpectLookup(context.FindOrAdd(std::vector<double>{0.0, -2.0}), {false, 11}, "double list");
    ExpectLookup(context.FindOrAdd(std::vector<double>{-0.0, -2.0}), {true, 11}, "equal double items");
}

TEST(FIValueContextTest, FullTableStopsAddingButKeepsFindingEarlierValues) {
    FIValueContext context;
    // Index 0 belongs to the empty text, so integer i lands at index i and the integer MaxIndex
    // takes the last free place. The lookup at the end of the test relies on this.
    for (uint32_t i = 1; i <= FIValueContext::MaxIndex; ++i) ASSERT_TRUE(context.FindOrAdd(int32_t(i)).added) << i;
    const FIValueContext::Lookup full = context.FindOrAdd(std::wstring(L"one more"));
    EXPECT_FALSE(full.found);
    EXPECT_FALSE(full.added);
    // Looking the refused text up a second time shows that the first attempt left no trace of it.
    EXPECT_FALSE(context.FindOrAdd(std::wstring(L"one more")).found);
    ExpectLookup(context.FindOrAdd(int32_t(FIValueContext::MaxIndex)), {true, FIValueContext::MaxIndex}, "last");
}

// The writer encodes each text and hashes it in one pass; a text looked up
// through that pass must land where the same text looked up from its UTF-8
// form does, and the octets must be the stored form.
TEST(FIValueContextTest, EncodingAndHashingInOnePassAgreesWithTheUTF8Form) {
    const std::wstring texts[] = {
        // ASCII of every length around the words of eight units and the halves of four.
        L"", L"a", L"ab", L"abc", L"abcd", L"abcde", L"abcdef", L"abcdefg", L"abcdefgh", L"abcdefghi", L"abcdefghijkl",
        L"0123456789abcdef", L"0123456789abcdefg",
        // Other units in a whole word, in the last few units and in either half of a short text.
        L"caf\u00e9", L"\u00e9", L"ab\u00e9d", L"abcd\u00e9", L"\u00e9bcdef", L"12345678\u03c0", L"1234567\u03c0",
        L"123456789ab\u03c0", L"\u6e2f\u53e3 harbour and more",
        L"0123456789abcdef\u00a0x", std::wstring(1, static_cast<wchar_t>(0x10000)) + L"abcdefgh",
        std::wstring(L"abcdefgh") + static_cast<wchar_t>(0x110000) + L"x", std::wstring(100, L'x'),
    };
    for (const std::wstring& text : texts) {
        // The buffer is sized from the number of wide units before encoding. Only the first octets
        // characters of it are compared, as the room may exceed what is written.
        std::vector<char> out(FIValueContext::UTF8Room(text.size()));
        uint64_t          hash   = 0;
        const std::size_t octets = FIValueContext::EncodeUTF8(text.data(), text.size(), out.data(), hash);
        const std::string utf8   = RV3StoredUTF8(text);
        ASSERT_EQ(std::string(out.data(), octets), utf8) << utf8;
        // A new context for each text keeps an earlier one from supplying the match.
        FIValueContext context;
        EXPECT_EQ(hash, context.PrepareUTF8(utf8)) << utf8;
        // Found again under the one-pass hash once added from the UTF-8 form.
        context.FindOrAddUTF8(utf8);
        EXPECT_TRUE(context.FindOrAddUTF8(utf8, hash).found) << utf8;
    }
}

}  // namespace
