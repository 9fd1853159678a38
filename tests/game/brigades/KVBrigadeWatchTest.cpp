/*
 * Checks what a brigade does because of where it stands and how much time has passed: violating a
 * truce, cutting hostile trade routes, slaves gathering morale and rebelling, the spot a new unit
 * takes, and a caravan's status. googletest builds a new fixture, and so a new world, for each
 * test. The tests place brigades, move the game clock or set a brigade's frame age, call the
 * update method directly and read the result from the brigade, the faction relation or the route;
 * one test goes through Think instead. A route counts as cut when its last interrupt equals the
 * current game day, so the clock has to move between checks, or an old cut would pass for a new
 * one.
 */
#include <gtest/gtest.h>

#include <set>

#include "../session/SyntheticSession.h"
#include "game/world/KVEntityBuff.h"
#include "game/world/KVWorldPatch.h"

namespace {

using kvticktest::TickBrigade;
using Status = KVEntityFaction::FactionRelation::Status;

constexpr int32_t kRebellionBuff = 26, kTruceViolatorBuff = 34;

// The synthetic land of four patches a side. Factions: 0 the player, 1 at truce with it, 2 hostile.
// c0 (8.64, 11.52) and c3 are faction 0's, c1 (25.92, 11.52) faction 1's, c2 (8.64, 34.56)
// faction 2's; fort f0 (17.28, 11.52) between c0 and c1 is faction 0's, f3 (17.28, 34.56)
// between c2 and c3 faction 2's, as are their routes to c2.
class BrigadeWatchTest : public ::testing::Test {
protected:
    // The tuning is replaced whole, so the other values are a new KVTuning's own. With
    // brigadeRebelDays at 1, slaves gain or lose as much morale as the days weighed: 0.2 days make
    // 0.2.
    BrigadeWatchTest() : session({.patches = 4, .factions = 3}) {
        session.game.GetFactionRelation(0, 1).status = Status::Truce;
        KVTuning tuning;
        tuning.brigadeRebelDays = 1.0f;
        session.game.SetTuning(tuning);
    }
    TickBrigade& Brigade(const RV3Vector& at, int32_t faction = 0) {
        return session.AddBrigade(session.troops, at, faction);
    }
    // The stored nearbyRegions are refilled for the new spot, out to 12 beyond the footprint, so
    // that the next update weighs the places around it and not those of the old spot.
    void MoveTo(TickBrigade& brigade, const RV3Vector& at) {
        brigade.Stand(at, RV3Vector(0.0f, 1.0f));
        brigade.nearbyRegions = session.RegionsNear(at, brigade.GetFootprintRadius() + 12.0f);
    }
    KVEntityFaction::FactionRelation& Relation(uint32_t a, uint32_t b) { return session.game.GetFactionRelation(a, b); }
    // Days become milliseconds through the tuning's own day length, so the tests hold whatever
    // that length is.
    void PassDays(float days) { session.game.StepWorld(KVFrameStep::ClockOnly(days * session.game.GetTuning().msecInDay)); }
    // Matches the two ends in either order. A missing route throws, which fails the test at once,
    // since a reference has no null to return.
    kvsynth::Route& RouteBetween(KVCmdObject& a, KVCmdObject& b) {
        for (kvsynth::Route* route : session.allRoutes)
            if ((route->from == &a && route->to == &b) || (route->from == &b && route->to == &a)) return *route;
        throw std::runtime_error("no route");
    }

