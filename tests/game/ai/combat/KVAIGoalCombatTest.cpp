// The combat goal's life on the synthetic session: taking over its task force, its state
// machine's steps with the real path search, its enemies changing and its saved form.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CombatTestFixture.h"
#include "game/ai/KVAIPlan.h"
#include "game/ai/KVPOIRoute.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/world/KVTarget.h"
#include "rv3/xml/RV3XMLTree.h"

namespace kvaicombattest {

// The smallest plan the tests can create: the two debug hooks are overridden with empty bodies and
// nothing else is added. A test hands it to the plan manager and watches whether the goal has it
// deleted.
struct IdlePlan : KVAIPlan {
    explicit IdlePlan(const GoalRef& goal) : KVAIPlan(nullptr, goal, "quiet", 3) {}
    void GetDebugLabels(KVDebugLabel*&, uint32_t&, uint32_t) override {}
    void DrawDebug(KVDebugLineVertex*&, uint32_t&, uint32_t) override {}
};

}  // namespace kvaicombattest

using namespace kvaicombattest;

// Enemies that can't fight are listed but don't count as armed, so GetEnemies holds 2 while
// HasArmedEnemy is false. The armed brigade added later is made of the same troops as the fleeing
// one but isn't routing, and it alone turns the answer to true.
TEST_F(CombatTest, AFightTakesOverItsTaskForceAndKnowsWhetherAnEnemyFightsBack) {
    TickBrigade& own = Own(session.troops, {5.0f, 5.0f});
    TickBrigade& flock = Foe(sheep, {12.0f, 5.0f});
    TickBrigade& fleeing = Foe(session.troops, {12.0f, 8.0f});
    fleeing.SetCaptive(Captive::Routing);
    const auto army = Army({&own});

    KVAIGoalCombat* fight = Fight(army, {&flock, &fleeing});
    EXPECT_EQ(fight->GetState(), KVAIGoalCombat::kWatch);
    EXPECT_FALSE(fight->IsRunning());
    EXPECT_FALSE(fight->HasArmedEnemy()) << "sheep and a routing brigade fight nobody";
    EXPECT_EQ(fight->GetEnemies().size(), 2u);
    // The link runs both ways: the force names the fight as its goal and the fight names the
    // force. Both ends must agree, since a goal lets go of a force whose goal is no longer itself.
    EXPECT_EQ(army->GetGoal().Get(), fight);
    ASSERT_EQ(army->GetAgents(0).size(), 1u);
    EXPECT_EQ(army->GetAgents(0).front()->goal, fight) << "the agents are the fight's points";
    EXPECT_EQ(fight->GetTaskForce(0).Get(), army.Get());
    EXPECT_EQ(fight->GetGoalType(), KVAIGoal::kGoalCombat);
    EXPECT_FALSE(fight->AllowsTransferTo(parent));

    TickBrigade& armed = Foe(session.troops, {12.0f, 11.0f});
    EXPECT_TRUE(Fight(Army({}), {&flock, &armed})->HasArmedEnemy());

    // Counted after the two fights above exist, so the comparison catches a goal that entered the
    // faction before the refusal and stayed behind.
    const uint32_t goals = faction.GetGoals().Size();
    EXPECT_EQ(Raised([&] { Fight(KVAIGoal::TaskForceRef(), {&armed}); }),
              "Error creating Combat goal. Taskforce is not valid.");
    EXPECT_EQ(faction.GetGoals().Size(), goals) << "nothing of the refused goal is left in the faction";
}

TEST_F(CombatTest, AnEmptyTaskForceStepsThroughEveryStateOnceAndAsksNoRoute) {
    TickBrigade& foe = Foe(session.troops, {12.0f, 5.0f});
    KVAIGoalCombat* fight = Fight(Army({}), {&foe});
    // The state is set by hand so the run starts at the route requests. With no agents there are
    // no pairs to wait on, and one update is enough to leave a state.
    fight->SetState(KVAIGoalCombat::kRouteRequests);
    std::vector<int32_t> states;
    for (int updates = 0; updates < 7; ++updates) {
        EXPECT_EQ(fight->Update(0.1f), 1);
        states.push_back(fight->GetState());
    }
    // The raw state values in the order they are entered, which isn't sorted: 2 comes after 4.
    // Renumbering the states or adding one in between changes this list.
    EXPECT_EQ(states, (std::vector<int32_t>{4, 2, 5, 6, 7, 9, 10}));
    for (const KVAIPointOfInterest& poi : fight->GetPOIs())
        EXPECT_TRUE(poi.routes[0].empty() && poi.routes[1].empty()) << "no route asked for";
}

