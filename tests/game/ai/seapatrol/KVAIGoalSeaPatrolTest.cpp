// The sea patrol on the synthetic session (faction 1 watches a raid node; faction 0 is the
// player's): its start and end, the enemies it counts and how it answers them, its choice
// between plans, its saved form read back through a test's own dispatch, and its link to the
// defense manager.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../GoalSessionFixture.h"
#include "game/ai/KVAIGoalDefenseManager.h"
#include "game/ai/KVAIGoalSeaPatrol.h"
#include "game/ai/KVAIPlan.h"
#include "game/ai/KVAISession.h"
#include "game/routes/KVRaidNode.h"
#include "game/world/KVTuning.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/types/RV3BoundSerializerBase.h"
#include "rv3/types/RV3BuiltInSerializer.h"
#include "rv3/xml/RV3XMLTree.h"
#include "SavedText.h"

namespace kvseapatroltest {

using namespace kvgoaltest;
using Patrol = KVAIGoalSeaPatrol;

// Runs the call and returns the text of the RV3Exception it throws, or an empty string when
// nothing is thrown, so one comparison checks both that the call failed and why. An exception of
// another type passes through and fails the test.
std::string RaisedSPT(const std::function<void()>& call) {
    try {
        call();
    } catch (const RV3Exception& e) {
        return e.what();
    }
    return {};
}

// A raid node put in place by writing its members directly. The landing point and region are the
// node's own, so ships land exactly where it stands. KVWorldObject is a virtual base, which is why
// this class, being the most derived, has to construct it itself.
struct NodeSPT : KVRaidNode {
    NodeSPT(RV3App* app, RV3Vector at, KVPathRegion* region) : KVWorldObject(app), KVRaidNode(app) {
        m_position = at;
        m_region = region;
        m_landingPoint = at;
        m_landingRegion = region;
    }
};

// Holds one raid node and the latest patrol made for it. Both members are plain pointers that own
// nothing: once a test clears or erases the faction's goals, patrol must not be used until
// NewPatrol sets it again.
class SeaPatrolTest : public GoalSession {
protected:
    SeaPatrolTest() {
        // On the shore column, where ships land.
        const RV3Vector at(33.0f, 20.0f);
        auto* made = new NodeSPT(&session.app, at, session.RegionUnder(at));
        session.game.AddRaidNode(made);
        node = made;
    }
    // Brigades of the fixture hand out their own reference through Self, while other objects, such
    // as the raid node, fill one in through GetTrackedSelf. The cast picks the way, so callers can
    // pass either.
    static KVCmdObject::Ref RefOf(KVCmdObject& object) {
        if (auto* brigade = dynamic_cast<TickBrigade*>(&object)) return KVCmdObject::Ref(brigade->Self());
        KVCmdObject::Ref ref;
        object.GetTrackedSelf(ref);
        return ref;
    }
    // The patrol starts without a parent goal. Nothing here adds it to the faction, yet the first
    // test finds it in the faction's goal list, so that list is where a test has to remove it.
    Patrol& NewPatrol() {
        patrol = new Patrol(&faction, KVAIGoal::GoalRef(), RefOf(*node));
        return *patrol;
    }
    // A patrol whose task force holds the brigades.
    Patrol& Watching(const std::vector<TickBrigade*>& members) {
        NewPatrol();
        for (TickBrigade* b : members) patrol->AddBrigade(b, 0);
        return *patrol;
    }
    // Compares addresses, so it finds this very object and not one like it. The tests run
    // EvaluateThreats first, since the answer reflects the patrol's list of threats as it stands
    // at the call.
    bool Counted(const Patrol& goal, const KVCmdObject& object) const {
        for (const POIRef& poi : goal.GetThreatPOIs())
            if (poi->object.Get() == &object) return true;
        return false;
    }
    // Registers a plan and then sets its score by hand, so the choice between plans can be tested
    // with exact numbers and without running the scorer. The reference returned turns invalid when
    // the plan goes, which the replacement test relies on.
    KVAIGoal::PlanRef Plan(Patrol& goal, float score) {
        const KVAIGoal::PlanRef plan = plans.AddPlan(new KVAIPlan(&Patrol::ScorePlan, goal.GetSelf(), "watch", 0), false);
        plan->score = score;
        return plan;
    }

    NodeSPT* node = nullptr;
    Patrol*  patrol = nullptr;
};

}  // namespace kvseapatroltest

