// The plans of fixed shape a goal makes for a task force, on the synthetic session.
#include <gtest/gtest.h>

#include <deque>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "../../session/SyntheticSession.h"
#include "../../world/CmdObjectTestKinds.h"
#include "../AITestKinds.h"
#include "game/ai/KVAIForceDesc.h"
#include "game/ai/KVAIGoal.h"
#include "game/ai/KVAIPlan.h"
#include "game/ai/KVAIPlanManager.h"
#include "game/ai/KVAIPointOfInterest.h"
#include "game/ai/KVPOIRoute.h"
#include "game/cities/KVEntityFarm.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/factions/KVFactionTaskForce.h"
#include "game/nav/KVPathSearch.h"
#include "rv3/2d/RV3LineSegment.h"
#include "rv3/core/RV3Exception.h"

namespace kvplanmakertest {

using kvticktest::TickBrigade;
using POIRef = KVAIGoal::POIRef;
using Subclass = KVBrigadeType::Subclass;

// An answer of 0 leaves a plan waiting, so it stays as the goal built it. The plan manager is not
// updated in these tests either, which leaves each plan's shape to be read straight after it is
// made.
int32_t Unscored(KVAIPlan*) { return 0; }

// A brigade type whose role scores a test can set. The siege plans choose their brigades by these
// scores.
struct RoleType : kvticktest::TickBrigadeType {
    explicit RoleType(Subclass subclass = Subclass::None) : TickBrigadeType(subclass, 1.0f) {}
    // Returns the type itself, so a score can be set in the same expression that creates it. A
    // role outside the score table raises through at() instead of writing past its end.
    RoleType& Role(int32_t role, float value) {
        m_aiRoleScores.at(static_cast<std::size_t>(role)) = value;
        return *this;
    }
};

// KVWorldObject is a virtual base, so the most derived class has to construct it; that is why the
// app is passed both to it and to KindAnswers.
struct Farm : kvworldtest::KindAnswers<KVEntityFarm> {
    explicit Farm(RV3App* app) : KVWorldObject(app), KindAnswers<KVEntityFarm>(app) {}
    std::wstring GetKindName() const override { return L"farm"; }
};

// Faction 1's goal and task force on the land of 4 patches a side.
class PlanMakersTest : public testing::Test {
protected:
    // Water brigades count as side 1 of a force and land brigades as side 0, so ships must be
    // marked as water before anything of that type joins. The force gets its goal last, once both
    // exist.
    PlanMakersTest() {
        session.game.MakePathRegionGraph();
        ships.SetWater(true);
        faction.SetIndex(1);
        faction.SetPlanManager(&plans);
        faction.SetAISession(&session.game.GetAISession());
        goal = new kvaitest::KindGoal(&faction, KVAIGoal::kGoalOffense);
        force = faction.MakeTaskForce(L"", 0.0f, 0.0f);
        force->SetGoal(goal->GetSelf());
    }
    // The body of a destructor runs before the members go, so the task forces and the extra
    // objects are released while the session, the faction and the brigades they refer to are still
    // whole.
    ~PlanMakersTest() override {
        faction.GetTaskForces().Clear();
        extra.Clear();
    }