TEST_F(CombatTest, WithoutEnemiesOrItsTaskForceTheGoalWatchesAndDropsItsPlans) {
    TickBrigade& own = Own(session.troops, {5.0f, 5.0f});
    TickBrigade& foe = Foe(session.troops, {12.0f, 5.0f});
    const auto army = Army({&own});
    KVAIGoalCombat* fight = Fight(army, {&foe});
    // Puts one plan in each of the goal's two containers, both registered with the plan manager,
    // and moves the goal off kWatch. Otherwise the checks for kWatch, empty lists and a count of 0
    // would pass on an untouched goal.
    const auto withPlans = [&] {
        fight->GetImplementedPlans().push_back(plans.AddPlan(new IdlePlan(fight->GetSelf()), false));
        fight->GetScoredPlans().emplace(1.0f, plans.AddPlan(new IdlePlan(fight->GetSelf()), false));
        fight->SetState(KVAIGoalCombat::kPairScoring);
    };

    withPlans();
    fight->SetEnemies({});
    fight->Update(0.1f);
    EXPECT_EQ(fight->GetState(), KVAIGoalCombat::kWatch);
    EXPECT_TRUE(fight->GetImplementedPlans().empty());
    EXPECT_TRUE(fight->GetScoredPlans().empty());
    EXPECT_EQ(plans.CountPlans(), 0u) << "the plans are deleted, not just forgotten";

    // A task force another goal took over is let go the same way.
    fight->SetEnemies({foe.Self()});
    // The enemy is back in the list by now, which leaves the lost task force as the one cause for
    // the second drop.
    withPlans();
    // The force changes hands without the fight being told. The fight finds out in its next update
    // and clears its own reference, but must not touch the force's goal, which is the parent by
    // then.
    army->SetGoal(parent->GetSelf());
    fight->Update(0.1f);
    EXPECT_EQ(fight->GetState(), KVAIGoalCombat::kWatch);
    EXPECT_FALSE(fight->GetTaskForce(0).IsValid());
    EXPECT_EQ(plans.CountPlans(), 0u);
    EXPECT_EQ(army->GetGoal().Get(), parent) << "the new goal keeps it";
}

TEST_F(CombatTest, ADeadParentIsAnError) {
    TickBrigade& foe = Foe(session.troops, {12.0f, 5.0f});
    KVAIGoalCombat* fight = Fight(Army({}), {&foe});
    fight->parentGoal.Reset();
    EXPECT_EQ(Raised([&] { fight->Update(0.1f); }), "Combat goal parent should always be valid.");
    // The parent is still gone here, yet this update raises nothing. The complete state has to be
    // handled before the parent check, or a goal that outlives its parent could never finish.
    fight->SetState(KVAIGoalCombat::kComplete);
    fight->Update(0.1f);
    EXPECT_TRUE(fight->IsFinished()) << "a complete goal only finishes";
}