using namespace kvseapatroltest;

TEST_F(SeaPatrolTest, APatrolWaitsUntilStartedAndWithNoForceIsDoneWithinTwoUpdates) {
    Patrol& goal = NewPatrol();
    EXPECT_EQ(goal.GetGoalType(), 11);
    EXPECT_EQ(node->GetRaidGoal().Get(), &goal);
    ASSERT_TRUE(goal.GetNodePOI().IsValid());
    EXPECT_EQ(goal.GetNodePOI()->object.Get(), node);
    EXPECT_EQ(goal.GetReinforcementTarget().Get(), goal.GetNodePOI().Get());
    EXPECT_FALSE(goal.IsRunning());
    EXPECT_FALSE(goal.IsComplete());
    goal.Update(0.0f);
    EXPECT_EQ(goal.GetState(), Patrol::kIdle) << "idle until told to start";
    // ResetState is what takes the patrol out of idle; the update before it left the state
    // unchanged. With no brigade in its force, two more updates are enough to finish it.
    goal.ResetState();
    goal.Update(0.0f);
    goal.Update(0.0f);
    EXPECT_TRUE(goal.IsComplete());
    EXPECT_TRUE(goal.IsFinished());
    // The list erases by iterator, so the patrol has to be searched for. The loop must stop
    // straight after the erase, because the iterator no longer stands on an entry. From then on
    // goal is a dead reference, and the last check asks the node instead.
    for (auto it = faction.GetGoals().Begin(); it.IsValid(); ++it)
        if (&*it == &goal) {
            faction.GetGoals().Erase(it);
            break;
        }
    EXPECT_FALSE(node->GetRaidGoal().IsValid()) << "a patrol that goes frees its node";
}

TEST_F(SeaPatrolTest, TheWeightOfAnEnemyFallsWithItsDistance) {
    // With bounds 8 and 16 the middle is 12, which gives 0.5. The ends lie five steps of the
    // exponent from the middle: 1/(1+e^-5) is 0.9933 at 8, and 1/(1+e^5) is 0.0067 at 16.
    EXPECT_NEAR(Patrol::LogisticCurve(8.0f, 16.0f, 12.0f), 0.5f, 1e-6f);
    EXPECT_NEAR(Patrol::LogisticCurve(8.0f, 16.0f, 8.0f), 0.9933f, 1e-4f);
    EXPECT_NEAR(Patrol::LogisticCurve(8.0f, 16.0f, 16.0f), 0.0067f, 1e-4f);
    TickBrigade& ship = Brigade(soldiers, {30.0f, 20.0f});
    Patrol& goal = Watching({&ship});
    // Both enemies share the ship's column, on opposite sides: 36 - 20 = 16 and 20 - 5 = 15. With
    // the bounds used above the curve is still 0.0067 at 16, so leaving that enemy out does not
    // follow from the curve alone.
    TickBrigade& at16 = Brigade(soldiers, {30.0f, 36.0f}, 0);
    TickBrigade& at15 = Brigade(soldiers, {30.0f, 5.0f}, 0);
    Point(at16, goal);
    Point(at15, goal);
    goal.EvaluateThreats();
    EXPECT_FALSE(Counted(goal, at16)) << "16 away adds nothing";
    EXPECT_TRUE(Counted(goal, at15));
}

