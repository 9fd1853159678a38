// The raid goal on the synthetic session (faction 1 raids faction 0, the player's): its life
// from gathering to the end, the fights of its task force, the targets around a raid node and
// the raiders sent at them, the retreat, its saved form and its link to the defense manager,
// and the manager's pooled raid request that makes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "../GoalSessionFixture.h"
#include "game/ai/KVAIConstants.h"
#include "game/ai/KVAIGoalCombat.h"
#include "game/ai/KVAIGoalDefenseManager.h"
#include "game/ai/KVAIGoalRaid.h"
#include "game/ai/KVAISession.h"
#include "game/routes/KVRaidNode.h"
#include "../../cities/PlainBuilding.h"
#include "game/world/KVTuning.h"
#include "platform/DebugOutput.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/types/RV3BoundSerializerBase.h"
#include "rv3/types/RV3BuiltInSerializer.h"
#include "rv3/xml/RV3XMLTree.h"
#include "SavedText.h"

namespace kvraidtest {

using namespace kvgoaltest;
using Raid = KVAIGoalRaid;

// Turns a raised RV3Exception into its message, so a test can compare the whole text in one line.
// When the call raises nothing the result is empty, which also fails a comparison with an expected
// message. Exceptions of other types pass through to the test framework.
std::string RaisedRGT(const std::function<void()>& call) {
    try {
        call();
    } catch (const RV3Exception& e) {
        return e.what();
    }
    return {};
}

// A raid node placed by hand, as the map would place it.
struct NodeRGT : KVRaidNode {
    NodeRGT(RV3App* app, RV3Vector at, KVPathRegion* region) : KVWorldObject(app), KVRaidNode(app) {
        m_position = at;
        m_region = region;
    }
    // Sets the point and its region together. A node on which this was not called has no landing,
    // and planning an amphibious march to it raises an exception.
    void Land(RV3Vector at, KVPathRegion* shore) {
        m_landingPoint = at;
        m_landingRegion = shore;
    }
    void ClearTargets() { m_targets.clear(); }
    // Takes a ready reference, for objects whose handle comes from the list that holds them, such
    // as the buildings inserted in the last test. The other overload asks the object for its own
    // tracked reference.
    void Target(const Ref& object) { m_targets.push_back(object); }
    void Target(KVCmdObject& object) {
        Ref ref;
        object.GetTrackedSelf(ref);
        m_targets.push_back(ref);
    }
};

// A building of one kind (farm, shrine, villa, outpost, mine) standing by the node.
struct SiteRGT : PlainBuilding {
    SiteRGT(RV3App* app, int32_t kind, RV3Vector at, KVPathRegion* region)
        : KVWorldObject(app), PlainBuilding(app), kind(kind), at(at) {
        m_region = region;
    }
    // Answers for the chosen kind first and leaves other codes to KVEntityBuilding, so the site
    // still passes for whatever a building passes for.
    bool IsKindOf(int code) const override { return code == kind || KVEntityBuilding::IsKindOf(code); }
    int32_t GetObjectType() const override { return kind; }
    RV3Vector GetPosition() const override { return at; }
    int32_t   kind;
    RV3Vector at;
};

// Captures the debugger output while it lives.
struct CaptureRGT {
    // The buffer is emptied after capture is switched on, so lines left from an earlier capture
    // can't satisfy Saw.
    CaptureRGT() {
        plat::CaptureDebugOutput(true);
        plat::ClearCapturedDebugOutput();
    }
    // Runs also when a failed ASSERT leaves the test early, so capture does not stay on for the
    // next test.
    ~CaptureRGT() { plat::CaptureDebugOutput(false); }
    // Matches a whole captured entry, not a part of one, so the expected text has to include its
    // trailing newline. The lines are copied first, which makes both iterators belong to the same
    // vector.
    bool Saw(const std::string& text) const {
        const std::vector<std::string> lines = plat::CapturedDebugOutput();
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    }
};

// Sets up one raid node beside the player's city and the raid constants the expected numbers rest
// on. A raid enters the faction's goal list as it is constructed, so the raw pointers kept here
// own nothing, and a raid is removed through Drop and not with delete.
class RaidTest : public GoalSession {
protected:
    RaidTest() {
        float* constants = session.game.GetAISession().constants.Constants(KVAIGoal::kGoalRaid);
        constants[Raid::kMaxBrigades] = 4.0f;
        constants[Raid::kEvalPlanDays] = 1.0f;
        constants[Raid::kEvalPlanDaysDelta] = 0.5f;
        // Tests that place objects around the node depend on this 10: the beaten brigades at 3 and
        // 5 from it get plans, the one at 22 does not.
        constants[Raid::kSearchRange] = 10.0f;
        // Friends weigh as they are; brigades reach 10 either side.
        constants[0] = 1.0f;
        constants[1] = constants[2] = 10.0f;
        // The node lies by the player's city in the south-west.
        auto* made = new NodeRGT(&session.app, {12.0f, 14.0f}, session.RegionUnder({12.0f, 14.0f}));
        session.game.AddRaidNode(made);
        node = made;
        node->Target(*session.cities[0]);
    }
    static KVCmdObject::Ref RefOf(KVCmdObject& object) {
        // The pointer form of the cast gives null for anything but a TickBrigade, so nodes and
        // cities fall through to the tracked reference below.
        if (auto* brigade = dynamic_cast<TickBrigade*>(&object)) return KVCmdObject::Ref(brigade->Self());
        KVCmdObject::Ref ref;
        object.GetTrackedSelf(ref);
        return ref;
    }
    kvsynth::City& Home() { return *session.cities[1]; }
    // The member raid points at the newest raid only; an earlier one stays in the faction's list
    // until it is dropped. The empty GoalRef means that the raid starts without a parent goal.
    Raid& NewRaid(bool amphibious = false) {
        raid = new Raid(&faction, KVAIGoal::GoalRef(), RefOf(*node), RefOf(Home()), amphibious);
        return *raid;
    }
    // A raid whose task force holds the brigades, moving to the node.
    Raid& Marching(const std::vector<TickBrigade*>& members, bool amphibious = false) {
        NewRaid(amphibious);
        for (TickBrigade* b : members) raid->AddBrigade(b, 0);
        raid->SetState(Raid::kMonitor);
        raid->SetMode(Raid::kMoveNode);
        return *raid;
    }
    // Finds the goal by address and erases it from the faction's list, which destroys it;
    // references to it are dead afterwards. It returns straight after the erase, because the loop
    // must not step on from an erased entry. A goal that is not in the list is left alone.
    void Drop(KVAIGoal* g) {
        for (auto it = faction.GetGoals().Begin(); it.IsValid(); ++it)
            if (&*it == g) {
                faction.GetGoals().Erase(it);
                return;
            }
    }

