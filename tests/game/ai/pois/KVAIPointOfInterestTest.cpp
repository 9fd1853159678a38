/*
 * Tests a goal's points of interest from creation to saving: how regions grow around seeds, how
 * points are found, merged, pruned and dropped, how routes between them are computed, and how they
 * are saved, loaded and drawn. A synthetic session supplies the map, and its goal belongs to a
 * test faction that shares the session's AI state. Growing regions registers callbacks on them,
 * through which brigades that enter become points, and those points in turn own routes and user
 * data. Much of the checking is about lifetimes: goals, objects and points die in the middle of a
 * test, and the references, callbacks and tables that named them must follow.
 */
#include "game/ai/KVAIPointOfInterest.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../../session/SyntheticSession.h"
#include "../../world/CmdObjectTestKinds.h"
#include "../../world/core/StandInView.h"
#include "../AITestKinds.h"
#include "game/ai/KVAIGoal.h"
#include "game/ai/KVAIPlanManager.h"
#include "game/ai/KVAIRegion.h"
#include "game/ai/KVPOIRoute.h"
#include "game/nav/KVPathRegionGraph.h"
#include "game/nav/KVPathSearch.h"
#include "game/world/KVEntityCargoPile.h"
#include "game/world/KVWorldView.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/xml/RV3XMLTree.h"

namespace kvaipoitest {

using POIRef = KVAIGoal::POIRef;

// Returns the message of the exception, or an empty string when nothing was thrown. Other
// exception types pass through and fail the test.
std::string Raised(const std::function<void()>& call) {
    try {
        call();
    } catch (const RV3Exception& e) {
        return e.what();
    }
    return {};
}

// A goal that wants what its test says and keeps what its test does not drop.
struct WatchGoal : kvaitest::KindGoal {
    explicit WatchGoal(KVEntityFaction* faction) : KindGoal(faction, KVAIGoal::kGoalDefend) {}
    bool IsValidTarget(KVCmdObject* object) override { return wanted(object); }
    // Only DropUnkeptPOIs is tested with this; listing an id in dropped makes the goal give up
    // that point.
    bool KeepPOI(const POIRef& poi) override { return !dropped.count(poi->id); }
    // Accepts any object by default. The fixture narrows its own goal to brigades, while goals
    // made inside a test keep this default and so take up cities as well.
    std::function<bool(KVCmdObject*)> wanted = [](KVCmdObject*) { return true; };
    std::set<uint32_t>                dropped;
};

// Counts the points a call reports.
void CountAdded(uintptr_t counter, const POIRef&) { ++*reinterpret_cast<int*>(counter); }

// The synthetic land of 8 by 8 regions 2.88 a side (id 1000 + 8 row + column): land in columns 0
// to 2, shore in 3, sea east of it; a city in region (1, 2) at (2.88, 5.76).
class AIPointOfInterestTest : public testing::Test {
protected:
    // The region graph is built first, and the faction receives its plan manager and session
    // before the goal is made on it.
    AIPointOfInterestTest() {
        session.game.MakePathRegionGraph();
        faction.SetPlanManager(&plans);
        faction.SetAISession(&session.game.GetAISession());
        goal = new WatchGoal(&faction);
        goal->wanted = [](KVCmdObject* object) { return object->IsKindOf(KVWorldObject::kTypeBrigade); };
    }
    // The column comes first, then the row, so At(1, 2) is the region with id 1000 + 8 * 2 + 1 =
    // 1017.
    KVPathRegion* At(uint32_t column, uint32_t row) const { return session.RegionAt(column, row); }
    kvticktest::TickBrigade& Brigade(const RV3Vector& at) { return session.AddBrigade(session.troops, at, 0); }
    static KVCmdObject::Ref Ref(kvticktest::TickBrigade& brigade) { return KVCmdObject::Ref(brigade.Self()); }
    // Erasing the brigade from the session's list is what makes references to it invalid; its
    // point in the goal stays behind.
    void Kill(kvticktest::TickBrigade& brigade) { session.game.GetBrigades().Erase(brigade.Self()); }
    // Grows the goal's regions until nothing is queued.
    void GrowAll(float reach) {
        // At six regions a call the 64 regions need about eleven calls, so the bound of 100 only
        // stops a queue that never empties.
        for (int calls = 0; calls < 100 && !goal->GetPendingRegions().empty(); ++calls) goal->UpdateRegions(reach);
    }
    // Gives null for a region the goal has not taken in. The cast is there because the map is
    // keyed by pointers to non-const regions; nothing is written through it.
    const KVAIRegion* Held(const KVPathRegion* region) const {
        const auto found = goal->GetRegions().find(const_cast<KVPathRegion*>(region));
        return found == goal->GetRegions().end() ? nullptr : found->second;
    }

    // The session is declared first and therefore destroyed last, after the faction with its goals
    // and after the plan manager.
    kvsynth::SyntheticSession    session{{.patches = 2}};
    KVAIPlanManager              plans{&session.app};
    kvworldtest::TestFactionType type{"athens"};
    kvworldtest::TestFaction     faction{&type};
    WatchGoal*                   goal = nullptr;  // the faction's
};

}  // namespace kvaipoitest

using namespace kvaipoitest;