TEST_F(SeaPatrolTest, TheEnemiesItIgnores) {
    TickBrigade& ship = Brigade(soldiers, {30.0f, 20.0f});
    Patrol& goal = Watching({&ship});
    TickBrigade& carrier = Brigade(ships, {30.0f, 30.0f}, 0);
    const struct {
        std::function<void(TickBrigade&)> arrange;
        bool                              counted;
        const char*                       why;
    } cases[] = {
        {[](TickBrigade&) {}, true, "a fit enemy"},
        {[](TickBrigade& b) { b.SetMorale(0.1f); }, false, "morale 0.1"},
        {[](TickBrigade& b) { b.SetMorale(0.11f); }, true, "morale above 0.1"},
        {[](TickBrigade& b) { b.SetCaptive(Captive::Routing); }, false, "routing"},
        {[](TickBrigade& b) { b.SetCaptive(Captive::Surrendered); }, false, "surrendered"},
        {[](TickBrigade& b) { b.SetCaptive(Captive::Slave); }, false, "a slave"},
        {[](TickBrigade& b) { b.SetCaptive(Captive::Rebel); }, true, "a rebel"},
        {[&](TickBrigade& b) { b.SetContainerRef(RefOf(carrier)); }, false, "aboard a ship"},
        {[](TickBrigade& b) { b.SetOwnFaction(2); }, false, "at truce"},
    };
    // The truce is set before the loop but touches only the last case, the one that moves its
    // enemy to faction 2. The other enemies stay in faction 0.
    session.game.GetFactionRelation(1, 2).status = KVEntityFaction::FactionRelation::Status::Truce;
    for (const auto& c : cases) {
        // The enemy stands 26 - 20 = 6 from the ship, well inside the 15 that still counts, so
        // distance never decides a case and only the arranged state can.
        TickBrigade& foe = Brigade(soldiers, {30.0f, 26.0f}, 0);
        Point(foe, goal);
        // The state is changed after the enemy has its point of interest, so each case shows
        // EvaluateThreats judging the enemy as it is now, not as it was when the point was made.
        c.arrange(foe);
        goal.EvaluateThreats();
        EXPECT_EQ(Counted(goal, foe), c.counted) << c.why;
        // The new place is about 32 from the ship (25 across, 20 along), twice the distance at
        // which an enemy stops counting. Brigades outlive their case, so without this move an
        // earlier enemy would still be near the ship.
        foe.Stand(RV3Vector(5.0f, 40.0f), RV3Vector(0.0f, 1.0f));  // out of the next case
        foe.SetContainerRef(KVCmdObject::Ref());
    }
}

TEST_F(SeaPatrolTest, ItRetreatsWhenShortOfSuppliesOrOutmatchedAndEngagesWhenWeak) {
    const struct {
        float       supplies;
        int         enemies;
        bool        weak;
        int32_t     mode;
        bool        engage;
        const char* why;
    } cases[] = {
        {50.0f, 1, false, Patrol::kPatrolMode, true, "an even fight"},
        {1.0f, 1, false, Patrol::kRetreat, false, "a day of food"},
        {50.0f, 5, false, Patrol::kRetreat, false, "outmatched"},
        {1.0f, 1, true, Patrol::kPatrolMode, true, "a weak brigade fights instead"},
    };
    // Crews that eat a day's food of 1 between the 10 of them.
    KVTuning tuning = session.game.GetTuning();
    tuning.unitSupplyConsumption = 0.1f;
    session.game.SetTuning(tuning);
    Kind& eaters = kinds.emplace_back(lineType.get());
    eaters.SetConsumesSupplies(true);
    for (const auto& c : cases) {
        TickBrigade& ship = Brigade(eaters, {30.0f, 20.0f});
        ship.SetCargoAmount(KVCmdObject::kCargoSupplies, c.supplies);
        // The timer is all that separates the last row from the second. Both ships have 1 in
        // supplies, one day's food, so without it this ship would retreat as well.
        if (c.weak) ship.SetMeleeTimer(0.1f);
        Patrol& goal = Watching({&ship});
        std::vector<TickBrigade*> foes;
        for (int i = 0; i < c.enemies; ++i) {
            // The enemies stand in a row 0.5 apart, 4 away from the ship's line. The fifth is at x
            // 32, about 4.5 from the ship, so all of them are close and their number is what
            // differs between the rows.
            foes.push_back(&Brigade(soldiers, {30.0f + 0.5f * static_cast<float>(i), 24.0f}, 0));
            Point(*foes.back(), goal);
        }
        goal.EvaluateThreats();
        EXPECT_EQ(goal.GetMode(), c.mode) << c.why;
        EXPECT_EQ(goal.IsEngaging(), c.engage) << c.why;
        // The brigades stay in the session after their case. Surrendered enemies are not counted,
        // as the test above shows, so they cannot weigh on the next ship. The goals are cleared
        // last, after which goal is a dead reference.
        for (TickBrigade* foe : foes) foe->SetCaptive(Captive::Surrendered);
        ship.SetCaptive(Captive::Surrendered);
        ship.Stand(RV3Vector(2.0f, 2.0f), RV3Vector(0.0f, 1.0f));
        faction.GetGoals().Clear();
    }
}

