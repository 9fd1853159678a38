/*
 * Checks how float vectors are serialized as one list of numbers, in XML and on parameter lines,
 * and how they are read back from lists, text or coordinate elements. Coordinates are stored one
 * at a time, so a failing read can leave a vector partly changed, while parameter tokens are
 * handed back. Further tests cover defaults, containers of vectors, and the precision lost in text
 * but kept in binary.
 */
#include "rv3/types/RV3BoundSerializerVector.h"

#include <gtest/gtest.h>

#include <list>
#include <sstream>
#include <string>
#include <vector>

#include "SznParamTestSupport.h"
#include "SznTestSupport.h"
#include "rv3/types/RV3SznContainer.h"
#include "rv3/xml/RV3XMLBasicType.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLListType.h"

namespace {

using szntest::AvailableTokens;
using szntest::Parse;
using szntest::Raised;
using szntest::Xml;

class RV3BoundSerializerVectorTest : public szntest::EngineStringsTest {};

TEST_F(RV3BoundSerializerVectorTest, WritesOneFloatListInCoordinateOrder) {
    RV3Vector3D vector(1.5f, -2.0f, 3.25f);
    RV3XMLTree tree(L"p");
    MakeBoundSerializer(&vector).WriteElement(L"v", tree);
    EXPECT_EQ("<p><v>1.5 -2 3.25</v></p>", Xml(tree));
    // Goes from <p> to <v> to its first child, which must be a single float list node. The numbers
    // are thus held as floats in the tree and become text only when it is printed.
    const RV3XMLFloatList* list = tree.GetChildren().front()->AsTree()->GetChildren().front()->AsFloatList();
    ASSERT_NE(nullptr, list);
    EXPECT_EQ((std::vector<float>{1.5f, -2.0f, 3.25f}), list->items);
}

TEST_F(RV3BoundSerializerVectorTest, ReadsALoneDataNodeByIndexAndAnythingElseByCoordinateElements) {
    struct Case {
        const char* name;
        const char* content;
        const char* raised;
        RV3Vector   value;
    };
    // Reads start from (9, 9), so a 9 marks a coordinate that was never stored. For <v>5</v> the
    // lone text is read by index: x becomes 5, then the second number is missing and y stays 9.
    // For <v><x>3</x></v> the lone child is an element, so reading goes by name and a missing y is
    // no error.
    const Case cases[] = {
        {"text numbers, the third ignored", "<v>1 2 3</v>", "<nothing raised>", {1, 2}},
        {"numbers with surrounding whitespace", "<v>\n\t1.5 2\n</v>", "<nothing raised>", {1.5f, 2}},
        {"coordinate elements", "<v><y>4</y><x>3</x></v>", "<nothing raised>", {3, 4}},
        {"indented coordinate elements", "<v>\n\t<x>3</x>\n\t<y>4</y>\n</v>", "<nothing raised>", {3, 4}},
        {"z ignored by a 2-D vector", "<v><x>3</x><y>4</y><z>5</z></v>", "<nothing raised>", {3, 4}},
        {"only x and z: only x changes", "<v><x>3</x><z>5</z></v>", "<nothing raised>", {3, 9}},
        {"a lone coordinate element", "<v><x>3</x></v>", "<nothing raised>", {3, 9}},
        {"the last of repeated coordinates wins", "<v><x>3</x><x>6</x><y>1</y></v>", "<nothing raised>", {6, 1}},
        {"no children: unchanged", "<v/>", "<nothing raised>", {9, 9}},
        {"a single number: x stored, then y fails", "<v>5</v>", "RV3Exception: ", {5, 9}},
        {"a word that is no number", "<v>5 y</v>", "std: Bad lexical cast.", {5, 9}},
    };
    for (const Case& c : cases) {
        RV3Vector vector(9, 9);
        const RV3XMLTree tree = Parse(c.content);
        const std::string raised = Raised([&] { MakeBoundSerializer(&vector).ReadXML(tree); });
        EXPECT_EQ(0u, raised.rfind(c.raised, 0)) << c.name << ": " << raised;
        EXPECT_EQ(c.value, vector) << c.name;
    }
}

TEST_F(RV3BoundSerializerVectorTest, ListsTooShortFailWithTheirIndexError) {
    // The node is built directly as a float list with one item, so the failure comes from the
    // list's own index check and differs from the one for text. As with text, x is already stored
    // by then.
    RV3XMLTree tree(L"v", new RV3XMLFloatList({1.0f}));
    RV3Vector vector(9, 9);
    EXPECT_EQ("std: invalid vector<T> subscript", Raised([&] { MakeBoundSerializer(&vector).ReadXML(tree); }));
    EXPECT_EQ(RV3Vector(1, 9), vector);
}

TEST_F(RV3BoundSerializerVectorTest, DefaultsApplyToElementsAndNamedParametersOnly) {
    RV3Vector vector(1, 2);
    // The value equals the default here, so the three writes below show which forms leave out a
    // default value: the element and the named parameter do, the positional one does not.
    auto bound = MakeBoundSerializer(&vector, RV3Vector(1, 2));
    RV3XMLTree tree(L"p");
    std::wstring positional, named;
    bound.WriteElement(L"v", tree);
    bound.WriteParam(positional);
    bound.WriteNamedParam(L"-at", named);
    EXPECT_EQ("<p/>", Xml(tree));
    EXPECT_EQ(L" 1 2", positional);  // a vector always writes all its numbers
    EXPECT_EQ(L"", named);

    vector = RV3Vector(7, 7);
    // With a default, an empty element sets the default. ReadXML without one leaves the vector
    // unchanged for the same content.
    EXPECT_TRUE(MakeBoundSerializer(&vector, RV3Vector(1, 2)).ReadElement(L"v", Parse("<p><v/></p>")));
    EXPECT_EQ(RV3Vector(1, 2), vector);

    vector = RV3Vector(7, 7);
    RV3ParamList params(L"other");
    // The name is absent, yet the result is true, because the default supplied a value.
    EXPECT_TRUE(MakeBoundSerializer(&vector, RV3Vector(1, 2)).ReadNamedParam(L"-at", params));
    EXPECT_EQ(RV3Vector(1, 2), vector);
}

TEST_F(RV3BoundSerializerVectorTest, ReadParamGivesBackEveryTokenWhenItFails) {
    struct Case {
        const wchar_t* line;
        const char*    raised;
        RV3Vector3D    value;
        const wchar_t* left;
    };
    // Tokens are returned after a failure but coordinates are not restored. For "1 2" the vector
    // ends as (1, 2, 9) while both tokens are available again; for "1 x 3" only x was stored and
    // all three tokens remain.
    const Case cases[] = {
        {L"1 2 3 4", "<nothing raised>", {1, 2, 3}, L"4 "},
        {L"1 2", "RV3ExceptionUnexpectedEndOfParams: A command is missing an argument.", {1, 2, 9}, L"1 2 "},
        {L"1 x 3", "std: Bad lexical cast.", {1, 9, 9}, L"1 x 3 "},
    };
    for (const Case& c : cases) {
        RV3Vector3D vector(9, 9, 9);
        RV3ParamList params(c.line);
        // The default is not taken at the end of the line.
        EXPECT_EQ(c.raised, Raised([&] { MakeBoundSerializer(&vector, RV3Vector3D()).ReadParam(params); })) << c.line;
        EXPECT_EQ(c.value, vector) << c.line;
        EXPECT_EQ(c.left, AvailableTokens(params)) << c.line;
        // The cursor is checked for failed reads only; a successful one has consumed tokens and
        // has no reason to be back at 0.
        if (std::string(c.raised) != "<nothing raised>") {
            EXPECT_EQ(0u, params.Cursor()) << c.line;  // back on the first token taken
        }
    }
}

TEST_F(RV3BoundSerializerVectorTest, ContainersOfVectorsTakeWholeItemsOnly) {
    std::vector<RV3Vector> points;
    RV3SznContainer wrapper(&points);
    RV3ParamList params(L"1 2 3 4 5");
    // Five numbers make two whole points. The fifth starts a third point that cannot be finished,
    // so it is given back and the read ends without an error.
    MakeBoundSerializer(&wrapper).ReadParam(params);
    EXPECT_EQ((std::vector<RV3Vector>{{1, 2}, {3, 4}}), points);
    EXPECT_EQ(L"5 ", AvailableTokens(params));

    RV3ParamList empty(L"");
    // Nothing to read leaves the container as it was: the two points from the previous read are
    // still there.
    MakeBoundSerializer(&wrapper).ReadParam(empty);
    EXPECT_EQ(2u, points.size());

    // A point element without data or coordinates is a zero point.
    MakeBoundSerializer(&wrapper).ReadElement(L"pt", Parse("<p><pt>1 2</pt><pt/><pt><y>5</y></pt></p>"));
    // The elements replace the earlier points instead of adding to them. The last one gives only
    // y, so its x is 0.
    EXPECT_EQ((std::vector<RV3Vector>{{1, 2}, {0, 0}, {0, 5}}), points);

    std::wstring named;
    MakeBoundSerializer(&wrapper).WriteNamedParam(L"-p", named);
    // The name is repeated before each item, so a container of three points gives three complete
    // named parameters.
    EXPECT_EQ(L" -p 1 2 -p 0 0 -p 0 5", named);

    std::vector<RV3Vector> none;
    RV3SznContainer noneWrapper(&none);
    RV3XMLTree tree(L"p");
    std::wstring line;
    MakeBoundSerializer(&noneWrapper).WriteElement(L"pt", tree);
    MakeBoundSerializer(&noneWrapper).WriteParam(line);
    EXPECT_EQ("<p/>", Xml(tree));
    EXPECT_EQ(L"", line);
}

TEST_F(RV3BoundSerializerVectorTest, TextFormsKeepSixSignificantDigitsAndBinaryKeepsEveryBit) {
    // The second number needs more than six significant digits, so text shortens it to 3.14159,
    // which is a different float. 1.5 is unaffected in either form.
    const RV3Vector original(1.5f, 3.14159274f);
    RV3Vector vector = original;
    std::wstring line;
    MakeBoundSerializer(&vector).WriteParam(line);
    EXPECT_EQ(L" 1.5 3.14159", line);

    RV3Vector fromLine;
    RV3ParamList params(line);
    MakeBoundSerializer(&fromLine).ReadParam(params);
    EXPECT_EQ(RV3Vector(1.5f, 3.14159f), fromLine);

    RV3XMLTree tree(L"p");
    MakeBoundSerializer(&vector).WriteElement(L"v", tree);
    std::ostringstream text;
    tree.Write(text);
    RV3Vector fromText;
    MakeBoundSerializer(&fromText).ReadElement(L"v", Parse(text.str().c_str()));
    EXPECT_EQ(RV3Vector(1.5f, 3.14159f), fromText);

    std::stringstream binary;
    // The tree still holds the original floats, since writing it as text did not alter its nodes.
    // The binary form stores them without a decimal step, so the exact comparison below can
    // succeed.
    tree.WriteFastInfoset(binary);
    RV3XMLTree loaded;
    loaded.Load(binary);
    RV3Vector fromBinary;
    MakeBoundSerializer(&fromBinary).ReadElement(L"v", loaded);
    EXPECT_EQ(original, fromBinary);
}

TEST_F(RV3BoundSerializerVectorTest, HasNoSingleTextForm) {
    RV3Vector vector(1, 2);
    RV3XMLTree tree(L"p");
    EXPECT_EQ("RV3Exception: Could not serialize", Raised([&] { MakeBoundSerializer(&vector).WriteAttribute(L"a", tree); }));
    // The failed write still leaves an empty attribute in the tree. The next read depends on that:
    // it finds "a" and raises, whereas "b" does not exist and merely gives false.
    EXPECT_EQ("<p a=''/>", Xml(tree));
    EXPECT_EQ("RV3Exception: Could not serialize", Raised([&] { MakeBoundSerializer(&vector).ReadAttribute(L"a", tree); }));
    EXPECT_FALSE(MakeBoundSerializer(&vector).ReadAttribute(L"b", tree));
}

}  // namespace
