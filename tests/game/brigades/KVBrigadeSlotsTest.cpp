/*
 * Checks where a brigade's formation slots lie and face, how it measures gaps and remaining
 * distance, and when a nudge moves it. SlotScene builds a world with a lone brigade and a dummy
 * leading a follower, and its scenes then add a drag line, a path or an arrival. The expected
 * points follow base + forward * facing + lateral * side, where side is the facing turned a
 * quarter left, (-y, x). A follower answered through its leader first adds its slot offset to
 * forward and lateral. The nudge test uses a navigation map instead, because its result depends on
 * the ground.
 */
#include <gtest/gtest.h>

#include "../../rv3/2d/GeometryTestSupport.h"
#include "../session/NavigationFixture.h"
#include "FormationTestSupport.h"

namespace {

using namespace kvformationtest;
using geomtest::Line;
using geomtest::Near;
using kvworldtest::LinkBrigades;

// Brigade 5 stands alone at (10, 20) facing (0, 1) with its goal at
// (30, 40). The dummy 1 at (100, 0) facing (0, 1), goal (200, 0) facing
// (0, 1), leads brigade 2 at (60, 60) facing (1, 0), goal (50, 50); 2's slot
// offsets (lateral, forward) are (0.5, -1), (3, -4) and (-2, -1) for slots
// 1-3, and it has no own formation, so its current target offset is slot 2's.
class SlotScene {
public:
    // A scene is a change to the same starting world. kAlone and kFollower change nothing and only
    // choose which brigade is asked.
    enum Scene { kAlone, kAloneGoalFacing, kAloneDragged, kAloneOnPath, kFollower, kFollowerArrived,
                 kFollowerTracking, kFollowerOfDragged };

    SlotScene() {
        Add(5).Stand({10, 20}, {0, 1});
        B(5).Aim({30, 40});
        Add(1).SetDummy(true);
        B(1).Stand({100, 0}, {0, 1});
        B(1).Aim({200, 0}, {0, 1});
        Add(2).Stand({60, 60}, {1, 0});
        B(2).Aim({50, 50});
        LinkBrigades(B(1), 2, B(2));
        B(2).GetGroupLinks().SetSlotOffset(1, {0.5f, -1.0f});
        B(2).GetGroupLinks().SetSlotOffset(2, {3.0f, -4.0f});
        B(2).GetGroupLinks().SetSlotOffset(3, {-2.0f, -1.0f});
    }
    FormationBrigade& Add(uint32_t id) { return world.Add(new FormationBrigade(&host.app, type.get(), 10), id); }
    // The id must have been added before. The cast holds because Add puts nothing but
    // FormationBrigade objects into this private world.
    FormationBrigade& B(uint32_t id) { return static_cast<FormationBrigade&>(*world.Ref(id)); }

