#include "rv3/types/ParseTypedXMLValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>
#include <string>

#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3LanguageLoader.h"
#include "rv3/core/RV3LanguageModule.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/types/RV3ValueKind.h"
#include "rv3/xml/RV3XMLBasicType.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

// Storage for a value of every kind; a source sets the field of its kind.
struct Value {
    int32_t      i = 0;
    uint32_t     u = 0;
    int16_t      s = 0;
    float        f = 0.0f;
    bool         b = false;
    std::string  text;
    std::wstring wide;
    float        vector[4] = {};
    RV3XMLTree   tree;

    void* For(int32_t kind) {
        switch (kind) {
            case RV3ValueInt: return &i;
            case RV3ValueUInt: return &u;
            case RV3ValueShort: return &s;
            case RV3ValueFloat: return &f;
            case RV3ValueBool: return &b;
            case RV3ValueString: return &text;
            case RV3ValueWideString: return &wide;
            case RV3ValueXMLTree: return &tree;
            default: return vector;
        }
    }
};

struct Source {
    int32_t kind;
    Value   value;
};

Source Int(int32_t v) { Source s{RV3ValueInt, {}}; s.value.i = v; return s; }
Source UInt(uint32_t v) { Source s{RV3ValueUInt, {}}; s.value.u = v; return s; }
Source Short(int16_t v) { Source s{RV3ValueShort, {}}; s.value.s = v; return s; }
Source Float(float v) { Source s{RV3ValueFloat, {}}; s.value.f = v; return s; }
Source Bool(bool v) { Source s{RV3ValueBool, {}}; s.value.b = v; return s; }
Source Text(const char* v) { Source s{RV3ValueString, {}}; s.value.text = v; return s; }
Source Wide(const wchar_t* v) { Source s{RV3ValueWideString, {}}; s.value.wide = v; return s; }

std::string FloatText(float v) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.9g", static_cast<double>(v));
    return buffer;
}

// The stored value of kind as text: numbers in decimal, vectors as
// comma-separated components, trees as compact XML.
std::string Render(Value& value, int32_t kind) {
    switch (kind) {
        case RV3ValueInt: return std::to_string(value.i);
        case RV3ValueUInt: return std::to_string(value.u);
        case RV3ValueShort: return std::to_string(value.s);
        case RV3ValueFloat: return FloatText(value.f);
        case RV3ValueBool: return value.b ? "true" : "false";
        case RV3ValueString: return value.text;
        case RV3ValueWideString: return "L" + ToUTF8(value.wide);
        case RV3ValueXMLTree: {
            std::ostringstream out;
            value.tree.Write(out);
            return out.str();
        }
        default: {
            std::string text;
            for (int c = 0; c < kind - RV3ValueVector2D + 2; ++c) text += (c ? "," : "") + FloatText(value.vector[c]);
            return text;
        }
    }
}

struct Case {
    const char* name;
    Source      source;
    int32_t     kind;
    const char* expected;
};

void ExpectConversions(std::initializer_list<Case> cases) {
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        Value out;
        ASSERT_TRUE(ParseTypedXMLValue(out.For(c.kind), c.kind, c.source.value.For(c.source.kind), c.source.kind));
        EXPECT_EQ(Render(out, c.kind), c.expected);
    }
}

