/*
 * Checks how a box formation splits a unit count into rows and turns the rows into places, widths
 * and lengths. Each test makes a type from a string of XML settings, makes a box of that type with
 * a unit count, asks for a layout change where it needs one, and reads back the rows, places and
 * measures. With no settings a column is 0.4 wide and a row 0.48 deep, so nine units in rows of
 * five and four measure 5 x 0.4 = 2.0 by 2 x 0.48 = 0.96.
 */
#include <gtest/gtest.h>

#include "FormationTestSupport.h"

namespace {

using namespace kvformationtest;

struct BoxCase {
    const char*           keys;
    uint32_t              units;
    std::vector<uint32_t> rows;
    float                 width;
    float                 length;
};

TEST(formation_box, FreshLayoutsFollowTheShapeAndCountRules) {
    const BoxCase cases[] = {
        {"", 9, {5, 4}, 2.0f, 0.96f},
        {"<minrows>4</minrows>", 9, {3, 2, 2, 2}, 1.2f, 1.92f},
        {"<staggered>true</staggered>", 9, {5, 4}, 2.0f, 0.96f},
        {"<shape>Square</shape>", 10, {4, 4, 2}, 1.6f, 1.44f},
        {"<shape>column</shape>", 5, {2, 2, 1}, 0.8f, 1.44f},
        {"", 1, {1}, 0.4f, 0.48f},
        {"<shape>column</shape>", 1, {1}, 0.4f, 0.48f},
        {"<shape>square</shape>", 1, {1}, 0.4f, 0.48f},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(std::string(c.keys) + " x" + std::to_string(c.units));
        auto type = MakeType<KVEntityFormationBoxType>(c.keys);
        auto box = Make<KVEntityFormationBox>(*type, c.units);
        EXPECT_EQ(box->GetRowUnits(), c.rows);
        EXPECT_NEAR(box->GetWidth(), c.width, 1e-4f);
        EXPECT_NEAR(box->GetLength(), c.length, 1e-4f);
        EXPECT_EQ(box->GetPositions().size(), c.units);
        EXPECT_FLOAT_EQ(box->GetTargetWidth(), box->GetWidth());
    }
}

TEST(formation_box, NineUnitLineHasItsPlacesCentredRightHandFirst) {
    auto type = MakeType<KVEntityFormationBoxType>();
    auto box = Make<KVEntityFormationBox>(*type, 9);
    // A row fills from the middle outwards, positive x first. An odd row starts on the axis, an
    // even one half a column off it at 0.2. The first row stands half a row deep at -0.24, the
    // second at -0.24 - 0.48 = -0.72.
    ExpectOffsets(*box, {{0, -0.24f}, {0.4f, -0.24f}, {-0.4f, -0.24f}, {0.8f, -0.24f}, {-0.8f, -0.24f},
                         {0.2f, -0.72f}, {-0.2f, -0.72f}, {0.6f, -0.72f}, {-0.6f, -0.72f}});
    for (const auto& place : box->GetPositions()) {
        EXPECT_EQ(place.row, place.offset.y > -0.5f ? 0u : 1u);
        EXPECT_EQ(place.dir, RV3Vector(0.0f, 1.0f));
    }
    // A unit's place past the last raises.
    EXPECT_EQ(kvworldtest::ThrownMessage([&] { box->GetPosition(9); }),
              "Formation index (9) exceeds number of positions (9).");
}

TEST(formation_box, GridErrorsNameTheirNumbersAndChangeNothing) {
    auto plain = MakeType<KVEntityFormationBoxType>();
    auto box = Make<KVEntityFormationBox>(*plain, 5);
    const auto before = box->GetRowUnits();
    EXPECT_EQ(kvworldtest::ThrownMessage([&] { box->ArrangeGrid(0, 3); }),
              "Error arrange units in box formation. Num cols (0) and num rows (3) must be greater than zero.");
    EXPECT_EQ(kvworldtest::ThrownMessage([&] { box->ArrangeGrid(2, 2); }),
              "Error arranging units in box formation. Num cols (2) and num rows (2) cannot fit num units (5). ()");
    EXPECT_EQ(box->GetRowUnits(), before);
    EXPECT_EQ(box->GetPositions().size(), 5u);

    auto staggered = MakeType<KVEntityFormationBoxType>("<staggered>true</staggered>");
    auto four = Make<KVEntityFormationBox>(*staggered, 4);
    // Staggering leaves the second row one place short, 2 + 1 = 3, so four units that would just
    // fill a plain 2 x 2 grid are refused.
    EXPECT_EQ(staggered->BoxCapacity(2, 2), 3u);
    EXPECT_EQ(kvworldtest::ThrownMessage([&] { four->ArrangeGrid(2, 2); }),
              "Error arranging units in box formation. Num cols (2) and num rows (2) cannot fit num units (4). "
              "(staggered)");
}

// A respace that cannot reach the width asked raises, and the box keeps the
// layout it had: its units keep their places for the next brigade update.
TEST(formation_box, AFailedArrangeLeavesTheLayoutWhole) {
    auto type = MakeType<KVEntityFormationBoxType>();
    auto box = Make<KVEntityFormationBox>(*type, 9);
    const std::vector<KVEntityFormation::FormationPos> places = box->GetPositions();
    // Mode 1 keeps the row of five, which at 0.4 a column stays 2.0 wide, twice the 1.0 asked for.
    const std::string message = kvworldtest::ThrownMessage([&] { box->Arrange(1.0f, 1); });
    EXPECT_EQ(message,
              "Error resizing box formation. Width exceeds max. (Mode: 1, RowUnits: 5, Width: 2.00, Target Width: "
              "1.00, AbsMinWidth: 0.40, NumPositions: 9");
    ASSERT_EQ(box->GetPositions().size(), places.size());
    for (std::size_t i = 0; i < places.size(); ++i) EXPECT_EQ(box->GetPosition(i).offset, places[i].offset);
    EXPECT_FLOAT_EQ(box->GetWidth(), 2.0f);
    EXPECT_FLOAT_EQ(box->GetLength(), 0.96f);
    EXPECT_FLOAT_EQ(box->GetTargetWidth(), 2.0f);
    EXPECT_EQ(box->GetRowUnits(), (std::vector<uint32_t>{5, 4}));
}

TEST(formation_box, ArrangeFitsAWidthOrRespacesTheRowsItHas) {
    auto type = MakeType<KVEntityFormationBoxType>("<mincolspacing>0.2</mincolspacing><maxcolspacing>0.5</maxcolspacing>");
    auto box = Make<KVEntityFormationBox>(*type, 9);
    box->Arrange(-1.0f, 0);
    EXPECT_EQ(box->GetRowUnits(), (std::vector<uint32_t>{5, 4}));
    EXPECT_FLOAT_EQ(box->GetTargetWidth(), box->GetWidth());

    box->Arrange(1.0f, 0);  // two columns of 0.5
    EXPECT_EQ(box->GetRowUnits(), (std::vector<uint32_t>{2, 2, 2, 2, 1}));
    EXPECT_FLOAT_EQ(box->GetWidth(), 1.0f);

    box->Arrange(0.6f, 1);  // the same rows, 0.3 apart
    EXPECT_EQ(box->GetRowUnits(), (std::vector<uint32_t>{2, 2, 2, 2, 1}));
    // The row depth shrinks in step with the column: 0.3 x 0.48 / 0.4 = 0.36. The ninth unit
    // stands in the fifth row, so its y is half a row plus four whole ones back, -1.62.
    EXPECT_NEAR(box->GetColSpace(), 0.3f, 1e-6f);
    EXPECT_NEAR(box->GetRowSpace(), 0.36f, 1e-6f);
    EXPECT_NEAR(box->GetPosition(0).offset.x, 0.15f, 1e-6f);
    EXPECT_NEAR(box->GetPosition(8).offset.y, -0.18f - 4 * 0.36f, 1e-5f);
    EXPECT_FLOAT_EQ(box->GetTargetWidth(), 0.6f);
    // The limits do not follow the present rows of two: 0.4 is two columns at the least spacing of
    // 0.2, and 2.5 is five columns at the greatest, 0.5.
    EXPECT_NEAR(box->GetMinWidth(), 0.4f, 1e-6f);
    EXPECT_NEAR(box->GetMaxWidth(), 2.5f, 1e-6f);
}

TEST(formation_box, UnitCountKeepsTheOutlineUpToATwentyPercentRise) {
    auto type = MakeType<KVEntityFormationBoxType>();
    // Ten units start as two rows of five. One row deeper gives an outline that a fresh layout
    // would not, so the rows after a new count show whether the outline was kept.
    auto reshaped = [&] {
        auto box = Make<KVEntityFormationBox>(*type, 10);
        box->ChangeDepth(1);
        EXPECT_EQ(box->GetRowUnits(), (std::vector<uint32_t>{4, 4, 2}));
        return box;
    };
    auto kept = reshaped();
    kept->SetUnitCount(12);  // a ratio of exactly 1.2
    EXPECT_EQ(kept->GetRowUnits(), (std::vector<uint32_t>{4, 4, 4}));
    auto fresh = reshaped();
    // 13 / 10 = 1.3 is past the limit, so the box is laid out anew in two rows.
    fresh->SetUnitCount(13);
    EXPECT_EQ(fresh->GetRowUnits(), (std::vector<uint32_t>{7, 6}));
    auto fewer = reshaped();
    fewer->SetUnitCount(7);  // wider than deep: the three rows stay, three units wide
    EXPECT_EQ(fewer->GetRowUnits(), (std::vector<uint32_t>{3, 3, 1}));
}

TEST(formation_box, DepthAndWidthChangesStayWithinTheColumnAndTheLine) {
    struct Case {
        bool                  depth;
        int32_t               delta;
        std::vector<uint32_t> rows;
    };
    // Large changes stop at the ends: rows of five one way, rows of two the other. Three rows for
    // ten units need four columns, which one column fewer than five gives as well.
    const Case cases[] = {
        {true, -5, {5, 5}},  {true, 10, {2, 2, 2, 2, 2}}, {true, 1, {4, 4, 2}},
        {false, 10, {5, 5}}, {false, -10, {2, 2, 2, 2, 2}}, {false, -1, {4, 4, 2}},
    };
    auto type = MakeType<KVEntityFormationBoxType>();
    for (const Case& c : cases) {
        SCOPED_TRACE((c.depth ? "depth " : "width ") + std::to_string(c.delta));
        auto box = Make<KVEntityFormationBox>(*type, 10);
        if (c.depth) box->ChangeDepth(c.delta);
        else box->ChangeWidth(c.delta);
        EXPECT_EQ(box->GetRowUnits(), c.rows);
        EXPECT_EQ(box->GetPositions().size(), 10u);
    }
}

TEST(formation_box, ACentredBoxStraddlesItsPosition) {
    auto type = MakeType<KVEntityFormationBoxType>("<centerformation>true</centerformation>");
    auto box = Make<KVEntityFormationBox>(*type, 4);
    ExpectOffsets(*box, {{0.2f, 0.24f}, {-0.2f, 0.24f}, {0.2f, -0.24f}, {-0.2f, -0.24f}});
    // Half the length of 2 x 0.48, negated. The rows move forward by the same 0.48, from -0.24 and
    // -0.72 to 0.24 and -0.24.
    EXPECT_FLOAT_EQ(box->GetFrontOffset(), -0.48f);
}

}  // namespace