    NodeRGT* node = nullptr;
    Raid*    raid = nullptr;
};

}  // namespace kvraidtest

using namespace kvraidtest;

// Checks the link from both ends: the raid knows its node and home through points of interest, and
// the node knows its raid. The second half shows that destroying the raid clears the node's side,
// which lets another raid take the node.
TEST_F(RaidTest, ANewRaidHoldsItsNodeAndGoingFreesIt) {
    Raid& goal = NewRaid();
    EXPECT_EQ(goal.GetGoalType(), 5);
    EXPECT_EQ(goal.GetState(), Raid::kGather);
    EXPECT_EQ(goal.GetMode(), Raid::kGatherForces);
    EXPECT_EQ(node->GetRaidGoal().Get(), &goal);
    ASSERT_TRUE(goal.GetNodePOI().IsValid());
    EXPECT_EQ(goal.GetNodePOI()->object.Get(), node);
    EXPECT_EQ(goal.GetHomePOI()->object.Get(), &Home());
    EXPECT_EQ(goal.GetForceBase().Get(), &Home());
    EXPECT_EQ(goal.GetReinforcementTarget().Get(), goal.GetHomePOI().Get());
    EXPECT_TRUE(goal.IsInterruptible());
    // Only the mode changes between the two checks, so the answer depends on the mode and not on
    // the state, which is still kGather.
    goal.SetMode(Raid::kRetreat);
    EXPECT_FALSE(goal.IsInterruptible()) << "a raid on its way home is not given up for another";
    Drop(&goal);
    EXPECT_FALSE(node->GetRaidGoal().IsValid());
}

TEST_F(RaidTest, GatheringEndsWithoutForcesAndSilentlyWhenTheHomeIsLost) {
    {
        // The inner block ends this capture before the second one begins. Were both alive
        // together, the destructor of the first would switch off the output the second relies on.
        CaptureRGT capture;
        Raid& goal = NewRaid();
        goal.Update(0.0f);
        EXPECT_EQ(goal.GetState(), Raid::kFinished);
        EXPECT_TRUE(capture.Saw("** Raid Cancelled. Could not find reinforcements\n"));
        goal.Update(0.0f);
        EXPECT_TRUE(goal.IsFinished());
        Drop(&goal);
    }
    CaptureRGT capture;
    Raid& goal = NewRaid();
    // The constructor itself writes this line, so the capture has to exist before NewRaid is
    // called.
    EXPECT_TRUE(capture.Saw(FormatString("Goal: %d - Raid on node %u from %u of faction 1\n", goal.GetId(),
                                         node->GetID(), Home().GetID())));
    // Dropping the creation message lets the check for empty output below speak for the update
    // alone.
    plat::ClearCapturedDebugOutput();
    // The raid was made while the city was still its own; the change of owner is only noticed in
    // the next update, which clears both the home and its point of interest.
    Home().SetOwnFaction(2);
    goal.Update(0.0f);
    EXPECT_FALSE(goal.GetHome().IsValid()) << "a home of another faction is no home";
    EXPECT_FALSE(goal.GetHomePOI().IsValid());
    EXPECT_EQ(goal.GetState(), Raid::kFinished);
    EXPECT_TRUE(plat::CapturedDebugOutput().empty());
    Home().SetOwnFaction(1);
}

TEST_F(RaidTest, GatheringTakesAFreeTaskForceAndMarchesOnceItArrives) {
    TickBrigade& men = Brigade(soldiers, {24.0f, 12.0f});
    Force({&men});
    // Starts from a value other than zero, so that the check below can tell a reset from a threat
    // that was zero all along.
    node->SetLastThreat(7.0f);
    Raid& goal = NewRaid();
    // A single update finds the free force, takes it and leaves kGather for kMonitor with the mode
    // set to kMoveNode.
    goal.Update(0.0f);
    EXPECT_EQ(goal.GetState(), Raid::kMonitor);
    EXPECT_EQ(goal.GetMode(), Raid::kMoveNode);
    EXPECT_FLOAT_EQ(node->GetLastThreat(), 0.0f);
    EXPECT_FALSE(goal.GetReinforcements().empty()) << "the brigades travel to the home as a reinforcement";
}