// One call takes in at most six regions and leaves their neighbours queued. A queued region keeps
// the distance it was first given, even when a shorter way turns up later.
TEST_F(AIPointOfInterestTest, RegionsGrowSixACallBreadthFirstAndKeepTheDistanceTheyWereQueuedWith) {
    // Adding the same seed twice must leave a single record in the queue.
    goal->AddRegion(At(0, 0));
    goal->AddRegion(At(0, 0));
    EXPECT_EQ(goal->GetPendingRegions().size(), 1u) << "a region already queued is not queued again";
    goal->UpdateRegions(100.0f);
    EXPECT_EQ(goal->GetRegions().size(), 6u);
    EXPECT_FALSE(goal->GetPendingRegions().empty());
    EXPECT_EQ(Raised([&] { goal->AddRegion(nullptr); }), "Cannot add NULL ai region to goal.");
    GrowAll(100.0f);
    EXPECT_EQ(goal->GetRegions().size(), 64u);

    // Distances run over edge midpoints: half a side to the first neighbour, a side straight on,
    // a half diagonal round a corner. (2, 1) is queued from (2, 0), round the corner after two
    // straight steps, before (1, 1) finds the shorter way of two corners.
    const float side = 2.88f, corner = std::sqrt(2.0f) * side / 2.0f;
    // With a side of 2.88 the half side is 1.44 and the corner about 2.04. That gives 1.44 for (1,
    // 0), 4.32 for (2, 0), 3.48 for (1, 1) and 6.36 for (2, 1), although the way through (1, 1)
    // would give (2, 1) only 5.51.
    EXPECT_FLOAT_EQ(Held(At(0, 0))->distance, 0.0f);
    EXPECT_FLOAT_EQ(Held(At(1, 0))->distance, side / 2.0f);
    EXPECT_NEAR(Held(At(2, 0))->distance, side / 2.0f + side, 1e-4f);
    EXPECT_NEAR(Held(At(1, 1))->distance, side / 2.0f + corner, 1e-4f);
    EXPECT_NEAR(Held(At(2, 1))->distance, side / 2.0f + side + corner, 1e-4f);
    // Region (1, 0) was entered across its side towards (0, 0), which is edge 3. A seed was not
    // entered from anywhere and has kNoEdge.
    EXPECT_EQ(Held(At(1, 0))->entryEdge, 3u);
    EXPECT_EQ(Held(At(0, 0))->entryEdge, KVAIRegion::kNoEdge);

    // Cleared while regions are still queued, the search starts again from any seed, those
    // queued before included.
    goal->ClearRegionLinks();
    goal->AddRegion(At(0, 0));
    goal->UpdateRegions(100.0f);
    ASSERT_FALSE(goal->GetPendingRegions().empty());
    const KVPathRegion* queued = goal->GetPendingRegions().front()->region;
    // Clearing has to let go of the queued regions as well as the held ones. If the queued region
    // still counted as known, adding it again would be ignored and the queue below would hold one
    // entry instead of two.
    goal->ClearRegionLinks();
    EXPECT_TRUE(goal->GetRegions().empty());
    goal->AddRegion(const_cast<KVPathRegion*>(queued));
    goal->AddRegion(At(0, 0));
    EXPECT_EQ(goal->GetPendingRegions().size(), 2u);
    GrowAll(100.0f);
    EXPECT_EQ(goal->GetRegions().size(), 64u);
}

TEST_F(AIPointOfInterestTest, AReachOfZeroTakesOnlyTheSeedsAndACityRegionOffersItsCity) {
    // Both seeds lie at distance 0 and are taken in; their neighbours start at 1.44, beyond the
    // reach, and are not even left in the queue.
    goal->AddRegion(At(5, 5));
    goal->AddRegion(At(0, 7));
    goal->UpdateRegions(0.0f);
    EXPECT_EQ(goal->GetRegions().size(), 2u);
    EXPECT_TRUE(goal->GetPendingRegions().empty());

    auto* other = new WatchGoal(&faction);
    KVPathRegion* cityRegion = At(1, 2);
    // The region is marked as a city region and the city placed in it, which makes the region name
    // the city as its occupant. The growth below finds the city through that link.
    cityRegion->SetFlags(KVPathRegion::kLand | KVPathRegion::kCity);
    kvsynth::City& city = *session.cities[0];
    city.SetPathRegion(cityRegion);
    ASSERT_EQ(cityRegion->GetCity().Get(), static_cast<KVRegionOccupant*>(&city));
    int added = 0;
    // The seed (0, 2) borders the city region (1, 2) on its east side, so the city is met on the
    // first step.
    other->AddRegion(At(0, 2));
    // Repeated calls must not report the city again, hence a count of exactly one after ten of
    // them.
    for (int calls = 0; calls < 10; ++calls) other->UpdateRegions(3.0f, &CountAdded, reinterpret_cast<uintptr_t>(&added));
    // Half a side to each neighbour; the corners and the second steps lie beyond 3.
    EXPECT_EQ(other->GetRegions().size(), 3u);
    EXPECT_FALSE(other->GetRegions().count(cityRegion)) << "a city region is never taken in";
    const POIRef cityPOI = other->FindPOI(city.GetID());
    ASSERT_TRUE(cityPOI.IsValid());
    EXPECT_EQ(cityPOI->region, cityRegion);
    EXPECT_EQ(added, 1);

    // A city's point seeds the regions round its own, never its own.
    auto* seeded = new WatchGoal(&faction);
    // The goal is a new one, so its queue holds nothing except what SeedRegions puts there: the
    // four neighbours (1, 1), (2, 2), (1, 3) and (0, 2).
    const POIRef seed = seeded->AddObjectPOI(KVCmdObject::Ref(cityPOI->object), false);
    seed->SeedRegions(*seeded);
    std::set<int32_t> ids;
    for (const KVAIRegion* record : seeded->GetPendingRegions()) ids.insert(record->region->GetId());
    EXPECT_EQ(ids, (std::set<int32_t>{1000 + 8 * 1 + 1, 1000 + 8 * 2 + 2, 1000 + 8 * 3 + 1, 1000 + 8 * 2 + 0}));
}

