// The program over the demo world at war with Kyme raiding from its city
// (resources\entities\campaigns\kymeraid.xml), whose two computer factions each read a defense
// manager with its targets, and Kyme its raid on the ridge, run as a player runs it: the managers
// evaluate their targets, choose tasks, make offense goals for them and file raids and captures in the
// shared pools; half way, with the raid under way, the game is saved from the in-game menu
// and that save loaded, and the managers and the raid go on from the loaded game through 3,000
// frames in all. The goal kinds the factions run (the independents' migrants and flocks among
// them) are seen on both sides of the load. (In the demo campaign itself the computer factions
// hold nothing their managers could act from.)
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "PlayTest.h"
#include "game/ai/KVAIGoal.h"
#include "game/ai/KVAIGoalDefenseManager.h"
#include "game/ai/KVAIPointOfInterest.h"
#include "game/factions/KVEntityFaction.h"
#include "game/session/KVGame.h"
#include "platform/DebugOutput.h"

namespace {

using Manager = KVAIGoalDefenseManager;

// What the computer factions' managers hold at one moment of the game.
struct DefenseManagersSeen {
    int managers = 0;
    int evaluated = 0;       // managers that ran an evaluation pass
    int targetRecords = 0;   // target records on the managers' points
    int tasksChosen = 0;     // records with a task
    int offenseGoals = 0;    // live offense goals serving a manager
    int raidGoals = 0;       // live raid goals serving a manager
    int raidRequests = 0;    // requests of either pool
    int captureRequests = 0;
    std::set<int32_t> goalKinds;  // the types of the live goals of any faction
};

DefenseManagersSeen LookAtTheDefenseManagers(KVGame& game) {
    DefenseManagersSeen seen;
    for (KVEntityFaction* faction : game.GetFactions())
        if (faction)
            for (auto goal = faction->GetGoals().Begin(); goal.IsValid(); ++goal)
                if (!goal->IsFinished()) seen.goalKinds.insert(goal->GetGoalType());
    for (KVEntityFaction* faction : game.GetFactions()) {
        if (!faction || !faction->GetDefenseManager().IsValid() || !faction->GetDefenseManager().Get()) continue;
        auto* manager = dynamic_cast<Manager*>(faction->GetDefenseManager().Get());
        if (!manager) continue;
        ++seen.managers;
        if (manager->GetLastEvaluationDay() > 0.0f) ++seen.evaluated;
        for (auto it = manager->GetPOIs().Begin(); it.IsValid(); ++it) {
            const KVAITargetRecord* record = it->GetTargetData(false);
            if (!record) continue;
            ++seen.targetRecords;
            if (record->task != Manager::kTaskNone) ++seen.tasksChosen;
        }
        for (auto goal = faction->GetGoals().Begin(); goal.IsValid(); ++goal)
            if (goal->GetGoalType() == KVAIGoal::kGoalOffense && !goal->IsFinished() &&
                goal->parentGoal.Get() == manager)
                ++seen.offenseGoals;
            else if (goal->GetGoalType() == KVAIGoal::kGoalRaid && !goal->IsFinished() &&
                     goal->parentGoal.Get() == manager)
                ++seen.raidGoals;
    }
    for (const Manager::ManagedGoalPool& pool : Manager::s_pools)
        for (const auto& [priority, request] : pool.GetRequests()) {
            if (request.task == Manager::kTaskRaid) ++seen.raidRequests;
            if (request.task == Manager::kTaskCapture) ++seen.captureRequests;
        }
    return seen;
}

// The most of each that was seen at once, over a stretch of frames.
void KeepTheMost(DefenseManagersSeen& most, const DefenseManagersSeen& now) {
    most.managers = std::max(most.managers, now.managers);
    most.evaluated = std::max(most.evaluated, now.evaluated);
    most.targetRecords = std::max(most.targetRecords, now.targetRecords);
    most.tasksChosen = std::max(most.tasksChosen, now.tasksChosen);
    most.offenseGoals = std::max(most.offenseGoals, now.offenseGoals);
    most.raidGoals = std::max(most.raidGoals, now.raidGoals);
    most.raidRequests = std::max(most.raidRequests, now.raidRequests);
    most.captureRequests = std::max(most.captureRequests, now.captureRequests);
    most.goalKinds.insert(now.goalKinds.begin(), now.goalKinds.end());
}

std::string Describe(const DefenseManagersSeen& seen) {
    std::string kinds;
    for (int32_t kind : seen.goalKinds) kinds += std::string(kinds.empty() ? "" : " ") + KVAIGoal::GoalTypeKey(kind);
    return "managers " + std::to_string(seen.managers) + ", evaluated " + std::to_string(seen.evaluated) +
           ", records " + std::to_string(seen.targetRecords) + ", tasks " + std::to_string(seen.tasksChosen) +
           ", offense goals " + std::to_string(seen.offenseGoals) +
           ", raid goals " + std::to_string(seen.raidGoals) + ", raids " + std::to_string(seen.raidRequests) +
           ", captures " + std::to_string(seen.captureRequests) + ", goal kinds: " + kinds;
}

class DefenseManagerInTheGame : public playtest::PlayTest {
protected:
    // Runs the game on to that many frames since the start, looking at the managers after each.
    DefenseManagersSeen RunWatchingTo(int frame) {
        DefenseManagersSeen most;
        RunUntil(
            [&] {
                KeepTheMost(most, LookAtTheDefenseManagers(Game()));
                return false;
            },
            frame - FramesRun());
        EXPECT_EQ(FramesRun(), frame);
        return most;
    }
};

TEST_F(DefenseManagerInTheGame, TheComputersManagersPlayAWarInTheDemoWorldAndASaveMadeHalfWay) {
    plat::CaptureDebugOutput(true);
    plat::ClearCapturedDebugOutput();
    ASSERT_NO_FATAL_FAILURE(StartGame({playtest::Device::Null, {L"resources\\entities\\campaigns\\kymeraid.xml"}}));
    ASSERT_TRUE(RunToGameScene());
    if (Game().GetGameTime().IsPaused()) PressBinding(L"Pause");
    // Kyme's raid is the first on the player's lands: its tip pauses the game once, and the
    // player reads it and plays on.
    RunUntil([&] { return Game().GetGameTime().IsPaused(); }, 120);
    if (Game().GetGameTime().IsPaused()) PressBinding(L"Pause");
    const float firstDay = Game().GetGameTime().GetDay();
    const DefenseManagersSeen before = RunWatchingTo(1500);
    EXPECT_GT(Game().GetGameTime().GetDay(), firstDay);
    SCOPED_TRACE("before the save: " + Describe(before));
    EXPECT_EQ(before.managers, 2) << "Kyme's and Teos's";
    EXPECT_EQ(before.evaluated, 2);
    EXPECT_GT(before.targetRecords, 0);
    EXPECT_GT(before.tasksChosen, 0);
    EXPECT_GT(before.offenseGoals, 0) << "offense goals made for the managers' tasks";
    EXPECT_GT(before.raidRequests, 0) << "Kyme's raid on the farm by its shore";
    EXPECT_GT(before.captureRequests, 0) << "Abdera's capital, which nobody captured, to be taken";
    EXPECT_EQ(before.raidGoals, 1) << "Kyme's raid on the ridge, linked to its manager";
    // The independents' migrants and flocks, both managers, their offense goals and Kyme's raid;
    // the computer's soldiers without orders are given to hold their ground.
    const std::set<int32_t> kinds = {KVAIGoal::kGoalManageMigrants, KVAIGoal::kGoalManageSheep,
                                     KVAIGoal::kGoalDefenseManager, KVAIGoal::kGoalOffense, KVAIGoal::kGoalRaid};
    for (int32_t kind : kinds)
        EXPECT_TRUE(before.goalKinds.contains(kind)) << KVAIGoal::GoalTypeKey(kind) << ": " << Describe(before);
    EXPECT_TRUE(before.goalKinds.contains(KVAIGoal::kGoalHoldGround)) << Describe(before);

    ASSERT_TRUE(OpenGameMenu());
    ASSERT_TRUE(SaveFromMenu(L"defense"));
    ASSERT_TRUE(RunToGameScene(600));
    ASSERT_TRUE(OpenGameMenu());
    ASSERT_TRUE(ChooseSavedGameToLoad(L"defense"));
    ASSERT_TRUE(RunToGameScene(600));
    // A loaded game starts paused: the player lifts the pause.
    if (Game().GetGameTime().IsPaused()) PressBinding(L"Pause");
    ASSERT_FALSE(Game().GetGameTime().IsPaused());
    const DefenseManagersSeen loaded = LookAtTheDefenseManagers(Game());
    EXPECT_EQ(loaded.managers, 2) << "the managers come back with the loaded game: " << Describe(loaded);
    EXPECT_GT(loaded.targetRecords, 0) << Describe(loaded);
    EXPECT_GT(loaded.offenseGoals, 0) << "the offense goals come back, linked to their managers: " << Describe(loaded);
    EXPECT_EQ(loaded.raidGoals, 1) << "the raid comes back, linked to its manager: " << Describe(loaded);

    const DefenseManagersSeen after = RunWatchingTo(3000);
    SCOPED_TRACE("after the load: " + Describe(after));
    for (int32_t kind : kinds) EXPECT_TRUE(after.goalKinds.contains(kind)) << KVAIGoal::GoalTypeKey(kind);
    EXPECT_EQ(after.raidGoals, 1) << "the loaded raid goes on";
    EXPECT_EQ(after.managers, 2);
    EXPECT_EQ(after.evaluated, 2);
    EXPECT_GT(after.tasksChosen, 0);
    EXPECT_GT(after.offenseGoals, 0);
    EXPECT_GT(after.raidRequests, 0) << "the pools are filled again after the load";
    EXPECT_GT(after.captureRequests, 0);
    EXPECT_TRUE(GameScene());
    for (const std::string& line : plat::CapturedDebugOutput()) {
        EXPECT_EQ(line.find("xception"), std::string::npos) << line;
        EXPECT_EQ(line.find("defense manager"), std::string::npos) << "both managers read: " << line;
    }
    plat::CaptureDebugOutput(false);
}

}  // namespace