    // Puts a new brigade of faction 1 in the force, with full control of its unit count. The first
    // one to join a side becomes that side's front and later ones leave it alone, so the order of
    // Join calls decides who leads. The agent is read with back(), so the brigade has to be added
    // to the force first.
    TickBrigade& Join(kvticktest::TickBrigadeType& type, const RV3Vector& at, uint32_t units = 20) {
        TickBrigade& brigade = session.AddBrigade(type, at, 1);
        brigade.SetUnitCount(units);
        brigade.SetMorale(1.0f);
        force->AddBrigade(&brigade, 0);
        const int side = brigade.IsWaterUnit() ? 1 : 0;
        if (!force->GetFront(side).IsValid()) force->GetFront(side) = force->GetAgents(side).back();
        return brigade;
    }
    // Gives the goal's point of interest for an object, making one if there is none. The reference
    // to the object comes from the brigade itself, from its tracked self, or, failing both, from
    // the list of extra objects.
    POIRef Point(KVCmdObject& object) {
        KVCmdObject::Ref ref;
        if (auto* brigade = dynamic_cast<TickBrigade*>(&object)) ref = KVCmdObject::Ref(brigade->Self());
        else object.GetTrackedSelf(ref);
        // An object such as the farm may be known only through the list that holds it, so it has
        // to be in extra before Point is called. It is matched by address.
        if (!ref.IsValid())
            for (auto it = extra.Begin(); it.IsValid(); ++it)
                if (it.Get() == &object) ref = KVCmdObject::Ref(it);
        // Points are looked up by object ID, so an object needs its ID before this call. Reusing
        // the known point keeps a brigade that already is an agent from getting a second one.
        if (const POIRef known = goal->FindPOI(object.GetID()); known.IsValid()) return known;
        auto* poi = new KVAIPointOfInterest(goal, ref, object.GetPosition(), session.RegionUnder(object.GetPosition()), false);
        return goal->InsertPOI(poi, true);
    }
    // The plans queued since the last look, oldest first.
    std::vector<KVAIPlan*> Queued() {
        std::vector<KVAIPlan*> out;
        for (const auto& plan : goal->GetPendingPlans())
            if (plan.IsValid()) out.push_back(plan.Get());
        // Emptying the list makes the next call return new plans alone. The plan manager still
        // holds the plans, so the returned pointers stay usable.
        goal->GetPendingPlans().clear();
        return out;
    }
    static std::vector<KVAISubPlan*> Steps(KVAIPlan& plan) {
        std::vector<KVAISubPlan*> out;
        for (auto it = plan.GetSubPlans().Begin(); it.IsValid(); ++it) out.push_back(it.Get());
        return out;
    }

    // The brigade types are declared before the session, so they are destroyed after it and
    // outlive the brigades made from them.
    kvticktest::TickBrigadeType  soldiers;
    kvticktest::TickBrigadeType  ships;
    // A deque, because emplace_back on it does not move the elements already there; the tests keep
    // references to earlier types while adding more.
    std::deque<RoleType>         kinds;
    kvsynth::SyntheticSession    session{{.patches = 4, .factions = 3, .playerFaction = 0}};
    RV3PtrList<KVCmdObject>      extra;
    // Declared before the faction, which keeps a pointer to it, so that the manager is destroyed
    // later than the faction.
    KVAIPlanManager              plans{&session.app};
    kvworldtest::TestFactionType type{"athens"};
    kvworldtest::TestFaction     faction{&type};
    kvaitest::KindGoal*          goal = nullptr;
    KVAIGoal::TaskForceRef       force;
};

}  // namespace kvplanmakertest

using namespace kvplanmakertest;

TEST_F(PlanMakersTest, ANonCombatPlanAsksWithLowSuppliesBelowHalfTheRoom) {
    EXPECT_EQ(kvtest::RaisedBy([&] { goal->MakeNonCombatPlan(KVAIGoal::TaskForceRef(), POIRef(), 0, &Unscored); }),
              "Taskforce is invalid. Cannot make non-combat plan.");
    // The force is valid here but still empty, so it has no front to lead it. This check must come
    // before the first Join.
    EXPECT_EQ(kvtest::RaisedBy([&] { goal->MakeNonCombatPlan(force, POIRef(), 0, &Unscored); }),
              "Cannot make non-combat plan. Leader is not valid. Force Type: 0");
    TickBrigade& carriers = Join(soldiers, {5.3f, 5.3f});  // holds 50
    auto* farm = new Farm(&session.app);
    farm->AllocateID(KVWorldObject::kPlayIdAndMask, KVWorldObject::kPlayIdOrMask);
    extra.PushBack(farm);
    const POIRef target = Point(*farm);
    // A farm is only worth going to for supplies: the order comes with the low-supplies flag alone.
    const struct {
        float capacity;
        int   result;
    } cases[] = {{125.0f, 1}, {100.0f, 2}, {0.0f, 2}};
    // The brigade holds 50. With room for 125 it is at 0.4, below half, and the plan is made. With
    // room for 100 it is at exactly 0.5, which is not low, and a capacity of 0 does not count as
    // low either.
    for (const auto& c : cases) {
        carriers.capacity = c.capacity;
        EXPECT_EQ(goal->MakeNonCombatPlan(force, target, 0, &Unscored), c.result) << c.capacity;
    }
    // Three calls leave one plan: the two that answered 2 queued nothing.
    const std::vector<KVAIPlan*> made = Queued();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->GetName(), "movesupplyrange");
    EXPECT_EQ(made[0]->GetPlanType(), 3);
    ASSERT_EQ(Steps(*made[0]).size(), 1u);
    EXPECT_EQ(Steps(*made[0])[0]->spacing, 3.0f);
    EXPECT_EQ(Steps(*made[0])[0]->agents.size(), 1u);
}