TEST_F(AIPointOfInterestTest, WatchedRegionsReportEnteringBrigadesUntilTheGoalIsGone) {
    goal->AddRegion(At(0, 0));
    goal->UpdateRegions(0.0f);
    // Taking a region in registers one callback on it, and that callback is how the goal hears of
    // brigades entering.
    EXPECT_EQ(At(0, 0)->CountBrigadeCallbacks(), 1u);
    kvticktest::TickBrigade& brigade = Brigade({1.0f, 1.0f});
    // Nothing asks the goal for a point here; the region's callback adds it, and adds it as a
    // permanent one.
    At(0, 0)->AddBrigade(KVPathRegion::ObjectRef(Ref(brigade)));
    const POIRef poi = goal->FindPOI(brigade.GetID());
    ASSERT_TRUE(poi.IsValid());
    EXPECT_FALSE(poi->isVolatile);

    // The goal must take its callbacks off the regions as it dies, or a region would later call
    // into a goal that no longer exists. Its points die with it.
    faction.GetGoals().Erase(goal->GetSelf());
    EXPECT_EQ(At(0, 0)->CountBrigadeCallbacks(), 0u);
    EXPECT_FALSE(poi.IsValid());
}

// An object is matched by identity, a bare position by distance and region. The notify callback
// runs only when a point is really created, not when an existing one is returned.
TEST_F(AIPointOfInterestTest, AnObjectHasOnePointAndPositionsMatchWithinHalfAUnitInTheirRegion) {
    kvticktest::TickBrigade& brigade = Brigade({4.0f, 4.0f});
    int told = 0;
    const auto tell = reinterpret_cast<uintptr_t>(&told);
    const POIRef first = goal->AddObjectPOI(Ref(brigade), true, &CountAdded, tell);
    // The second request asks for a permanent point, yet the object's point stays volatile.
    // Positions behave differently, as the last position request below shows.
    const POIRef again = goal->AddObjectPOI(Ref(brigade), false, &CountAdded, tell);
    EXPECT_EQ(first, again);
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(first->isVolatile) << "an object's point keeps the flag it was made with";
    EXPECT_EQ(first->region, At(1, 1));
    EXPECT_EQ(first->position, RV3Vector(4.0f, 4.0f));
    EXPECT_EQ(first->id, 1u);
    EXPECT_EQ(Raised([&] { goal->AddObjectPOI(KVCmdObject::Ref(), false); }),
              "Object is invalid when creating object POI.");
    kvticktest::TickBrigade& adrift = Brigade({8.0f, 8.0f});
    // Without a region the object cannot get a point; the error names the object's id and
    // position.
    adrift.region = nullptr;
    EXPECT_EQ(Raised([&] { goal->AddObjectPOI(Ref(adrift), false); }),
              "Error adding object POI, region cannot be NULL. (" + std::to_string(adrift.GetID()) + ", 8.00, 8.00)");

    KVPathRegion* here = At(0, 0);
    const POIRef spot = goal->AddPositionPOI({1.0f, 1.0f}, here, true, &CountAdded, tell);
    EXPECT_EQ(told, 2);
    struct Case {
        RV3Vector     at;
        KVPathRegion* region;
        bool          same;
    };
    // The match is strict: 0.49 away finds the same point, exactly 0.5 makes another. The same
    // coordinates in a neighbouring region make another as well.
    for (const Case& c : {Case{{1.49f, 1.0f}, here, true}, Case{{1.0f, 1.5f}, here, false},
                          Case{{1.0f, 1.0f}, At(1, 0), false}}) {
        const POIRef found = goal->AddPositionPOI(c.at, c.region, true);
        EXPECT_EQ(found == spot, c.same) << c.at.x << ", " << c.at.y;
    }
    EXPECT_TRUE(spot->isVolatile);
    // This lies about 0.28 from spot and about 0.36 from the point just made at (1, 1.5), so both
    // are within range. The request must go to spot, which is the nearer and also the earlier one.
    goal->AddPositionPOI({1.2f, 1.2f}, here, false);
    EXPECT_FALSE(spot->isVolatile) << "a permanent request makes the point permanent";
    EXPECT_EQ(Raised([&] { goal->AddPositionPOI({2.0f, 3.0f}, nullptr, false); }),
              "Error adding POI, region cannot be NULL. (2.00, 3.00)");

    // Its object dead, a point is a position like any other.
    Kill(brigade);
    EXPECT_FALSE(first->HasObject());
    // While the brigade lived its point was matched by the object. Now a position 0.2 away in the
    // same region finds it.
    EXPECT_EQ(goal->AddPositionPOI({4.2f, 4.0f}, At(1, 1), false), first);
}

// Pruning removes a point only if it is volatile and has no uses. Routes are treated more
// strictly: one that leads to a volatile point goes even when that point survives.
TEST_F(AIPointOfInterestTest, PruningDropsVolatilePointsNothingUsesAndRoutesToThem) {
    const POIRef kept = goal->AddPositionPOI({1.0f, 1.0f}, At(0, 0), false);
    const POIRef used = goal->AddPositionPOI({4.0f, 1.0f}, At(1, 0), true);
    const POIRef loose = goal->AddPositionPOI({7.0f, 1.0f}, At(2, 0), true);
    // Set by hand in place of a plan step that would hold a use of the point.
    used->useCount = 1;
    // The flag picks which of the two route lists is filled: false goes to routes[0], true to
    // routes[1].
    kept->FindRoute(used, false);
    kept->FindRoute(loose, true);
    goal->PruneVolatilePOIs();
    EXPECT_TRUE(kept.IsValid());
    EXPECT_TRUE(used.IsValid());
    EXPECT_FALSE(loose.IsValid());
    EXPECT_TRUE(kept->routes[0].empty()) << "a route to a volatile point goes";
    EXPECT_TRUE(kept->routes[1].empty()) << "a route to a point that is gone goes";

    kvticktest::TickBrigade& brigade = Brigade({4.0f, 4.0f});
    const POIRef object = goal->AddObjectPOI(Ref(brigade), false);
    goal->dropped = {object->id};
    goal->DropUnkeptPOIs();
    EXPECT_FALSE(object.IsValid());
    EXPECT_FALSE(goal->FindPOI(brigade.GetID()).IsValid()) << "the index lets go of it";
    // The points kept and used are left; loose was pruned and the brigade's point dropped.
    EXPECT_EQ(goal->GetPOIs().Size(), 2u);
    // The object may be taken up again.
    EXPECT_TRUE(goal->AddObjectPOI(Ref(brigade), false).IsValid());
}

