// The goal that holds the ground with a computer faction's task force: its life cycle, its
// group upkeep and its choice of mode, on the synthetic session.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../GoalSessionFixture.h"
#include "game/ai/KVAIGoalHoldGround.h"
#include "game/ai/KVAIRegion.h"

namespace kvholdgroundtest {

using namespace kvgoaltest;
using Goal = KVAIGoalHoldGround;

// The force and goal fields name only the pair made last. A test that runs several goals side by
// side keeps the references Hold returns, and one that calls Hold again works on the new pair from
// then on.
class HoldGroundTest : public GoalSession {
protected:
    // The force is built first because the goal's constructor raises without a valid one. An
    // earlier goal is not deleted by a second call, so references to it can still be used.
    Goal& Hold(const std::vector<TickBrigade*>& members) {
        force = Force(members);
        goal = new Goal(&faction, KVAIGoal::GoalRef(), force);
        return *goal;
    }
    // Updates until the goal leaves the state (at most 50 times).
    void UpdateWhile(int32_t state) {
        // The time step passed is zero, so only the state machine and the day set by Day() move
        // the goal on. The limit of 50 keeps a goal stuck in a state from hanging the run; the
        // check after the call then reports it. If the goal is already in another state, no update
        // is made.
        for (int i = 0; i < 50 && goal->GetState() == state; ++i) goal->Update(0.0f);
    }

    KVAIGoal::TaskForceRef force;
    Goal*                  goal = nullptr;
};

}  // namespace kvholdgroundtest

using namespace kvholdgroundtest;

TEST_F(HoldGroundTest, TheFirstUpdatesFindALeaderGrowTheRegionsAndStartAPlanRoundAfterAThirdOfADay) {
    // The constructor has to raise before or without leaving the half-made goal in the faction's
    // list, which the next check confirms.
    EXPECT_EQ(kvtest::RaisedBy([&] { new Goal(&faction, KVAIGoal::GoalRef(), KVAIGoal::TaskForceRef()); }),
              "Hold ground goal needs a valid task force.");
    EXPECT_TRUE(faction.GetGoals().Empty()) << "nothing left registered";
    TickBrigade& men = Brigade(soldiers, {20.3f, 20.3f});
    Hold({&men});
    EXPECT_EQ(force->GetGoal().Get(), goal);
    EXPECT_EQ(goal->GetState(), Goal::kWatch);
    EXPECT_FALSE(goal->GetTaskForce(1).IsValid()) << "a land force has no water side";
    EXPECT_EQ(goal->GetTaskForce(0).Get(), force.Get());

    // Day 0.2 lies under the 0.3 days a plan round waits for, so the first updates can only find
    // the leader and grow regions. Day 0.31 further down lies just over it.
    Day(0.2f);
    goal->Update(0.0f);
    ASSERT_TRUE(goal->GetLeader().IsValid());
    EXPECT_EQ(goal->GetLeader()->GetBrigade(), &men) << "a single brigade leads itself";
    // The region centre starts at (0, 0), and a leader at (20.3, 20.3) is about 28.7 away. That is
    // far past the 3.16 that triggers a rebuild, so the first update leaves kWatch at once.
    EXPECT_EQ(goal->GetState(), Goal::kRegions) << "the leader stands far from (0, 0)";
    EXPECT_FLOAT_EQ(goal->GetRegionCentre().x, men.GetPosition().x);
    UpdateWhile(Goal::kRegions);
    EXPECT_EQ(goal->GetState(), Goal::kWatch);
    EXPECT_FALSE(goal->GetRegions().empty());
    goal->Update(0.0f);
    EXPECT_EQ(goal->GetState(), Goal::kWatch) << "not yet 0.3 days";

    Day(0.31f);
    goal->Update(0.0f);
    EXPECT_EQ(goal->GetState(), Goal::kReset);
    // The plan day is stamped in the same update that leaves kWatch, before the plan itself is
    // made in the later states.
    EXPECT_FLOAT_EQ(goal->GetLastPlanDay(), 0.31f);
    // From here one update makes one state change: kReset to kPlan, then kPlan to kWaitForScores.
    // The front of the force is checked only after both.
    goal->Update(0.0f);
    EXPECT_EQ(goal->GetState(), Goal::kPlan);
    goal->Update(0.0f);
    EXPECT_EQ(goal->GetState(), Goal::kWaitForScores);
    EXPECT_EQ(force->GetFront(0).Get(), goal->GetLeader().Get());
    // With no enemy about, the first number is the threat of 0; the second matches the own
    // strength of 10 that one soldier brigade has in the mode test below.
    EXPECT_EQ(goal->GetDebugText(), "Goal: " + std::to_string(goal->GetId()) + " - Holdground\nThreat: 0.00, 10.00\n");
}