TEST_F(CombatTest, TheRoutesAreExaminedOneAnUpdateWaitingOnASearchAndAFailedOneIsBlocked) {
    // Three agents, one a shooter and one a general; an enemy on land and one at sea, out of
    // reach of a land path.
    TickBrigade& melee = Own(session.troops, {5.0f, 5.0f});
    TickBrigade& shooter = Own(archers, {5.0f, 8.0f});
    TickBrigade& general = Own(generals, {5.0f, 11.0f});
    TickBrigade& landed = Foe(session.troops, {15.0f, 8.0f});
    TickBrigade& afloat = Foe(ships, {42.0f, 8.0f});
    KVAIGoalCombat* fight = Fight(Army({&melee, &shooter, &general}), {&landed, &afloat});
    // Counts the pairs examined so far. A pair gets an entry whether its path is open (false) or
    // blocked (true), so three agents with two enemies end at 6.
    const auto entries = [&] {
        std::size_t count = 0;
        for (TickBrigade* agent : {&melee, &shooter, &general}) count += Agent(*fight, *agent).pathBlocked.size();
        return count;
    };

    fight->ResetState();
    fight->Update(0.1f);
    EXPECT_EQ(fight->GetState(), KVAIGoalCombat::kContacts);
    fight->Update(0.1f);
    EXPECT_EQ(fight->GetState(), KVAIGoalCombat::kRouteRequests);
    fight->Update(0.1f);
    EXPECT_EQ(fight->GetState(), KVAIGoalCombat::kPathChecks);
    // The routes checked are the first agent's to the first enemy and the last agent's to the last
    // enemy. If routes were asked for one at a time, the second would have no request yet.
    const KVPOIRoute* asked = PointOf(*fight, melee)->FindRoute(PointOf(*fight, landed), false);
    EXPECT_NE(asked->pathRequest, nullptr) << "every route is asked for at once";
    EXPECT_NE(PointOf(*fight, general)->FindRoute(PointOf(*fight, afloat), false)->pathRequest, nullptr);

    // No search has finished, so these two updates find a request still open. They must neither
    // record a result nor skip ahead to another pair.
    fight->Update(0.1f);
    fight->Update(0.1f);
    EXPECT_EQ(fight->GetState(), KVAIGoalCombat::kPathChecks);
    EXPECT_EQ(entries(), 0u) << "the first pair waits on its search";

    FinishSearches();
    int updates = 0;
    // The limit of 20 ends the loop if the machine gets stuck in the path checks. Otherwise the
    // count runs from 1 to 6, and the sixth update, which examines the last pair, also moves the
    // state to kPause.
    while (fight->GetState() == KVAIGoalCombat::kPathChecks && updates < 20) {
        fight->Update(0.1f);
        ++updates;
        EXPECT_EQ(entries(), static_cast<std::size_t>(updates)) << "one route an update";
    }
    EXPECT_EQ(updates, 6) << "three agents by two enemies";
    EXPECT_EQ(fight->GetState(), KVAIGoalCombat::kPause);
    for (TickBrigade* agent : {&melee, &shooter, &general}) {
        EXPECT_FALSE(Agent(*fight, *agent).pathBlocked.at(landed.GetID())) << agent->GetID();
        EXPECT_TRUE(Agent(*fight, *agent).pathBlocked.at(afloat.GetID())) << agent->GetID();
    }
}

TEST_F(CombatTest, TheGoalRePlansEveryThreeDaysAndGivesOrdersEveryDay) {
    TickBrigade& own = Own(session.troops, {5.0f, 5.0f});
    TickBrigade& foe = Foe(session.troops, {12.0f, 5.0f});
    const auto army = Army({&own});
    KVAIGoalCombat* fight = Fight(army, {&foe});
    // The days are picked around the two intervals: 0.5 is short of both, 1.5 is past the one day
    // for orders and 3.5 is past the three days for a plan.
    session.game.SetGameDay(0.5f);
    fight->Update(0.1f);
    EXPECT_EQ(fight->GetState(), KVAIGoalCombat::kWatch);
    EXPECT_EQ(army->GetPosition(0), PointOf(*fight, own)->position) << "the force stands where its first agent does";

    session.game.SetGameDay(1.5f);
    fight->Update(0.1f);
    EXPECT_EQ(fight->GetState(), KVAIGoalCombat::kOrders) << "a pass of orders before the first plan";
    fight->Update(0.1f);
    EXPECT_EQ(fight->GetState(), KVAIGoalCombat::kWatch);
    EXPECT_TRUE(own.executed.empty()) << "an agent without a record gets no orders";

    // Orders are due again as well, two days after those of day 1.5, but the re-plan goes first.
    session.game.SetGameDay(3.5f);
    fight->Update(0.1f);
    EXPECT_EQ(fight->GetState(), KVAIGoalCombat::kReplan);
    // The plan day is stamped as the re-plan starts, not when it ends, so a slow pass through the
    // states doesn't push the next one back.
    EXPECT_EQ(fight->GetLastPlanDay(), 3.5f);
}