    // The brigade a scene asks, set up for it.
    FormationBrigade& Set(Scene scene) {
        switch (scene) {
        case kAlone: return B(5);
        case kAloneGoalFacing: B(5).Aim({30, 40}, {1, 0}); return B(5);
        // The line becomes the base: its start (0, 0) is the origin, and the facing is its
        // direction turned a quarter right, (0, -1).
        case kAloneDragged: B(5).Drag(Line(0, 0, 10, 0)); return B(5);
        case kAloneOnPath:
            B(5).AddPathSegment(Line(0, 0, 0, 20));
            // Five along this segment is (0, 5), so forward 2 and lateral 1 give the expected
            // current point (-1, 7).
            B(5).SetPathPosition(5.0f);
            return B(5);
        case kFollower: return B(2);
        case kFollowerArrived: B(2).SetArrived(true); return B(2);
        case kFollowerTracking: B(2).SetTargetFollowsLeader(true); return B(2);
        case kFollowerOfDragged: B(1).Drag(Line(0, 0, 10, 0)); return B(2);
        }
        // Every enumerator returns above, so only a value outside the enum gets here.
        return B(5);
    }

private:
    // Members are destroyed in reverse order, so the world goes first, while the app and the type
    // its brigades were built with still exist.
    FormationBrigadeType   type;
    kvworldtest::TestApp   host;
    kvworldtest::TestWorld world{host.game};
};

// Inheriting the scene lets the tests call B and Add directly, with a fresh world for each. The
// table test has a suite name of its own because gtest does not allow TEST and TEST_F in one
// suite.
class slotgeometry : public ::testing::Test, public SlotScene {};

// Every point is asked at forward 2, lateral 1.
TEST(slotgeometrytable, ResolvesPointFacingAndSideOfEverySlotKind) {
    using enum SlotScene::Scene;
    struct Case {
        const char*      name;
        SlotScene::Scene scene;
        // 0 asks for the current place, 1 for the own target, 2 for the group target and 3 for a
        // preview; the unknown 9 is answered like 0.
        int32_t     kind;
        RV3Vector   point, facing, side;
    };
    // Group target of the follower, traced: slot 2 adds (3, -4), so the leader is asked at forward
    // -2, lateral 4, and its goal (200, 0) facing (0, 1) gives (196, -2). Point, facing and side
    // are expected separately because they can have different sources: the arrived follower takes
    // point and facing from the leader, but its side (0, 1) matches its own facing.
    const Case cases[] = {
        {"alone, current", kAlone, 0, {9, 22}, {0, 1}, {-1, 0}},
        {"alone, own target without goal facing: the current facing at the goal", kAlone, 1, {29, 42}, {0, 1}, {-1, 0}},
        {"alone, group target is the own target", kAlone, 2, {29, 42}, {0, 1}, {-1, 0}},
        {"alone, preview without origin", kAlone, 3, {0, 0}, {0, -1}, {1, 0}},
        {"alone, unknown kind as current", kAlone, 9, {9, 22}, {0, 1}, {-1, 0}},
        {"goal facing, own target", kAloneGoalFacing, 1, {32, 41}, {1, 0}, {0, 1}},
        {"goal facing, current is unmoved", kAloneGoalFacing, 0, {9, 22}, {0, 1}, {-1, 0}},
        {"drag line, own target: across the line", kAloneDragged, 1, {1, -2}, {0, -1}, {1, 0}},
        {"drag line, current", kAloneDragged, 0, {1, -2}, {0, -1}, {1, 0}},
        {"drag line, group target", kAloneDragged, 2, {1, -2}, {0, -1}, {1, 0}},
        {"drag line, preview", kAloneDragged, 3, {1, -2}, {0, -1}, {1, 0}},
        {"move path, current", kAloneOnPath, 0, {-1, 7}, {0, 1}, {-1, 0}},
        {"move path, own target keeps to the goal", kAloneOnPath, 1, {29, 42}, {0, 1}, {-1, 0}},
        {"follower, current from its own position", kFollower, 0, {62, 61}, {1, 0}, {0, 1}},
        {"follower, own target from its own goal", kFollower, 1, {52, 51}, {1, 0}, {0, 1}},
        {"follower, group target from the leader's goal", kFollower, 2, {196, -2}, {0, 1}, {-1, 0}},
        {"follower arrived, current from the leader", kFollowerArrived, 0, {96, -2}, {0, 1}, {0, 1}},
        {"follower tracking, own target from the leader", kFollowerTracking, 1, {96, -2}, {0, 1}, {-1, 0}},
        {"follower of a dragged leader, current side", kFollowerOfDragged, 0, {62, 61}, {1, 0}, {1, 0}},
        {"follower of a dragged leader, group target", kFollowerOfDragged, 2, {4, 2}, {0, -1}, {1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scene per case, since Set changes the brigades and a drag or an arrival would
        // carry over into the next case.
        SlotScene scene;
        FormationBrigade& b = scene.Set(c.scene);
        EXPECT_TRUE(Near(c.point, b.GetFormationPosition(c.kind, 0, 2.0f, 1.0f)));
        EXPECT_TRUE(Near(c.facing, b.GetFormationFacing(c.kind, 0, 2.0f, 1.0f)));
        EXPECT_TRUE(Near(c.side, b.GetFormationSide(c.kind, 0, 2.0f, 1.0f)));
    }
}

TEST_F(slotgeometry, APreviewStandsAtTheGivenOriginAndFacing) {
    const RV3Vector origin(5, 5), facing(1, 0);
    EXPECT_TRUE(Near({7, 6}, B(5).GetFormationPosition(3, 0, 2.0f, 1.0f, &origin, &facing)));
    EXPECT_TRUE(Near({1, 0}, B(5).GetFormationFacing(3, 0, 2.0f, 1.0f, &facing)));
    EXPECT_TRUE(Near({0, 1}, B(5).GetFormationSide(3, 0, 2.0f, 1.0f, &facing)));
    EXPECT_TRUE(Near({0, 0}, B(5).GetFormationPosition(3, 0, 2.0f, 1.0f, &origin))) << "the origin alone is not enough";
    // The follower adds its slot-3 offset (-2, -1): the leader is asked at forward 1, lateral -1.
    EXPECT_TRUE(Near({6, 4}, B(2).GetFormationPosition(3, 0, 2.0f, 1.0f, &origin, &facing)));
    EXPECT_TRUE(Near({0, 1}, B(2).GetFormationSide(3, 0, 2.0f, 1.0f, &facing)));
    EXPECT_TRUE(Near({0, 0}, B(2).GetFormationPosition(3, 1, 2.0f, 1.0f))) << "alone in layer 1";
}

TEST_F(slotgeometry, TheCurrentTargetOffsetIsTheOwnSlotsWhileItHasAFormation) {
    // Addresses are compared, so another slot that happened to hold equal values would not pass.
    EXPECT_EQ(&B(2).GetCurrentTargetOffset(), &B(2).GetGroupLinks().GetSlotOffset(2));
    auto box = MakeType<KVEntityFormationBoxType>();
    B(2).GetGroupLinks().SetFormation(1, box->CreateFormation(4));
    EXPECT_EQ(&B(2).GetCurrentTargetOffset(), &B(2).GetGroupLinks().GetSlotOffset(1));
    // The box is a local and dies before the fixture's brigades, so the slot is emptied while the
    // formation's type still exists.
    B(2).GetGroupLinks().SetFormation(1, nullptr);
}

TEST_F(slotgeometry, MeasuresBrigadeGapsNeverBelowZero) {
    Add(6).Spread({10, 0}, 2.0f);
    B(5).Spread({0, 0}, 3.0f);
    // The centres are 10 apart, less the spreads 3 and 2, which leaves 5. At 4 apart the result
    // would be -1 and is held at 0.
    EXPECT_FLOAT_EQ(B(5).DistanceToBrigade(B(6), false), 5.0f);
    B(6).Spread({4, 0}, 2.0f);
    EXPECT_FLOAT_EQ(B(5).DistanceToBrigade(B(6), false), 0.0f) << "overlapping";

    B(1).Spread({100, 0}, 0.0f);
    // Spread leaves the standing place alone: brigade 2 still stands at (60, 60), which is what
    // the goal checks below measure from. Its gap to brigade 6 is 10 - 1 - 2 = 7, against 88 for
    // the dummy.
    B(2).Spread({20, 0}, 1.0f);
    B(6).Spread({10, 0}, 2.0f);
    EXPECT_FLOAT_EQ(B(1).DistanceToBrigade(B(6), false), 88.0f);
    EXPECT_FLOAT_EQ(B(1).DistanceToBrigade(B(6), true), 88.0f) << "2 is far from its goal";
    B(2).Aim({61, 61});
    EXPECT_FLOAT_EQ(B(1).DistanceToBrigade(B(6), true), 7.0f) << "2 stands within 5 squared of its goal";
    // The goal is far away again, so this time only the arrived flag can let brigade 2 count.
    B(2).Aim({0, 0});
    B(2).SetArrived(true);
    EXPECT_FLOAT_EQ(B(1).DistanceToBrigade(B(6), true), 7.0f);
    B(1).SetDummy(false);
    EXPECT_FLOAT_EQ(B(1).DistanceToBrigade(B(6), true), 88.0f) << "only a dummy measures group-wide";
}

TEST_F(slotgeometry, RemainingDistanceFollowsAPathThatEndsAtTheGoal) {
    B(5).Stand({0, 0}, {0, 1});
    B(5).Aim({0, 10});
    EXPECT_FLOAT_EQ(B(5).GetRemainingPathDistance(), 10.0f) << "no path";
    B(5).AddPathSegment(Line(0, 0, 20, 0));
    B(5).SetPathPosition(4.0f);
    B(5).Aim({20, 0.3f});
    EXPECT_NEAR(B(5).GetRemainingPathDistance(), 16.0f, 1e-4f) << "0.09 squared from the goal";
    // Just past the tolerance the path no longer counts, and the result jumps from 16 to the
    // straight line of about 20.
    B(5).Aim({20, 0.32f});
    EXPECT_NEAR(B(5).GetRemainingPathDistance(), std::sqrt(400.0f + 0.32f * 0.32f), 1e-4f)
        << "0.1024 squared from the goal: straight";
}

}  // namespace

namespace {

// The open field of the navigation map spans x 0-11, z 6-11, with nothing beyond it.
TEST(slotnudge, MovesTheBrigadeOnlyOntoGroundItCanStandOn) {
    // The type outlives the world, whose game's list owns the brigade made of it.
    std::unique_ptr<KVBrigadeType> type = kvworldtest::BrigadeTypeOf(KVBrigadeType::Subclass::None, 1.0f);
    kvtest::NavigationWorld world;
    world.game.MakePathRegionGraph();
    // A lone brigade of the type.
    KVBrigade& brigade = *new KVBrigade(&world.session, type.get());
    brigade.SetPathRegion(world.field);
    brigade.StandAt(RV3Vector(5.0f, 8.0f), RV3Vector(0.0f, 1.0f));
    const auto position = [&brigade] {
        RV3Vector at;
        brigade.GetPosition2D(at);
        return at;
    };

    brigade.NudgeBy(RV3Vector(0.0f, 0.0f));
    EXPECT_EQ(position(), RV3Vector(5.0f, 8.0f));

    // Taken before the nudge, since it is relative to the present stance: from (5, 8) facing (0,
    // 1) it is (4.5, 9). NudgeBy takes the same two values in the order lateral, forward.
    const RV3Vector inside = brigade.GetFormationPosition(0, 0, 1.0f, 0.5f);
    brigade.NudgeBy(RV3Vector(0.5f, 1.0f));
    EXPECT_EQ(position(), inside) << "forward 1, lateral 0.5, still on the field";
    // If the expected point were the start, the check above would pass without any movement.
    EXPECT_NE(inside, RV3Vector(5.0f, 8.0f));

    // From z 9, ten ahead passes the field's edge at 11, and the brigade stays put instead of
    // stopping at the edge.
    brigade.NudgeBy(RV3Vector(0.0f, 10.0f));
    EXPECT_EQ(position(), inside) << "ten ahead lies off the map";
}

}  // namespace
