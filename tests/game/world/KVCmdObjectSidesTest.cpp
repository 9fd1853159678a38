/*
 * Exercises how a world object answers questions about sides, capture, reach, bases, rebellion,
 * highlight, callbacks and fog, using small test objects placed in a bare game. Both fixtures fill
 * the faction table with the same three factions and make index 1 the player's, so a test states
 * its case with an owner index and, where needed, a captor index. Objects go into the world under
 * an ID before they are asked anything, because bases, containers and callbacks refer to them by
 * it. The fog tests write bytes straight into a patch's fog cells, then call UpdateVisibility or
 * Think and read the hidden and discovered flags back. An object that has been updated once
 * ignores later fog changes until it is marked dirty.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "CmdObjectTestKinds.h"
#include "WorldPatchTestGrid.h"
#include "../session/WorldRun.h"
#include "game/cities/KVCity.h"
#include "game/map/KVMapFile.h"
#include "game/nav/KVPathMesh.h"
#include "game/quests/KVQuestSubTaskData.h"
#include "game/quests/KVQuestSubTask.h"
#include "rv3/xml/RV3XMLTree.h"

using namespace kvworldtest;

namespace {

using Status = KVEntityFaction::FactionRelation::Status;
using Captive = KVBrigade::BrigadeCaptiveState;

// A place whose defence a test sets, of any kind among habitations.
template <class Base>
struct Place : TestKind<Base> {
    // KVWorldObject is a virtual base, so the most derived class has to name it here; the app
    // passed on through TestKind would not reach it.
    Place(RV3App* app, float defence, int extraKind = -1) : KVWorldObject(app), TestKind<Base>(app), extraKind(extraKind) {
        this->m_hitPoints = defence;
    }
    std::wstring GetKindName() const override { return L"place"; }
    // The extra kind lets a plain building pass as a farm or a mine without a class for each. With
    // the default of -1 the answer is that of the base class for the real kinds.
    bool IsKindOf(int code) const override { return code == extraKind || Base::IsKindOf(code); }
    void SetStage(float stage) { this->m_constructionStage = stage; }
    int extraKind;
};
struct TestCity : Place<KVCity> {
    using Place<KVCity>::Place;
    const std::string& GetName() const override { return name; }
    std::wstring GetDisplayName() const override { return L"city"; }
    int32_t AssignBrigadeNumber(KVBrigade&) override { return 0; }
    // Has to be a member, since GetName returns a reference to it.
    std::string name;
};

// An object that shows command progress while asked to, builds a range
// ring, and counts its hidden-flag changes.
struct Watched : TestObject {
    // The position is fixed here and answered by GetPosition, so the fog tests can stand an object
    // exactly on the cell they edit.
    Watched(RV3App* app, RV3Vector at) : KVWorldObject(app), TestObject(app), at(at) {}
    RV3Vector GetPosition() const override { return at; }
    bool HasCommandProgress() const override { return progress; }
    void BuildRangeRing() override {
        // The count tells whether the hook ran, and the mesh set after it makes GetRangeRingMesh
        // non-null, so a test can tell a built ring from a dropped one.
        ++ringBuilds;
        SetRangeRingMesh(std::make_unique<KVPathMesh>(nullptr));
    }
    // Counts calls of the hook, which is not the same as counting changes of the flag: the
    // player's own objects become visible without it.
    void OnHiddenChanged() override { ++hiddenChanges; }
    RV3Vector at;
    bool      progress = false;
    int       ringBuilds = 0;
    int       hiddenChanges = 0;
};

// The factions neutral (0), athens (1, the player's), sparta (2); athens
// and sparta are allies.
class SidesTest : public ::testing::Test {
protected:
    // Each faction keeps a pointer to its type, so the type is made first. The red part is worked
    // out before the type joins the list, which gives 0.0, 0.1 and 0.2 for indices 0, 1 and 2; the
    // colour checks recognise a faction by that number.
    SidesTest() {
        for (const char* name : {"neutral", "athens", "sparta"}) {
            types.push_back(std::make_unique<TestFactionType>(name, RV3Color(0.1f * types.size(), 0.5f, 0.5f, 1.0f)));
            factions.push_back(new TestFaction(types.back().get()));
            game.GetFactionTable().AddFaction(factions.back());
        }
        game.GetFactionTable().SetPlayerFactionIndex(1);
        // No relation with neutral is touched, so a captor of index 0 serves as the side that is
        // not an ally.
        game.GetFactionRelation(1, 2).status = Status::Alliance;
    }

    std::vector<std::unique_ptr<TestFactionType>> types;  // outlive the game's factions
    TestApp                                       host;
    KVGame&                                       game = host.game;
    RV3App*                                       app = &host.app;
    std::vector<TestFaction*>                     factions;  // owned by the game
    // Declared last so that it is destroyed first, while the game it refers to still exists inside
    // host.
    TestWorld                                     world{game};
};

// Once a captor is set, GetFaction, BelongsToFaction and the faction colours follow it, while the
// "own" variants keep answering for the owner. Red 0.2 is sparta's and 0.1 is athens'.
TEST_F(SidesTest, ACapturedObjectAnswersItsCaptorAsItsFactionAndKeepsItsOwner) {
    TestObject& city = world.Add(new TestObject(app), 1);
    city.SetOwnFaction(1);
    city.SetCaptorFaction(2);
    EXPECT_EQ(factions[2], city.GetFaction());
    EXPECT_EQ(factions[1], city.GetOwnFaction());
    EXPECT_TRUE(city.BelongsToFaction(2));
    EXPECT_FALSE(city.BelongsToFaction(1));
    EXPECT_FLOAT_EQ(0.2f, city.GetFactionColours().red);
    EXPECT_FLOAT_EQ(0.1f, city.GetOwnFactionColours().red);

    // Neither -1 nor 7 is an index in a table of three. Both must give a null faction rather than
    // a read outside the table, and the colour falls back to white with alpha 0.
    city.SetOwnFaction(-1);
    city.SetCaptorFaction(7);
    EXPECT_EQ(nullptr, city.GetFaction());
    EXPECT_EQ(nullptr, city.GetOwnFaction());
    for (const RV3Color& colour : {city.GetFactionColours(), city.GetOwnFactionColours()}) {
        EXPECT_EQ(1.0f, colour.red);
        EXPECT_EQ(1.0f, colour.green);
        EXPECT_EQ(1.0f, colour.blue);
        EXPECT_EQ(0.0f, colour.alpha);
    }
}

TEST_F(SidesTest, OnlyThePlayersSideIsControlledUnlessTheDebugFlagIsOn) {
    TestObject& own = world.Add(new TestObject(app), 1);
    TestObject& held = world.Add(new TestObject(app), 2);
    own.SetOwnFaction(1);
    held.SetOwnFaction(1);
    // The owner is still the player's faction, so the refusal below can come from the captor
    // alone.
    held.SetCaptorFaction(2);
    EXPECT_TRUE(own.IsPlayerControlled());
    EXPECT_FALSE(held.IsPlayerControlled()) << "its captor commands it";
    // The flag belongs to the app, not to the object, so it changes the answer for an object whose
    // owner and captor stay as they were.
    host.app.SetDebug(1);
    EXPECT_TRUE(held.IsPlayerControlled());
}

TEST_F(SidesTest, AnObjectIsHeldByAnAllyOnlyWhileCapturedByOne) {
    TestObject& object = world.Add(new TestObject(app), 1);
    object.SetOwnFaction(1);
    EXPECT_FALSE(object.IsHeldByAlly()) << "not captured, though allied with sparta";
    object.SetCaptorFaction(2);
    EXPECT_TRUE(object.IsHeldByAlly());
    // A captor is present but is neutral, which shows that being captured is not enough: the
    // relation to the captor has to be an alliance.
    object.SetCaptorFaction(0);
    EXPECT_FALSE(object.IsHeldByAlly());
}

// A table of targets, each asked about by one taker of faction 1. Most targets belong to faction
// 2, which is allied with the taker's here, so the table also shows that an alliance does not rule
// a capture out.
TEST_F(SidesTest, WhatASideMayCapture) {
    std::unique_ptr<KVBrigadeType> plain = kvworldtest::BrigadeTypeOf(KVBrigadeType::Subclass::Worker, 1.0f);
    // Differs from the plain type in its capturable setting as well as its subclass, and can be
    // taken in the normal state where a plain brigade has to surrender first.
    const auto sheep = BrigadeTypeOf(KVBrigadeType::Subclass::Sheep, 0.0f, 0, "<capturable>1</capturable>");
    TestObject& taker = world.Add(new TestObject(app), 1);
    taker.SetOwnFaction(1);

    struct Case {
        const char*  name;
        KVCmdObject* target;
        bool         capturable;
    };
    auto brigade = [&](uint32_t id, KVBrigadeType* type, Captive state) -> KVCmdObject* {
        auto& made = world.Add(new TestBrigade(app, type), id);
        made.SetOwnFaction(2);
        made.SetCaptive(state);
        return &made;
    };
    // Hands the pointer back so that an object can be made, given a faction and put into the table
    // in one expression.
    auto place = [&](KVCmdObject* made, int32_t faction) {
        made->SetOwnFaction(faction);
        return made;
    };
    // A stage of 0 stands for a building not yet begun. A kind of -1 adds no extra kind, so the
    // object answers as a plain building.
    auto building = [&](uint32_t id, float stage, float defence, int kind) -> KVCmdObject* {
        auto& made = world.Add(new Place<PlainBuilding>(app, defence, kind), id);
        made.SetStage(stage);
        return place(&made, 2);
    };
    // The city of the taker's own side has defence 0, so ownership is what refuses it. Farms and
    // mines pass even with defence 5, and so does a building at stage 0. Other buildings and
    // cities of faction 2 must be down to 0: a defence of 0.5 still refuses, 0.0 allows.
    const Case cases[] = {
        {"a city of its own side", place(&world.Add(new TestCity(app, 0.0f), 10), 1), false},
        {"an object it holds captured", [&] {
             // The owner is neutral and the captor is the taker's faction, so the refusal has to
             // come from who commands the object now, not from who owns it.
             auto* held = place(&world.Add(new TestObject(app), 11), 0);
             held->SetCaptorFaction(1);
             return held;
         }(), false},
        {"a brigade", brigade(20, plain.get(), Captive::Normal), false},
        {"a routing brigade", brigade(21, plain.get(), Captive::Routing), false},
        {"a surrendered brigade", brigade(22, plain.get(), Captive::Surrendered), true},
        {"a capturable brigade", brigade(23, sheep.get(), Captive::Normal), true},
        {"a farm with its defences up", building(30, 1.0f, 5.0f, KVWorldObject::kTypeFarm), true},
        {"a mine with its defences up", building(31, 1.0f, 5.0f, KVWorldObject::kTypeMine), true},
        {"a building not yet begun", building(32, 0.0f, 5.0f, -1), true},
        {"a building with its defences up", building(33, 0.5f, 5.0f, -1), false},
        {"a building with its defences down", building(34, 0.5f, 0.0f, -1), true},
        {"a city with its defences up", place(&world.Add(new TestCity(app, 0.5f), 40), 2), false},
        {"a city with its defences down", place(&world.Add(new TestCity(app, 0.0f), 41), 2), true},
        {"a city of no faction", place(&world.Add(new TestCity(app, -1.0f), 42), -1), true},
        {"any other kind", place(&world.Add(new TestObject(app), 50), 2), true},
    };
    for (const Case& c : cases) EXPECT_EQ(c.capturable, taker.CanCapture(c.target)) << c.name;
}

TEST_F(SidesTest, ABrigadeIsInReachWhenACornerOfItsFormationIsWithinTheObjectsReach) {
    std::unique_ptr<KVBrigadeType> type = kvworldtest::BrigadeTypeOf(KVBrigadeType::Subclass::Worker, 1.0f);
    // Reach: interaction 4 + footprint 1 = 5; the first test adds the
    // brigade's footprint 1.
    TestObject& place = world.Add(new TestObject(app), 1);
    struct Case {
        const char*            name;
        std::vector<RV3Vector> corners;
        bool                   inReach;
    };
    // The limit itself counts as in reach: a corner at 5.0 passes and one at 5.1 does not. A
    // brigade without corners is never in reach by this test, however near it stands.
    const Case cases[] = {
        {"a corner at 5", {{5.0f, 0.0f}, {9.0f, 0.0f}, {9.0f, 3.0f}, {5.0f, 3.0f}}, true},
        {"the nearest corner past 5", {{5.1f, 0.0f}, {9.0f, 0.0f}, {9.0f, 3.0f}, {5.1f, 3.0f}}, false},
        {"no formation", {}, false},
    };
    for (const Case& c : cases) {
        TestBrigade brigade(app, type.get());
        brigade.formation = c.corners;
        EXPECT_EQ(c.inReach, place.IsInReach(&brigade)) << c.name;
    }
    // The distance between the two positions is tested before the corners. Here it is 6.01 against
    // 5 + 1 = 6, so the brigade is refused although its one corner lies right on the place.
    TestBrigade far(app, type.get());
    far.at = {6.01f, 0.0f};
    far.formation = {{0.0f, 0.0f}};
    EXPECT_FALSE(place.IsInReach(&far)) << "beyond both footprints, whatever its formation";
}

// Objects 10 and 11 are cities of different factions, and 12 is an ordinary object of faction 2.
// If 12 were counted as a base, the last two checks would come out the other way.
TEST_F(SidesTest, BasesCountOnlyLiveCitiesOfTheFaction) {
    TestObject& object = world.Add(new TestObject(app), 1);
    world.Add(new TestCity(app, 0.0f), 10).SetOwnFaction(1);
    world.Add(new TestCity(app, 0.0f), 11).SetOwnFaction(2);
    world.Add(new TestObject(app), 12).SetOwnFaction(2);
    // With no bases the answer is false, not the "true for an empty list" that a plain loop over
    // them would give.
    EXPECT_FALSE(object.AreAllBasesOfFaction(1)) << "no bases at all";
    KVCmdObject::LoadBases({1, {{10, 1.0f}, {11, 1.0f}, {12, 1.0f}}}, game);

    EXPECT_TRUE(object.HasBaseOfFaction(1));
    EXPECT_TRUE(object.HasBaseOfFaction(2));
    EXPECT_FALSE(object.HasBaseOfFaction(0));
    EXPECT_FALSE(object.AreAllBasesOfFaction(1)) << "city 11 is sparta's";
    // The base list still names 11, so a base has to be looked up by its ID on each question and
    // passed over when nothing is found. City 10 is then the one base that counts.
    world.Destroy(11);
    EXPECT_TRUE(object.AreAllBasesOfFaction(1)) << "a gone city and a base that is no city do not count";
    EXPECT_FALSE(object.HasBaseOfFaction(2));
}

// The level depends on progress divided by full. It is 1 below a share of 0.1, 2 from 0.1, 3 from
// 0.3 and 4 from 0.8, each limit belonging to the higher level; 12 of 40 is 0.3 and so gives 3.
// Shares past 1 stay at 4, and progress of zero or less, or an enabled value of 0, gives 0.
TEST(CmdObjectRebellion, LevelsFollowTheShareOfTheWayToRebellion) {
    struct Case {
        float   progress, full, enabled;
        int32_t level;
    };
    const Case cases[] = {
        {0.05f, 1.0f, 1.0f, 1}, {0.1f, 1.0f, 1.0f, 2},  {0.29f, 1.0f, 1.0f, 2}, {0.3f, 1.0f, 1.0f, 3},
        {0.79f, 1.0f, 1.0f, 3}, {0.8f, 1.0f, 1.0f, 4},  {5.0f, 1.0f, 1.0f, 4},  {0.5f, 1.0f, 0.0f, 0},
        {0.0f, 1.0f, 1.0f, 0},  {-1.0f, 1.0f, 1.0f, 0}, {12.0f, 40.0f, 1.0f, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.level, KVCmdObject::GetRebellionLevel(c.progress, c.full, c.enabled))
            << c.progress << " of " << c.full << ", enabled " << c.enabled;
}

TEST_F(SidesTest, TheHighlightRisesAtFourAndFallsAtTwoPerSecondWithinZeroAndOne) {
    TestObject& object = world.Add(new TestObject(app), 1);
    // A frame of the game's clock, the rest of the world held still, the object's visuals updated in it.
    kvtest::StepHooks hooks;
    // UpdateVisuals has to run inside the step, where the frame's time is the one just set; the
    // hook gives it that place.
    hooks.atBrigades = [&] { object.UpdateVisuals(); };
    auto frame = [&](float ms) {
        kvtest::Run(game, 1, ms, &hooks, KVFrameStep::kClock);
        return object.GetHoverFade();
    };
    object.SetHover();
    // 225 ms at 4 per second is 0.9. The next 50 ms would add 0.2 and reach 1.1, so the value is
    // held at 1.
    EXPECT_FLOAT_EQ(0.9f, frame(225.0f));
    EXPECT_FLOAT_EQ(1.0f, frame(50.0f)) << "not 1.1";
    object.ClearHover();
    // Falling is half as fast: 50 ms at 2 per second takes off 0.1. The full second after it would
    // take off 2, and the value stops at 0.
    EXPECT_FLOAT_EQ(0.9f, frame(50.0f));
    EXPECT_FLOAT_EQ(0.0f, frame(1000.0f));
    // The fade was left at 0, so the 0.2 below is 50 ms at the full rising speed: it runs on time
    // that the pause does not stop.
    game.SetPaused(true);
    object.SetHover();
    EXPECT_FLOAT_EQ(0.2f, frame(50.0f)) << "the highlight answers while paused";
}

// The angle is static and shared, and each selected object's UpdateVisuals advances it by its own
// step. Two selected objects therefore turn the ring twice as far in a frame as one would, and the
// idle one adds nothing.
TEST_F(SidesTest, EverySelectedObjectTurnsTheSharedSelectionRing) {
    // Starting 0.001 short of a full circle makes the first turn cross it. Each object adds 2 pi /
    // 160 for the 1000 ms, so two add 2 pi / 80, and after wrapping about 0.0775 is left.
    KVCmdObject::SetSelectionRingAngle(2.0f * std::numbers::pi_v<float> - 0.001f);
    TestObject& first = world.Add(new TestObject(app), 1);
    TestObject& second = world.Add(new TestObject(app), 2);
    TestObject& idle = world.Add(new TestObject(app), 3);
    first.Select();
    second.Select();
    // Steps the clock without the rest of the world, so the calls made by hand below are the ones
    // that turn the ring.
    game.StepWorld(KVFrameStep::ClockOnly(1000.0f));
    for (TestObject* object : {&first, &second, &idle}) object->UpdateVisuals();
    EXPECT_NEAR(2.0f * std::numbers::pi_v<float> / 80.0f - 0.001f, KVCmdObject::GetSelectionRingAngle(), 1e-5f)
        << "two turns, wrapped past a full circle";
    // The angle outlives the fixture, so it is put back for whatever test runs next.
    KVCmdObject::SetSelectionRingAngle(0.0f);
}

TEST_F(SidesTest, CallbacksRunInOrderAndThoseAnsweringOneAreRemoved) {
    TestObject& object = world.Add(new TestObject(app), 1);
    std::vector<int32_t> calls;
    // Captures nothing, so the list of calls travels through the party pointer. Each entry mixes
    // the argument with the object's ID: argument 2 on object 1 is recorded as 102. Answering 1
    // for argument 2 asks for that callback to be removed.
    auto call = [](void* party, int32_t argument, KVCmdObject* self) {
        static_cast<std::vector<int32_t>*>(party)->push_back(argument + static_cast<int32_t>(self->GetID()) * 100);
        return argument == 2 ? 1 : 0;
    };
    for (int32_t argument : {1, 2, 3})
        object.GetCallbacks().PushBack(new KVCmdObject::CmdObjectCallbackInfo{0, call, &calls, argument});
    // Registered under 1, so firing 0 neither calls it nor removes it.
    object.GetCallbacks().PushBack(new KVCmdObject::CmdObjectCallbackInfo{1, call, &calls, 9});
    object.FireCallbacks(0);
    object.FireCallbacks(0);
    // The second round lacks 102, and 3 still runs after 1, so taking an entry out during the
    // first round did not disturb its neighbours. Arguments 1, 3 and 9 are the three left.
    EXPECT_EQ((std::vector<int32_t>{101, 102, 103, 101, 103}), calls);
    EXPECT_EQ(3u, object.GetCallbacks().Size());
}

// A 3 x 3 patch grid with the player (athens, 1), sparta (2) and their
// objects standing in the middle fog cell of the middle patch.
class VisibilityTest : public ::testing::Test {
protected:
    // Sets no alliance, unlike the other fixture, so objects of faction 2 are treated here as
    // outsiders to the player.
    VisibilityTest() {
        for (const char* name : {"neutral", "athens", "sparta"}) {
            types.push_back(std::make_unique<TestFactionType>(name));
            factions.push_back(new TestFaction(types.back().get()));
            game.GetFactionTable().AddFaction(factions.back());
        }
        game.GetFactionTable().SetPlayerFactionIndex(1);
    }
    // The fog cell (column 4, row 4) of patch (1, 1) holds the centre.
    uint8_t& CentreCell() { return grid.At(1, 1).fogCells[4 * 8 + 4]; }
    // Puts each object on the same centre point, so the cases differ in faction, fog and flags but
    // never in position.
    Watched& Add(uint32_t id, int32_t faction) {
        auto& object = world.Add(new Watched(app, centre), id);
        object.SetOwnFaction(faction);
        return object;
    }

    std::vector<std::unique_ptr<TestFactionType>> types;  // outlive the game's factions
    // Owns the game, so it stands before the references and the world that use it.
    PatchGrid                                     grid{{0, 0}, {2, 2}};
    KVGame&                                       game = grid.game;
    RV3App*                                       app = grid.app;
    std::vector<TestFaction*>                     factions;
    TestWorld                                     world{game};
    // Halfway across patch 1 is 0.5 * 8 = 4 cells in, on the edge between cells 3 and 4, and it
    // counts as cell 4. That uneven placing matters to the test of the spiral.
    const RV3Vector                               centre{1.5f * kPatchSide, 1.5f * kPatchSide};
};

TEST_F(VisibilityTest, AnEnemyOnExploredGroundOutOfSightIsDiscoveredButStaysHidden) {
    Watched& enemy = Add(1, 2);
    // Gives the object two factions to be met, so that a discovery can be checked for the owner
    // and the captor separately.
    enemy.SetCaptorFaction(0);
    enemy.UpdateVisibility();
    EXPECT_TRUE(enemy.IsHidden());
    EXPECT_FALSE(enemy.IsDiscovered()) << "all fog unexplored";
    EXPECT_FALSE(enemy.IsVisibilityDirty());

    // This value means explored but not in sight: enough for discovery, not enough to show the
    // object.
    CentreCell() = KVWorldPatch::kFogHidden;
    enemy.UpdateVisibility();
    EXPECT_FALSE(enemy.IsDiscovered()) << "nothing happens until the flags are marked dirty";
    enemy.MarkVisibilityDirty();
    enemy.UpdateVisibility();
    EXPECT_TRUE(enemy.IsDiscovered());
    EXPECT_TRUE(enemy.IsHidden());
    EXPECT_EQ(0, enemy.hiddenChanges);
    EXPECT_EQ(1, factions[2]->meetings) << "its own faction is met";
    EXPECT_EQ(1, factions[0]->meetings) << "and its captor";

    grid.At(1, 1).fogCells[5 * 8 + 3] = 0;  // a cell of the 3 x 3 block in sight
    // The centre cell is still out of sight, so the object is shown because of a neighbouring cell
    // alone.
    enemy.MarkVisibilityDirty();
    enemy.UpdateVisibility();
    EXPECT_FALSE(enemy.IsHidden());
    EXPECT_EQ(1, enemy.hiddenChanges);
    EXPECT_EQ(1, factions[2]->meetings) << "met once";
}

// Relative to cell (4, 4), the seen cells lie at (+2, -1), (+2, +2), (+1, +2) and (0, +2), and the
// unseen ones at (-2, 0), (0, -2) and (-1, +2). The search therefore goes one cell further towards
// higher columns and rows, and stops partway along its outer ring.
TEST_F(VisibilityTest, TheSpiralReachesTwoCellsEastAndSouthButNotWest) {
    struct Case {
        uint32_t column, row;
        bool     seen;
    };
    const Case cases[] = {{6, 3, true}, {6, 6, true}, {5, 6, true}, {4, 6, true}, {2, 4, false}, {4, 2, false},
                          {3, 6, false}};
    uint32_t id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "cell " << c.column << ", " << c.row);
        // Clears what the previous case left, so that one cell at a time is in sight.
        grid.At(1, 1).ResetFog();
        grid.At(1, 1).fogCells[c.row * 8 + c.column] = 0;
        // A fresh object for each case, since one shown earlier would no longer start out hidden.
        Watched& enemy = Add(id++, 2);
        enemy.UpdateVisibility();
        EXPECT_EQ(!c.seen, enemy.IsHidden());
    }
}

// An index of -1 has no faction to look up, yet the object must still be discovered and shown as
// usual.
TEST_F(VisibilityTest, TheFactionOfAnObjectOfNoFactionIsNotMet) {
    Watched& stray = Add(1, -1);
    CentreCell() = 0;
    stray.UpdateVisibility();
    EXPECT_TRUE(stray.IsDiscovered());
    EXPECT_FALSE(stray.IsHidden());
    for (TestFaction* faction : factions) EXPECT_EQ(0, faction->meetings);
}

// The fog is left unexplored throughout, so whatever shows does so because of its owner. Routing
// and surrendered brigades lose that privilege and are judged by the fog like a stranger's; a
// rebel keeps it.
TEST_F(VisibilityTest, ThePlayersOwnObjectsShowUnlessARoutingOrSurrenderedBrigade) {
    std::unique_ptr<KVBrigadeType> type = kvworldtest::BrigadeTypeOf(KVBrigadeType::Subclass::Worker, 1.0f);
    struct Case {
        const char* name;
        Captive     state;
        bool        hidden;
    };
    const Case cases[] = {{"normal", Captive::Normal, false},
                          {"routing", Captive::Routing, true},
                          {"surrendered", Captive::Surrendered, true},
                          {"rebel", Captive::Rebel, false}};
    uint32_t id = 1;
    for (const Case& c : cases) {
        auto& brigade = world.Add(new TestBrigade(app, type.get()), id++);
        brigade.SetOwnFaction(1);
        brigade.SetCaptive(c.state);
        brigade.UpdateVisibility();
        EXPECT_EQ(c.hidden, brigade.IsHidden()) << c.name;
        EXPECT_EQ(!c.hidden, brigade.IsDiscovered()) << c.name;
    }
    Watched& own = Add(id++, 1);
    own.UpdateVisibility();
    EXPECT_FALSE(own.IsHidden());
    EXPECT_EQ(0, own.hiddenChanges) << "shown outright, without the hook";
    EXPECT_EQ(0, factions[1]->meetings);
}

TEST_F(VisibilityTest, AContainedObjectCopiesItsContainersFlags) {
    Watched& container = Add(1, 2);
    // The first flag is hidden and the second discovered. The object inside gets the opposite
    // pair, so both of its flags have to change for the test to pass.
    container.SetFogFlags(false, true);
    Watched& inside = Add(2, 2);
    container.AddContained(world.Ref(2));
    inside.SetFogFlags(true, false);
    // Without this mark the update could return early and leave the flags just set.
    inside.MarkVisibilityDirty();
    inside.UpdateVisibility();
    EXPECT_FALSE(inside.IsHidden());
    EXPECT_TRUE(inside.IsDiscovered());
    // The discovered flag came by copying, and that path does not count as meeting the faction.
    EXPECT_EQ(0, factions[2]->meetings);
}

TEST_F(VisibilityTest, WithTheFogSwitchedOffEveryObjectShows) {
    Watched& enemy = Add(1, 2);
    // Has to change before the first update. The fog cells stay unexplored, so the object can show
    // only because the setting is off, and its faction is not met by it.
    game.EditTuning().fogOfWar = false;
    enemy.UpdateVisibility();
    EXPECT_FALSE(enemy.IsHidden());
    EXPECT_TRUE(enemy.IsDiscovered());
    EXPECT_EQ(0, factions[2]->meetings);
}

// The other overrides give empty answers so that the class can be created; the count of Evaluate
// calls is what the test reads.
struct CountingSubTask : KVQuestSubTask {
    std::unique_ptr<RV3XMLTree> BuildStatusMarkup() override { return nullptr; }
    bool IsDone() const override { return false; }
    void Evaluate() override { ++evaluations; }
    std::unique_ptr<KVQuestSubTaskData> NewData() const override { return nullptr; }
    bool AcceptsData(const KVQuestSubTaskData&) const override { return false; }
    bool IsAccomplished() const override { return false; }
    float GetCompletionDate() const override { return 0.0f; }
    int evaluations = 0;
};

TEST_F(VisibilityTest, ThinkShowsAProgressTagWhileACommandShowsProgressInView) {
    TestGameScene scene;
    game.SetGameScene(&scene);
    Watched& enemy = Add(7, 2);
    // Puts the object in sight first, so that the missing tag below is due to its not having been
    // drawn.
    CentreCell() = 0;
    enemy.progress = true;
    enemy.Think();
    EXPECT_TRUE(scene.taggedIds.empty()) << "not drawn";

    enemy.MarkDrawn(2);
    // Thinking twice shows that an object which already has a valid tag does not ask the scene for
    // another.
    enemy.Think();
    enemy.Think();
    ASSERT_EQ(std::vector<uint32_t>{7}, scene.taggedIds) << "one tag, made for the object";
    EXPECT_TRUE(enemy.GetProgressTag().IsValid());

    // When the command stops showing progress, the next Think both dismisses the scene's tag and
    // lets go of the object's hold on it.
    enemy.progress = false;
    enemy.Think();
    EXPECT_FALSE(enemy.GetProgressTag().IsValid());
    EXPECT_TRUE(scene.tags.Begin()->IsDismissed());
    EXPECT_EQ(0, enemy.ringBuilds) << "not the player's";
    // The scene is local to this test while the game belongs to the fixture, so the game must drop
    // the pointer before the scene is destroyed.
    game.SetGameScene(nullptr);
}

TEST_F(VisibilityTest, ThePlayersObjectInCloseViewBuildsItsRangeRingAndDropsItOutOfView) {
    Watched& own = Add(1, 1);
    own.Think();
    EXPECT_EQ(0, own.ringBuilds);
    // Detail level 2 is the farther view and 1 the close one. The ring is built at 1 only, though
    // a progress tag is content with 2.
    own.MarkDrawn(2);
    own.Think();
    EXPECT_EQ(0, own.ringBuilds) << "only in close view";
    own.MarkDrawn(1);
    own.Think();
    ASSERT_NE(nullptr, own.GetRangeRingMesh());

    own.UpdateVisuals();
    EXPECT_NE(nullptr, own.GetRangeRingMesh()) << "still drawn this frame";
    // The draw state works as a countdown: UpdateVisuals takes it from 1 to 0, and on reaching 0
    // it clears the detail level and releases the ring.
    own.SetDrawState(1);
    own.UpdateVisuals();
    EXPECT_EQ(0, own.GetDrawState());
    EXPECT_EQ(0, own.GetDetailLevel());
    EXPECT_EQ(nullptr, own.GetRangeRingMesh());
}

TEST_F(VisibilityTest, ThinkLetsTheCargoWatcherAndThenEachBlockadeWatcherLookAgain) {
    Watched& object = Add(1, 2);
    CountingSubTask cargo, first, second;
    object.CargoWatcher() = &cargo;
    object.BlockadeWatchers() = {&first, &second};
    // Each Think asks each watcher once, so two calls make two evaluations for the cargo watcher
    // and for both blockade watchers.
    object.Think();
    object.Think();
    EXPECT_EQ(2, cargo.evaluations);
    EXPECT_EQ(2, first.evaluations);
    EXPECT_EQ(2, second.evaluations);
}

}  // namespace