TEST_F(CombatTest, NewEnemyListsKeepTheKnownEnemiesAndReleaseTheAgentsOfThoseThatLeft) {
    TickBrigade& own = Own(session.troops, {5.0f, 5.0f});
    TickBrigade& first = Foe(session.troops, {12.0f, 5.0f});
    TickBrigade& second = Foe(session.troops, {12.0f, 9.0f});
    KVAIGoalCombat* fight = Fight(Army({&own}), {&first, &second});
    // A copy from before the change. The list holds references to points, so equality below means
    // the same points were kept, not new ones made for the same brigades.
    const std::list<POIRef> before = fight->GetEnemies();
    Agent(*fight, own).SetTask(Mode::kAttack, PointOf(*fight, first), first.GetPosition(), {1.0f, 0.0f}, 2.0f);

    fight->SetEnemies({second.Self(), first.Self()});
    EXPECT_EQ(fight->GetEnemies(), before) << "the same points, in their order";
    EXPECT_EQ(Agent(*fight, own).mode, Mode::kAttack);

    TickBrigade& third = Foe(session.troops, {12.0f, 13.0f});
    // One enemy leaves, one stays and one is new, so the list becomes second, third. The agent was
    // attacking the one that left; a task kept on it would aim at an enemy the goal no longer
    // tracks.
    fight->SetEnemies({second.Self(), third.Self()});
    ASSERT_EQ(fight->GetEnemies().size(), 2u);
    EXPECT_EQ(fight->GetEnemies().front()->object.Get(), &second);
    EXPECT_EQ(fight->GetEnemies().back()->object.Get(), &third);
    EXPECT_EQ(Agent(*fight, own).mode, Mode::kHold) << "its target left the list";
    EXPECT_FALSE(Agent(*fight, own).target.IsValid());
}

TEST_F(CombatTest, TheSavedFormLivesInsideTheParentsElement) {
    TickBrigade& own = Own(session.troops, {5.0f, 5.0f});
    TickBrigade& first = Foe(session.troops, {12.0f, 5.0f});
    TickBrigade& second = Foe(session.troops, {12.0f, 9.0f});
    const auto army = Army({&own});
    KVAIGoalCombat* fight = Fight(army, {&first, &second});
    // Moves the goal on to kContacts before the save, so the kWatch found after the load can't be
    // the saved goal's state carried over.
    fight->ResetState();
    fight->Update(0.1f);

    // The test kind's element holds the combat goal's as a child of its own.
    RV3XMLTree parentElement(L"aigoal");
    auto* element = new RV3XMLTree(L"combat");
    parentElement.AddChild(element);
    fight->Save(*element);

    KVAISavedLookups lookups{[&](int32_t id) { return session.game.GetRegionById(id); },
                             [&](uint32_t id) { return session.game.FindCmdObject(id); },
                             [](const std::string&) {}};
    kvworldtest::TestFaction other{&type};
    other.SetPlanManager(&plans);
    other.SetAISession(&session.game.GetAISession());
    auto* otherParent = new kvaitest::KindGoal(&other, KVAIGoal::kGoalDefend);
    const auto otherArmy = other.MakeTaskForce(L"", 0.0f, 0.0f);
    // The saved element names the task force by id, so the second faction's force must carry the
    // old id before Load runs.
    otherArmy->SetId(army->GetId());
    auto* loaded = new KVAIGoalCombat(&other, otherParent->GetSelf());
    loaded->Load(*element, lookups);
    EXPECT_EQ(loaded->GetTaskForce(0).Get(), otherArmy.Get());
    EXPECT_EQ(otherArmy->GetGoal().Get(), loaded);
    std::vector<const KVCmdObject*> enemies;
    for (const POIRef& enemy : loaded->GetEnemies()) enemies.push_back(enemy->object.Get());
    EXPECT_EQ(enemies, (std::vector<const KVCmdObject*>{&first, &second}));
    EXPECT_EQ(loaded->GetState(), KVAIGoalCombat::kWatch) << "a loaded goal starts by watching";

    // An enemy that names none of the goal's brigades.
    auto* wrong = new RV3XMLTree(L"combat");
    // Built by hand to get as far as the enemy check: task force id 0 is accepted as none, then 77
    // matches no brigade and stops the load with that id in the message.
    parentElement.AddChild(wrong);
    uint32_t none = 0;
    auto* taskForceId = new RV3XMLTree(L"taskforceid");
    taskForceId->AddChild(new RV3XMLCData(std::to_wstring(none)));
    wrong->AddChild(taskForceId);
    auto* enemy = new RV3XMLTree(L"enemy");
    enemy->AddChild(new RV3XMLCData(L"77"));
    wrong->AddChild(enemy);
    auto* orphan = new KVAIGoalCombat(&other, otherParent->GetSelf());
    EXPECT_EQ(Raised([&] { orphan->Load(*wrong, lookups); }),
              "Error loading combat goal enemy. ID 77 was not found or is not a brigade.");
    EXPECT_FALSE(orphan->GetTaskForce(0).IsValid()) << "task force 0 is none";
    other.GetTaskForces().Clear();
}