TEST_F(PlanMakersTest, BoardingGivesEachLandBrigadeAFreeShipAndAGeneralShares) {
    kinds.emplace_back(Subclass::General);
    RoleType& generals = kinds.back();
    TickBrigade& first = Join(soldiers, {5.3f, 5.3f});
    TickBrigade& second = Join(soldiers, {6.3f, 5.3f});
    TickBrigade& laden = Join(ships, {30.3f, 5.3f});
    TickBrigade& cargo = session.AddBrigade(soldiers, {30.3f, 5.3f}, 1);
    cargo.SetUnitCount(20);
    // The cargo makes this ship unavailable. It is 25 from the first brigade and the empty one is
    // 27, so choosing by distance alone would pick the wrong ship.
    laden.AddContained(KVCmdObject::Ref(cargo.Self()));
    TickBrigade& near = Join(ships, {32.3f, 5.3f});
    // An answer of 2 does not mean that nothing was made. The plan for the first brigade is queued
    // all the same, and the second brigade is left without a step.
    EXPECT_EQ(goal->MakeBoardingPlan(force, 0, &Unscored, 7), 2) << "one free ship for two";
    std::vector<KVAIPlan*> made = Queued();
    ASSERT_EQ(made.size(), 1u);
    std::vector<KVAISubPlan*> steps = Steps(*made[0]);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0]->GetFrontBrigade(), &first);
    EXPECT_EQ(steps[0]->target->object.Get(), &near) << "not the laden ship";
    EXPECT_EQ(steps[0]->spacing, 12.0f);
    EXPECT_EQ(made[0]->GetName(), "boarding");
    EXPECT_EQ(made[0]->GetPlanType(), 7);
    (void)second;

    // Led by a general, both go aboard the one ship.
    faction.GetTaskForces().Clear();
    // The new force starts without a goal and without agents. The ships of the first part still
    // exist in the session but do not belong to it, so they are not candidates below.
    force = faction.MakeTaskForce(L"", 0.0f, 0.0f);
    force->SetGoal(goal->GetSelf());
    // The general joins first and thereby becomes the front, which is what lets the others share
    // its ship.
    TickBrigade& general = Join(generals, {5.3f, 9.3f});
    TickBrigade& men = Join(soldiers, {6.3f, 9.3f});
    TickBrigade& ship = Join(ships, {30.3f, 9.3f});
    EXPECT_EQ(goal->MakeBoardingPlan(force, 0, &Unscored, 7), 1);
    made = Queued();
    ASSERT_EQ(made.size(), 1u);
    steps = Steps(*made[0]);
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0]->GetFrontBrigade(), &general);
    EXPECT_EQ(steps[1]->GetFrontBrigade(), &men);
    EXPECT_EQ(steps[0]->target->object.Get(), &ship);
    EXPECT_EQ(steps[1]->target->object.Get(), &ship);
}