TEST_F(RaidTest, ARaidWithoutBrigadesFinishesAndOneOfAnotherGoalIsDropped) {
    TickBrigade& men = Brigade(soldiers, {20.0f, 14.0f});
    Raid& goal = Marching({&men});
    const KVAIGoal::TaskForceRef force = goal.GetTaskForce(0);
    ASSERT_TRUE(force.IsValid());
    EXPECT_FALSE(goal.GetTaskForce(1).IsValid());
    EXPECT_EQ(force->GetGoal().Get(), &goal);
    // Another goal (not serving this one) takes the task force: the raid lets it go and ends.
    auto* other = new KVAIGoalRaid(&faction, KVAIGoal::GoalRef());
    force->SetGoal(other->GetSelf());
    // The state is set away from kMonitor on purpose: losing the force has to override whatever
    // step the raid was at.
    goal.SetState(Raid::kChoose);
    goal.Update(0.0f);
    EXPECT_FALSE(goal.GetTaskForce(0).IsValid());
    EXPECT_EQ(goal.GetState(), Raid::kFinished) << "forced to monitor, which ends it in the same update";
    goal.Update(0.0f);
    EXPECT_TRUE(goal.IsFinished());
}

// The counterpart of the test before: here too the task force names another goal, but that goal
// was made by the raid to fight for it, so the raid must neither let the force go nor end.
TEST_F(RaidTest, ARaidWhoseForceMeetsEnemiesKeepsItWhileItsCombatGoalFightsAndCancelsThatGoalAsItGoes) {
    TickBrigade& men = Brigade(soldiers, {20.0f, 14.0f});
    TickBrigade& foe = Brigade(soldiers, {25.0f, 14.0f}, 0);
    Raid& goal = Marching({&men});
    // Makes the enemy known to the raid as a point of interest. It stands 5 from the raiders, well
    // inside the distance of 16 at which enemies count.
    Point(foe, goal);
    goal.SetState(Raid::kMakePlans);
    goal.Update(0.0f);
    EXPECT_TRUE(goal.IsInCombat());
    ASSERT_TRUE(goal.GetCombatGoal().IsValid());
    KVAIGoal* combat = goal.GetCombatGoal().Get();
    EXPECT_EQ(goal.GetTaskForce(0)->GetGoal().Get(), combat) << "the combat goal runs the task force";
    EXPECT_EQ(goal.GetState(), Raid::kMonitor);
    // Several updates, because a force wrongly taken for lost would end the raid only when the
    // next one checks it.
    for (int i = 0; i < 3; ++i) goal.Update(0.0f);
    EXPECT_TRUE(goal.GetTaskForce(0).IsValid()) << "a force its own combat goal runs is still the raid's";
    EXPECT_NE(goal.GetState(), Raid::kFinished);
    EXPECT_FALSE(combat->IsFinished());
    // The combat goal is an entry of its own in the faction's list, so its pointer can still be
    // read after the raid is erased.
    Drop(&goal);
    EXPECT_TRUE(combat->IsFinished()) << "a combat goal left without its raid would find no parent";
}

TEST_F(RaidTest, TheAssessmentWeighsEnemiesByDistanceAndPicksTheMode) {
    TickBrigade& men = Brigade(soldiers, {20.0f, 14.0f});
    Raid& goal = Marching({&men});
    // Each row changes one thing against the first, so a wrong answer points to a single rule. The
    // distances 10 and 16.5 lie either side of the limit of 16.
    const struct {
        float       distance;
        Captive     captive;
        float       morale;
        bool        counted;
        const char* why;
    } cases[] = {
        {10.0f, Captive::Normal, 1.0f, true, "within 16"},
        {16.5f, Captive::Normal, 1.0f, false, "beyond 16"},
        {10.0f, Captive::Routing, 1.0f, false, "routing"},
        {10.0f, Captive::Surrendered, 1.0f, false, "surrendered"},
        {10.0f, Captive::Normal, 0.1f, false, "morale 0.1"},
        {10.0f, Captive::Rebel, 1.0f, true, "a rebel"},
    };
    for (const auto& c : cases) {
        // Enemy and raiders share y = 14, so the offset in x is the whole distance: 20 + 16.5 puts
        // the second enemy at x = 36.5.
        TickBrigade& foe = Brigade(soldiers, {20.0f + c.distance, 14.0f}, 0);
        foe.SetCaptive(c.captive);
        foe.SetMorale(c.morale);
        Point(foe, goal);
        // Assess chooses the mode itself, so it is put back before each case to give every row the
        // same start.
        goal.SetMode(Raid::kMoveNode);
        goal.Assess();
        const bool counted = std::any_of(goal.GetEnemies().begin(), goal.GetEnemies().end(),
                                         [&](const POIRef& poi) { return poi->object.Get() == &foe; });
        EXPECT_EQ(counted, c.counted) << c.why;
        // Brigades from earlier rows stay in the session. Surrendering takes this one out of the
        // count, and moving it to (40, 40), about 33 from the raiders, also puts it out of reach.
        foe.SetCaptive(Captive::Surrendered);  // out of the next case's count
        foe.Stand(RV3Vector(40.0f, 40.0f), RV3Vector(0.0f, 1.0f));
    }

    // Near the node with a target to raid: raid mode; with the player at peace: home.
    TickBrigade& walker = Brigade(soldiers, {13.0f, 14.0f});
    Raid& near = Marching({&walker});
    near.Assess();
    EXPECT_EQ(near.GetMode(), Raid::kRaid) << "the player's city holds no garrison";
    // Only the relation changes between the two assessments, so peace alone turns a raid already
    // in raid mode back home.
    session.game.GetFactionRelation(0, 1).status = KVEntityFaction::FactionRelation::Status::Truce;
    near.Assess();
    EXPECT_EQ(near.GetMode(), Raid::kRetreat);
    session.game.GetFactionRelation(0, 1).status = KVEntityFaction::FactionRelation::Status::Hostile;
}