TEST(ParseTypedXMLValueTest, NumbersAndBoolsConvertToEveryScalarKind) {
    ExpectConversions({
        {"int to uint keeps the bits", Int(-1), RV3ValueUInt, "4294967295"},
        {"int to short keeps the low bits", Int(70000), RV3ValueShort, "4464"},
        {"int to float", Int(-7), RV3ValueFloat, "-7"},
        {"int to bool", Int(0), RV3ValueBool, "false"},
        {"int to text", Int(-12), RV3ValueString, "-12"},
        {"int to wide text", Int(-12), RV3ValueWideString, "L-12"},
        {"int to vector", Int(3), RV3ValueVector2D, "3,3"},
        {"large uint to int", UInt(0x80000000u), RV3ValueInt, "-2147483648"},
        {"large uint to float is unsigned", UInt(0x80000000u), RV3ValueFloat, "2.14748365e+09"},
        {"large uint to text has no minus", UInt(0x80000000u), RV3ValueString, "2147483648"},
        {"large uint to wide text has no minus", UInt(0xFFFFFFFFu), RV3ValueWideString, "L4294967295"},
        {"short to uint sign-extends", Short(-2), RV3ValueUInt, "4294967294"},
        {"short to text", Short(-2), RV3ValueString, "-2"},
        {"short to vector", Short(-2), RV3ValueVector3D, "-2,-2,-2"},
        {"float to int truncates", Float(-1.5f), RV3ValueInt, "-1"},
        {"negative float to uint keeps 64-bit low bits", Float(-1.5f), RV3ValueUInt, "4294967295"},
        {"float above int range to uint", Float(3.0e9f), RV3ValueUInt, "3000000000"},
        {"float to short is the int's low bits", Float(70000.7f), RV3ValueShort, "4464"},
        {"NaN to int", Float(std::numeric_limits<float>::quiet_NaN()), RV3ValueInt, "0"},
        {"huge float to int saturates", Float(1e20f), RV3ValueInt, "2147483647"},
        {"float to bool", Float(0.25f), RV3ValueBool, "true"},
        {"float to text uses six decimals", Float(2.5f), RV3ValueString, "2.500000"},
        {"float to wide text", Float(2.5f), RV3ValueWideString, "L2.5"},
        {"float to vector", Float(0.5f), RV3ValueVector4D, "0.5,0.5,0.5,0.5"},
        {"bool to int", Bool(true), RV3ValueInt, "1"},
        {"bool to short", Bool(true), RV3ValueShort, "1"},
        {"bool to float", Bool(false), RV3ValueFloat, "0"},
        {"bool to text", Bool(true), RV3ValueString, "true"},
        {"bool to wide text", Bool(false), RV3ValueWideString, "Lfalse"},
        {"bool to vector", Bool(true), RV3ValueVector2D, "1,1"},
        {"bool to bool", Bool(true), RV3ValueBool, "true"},
    });
}

TEST(ParseTypedXMLValueTest, ScalarsAddATypedChildToATree) {
    ExpectConversions({
        {"int", Int(-5), RV3ValueXMLTree, "<num>-5</num>"},
        {"uint keeps its bits", UInt(0xFFFFFFFFu), RV3ValueXMLTree, "<num>-1</num>"},
        {"short", Short(7), RV3ValueXMLTree, "<num>7</num>"},
        {"float", Float(0.5f), RV3ValueXMLTree, "<num>0.5</num>"},
        {"bool", Bool(true), RV3ValueXMLTree, "<bool>true</bool>"},
    });

    RV3XMLTree tree(L"old", new RV3XMLCData(L"kept"));
    const int32_t value = 3;
    ASSERT_TRUE(ParseTypedXMLValue(&tree, RV3ValueXMLTree, &value, RV3ValueInt));
    ASSERT_EQ(tree.GetChildren().size(), 2u);
    EXPECT_NE(tree.GetChildren().back()->AsInt(), nullptr);
    EXPECT_EQ(tree.GetChildren().back()->GetParent(), &tree);
}

