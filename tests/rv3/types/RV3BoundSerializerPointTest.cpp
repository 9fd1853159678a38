/*
 * Checks that an integer point is stored as separate x and y elements and has no text form.
 * Reading changes just the coordinates it finds, so a partial document leaves the other one as it
 * was.
 */
#include "rv3/types/RV3BoundSerializerPoint.h"

#include <gtest/gtest.h>

#include <string>

#include "SznTestSupport.h"

namespace {

using szntest::Parse;
using szntest::Raised;
using szntest::Xml;

class RV3BoundSerializerPointTest : public szntest::EngineStringsTest {};

TEST_F(RV3BoundSerializerPointTest, IsTwoCoordinateElementsEachKeptWhenMissing) {
    RV3Point point{1024, -768};
    RV3XMLTree tree(L"p");
    MakeBoundSerializer(&point).WriteElement(L"Resolution", tree);
    EXPECT_EQ("<p><Resolution><x>1024</x><y>-768</y></Resolution></p>", Xml(tree));

    // Reads start from (3, 7). With only x given, 7 stays as y. With x given as 6 and then 9, the
    // last one counts. Plain text holds no coordinate elements, so it changes nothing and raises
    // nothing.
    const struct {
        const char* document;
        RV3Point    expected;
    } cases[] = {
        {"<p><x>800</x></p>", {800, 7}},
        {"<p><y>5</y><x>6</x><x>9</x></p>", {9, 5}},
        {"<p>text</p>", {3, 7}},
    };
    for (const auto& c : cases) {
        RV3Point read{3, 7};
        MakeBoundSerializer(&read).ReadXML(Parse(c.document));
        EXPECT_EQ(c.expected, read) << c.document;
    }
}

// The refusal works in both directions: writing an attribute or parameter raises, and so does
// FromString on "1 2", although that text holds two numbers.
TEST_F(RV3BoundSerializerPointTest, HasNoTextForm) {
    RV3Point point{1, 2};
    RV3XMLTree tree(L"p");
    std::wstring line;
    EXPECT_EQ("RV3Exception: Could not serialize", Raised([&] { MakeBoundSerializer(&point).WriteAttribute(L"a", tree); }));
    EXPECT_EQ("RV3Exception: Could not serialize", Raised([&] { MakeBoundSerializer(&point).WriteParam(line); }));
    EXPECT_EQ("RV3Exception: Could not serialize",
              Raised([&] { MakeBoundSerializer(&point).FromString(RV3StringRef(L"1 2")); }));
}

}  // namespace