// The limit is 7/8 = 0.875 of the year, so 0.87 still raids and 0.88 retreats. Day 1.5 years
// counts as half way through the second year and raids again: the position within the year
// decides, not the total of days. A raid by land ignores the season.
TEST_F(RaidTest, AnAmphibiousRaidRetreatsInTheLastEighthOfTheYear) {
    TickBrigade& men = Brigade(soldiers, {13.0f, 14.0f});
    const float year = session.game.GetTuning().daysInYear;
    for (const auto& [amphibious, day, mode] :
         std::vector<std::tuple<bool, float, int32_t>>{{true, 0.87f * year, Raid::kRaid},
                                                        {true, 0.88f * year, Raid::kRetreat},
                                                        {false, 0.88f * year, Raid::kRaid},
                                                        {true, 1.5f * year, Raid::kRaid}}) {
        Raid& goal = Marching({&men}, amphibious);
        goal.SetMode(Raid::kRaid);
        Day(day);
        goal.Assess();
        EXPECT_EQ(goal.GetMode(), mode) << amphibious << " on day " << day;
        // Frees the node and the brigade, which the next row needs for its own raid.
        Drop(&goal);
    }
}

TEST_F(RaidTest, RetreatWithoutPlansWaitsFivePassesAndCancelsOnTheSixth) {
    TickBrigade& men = Brigade(soldiers, {20.0f, 14.0f});
    Raid& goal = Marching({&men});
    CaptureRGT capture;
    // Choosing with nothing planned is what counts as a pass without valid plans. The first such
    // pass, still in kMoveNode, only switches the raid to retreat.
    goal.SetState(Raid::kChoose);
    goal.Update(0.0f);
    EXPECT_EQ(goal.GetMode(), Raid::kRetreat);
    EXPECT_EQ(goal.GetState(), Raid::kPlan);
    EXPECT_TRUE(capture.Saw("** Raid Retreating. No valid plans.\n"));
    goal.SetState(Raid::kChoose);
    // The pass that switched to retreat is not in the count, so the first pass here reads 1.
    // Passes 1 to 5 stay in kChoose and the sixth ends the raid.
    for (uint32_t pass = 1; pass <= 5; ++pass) {
        goal.Update(0.0f);
        EXPECT_EQ(goal.GetNoPlanCount(), pass);
        EXPECT_EQ(goal.GetState(), Raid::kChoose);
    }
    // Checked before the sixth pass, since the same message is expected right after it.
    EXPECT_FALSE(capture.Saw("** Raid Cancelled. No valid plans.\n"));
    goal.Update(0.0f);
    EXPECT_EQ(goal.GetState(), Raid::kFinished);
    EXPECT_TRUE(goal.IsFinished());
    EXPECT_TRUE(capture.Saw("** Raid Cancelled. No valid plans.\n"));
}

TEST_F(RaidTest, WhatARaidMayHitAroundItsNode) {
    TickBrigade& men = Brigade(soldiers, {13.0f, 14.0f});
    Raid& goal = Marching({&men});
    // Wraps the object in a point of interest of this raid first, because IsRaidable judges points
    // and not bare objects.
    const auto raidable = [&](KVCmdObject& object) { return goal.IsRaidable(Point(object, goal)); };
    EXPECT_TRUE(raidable(*session.cities[0])) << "the player's city without a garrison";
    EXPECT_FALSE(raidable(*session.cities[2])) << "faction 2 is no player";
    TickBrigade& fit = Brigade(soldiers, {14.0f, 14.0f}, 0);
    EXPECT_FALSE(raidable(fit)) << "a fighting brigade is for the combat goal";
    // Each entry weakens a fresh brigade in one way only, showing that surrender or low morale is
    // enough by itself.
    for (const auto& arrange : std::vector<std::function<void(TickBrigade&)>>{
             [](TickBrigade& b) { b.SetCaptive(Captive::Surrendered); }, [](TickBrigade& b) { b.SetMorale(0.2f); }}) {
        TickBrigade& weak = Brigade(soldiers, {14.0f, 15.0f}, 0);
        arrange(weak);
        EXPECT_TRUE(raidable(weak));
    }
    session.game.GetFactionRelation(0, 1).status = KVEntityFaction::FactionRelation::Status::Truce;
    EXPECT_FALSE(raidable(*session.cities[0])) << "not at war";
    session.game.GetFactionRelation(0, 1).status = KVEntityFaction::FactionRelation::Status::Hostile;
}