TEST(ParseTypedXMLValueTest, NarrowTextReadsItsLeadingNumber) {
    ExpectConversions({
        {"hexadecimal", Text("0x10"), RV3ValueInt, "16"},
        {"octal", Text("010"), RV3ValueInt, "8"},
        {"blanks, sign, trailing text", Text(" \t-12abc"), RV3ValueInt, "-12"},
        {"octal stops at 8", Text("08"), RV3ValueInt, "0"},
        {"0x without digits is 0", Text("0xg"), RV3ValueInt, "0"},
        {"no number", Text("abc"), RV3ValueInt, "0"},
        {"empty", Text(""), RV3ValueInt, "0"},
        // Whole numbers saturate at the 32-bit range instead of wrapping.
        {"above int range", Text("4294967295"), RV3ValueInt, "2147483647"},
        {"below int range", Text("-2147483649"), RV3ValueInt, "-2147483648"},
        {"int minimum", Text("-2147483648"), RV3ValueInt, "-2147483648"},
        {"far above int range", Text("0xFFFFFFFFFFFFFFFFFF"), RV3ValueInt, "2147483647"},
        {"uint maximum", Text("4294967295"), RV3ValueUInt, "4294967295"},
        {"above uint range", Text("4294967296"), RV3ValueUInt, "4294967295"},
        {"minus one as uint", Text("-1"), RV3ValueUInt, "4294967295"},
        {"hex uint", Text("0xFFFFFFFF"), RV3ValueUInt, "4294967295"},
        {"short keeps the low bits", Text("70000"), RV3ValueShort, "4464"},
        {"saturated short", Text("99999999999"), RV3ValueShort, "-1"},
        {"float with exponent and trailing text", Text("2.5e1xyz"), RV3ValueFloat, "25"},
        {"float fraction only", Text("  -.5"), RV3ValueFloat, "-0.5"},
        {"float exponent without digits", Text("1e+"), RV3ValueFloat, "1"},
        {"float plus sign", Text("+3"), RV3ValueFloat, "3"},
        {"float is decimal only", Text("0x10"), RV3ValueFloat, "0"},
        {"float without number", Text("."), RV3ValueFloat, "0"},
        {"float overflow", Text("1e999"), RV3ValueFloat, "inf"},
        {"float beyond float range", Text("-1e39"), RV3ValueFloat, "-inf"},
        {"float underflow", Text("1e-999"), RV3ValueFloat, "0"},
        {"float long mantissa", Text("0.000000000000000000000000000000000000000000000001e999"), RV3ValueFloat, "inf"},
        {"text copy", Text("any thing"), RV3ValueString, "any thing"},
        {"text decoded to wide", Text("caf\xC3\xA9"), RV3ValueWideString, "Lcaf\xC3\xA9"},
    });
}

TEST(ParseTypedXMLValueTest, TextToBoolDecidesOnTheFirstCharacterAfterBlanksAndQuotes) {
    ExpectConversions({
        {"blank then Yes", Text(" Yes"), RV3ValueBool, "true"},
        {"no", Text("no"), RV3ValueBool, "false"},
        {"quoted true", Text("\t\"true\""), RV3ValueBool, "true"},
        {"T", Text("T"), RV3ValueBool, "true"},
        {"digit 7", Text("7"), RV3ValueBool, "true"},
        {"0 then 1", Text("01"), RV3ValueBool, "false"},
        {"false", Text("false"), RV3ValueBool, "false"},
        {"blank", Text("  \t"), RV3ValueBool, "false"},
        {"empty", Text(""), RV3ValueBool, "false"},
        {"line feed is not skipped", Text("\ny"), RV3ValueBool, "false"},
        {"wide blank then y", Wide(L" y"), RV3ValueBool, "true"},
        {"wide 0", Wide(L"0"), RV3ValueBool, "false"},
    });
}

TEST(ParseTypedXMLValueTest, WideTextMustBeWhollyANumber) {
    ExpectConversions({
        {"int", Wide(L"12"), RV3ValueInt, "12"},
        {"leading blank", Wide(L" -3"), RV3ValueShort, "-3"},
        {"uint", Wide(L"4294967295"), RV3ValueUInt, "4294967295"},
        {"float", Wide(L"1.5"), RV3ValueFloat, "1.5"},
        {"to UTF-8", Wide(L"caf\u00E9"), RV3ValueString, "caf\xC3\xA9"},
        {"copy", Wide(L"x y"), RV3ValueWideString, "Lx y"},
    });

    struct Bad {
        const wchar_t* text;
        int32_t        kind;
    };
    for (const Bad& bad : {Bad{L"12abc", RV3ValueInt}, Bad{L"", RV3ValueFloat}, Bad{L"1 ", RV3ValueInt},
                           Bad{L"70000", RV3ValueShort}, Bad{L"4294967296", RV3ValueInt}, Bad{L"0x10", RV3ValueUInt}}) {
        SCOPED_TRACE(ToUTF8(bad.text));
        const std::wstring text = bad.text;
        Value out;
        out.i = 42;
        try {
            ParseTypedXMLValue(out.For(bad.kind), bad.kind, &text, RV3ValueWideString);
            ADD_FAILURE() << "converted";
        } catch (const rv3::BadLexicalCast& error) {
            EXPECT_STREQ(error.what(), "Bad lexical cast.");
        }
        EXPECT_EQ(out.i, 42);
    }
}