TEST_F(AIPointOfInterestTest, UserDataHoldsOneRecordATag) {
    const POIRef poi = goal->AddPositionPOI({1.0f, 1.0f}, At(0, 0), false);
    // With false the call only looks and gives null when there is no record; with true it creates
    // the record, and later calls return the same one.
    EXPECT_EQ(poi->GetMoveTracking(false), nullptr);
    auto* tracking = poi->GetMoveTracking(true);
    ASSERT_NE(tracking, nullptr);
    EXPECT_EQ(poi->GetMoveTracking(false), tracking);
    EXPECT_EQ(poi->GetUserData(KVAIPOITag('M', 'T', 'R', 'K')), tracking);
    // The tag packs its four characters with the first in the highest byte: T, R, G, T are 0x54,
    // 0x52, 0x47, 0x54.
    EXPECT_EQ(KVAIPOITag('T', 'R', 'G', 'T'), 0x54524754u);
    const std::string collision = "Can't set POI user data. Data of same type already exists.";
    EXPECT_EQ(Raised([&] { poi->SetUserData(std::make_unique<KVAIPointOfInterest::MoveTrackingData>(poi.Get())); }),
              collision);
    // A null record is refused with the same message as a duplicate.
    EXPECT_EQ(Raised([&] { poi->SetUserData(nullptr); }), collision);
}

// CalcRoute takes the kind of route as its second argument: 1 for a straight line, 2 for a route
// through regions. It answers 1 when the route is ready at no further cost and 2 when this call
// did the cheaper computation of a region route without a search or gave up on it.
TEST_F(AIPointOfInterestTest, StraightAndRegionRoutes) {
    KVWorldContext& world = session.game;
    const POIRef a = goal->AddPositionPOI({1.0f, 1.0f}, At(0, 0), false);
    const POIRef b = goal->AddPositionPOI({1.0f, 7.0f}, At(0, 2), false);
    const POIRef far = goal->AddPositionPOI({37.0f, 49.0f}, At(7, 7), false);

    KVPOIRoute* straight = a->FindRoute(b, false);
    // Asking again returns the very same route object, so results computed once are kept between
    // calls.
    EXPECT_EQ(a->FindRoute(b, false), straight);
    EXPECT_EQ(straight->CalcRoute(world, 1), 1);
    EXPECT_EQ(straight->state, KVPOIRoute::kStraight);
    EXPECT_FLOAT_EQ(straight->length, 6.0f);
    EXPECT_EQ(straight->startDirection, RV3Vector(0.0f, 1.0f));
    EXPECT_EQ(straight->CalcRoute(world, 1), 1);
    // Kind 3 has its own function, CalcMovePath, and is rejected here.
    EXPECT_EQ(Raised([&] { straight->CalcRoute(world, 3); }), "Cannot call calc move path with calcroute function.");

    // The offset is (36, 48), so the straight distance is 60. That becomes the cost, but the state
    // stays kNone because no route was worked out.
    KVPOIRoute* tooFar = a->FindRoute(far, true);
    EXPECT_EQ(tooFar->CalcRoute(world, 2), 2);
    EXPECT_FLOAT_EQ(tooFar->cost, 60.0f);
    EXPECT_EQ(tooFar->state, KVPOIRoute::kNone);

    // Nothing in the way: computed, and answered at once from then on.
    KVPOIRoute* open = a->FindRoute(b, true);
    EXPECT_EQ(open->CalcRoute(world, 2), 2);
    EXPECT_EQ(open->state, KVPOIRoute::kRegionRoute);
    EXPECT_FLOAT_EQ(open->cost, 6.0f);
    EXPECT_EQ(open->CalcRoute(world, 2), 1);

    // (0, 1) blocked: the search leaves (0, 0) east into (1, 0), turns south into (1, 1), and from
    // there the way east into (2, 1) is the first whose midpoint sees the end.
    At(0, 1)->SetFlags(KVPathRegion::kBlocked);
    b->SetPosition({1.0f, 7.0f + 0.6f}, At(0, 2));  // moved: every route of b is dropped
    b->SetPosition({1.0f, 7.0f}, At(0, 2));
    KVPOIRoute* round = a->FindRoute(b, false);
    EXPECT_EQ(round->CalcRoute(world, 2), 1);
    EXPECT_EQ(round->state, KVPOIRoute::kRegionRoute);
    const RV3Vector start(1.0f, 1.0f), end(1.0f, 7.0f);
    // These are midpoints of region sides: the east side of (0, 0), the south side of (1, 0) and
    // the east side of (1, 1).
    const RV3Vector intoEast(2.88f, 1.44f), southSide(4.32f, 2.88f), eastSide(5.76f, 4.32f);
    const auto length = [](const RV3Vector& p, const RV3Vector& q) { return std::sqrt(p.DistanceSquared(q)); };
    const float soFar = length(intoEast, start) + length(southSide, intoEast);
    // The numbers are about 1.93 from the start to the first midpoint, 2.04 on to the second and
    // 5.46 straight from the east side to the end, 9.43 together.
    EXPECT_NEAR(round->cost, length(end, eastSide) + soFar, 1e-4f);
    // The start direction is the unit vector towards the first midpoint, not towards the end:
    // (1.88, 0.44) / 1.93, about (0.97, 0.23).
    const float d = length(intoEast, start);
    EXPECT_NEAR(round->startDirection.x, (intoEast.x - start.x) / d, 1e-5f);
    EXPECT_NEAR(round->startDirection.y, (intoEast.y - start.y) / d, 1e-5f);

    // Each search starts afresh: another search in between leaves the same answer.
    const float roundCost = round->cost;
    const RV3Vector roundDirection = round->startDirection;
    // The search in the other direction crosses the same regions, so anything it left behind in
    // them would alter the repeat below.
    EXPECT_EQ(b->FindRoute(a, false)->CalcRoute(world, 2), 1);
    // Resetting the state forces a real second search; otherwise the stored answer would come back
    // and prove nothing.
    round->state = KVPOIRoute::kNone;
    EXPECT_EQ(round->CalcRoute(world, 2), 1);
    EXPECT_EQ(round->cost, roundCost);
    EXPECT_EQ(round->startDirection, roundDirection);
}