// The name is compared exactly. A trailing space or a small first letter does not spare a city, so
// in the first two rows one of the two cities is still raided. In the third both bear the name and
// no capture is planned.
TEST_F(RaidTest, TheRaidPlansByTargetAndSparesOnlyTheCityNamedExactlyAldessa) {
    TickBrigade& men = Brigade(soldiers, {13.0f, 14.0f});
    TickBrigade& more = Brigade(soldiers, {13.0f, 16.0f});
    kvsynth::City& spared = *session.cities[0];
    kvsynth::City& other = *session.cities[3];
    node->Target(other);
    TickBrigade& beaten = Brigade(soldiers, {15.0f, 14.0f}, 0);
    beaten.SetCaptive(Captive::Surrendered);
    TickBrigade& fleeing = Brigade(soldiers, {15.0f, 18.0f}, 0);
    fleeing.SetCaptive(Captive::Routing);
    fleeing.SetMorale(0.15f);  // a routing brigade in good heart is left to the combat goal
    // Stands 22 from the node. It has surrendered like the first one, yet the expected lists hold
    // no second plan for it.
    TickBrigade& far = Brigade(soldiers, {12.0f, 36.0f}, 0);
    far.SetCaptive(Captive::Surrendered);
    const struct {
        const char* spared;
        const char* other;
        std::vector<std::string> names;
    } cases[] = {
        {"Aldessa", "Aldessa ", {"capture city", "brigade execute", "non-combat attack"}},
        {"aldessa", "Aldessa", {"capture city", "brigade execute", "non-combat attack"}},
        {"Aldessa", "Aldessa", {"brigade execute", "non-combat attack"}},
    };
    for (const auto& c : cases) {
        spared.name = c.spared;
        other.name = c.other;
        Raid& goal = Marching({&men, &more});
        goal.SetMode(Raid::kRaid);
        for (TickBrigade* b : {&beaten, &fleeing, &far}) Point(*b, goal);
        goal.MakeRaidPlans();
        std::vector<std::string> names;
        for (KVAIPlan* plan : Queued(goal)) names.push_back(plan->GetName());
        // Compares the vectors whole, so the order in which the plans are queued is checked along
        // with their names and number.
        EXPECT_EQ(names, c.names) << c.spared << " / " << c.other;
        Drop(&goal);
    }
}

// Raiders are added until their summed threat reaches the target's. With three equal brigades, a
// target worth 1.5 of them takes two, and one worth 10 takes all three although they fall short. A
// target without threat still gets one raider.
TEST_F(RaidTest, RaidersAreTakenFarthestFirstUntilTheirThreatMeetsTheTargets) {
    TickBrigade& nearest = Brigade(soldiers, {13.0f, 12.0f});
    TickBrigade& middle = Brigade(soldiers, {16.0f, 12.0f});
    TickBrigade& farthest = Brigade(soldiers, {20.0f, 12.0f});
    Raid& goal = Marching({&nearest, &middle, &farthest});
    goal.SetMode(Raid::kRaid);
    // MakeTargetPlan draws on the idle raiders, so the list has to be filled before a plan is
    // made.
    goal.UpdateIdleRaiders();
    ASSERT_EQ(goal.GetIdleRaiders().size(), 3u);
    const POIRef target = Point(*session.cities[0], goal);
    KVWorldRules::AIDifficulty difficulty = session.game.GetAIDifficulty();
    // With a ratio of 1 the raiders have to match the target's threat exactly as it stands, which
    // keeps the counts in the table easy to work out.
    difficulty.raidThreatRatio = 1.0f;
    session.game.SetAIDifficulty(static_cast<uint32_t>(session.game.GetDifficultyLevel()), difficulty);
    // Measured from the session's own threat table, so the cases are multiples of one brigade and
    // hold whatever the table contains.
    const float each = nearest.GetThreatFromTable(false, session.game.GetBrigadeThreatTable().data());
    ASSERT_GT(each, 0.0f);
    const struct {
        float threat;
        std::size_t taken;
    } cases[] = {{0.0f, 1u}, {each * 1.5f, 2u}, {each * 10.0f, 3u}};
    for (const auto& c : cases) {
        // Writes the threat into the target's raid record, creating it if need be, instead of
        // having it worked out from the city.
        Raid::RaidData(target, true)->threat = c.threat;
        goal.MakeTargetPlan(target, "capture", "capture city");
        const std::vector<KVAIPlan*> made = Queued(goal);
        ASSERT_EQ(made.size(), 1u);
        const KVAISubPlan& step = Step(*made.front());
        EXPECT_EQ(step.agents.size(), c.taken) << "threat " << c.threat;
        EXPECT_EQ(step.front->object.Get(), &farthest) << "the farthest raider leads";
    }
}

TEST_F(RaidTest, AnAmphibiousMarchNeedsALandingAndALandMarchGoesToTheNode) {
    TickBrigade& men = Brigade(soldiers, {20.0f, 14.0f});
    Raid& goal = Marching({&men}, true);
    // Gives the force its position on land, from which the march is planned. The node has no
    // landing here, so planning by sea raises the message below.
    goal.GetTaskForce(0)->UpdatePositions(KVFactionTaskForce::kLand);
    EXPECT_EQ(RaisedRGT([&] { goal.MakeMoveNodePlan(true); }),
              FormatString("No landing region defined for amphibious raid node (%u).", node->GetID()));
    Raid& land = Marching({&men});
    land.MakeMoveNodePlan(false);
    const std::vector<KVAIPlan*> made = Queued(land);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made.front()->GetName(), "move node");
    EXPECT_EQ(made.front()->GetPlanType(), Raid::kMoveNodePlan);
    EXPECT_EQ(Step(*made.front()).target.Get(), land.GetNodePOI().Get());
}

