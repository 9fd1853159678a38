/*
 * Checks how the built-in numbers and bool travel between values, text, XML nodes and command-line
 * parameters. Text and Parse wrap ToString and FromString of a bound serializer, and the first
 * tests use them to fix the output format and the accepted input. The later tests go through
 * trees, where typed nodes keep a number exactly, while the text form of a float keeps six
 * significant digits. Unsigned values share the signed 32-bit node, so large ones appear there as
 * negative numbers.
 */
#include "rv3/types/RV3BuiltInSerializer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include "SznTestSupport.h"
#include "rv3/types/RV3BoundSerializer.h"
#include "rv3/xml/RV3XMLBasicType.h"
#include "rv3/xml/RV3XMLCData.h"

namespace {

using szntest::Raised;
using szntest::Xml;

template <class T>
std::wstring Text(T value) {
    std::wstring text;
    MakeBoundSerializer(&value).ToString(text);
    return text;
}

// The value parsed from text, or the error as text.
template <class T>
std::string Parse(const std::wstring& text, T start = T(42)) {
    T value = start;
    // The value starts at a known number so that a refused text can be shown to leave it alone; a
    // parser that stored a partial result before failing would be caught below.
    const std::string error = Raised([&] { MakeBoundSerializer(&value).FromString(RV3StringRef(text)); });
    if (error != "<nothing raised>") {
        EXPECT_EQ(start, value) << "a failed parse changed the value";
        return error;
    }
    // Results go back through Text so that one table of strings can serve all types. A float
    // therefore shows its rounded form: 4294967296 comes back as 4.29497e+09.
    return ToUTF8(Text(value));
}

TEST(RV3BuiltInSerializerTest, WritesNumbersInTheClassicStreamForm) {
    EXPECT_EQ(L"-17", Text(-17));
    EXPECT_EQ(L"4294967295", Text(4294967295u));
    EXPECT_EQ(L"-2147483648", Text(static_cast<long>(INT32_MIN)));
    EXPECT_EQ(L"4294967295", Text(static_cast<unsigned long>(UINT32_MAX)));
    // Six significant digits are kept, so 1234.5678 ends at 1234.57, and 1234567.0 needs an
    // exponent because it has seven digits before the point. Integers are not shortened, as
    // 1000000 below shows.
    EXPECT_EQ(L"1234.57", Text(1234.5678f));
    EXPECT_EQ(L"0.1", Text(0.1f));
    EXPECT_EQ(L"1.23457e+06", Text(1234567.0));
    EXPECT_EQ(L"1e-07", Text(1e-7));
    EXPECT_EQ(L"1000000", Text(1000000u));
}

TEST(RV3BuiltInSerializerTest, ParsesOneWholeNumberOrRefusesWithABadCast) {
    const std::string bad = "std: Bad lexical cast.";
    struct Case {
        const wchar_t* text;
        std::string    asInt, asUnsigned, asLong, asUnsignedLong, asFloat;
    };
    // Leading blanks are skipped, but the rest of the text must be used up: "12 " leaves a blank
    // and "1.5" leaves ".5" for an integer. The limits are tested one step outside, such as
    // -2147483649 below the smallest int. The long column refuses 4294967295, so long has the
    // 32-bit range here.
    const Case cases[] = {
        {L"12", "12", "12", "12", "12", "12"},
        {L" \t12", "12", "12", "12", "12", "12"},
        {L"12 ", bad, bad, bad, bad, bad},
        {L"", bad, bad, bad, bad, bad},
        {L"x1", bad, bad, bad, bad, bad},
        {L"1.5", bad, bad, bad, bad, "1.5"},
        {L"-1", "-1", bad, "-1", bad, "-1"},  // negative numbers are out of an unsigned range
        {L"-0", "0", "0", "0", "0", "-0"},
        {L"4294967295", bad, "4294967295", bad, "4294967295", "4.29497e+09"},
        {L"4294967296", bad, bad, bad, bad, "4.29497e+09"},
        {L"-2147483649", bad, bad, bad, bad, "-2.14748e+09"},
        {L"1e40", bad, bad, bad, bad, bad},  // beyond float
        {L"+7", "7", "7", "7", "7", "7"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.asInt, Parse<int>(c.text)) << ToUTF8(c.text);
        EXPECT_EQ(c.asUnsigned, Parse<unsigned int>(c.text)) << ToUTF8(c.text);
        EXPECT_EQ(c.asLong, Parse<long>(c.text)) << ToUTF8(c.text);
        EXPECT_EQ(c.asUnsignedLong, Parse<unsigned long>(c.text)) << ToUTF8(c.text);
        EXPECT_EQ(c.asFloat, Parse<float>(c.text)) << ToUTF8(c.text);
    }
    EXPECT_EQ("1e+300", Parse<double>(L"1e300"));
}

TEST(RV3BuiltInSerializerTest, XMLHoldsTypedNodesThatKeepEveryBit) {
    RV3XMLTree tree(L"p");
    int i = -5;
    unsigned int u = 0x80000001u;
    long l = 7;
    unsigned long ul = 4294967295ul;
    float f = 1234.5678f;
    double d = 0.1;
    bool b = true;
    MakeBoundSerializer(&i).WriteElement(L"i", tree);
    MakeBoundSerializer(&u).WriteElement(L"u", tree);
    MakeBoundSerializer(&l).WriteElement(L"l", tree);
    MakeBoundSerializer(&ul).WriteElement(L"ul", tree);
    MakeBoundSerializer(&f).WriteElement(L"f", tree);
    MakeBoundSerializer(&d).WriteAttribute(L"d", tree);
    MakeBoundSerializer(&b).WriteAttribute(L"b", tree);

    // Returns the content node inside the n-th child element. The numbers follow the order of the
    // WriteElement calls above, i, u, l, ul, f for 0 to 4; d and b are attributes and take no
    // position.
    const auto child = [&](int n) -> const RV3XMLElement& {
        auto it = tree.GetChildren().begin();
        std::advance(it, n);
        return *(*it)->AsTree()->GetChildren().front();
    };
    EXPECT_EQ(-5, child(0).AsInt()->value);
    // The bit pattern is stored as a signed int: 0x80000001 reads as -2147483647, and the all-ones
    // unsigned long further down as -1. The reads below must turn both back.
    EXPECT_EQ(INT32_MIN + 1, child(1).AsInt()->value);
    EXPECT_EQ(7, child(2).AsInt()->value);
    EXPECT_EQ(-1, child(3).AsInt()->value);
    ASSERT_NE(nullptr, child(4).AsFloat());
    EXPECT_EQ(1234.5678f, child(4).AsFloat()->value);
    ASSERT_NE(nullptr, tree.FindAttribute(L"d")->AsDouble());
    ASSERT_NE(nullptr, tree.FindAttribute(L"b")->AsBool());

    int i2 = 0;
    unsigned int u2 = 0;
    long l2 = 0;
    unsigned long ul2 = 0;
    float f2 = 0;
    double d2 = 0;
    bool b2 = false;
    EXPECT_TRUE(MakeBoundSerializer(&i2).ReadElement(L"i", tree));
    EXPECT_TRUE(MakeBoundSerializer(&u2).ReadElement(L"u", tree));
    EXPECT_TRUE(MakeBoundSerializer(&l2).ReadElement(L"l", tree));
    EXPECT_TRUE(MakeBoundSerializer(&ul2).ReadElement(L"ul", tree));
    EXPECT_TRUE(MakeBoundSerializer(&f2).ReadElement(L"f", tree));
    EXPECT_TRUE(MakeBoundSerializer(&d2).ReadAttribute(L"d", tree));
    EXPECT_TRUE(MakeBoundSerializer(&b2).ReadAttribute(L"b", tree));
    EXPECT_EQ(i, i2);
    EXPECT_EQ(u, u2);
    EXPECT_EQ(l, l2);
    EXPECT_EQ(ul, ul2);
    // Compares the bytes, since the float must come back bit for bit and not merely as the 1234.57
    // its text would give.
    EXPECT_EQ(0, std::memcmp(&f, &f2, sizeof f));
    EXPECT_EQ(d, d2);
    EXPECT_EQ(b, b2);
}

TEST(RV3BuiltInSerializerTest, ReadsCharacterDataFromTextDocumentsLikeTypedNodes) {
    RV3XMLTree tree;
    // Unsigned values travel as their 32-bit signed pattern, in text too.
    tree.LoadTextFromMemory("<p n='-1' f='2.5'><i>-3</i><x>  7</x><bad>7 </bad></p>");
    unsigned long n = 0;
    float f = 0;
    int i = 0, x = 0, bad = 9;
    // In XML "-1" is a valid unsigned value and gives 4294967295, whereas FromString refuses the
    // same text for unsigned types.
    EXPECT_TRUE(MakeBoundSerializer(&n).ReadAttribute(L"n", tree));
    EXPECT_TRUE(MakeBoundSerializer(&f).ReadAttribute(L"f", tree));
    EXPECT_TRUE(MakeBoundSerializer(&i).ReadElement(L"i", tree));
    EXPECT_TRUE(MakeBoundSerializer(&x).ReadElement(L"x", tree));
    EXPECT_EQ(4294967295ul, n);
    EXPECT_EQ(2.5f, f);
    EXPECT_EQ(-3, i);
    EXPECT_EQ(7, x);
    // The trailing blank makes "7 " fail, while the leading blanks of x were accepted.
    EXPECT_NE("<nothing raised>", Raised([&] { MakeBoundSerializer(&bad).ReadElement(L"bad", tree); }));
}

TEST(RV3BuiltInSerializerTest, TypedWritesFollowTheDefaultRules) {
    RV3XMLTree tree(L"p");
    int atDefault = 3;
    float other = 0.5f;
    // Value and default are both 3, so neither the attribute nor the element a is written.
    MakeBoundSerializer(&atDefault, 3).WriteAttribute(L"a", tree);
    MakeBoundSerializer(&atDefault, 3).WriteElement(L"a", tree);
    MakeBoundSerializer(&other, 0.0f).WriteAttribute(L"o", tree);
    EXPECT_EQ("<p o='0.5'/>", Xml(tree));
    MakeBoundSerializer(&atDefault, 3).WriteXML(tree);  // content ignores the default
    EXPECT_EQ("<p o='0.5'>3</p>", Xml(tree));

    int read = 0;
    // A missing attribute with a default counts as read and stores that default. Without one the
    // read returns false and leaves the 8 in place.
    EXPECT_TRUE(MakeBoundSerializer(&read, 8).ReadAttribute(L"missing", tree));
    EXPECT_EQ(8, read);
    EXPECT_FALSE(MakeBoundSerializer(&read).ReadAttribute(L"missing", tree));
    EXPECT_EQ(8, read);
}

TEST(RV3BuiltInSerializerTest, NumbersAsParametersUseTheirText) {
    float speed = 1234.5678f;
    unsigned long big = 4294967295ul;
    std::wstring line;
    MakeBoundSerializer(&speed).WriteParam(line);
    MakeBoundSerializer(&big).WriteNamedParam(L"-big", line);
    EXPECT_EQ(L" 1234.57 -big 4294967295", line);

    RV3ParamList params(line);
    float speed2 = 0;
    unsigned long big2 = 0;
    // The named parameter is taken first although it stands second; the positional read after it
    // still finds 1234.57.
    MakeBoundSerializer(&big2).ReadNamedParam(L"-big", params);
    MakeBoundSerializer(&speed2).ReadParam(params);
    // The parameter carries only the rounded text, so the result equals 1234.57f and not the
    // original speed.
    EXPECT_EQ(1234.57f, speed2);
    EXPECT_EQ(big, big2);
}

}  // namespace
