/*
 * Checks how a curve is stored as XML: one element each for degree and type, then one per weight
 * and one per point. Reading goes by field name, not by document order, and follows the sequence
 * degree, type, weights, points, which decides what a failing read has already changed. Missing
 * scalar fields keep their old values, while the two lists are replaced. The remaining tests send
 * a curve through text and binary streams and confirm that attributes and parameters are refused.
 */
#include "rv3/types/RV3BoundSerializerNurbsCurve.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "SznTestSupport.h"

namespace {

using szntest::Parse;
using szntest::Raised;
using szntest::Xml;

class RV3BoundSerializerNurbsCurveTest : public szntest::EngineStringsTest {};

// Compares field by field so that a failure shows which one differs, with `what` naming the case.
// Floats are compared exactly, so curves that pass through text need values that survive it.
template <class T>
void ExpectSameCurve(const RV3NurbsCurve<T>& expected, const RV3NurbsCurve<T>& actual, const char* what) {
    EXPECT_EQ(expected.degree, actual.degree) << what;
    EXPECT_EQ(expected.type, actual.type) << what;
    EXPECT_EQ(expected.weights, actual.weights) << what;
    EXPECT_EQ(expected.points, actual.points) << what;
}

TEST_F(RV3BoundSerializerNurbsCurveTest, WritesDegreeTypeWeightsThenPoints) {
    // A new curve has degree 3, type uniform and empty lists. The two scalars are written even
    // when untouched, while an empty list leaves no element behind.
    RV3NurbsCurve<RV3Vector> fresh;
    RV3XMLTree tree(L"p");
    MakeBoundSerializer(&fresh).WriteElement(L"curve", tree);
    EXPECT_EQ("<p><curve><degree>3</degree><type>uniform</type></curve></p>", Xml(tree));

    RV3NurbsCurve<RV3Vector> curve;
    curve.type    = RV3NurbsCurveBase::Bezier;
    curve.weights = {1.0f, 0.5f, 2.0f};
    curve.points  = {{0, 1}, {2.5f, 3}};  // fewer points than weights: nothing is checked
    RV3XMLTree written(L"p");
    // WriteXML puts the fields straight into the given tree, while WriteElement above wraps them
    // in a named child. The read below must therefore be ReadXML on the same tree.
    MakeBoundSerializer(&curve).WriteXML(written);
    EXPECT_EQ("<p><degree>3</degree><type>bezier</type><weight>1</weight><weight>0.5</weight><weight>2</weight>"
              "<point>0 1</point><point>2.5 3</point></p>",
              Xml(written));

    RV3NurbsCurve<RV3Vector> read;
    read.points = {{9, 9}, {9, 9}, {9, 9}};  // replaced, never appended to
    MakeBoundSerializer(&read).ReadXML(written);
    ExpectSameCurve(curve, read, "read back");
}

TEST_F(RV3BoundSerializerNurbsCurveTest, ReadsFieldsByNameInAnyOrder) {
    struct Case {
        const char*              name;
        const char*              document;
        uint32_t                 degree;
        RV3NurbsCurveBase::CurveType type;
        std::vector<float>       weights;
        std::vector<RV3Vector3D> points;
    };
    // Fields a document lacks fall back to the start values set in the loop, which is why several
    // rows expect degree 5 and Bezier. A point with only x and z reads as (1, 0, 3): its y comes
    // from a fresh zero point, not from the old (7, 7, 7).
    const Case cases[] = {
        {"reversed order",
         "<c><point>1 2 3</point><weight>0.5</weight><type>endpoint</type><degree>2</degree></c>", 2,
         RV3NurbsCurveBase::Endpoint, {0.5f}, {{1, 2, 3}}},
        {"no children: degree and type kept, lists emptied", "<c/>", 5, RV3NurbsCurveBase::Bezier, {}, {}},
        {"points as coordinate elements, other children ignored",
         "<c><note>x</note><point><x>1</x><z>3</z></point><point>4 5 6</point></c>", 5, RV3NurbsCurveBase::Bezier,
         {}, {{1, 0, 3}, {4, 5, 6}}},
        {"the last degree wins", "<c><degree>1</degree><degree>4</degree></c>", 4, RV3NurbsCurveBase::Bezier, {}, {}},
    };
    for (const Case& c : cases) {
        RV3NurbsCurve<RV3Vector3D> curve;
        // The start values differ from a new curve's, so a kept field can be told apart from one
        // that was reset to its default.
        curve.degree  = 5;
        curve.type    = RV3NurbsCurveBase::Bezier;
        curve.weights = {7.0f};
        curve.points  = {{7, 7, 7}};
        MakeBoundSerializer(&curve).ReadXML(Parse(c.document));
        RV3NurbsCurve<RV3Vector3D> expected;
        expected.degree  = c.degree;
        expected.type    = c.type;
        expected.weights = c.weights;
        expected.points  = c.points;
        ExpectSameCurve(expected, curve, c.name);
    }
}

TEST_F(RV3BoundSerializerNurbsCurveTest, AFailingFieldKeepsWhatWasReadBeforeIt) {
    struct Case {
        const char*        document;
        const char*        raised;
        uint32_t           degree;
        std::vector<float> weights;
        std::size_t        points;
    };
    // The rows trace the read order. A bad type stops the read after degree 2 is stored but before
    // the lists are touched, so weight 7 and the single point remain. A bad second weight leaves
    // {1, 0}: the old list is gone and the failing item already has its zero slot. A short second
    // point likewise stays in the list, giving two points.
    const Case cases[] = {
        {"<c><degree>2</degree><type>Uniform</type><weight>1</weight></c>", "RV3Exception: Unknown name 'Uniform'.", 2,
         {7}, 1},
        {"<c><degree>two</degree></c>", "std: Bad lexical cast.", 5, {7}, 1},
        {"<c><degree>2</degree><weight>1</weight><weight>x</weight></c>", "std: Bad lexical cast.", 2, {1, 0}, 1},
        {"<c><degree>2</degree><point>1 2</point><point>3</point></c>", "RV3Exception: ", 2, {}, 2},
    };
    for (const Case& c : cases) {
        RV3NurbsCurve<RV3Vector> curve;
        curve.degree  = 5;
        curve.weights = {7.0f};
        curve.points  = {{7, 7}};
        const std::string raised = Raised([&] { MakeBoundSerializer(&curve).ReadXML(Parse(c.document)); });
        // rfind with position 0 matches only at the start, so this is a prefix test. The last row
        // relies on it to require the exception type without fixing its message.
        EXPECT_EQ(0u, raised.rfind(c.raised, 0)) << c.document << ": " << raised;
        EXPECT_EQ(c.degree, curve.degree) << c.document;
        EXPECT_EQ(c.weights, curve.weights) << c.document;
        EXPECT_EQ(c.points, curve.points.size()) << c.document;
    }
}

TEST_F(RV3BoundSerializerNurbsCurveTest, SurvivesIndentedTextAndBinaryDocuments) {
    RV3NurbsCurve<RV3Vector3D> curve;
    curve.degree  = 2;
    curve.type    = RV3NurbsCurveBase::Endpoint;
    // These numbers are short in decimal and exact in binary, so the exact comparison holds after
    // the text trip as well.
    curve.weights = {1.0f, 0.25f, 1.0f};
    curve.points  = {{0, 0, 0}, {1.5f, -2, 4}, {10, 20, 30}};
    RV3XMLTree tree(L"path");
    MakeBoundSerializer(&curve).WriteElement(L"curve", tree);

    // Loads a stream into a new tree and reads the curve from it. The same lambda serves both
    // formats, because Load is not told which one it receives.
    auto readBack = [](std::istream& in) {
        RV3XMLTree loaded;
        loaded.Load(in);
        RV3NurbsCurve<RV3Vector3D> read;
        MakeBoundSerializer(&read).ReadElement(L"curve", loaded);
        return read;
    };
    std::ostringstream written;
    // Indentation adds whitespace between the elements, and the read must not take it for curve
    // data.
    tree.WriteIndented(written, "", true);
    std::istringstream text(written.str());
    ExpectSameCurve(curve, readBack(text), "text");
    std::stringstream binary;
    tree.WriteFastInfoset(binary);
    ExpectSameCurve(curve, readBack(binary), "binary");
}

// A curve has several fields and two lists, with no one-string form. The writes of an attribute
// and a parameter are refused, and so is reading a parameter even though a token is available.
TEST_F(RV3BoundSerializerNurbsCurveTest, HasNoTextAttributeOrParameterForm) {
    RV3NurbsCurve<RV3Vector> curve;
    RV3XMLTree tree(L"p");
    std::wstring line;
    RV3ParamList params(L"1");
    EXPECT_EQ("RV3Exception: Could not serialize", Raised([&] { MakeBoundSerializer(&curve).WriteAttribute(L"a", tree); }));
    EXPECT_EQ("RV3Exception: Could not serialize", Raised([&] { MakeBoundSerializer(&curve).WriteParam(line); }));
    EXPECT_EQ("RV3Exception: Could not serialize", Raised([&] { MakeBoundSerializer(&curve).ReadParam(params); }));
}

}  // namespace