// CalcMovePath works asynchronously: it returns 0 while its search is outstanding and something
// else once the answer is in, so callers have to ask again on later frames.
TEST_F(AIPointOfInterestTest, MovePathsAskTheSearchOnceUntilAnEndMovesTooFar) {
    KVWorldContext& world = session.game;
    kvticktest::TickBrigade& brigade = Brigade({4.0f, 4.0f});
    const POIRef self = goal->AddObjectPOI(Ref(brigade), false);
    // A route from a point to itself is answered at once with cost 0 and the default direction (0,
    // 1), and no search is requested.
    KVPOIRoute* stay = self->FindRoute(self, false);
    EXPECT_EQ(stay->CalcMovePath(world, 3.0f), 1);
    EXPECT_FLOAT_EQ(stay->cost, 0.0f);
    EXPECT_EQ(stay->startDirection, RV3Vector(0.0f, 1.0f));
    EXPECT_EQ(stay->pathRequest, nullptr);

    const POIRef a = goal->AddPositionPOI({1.0f, 1.0f}, At(0, 0), false);
    const POIRef b = goal->AddPositionPOI({1.0f, 7.0f}, At(0, 2), false);
    KVPOIRoute* route = a->FindRoute(b, false);
    EXPECT_EQ(route->CalcMovePath(world, 2.0f), 0);
    KVPathSearch* asked = route->pathRequest;
    ASSERT_NE(asked, nullptr);
    // The one reference is the route's own. Copying a route adds a reference and destroying the
    // copy gives it back, so a shared search lives as long as some route needs it.
    EXPECT_EQ(asked->references, 1);
    EXPECT_EQ(asked->name, "AI Route (" + std::to_string(goal->GetId()) + ", " + std::to_string(a->id) + "-" +
                               std::to_string(b->id) + ")");
    {
        KVPOIRoute copy(*route);
        EXPECT_EQ(asked->references, 2) << "each holder counts";
    }
    EXPECT_EQ(asked->references, 1);

    // While the search runs the route waits for it; once it has answered, an end that moves
    // 0.3 (squared) keeps it, a little more asks again.
    KVPathRegionGraph& graph = *session.game.GetPathRegionGraph();
    // The graph has to think for the search to advance. The bound of 200 frames turns a search
    // that never finishes into a failed assertion.
    for (int frames = 0; frames < 200 && asked->state != KVPathSearch::kFinished; ++frames) graph.Think(0.05f);
    ASSERT_EQ(asked->state, KVPathSearch::kFinished);
    EXPECT_NE(route->CalcMovePath(world, 2.0f), 0);
    // The position is written directly because SetPosition would drop the routes. The offset is
    // the root of 0.29, which puts the squared distance just under the limit of 0.3; 0.31 below is
    // just over it.
    b->position = RV3Vector(1.0f, 7.0f + std::sqrt(0.29f));
    EXPECT_NE(route->CalcMovePath(world, 2.0f), 0);
    EXPECT_EQ(route->pathRequest, asked);
    b->position = RV3Vector(1.0f, 7.0f + std::sqrt(0.31f));
    EXPECT_EQ(route->CalcMovePath(world, 2.0f), 0);
    // The outdated request is replaced by a new one in the same call, which is why that call
    // answers 0 again.
    EXPECT_NE(route->pathRequest, asked);
    EXPECT_EQ(asked->references, 0) << "the old search is let go";
}

namespace kvaipoitest {

// Writes the tree out as text so that tests can search and compare what was saved.
std::string Text(const RV3XMLTree& tree) {
    std::ostringstream out;
    tree.Write(out);
    return out.str();
}

}  // namespace kvaipoitest

// Saves three points and two regions, loads them into a goal of another faction and compares. The
// points receive ids 1, 2 and 3 in the order they are added.
TEST_F(AIPointOfInterestTest, AGoalsPointsReadBackUnderTheirIdsAndWriteTheSameAgain) {
    kvticktest::TickBrigade& brigade = Brigade({4.0f, 4.0f});
    goal->AddPositionPOI({1.0f, 1.0f}, At(0, 0), true);
    goal->AddObjectPOI(Ref(brigade), false);
    goal->AddPositionPOI({7.0f, 1.5f}, At(2, 0), false);
    goal->AddRegion(At(1, 1));
    goal->AddRegion(At(0, 0));
    goal->UpdateRegions(0.0f);
    RV3XMLTree saved(L"aigoal");
    goal->SavePOIs(saved);
    const std::string text = Text(saved);
    // The regions were added as 1009 and then 1000 but are written as 1000 and then 1009, so the
    // output does not depend on the order of the seeds.
    EXPECT_NE(text.find("<region><id>1000</id></region><region><id>1009</id></region>"), std::string::npos) << text;

    std::vector<std::string> logged;
    // Loading reaches the world only through these callbacks: one finds a region by id, one finds
    // an object by id and one receives log lines.
    KVAISavedLookups lookups{[&](int32_t id) { return session.game.GetRegionById(id); },
                             [&](uint32_t id) { return session.game.FindCmdObject(id); },
                             [&](const std::string& line) { logged.push_back(line); }};
    // The goal is loaded into a separate faction, since the saved ids are reserved there and must
    // not already be taken.
    kvworldtest::TestFaction other{&type};
    other.SetPlanManager(&plans);
    other.SetAISession(&session.game.GetAISession());
    auto* loaded = new WatchGoal(&other);
    loaded->LoadPOIs(saved, lookups);
    EXPECT_GT(loaded->GetId(), goal->GetId()) << "a loaded goal takes a fresh id";
    ASSERT_EQ(loaded->GetPOIs().Size(), 3u);
    const POIRef brigadePOI = loaded->FindPOI(brigade.GetID());
    ASSERT_TRUE(brigadePOI.IsValid());
    EXPECT_EQ(brigadePOI->id, 2u);
    // The region comes back through its saved id and the object through the lookup, so the loaded
    // point refers to the same live brigade and region.
    EXPECT_EQ(brigadePOI->region, At(1, 1));
    EXPECT_TRUE(loaded->FindPOIById(1)->isVolatile);
    EXPECT_FALSE(loaded->FindPOIById(3)->HasObject()) << "objid 0 is a bare position";
    // Reserving an id that a loaded point already holds must fail, which shows that loading
    // claimed it and that new points cannot be given it.
    EXPECT_EQ(Raised([&] { other.ReserveId(3); }), "Faction id collision") << "the saved ids are the faction's";
    EXPECT_TRUE(loaded->GetRegions().empty()) << "regions grow again from the seeds";
    RV3XMLTree again(L"aigoal");
    loaded->SavePOIs(again);
    const auto points = [](const std::string& s) { return s.substr(0, s.find("<region>")); };
    EXPECT_EQ(points(Text(again)), points(text));
    EXPECT_TRUE(logged.empty());
    faction.GetGoals().Clear();
    other.GetGoals().Clear();
}

