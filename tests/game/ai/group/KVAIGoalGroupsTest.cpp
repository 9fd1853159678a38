// Who fronts a plan step's group, how the group is formed, and how a chosen plan is carried out,
// on the synthetic session.
#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "../../session/SyntheticSession.h"
#include "../../world/CmdObjectTestKinds.h"
#include "../AITestKinds.h"
#include "game/ai/KVAIGoal.h"
#include "game/ai/KVAIPlan.h"
#include "game/ai/KVAIPlanManager.h"
#include "game/ai/KVAIPointOfInterest.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/factions/KVFactionTaskForce.h"
#include "game/world/KVTarget.h"
#include "rv3/core/RV3Exception.h"

namespace kvaigrouptest {

using kvticktest::TickBrigade;
using POIRef = KVAIGoal::POIRef;

struct Plan : KVAIPlan {
    explicit Plan(const GoalRef& goal) : KVAIPlan(nullptr, goal, "test", 1) {}
    void GetDebugLabels(KVDebugLabel*&, uint32_t&, uint32_t) override {}
    void DrawDebug(KVDebugLineVertex*&, uint32_t&, uint32_t) override {}
};

// Faction 1's goal on the land of 4 patches a side; brigades stand away from region edges.
class AIGroupTest : public testing::Test {
protected:
    AIGroupTest() {
        session.game.MakePathRegionGraph();
        ships.SetWater(true);
        faction.SetIndex(1);
        faction.SetPlanManager(&plans);
        goal = new kvaitest::KindGoal(&faction, KVAIGoal::kGoalRaid);
        for (kvsynth::City* city : session.cities) city->SetPathRegion(session.RegionUnder(city->at));
    }
    ~AIGroupTest() override { faction.GetTaskForces().Clear(); }

    TickBrigade& Brigade(kvticktest::TickBrigadeType& type, const RV3Vector& at, int32_t owner = 1) {
        TickBrigade& brigade = session.AddBrigade(type, at, owner);
        brigade.SetUnitCount(20);
        brigade.SetMorale(1.0f);
        return brigade;
    }
    POIRef Point(KVCmdObject& object) {
        KVCmdObject::Ref ref;
        if (auto* brigade = dynamic_cast<TickBrigade*>(&object)) ref = KVCmdObject::Ref(brigade->Self());
        else object.GetTrackedSelf(ref);
        return goal->AddObjectPOI(ref, false);
    }
    std::unique_ptr<KVEntityCommand> Command(const char* name, KVCmdObject& at) {
        KVCmdObject::Ref ref;
        if (auto* brigade = dynamic_cast<TickBrigade*>(&at)) ref = KVCmdObject::Ref(brigade->Self());
        else at.GetTrackedSelf(ref);
        return KVEntityCommand::Create(session.registry, name, KVTarget(ref));
    }
    POIRef Preview(const std::list<POIRef>& agents, const RV3Vector& at, const POIRef& front = POIRef()) {
        POIRef out;
        const POIRef answer = goal->PreviewGroup(out, agents, at, front);
        EXPECT_EQ(answer.Get(), out.Get());
        return answer;
    }
    template <class F>
    static std::string Raised(F&& f) {
        try {
            f();
        } catch (const RV3Exception& e) {
            return e.what();
        }
        return "(nothing raised)";
    }

    kvaitest::AIProcessState     state;
    kvticktest::TickBrigadeType  soldiers;
    kvticktest::TickBrigadeType  ships;
    kvsynth::SyntheticSession    session{{.patches = 4, .factions = 3, .playerFaction = 0}};
    KVAIPlanManager              plans{&session.app};
    kvworldtest::TestFactionType type{"athens"};
    kvworldtest::TestFaction     faction{&type};
    kvaitest::KindGoal*          goal = nullptr;
};

}  // namespace kvaigrouptest

using namespace kvaigrouptest;