// Score gives 1 for a plan that was accepted and 2 for one that was rejected. The same march is
// scored in all three modes, so the first three answers differ by the mode alone.
TEST_F(RaidTest, AMarchIsWeighedByTheForcesAlongItsRouteAndRejectedInRaidAndRetreatModes) {
    TickBrigade& men = Brigade(soldiers, {20.0f, 14.0f});
    Raid& goal = Marching({&men});
    goal.GetTaskForce(0)->UpdatePositions(KVFactionTaskForce::kLand);
    goal.MakeMoveNodePlan(false);
    const std::vector<KVAIPlan*> made = Queued(goal);
    ASSERT_EQ(made.size(), 1u);
    KVAIPlan& march = *made.front();
    goal.SetMode(Raid::kRaid);
    EXPECT_EQ(Score(&Raid::ScorePlan, &march), 2);
    goal.SetMode(Raid::kRetreat);
    EXPECT_EQ(Score(&Raid::ScorePlan, &march), 2) << "no march in retreat either";
    goal.SetMode(Raid::kMoveNode);
    EXPECT_EQ(Score(&Raid::ScorePlan, &march), 1);
    EXPECT_GT(march.score, 0.0f) << "a march against no enemy along the way";

    // A host waiting along the way outweighs the raiders more than threefold: no march.
    for (int i = 0; i < 6; ++i) {
        // The six brigades stand at x = 16, half way between the raiders at x = 20 and the node at
        // x = 12, and cover y from 13 to 18 across the route at y = 14.
        TickBrigade& foe = Brigade(soldiers, {16.0f, 13.0f + static_cast<float>(i)}, 0, 20);
        Point(foe, goal);
    }
    // The march already carries a positive score from the check above, which has to be cleared
    // before the new enemies can change the verdict.
    march.ResetScore();
    EXPECT_EQ(Score(&Raid::ScorePlan, &march), 2);
}

TEST_F(RaidTest, TheSavedFormRoundTripsAndRefusesAMissingOrRaidedNodeAndAFactionWithoutManager) {
    TickBrigade& men = Brigade(soldiers, {20.0f, 14.0f});
    Raid& goal = Marching({&men}, true);
    goal.SetMode(Raid::kRaid);
    RV3XMLTree element(L"aigoal");
    // Base and fields are written into the same element, and loading below follows the same order:
    // LoadBase first, then LoadFields.
    goal.SaveBase(element);
    goal.SaveFields(element);
    ASSERT_NE(element.FindChild(L"ambphibious", false), nullptr) << "spelled as the saved games spell it";

    // The lookups turn saved ids back into the live regions and objects of this session, so the
    // loaded raid can be compared with the very node and city it was saved from.
    KVAISavedLookups lookups{[&](int32_t id) { return session.game.GetRegionById(id); },
                             [&](uint32_t id) { return session.game.FindCmdObject(id); }, [](const std::string&) {}};
    // Read before the raid is dropped, since its task force can't be asked for afterwards.
    const uint32_t forceId = goal.GetTaskForce(0)->GetId();
    Drop(&goal);  // frees the node and the task force

    // A separate faction with the same index plays the one being loaded. It starts without goals
    // or forces, so whatever the raid holds afterwards came from the saved element or was put in
    // place here.
    kvworldtest::TestFaction other{&type};
    other.SetIndex(1);
    other.SetPlanManager(&plans);
    other.SetAISession(&session.game.GetAISession());
    auto* manager = new KVAIGoalDefenseManager(&other);
    other.SetDefenseManager(manager->GetSelf());
    auto* loaded = new Raid(&other, KVAIGoal::GoalRef());
    loaded->LoadBase(element, lookups);
    const KVAIGoal::TaskForceRef otherForce = other.MakeTaskForce(L"", 0.0f, 0.0f);
    // The saved raid names its force by id. This new force takes on the old id, so that the raid
    // can find it in the new faction.
    otherForce->SetId(forceId);
    // The manager's point comes after the saved ones, which keep their ids.
    KVAITargetRecord* record = manager->GetTargetData(RefOf(*node));
    ASSERT_NE(record, nullptr);
    // The last argument asks for the link to the defense manager: the target's record names the
    // raid as its goal, and the manager becomes the raid's parent. Calls with false leave that
    // step out and need no manager.
    loaded->LoadFields(element, lookups, true);
    EXPECT_EQ(loaded->GetState(), Raid::kMonitor);
    EXPECT_EQ(loaded->GetMode(), Raid::kRaid);
    EXPECT_TRUE(loaded->IsAmphibious());
    EXPECT_EQ(loaded->GetRaidNode(), node);
    EXPECT_EQ(node->GetRaidGoal().Get(), loaded);
    EXPECT_EQ(loaded->GetHome().Get(), &Home());
    EXPECT_EQ(loaded->GetTaskForce(0).Get(), otherForce.Get());
    // The raiders count as the raid's again, so that only the goals the raid gives way to may take them.
    EXPECT_EQ(otherForce->GetGoal().Get(), loaded);
    EXPECT_EQ(record->assignedGoal.Get(), loaded);
    EXPECT_EQ(loaded->parentGoal.Get(), manager);
    {
        // Read back, the goal writes the same element again.
        RV3XMLTree again(L"aigoal");
        loaded->SaveBase(again);
        loaded->SaveFields(again);
        EXPECT_EQ(savedtext::Text(again), savedtext::Text(element));
    }

    // A second raid on the same node, and a node the map lacks.
    kvworldtest::TestFaction third{&type};
    third.SetIndex(1);
    third.SetPlanManager(&plans);
    third.SetAISession(&session.game.GetAISession());
    auto* twice = new Raid(&third, KVAIGoal::GoalRef());
    twice->LoadBase(element, lookups);
    // The node is still held by the raid loaded above, which is what this load runs into.
    EXPECT_EQ(RaisedRGT([&] { twice->LoadFields(element, lookups, false); }),
              FormatString("Raid node (%u) already has a raid goal.", node->GetID()));
    RV3XMLTree missing(L"aigoal");
    uint32_t none = 999999;
    // The element holds nothing but an id no object has, so the load stops at the node lookup.
    MakeBoundSerializer(&none).WriteElementNotify(L"nodeid", missing);
    auto* lost = new Raid(&third, KVAIGoal::GoalRef());
    EXPECT_EQ(RaisedRGT([&] { lost->LoadFields(missing, lookups, false); }), "Raid node not found.");

    // Linking: no manager, and a node whose record names another goal already.
    third.GetGoals().Clear();
    // Destroying the two raids that failed to load must not release a node that belongs to another
    // raid.
    EXPECT_EQ(node->GetRaidGoal().Get(), loaded);
    // Frees the node by hand, otherwise the check for a node already raided would raise before the
    // one for the missing manager.
    node->SetRaidGoal(KVAIGoal::GoalRef());
    auto* unmanaged = new Raid(&third, KVAIGoal::GoalRef());
    EXPECT_EQ(RaisedRGT([&] { unmanaged->LoadFields(element, lookups, true); }),
              "Faction does not have defense manager goal.");
    third.GetGoals().Clear();
    node->SetRaidGoal(KVAIGoal::GoalRef());
    // Here the node is free and the faction has its manager, but the manager's record still names
    // the first loaded raid, so only the link itself can fail.
    auto* linkedTwice = new Raid(&other, KVAIGoal::GoalRef());
    EXPECT_EQ(RaisedRGT([&] { linkedTwice->LoadFields(element, lookups, true); }),
              FormatString("Error linking raid goal (%d) to faction (%s). Target (%u) already has goal %d.",
                           linkedTwice->GetId(), other.GetTypeName().c_str(), node->GetID(), loaded->GetId()));
    other.GetGoals().Clear();
    other.GetTaskForces().Clear();
}