// Damage is graded: unknown user data is logged and skipped, while a missing region or object
// throws and ends the load.
TEST_F(AIPointOfInterestTest, ASavedPointNamesARegionAndALiveObjectOrStopsTheLoad) {
    std::vector<std::string> logged;
    KVAISavedLookups lookups{[&](int32_t id) { return session.game.GetRegionById(id); },
                             [&](uint32_t id) { return session.game.FindCmdObject(id); },
                             [&](const std::string& line) { logged.push_back(line); }};
    // Wraps a fragment in a root element, so each case spells out only the part that matters to
    // it.
    const auto point = [](const std::string& body) {
        auto tree = std::make_unique<RV3XMLTree>();
        tree->LoadTextFromMemory("<aigoal>" + body + "</aigoal>");
        return tree;
    };
    {
        // An objid of 0 means no object, so no lookup can fail here and the only complaint is
        // about the user data.
        auto tree = point("<poi id=\"7\"><pos>1 2</pos><region>1000</region><objid>0</objid>"
                          "<userdata datatype=\"unknown\"/></poi>");
        goal->LoadPOIs(*tree, lookups);
        EXPECT_EQ(goal->FindPOIById(7)->position, RV3Vector(1.0f, 2.0f));
        EXPECT_EQ(logged, (std::vector<std::string>{"Unable to load POI user data. Data type not found: unknown."}));
    }
    EXPECT_EQ(Raised([&] { goal->LoadPOIs(*point("<poi id=\"8\"><pos>1 2</pos><region>4242</region></poi>"), lookups); }),
              "Error loading ai POI. Region not found. (4242)");
    // The region exists in this case, so the load gets past it and stops at the object.
    EXPECT_EQ(Raised([&] {
                  goal->LoadPOIs(*point("<poi id=\"8\"><pos>1 2</pos><region>1000</region><objid>99</objid></poi>"),
                                 lookups);
              }),
              "Error loading ai POI. Object not found. (99)");
    EXPECT_EQ(Raised([&] { KVAIRegion::ReadRegion(*point("<id>4242</id>"), lookups.region); }),
              "Error loading KVAIRegion: Region '4242' does not exist.");
    EXPECT_EQ(KVAIRegion::ReadRegion(*point("<id>1009</id>"), lookups.region), At(1, 1));
}

// Cargo piles are never saved: a goal's point on one must not make the saved game unloadable.
TEST_F(AIPointOfInterestTest, APointOnACargoPileIsLeftOutOfTheSaveWhichStillLoads) {
    // The pile needs a region of its own, because a point cannot be made for an object without
    // one.
    kvworldtest::TestPileType pileType;
    auto* pile = new KVEntityCargoPile(&pileType, &session.app);
    const auto listed = session.game.AddCargoPile(pile);
    pile->SetPlacement(RV3Vector(2.0f, 2.0f), 0.0f);
    pile->SetPathRegion(At(0, 0));
    kvticktest::TickBrigade& brigade = Brigade({4.0f, 4.0f});
    // Both objects get a point, so the save has one to leave out and one to keep.
    goal->AddObjectPOI(KVCmdObject::Ref(listed), false);
    goal->AddObjectPOI(Ref(brigade), false);
    ASSERT_EQ(goal->GetPOIs().Size(), 2u);
    RV3XMLTree saved(L"aigoal");
    goal->SavePOIs(saved);
    faction.GetGoals().Clear();
    session.game.GetCargoPiles().Erase(listed);  // a loaded game holds no pile of the saved one

    // No log callback is supplied, in keeping with a load that is expected to have nothing to
    // report.
    KVAISavedLookups lookups{[&](int32_t id) { return session.game.GetRegionById(id); },
                             [&](uint32_t id) { return session.game.FindCmdObject(id); }, nullptr};
    kvworldtest::TestFaction other{&type};
    other.SetPlanManager(&plans);
    other.SetAISession(&session.game.GetAISession());
    auto* loaded = new WatchGoal(&other);
    loaded->LoadPOIs(saved, lookups);
    // Only the brigade's point comes back. Had the pile's point been written, its object could not
    // be found and the load would have thrown.
    ASSERT_EQ(loaded->GetPOIs().Size(), 1u) << kvaipoitest::Text(saved);
    EXPECT_TRUE(loaded->FindPOI(brigade.GetID()).IsValid());
    other.GetGoals().Clear();
}