TEST_F(AIGroupTest, APreviewFrontsTheAgentsWithWhatHoldsOrLeadsThemAllOrAPlaceThatSuitsThem) {
    TickBrigade& a = Brigade(soldiers, {5.3f, 5.3f});
    TickBrigade& b = Brigade(soldiers, {5.6f, 7.7f});
    const POIRef pa = Point(a), pb = Point(b);
    const RV3Vector open(20.3f, 20.3f);

    const POIRef given = Point(b);
    EXPECT_EQ(Preview({pa, pb}, open, given).Get(), given.Get()) << "a live front";
    KVPathRegion* blockedRegion = session.RegionUnder({30.3f, 30.3f});
    blockedRegion->SetFlags(KVPathRegion::kLand | KVPathRegion::kBlocked);
    EXPECT_EQ(Preview({pa}, {30.3f, 30.3f}).Get(), pa.Get()) << "one agent, wherever";
    EXPECT_EQ(Raised([&] { Preview({}, open); }), "Error previewing AI group. No agents defined.");

    const POIRef there = Preview({pa, pb}, open);
    EXPECT_FALSE(there->HasObject());
    EXPECT_EQ(there->position.x, open.x) << "the position, in a region that suits";
    EXPECT_TRUE(there->isVolatile);

    // The position in a city region: the first agent's place that suits.
    KVPathRegion* cityRegion = session.RegionUnder({20.3f, 31.3f});
    cityRegion->SetFlags(KVPathRegion::kLand | KVPathRegion::kCity);
    const POIRef first = Preview({pa, pb}, {20.3f, 31.3f});
    EXPECT_EQ(first->position.x, 5.3f);
    EXPECT_EQ(first->position.y, 5.3f);
    // Nowhere suits.
    session.RegionUnder(a.GetPosition())->SetFlags(KVPathRegion::kLand | KVPathRegion::kBlocked);
    session.RegionUnder(b.GetPosition())->SetFlags(KVPathRegion::kLand | KVPathRegion::kBlocked);
    EXPECT_EQ(Raised([&] { Preview({pa, pb}, {20.3f, 31.3f}); }).rfind("Error previewing group. No valid positions could be found. \n(20.30, 31.30) ", 0),
              0u);
}

TEST_F(AIGroupTest, APreviewFrontsBrigadesInOneCityWithTheCityAndAboardOneShipWithTheShip) {
    kvsynth::City& city = *session.cities[1];
    TickBrigade& a = Brigade(soldiers, city.at);
    TickBrigade& b = Brigade(soldiers, city.at);
    city.AddContained(KVCmdObject::Ref(a.Self()));
    city.AddContained(KVCmdObject::Ref(b.Self()));
    const RV3Vector open(20.3f, 20.3f);
    EXPECT_EQ(Preview({Point(a), Point(b)}, open)->object.Get(), &city);

    TickBrigade& ship = Brigade(ships, {40.3f, 5.3f});
    TickBrigade& c = Brigade(soldiers, {40.3f, 5.3f});
    TickBrigade& d = Brigade(soldiers, {40.3f, 5.3f});
    ship.AddContained(KVCmdObject::Ref(c.Self()));
    ship.AddContained(KVCmdObject::Ref(d.Self()));
    EXPECT_EQ(Preview({Point(c), Point(d)}, open)->object.Get(), &ship);
    EXPECT_EQ(Preview({Point(c), Point(a)}, open)->position.x, open.x) << "apart: the position";
}

TEST_F(AIGroupTest, APreviewFrontsAGroupWithItsLeaderOnlyWhenTheAgentsAreAllItLeads) {
    TickBrigade& leader = Brigade(soldiers, {5.3f, 5.3f});
    TickBrigade& a = Brigade(soldiers, {6.3f, 5.3f});
    TickBrigade& b = Brigade(soldiers, {7.3f, 5.3f});
    kvworldtest::LinkBrigades(leader, 3, a);
    kvworldtest::LinkBrigades(a, 3, b);
    ASSERT_EQ(a.GetGroupLeader(0), &leader);
    const RV3Vector open(20.3f, 20.3f);
    Point(leader);
    const POIRef pa = Point(a), pb = Point(b);
    EXPECT_EQ(Preview({pa, pb}, open)->object.Get(), &leader);
    TickBrigade& c = Brigade(soldiers, {8.3f, 5.3f});
    kvworldtest::LinkBrigades(b, 3, c);
    EXPECT_EQ(Preview({pa, pb}, open)->position.x, open.x) << "it leads another as well";
}