TEST_F(SeaPatrolTest, ABetterPlanReplacesTheCurrentOneOnlyAboveOnePointTwoTimesItsScore) {
    TickBrigade& ship = Brigade(soldiers, {30.0f, 20.0f});
    Patrol& goal = Watching({&ship});
    // The limit is 1.2 times the current score: for 10 it is 12, so 12.0 does not replace and 12.5
    // does. For a current score of 0 the limit is 0, and for -1 it is -1.2, so small positive
    // scores win there.
    const struct {
        float current;
        float best;
        bool  replaced;
    } cases[] = {{10.0f, 12.0f, false}, {10.0f, 12.5f, true}, {0.0f, 1.0f, true}, {-1.0f, 0.5f, true}};
    for (const auto& c : cases) {
        // Both lists are emptied so that each case has exactly one current plan and one candidate,
        // whatever the case before left.
        goal.GetImplementedPlans().clear();
        goal.GetScoredPlans().clear();
        const KVAIGoal::PlanRef current = Plan(goal, c.current);
        const KVAIGoal::PlanRef best = Plan(goal, c.best);
        goal.GetImplementedPlans().push_back(current);
        // Candidates are keyed by score, so the key has to be the same number that Plan wrote into
        // the plan itself.
        goal.GetScoredPlans().emplace(c.best, best);
        // Setting the state directly starts the update at the choice, so the scores given above
        // are the ones compared.
        goal.SetState(Patrol::kChoose);
        goal.Update(0.0f);
        EXPECT_EQ(goal.GetState(), Patrol::kPatrol);
        EXPECT_EQ(current.IsValid(), !c.replaced) << c.current << " against " << c.best;
        EXPECT_EQ(goal.GetScoredPlans().empty(), c.replaced) << "the chosen plan leaves the candidates";
    }
}

TEST_F(SeaPatrolTest, ItsPlansScoreZeroAndNoneWhileItEngages) {
    TickBrigade& ship = Brigade(soldiers, {30.0f, 20.0f});
    Patrol& goal = Watching({&ship});
    const POIRef from = Point(ship, goal);
    const POIRef to = goal.GetNodePOI();
    auto* plan = new KVAIPlan(&Patrol::ScorePlan, goal.GetSelf(), "watch", 0);
    plans.AddPlan(plan, false);
    plan->AddSubPlan(new KVAISubPlan(from, to, nullptr, false, 1.0f));
    EXPECT_EQ(Score(&Patrol::ScorePlan, plan), 1);
    EXPECT_FLOAT_EQ(plan->score, 0.0f) << "a plan scored here is never chosen";
    // This plan belongs to no goal. The scorer then returns 2 instead of 1 and gives a hugely
    // negative score. Floats of that size are 1024 apart, which is why -9e9 reads as -8999999488.
    auto* stranger = new KVAIPlan(&Patrol::ScorePlan, KVAIGoal::GoalRef(), "stray", 0);
    plans.AddPlan(stranger, false);
    EXPECT_EQ(Patrol::ScorePlan(stranger), 2);
    EXPECT_FLOAT_EQ(stranger->score, -8999999488.0f);
}

