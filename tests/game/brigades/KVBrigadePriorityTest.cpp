/*
 * Exercises the scheduling level of a brigade, its place in the scheduler's bins, and what a dummy
 * derives from the brigades linked behind it. Tests put brigades into a state, trigger the update
 * by hand, then read back the level, the bin sizes or the dummy's speeds and miniature. Lower
 * levels take precedence: 0 is for a brigade in view, 4 for one resting aboard a ship in port. A
 * group is a chain of next links that starts at its dummy. Brigades live in the game's list, which
 * must be cleared while their types still exist.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>
#include <memory>

#include "BrigadeTickTestSupport.h"
#include "game/nav/KVPathRegion.h"
#include "game/session/KVGame.h"

namespace {

using kvticktest::TickBrigade;
using kvticktest::TickBrigadeType;

class BrigadePriorityTest : public ::testing::Test {
protected:
    // The bins are defined up front because a brigade's level is also the number of its bin, and
    // BinSize looks a bin up by that level. The 10 base units are the full strength the
    // reinforcement cases measure against: 9 is short of it, 10 is not.
    BrigadePriorityTest() {
        host.game.DefineSchedulerBins();
        type.SetBaseUnits(10);
        type.SetConstant(KVBrigadeType::kWalkSpeed, 6.0f);
        type.SetConstant(KVBrigadeType::kRunSpeed, 12.0f);
    }
    // A destructor body runs before the members are destroyed, so the brigades go while the types
    // and the region they point to are still there.
    ~BrigadePriorityTest() override { host.game.GetBrigades().Clear(); }
    TickBrigade& Make() { return *new TickBrigade(&host.app, &type); }
    uint32_t BinSize(int32_t level) { return host.game.GetBrigadeScheduler().GetBin(level)->GetSize(); }
    void GivePending(KVCmdObject& object) {
        object.SetPendingCommand(new KVEntityCommand(&host.registry.Type("Camp")));
    }

    // Members are destroyed in reverse order of declaration, so the types and the region, standing
    // ahead of host, outlive the game whose brigades refer to them.
    TickBrigadeType      type;
    KVPathRegion         ground{nullptr, 1};
    TickBrigadeType      shipType;
    kvworldtest::TestApp   host;
    kvworldtest::TestWorld world{host.game};
};

// Several rules can hold at once and the lowest level wins: a recent hit (1) beats a pending
// command (2), and being in view (0) beats being selected (1). The combat limit is exclusive: a
// timer of 0.09 gives 1, while exactly 0.1 no longer counts and falls through to the idle level 3.
TEST_F(BrigadePriorityTest, TheLevelIsTheFirstRuleThatApplies) {
    struct Case {
        const char*                          what;
        std::function<void(TickBrigade&)> set;
        int32_t                              level;
    };
    const Case cases[] = {
        {"idle on the map", [](TickBrigade&) {}, 3},
        {"a pending command", [&](TickBrigade& b) { GivePending(b); }, 2},
        {"fought 0.09 days ago", [](TickBrigade& b) { b.SetCombatTimer(0, 0.09f); }, 1},
        {"hit by others at exactly 0.1", [](TickBrigade& b) { b.SetCombatTimer(2, 0.1f); }, 3},
        {"hit by brigades, with a command", [&](TickBrigade& b) { b.SetCombatTimer(1, 0.0f); GivePending(b); }, 1},
        {"selected", [](TickBrigade& b) { b.Select(); }, 1},
        {"in view", [](TickBrigade& b) { b.MarkDrawn(0); }, 0},
        {"left the view this frame", [](TickBrigade& b) { b.SetDrawState(1); }, 0},
        {"selected in view", [](TickBrigade& b) { b.MarkDrawn(0); b.Select(); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TickBrigade& brigade = Make();
        // A new brigade stands at -1, which is no bin at all, until its first update files it.
        // Each case therefore takes a fresh brigade.
        EXPECT_EQ(-1, brigade.GetSchedulerPriority());
        c.set(brigade);
        brigade.UpdateSchedulerPriority();
        EXPECT_EQ(c.level, brigade.GetSchedulerPriority());
    }
}

// Being carried replaces the idle level by two others: 3 at sea and 4 in a city. In port, an order
// brings the brigade back to 3, and so does being short of men and supplied together. 9 of 10
// units without supply stays at 4, as does a supplied brigade with all 10.
TEST_F(BrigadePriorityTest, ACarriedBrigadeWakesForTheSeaForOrdersAndForReinforcement) {
    auto& city = world.Add(new kvworldtest::TestHabitation(&host.app), 900);
    struct Case {
        const char* what;
        bool        shipInCity;
        bool        pending;
        uint32_t    units;
        bool        supplied;
        int32_t     level;
    };
    const Case cases[] = {
        {"aboard a ship at sea", false, false, 10, false, 3},
        {"aboard a ship in a city", true, false, 10, false, 4},
        {"in port with an order", true, true, 10, false, 3},
        {"in port short of men and supplied", true, false, 9, true, 3},
        {"in port short of men, unsupplied", true, false, 9, false, 4},
        {"in port supplied at full strength", true, false, 10, true, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shipType.SetWater(true);
        auto& ship = *new TickBrigade(&host.app, &shipType);
        TickBrigade& brigade = Make();
        // The nesting is two deep: the city holds the ship and the ship holds the brigade. The
        // brigade's level thus depends on where its carrier is, not on its own container alone.
        if (c.shipInCity) city.AddContained(KVCmdObject::Ref(ship.Self()));
        ship.AddContained(KVCmdObject::Ref(brigade.Self()));
        brigade.SetUnitCount(c.units);
        // What counts here is whether the reference is empty, so the brigade's own reference
        // serves as the supplier.
        brigade.SetSupplied(c.supplied ? KVCmdObject::Ref(brigade.Self()) : KVCmdObject::Ref());
        if (c.pending) GivePending(brigade);
        brigade.UpdateSchedulerPriority();
        EXPECT_EQ(c.level, brigade.GetSchedulerPriority());
        // One city serves all the cases, so a ship put into it is taken out again before the next
        // case starts.
        if (c.shipInCity) city.RemoveContained(ship.GetID());
    }
}

// The level and the bin have to move together. Each change is checked on both sides, the old bin
// falling to 0 and the new one rising to 1, so a brigade left behind in its old bin would show.
TEST_F(BrigadePriorityTest, AChangedLevelMovesTheBrigadeFromItsBinToTheNew) {
    TickBrigade& brigade = Make();
    brigade.UpdateSchedulerPriority();
    EXPECT_EQ(1u, BinSize(3));
    brigade.SetCombatTimer(0, 0.0f);
    brigade.UpdateSchedulerPriority();
    EXPECT_EQ(0u, BinSize(3));
    EXPECT_EQ(1u, BinSize(1));
    // Staying at its level leaves it where it is: a second entry would be refused.
    brigade.UpdateSchedulerPriority();
    EXPECT_EQ(1u, BinSize(1));
    // A timer of 5.0 is well past the 0.1 limit, so from here it is the selection that holds the
    // level at 1. Once deselected, the brigade has neither reason left and goes back to 3.
    brigade.SetCombatTimer(0, 5.0f);
    brigade.Select();
    EXPECT_EQ(1, brigade.GetSchedulerPriority()) << "selecting it works the level out again";
    brigade.Deselect();
    brigade.UpdateSchedulerPriority();
    EXPECT_EQ(3, brigade.GetSchedulerPriority());
    EXPECT_EQ(0u, BinSize(1));
    EXPECT_EQ(1u, BinSize(3));
}

// IsDoneForScheduler and the bin's own update must agree on who is dropped. A dummy has a purpose
// while it leads at least two brigades: with one follower it is done, with two it stays.
TEST_F(BrigadePriorityTest, TheSchedulerDropsARemovedBrigadeAndALoneDummy) {
    struct Case {
        const char* what;
        bool        removed;
        bool        dummy;
        int         followers;
        bool        dropped;
    };
    const Case cases[] = {
        {"marked for removal", true, false, 0, true},
        {"an ordinary brigade", false, false, 0, false},
        {"a dummy with one follower", false, true, 1, true},
        {"a dummy leading two", false, true, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TickBrigade& brigade = Make();
        brigade.region = &ground;  // it thinks where it stands
        brigade.SetDummy(c.dummy);
        if (c.removed) brigade.MarkForRemoval();
        TickBrigade* previous = &brigade;
        for (int i = 0; i < c.followers; ++i) {
            TickBrigade& follower = Make();
            // Each follower hangs on the one before it, not on the leader, so two followers give
            // the chain brigade, first, second.
            kvworldtest::LinkBrigades(*previous, KVBrigade::GroupLinkNext, follower);
            previous = &follower;
        }
        EXPECT_EQ(c.dropped, brigade.IsDoneForScheduler());
        // The every-frame bin visits all its brigades in a tick, from the pass after it joined.
        host.game.GetBrigadeScheduler().GetBin(0)->Clear();
        // The brigade is filed by hand into an emptied bin. An ordinary brigade kept by an earlier
        // case would otherwise still be counted, and the size would read 2 instead of 1.
        host.game.GetBrigadeScheduler().Add(0, brigade.Self());
        host.game.GetBrigadeScheduler().GetBin(0)->Update();
        host.game.GetBrigadeScheduler().GetBin(0)->Update();
        EXPECT_EQ(c.dropped ? 0u : 1u, BinSize(0));
    }
}

}  // namespace

namespace {

// Collecting follows the next links from the brigade it is called on and does not go back to the
// leader: from first it yields first and second. The flag decides whether a dummy met on the way
// is listed too.
TEST_F(BrigadePriorityTest, AGroupIsCollectedFromABrigadeOnAndItsDummyTakesTheSlowestSpeeds) {
    TickBrigade& dummy = Make();
    TickBrigade& first = Make();
    TickBrigade& second = Make();
    dummy.SetDummy(true);
    kvworldtest::LinkBrigades(dummy, KVBrigade::GroupLinkNext, first);
    kvworldtest::LinkBrigades(first, KVBrigade::GroupLinkNext, second);
    struct Case {
        TickBrigade*           from;
        bool                     dummies;
        std::vector<KVBrigade*>  members;
    };
    for (const Case& c : {Case{&dummy, false, {&first, &second}}, Case{&dummy, true, {&dummy, &first, &second}},
                          Case{&first, true, {&first, &second}}}) {
        std::vector<KVBrigade*> out;
        c.from->CollectGroup(out, 0, c.dummies);
        EXPECT_EQ(c.members, out);
    }
    // The types' speeds change after the brigades were made. Second still answers 12 when its type
    // says 9, so a brigade keeps speeds of its own until something refreshes them.
    type.SetConstant(KVBrigadeType::kWalkSpeed, 5.0f);
    type.SetConstant(KVBrigadeType::kRunSpeed, 9.0f);
    second.RefreshGroupLeader();
    EXPECT_EQ(12.0f, second.GetRunSpeed()) << "only a dummy takes its group's speeds";
    dummy.RefreshGroupLeader();
    EXPECT_EQ(5.0f, dummy.GetWalkSpeed());
    EXPECT_EQ(9.0f, dummy.GetRunSpeed());
}

}  // namespace

namespace {

// Makes a miniature of any name it is asked for, and keeps each request.
struct MiniatureRegistry : kvworldtest::CommandRegistry {
    std::unique_ptr<RV3EntityBase> CreateEntity(const std::string& className, const std::string& typeName,
                                                uint32_t classId) override {
        // The last part is 1 if the class id is that of UNKN and 0 otherwise, so a request reads
        // like mesh/spearmen/0.
        requests.push_back(className + "/" + typeName + "/" + std::to_string(classId == RV3MakeId("UNKN")));
        // Indexing the map inserts an empty pointer for a new name, which is filled on the spot. A
        // repeated name finds its type again, and the map owns the types that the miniatures point
        // to.
        auto& type = types[typeName];
        if (!type) type = std::make_unique<kvworldtest::TestCommandType>(KVEntityCommandType::kMove, typeName);
        type->AddInstance();
        return type->CreateInstance();
    }
    std::map<std::string, std::unique_ptr<kvworldtest::TestCommandType>> types;
    std::vector<std::string> requests;
};

TEST_F(BrigadePriorityTest, AMiniatureIsTheTypesOrForADummyTheOneItsMembersShare) {
    MiniatureRegistry miniatures;
    host.app.SetEntityManager(&miniatures);
    TickBrigadeType bannerType, archerType;
    bannerType.SetMiniature("mesh", "banner");
    type.SetMiniature("mesh", "spearmen");
    archerType.SetMiniature("mesh", "archers");
    for (TickBrigadeType* kind : {&type, &archerType}) {
        kind->SetConstant(KVBrigadeType::kWalkSpeed, 5.0f);
        kind->SetConstant(KVBrigadeType::kRunSpeed, 9.0f);
    }
    {
        TickBrigade& single = Make();
        single.UpdateMiniature();
        single.UpdateMiniature();
        ASSERT_NE(nullptr, single.GetMiniature());
        EXPECT_EQ("spearmen", single.GetMiniature()->GetType()->GetTypeName());
        EXPECT_EQ(std::vector<std::string>{"mesh/spearmen/0"}, miniatures.requests) << "made once";

        // A dummy with no members falls back on its own type's miniature. The request differs from
        // a single brigade's: class objectmesh rather than mesh, and the UNKN id.
        auto& dummy = *new TickBrigade(&host.app, &bannerType);
        dummy.SetDummy(true);
        dummy.UpdateMiniature();
        EXPECT_EQ("objectmesh/banner/1", miniatures.requests.back()) << "no members: its own";
        TickBrigade& first = Make();
        TickBrigade& second = Make();
        kvworldtest::LinkBrigades(dummy, KVBrigade::GroupLinkNext, first);
        kvworldtest::LinkBrigades(first, KVBrigade::GroupLinkNext, second);
        dummy.UpdateMiniature();
        EXPECT_EQ("spearmen", dummy.GetMiniature()->GetType()->GetTypeName()) << "the members agree";
        // Both members still have the same unit count, say n, so neither type leads and the dummy
        // shows its own banner. One more unit in second makes it n+1 against n, and archers win.
        second.SetBrigadeType(&archerType);
        dummy.RefreshGroupLeader();
        EXPECT_EQ("banner", dummy.GetMiniature()->GetType()->GetTypeName()) << "they differ";
        second.SetUnitCount(first.GetUnitCount() + 1);
        dummy.RefreshGroupLeader();
        EXPECT_EQ("archers", dummy.GetMiniature()->GetType()->GetTypeName()) << "the type of the most units";
        // Third is a spearmen brigade of 2. With first raised to n+1, spearmen sum to n+3 against
        // the archers' n+1, though no spearmen brigade outnumbers second by itself.
        TickBrigade& third = Make();
        third.SetUnitCount(2);
        kvworldtest::LinkBrigades(second, KVBrigade::GroupLinkNext, third);
        first.SetUnitCount(first.GetUnitCount() + 1);
        dummy.UpdateLeaderMesh();
        EXPECT_EQ("spearmen", dummy.GetMiniature()->GetType()->GetTypeName()) << "units summed over a type's brigades";
        // Second now equals first and third together, n+3 on each side, and a tie falls back to
        // the banner.
        second.SetUnitCount(first.GetUnitCount() + third.GetUnitCount());
        dummy.UpdateLeaderMesh();
        EXPECT_EQ("banner", dummy.GetMiniature()->GetType()->GetTypeName()) << "a tie at the top";
        const std::size_t made = miniatures.requests.size();
        dummy.UpdateMiniature();
        EXPECT_EQ(made, miniatures.requests.size()) << "the same one is kept";
        // Members of a type without a miniature: the group has none, and nothing nameless is asked.
        TickBrigadeType plainType;
        for (TickBrigade* member : {&first, &second, &third}) member->SetBrigadeType(&plainType);
        dummy.UpdateLeaderMesh();
        EXPECT_EQ(nullptr, dummy.GetMiniature()) << "members whose type names no miniature";
        EXPECT_EQ(made, miniatures.requests.size()) << "no nameless mesh asked for";
        // The brigades must go here and not in the fixture's destructor: plainType ends with this
        // block, and the other local types and the registry end with the test.
        host.game.GetBrigades().Clear();
    }
    // The app outlives the local registry, so it is given back the host's own before that one is
    // destroyed.
    host.app.SetEntityManager(&host.registry);
}

}  // namespace