namespace kvaipoitest {

// Holds copies of what a debug call wrote, cut to the counts it reported, so that tests can
// compare whole lists.
struct Drawn {
    std::vector<std::string>              texts;
    std::vector<std::array<float, 3>>     positions;
    std::vector<KVDebugLineVertex>        vertices;
};

using DebugOperation = void (KVAIGoal::*)(KVDebugLabel*&, uint32_t&, KVDebugLineVertex*&, uint32_t&, KVDebugRoom);

// Runs one of the goal's debug functions on buffers sized for the given room. The function
// advances both cursors and counts up, and the two must agree: one label per count, two vertices
// per segment.
Drawn Draw(KVAIGoal& goal, DebugOperation operation, KVDebugRoom room) {
    // One label and one segment more than the room allows are allocated, so the buffers are not
    // empty even when the room is zero.
    std::vector<KVDebugLabel> labels(room.labels + 1);
    std::vector<KVDebugLineVertex> lines(2 * room.segments + 2);
    KVDebugLabel* labelCursor = labels.data();
    KVDebugLineVertex* lineCursor = lines.data();
    uint32_t labelCount = 0, segmentCount = 0;
    (goal.*operation)(labelCursor, labelCount, lineCursor, segmentCount, room);
    EXPECT_EQ(labelCursor - labels.data(), static_cast<std::ptrdiff_t>(labelCount));
    EXPECT_EQ(lineCursor - lines.data(), static_cast<std::ptrdiff_t>(2 * segmentCount));
    Drawn drawn;
    for (uint32_t i = 0; i < labelCount; ++i) {
        drawn.texts.push_back(labels[i].text);
        drawn.positions.push_back(labels[i].position);
    }
    drawn.vertices.assign(lines.begin(), lines.begin() + 2 * segmentCount);
    return drawn;
}

}  // namespace kvaipoitest

TEST_F(AIPointOfInterestTest, TheDebugLayersLabelThePointsAndRegionsInViewWithTheirRoutes) {
    KVWorldContext& world = session.game;
    const POIRef a = goal->AddPositionPOI({1.0f, 1.0f}, At(0, 0), false);
    const POIRef b = goal->AddPositionPOI({1.0f, 7.0f}, At(0, 2), false);
    // Both kinds of route from a to b are computed first, since the labels expected below show one
    // of each with its length of 6.
    ASSERT_EQ(a->FindRoute(b, false)->CalcRoute(world, 1), 1);
    ASSERT_EQ(a->FindRoute(b, true)->CalcRoute(world, 2), 2);
    goal->AddRegion(At(0, 0));
    goal->UpdateRegions(0.0f);
    const KVDebugRoom room{8, 8};
    EXPECT_TRUE(Draw(*goal, &KVAIGoal::GetDebugLabels, room).texts.empty()) << "no scene draws the world";
    EXPECT_TRUE(Draw(*goal, &KVAIGoal::GetDebugRegionLabels, room).texts.empty());

    kvworldtest::StandInView view;
    view.shown = {1.0f, 1.0f};
    // The reach of 3 around (1, 1) takes in a and its region but not b. The routes to b are still
    // labelled, because they are drawn at the point they start from.
    view.reach = 3.0f;  // b, 6 away, is out of view
    session.game.SetWorldView(&view);
    const Drawn drawn = Draw(*goal, &KVAIGoal::GetDebugLabels, room);
    EXPECT_EQ(drawn.texts, (std::vector<std::string>{"POI:1 (0)", "RT:2 6.00 (St)", "RT:2 6.00 (Pa)"}));
    // Heights are sampled from the terrain at each label's own place: at the point itself and 1.5
    // further along map y, where the route labels stand.
    const float here = session.game.GetTerrainHeight(1.0f, 1.0f), ahead = session.game.GetTerrainHeight(1.0f, 2.5f);
    // Map y first, map x last; the route labels 1.5 along the start direction (0, 1).
    EXPECT_EQ(drawn.positions[0], (std::array<float, 3>{1.0f, here + 1.0f, 1.0f}));
    EXPECT_EQ(drawn.positions[1], (std::array<float, 3>{2.5f, ahead, 1.0f}));
    ASSERT_EQ(drawn.vertices.size(), 4u) << "a line to each route's label";
    // Lines start 0.1 above the terrain at the point and end at the route's label, so x, which
    // carries map y, runs from 1 to 2.5.
    EXPECT_FLOAT_EQ(drawn.vertices[0].y, here + 0.1f);
    EXPECT_FLOAT_EQ(drawn.vertices[1].x, 2.5f);
    EXPECT_EQ(drawn.vertices[1].colour, 0xFFFFFFFFu);

    // Three labels want to be drawn and only two fit, with no room at all for lines. The labels
    // are cut off and the lines left out without running past the buffers.
    const Drawn crowded = Draw(*goal, &KVAIGoal::GetDebugLabels, {2, 0});
    EXPECT_EQ(crowded.texts.size(), 2u) << "what the store still takes, no more";
    EXPECT_TRUE(crowded.vertices.empty());

    const Drawn regions = Draw(*goal, &KVAIGoal::GetDebugRegionLabels, room);
    EXPECT_EQ(regions.texts, (std::vector<std::string>{"R:" + std::to_string(At(0, 0)->GetId())}));
    const RV3Vector centre = At(0, 0)->GetCentre();
    EXPECT_EQ(regions.positions[0],
              (std::array<float, 3>{centre.y, session.game.GetTerrainHeight(centre.x, centre.y) + 0.25f, centre.x}));
    // With the view moved to (30, 30) the region near the origin is out of reach and loses its
    // label.
    view.shown = {30.0f, 30.0f};
    EXPECT_TRUE(Draw(*goal, &KVAIGoal::GetDebugRegionLabels, room).texts.empty());
    // The view is a local of this test and the session outlives it, so the session must let go of
    // it here.
    session.game.SetWorldView(nullptr);
}