TEST_F(SeaPatrolTest, ThePatrolIsSavedReadAndLinkedWithItsErrors) {
    TickBrigade& ship = Brigade(soldiers, {30.0f, 20.0f});
    Patrol& goal = Watching({&ship});
    RV3XMLTree element(L"aigoal");
    goal.SaveBase(element);
    goal.SaveFields(element);
    EXPECT_EQ(element.FindChild(L"mode", false), nullptr) << "patrol, the default, is not written";
    // The id is read now because the next lines clear the goals and the task forces, and goal
    // cannot be used after that. The loading part below needs it to rebuild a force under the same
    // id.
    const uint32_t forceId = goal.GetTaskForce(0)->GetId();
    faction.GetGoals().Clear();
    faction.GetTaskForces().Clear();

    KVAISavedLookups lookups{[&](int32_t id) { return session.game.GetRegionById(id); },
                             [&](uint32_t id) { return session.game.FindCmdObject(id); }, [](const std::string&) {}};
    // The test's own dispatch: a patrol made empty, its base part, then its fields.
    const auto read = [&](kvworldtest::TestFaction& into, const RV3XMLTree& saved) {
        auto* loaded = new Patrol(&into, KVAIGoal::GoalRef());
        loaded->LoadBase(saved, lookups);
        loaded->LoadFields(saved, lookups);
        return loaded;
    };
    kvworldtest::TestFaction unmanaged{&type};
    unmanaged.SetIndex(1);
    unmanaged.SetPlanManager(&plans);
    unmanaged.SetAISession(&session.game.GetAISession());
    EXPECT_EQ(RaisedSPT([&] { read(unmanaged, element); }), "Faction does not have defense manager goal.");
    unmanaged.GetGoals().Clear();
    // The node has to be free before the next read. A node that still names a patrol makes
    // LoadFields fail, as the third faction shows below.
    node->SetRaidGoal(KVAIGoal::GoalRef());

    kvworldtest::TestFaction other{&type};
    other.SetIndex(1);
    other.SetPlanManager(&plans);
    other.SetAISession(&session.game.GetAISession());

    auto* manager = new KVAIGoalDefenseManager(&other);
    other.SetDefenseManager(manager->GetSelf());
    // The steps of read are written out here because the task force and the target record are set
    // up between the base part and the fields.
    auto* loaded = new Patrol(&other, KVAIGoal::GoalRef());
    loaded->LoadBase(element, lookups);
    const KVAIGoal::TaskForceRef force = other.MakeTaskForce(L"", 0.0f, 0.0f);
    // A new task force gets an id of its own. Giving it the saved one lets LoadFields find it, and
    // the check on GetTaskForce(0) below confirms that it is this force.
    force->SetId(forceId);
    KVAITargetRecord* record = manager->GetTargetData(RefOf(*node));
    ASSERT_NE(record, nullptr);
    loaded->LoadFields(element, lookups);
    EXPECT_EQ(loaded->GetState(), Patrol::kPatrol);
    EXPECT_EQ(loaded->GetRaidNode(), node);
    EXPECT_EQ(node->GetRaidGoal().Get(), loaded);
    EXPECT_EQ(loaded->GetTaskForce(0).Get(), force.Get());
    EXPECT_EQ(record->assignedGoal.Get(), loaded);
    EXPECT_EQ(record->assignment, 0);
    // The patrol was saved without a parent, so the parent found here comes from the link to the
    // manager made while loading.
    EXPECT_EQ(loaded->parentGoal.Get(), manager);
    EXPECT_EQ(manager->GetManagedGoals().count(static_cast<uint32_t>(loaded->GetId())), 1u);
    {
        // Read back, the goal writes the same element again.
        RV3XMLTree again(L"aigoal");
        loaded->SaveBase(again);
        loaded->SaveFields(again);
        // The first save had no parent goal and this one has, so equal text also shows that the
        // parent is not written.
        EXPECT_EQ(savedtext::Text(again), savedtext::Text(element));
    }
    const auto& playerPool = session.game.GetAISession().Pools().pools[KVAIGoalDefenseManager::kPoolPlayer];
    ASSERT_FALSE(playerPool.goals.empty());
    EXPECT_EQ(playerPool.goals.back().Get(), loaded);

    kvworldtest::TestFaction third{&type};
    third.SetIndex(1);
    third.SetPlanManager(&plans);
    third.SetAISession(&session.game.GetAISession());
    // The third faction has no defense manager either, yet the error names the node: LoadFields
    // checks that the node is free before it looks for the manager.
    EXPECT_EQ(RaisedSPT([&] { read(third, element); }),
              FormatString("Sea patrol node (%u) already has a raid goal.", node->GetID()));
    RV3XMLTree lost(L"aigoal");
    uint32_t none = 4242;
    MakeBoundSerializer(&none).WriteElementNotify(L"nodeid", lost);
    EXPECT_EQ(RaisedSPT([&] { read(third, lost); }), "Sea patrol node not found.");
    third.GetGoals().Clear();

    // A second patrol of the node in the managed faction: the record names the first.
    node->SetRaidGoal(KVAIGoal::GoalRef());
    // The node is free again, so making this patrol succeeds. LinkToDefenseManager is called by
    // hand because only loading has run it so far, and it fails on the manager's record, which
    // still names loaded.
    auto* second = new Patrol(&other, KVAIGoal::GoalRef(), RefOf(*node));
    EXPECT_EQ(RaisedSPT([&] { second->LinkToDefenseManager(); }),
              FormatString("Error linking sea patrol goal (%d) to faction (%s). Target (%u) already has goal %d.",
                           second->GetId(), other.GetTypeName().c_str(), node->GetID(), loaded->GetId()));
    other.GetGoals().Clear();
    other.GetTaskForces().Clear();
}