TEST_F(AIGroupTest, AGroupFormsUnderItsFrontBrigadeOrAsTheOneBrigadeAtAPlace) {
    TickBrigade& lead = Brigade(soldiers, {5.3f, 5.3f});
    TickBrigade& other = Brigade(soldiers, {6.3f, 5.3f});
    const POIRef pl = Point(lead), po = Point(other);
    POIRef out;
    EXPECT_EQ(Raised([&] { goal->ImplementGroup(out, pl, {pl, po}, 1.0f); })
                  .rfind("Error implementing AI group. Non-dummy leader (", 0),
              0u);
    EXPECT_FALSE(goal->ImplementGroup(out, POIRef(), {pl}, 1.0f).IsValid()) << "no front";
    other.SetUnitCount(0);
    EXPECT_FALSE(goal->ImplementGroup(out, pl, {po}, 1.0f).IsValid()) << "an agent that cannot act";
    other.SetUnitCount(20);

    // One brigade at a place: its own point, kept.
    const POIRef place = goal->AddPositionPOI({20.3f, 20.3f}, session.RegionUnder({20.3f, 20.3f}), true);
    const uint32_t brigades = session.game.GetBrigades().Size();
    const POIRef formed = goal->ImplementGroup(out, place, {po}, 1.0f);
    ASSERT_TRUE(formed.IsValid());
    EXPECT_EQ(formed->object.Get(), &other);
    EXPECT_FALSE(formed->isVolatile);
    EXPECT_EQ(session.game.GetBrigades().Size(), brigades) << "no dummy leader";
}

TEST_F(AIGroupTest, APlanGivesEachStepsCommandAndStopsAtAStepWhoseTargetIsGone) {
    TickBrigade& a = Brigade(soldiers, {5.3f, 5.3f});
    TickBrigade& b = Brigade(soldiers, {9.3f, 5.3f});
    TickBrigade& enemy = Brigade(soldiers, {20.3f, 5.3f}, 2);
    TickBrigade& gone = Brigade(soldiers, {20.3f, 9.3f}, 2);
    const POIRef pa = Point(a), pb = Point(b), pe = Point(enemy);
    POIRef pg = Point(gone);
    auto* plan = new Plan(goal->GetSelf());
    // Each step fronts its one brigade from a place: the group is that brigade.
    const POIRef here = goal->AddPositionPOI({5.3f, 7.3f}, session.RegionUnder({5.3f, 7.3f}), true);
    plan->AddSubPlan(new KVAISubPlan(here, {pa}, pe, Command("attack", enemy), false, 1.0f));
    plan->AddSubPlan(new KVAISubPlan(here, {pb}, pg, Command("attack", gone), false, 1.0f));
    const KVAIGoal::PlanRef ref = plans.AddPlan(plan, false);
    goal->GetPOIs().Erase(pg);
    EXPECT_EQ(goal->ImplementPlan(ref), 0);
    EXPECT_EQ(a.executed, (std::vector<std::string>{"attack"}));
    EXPECT_TRUE(b.executed.empty());
    EXPECT_TRUE(goal->GetImplementedPlans().empty());

    auto* whole = new Plan(goal->GetSelf());
    whole->AddSubPlan(new KVAISubPlan(here, {pb}, pe, Command("attack", enemy), false, 1.0f));
    const KVAIGoal::PlanRef wholeRef = plans.AddPlan(whole, false);
    EXPECT_EQ(goal->ImplementPlan(wholeRef), 1);
    EXPECT_EQ(b.executed, (std::vector<std::string>{"attack"}));
    ASSERT_EQ(goal->GetImplementedPlans().size(), 1u);
}