// Two things count as a change after the given time: an object point added later, or a live
// brigade among the points whose own change time is later. Both comparisons are strict.
TEST_F(AIPointOfInterestTest, ChangesSinceATimeAreNewObjectPointsOrALiveBrigadeThatChangedLater) {
    session.game.SetGameDay(3.0f);
    kvticktest::TickBrigade& brigade = Brigade({4.0f, 4.0f});
    goal->AddObjectPOI(Ref(brigade), false);
    // The time recorded for the point is the game day at which it was added, here 3.
    ASSERT_FLOAT_EQ(goal->GetLastObjectPOITime(), 3.0f);
    EXPECT_TRUE(goal->HasPOIChangesSince(2.5f)) << "a point added after it";
    EXPECT_FALSE(goal->HasPOIChangesSince(3.0f));
    // The point is still dated 3, so for a question about 4 only the brigade's change at 5 can
    // give true.
    brigade.SetChangeTime(5.0f);
    EXPECT_TRUE(goal->HasPOIChangesSince(4.0f));
    EXPECT_FALSE(goal->HasPOIChangesSince(5.0f));
    Kill(brigade);
    EXPECT_FALSE(goal->HasPOIChangesSince(4.0f)) << "a dead brigade changes nothing";
}

namespace kvaipoitest {

// The goal's table of its points' objects against a walk of its list: the same points in the same
// order, each with its live object (and that object as a brigade), or none once it has died.
void ExpectTableFollowsList(KVAIGoal& goal, const char* when) {
    // Two parallel pairs of lists are built, one by walking the points and one from the table.
    // Comparing addresses in order catches missing, extra and swapped entries alike.
    std::vector<const KVAIPointOfInterest*> listed, tabled;
    std::vector<const KVCmdObject*>         listedObjects, tabledObjects;
    for (const KVAIPointOfInterest& poi : std::as_const(goal.GetPOIs())) {
        listed.push_back(&poi);
        // A point whose object has died stays in the list and must stay in the table, with null in
        // place of the object.
        listedObjects.push_back(poi.HasObject() ? poi.object.Get() : nullptr);
    }
    for (const KVAIGoal::POIObject& entry : goal.GetPOIObjects()) {
        tabled.push_back(entry.poi);
        tabledObjects.push_back(entry.object);
        // The table stores the brigade beside the object, so the stored pointer is checked against
        // a fresh conversion.
        EXPECT_EQ(entry.brigade, entry.object ? entry.object->ToBrigade() : nullptr) << when;
    }
    EXPECT_EQ(tabled, listed) << when;
    EXPECT_EQ(tabledObjects, listedObjects) << when;
}

}  // namespace kvaipoitest

// The table is compared after each kind of change, since additions, deletions, deaths and loading
// could each leave it out of step with the list.
TEST_F(AIPointOfInterestTest, TheTableOfThePointsObjectsFollowsTheListThroughDeletionsDeathsAndALoad) {
    kvticktest::TickBrigade& a = Brigade({4.0f, 4.0f});
    kvticktest::TickBrigade& b = Brigade({4.5f, 4.0f});
    kvticktest::TickBrigade& c = Brigade({5.0f, 4.0f});
    // Bare positions are mixed in with the brigades, so the table also has entries that never had
    // an object. The ids run from 1 to 5 in the order of filing.
    goal->AddPositionPOI({1.0f, 1.0f}, At(0, 0), false);
    const POIRef pa = goal->AddObjectPOI(Ref(a), false);
    const POIRef pb = goal->AddObjectPOI(Ref(b), false);
    goal->AddPositionPOI({7.0f, 1.5f}, At(2, 0), false);
    const POIRef pc = goal->AddObjectPOI(Ref(c), false);
    ExpectTableFollowsList(*goal, "filed");

    // Two deletions in the middle and one at the end before the table is read again, and a point
    // filed after them: the gaps close in the list's order.
    goal->GetPOIs().Erase(pb);
    goal->GetPOIs().Erase(goal->FindPOIById(1));
    goal->GetPOIs().Erase(pc);
    kvticktest::TickBrigade& d = Brigade({5.5f, 4.0f});
    goal->AddObjectPOI(Ref(d), false);
    ExpectTableFollowsList(*goal, "after deletions");

    Kill(a);
    // The death of the brigade does not remove its point; only the object in its entry turns to
    // null.
    ASSERT_TRUE(pa.IsValid());
    ExpectTableFollowsList(*goal, "after a death");
    // Dropping goes through KeepPOI instead of a direct erase, which gives the table a second way
    // of losing an entry.
    goal->dropped = {pa->id};
    goal->DropUnkeptPOIs();
    ExpectTableFollowsList(*goal, "after a drop");

    RV3XMLTree saved(L"aigoal");
    goal->SavePOIs(saved);
    KVAISavedLookups lookups{[&](int32_t id) { return session.game.GetRegionById(id); },
                             [&](uint32_t id) { return session.game.FindCmdObject(id); },
                             [](const std::string&) {}};
    kvworldtest::TestFaction other{&type};
    other.SetPlanManager(&plans);
    other.SetAISession(&session.game.GetAISession());
    auto* loaded = new WatchGoal(&other);
    loaded->LoadPOIs(saved, lookups);
    // One bare position and the point of d are left to be saved, so the loaded table has one entry
    // without an object and one with.
    ASSERT_EQ(loaded->GetPOIs().Size(), 2u);
    ExpectTableFollowsList(*loaded, "loaded");
    other.GetGoals().Clear();

    // A point of no goal follows its object on its own.
    KVAIPointOfInterest bare;
    // The object is assigned directly and no goal or table is involved, so HasObject has to work
    // from the point's own reference.
    bare.object = Ref(d);
    EXPECT_TRUE(bare.HasObject());
}