TEST_F(RaidTest, APooledRaidRequestBecomesARaidGoalOfTheManager) {
    auto* manager = new KVAIGoalDefenseManager(&faction);
    faction.SetDefenseManager(manager->GetSelf());
    const POIRef target = manager->AddObjectPOI(RefOf(*node), false);
    KVAITargetRecord* record = target->GetTargetData(true);
    // The record and the request below name the same task, target and raid, as they would for a
    // request waiting in the pool.
    record->task = KVAIGoalDefenseManager::kTaskRaid;
    KVAIGoalDefenseManager::ManagedGoalAssignment request;
    request.faction = &faction;
    request.target = target;
    request.task = KVAIGoalDefenseManager::kTaskRaid;
    request.base = RefOf(Home());
    // ImplementRequest gives 1 when it made a goal. The same request a second time gives 2,
    // because the record already has one assigned.
    EXPECT_EQ(manager->ImplementRequest(KVAIGoalDefenseManager::kPoolOthers, request), 1);
    ASSERT_TRUE(record->assignedGoal.IsValid());
    auto* made = dynamic_cast<Raid*>(record->assignedGoal.Get());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->parentGoal.Get(), manager);
    EXPECT_EQ(made->GetRaidNode(), node);
    EXPECT_EQ(made->GetHome().Get(), &Home());
    EXPECT_FALSE(made->IsAmphibious()) << "the node has no landing";
    EXPECT_EQ(record->assignment, 0);
    // Managed goals are keyed by goal id, so the new raid has to be found under its own.
    EXPECT_EQ(manager->GetManagedGoals().count(static_cast<uint32_t>(made->GetId())), 1u);
    EXPECT_EQ(manager->ImplementRequest(KVAIGoalDefenseManager::kPoolOthers, request), 2)
        << "the node is raided already";
}

TEST_F(RaidTest, AnAmphibiousRaidBoardsThenSailsThenLandsWithinTwentyOfTheLanding) {
    const RV3Vector landing(33.0f, 14.0f);
    node->Land(landing, session.RegionUnder(landing));
    TickBrigade& men = Brigade(soldiers, {30.0f, 14.0f});
    TickBrigade& ship = Brigade(ships, {45.0f, 14.0f});
    Raid& goal = Marching({&men, &ship}, true);
    KVFactionTaskForce& force = *goal.GetTaskForce(0);
    // One planning pass: its plans by name.
    const auto pass = [&]() {
        // Each pass starts over from kPlan, so the queue reflects where the force is at that
        // moment and not what the pass before it planned.
        goal.SetState(Raid::kPlan);
        goal.Update(0.0f);
        goal.Update(0.0f);
        std::vector<std::string> names;
        for (KVAIPlan* plan : Queued(goal)) names.push_back(plan->GetName());
        return names;
    };
    std::vector<std::string> names = pass();
    EXPECT_FALSE(goal.IsEmbarked());
    EXPECT_EQ(goal.GetMode(), Raid::kMoveNode);
    EXPECT_NE(std::find(names.begin(), names.end(), "boarding"), names.end()) << "ashore, the raiders board first";

    // Puts the soldiers aboard the ship. This, not the position of the force, makes the raid count
    // as embarked.
    men.SetContainerRef(RefOf(ship));
    // The landing is 12 away in x and 22 in y, about 25 in all and so beyond the limit of 20. Only
    // the force's position on water is set; the ship itself stays at (45, 14), 12 from the
    // landing.
    force.SetPosition(KVFactionTaskForce::kWater, RV3Vector(45.0f, 36.0f));
    names = pass();
    EXPECT_TRUE(goal.IsEmbarked());
    EXPECT_NE(std::find(names.begin(), names.end(), "move node"), names.end()) << "25 off the landing, the fleet sails";
    EXPECT_EQ(std::find(names.begin(), names.end(), "landing"), names.end());

    force.SetPosition(KVFactionTaskForce::kWater, RV3Vector(40.0f, 14.0f));
    names = pass();
    EXPECT_EQ(std::find(names.begin(), names.end(), "move node"), names.end()) << "within 20 of it, it lands";
    EXPECT_NE(std::find(names.begin(), names.end(), "landing"), names.end());
    EXPECT_EQ(goal.GetMode(), Raid::kMoveNode) << "the ship lies 12 off the landing";
    // The landing, 7 off, is worth what the sailing was: a plan worth nothing is never carried out.
    for (KVAIPlan* plan : Queued(goal))
        if (plan->GetName() == "landing") {
            EXPECT_EQ(Score(&Raid::ScorePlan, plan), 1);
            EXPECT_FLOAT_EQ(plan->score, 5.0f);
        }

    // With a target known, the raid starts once every ship lies idle within 10 of the landing.
    Point(*session.cities[0], goal);
    goal.Assess();
    EXPECT_EQ(goal.GetMode(), Raid::kMoveNode) << "12 off: still at sea";
    // Moves the ship itself to 7 from the landing. Choosing between sailing and landing went by
    // the force's position, while the start of the raid goes by where the ships lie.
    ship.Stand(RV3Vector(40.0f, 14.0f), RV3Vector(0.0f, 1.0f));
    goal.Assess();
    EXPECT_EQ(goal.GetMode(), Raid::kRaid);
}