TEST_F(AIGroupTest, AJoiningStepMovesItsBrigadesIntoTheTargetsTaskForceWithTheirRoles) {
    TickBrigade& a = Brigade(soldiers, {5.3f, 5.3f});
    TickBrigade& host = Brigade(soldiers, {9.3f, 5.3f});
    a.SetTaskForce(KVFactionTaskForce::Ref(), 4);  // a role, in no task force
    auto* other = new kvaitest::KindGoal(&faction, KVAIGoal::kGoalDefend);
    auto theirs = faction.MakeTaskForceFromRefs(L"", {host.Self()}, 0.0f, 0.0f);
    theirs->SetGoal(other->GetSelf());
    const POIRef pa = Point(a);
    const POIRef here = goal->AddPositionPOI({5.3f, 7.3f}, session.RegionUnder({5.3f, 7.3f}), true);
    const auto join = [&] {
        auto* plan = new Plan(goal->GetSelf());
        plan->AddSubPlan(new KVAISubPlan(here, {pa}, Point(host), Command("joingoal", host), false, 1.0f));
        return goal->ImplementPlan(plans.AddPlan(plan, false));
    };
    EXPECT_EQ(join(), 1);
    EXPECT_EQ(a.GetTaskForce().Get(), theirs.Get());
    EXPECT_EQ(a.GetTaskForceRole(), 4) << "the role it held";
    EXPECT_EQ(theirs->GetBrigades(0).size(), 2u);
    EXPECT_TRUE(a.executed.empty()) << "no command given";
    EXPECT_TRUE(goal->GetImplementedPlans().empty());

    // A brigade that does not get out of its task force (this one only counts the attempt).
    TickBrigade& held = Brigade(soldiers, {5.3f, 9.3f});
    auto mine = faction.MakeTaskForceFromRefs(L"", {held.Self()}, 0.0f, 0.0f);
    mine->SetGoal(goal->GetSelf());
    auto* plan = new Plan(goal->GetSelf());
    plan->AddSubPlan(new KVAISubPlan(here, {goal->FindPOI(held.GetID())}, Point(host), Command("joingoal", host), false, 1.0f));
    const KVAIGoal::PlanRef ref = plans.AddPlan(plan, false);
    EXPECT_EQ(Raised([&] { goal->ImplementPlan(ref); }),
              "Error joining goal. Brigade (" + std::to_string(held.GetID()) + ") is still in taskforce (" +
                  std::to_string(mine->GetId()) + ", " + std::to_string(goal->GetId()) + ")");
}

TEST_F(AIGroupTest, AMoraleTestLooksPastADummyFront) {
    TickBrigade& dummy = Brigade(soldiers, {5.3f, 5.3f});
    dummy.SetDummy(true);
    dummy.SetMorale(0.0f);
    TickBrigade& a = Brigade(soldiers, {6.3f, 5.3f});
    TickBrigade& b = Brigade(soldiers, {7.3f, 5.3f});
    a.SetMorale(0.6f);
    b.SetMorale(0.4f);
    const POIRef pd = Point(dummy), pa = Point(a), pb = Point(b);
    const KVAISubPlan both(pd, {pa, pb}, pa, nullptr, false, 1.0f);
    EXPECT_FALSE(both.MoraleTest(0.5f, true));
    EXPECT_TRUE(both.MoraleTest(0.5f, false));
    const KVAISubPlan fit(pd, {pa}, pa, nullptr, false, 1.0f);
    EXPECT_TRUE(fit.MoraleTest(0.5f, true)) << "the dummy's 0 is not looked at";
    b.SetMorale(-1.0f);
    const KVAISubPlan low(pd, {pb}, pa, nullptr, false, 1.0f);
    EXPECT_TRUE(low.MoraleTest(0.0f, true)) << "morale is taken as 0 at least";
}