TEST_F(HoldGroundTest, AMoveOfTheLeaderPast3Point16RebuildsTheRegions) {
    TickBrigade& men = Brigade(soldiers, {20.3f, 20.3f});
    Hold({&men});
    goal->Update(0.0f);
    UpdateWhile(Goal::kRegions);
    // Squared, the steps are 9 and 10.24, on either side of 3.16 squared, which is about 10. The
    // first must leave the regions alone and the second must rebuild them.
    for (const auto& [step, rebuilt] : {std::pair{3.0f, false}, std::pair{3.2f, true}}) {
        men.Stand({20.3f + step, 20.3f}, {0.0f, 1.0f});
        goal->Update(0.0f);
        EXPECT_EQ(goal->GetState() == Goal::kRegions, rebuilt) << step;
        men.Stand({20.3f, 20.3f}, {0.0f, 1.0f});
        // Brings the goal back to its starting point for the next step. After the 3.2 move the
        // regions are centred on the moved leader, so this loop finishes that growth, the next
        // update sees the leader 3.2 away again, and the second loop grows the regions round the
        // old place. After the 3.0 move both loops do nothing.
        UpdateWhile(Goal::kRegions);
        goal->Update(0.0f);
        UpdateWhile(Goal::kRegions);
    }
}

TEST_F(HoldGroundTest, TheGoalEndsWhenItsTaskForceIsLostEmptiedOrAllInsideOnePlace) {
    // Its own combat goal taking the task force over keeps it alive; an unrelated goal does not.
    TickBrigade& men = Brigade(soldiers, {20.3f, 20.3f});
    Hold({&men});
    goal->Update(0.0f);
    // Passing the hold goal as the third argument ties the combat goal to it. The defend goal
    // below is made without that link, so the same change of the force's goal ends the hold goal.
    auto* combat = new kvaitest::KindGoal(&faction, KVAIGoal::kGoalCombat, goal->GetSelf());
    force->SetGoal(combat->GetSelf());
    goal->Update(0.0f);
    EXPECT_NE(goal->GetState(), Goal::kDone);
    auto* other = new kvaitest::KindGoal(&faction, KVAIGoal::kGoalDefend);
    force->SetGoal(other->GetSelf());
    goal->Update(0.0f);
    EXPECT_EQ(goal->GetState(), Goal::kDone);
    EXPECT_TRUE(goal->IsFinished()) << "finished in the update that found it";

    // Five brigades inside one city.
    kvsynth::City& city = *session.cities[0];
    city.SetOwnFaction(1);
    std::vector<TickBrigade*> five;
    for (int i = 0; i < 5; ++i) {
        TickBrigade& b = Brigade(soldiers, {city.at.x + static_cast<float>(i) * 0.1f, city.at.y + 0.5f});
        five.push_back(&b);
    }
    Hold(five);
    // This update runs while the five still stand outside, so the goal is under way before they
    // enter the city.
    goal->Update(0.0f);
    for (TickBrigade* b : five) city.AddContained(KVCmdObject::Ref(b->Self()));
    // Puts the goal back to watching, so the outcome does not depend on how far the region growth
    // had come.
    goal->SetState(Goal::kWatch);
    goal->Update(0.0f);
    EXPECT_EQ(goal->GetState(), Goal::kDone);

    // An emptied task force.
    TickBrigade& lone = Brigade(soldiers, {30.3f, 20.3f});
    Hold({&lone});
    goal->Update(0.0f);
    // The force itself stays valid here and only its last brigade goes, a different way to end
    // than losing the force to another goal.
    force->RemoveBrigade(lone.GetID());
    goal->Update(0.0f);
    EXPECT_TRUE(goal->IsFinished());
}