TEST_F(RaidTest, TheActionAgainstEachKindOfBuilding) {
    TickBrigade& men = Brigade(soldiers, {13.0f, 14.0f});
    KVTuning tuning = session.game.GetTuning();
    // A brigade of 10 men eats 10 x 0.1 = 1 a day, so the raiderFood values of 2 and 50 last that
    // many days.
    tuning.unitSupplyConsumption = 0.1f;  // a day's food for the 10 men: 1
    session.game.SetTuning(tuning);
    // A farm is burned by raiders with food enough, or robbed when they run short. One already
    // burning is not set alight again, so well fed raiders leave it alone. An outpost has to be at
    // stage 1 and a mine at stage 2 before it is worth a plan, and a villa gets none.
    const struct {
        int32_t     kind;
        float       stage;
        float       burn, activeBurn;
        float       raiderFood;
        const char* plan;  // empty: none
    } cases[] = {
        {KVWorldObject::kTypeFarm, 1.0f, 0.0f, 0.0f, 50.0f, "farm burn"},
        {KVWorldObject::kTypeFarm, 1.0f, 0.0f, 1.0f, 2.0f, "farm food"},
        {KVWorldObject::kTypeFarm, 1.0f, 0.0f, 1.0f, 50.0f, ""},
        {KVWorldObject::kTypeFarm, 1.0f, 0.1f, 0.0f, 2.0f, "farm food"},
        {KVWorldObject::kTypeShrine, 1.0f, 0.0f, 0.0f, 50.0f, "capture shrine"},
        {KVWorldObject::kTypeVilla, 1.0f, 0.0f, 0.0f, 50.0f, ""},
        {KVWorldObject::kTypeOutpost, 1.0f, 0.0f, 0.0f, 50.0f, "destroy outpost"},
        {KVWorldObject::kTypeOutpost, 0.5f, 0.0f, 0.0f, 50.0f, ""},
        {KVWorldObject::kTypeMine, 2.0f, 0.0f, 0.0f, 50.0f, "capture mine"},
        {KVWorldObject::kTypeMine, 1.0f, 0.0f, 0.0f, 50.0f, ""},
    };
    for (const auto& c : cases) {
        auto* site = new SiteRGT(&session.app, c.kind, {14.0f, 18.0f}, session.RegionUnder({14.0f, 18.0f}));
        site->SetOwnFaction(0);
        site->SetConstructionStage(c.stage);
        site->SetBurnLevels(c.burn, c.activeBurn);
        // Gives the site stores of its own, so that a farm has food for hungry raiders to take.
        site->AddCargo(KVCmdObject::kCargoSupplies, 40.0f);
        // The site goes into the game's building list, and the handle returned for it is what the
        // node takes as its target.
        const KVCmdObject::Ref listed(session.game.GetBuildings().Insert(site));
        // Removes the player's city and the site of the row before, leaving the new site as the
        // node's only target.
        node->ClearTargets();
        node->Target(listed);
        soldiers.SetConsumesSupplies(true);
        men.SetCargoAmount(KVCmdObject::kCargoSupplies, c.raiderFood);
        Raid& goal = Marching({&men});
        goal.SetMode(Raid::kRaid);
        goal.MakeRaidPlans();
        std::vector<std::string> names;
        for (KVAIPlan* plan : Queued(goal)) names.push_back(plan->GetName());
        // Tests the first character of the text: an empty one stands for no plan at all, not for a
        // plan with an empty name.
        const std::vector<std::string> expected = *c.plan ? std::vector<std::string>{c.plan} : std::vector<std::string>{};
        EXPECT_EQ(names, expected) << "kind " << c.kind << ", stage " << c.stage << ", burning " << c.burn << "/"
                                   << c.activeBurn << ", food for " << c.raiderFood << " days";
        soldiers.SetConsumesSupplies(false);
        Drop(&goal);
        site->SetOwnFaction(2);  // no longer anyone's target
    }
}
