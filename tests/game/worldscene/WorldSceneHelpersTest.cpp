// The small tests and accessors the scenes share: vectors, the year clock, a
// path search's outcome, a unit's and a building's state, a path step and the
// context wheel's choice.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>

#include "../commands/CommandFixtures.h"
#include "../session/KVGameTestSupport.h"
#include "../units/UnitTypeFixture.h"
#include "game/cities/KVEntityBuilding.h"
#include "game/cities/KVEntityBuildingType.h"
#include "game/hud/KVContextWheel.h"
#include "game/nav/KVPathSearch.h"
#include "game/units/KVUnitAction.h"
#include "game/world/KVSessionConstants.h"
#include "game/world/KVYearQuarterRamp.h"
#include "rv3/2d/RV3LineSegment.h"
#include "rv3/core/RV3Vector.h"
#include "rv3/core/RV3Vector3D.h"

namespace {

// Covers three helpers: the unit-length test with its tolerance, the turn in place, and the
// distances in space.
TEST(WorldSceneHelpersTest, VectorTestsAndTransforms) {
    struct Case {
        const char* what;
        RV3Vector   v;
        bool        normalized;
    };
    // The squared length is what counts. 1.0199 passes and 1.0201 fails, which puts the upper end
    // at about 1.02; 0.98 looks close to 1, but its square 0.9604 is already too low.
    const Case cases[] = {
        {"(1, 0)", {1.0f, 0.0f}, true},
        {"(0.6, 0.8)", {0.6f, 0.8f}, true},
        {"(0.98, 0): 0.9604", {0.98f, 0.0f}, false},
        {"just inside the upper end", {std::sqrt(1.0199f), 0.0f}, true},
        {"just past the upper end", {std::sqrt(1.0201f), 0.0f}, false},
        {"zero", {0.0f, 0.0f}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.normalized, c.v.IsNormalized()) << c.what;

    struct Turn {
        RV3Vector from;
        float     angle;
        RV3Vector to;
    };
    // Positive angles carry the x axis towards the y axis. The (1, 1) case catches a turn that
    // overwrites x before computing y: y would then come from the new x of -1 and end at -1 in
    // place of 1.
    const Turn turns[] = {
        {{1.0f, 0.0f}, std::numbers::pi_v<float> / 2.0f, {0.0f, 1.0f}},
        {{1.0f, 1.0f}, std::numbers::pi_v<float> / 2.0f, {-1.0f, 1.0f}},  // from the old x and y both
        {{0.3f, -0.7f}, 0.0f, {0.3f, -0.7f}},
        {{2.0f, 0.0f}, std::numbers::pi_v<float>, {-2.0f, 0.0f}},
    };
    for (const Turn& t : turns) {
        RV3Vector v = t.from;
        v.Rotate(t.angle);
        EXPECT_NEAR(t.to.x, v.x, 1e-6f) << t.from.x << "," << t.from.y << " by " << t.angle;
        EXPECT_NEAR(t.to.y, v.y, 1e-6f) << t.from.x << "," << t.from.y << " by " << t.angle;
    }

    // The differences are 3, 0 and 4, so the square is 9 + 0 + 16 = 25 and the distance 5,
    // whichever point it is taken from.
    const RV3Vector3D a{1.0f, 2.0f, 3.0f}, b{4.0f, 2.0f, 7.0f};
    EXPECT_EQ(25.0f, a.DistanceSquared(b));
    EXPECT_EQ(5.0f, b.Distance(a));
    EXPECT_EQ(0.0f, a.Distance(a));
}

// The day is wrapped into the year and divided by a quarter of it, giving a position from 0 up to
// but not including 4. Day 450 of 360 wraps to 90, one quarter; day 75 of 100 is 75 / 25 = 3; day
// 720 is a whole number of years and returns to 0.
TEST(WorldSceneHelpersTest, TheYearInQuarters) {
    struct Case {
        float year, day, want;
    };
    const Case cases[] = {
        {360.0f, 0.0f, 0.0f}, {360.0f, 90.0f, 1.0f}, {360.0f, 450.0f, 1.0f}, {360.0f, 359.0f, 359.0f / 90.0f},
        {360.0f, 720.0f, 0.0f}, {100.0f, 75.0f, 3.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(c.want, YearQuarterPosition(c.day, c.year)) << "day " << c.day << " of " << c.year;
}

// State and failure flag are set by hand, so no search runs. A finished search that failed does
// not count as a success, nor does one that has not failed but is still at another state.
TEST(WorldSceneHelpersTest, APathSearchSucceedsOnlyFinishedWithAPath) {
    struct Case {
        int32_t state;
        bool    failed, want;
    };
    const Case cases[] = {{1, false, false}, {15, false, false}, {KVPathSearch::kFinished, false, true},
                          {KVPathSearch::kFinished, true, false}, {0, false, false}};
    for (const Case& c : cases) {
        KVPathSearch search(nullptr);
        search.state = c.state;
        search.failed = c.failed;
        EXPECT_EQ(c.want, search.Succeeded()) << c.state << (c.failed ? " failed" : "");
    }
}

// Either slot is enough and either may be null, so the cases put each special action in one slot
// with a walk or nothing in the other.
TEST(WorldSceneHelpersTest, AUnitsSpecialActionIsDyingOrDeadInTheCurrentOrNextAction) {
    kvunittest::UnitTypes types;
    ASSERT_EQ("", types.Load(kvunittest::SoldierFile()));
    KVEntityUnit& unit = types.Make("soldier");
    KVUnitAction dying, dead, walk;
    dying.type = KVUnitAction::Dying;
    dead.type = KVUnitAction::Dead;
    walk.type = KVUnitAction::Walk;
    struct Case {
        KVUnitAction* current;
        KVUnitAction* next;
        bool          want;
    };
    const Case cases[] = {{&walk, nullptr, false}, {&dying, nullptr, true}, {nullptr, &dead, true},
                          {&walk, &dying, true},   {nullptr, nullptr, false}, {&walk, &walk, false}};
    // The unit outlives the three local actions, which are destroyed first. Its own pointers are
    // kept here and put back after the loop so that it is not left pointing at them.
    KVUnitAction* const keptCurrent = unit.currentAction;
    KVUnitAction* const keptNext = unit.nextAction;
    for (const Case& c : cases) {
        unit.currentAction = c.current;
        unit.nextAction = c.next;
        EXPECT_EQ(c.want, unit.HasSpecialAction());
    }
    unit.currentAction = keptCurrent;
    unit.nextAction = keptNext;

    // The mode table is read only inside its bounds.
    ASSERT_NE(nullptr, unit.GetCurrentMode());
    // One below the table, the first index past its end, and one far outside: each gives null and
    // not a neighbouring record.
    for (int32_t outside : {-1, static_cast<int32_t>(KVUnitMode::kModeCount), 1000}) {
        unit.mode = outside;
        EXPECT_EQ(nullptr, unit.GetCurrentMode()) << outside;
    }
}

// A building type with that many further stages.
struct StagedType : KVEntityBuildingType {
    explicit StagedType(int32_t stages) : KVEntityBuildingType(nullptr, nullptr) {
        for (int32_t k = 0; k < stages; ++k) m_stages.push_back(std::make_unique<KVBuildingStage>());
    }
    std::unique_ptr<RV3EntityBase> CreateInstance() override { return nullptr; }
    // Does not check k: it must lie from 0 to the number of stages less one.
    const KVBuildingStage* Stage(int32_t k) const { return m_stages[static_cast<std::size_t>(k)].get(); }
};

// Constructs the virtual base itself, as the most derived class must, and stubs out the message so
// the class can be instantiated.
struct StagedBuilding : KVEntityBuilding {
    StagedBuilding(RV3App* app, KVEntityBuildingType* type) : KVWorldObject(app), KVEntityBuilding(app, type) {}
    RV3XMLTree* MakeMessage(RV3XMLTree* output, int32_t, KVCmdObject*) override { return output; }
};

// Stage 0 is the intact record; above that the value is rounded up and the first further stage is
// number 0. So 0.5 and 1.0 give stage 0, and 1.5 and 2.0 give stage 1. 2.5 would give stage 2,
// which a type with two stages lacks, so it stays at 1. A type without further stages keeps the
// intact record at any damage.
TEST(WorldSceneHelpersTest, ABuildingsStageRecordFollowsItsDamageAndStaysInsideTheTypesStages) {
    kvtest::GameApp world;
    StagedType      two(2), none(0);
    struct Case {
        const StagedType* type;
        float             stage;
        int               want;  // -1 the intact (ruins) record, else the further stage
    };
    const Case cases[] = {
        {&two, 0.0f, -1}, {&two, 0.5f, 0},   {&two, 1.0f, 0},  {&two, 1.5f, 1},
        {&two, 2.0f, 1},  {&two, 2.5f, 1},   {&two, 9.0f, 1},  // past the stages: the last one
        {&none, 0.0f, -1}, {&none, 1.0f, -1}, {&none, 3.0f, -1},  // no further stages: the intact record
    };
    for (const Case& c : cases) {
        StagedBuilding building(&world.app, const_cast<StagedType*>(c.type));
        building.SetConstructionStage(c.stage);
        const KVBuildingStage* want = c.want < 0 ? &c.type->GetRuinsStage() : c.type->Stage(c.want);
        EXPECT_EQ(want, building.GetCurrentStage()) << c.stage << " of " << c.type->GetStageCount();
    }
}

// Distances run along the whole path, not within a segment: the first covers 0 to 2, the second 2
// to 5. Reaching the end exactly already moves on, and the last segment has no successor and gives
// null. At 9.0 the first segment still returns the second, so a caller that has gone far must
// repeat the step.
TEST(WorldSceneHelpersTest, APathStepMovesOnAtTheSegmentsEnd) {
    auto head = std::make_unique<RV3LineSegment>();
    head->SetPoints(0.0f, 0.0f, 2.0f, 0.0f);
    auto tail = std::make_unique<RV3LineSegment>();
    tail->SetPoints(2.0f, 0.0f, 2.0f, 3.0f);
    // The first segment takes ownership of the second; the plain pointer returned is good for as
    // long as the first one lives.
    RV3PathSegment* second = head->AttachNext(std::move(tail));
    ASSERT_EQ(2.0f, second->GetStartDistance());
    struct Case {
        RV3PathSegment* from;
        float           d;
        RV3PathSegment* want;
    };
    const Case cases[] = {
        {head.get(), 1.9f, head.get()}, {head.get(), 2.0f, second}, {head.get(), 9.0f, second},  // one step only
        {second, 4.9f, second},         {second, 5.0f, nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(c.want, c.from->NextIfPast(c.d)) << c.d;
}

// Fills in SetCommands so the wheel can be instantiated; the test writes the state, slots and
// selection directly.
struct Wheel : KVContextWheel {
    void SetCommands(const KVContextWheelSlots&, int32_t, const KVCmdObject::Ref&, const RV3Vector&) override {}
};

// Being locked takes both the Locked state and a command in the selected slot. The current kind
// can also be read while the wheel is open, but not once it is hidden, even though the slot is
// still filled.
TEST(WorldSceneHelpersTest, TheContextWheelsLockAndCurrentKind) {
    kvcommandtest::CommandFiles files;
    ASSERT_EQ("", files.Load(kvcommandtest::Definition("move", "<article>MoveArticle</article><command>Move</command>")));
    struct Case {
        const char*           what;
        KVContextWheel::State state;
        bool                  filled;
        int32_t               selected;
        bool                  locked, isMove;
    };
    const Case cases[] = {
        {"locked on a command", KVContextWheel::Locked, true, 2, true, true},
        {"locked on an empty slot", KVContextWheel::Locked, false, 2, false, false},
        {"open on a command", KVContextWheel::Open, true, 2, false, true},
        {"hidden, the command still held", KVContextWheel::Hidden, true, 2, false, false},
        {"a slot out of range", KVContextWheel::Locked, true, 8, false, false},
    };
    for (const Case& c : cases) {
        Wheel wheel;
        wheel.state = c.state;
        // The command goes into slot 2 whatever slot is selected, so the case that selects 8 shows
        // that an index outside the slots reads as no command.
        if (c.filled) wheel.commands[2] = files.Make("move");
        wheel.selected = c.selected;
        EXPECT_EQ(c.locked, wheel.IsLocked()) << c.what;
        EXPECT_EQ(c.isMove, wheel.IsCurrentCommandOfType(KVEntityCommandType::kMove)) << c.what;
        // Asking for a different kind must fail in each case, which shows that the kind is
        // compared and not just the presence of a command.
        EXPECT_FALSE(wheel.IsCurrentCommandOfType(KVEntityCommandType::kCancel)) << c.what;
    }
}

}  // namespace