void LoadXMLStrings() {
    static const bool loaded = [] {
        static const RV3LanguageModule* const modules[] = {&RV3XMLLanguageModule()};
        LoadStringTables(KESTRION_TEST_DATA_DIR "/lang", "English", modules);
        return true;
    }();
    (void)loaded;
}

TEST(ParseTypedXMLValueTest, TextIsReadAsAnXMLDocumentIntoTheTree) {
    ExpectConversions({
        {"narrow", Text("<a k=\"v\">t<b/></a>"), RV3ValueXMLTree, "<a k='v'>t<b/></a>"},
        {"wide", Wide(L"<r>caf\u00E9</r>"), RV3ValueXMLTree, "<r>caf\xC3\xA9</r>"},
    });

    // The document replaces what the tree held, and its nodes know their tree.
    RV3XMLTree tree(L"old", new RV3XMLCData(L"gone"));
    const std::string text = "<doc><item/></doc>";
    ASSERT_TRUE(ParseTypedXMLValue(&tree, RV3ValueXMLTree, &text, RV3ValueString));
    EXPECT_EQ(tree.GetName(), L"doc");
    ASSERT_EQ(tree.GetChildren().size(), 1u);
    EXPECT_EQ(tree.GetChildren().front()->GetParent(), &tree);

    // Malformed text raises the reader's error and leaves the tree alone.
    LoadXMLStrings();
    const std::string bad = "<doc><</doc>";
    EXPECT_THROW(ParseTypedXMLValue(&tree, RV3ValueXMLTree, &bad, RV3ValueString), RV3XMLException);
    EXPECT_EQ(tree.GetName(), L"doc");
    EXPECT_EQ(tree.GetChildren().size(), 1u);
}

TEST(ParseTypedXMLValueTest, DataElementsConvertThroughTheirGetters) {
    struct ElementCase {
        const char*    name;
        RV3XMLElement* element;
        int32_t        kind;
        const char*    expected;
    };
    const ElementCase cases[] = {
        {"int", new RV3XMLInt(-7), RV3ValueInt, "-7"},
        {"int as uint", new RV3XMLInt(-1), RV3ValueUInt, "4294967295"},
        {"short", new RV3XMLShort(12), RV3ValueShort, "12"},
        {"float to int truncates", new RV3XMLFloat(2.75f), RV3ValueInt, "2"},
        {"float", new RV3XMLFloat(2.75f), RV3ValueFloat, "2.75"},
        {"bool", new RV3XMLBool(true), RV3ValueBool, "true"},
        {"character data as float", new RV3XMLCData(L"0.5"), RV3ValueFloat, "0.5"},
        {"character data as text", new RV3XMLCData(L"caf\u00E9"), RV3ValueString, "caf\xC3\xA9"},
        {"int as wide text", new RV3XMLInt(7), RV3ValueWideString, "L7"},
    };
    for (const ElementCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<RV3XMLElement> element(c.element);
        Value out;
        ASSERT_TRUE(ParseTypedXMLValue(out.For(c.kind), c.kind, element.get(), RV3ValueXMLTree));
        EXPECT_EQ(Render(out, c.kind), c.expected);
    }
}

