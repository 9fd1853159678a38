/*
 * Builds brigades in a small synthetic session of cities, forts and trade routes and checks the
 * path home that CreatePathHome leaves behind. A test places a brigade with At, may change route
 * lengths, limits or owners, calls CreatePathHome and then reads the path, its cost and
 * kFlagHabitationInReach. A path alternates habitations and routes, from the place where the
 * brigade is to its home. A failed search is expected to leave an empty path and a cost of -1. The
 * last test uses the same session for standing orders.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../session/SyntheticSession.h"
#include "FormationTestSupport.h"
#include "game/commands/KVEntityCommand.h"

namespace {

using kvticktest::TickBrigade;
using kvworldtest::ThrownMessage;

// Four cities on the land of four patches a side: c0 (8.64, 11.52), c1 (25.92, 11.52),
// c2 (8.64, 34.56), c3 (25.92, 34.56); a fort halfway between each two neighbours, joined to
// both by land routes 8.64 (along x) or 11.52 (along z) long; and a sea route c1-c3.
class BrigadePathHomeTest : public ::testing::Test {
protected:
    explicit BrigadePathHomeTest(uint32_t factions = 1) : session({.patches = 4, .factions = factions}) {}
    // at() checks the index, so a wrong number throws and does not read past the end.
    kvsynth::City& C(int i) { return *session.cities.at(static_cast<size_t>(i)); }
    // Forts: 0 between c0 and c1, 1 between c0 and c2, 2 between c1 and c3, 3 between c2 and c3.
    kvsynth::Fort& F(int i) { return *session.forts.at(static_cast<size_t>(i)); }
    // The first city is where the brigade stands, the second the one it belongs to; passing the
    // same city twice puts it at home.
    TickBrigade& At(const kvsynth::City& city, kvsynth::City& home, int32_t faction = 0) {
        TickBrigade& brigade = session.AddBrigade(session.troops, city.at, faction);
        KVCmdObject::Ref ref;
        home.GetTrackedSelf(ref);
        brigade.SetHome(ref);
        return brigade;
    }
    // The IDs along the path home.
    static std::vector<uint32_t> Ids(const KVBrigade& brigade) {
        std::vector<uint32_t> ids;
        // A reference that no longer resolves becomes 0, so a broken step shows as a mismatch and
        // does not crash the test.
        for (const KVCmdObject::Ref& step : brigade.GetPathHome()) ids.push_back(step.IsValid() ? step->GetID() : 0);
        return ids;
    }
    // Every route at the fort gets that length.
    void Lengthen(kvsynth::Fort& fort, float length) {
        // A fort lies between two neighbours, so this changes both halves of that way: a length of
        // 30 adds up to 60.
        for (kvsynth::Route* route : session.allRoutes)
            if (route->from == &fort || route->to == &fort) route->SetLength(length);
    }
    // Routes are looked up by the ID of the neighbour at the other end. The result is 0 if there
    // is none.
    static uint32_t RouteId(kvsynth::City& a, KVCmdObject& b) {
        RV3PtrListIterTypes::tracked_iterator<KVTradeRoute> route;
        a.GetRoute(route, static_cast<int32_t>(b.GetID()));
        return route.IsValid() ? route->GetID() : 0;
    }
    static uint32_t RouteId(kvsynth::Fort& a, KVCmdObject& b) {
        RV3PtrListIterTypes::tracked_iterator<KVTradeRoute> route;
        a.GetRoute(route, static_cast<int32_t>(b.GetID()));
        return route.IsValid() ? route->GetID() : 0;
    }

    kvsynth::SyntheticSession session;
};

class BrigadePathHomeTwoFactionsTest : public BrigadePathHomeTest {
protected:
    BrigadePathHomeTwoFactionsTest() : BrigadePathHomeTest(2) {}
};

TEST_F(BrigadePathHomeTest, ABrigadeAtOrInsideItsHomeHasAPathOfTheHomeAlone) {
    TickBrigade& standing = At(C(0), C(0));
    standing.CreatePathHome();
    EXPECT_EQ(std::vector<uint32_t>{C(0).GetID()}, Ids(standing));
    EXPECT_EQ(0.0f, standing.GetPathHomeCost());
    EXPECT_TRUE(standing.GetFlags() & KVBrigade::kFlagHabitationInReach);

    TickBrigade& inside = At(C(3), C(0));
    // The brigade stands at the far city with no regions nearby, so the search can only start from
    // the city that contains it.
    inside.nearbyRegions.clear();
    C(0).AddContained(KVCmdObject::Ref(inside.Self()));
    inside.CreatePathHome();
    EXPECT_EQ(std::vector<uint32_t>{C(0).GetID()}, Ids(inside)) << "the city is the only seed";
    EXPECT_EQ(0.0f, inside.GetPathHomeCost());
    C(0).RemoveContained(inside.GetID());
}

TEST_F(BrigadePathHomeTest, ThePathIsTheCheapestChainOfHabitationsAndRoutes) {
    // Lengths as a map's winding roads would have them, never below the straight line.
    Lengthen(F(1), 30.0f);
    // From c0 to c3, the way over f0 and the sea costs 8.64 + 8.64 + 23.04 = 40.32. Going over f0
    // and f2 would cost 57.28, and over f1 and f3 77.28.
    Lengthen(F(2), 20.0f);
    C(1).maxRoutes = 1;  // a city is passed through all the same
    TickBrigade& brigade = At(C(0), C(3));
    brigade.CreatePathHome();
    EXPECT_EQ((std::vector<uint32_t>{C(0).GetID(), RouteId(C(0), F(0)), F(0).GetID(), RouteId(F(0), C(1)),
                                     C(1).GetID(), RouteId(C(1), C(3)), C(3).GetID()}),
              Ids(brigade));
    EXPECT_FLOAT_EQ(8.64f + 8.64f + 23.04f, brigade.GetPathHomeCost());

    // A habitation other than a city that holds one route is a dead end.
    F(0).maxRoutes = 1;
    brigade.CreatePathHome();
    EXPECT_EQ((std::vector<uint32_t>{C(0).GetID(), RouteId(C(0), F(1)), F(1).GetID(), RouteId(F(1), C(2)),
                                     C(2).GetID(), RouteId(C(2), F(3)), F(3).GetID(), RouteId(F(3), C(3)),
                                     C(3).GetID()}),
              Ids(brigade));
    EXPECT_FLOAT_EQ(2 * 30.0f + 2 * 8.64f, brigade.GetPathHomeCost());
    F(1).maxRoutes = 1;
    brigade.CreatePathHome();
    EXPECT_TRUE(brigade.GetPathHome().empty()) << "both ways now pass a dead end";
    EXPECT_EQ(-1.0f, brigade.GetPathHomeCost());
    EXPECT_TRUE(brigade.GetFlags() & KVBrigade::kFlagHabitationInReach) << "it still had a seed";
}

TEST_F(BrigadePathHomeTest, AMissingRouteOnTheWayBackLeavesNoPartialPath) {
    TickBrigade& brigade = At(C(0), C(2));
    brigade.CreatePathHome();
    ASSERT_EQ(5u, brigade.GetPathHome().size());
    // The home no longer hands out its routes, so the search gets there but the walk back fails.
    // The good path made before must not survive the exception.
    C(2).forgetsRoutes = true;
    EXPECT_EQ("Error creating path to home. Trade route not found.", ThrownMessage([&] { brigade.CreatePathHome(); }));
    EXPECT_TRUE(brigade.GetPathHome().empty());
    EXPECT_EQ(-1.0f, brigade.GetPathHomeCost());
}

TEST_F(BrigadePathHomeTwoFactionsTest, OnlyTheFactionsOwnHabitationsAndRoutesCount) {
    // c0, c2 and the forts f0, f1, f3 are faction 0's; c1, c3 and f2 faction 1's.
    session.game.GetFactionRelation(0, 1).status = KVEntityFaction::FactionRelation::Status::Alliance;
    TickBrigade& stranger = At(C(0), C(1), 1);
    // Set beforehand, so that the check below proves CreatePathHome clears it.
    stranger.SetFlag(KVBrigade::kFlagHabitationInReach, true);
    stranger.CreatePathHome();
    EXPECT_TRUE(stranger.GetPathHome().empty());
    EXPECT_FALSE(stranger.GetFlags() & KVBrigade::kFlagHabitationInReach) << "nothing of its own in reach";

    TickBrigade& brigade = At(C(0), C(2));
    brigade.CreatePathHome();
    EXPECT_EQ(5u, brigade.GetPathHome().size());
    // The fort stays the brigade's own and only its two routes change hands. The other way runs
    // through c1, which belongs to faction 1, so nothing is left.
    for (kvsynth::Route* route : session.allRoutes)
        if (route->from == &F(1) || route->to == &F(1)) route->SetOwnFaction(1);
    brigade.CreatePathHome();
    EXPECT_TRUE(brigade.GetPathHome().empty()) << "an ally's routes are not followed";
    EXPECT_EQ(-1.0f, brigade.GetPathHomeCost());
}

TEST_F(BrigadePathHomeTest, AStandingOrderCopiesThePendingCommandOrMovesToWhereTheBrigadeStands) {
    auto formationType = kvformationtest::MakeType<KVEntityFormationType>("<formationtype>Wedge</formationtype>");
    TickBrigade& brigade = At(C(0), C(0));
    EXPECT_EQ("Cannot update standing order formation. Standing order not defined.",
              ThrownMessage([&] { brigade.UpdateStandingOrderFormation(); }));
    auto formation = std::make_unique<kvformationtest::SizedFormation>(formationType.get(), 6.0f, 2.0f);
    // The brigade only borrows the formation; the test owns it and takes the pointer back at the
    // end.
    brigade.target = formation.get();
    // The direction has length 1 (0.36 + 0.64), so it can come back from the order unchanged even
    // if it is normalised.
    brigade.Stand(RV3Vector(3.0f, 4.0f), RV3Vector(0.6f, 0.8f));

    // No command is pending yet, so the order is a move to the spot where the brigade stands, with
    // its facing and formation.
    KVEntityCommand* order = brigade.MakeStandingOrder();
    ASSERT_NE(nullptr, order);
    EXPECT_EQ(KVEntityCommandType::kMove, order->GetCommandKind());
    EXPECT_EQ(3.0f, order->GetTarget().GetPoint().x);
    EXPECT_EQ(4.0f, order->GetTarget().GetPoint().y);
    KVEntityCommand::VariableData value{};
    ASSERT_TRUE(order->GetVariable(KVEntityCommandType::kDir, value));
    EXPECT_EQ(0.6f, value.point[0]);
    EXPECT_EQ(0.8f, value.point[1]);
    ASSERT_TRUE(order->GetVariable(KVEntityCommandType::kFormationType, value));
    EXPECT_EQ(static_cast<int32_t>(FormationKind::Wedge), value.i);
    EXPECT_EQ(6.0f, order->GetFloatVariable(KVEntityCommandType::kFormationWidth));

    // With a command pending, the next order copies its kind. The earlier order is replaced, so
    // that pointer must not be used from here on.
    brigade.SetPendingCommand(new KVEntityCommand(&session.registry.Type("Camp")));
    KVEntityCommand* copy = brigade.MakeStandingOrder();
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(copy, brigade.GetStandingOrder()) << "the first order was replaced";
    EXPECT_EQ(KVEntityCommandType::kCamp, copy->GetCommandKind());
    EXPECT_NE(copy, brigade.GetPendingCommand());
    // The Camp command was given no formation; MakeStandingOrder adds it to the copy.
    EXPECT_TRUE(copy->HasVariable(KVEntityCommandType::kFormationType));
    // Cleared while the formation still exists, since the brigade belongs to the session and
    // outlives this test's locals.
    brigade.target = nullptr;
}

}  // namespace