TEST_F(HoldGroundTest, TheGroupGetsADummyLeaderAndDropsBrigadesThatCannotTakePart) {
    // The dummy kind gets no base units, yet the leader must survive the second UpdateGroup below.
    // Lack of units drops a member such as the empty brigade, but not the leader.
    dummies.SetBaseUnits(0);
    TickBrigade& a = Brigade(soldiers, {20.3f, 20.3f});
    TickBrigade& b = Brigade(soldiers, {22.3f, 20.3f});
    TickBrigade& c = Brigade(soldiers, {24.3f, 20.3f});
    TickBrigade& routing = Brigade(soldiers, {20.3f, 24.3f});
    TickBrigade& surrendered = Brigade(soldiers, {22.3f, 24.3f});
    TickBrigade& empty = Brigade(soldiers, {24.3f, 24.3f}, 1, 0);
    kvsynth::City& city = *session.cities[0];
    TickBrigade& housed = Brigade(soldiers, city.at);
    Hold({&a, &b, &c, &routing, &surrendered, &empty, &housed});
    // The states are set after the force is formed, so all seven brigades are members at first and
    // it is UpdateGroup that has to drop four of them.
    routing.SetCaptive(Captive::Routing);
    surrendered.SetCaptive(Captive::Surrendered);
    city.AddContained(KVCmdObject::Ref(housed.Self()));
    // The three brigades that stay average (22.3, 20.3), and none stands at (26.3, 22.3). A leader
    // found there can only have taken the force's own position.
    force->SetPosition(0, {26.3f, 22.3f});

    // The result tells whether the group changed. Brigades and agents must shrink together to
    // three, since UpdateGroup raises when the two lists differ in size.
    EXPECT_TRUE(goal->UpdateGroup());
    EXPECT_EQ(force->GetBrigades(0).size(), 3u);
    EXPECT_EQ(force->GetAgents(0).size(), 3u);
    for (TickBrigade* dropped : {&routing, &surrendered, &empty, &housed})
        EXPECT_FALSE(dropped->GetTaskForce().IsValid()) << dropped->GetID();
    KVBrigade* leader = goal->GetLeader()->GetBrigade();
    ASSERT_NE(leader, nullptr);
    EXPECT_TRUE(leader->IsDummy());
    EXPECT_EQ(leader->GetBrigadeType()->GetTypeName(), "dummy");
    EXPECT_FLOAT_EQ(leader->GetPosition().x, 26.3f) << "at the task force's position";
    EXPECT_FLOAT_EQ(leader->GetPosition().y, 22.3f);
    for (TickBrigade* member : {&a, &b, &c}) EXPECT_EQ(member->GetGroupLeader(0), leader);
    EXPECT_FALSE(goal->UpdateGroup()) << "nothing more to change";
    EXPECT_EQ(goal->GetLeader()->GetBrigade(), leader) << "the dummy is kept";

    // Shrinking to one brigade: that brigade's point leads.
    a.SetCaptive(Captive::Routing);
    b.SetCaptive(Captive::Surrendered);
    EXPECT_TRUE(goal->UpdateGroup());
    EXPECT_EQ(goal->GetLeader()->GetBrigade(), &c);
    EXPECT_FALSE(c.IsGrouped(0));
}

TEST_F(HoldGroundTest, AWaterForceIsLedByAWaterDummyAndItsShipsCarryTheirTroopsUngrouped) {
    TickBrigade& men = Brigade(soldiers, {20.3f, 20.3f});
    TickBrigade& mates = Brigade(soldiers, {22.3f, 20.3f});
    Hold({&men, &mates});
    goal->UpdateGroup();
    KVBrigade* landLeader = goal->GetLeader()->GetBrigade();
    ASSERT_NE(landLeader, nullptr);
    // The troops must be grouped under the land leader before they board; otherwise the later
    // check that they are ungrouped would prove nothing.
    ASSERT_EQ(men.GetGroupLeader(0), landLeader);
    const float side = session.RegionSide();
    const RV3Vector sea(side * (static_cast<float>(session.SeaColumn()) + 1.5f), side * 1.5f);
    TickBrigade& first = Brigade(ships, sea);
    TickBrigade& second = Brigade(ships, {sea.x, sea.y + 3.0f});
    // The ships join the same force, so this one goal has to change from land to water and swap
    // its leader, rather than start out as a water goal.
    force->AddBrigade(&first, 0);
    force->AddBrigade(&second, 0);
    first.AddContained(KVCmdObject::Ref(men.Self()));
    first.AddContained(KVCmdObject::Ref(mates.Self()));
    EXPECT_TRUE(goal->UpdateGroup());
    EXPECT_EQ(goal->GetMedium(), 1);
    KVBrigade* leader = goal->GetLeader()->GetBrigade();
    ASSERT_NE(leader, nullptr);
    EXPECT_NE(leader, landLeader);
    EXPECT_EQ(leader->GetBrigadeType()->GetTypeName(), "waterdummy") << "the land leader does not lead ships";
    EXPECT_EQ(force->GetBrigades(0).size(), 2u) << "aboard their own ship they stay";
    EXPECT_FALSE(men.IsGrouped(0));
    EXPECT_FALSE(mates.IsGrouped(0));
    EXPECT_EQ(first.GetGroupLeader(0), leader);
}