TEST_F(PlanMakersTest, AnEnterPlanSendsEachAgentWhenTheForceIsNotFartherThan10) {
    TickBrigade& target = session.AddBrigade(soldiers, {20.3f, 20.3f}, 1);
    const POIRef into = Point(target);
    // The approach point is used as an offset from the target's position, so the entry is the sum
    // of the two.
    const RV3Vector approach = target.GetApproachPoint(force->GetPosition(0), nullptr, false);
    const RV3Vector entry(target.GetPosition().x + approach.x, target.GetPosition().y + approach.y);
    // The first brigade stands exactly 10 from the entry. The second is the root of 100 + 9, about
    // 10.44, away in both halves of the test, so its distance is not the one that decides.
    Join(soldiers, {entry.x - 10.0f, entry.y});
    Join(soldiers, {entry.x - 10.0f, entry.y - 3.0f});
    KVAIGoal::PlanRef out;
    EXPECT_EQ(goal->MakeEnterPlan(out, force, into, 0, &Unscored, 4), 1);
    ASSERT_TRUE(out.IsValid());
    EXPECT_EQ(Steps(*out).size(), 2u) << "exactly 10 away: each agent on its own";
    EXPECT_EQ(out->GetName(), "enter");

    // Moving the first brigade by 0.01 is enough to pass the limit: at 10 the agents get a step
    // each, at 10.01 they share one.
    static_cast<TickBrigade*>(force->GetBrigades(0).front().Get())->Stand(RV3Vector(entry.x - 10.01f, entry.y),
                                                                           RV3Vector(0.0f, 1.0f));
    EXPECT_EQ(goal->MakeEnterPlan(out, force, into, 0, &Unscored, 4), 1);
    ASSERT_EQ(Steps(*out).size(), 1u) << "farther: the group together";
    EXPECT_EQ(Steps(*out)[0]->agents.size(), 2u);
}

TEST_F(PlanMakersTest, LandingWithoutShipsIsNotPossible) {
    Join(soldiers, {5.3f, 5.3f});
    // The force has a land brigade and no agents on side 1, so there is nothing to land with: the
    // answer is 2 and no plan is queued.
    EXPECT_EQ(goal->MakeLandingPlans(force, {30.0f, 5.0f}, session.RegionUnder({30.0f, 5.0f}), 0, &Unscored, 5), 2);
    EXPECT_TRUE(Queued().empty());
}

TEST_F(PlanMakersTest, ASiegeLineTakesTheLowestScoredBrigadesThatFitItsLength) {
    kvsynth::City& city = *session.cities[0];
    city.SetOwnFaction(2);
    city.SetPathRegion(session.RegionUnder(city.at));
    // The test keeps ownership of the line and hands the row a plain pointer, so the line has to
    // live as long as the plans are being made.
    auto line = std::make_unique<RV3LineSegment>();
    line->SetPoints(city.at.x - 5.0f, city.at.y + 4.0f, city.at.x + 5.0f, city.at.y + 4.0f);  // 10 long
    TickBrigade& row = session.AddBrigade(soldiers, city.at, 1);
    row.MakeSiegeDummy(city.at, session.RegionUnder(city.at), 1, line.get());
    city.AddContained(KVCmdObject::Ref(row.Self()));
    const POIRef target = Point(city);

    kinds.emplace_back();
    RoleType& high = kinds.back().Role(KVAIForceDesc::kSieger, 5.0f);
    kinds.emplace_back();
    RoleType& low = kinds.back().Role(KVAIForceDesc::kSieger, 1.0f);
    std::vector<TickBrigade*> men;
    // The high scorer joins first and so leads the force, yet it is left out below: leading gives
    // no place in the row.
    men.push_back(&Join(high, {5.3f, 5.3f}, 40));
    // Each brigade of 40 takes 2.4 of the line. Four take 9.6 of the 10; a fifth would need 12, so
    // the last of these five is left out too.
    for (int i = 0; i < 5; ++i) men.push_back(&Join(low, {6.3f + static_cast<float>(i), 5.3f}, 40));
    EXPECT_FLOAT_EQ(men[1]->GetSiegeWidth(), 2.4f);
    // This brigade does not join the force and serves only to check the width. In proportion to 40
    // units taking 2.4, its 10 would take 0.6, but the width does not go below 1.2.
    TickBrigade& few = session.AddBrigade(low, {5.3f, 9.3f}, 1);
    few.SetUnitCount(10);
    EXPECT_FLOAT_EQ(few.GetSiegeWidth(), 1.2f) << "fewer than 20 units still take 1.2";

    KVAIGoal::PlanRef out;
    EXPECT_EQ(goal->MakeSiegePlans(out, force, target, "siege", KVAIGoal::kPlanNoApproach, &Unscored, 6), 1);
    ASSERT_TRUE(out.IsValid());
    // The name passed in is the ending: the plan puts "target" before it, or "move to" when the
    // force has to approach first.
    EXPECT_EQ(out->GetName(), "target siege");
    const std::vector<KVAISubPlan*> steps = Steps(*out);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0]->GetFrontBrigade(), &row);
    std::vector<const KVBrigade*> joined;
    for (const POIRef& agent : steps[0]->agents) joined.push_back(agent->GetBrigade());
    EXPECT_EQ(joined, (std::vector<const KVBrigade*>{men[1], men[2], men[3], men[4]}))
        << "four of 2.4 on 10, the lowest scores first, in the agents' order";

    // Nobody to put in the row.
    faction.GetTaskForces().Clear();
    force = faction.MakeTaskForce(L"", 0.0f, 0.0f);
    force->SetGoal(goal->GetSelf());
    EXPECT_EQ(goal->MakeSiegePlans(out, force, target, "siege", KVAIGoal::kPlanNoApproach, &Unscored, 6), 2);
}