TEST_F(CombatTest, ABrigadeAttackingWhenTheGameIsSavedStillAttacksAfterTheLoad) {
    // Mid-fight: the agent in melee at its enemy's side with the attack it was given. A save
    // keeps the attack (the brigade's pending command) and its melee timer, but neither the goal's
    // records nor the brigade's list of what it attacked: a plan made at once would find the
    // agent fighting nobody it knows of and stand it down.
    TickBrigade& own = Own(session.troops, {5.0f, 5.0f});
    TickBrigade& foe = Foe(session.troops, {7.0f, 5.0f});
    own.SetMeleeTimer(0.01f);
    const auto army = Army({&own});
    KVAIGoalCombat* fight = Fight(army, {&foe});
    RV3XMLTree element(L"combat");
    fight->Save(element);
    // The session the save is loaded into has only the loaded goal, whose ids are free there.
    std::vector<uint32_t> ids{static_cast<uint32_t>(fight->GetId())};
    for (auto poi = fight->GetPOIs().Begin(); poi.IsValid(); ++poi) ids.push_back(poi->id);
    for (auto it = faction.GetGoals().Begin(); it.IsValid(); ++it)
        if (&*it == fight) {
            faction.GetGoals().Erase(it);
            break;
        }
    for (uint32_t id : ids) faction.ReleaseId(id);
    // release() gives up the smart pointer's hold, and the brigade is handed the raw pointer. The
    // command is in place before the load, so the goal meets it from its first update on.
    own.SetPendingCommand(
        KVEntityCommand::Create(session.registry, "attack", KVTarget(KVCmdObject::Ref(foe.Self()))).release());

    KVAISavedLookups lookups{[&](int32_t id) { return session.game.GetRegionById(id); },
                             [&](uint32_t id) { return session.game.FindCmdObject(id); },
                             [](const std::string&) {}};
    // Set before Load, which stamps the current day as both the last plan and the last order day.
    // Were they left at 0, the goal would see 150 days gone by and re-plan at once.
    session.game.SetGameDay(150.0f);
    auto* loaded = new KVAIGoalCombat(&faction, parent->GetSelf());
    loaded->Load(element, lookups);
    ASSERT_EQ(army->GetGoal().Get(), loaded);
    EXPECT_EQ(loaded->GetLastPlanDay(), 150.0f) << "the load counts as its last plan";
    EXPECT_EQ(loaded->GetLastOrderDay(), 150.0f);

    // The loaded game stands paused on its load day while the goal thinks, and a day on gets the
    // goal's pass of orders, which has nothing planned to give.
    const auto thinkALittle = [&] {
        // Forty updates of 0.05 with the path graph thinking alongside, so searches can finish
        // between updates. A goal that wrongly began a re-plan would have time to get through
        // several states and disturb the attack.
        for (int update = 0; update < 40; ++update) {
            loaded->Update(0.05f);
            session.game.GetPathRegionGraph()->Think(0.05f);
        }
    };
    thinkALittle();
    // 1.5 days after the load is past the interval for orders but short of the one for a plan; day
    // 153.5 below, 3.5 days after it, is past both.
    session.game.SetGameDay(151.5f);
    thinkALittle();
    const KVEntityCommand* order = own.GetPendingCommand();
    ASSERT_NE(order, nullptr) << "the attack was cleared";
    EXPECT_EQ(order->GetCommandType()->GetTypeName(), "attack");
    EXPECT_EQ(order->GetTarget().GetObject().Get(), &foe);
    EXPECT_EQ(loaded->GetState(), KVAIGoalCombat::kWatch);

    session.game.SetGameDay(153.5f);
    loaded->Update(0.05f);
    EXPECT_EQ(loaded->GetState(), KVAIGoalCombat::kReplan) << "three days on, it plans as a goal does";
}