TEST_F(HoldGroundTest, AnAgentListThatNoLongerMatchesTheBrigadesRaises) {
    TickBrigade& a = Brigade(soldiers, {20.3f, 20.3f});
    TickBrigade& b = Brigade(soldiers, {22.3f, 20.3f});
    Hold({&a, &b});
    // Doubling the first agent gives 3 agents for 2 brigades, which fails the first comparison,
    // before any pruning.
    force->GetAgents(0).push_back(force->GetAgents(0).front());
    EXPECT_EQ(kvtest::RaisedBy([&] { goal->UpdateGroup(); }),
              "Error updating hold ground group. Taskforce brigade and poi list do not match (1). POI Size: 3, "
              "Brigade Size: 2");
    force->GetAgents(0).pop_back();
    // An agent whose point the goal dropped: pruned, the counts then differ.
    const POIRef lost = force->GetAgents(0).back();
    // Takes the point out of the goal while the force's agent list still names it. Both lists hold
    // two at the start, so the first comparison passes; pruning then leaves 1 agent for 2 brigades
    // and the second one raises.
    for (auto it = goal->GetPOIs().Begin(); it.IsValid(); ++it)
        if (it.Get() == lost.Get()) {
            lost->RemoveFromIndex(*goal);
            goal->GetPOIs().Erase(it);
            // The entry under the iterator has just been erased, so the loop must not advance it.
            break;
        }
    EXPECT_EQ(kvtest::RaisedBy([&] { goal->UpdateGroup(); }),
              "Error updating hold ground group. Taskforce brigade and poi list do not match (2). POI Size: 1, "
              "Brigade Size: 2");
}