TEST_F(PlanMakersTest, BoardingTakesTheFirstOfTwoShipsAsNearAndTheShipOfTheSamePlaceAtOnce) {
    TickBrigade& men = Join(soldiers, {10.3f, 5.3f});
    TickBrigade& east = Join(ships, {14.3f, 5.3f});
    // Both ships are 4 from the men, one to each side. A later ship has to be nearer, not merely
    // as near, to replace the one found first.
    Join(ships, {6.3f, 5.3f});  // as near, listed later
    EXPECT_EQ(goal->MakeBoardingPlan(force, 0, &Unscored, 7), 1);
    std::vector<KVAIPlan*> made = Queued();
    ASSERT_EQ(made.size(), 1u);
    ASSERT_EQ(Steps(*made[0]).size(), 1u);
    EXPECT_EQ(Steps(*made[0])[0]->target->object.Get(), &east);

    // In a city with a ship of its own: that ship, however far the others' centres.
    kvsynth::City& port = *session.cities[1];
    // This ship is both the farthest and the last listed, so neither distance nor order could
    // select it; being in the same city as the men does.
    TickBrigade& docked = Join(ships, {40.3f, 40.3f});
    port.AddContained(KVCmdObject::Ref(docked.Self()));
    port.AddContained(KVCmdObject::Ref(men.Self()));
    EXPECT_EQ(goal->MakeBoardingPlan(force, 0, &Unscored, 7), 1);
    made = Queued();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(Steps(*made[0])[0]->target->object.Get(), &docked);
}

