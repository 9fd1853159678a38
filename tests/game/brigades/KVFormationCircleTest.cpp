#include <gtest/gtest.h>

#include <cmath>

#include "FormationTestSupport.h"

namespace {

using namespace kvformationtest;

void ExpectDir(const KVEntityFormation::FormationPos& place, float x, float y) {
    EXPECT_NEAR(place.dir.x, x, 1e-4f);
    EXPECT_NEAR(place.dir.y, y, 1e-4f);
}

TEST(formation_circle, FiveUnitsStandAtTheCentreAndOnTheFirstRing) {
    auto type = MakeType<KVEntityFormationCircleType>();
    auto circle = Make<KVEntityFormationCircle>(*type, 5);
    ExpectOffsets(*circle, {{0, -0.5794f}, {0.3394f, -0.24f}, {-0.3394f, -0.24f}, {0.3394f, -0.9188f},
                            {-0.3394f, -0.9188f}});
    ExpectDir(circle->GetPosition(0), 0, 1);
    ExpectDir(circle->GetPosition(1), 0.7071f, 0.7071f);
    ExpectDir(circle->GetPosition(2), -0.7071f, 0.7071f);
    ExpectDir(circle->GetPosition(4), -0.7071f, -0.7071f);
    EXPECT_EQ(circle->GetRowUnits(), (std::vector<uint32_t>{1, 4}));
    EXPECT_EQ(circle->GetPosition(0).row, 0u);
    EXPECT_EQ(circle->GetPosition(3).row, 1u);
    EXPECT_NEAR(circle->GetWidth(), 1.0788f, 1e-4f);
    EXPECT_NEAR(circle->GetLength(), 1.1588f, 1e-4f);
    EXPECT_FLOAT_EQ(circle->GetTargetWidth(), 0.0f);
}

TEST(formation_circle, AHalfRingAndAConcaveArcMatchTheirLayouts) {
    auto half = MakeType<KVEntityFormationCircleType>("<maxangle>3.14159</maxangle><minrows>1</minrows>");
    auto ring = Make<KVEntityFormationCircle>(*half, 12);
    EXPECT_EQ(ring->GetRowUnits(), (std::vector<uint32_t>{12}));
    ASSERT_EQ(ring->GetPositions().size(), 12u);
    EXPECT_NEAR(ring->GetPosition(0).offset.x, 0.2160f, 1e-4f);
    EXPECT_NEAR(ring->GetPosition(1).offset.x, -0.2160f, 1e-4f);
    EXPECT_NEAR(ring->GetPosition(0).offset.y, -0.24f, 1e-4f);
    EXPECT_NEAR(ring->GetPosition(10).offset.x, 1.6411f, 1e-4f);
    EXPECT_NEAR(ring->GetPosition(11).offset.y, -1.6650f, 1e-4f);
    EXPECT_NEAR(ring->GetWidth(), 3.6821f, 1e-4f);
    EXPECT_NEAR(ring->GetLength(), 1.9050f, 1e-4f);

    auto concave = MakeType<KVEntityFormationCircleType>(
        "<maxangle>1.5</maxangle><minrows>1</minrows><faceoutwards>false</faceoutwards>");
    auto arc = Make<KVEntityFormationCircle>(*concave, 7);
    ExpectOffsets(*arc, {{0, -0.6658f}, {-0.4536f, -0.6170f}, {0.4536f, -0.6170f}, {-0.8865f, -0.4729f},
                         {0.8865f, -0.4729f}, {-1.2789f, -0.24f}, {1.2789f, -0.24f}});
    ExpectDir(arc->GetPosition(0), 0, 1);
    ExpectDir(arc->GetPosition(1), 0.2126f, 0.9771f);
    ExpectDir(arc->GetPosition(2), -0.2126f, 0.9771f);
}

// A ring wider than asked spreads its units at least a column apart and
// drops the places beyond half the width; the units dropped stand in the
// next ring, which is held to the width the same way.
TEST(formation_circle, AWidthLimitPushesUnitsOutward) {
    auto half = MakeType<KVEntityFormationCircleType>("<maxangle>3.14159</maxangle><minrows>1</minrows>");
    auto circle = Make<KVEntityFormationCircle>(*half, 12);
    circle->Arrange(2.0f, 0);
    ASSERT_EQ(circle->GetPositions().size(), 12u);
    EXPECT_EQ(circle->GetRowUnits().front(), 12u);
    EXPECT_GE(circle->GetRowUnits().size(), 2u);
    uint32_t firstRing = 0;
    for (const auto& place : circle->GetPositions()) {
        EXPECT_LE(std::fabs(place.offset.x), 1.0f + 1e-5f);
        if (place.row == 0) ++firstRing;
    }
    EXPECT_EQ(firstRing, 6u);
    // The innermost pair of the even ring is half a step off the axis, steps of at least cs / r.
    const float radius = 13 * 0.4f / 3.14159f;
    EXPECT_NEAR(std::asin(circle->GetPosition(0).offset.x / radius), 0.4f / radius / 2, 1e-4f);
    EXPECT_FLOAT_EQ(circle->GetTargetWidth(), 2.0f);
}

// Narrower than any pair in front: the first ring's pairs are spread cs / r
// apart and dropped while they stand wider than asked, until the arc comes
// round behind the centre, where the signed test lets a pair through.
TEST(formation_circle, AWidthBelowAnyPairInFrontLetsOnlyARearPairThrough) {
    auto type = MakeType<KVEntityFormationCircleType>();
    auto circle = Make<KVEntityFormationCircle>(*type, 4);
    circle->Arrange(0.1f, 0);
    EXPECT_EQ(circle->GetRowUnits(), (std::vector<uint32_t>{1, 3}));
    const float theta = 4 * (0.4f / 0.48f), x = 0.48f * std::sin(theta), y = 0.48f * std::cos(theta) - 0.72f;
    ExpectOffsets(*circle, {{0, -0.72f}, {0, -0.24f}, {x, y}, {-x, y}});
    EXPECT_GT(std::fabs(x), 0.05f);  // wider than asked, yet kept
}

TEST(formation_circle, FacingAndCentringFollowTheType) {
    auto forwards = MakeType<KVEntityFormationCircleType>("<faceforwards>true</faceforwards>");
    auto ahead = Make<KVEntityFormationCircle>(*forwards, 9);
    for (const auto& place : ahead->GetPositions()) EXPECT_EQ(place.dir, RV3Vector(0.0f, 1.0f));

    auto centred = MakeType<KVEntityFormationCircleType>("<centerformation>true</centerformation>");
    auto circle = Make<KVEntityFormationCircle>(*centred, 5);
    EXPECT_EQ(circle->GetPosition(0).offset, RV3Vector(0.0f, 0.0f));
    EXPECT_NEAR(circle->GetFrontOffset(), 0.3394f, 1e-4f);

    auto ringFirst = MakeType<KVEntityFormationCircleType>("<minrows>1</minrows>");
    auto one = Make<KVEntityFormationCircle>(*ringFirst, 1);
    ExpectOffsets(*one, {{0, -0.24f}});
    ExpectDir(one->GetPosition(0), 0, 1);
}

TEST(formation_circle, AChangeOfUnitCountLaysOutAfreshWithoutALimit) {
    auto type = MakeType<KVEntityFormationCircleType>();
    auto circle = Make<KVEntityFormationCircle>(*type, 5);
    circle->Arrange(0.5f, 1);
    circle->SetUnitCount(7);
    EXPECT_EQ(circle->GetPositions().size(), 7u);
    EXPECT_EQ(circle->GetRowUnits(), (std::vector<uint32_t>{1, 6}));
    EXPECT_FLOAT_EQ(circle->GetTargetWidth(), 0.0f);
    EXPECT_FALSE(circle->CanResize());
}

}  // namespace