TEST_F(HoldGroundTest, TheAssessmentPicksTheModeByThreatDistanceFriendsAndTime) {
    // Foes get a kind of their own in which each unit counts 1, so 8 units make a threat of 8,
    // while a soldier brigade comes to 10.
    kinds.emplace_back(lineType.get());
    Kind& foes = kinds.back();
    struct Case {
        const char* what;
        int32_t     from;
        int32_t     phase;
        uint32_t    enemyUnits;  // 0: none
        float       enemyDistance;
        float       friendDistance;  // 0: none
        float       meleeLevel;      // the own brigade's first condition level
        float       quietDays;       // days since an enemy was near
        int32_t     expected;
    };
    // Most limits are bracketed by neighbouring rows that change one value: a friend at 14 or 15,
    // melee at 0.3 or 0.6 around 0.5, phase 4 or 5 for the same enemy or the same quiet spell.
    const Case cases[] = {
        {"threat 8 at 4 threatens", Goal::kHold, 5, 8, 4.0f, 0.0f, 1.0f, 0.0f, Goal::kWithdraw},
        {"threat 8 at 7.5 adds 4 and does not", Goal::kHold, 5, 8, 7.5f, 0.0f, 1.0f, 0.0f, Goal::kHold},
        {"before the last phase a near enemy is fought", Goal::kHold, 4, 8, 7.5f, 0.0f, 1.0f, 0.0f, Goal::kFight},
        {"a friend of the same size 14 away", Goal::kHold, 5, 0, 0.0f, 14.0f, 1.0f, 0.0f, Goal::kJoin},
        {"15 away", Goal::kHold, 5, 0, 0.0f, 15.0f, 1.0f, 0.0f, Goal::kHold},
        {"12 quiet days in the last phase", Goal::kHold, 5, 0, 0.0f, 0.0f, 1.0f, 12.5f, Goal::kWithdraw},
        {"12 quiet days before it", Goal::kHold, 4, 0, 0.0f, 0.0f, 1.0f, 12.5f, Goal::kHold},
        {"melee just now", Goal::kHold, 5, 0, 0.0f, 0.0f, 0.01f, 0.0f, Goal::kFight},
        {"a fight goes on while melee is within 0.5", Goal::kFight, 5, 0, 0.0f, 0.0f, 0.3f, 0.0f, Goal::kFight},
        {"and ends without enemies after it", Goal::kFight, 5, 0, 0.0f, 0.0f, 0.6f, 0.0f, Goal::kHold},
        {"a join without the friend", Goal::kJoin, 5, 0, 0.0f, 0.0f, 1.0f, 0.0f, Goal::kHold},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the goals and forces of the row before. Its brigades are not removed, but the new
        // goal is given points only for this row's brigades, so they must not show up in the enemy
        // count.
        faction.GetGoals().Clear();
        faction.GetTaskForces().Clear();
        const RV3Vector at(20.3f, 20.3f);
        TickBrigade& men = Brigade(soldiers, at);
        // Timer 0 holds the time since the last melee, so a small value means recent fighting:
        // 0.01 is melee just now, 1.0 is none lately.
        men.SetCombatTimer(0, c.meleeLevel);
        Hold({&men});
        goal->UpdateGroup();
        session.game.SetGamePhase(static_cast<KVWorldRules::GamePhase>(c.phase));
        Day(20.0f);
        // With the day at 20, a quiet spell of 12.5 puts the last near enemy on day 7.5. The
        // group, phase, day and mode are set by hand because AssessSituation is called directly,
        // without the updates that lead up to it.
        goal->SetLastEnemyNearDay(20.0f - c.quietDays);
        goal->SetMode(c.from);
        if (c.enemyUnits) {
            // The enemy stands 2 farther off than the row says: a distance of 4 puts it 6 away and
            // 7.5 puts it 9.5 away. The friend below is placed at the row's distance exactly.
            TickBrigade& enemy = Brigade(foes, {at.x + c.enemyDistance + 2.0f, at.y}, 2, c.enemyUnits);
            Point(enemy, *goal);
        }
        if (c.friendDistance > 0.0f) {
            TickBrigade& friendly = Brigade(soldiers, {at.x, at.y + c.friendDistance}, 1);
            // A separate force makes the friend a neighbour that could be joined, not a member of
            // the goal's own force.
            Force({&friendly});
            Point(friendly, *goal);
        }
        goal->AssessSituation();
        EXPECT_EQ(goal->GetMode(), c.expected);
        // The strength stays 10 in rows with a friend too, so a friend nearby is not counted as
        // own strength.
        EXPECT_FLOAT_EQ(goal->GetOwnStrength(), 10.0f);
        // The stored threat is the full 8 even at 7.5, where the row says only 4 is added. The
        // fall-off with distance shapes the choice of mode, not this total.
        EXPECT_FLOAT_EQ(goal->GetEnemyThreat(), static_cast<float>(c.enemyUnits));
        EXPECT_EQ(goal->GetNearbyEnemies().size(), c.enemyUnits ? 1u : 0u);
    }
}

TEST_F(HoldGroundTest, HoldGroundGoalsTakeOverEachOtherOnlyOnTheSameMediumAndRebelState) {
    TickBrigade& land = Brigade(soldiers, {20.3f, 20.3f});
    TickBrigade& otherLand = Brigade(soldiers, {30.3f, 20.3f});
    TickBrigade& rebels = Brigade(soldiers, {20.3f, 30.3f});
    rebels.SetCaptive(Captive::Rebel);
    const float side = session.RegionSide();
    TickBrigade& ship = Brigade(ships, {side * (static_cast<float>(session.SeaColumn()) + 1.5f), side * 1.5f});
    Goal& a = Hold({&land});
    Goal& b = Hold({&otherLand});
    Goal& r = Hold({&rebels});
    Goal& w = Hold({&ship});
    // Grouping is what sets the medium, so the ship goal needs this call before it counts as
    // water. The second land goal and the rebel goal go without it: a goal counts as land until
    // grouped, and rebels are recognised either way.
    a.UpdateGroup();
    w.UpdateGroup();
    const KVAIGoal& defend = *new kvaitest::KindGoal(&faction, KVAIGoal::kGoalDefend);
    const struct {
        const Goal*     from;
        const KVAIGoal* to;
        bool            allowed;
    } cases[] = {{&a, &b, true}, {&a, &w, false}, {&a, &r, false}, {&r, &a, false}, {&a, &defend, true}};
    // A rebel mismatch refuses the transfer in both directions. The defend goal is of another
    // kind, so neither rule applies to it and the transfer is allowed.
    for (const auto& c : cases) EXPECT_EQ(c.from->AllowsTransferTo(c.to), c.allowed) << c.to->GetId();
    EXPECT_TRUE(r.HasRebel());
}