TEST_F(PlanMakersTest, AForceMoreThan15AlongItsRouteFromTheCityFirstMovesTo10ShortOfIt) {
    kvsynth::City& city = *session.cities[0];
    city.SetOwnFaction(2);
    city.SetPathRegion(session.RegionUnder(city.at));
    auto line = std::make_unique<RV3LineSegment>();
    line->SetPoints(city.at.x - 5.0f, city.at.y + 4.0f, city.at.x + 5.0f, city.at.y + 4.0f);
    TickBrigade& row = session.AddBrigade(soldiers, city.at, 1);
    row.MakeSiegeDummy(city.at, session.RegionUnder(city.at), 1, line.get());
    city.AddContained(KVCmdObject::Ref(row.Self()));
    const POIRef target = Point(city);
    kinds.emplace_back();
    RoleType& men = kinds.back().Role(KVAIForceDesc::kSieger, 1.0f);
    TickBrigade& lead = Join(men, {5.3f, 5.3f});
    Join(men, {6.3f, 5.3f});

    // The front's route has found a straight path east; its length is what the test says.
    KVPOIRoute* route = force->GetFront(0)->FindRoute(target, false);
    ASSERT_NE(route, nullptr);
    KVPathSearch found(nullptr);
    found.state = KVPathSearch::kFinished;
    found.start = lead.GetPosition();
    found.goal = RV3Vector(lead.GetPosition().x + 15.5f, lead.GetPosition().y);
    // The search lives on the stack and the route will point to it. The added reference stands for
    // the route's hold on it.
    found.AddReference();
    route->pathRequest = &found;
    struct Case {
        float       length;
        std::string plan;
    };
    // At exactly 15 the force goes straight to the siege; only a longer route calls for the move
    // first.
    for (const Case& c : {Case{15.0f, "target siege"}, Case{15.5f, "move to siege"}}) {
        SCOPED_TRACE(c.length);
        route->state = KVPOIRoute::kNone;
        // Only the stated length changes between the cases. The path itself runs 15.5 east both
        // times.
        route->length = c.length;
        KVAIGoal::PlanRef out;
        ASSERT_EQ(goal->MakeSiegePlans(out, force, target, "siege", 0, &Unscored, 6), 1);
        ASSERT_TRUE(out.IsValid());
        EXPECT_EQ(out->GetName(), c.plan);
        const std::vector<KVAISubPlan*> steps = Steps(*out);
        ASSERT_EQ(steps.size(), 1u);
        if (c.plan == "move to siege") {
            EXPECT_EQ(steps[0]->GetFrontBrigade(), &lead);
            EXPECT_EQ(steps[0]->agents.size(), 2u);
            // The path is 15.5 long, and stopping 10 before its end leaves 5.5 to walk from the
            // lead's position.
            EXPECT_NEAR(steps[0]->target->position.x, lead.GetPosition().x + 5.5f, 1e-4f) << "10 short of the end";
            EXPECT_NEAR(steps[0]->target->position.y, lead.GetPosition().y, 1e-4f);
            ASSERT_NE(steps[0]->command, nullptr);
            EXPECT_EQ(steps[0]->command->GetCommandKind(), KVEntityCommandType::kMove);
        } else {
            EXPECT_EQ(steps[0]->GetFrontBrigade(), &row) << "straight into the row";
        }
        Queued();
    }
    // The route must let go of the search before it goes out of scope, or it would keep a pointer
    // to a dead object.
    route->ReleaseRequest();
}

TEST_F(PlanMakersTest, ShipsLandOnePerShoreSpotAndRaiseWhenTheirAgentsDoNotMatchTheSpots) {
    // The shore column, land and water, lies west of the open sea.
    const uint32_t column = session.SeaColumn() - 1;
    KVPathRegion* shore = session.RegionAt(column, 1);
    const float side = session.RegionSide();
    // Adding 0.5 to a column or row index gives the middle of that region. The landing is in the
    // middle of the shore region, and the ships start one column further east in the same row.
    const RV3Vector landing(side * (static_cast<float>(column) + 0.5f), side * 1.5f);
    const RV3Vector sea(side * (static_cast<float>(column) + 1.5f), side * 1.5f);
    Join(ships, sea);
    Join(ships, {sea.x, sea.y + 3.0f});
    EXPECT_EQ(goal->MakeLandingPlans(force, landing, shore, 0, &Unscored, 5), 1);
    std::vector<KVAIPlan*> made = Queued();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->GetName(), "landing");
    const std::vector<KVAISubPlan*> steps = Steps(*made[0]);
    ASSERT_EQ(steps.size(), 2u) << "a step for each ship";
    for (const KVAISubPlan* step : steps) {
        ASSERT_NE(step->command, nullptr);
        EXPECT_EQ(step->command->GetCommandKind(), KVEntityCommandType::kMove);
    }
    EXPECT_NE(steps[0]->target->position.y, steps[1]->target->position.y) << "apart along the shore";

    // Two ships under one agent: two spots for one agent.
    force->GetAgents(1).pop_back();
    EXPECT_EQ(kvtest::RaisedBy([&] { goal->MakeLandingPlans(force, landing, shore, 0, &Unscored, 5); }),
              "Error making landing plans. Number of positions doesn't match the number of brigade pois.");
    // The mismatch is raised before anything reaches the goal's queue, so no half-made landing is
    // left behind.
    EXPECT_TRUE(Queued().empty());
}