TEST(ParseTypedXMLValueTest, TreeSourceCopiesIntoTreeButHoldsNoScalar) {
    RV3XMLTree source(L"root", new RV3XMLTree(L"child", new RV3XMLInt(4)));
    source.SetAttribute(L"id", new RV3XMLCData(L"x"));

    RV3XMLTree copy(L"old", new RV3XMLCData(L"gone"));
    ASSERT_TRUE(ParseTypedXMLValue(&copy, RV3ValueXMLTree, &source, RV3ValueXMLTree));
    EXPECT_TRUE(copy.IsEqual(source));
    EXPECT_EQ(copy.GetChildren().front()->GetParent(), &copy);

    // A subtree of the destination copied over the destination itself.
    RV3XMLElement* child = copy.GetChildren().front();
    ASSERT_TRUE(ParseTypedXMLValue(&copy, RV3ValueXMLTree, child, RV3ValueXMLTree));
    EXPECT_EQ(copy.GetName(), L"child");
    ASSERT_EQ(copy.GetChildren().size(), 1u);
    EXPECT_NE(copy.GetChildren().front()->AsInt(), nullptr);

    int32_t out = 42;
    try {
        ParseTypedXMLValue(&out, RV3ValueInt, &source, RV3ValueXMLTree);
        ADD_FAILURE() << "a tree converted to int";
    } catch (const RV3Exception& error) {
        EXPECT_STREQ(error.what(), "XML element is not a data element.");
        EXPECT_STREQ(error.SourceFile(), "Types\\RV3ExpressionManager");
    }
    EXPECT_EQ(out, 42);
}

TEST(ParseTypedXMLValueTest, UnsupportedPairsAndMissingStorageFailWithoutChangingTheDestination) {
    struct Unsupported {
        const char* name;
        Source      source;
        int32_t     kind;
    };
    Source vector{RV3ValueVector2D, {}};
    Source reserved{RV3ValueReserved10, {}};
    Source beyond{RV3ValueKindCount, {}};
    Source negative{-1, {}};
    const Unsupported cases[] = {
        {"text to vector", Text("1 2"), RV3ValueVector2D},
        {"wide text to vector", Wide(L"1"), RV3ValueVector3D},
        {"vector to float", vector, RV3ValueFloat},
        {"vector to vector", vector, RV3ValueVector2D},
        {"reserved source", reserved, RV3ValueInt},
        {"int to reserved", Int(1), RV3ValueReserved11},
        {"text to reserved", Text("1"), RV3ValueReserved10},
        {"source kind 13", beyond, RV3ValueInt},
        {"negative source kind", negative, RV3ValueInt},
        {"int to kind 13", Int(1), RV3ValueKindCount},
        {"int to negative kind", Int(1), -1},
    };
    for (Unsupported c : cases) {
        SCOPED_TRACE(c.name);
        float destination[4] = {9, 9, 9, 9};
        EXPECT_FALSE(ParseTypedXMLValue(destination, c.kind, c.source.value.For(c.source.kind), c.source.kind));
        EXPECT_EQ(destination[0], 9.0f);
        EXPECT_EQ(destination[3], 9.0f);
    }

    RV3XMLInt data(5);
    RV3XMLTree tree(L"t");
    EXPECT_FALSE(ParseTypedXMLValue(&tree, RV3ValueXMLTree, &data, RV3ValueXMLTree));
    EXPECT_TRUE(tree.GetChildren().empty());
    float out[2] = {};
    EXPECT_FALSE(ParseTypedXMLValue(out, RV3ValueVector2D, &data, RV3ValueXMLTree));

    const int32_t one = 1;
    EXPECT_FALSE(ParseTypedXMLValue(nullptr, RV3ValueInt, &one, RV3ValueInt));
    int32_t target = 0;
    EXPECT_FALSE(ParseTypedXMLValue(&target, RV3ValueInt, nullptr, RV3ValueInt));
}

TEST(ParseTypedXMLValueTest, MalformedUTF8TextDoesNotDecodeToWide) {
    const std::string text = "ab\xC3";
    std::wstring out = L"kept";
    EXPECT_THROW(ParseTypedXMLValue(&out, RV3ValueWideString, &text, RV3ValueString), RV3UnicodeException);
}

}  // namespace