TEST_F(CombatTest, AReplanStartsFromTheFightsUnderWayAndClearsTheOldTasks) {
    TickBrigade& fighting = Own(session.troops, {5.0f, 5.0f});
    TickBrigade& shooter = Own(archers, {5.0f, 9.0f});
    TickBrigade& met = Foe(session.troops, {8.0f, 5.0f});
    TickBrigade& other = Foe(session.troops, {15.0f, 9.0f});
    TickBrigade& ship = Foe(ships, {42.0f, 5.0f});
    KVAIGoalCombat* fight = Fight(Army({&fighting, &shooter}), {&met, &other, &ship});
    // The qualified calls run KVBrigade's own RecordTarget, whatever TickBrigade does with that
    // name. With two targets recorded, the contacts step has to pass over the ship and settle on
    // the brigade on land.
    fighting.KVBrigade::RecordTarget(&ship, 1.0f);  // a ship moves on water: no melee with it
    fighting.KVBrigade::RecordTarget(&met, 1.0f);
    shooter.KVBrigade::RecordTarget(&other, 1.0f);  // a shooter is in no melee
    // A task has two ends kept apart: the agent's record names its target and the enemy's record
    // lists its attackers. Both are planted, because clearing one alone would leave an enemy
    // counting an attacker that has moved on.
    Agent(*fight, shooter).SetTask(Mode::kRange, PointOf(*fight, other), {}, {}, 0.0f);
    Enemy(*fight, other).attackers.push_back(PointOf(*fight, shooter));

    fight->ResetState();
    fight->Update(0.1f);
    EXPECT_EQ(Agent(*fight, shooter).mode, Mode::kHold) << "the re-plan starts afresh";
    EXPECT_TRUE(Enemy(*fight, other).attackers.empty());
    // The update before wiped the old tasks; this one builds new ones from the recorded targets.
    // In the other order the fights just found would be wiped again.
    fight->Update(0.1f);
    EXPECT_EQ(Agent(*fight, fighting).mode, Mode::kAttack);
    EXPECT_EQ(Agent(*fight, fighting).target, PointOf(*fight, met));
    EXPECT_EQ(Enemy(*fight, met).attackers, std::list<POIRef>{PointOf(*fight, fighting)});
    EXPECT_EQ(Agent(*fight, shooter).mode, Mode::kHold);
}

TEST_F(CombatTest, TheDebugTextListsEachAgentsTask) {
    TickBrigade& own = Own(session.troops, {5.0f, 5.0f});
    TickBrigade& foe = Foe(session.troops, {12.0f, 5.0f});
    KVAIGoalCombat* fight = Fight(Army({&own}), {&foe});
    const POIRef agent = PointOf(*fight, own), enemy = PointOf(*fight, foe);
    Agent(*fight, own).SetTask(Mode::kAttack, enemy, foe.GetPosition(), {1.0f, 0.0f}, 2.0f);
    // Point ids stand outside the brackets and brigade ids inside. With agent point 8 for brigade
    // 30 and enemy point 9 for brigade 31, the line reads 8 (30, helpertest) - attack: 9 (31),
    // (1.00, 0.00). The last pair is SetTask's fourth argument with two decimals; the position and
    // the 2.0 don't appear.
    EXPECT_EQ(fight->GetDebugText(), std::to_string(fight->GetId()) + " - Combat (Parent: " +
                                         std::to_string(parent->GetId()) + ")\n\n\t" + std::to_string(agent->id) + " (" +
                                         std::to_string(own.GetID()) + ", helpertest) - attack: " +
                                         std::to_string(enemy->id) + " (" + std::to_string(foe.GetID()) +
                                         "), (1.00, 0.00)\n");
}