    kvsynth::SyntheticSession session;  // defines the two statuses
};

TEST_F(BrigadeWatchTest, ATruceIsViolatedWhileThePartnersPlaceIsNearerThanAnyOwn) {
    TickBrigade& brigade = Brigade(RV3Vector(25.92f, 13.52f));  // 2 from c1, 8.9 from f0
    brigade.UpdateTruceViolation();
    EXPECT_EQ(std::set<int32_t>{1}, brigade.GetTruceViolations());
    EXPECT_EQ(1u, Relation(0, 1).violators.size());
    EXPECT_TRUE(brigade.HasBuff(kTruceViolatorBuff));
    // A second update on the same spot must not enter the brigade among the relation's violators
    // again.
    brigade.UpdateTruceViolation();
    EXPECT_EQ(1u, Relation(0, 1).violators.size()) << "told once";

    // Now 1.72 from f0 and 6.92 from c1. The violation has to go from all three places that show
    // it: the brigade's set, the relation's violators and the buff.
    MoveTo(brigade, RV3Vector(19.0f, 11.52f));  // own fort now nearer
    brigade.UpdateTruceViolation();
    EXPECT_TRUE(brigade.GetTruceViolations().empty());
    EXPECT_TRUE(Relation(0, 1).violators.empty());
    EXPECT_FALSE(brigade.HasBuff(kTruceViolatorBuff));
}

// Adding needs the partner's place to be strictly nearer and dropping needs an own place to be
// strictly nearer. On equal distances the last state stands, so a brigade on the boundary does not
// flip between the two.
TEST_F(BrigadeWatchTest, ATieNeitherAddsNorDropsAViolation) {
    // An own fort and the partner's fort 5 either side of the spot: 3 from each footprint.
    const RV3Vector spot(17.0f, 23.0f);
    auto& own = session.AddPlace(new kvsynth::Fort(&session.app, RV3Vector(spot.x - 5.0f, spot.y)), 0);
    auto& theirs = session.AddPlace(new kvsynth::Fort(&session.app, RV3Vector(spot.x + 5.0f, spot.y)), 1);
    // With both radii equal the tie rests on positions alone. The forts stand at x 12 and 22
    // around 17, whole numbers that a float holds exactly, so neither side wins by rounding.
    own.radius = theirs.radius = 0.0f;
    TickBrigade& brigade = Brigade(spot);
    brigade.UpdateTruceViolation();
    EXPECT_TRUE(brigade.GetTruceViolations().empty()) << "not added on a tie";
    MoveTo(brigade, RV3Vector(spot.x + 4.0f, spot.y));  // 1 from theirs, 9 from ours
    brigade.UpdateTruceViolation();
    ASSERT_EQ(std::set<int32_t>{1}, brigade.GetTruceViolations());
    MoveTo(brigade, spot);
    brigade.UpdateTruceViolation();
    EXPECT_EQ(std::set<int32_t>{1}, brigade.GetTruceViolations()) << "not dropped on a tie";
}

TEST_F(BrigadeWatchTest, OnlyThePlayersArmedFreeBrigadesOnTheMapViolate) {
    const RV3Vector nearPartner(25.92f, 13.52f);
    TickBrigade& routing = Brigade(nearPartner);
    routing.UpdateTruceViolation();
    // The violation must exist first, or the empty set after routing would prove nothing.
    ASSERT_FALSE(routing.GetTruceViolations().empty());
    routing.SetCaptive(KVBrigade::BrigadeCaptiveState::Routing);
    routing.UpdateTruceViolation();
    EXPECT_TRUE(routing.GetTruceViolations().empty()) << "a routing brigade loses its violations";
    EXPECT_TRUE(Relation(0, 1).violators.empty());

    TickBrigade& other = Brigade(nearPartner, 2);
    // Faction 2 gets a truce with faction 1 as well, so the brigade meets the same conditions on
    // the same spot and only its faction can be what spares it.
    session.game.GetFactionRelation(1, 2).status = Status::Truce;
    other.UpdateTruceViolation();
    EXPECT_TRUE(other.GetTruceViolations().empty()) << "not the player's";

    kvticktest::TickBrigadeType unarmed(KVBrigadeType::Subclass::Worker, 0.0f);
    TickBrigade& worker = session.AddBrigade(unarmed, nearPartner, 0);
    worker.UpdateTruceViolation();
    EXPECT_TRUE(worker.GetTruceViolations().empty()) << "no combatant";
    // The worker's type is a local that dies with the test body, while the game lives in the
    // fixture and goes later. The brigades must be gone before their type is.
    session.game.GetBrigades().Clear();
}

TEST_F(BrigadeWatchTest, AHostileRouteIsCutAtMostOnceATenthOfADay) {
    kvsynth::Route& route = RouteBetween(*session.cities[2], *session.forts[3]);
    TickBrigade& first = Brigade(RV3Vector(12.0f, 35.0f));
    // A second brigade shows that the limit lies with the route and not with the brigade: this one
    // has cut nothing yet and is still refused at 0.05 days.
    TickBrigade& second = Brigade(RV3Vector(13.0f, 35.0f));
    PassDays(1.0f);
    first.InterruptHostileTradeRoutes();
    EXPECT_EQ(session.game.GetGameDay(), route.GetLastInterrupt());
    const float stamped = route.GetLastInterrupt();
    PassDays(0.05f);
    second.InterruptHostileTradeRoutes();
    EXPECT_EQ(stamped, route.GetLastInterrupt()) << "cut 0.05 days ago";
    // Now 0.11 days since the cut, just past the tenth.
    PassDays(0.06f);
    second.InterruptHostileTradeRoutes();
    EXPECT_EQ(session.game.GetGameDay(), route.GetLastInterrupt());
    EXPECT_GE(second.GetRouteCheckDay(), session.game.GetGameDay());
    EXPECT_LT(second.GetRouteCheckDay(), session.game.GetGameDay() + 0.05f);

    MoveTo(first, RV3Vector(12.0f, 41.0f));  // 6.4 from the route: out of reach 5
    // More than a tenth of a day, so only the distance can keep the route from being cut.
    PassDays(0.2f);
    first.InterruptHostileTradeRoutes();
    EXPECT_LT(route.GetLastInterrupt(), session.game.GetGameDay());
}

// The think takes both looks itself: the truce watch with its look for threats, the routes each
// quarter day.
TEST_F(BrigadeWatchTest, TheThinkKeepsTheTruceWatchAndCutsHostileRoutesEachQuarterDay) {
    kvsynth::Route& route = RouteBetween(*session.cities[2], *session.forts[3]);
    TickBrigade& raider = Brigade(RV3Vector(12.0f, 35.0f));
    TickBrigade& visitor = Brigade(RV3Vector(25.92f, 13.52f));  // 2 from the partner's city c1
    PassDays(2.0f);  // past the first look of each, drawn within the first day
    for (TickBrigade* brigade : {&raider, &visitor}) {
        brigade->StampTime();
        brigade->Think();
    }
    EXPECT_EQ(session.game.GetGameDay(), route.GetLastInterrupt()) << "the route beside the raider is cut";
    EXPECT_EQ(std::set<int32_t>{1}, visitor.GetTruceViolations());
    const float cut = route.GetLastInterrupt();
    // 0.2 days is past the route's own limit of a tenth, so it is the raider's quarter-day
    // interval that holds it back here. The next 0.1 makes 0.3 and lets it look again.
    PassDays(0.2f);
    raider.StampTime();
    raider.Think();
    EXPECT_EQ(cut, route.GetLastInterrupt()) << "not looked at again within a quarter day";
    PassDays(0.1f);
    raider.StampTime();
    raider.Think();
    EXPECT_EQ(session.game.GetGameDay(), route.GetLastInterrupt());
    session.game.GetBrigades().Clear();
}

// Truce and alliance come before hostility, on the same two routes and with the same two brigades,
// so that the status alone makes the difference.
TEST_F(BrigadeWatchTest, RoutesAtTruceInAllianceOrOfTheOtherGroundAreNeverCut) {
    kvsynth::Route& land = RouteBetween(*session.cities[1], *session.forts[2]);  // faction 1's
    kvsynth::Route& sea = RouteBetween(*session.cities[1], *session.cities[3]);
    PassDays(1.0f);
    TickBrigade& soldiers = Brigade(RV3Vector(26.5f, 17.0f));  // beside both routes
    session.ships.SetWater(true);
    TickBrigade& ship = session.AddBrigade(session.ships, RV3Vector(25.5f, 17.0f), 0);
    struct Case {
        Status status;
        bool   landCut;
        bool   seaCut;
    };
    for (const Case& c : {Case{Status::Truce, false, false}, Case{Status::Alliance, false, false},
                          Case{Status::Hostile, true, true}}) {
        SCOPED_TRACE(static_cast<int>(c.status));
        Relation(0, 1).status = c.status;
        // Lets the tenth of a day since any earlier cut run out and gives each case a game day of
        // its own to compare with.
        PassDays(0.2f);
        soldiers.InterruptHostileTradeRoutes();
        ship.InterruptHostileTradeRoutes();
        EXPECT_EQ(c.landCut, land.GetLastInterrupt() == session.game.GetGameDay()) << "the land route";
        EXPECT_EQ(c.seaCut, sea.GetLastInterrupt() == session.game.GetGameDay()) << "the sea route";
    }
    // In the loop both brigades act before either route is checked, which does not tell who cut
    // which. Here the sea route is checked between the two calls.
    PassDays(0.2f);
    soldiers.InterruptHostileTradeRoutes();
    EXPECT_NE(sea.GetLastInterrupt(), session.game.GetGameDay()) << "soldiers never cut a sea route";
    ship.InterruptHostileTradeRoutes();
    EXPECT_EQ(sea.GetLastInterrupt(), session.game.GetGameDay());
}

// Time is gathered over updates until there is enough to weigh. The first 0.05 days change nothing
// but are kept: with the next 0.15 they make 0.2, which is morale 0.2 and the buff, still under
// the threshold of 0.3. Another 0.2 gives 0.4, past the threshold, and the rebel command is
// executed.
TEST_F(BrigadeWatchTest, ALoneSlaveBrigadeRebelsOnItsSecondUpdate) {
    TickBrigade& slaves = Brigade(RV3Vector(17.0f, 25.0f));
    slaves.SetCaptive(KVBrigade::BrigadeCaptiveState::Slave);
    slaves.SetMorale(0.0f);
    slaves.SetRebelThreshold(0.3f);
    kvworldtest::SetFrameAge(slaves, 0.05f);
    slaves.UpdateRebellion();
    EXPECT_EQ(0.0f, slaves.GetMorale()) << "0.05 days is gathered, not weighed";
    kvworldtest::SetFrameAge(slaves, 0.15f);
    slaves.UpdateRebellion();
    EXPECT_FLOAT_EQ(0.2f, slaves.GetMorale());
    EXPECT_TRUE(slaves.HasBuff(kRebellionBuff));
    EXPECT_TRUE(slaves.executed.empty());
    kvworldtest::SetFrameAge(slaves, 0.2f);
    slaves.UpdateRebellion();
    EXPECT_FLOAT_EQ(0.4f, slaves.GetMorale());
    EXPECT_EQ(std::vector<std::string>{"rebel"}, slaves.executed);
}

TEST_F(BrigadeWatchTest, ALoyalForceInSightCalmsSlavesAndBoardingEndsTheRebellion) {
    const RV3Vector at(9.0f, 12.0f);  // beside c0, faction 0's
    TickBrigade& slaves = Brigade(at);
    slaves.SetCaptive(KVBrigade::BrigadeCaptiveState::Slave);
    slaves.SetMorale(0.5f);
    slaves.SetRebelThreshold(0.3f);
    // Starts from the fixture's tuning, so brigadeRebelDays stays 1 and each 0.2 days still weighs
    // 0.2.
    KVTuning tuning = session.game.GetTuning();
    tuning.cityViewRange = 20.0f;  // a city sees as far as its view range
    session.game.SetTuning(tuning);
    KVWorldPatch* patch = session.game.GetWorldPatch(0, 1);
    ASSERT_NE(nullptr, patch);
    patch->AddObserver(session.cities[0]);
    // Morale falls by 0.2 a step from 0.5; the last step would reach -0.1 and stops at 0. It
    // starts above the rebel threshold of 0.3, yet with a loyal city in sight no rebellion may
    // come of it.
    for (float expected : {0.3f, 0.1f, 0.0f}) {
        kvworldtest::SetFrameAge(slaves, 0.2f);
        slaves.UpdateRebellion();
        EXPECT_NEAR(expected, slaves.GetMorale(), 1e-5f);
        EXPECT_FALSE(slaves.HasBuff(kRebellionBuff));
    }
    EXPECT_TRUE(slaves.executed.empty());
    // Without the city as observer, what follows rests on the boarding.
    patch->RemoveObserver(session.cities[0]);

    slaves.SetMorale(0.25f);
    session.ships.SetWater(true);
    TickBrigade& ship = session.AddBrigade(session.ships, at, 0);
    ship.AddContained(KVCmdObject::Ref(slaves.Self()));
    kvworldtest::SetFrameAge(slaves, 0.2f);
    slaves.UpdateRebellion();
    // Calming alone would take only 0.2 from 0.25 and leave 0.05, so exactly 0 shows that boarding
    // clears the morale at once.
    EXPECT_EQ(0.0f, slaves.GetMorale());
    EXPECT_TRUE(slaves.executed.empty());
}

TEST_F(BrigadeWatchTest, ASpawnedUnitStandsBehindTheBrigadeUnlessThatIsWater) {
    // The shore column runs from x 31.68 to 34.56, where the sea begins.
    TickBrigade& brigade = Brigade(RV3Vector(34.0f, 20.0f));
    brigade.SetFlag(KVBrigade::kFlagUnitsCached, true);
    KVEntityUnitType footman{nullptr, nullptr};
    const KVBrigadeType::CompositionEntry entry{&footman, 0, 0, 1.0f};
    struct Case {
        RV3Vector facing;
        RV3Vector spot;
    };
    // A unit is put 1 behind the facing: facing +x gives 33, facing +y gives y 19. Facing -x would
    // give x 35, beyond the shore's end at 34.56, so the unit takes the brigade's own spot.
    for (const Case& c : {Case{{1, 0}, {33, 20}}, Case{{-1, 0}, {34, 20}}, Case{{0, 1}, {34, 19}}}) {
        std::vector<KVBrigade::UnitEntry*> made;
        brigade.Stand(RV3Vector(34.0f, 20.0f), c.facing);
        brigade.SpawnUnit(entry, made);
        ASSERT_EQ(1u, made.size());
        ASSERT_NE(nullptr, made[0]->unit.Get());
        EXPECT_NEAR(c.spot.x, made[0]->unit->position.x, 1e-5f) << c.facing.x << "," << c.facing.y;
        EXPECT_NEAR(c.spot.y, made[0]->unit->position.y, 1e-5f);
    }
}

// A route the case holds up by winter or by a raid.
struct HeldUpRoute : kvsynth::Route {
    using Route::Route;
    // Both answers come from plain flags, so a case can switch them without bringing about a real
    // winter or raid.
    bool IsWinterBlocked() const override { return winter; }
    bool IsRecentlyInterrupted() const override { return raided; }
    bool winter = false;
    bool raided = false;
};

// A caravan shows that the route it runs is held up, and drops the status once trade flows again;
// the status is a caravan's only.
TEST_F(BrigadeWatchTest, ACaravanShowsItsRouteHeldUpByWinterOrARaid) {
    kvworldtest::TestBuffType blockedStatus{KVEntityBuff::kTradeRouteBlocked, 1.0f};
    // The caravan is given the list iterator, while this pointer is kept to switch the flags
    // between cases.
    auto* route = new HeldUpRoute(&session.app, *session.cities[0], *session.forts[0], false);
    route->SetOwnFaction(0);
    const RV3PtrListIterTypes::tracked_iterator<KVTradeRoute> ref = session.game.AddTradeRoute(route);
    // The types outlive the game's list, which owns the brigades made of them.
    const std::unique_ptr<KVBrigadeType> caravans = kvworldtest::BrigadeTypeOf(KVBrigadeType::Subclass::Caravan, 0.0f);
    const std::unique_ptr<KVBrigadeType> troops = kvworldtest::BrigadeTypeOf(KVBrigadeType::Subclass::None, 1.0f);
    // Not deleted here: the game's list owns it, and the Clear at the end destroys it while its
    // type still exists.
    KVBrigade& caravan = *new KVBrigade(&session.app, caravans.get());
    caravan.SetOwnFaction(0);
    caravan.SetTradeRoute(ref);
    struct Case {
        const char* what;
        bool        winter;
        bool        raided;
        bool        shown;
    };
    // The order matters, as one caravan runs through all the rows: the last one follows a row with
    // the status shown and so proves that it is dropped.
    const Case cases[] = {
        {"trading", false, false, false},
        {"frozen in", true, false, true},
        {"raided", false, true, true},
        {"trading again", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        route->winter = c.winter;
        route->raided = c.raided;
        caravan.UpdateStatus();
        EXPECT_EQ(c.shown, caravan.HasBuff(KVEntityBuff::kTradeRouteBlocked));
    }
    KVBrigade& soldiers = *new KVBrigade(&session.app, troops.get());
    soldiers.SetOwnFaction(0);
    // The status is put on by hand with no route held up. On a caravan the update would take it
    // off, as in the last row above; on soldiers it must not touch it.
    soldiers.AddBuff(KVEntityBuff::kTradeRouteBlocked, 1.0f, -1.0f);
    soldiers.UpdateStatus();
    EXPECT_TRUE(soldiers.HasBuff(KVEntityBuff::kTradeRouteBlocked)) << "not a caravan's: left as it was";
    session.game.GetBrigades().Clear();
}

}  // namespace
