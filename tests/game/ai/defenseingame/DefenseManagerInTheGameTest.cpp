// The program over the demo world at war with Kyme raiding from its city and a band of the
// player's come to its gates (resources\entities\campaigns\kymeborder.xml), whose two computer
// factions each read a defense manager with its targets, and Kyme its raid on the ridge, run as a
// player runs it: the managers evaluate their targets, choose tasks, make offense goals for them
// and file raids and captures in the shared pools; when the band reaches the road below Kyme,
// Kyme takes its threatened city up to defend it and its hoplites there fight the band; the
// player's hoplites in the west fields are the player's task force. A few days in, with the raid,
// the defence and the fight under way, the game is saved from the in-game menu and that save
// loaded, and the game goes on from the loaded game until a band breaks. Every kind of goal the
// game makes is seen: from the lines the goals write as they are made where they write one, else
// among the factions' live goals. (In the demo campaign itself the computer factions hold nothing
// their managers could act from.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "PlayTest.h"
#include "game/ai/KVAIGoal.h"
#include "game/ai/KVAIGoalDefenseManager.h"
#include "game/ai/KVAIPointOfInterest.h"
#include "game/ai/KVAISession.h"
#include "game/factions/KVEntityFaction.h"
#include "game/session/KVGame.h"
#include "platform/DebugOutput.h"
#include "rv3/gui/RV3EntityGUIMessageBox.h"

namespace {

using Manager = KVAIGoalDefenseManager;

// The frame of the save and the last: the save while the raid, the defence of Kyme and the fight at
// its gates are all under way, a few days in; the last long enough after the load for a band to
// break, and no longer, for the CPU a frame costs under the sanitizers.
constexpr int kSaveFrameDMG = 1800;
constexpr int kLastFrameDMG = 4500;

// The kinds of goal this war brings about. Not among them: the trade-route manager, which has no
// goal class, and the sea patrol, which the game never creates.
const std::set<int32_t> kEveryKindDMG = {
    KVAIGoal::kGoalRout,    KVAIGoal::kGoalHoldGround, KVAIGoal::kGoalManageMigrants, KVAIGoal::kGoalManageSheep,
    KVAIGoal::kGoalRaid,    KVAIGoal::kGoalDefenseManager, KVAIGoal::kGoalDefend,    KVAIGoal::kGoalOffense,
    KVAIGoal::kGoalCombat,  KVAIGoal::kGoalPlayer};

// The goals that write a line as they are made ("Goal: <id> - ..."), by what the line says.
struct AnnouncedKindDMG {
    const char* words;
    int32_t     kind;
};
constexpr AnnouncedKindDMG kAnnouncedDMG[] = {{" - Holdground takes task force ", KVAIGoal::kGoalHoldGround},
                                              {" - Raid on node ", KVAIGoal::kGoalRaid},
                                              {" - Defend holds base ", KVAIGoal::kGoalDefend}};

// The kinds the captured lines from..to announce as made.
std::set<int32_t> AnnouncedKindsDMG(const std::vector<std::string>& lines, std::size_t from, std::size_t to) {
    std::set<int32_t> kinds;
    for (std::size_t i = from; i < std::min(to, lines.size()); ++i)
        if (lines[i].rfind("Goal: ", 0) == 0)
            for (const AnnouncedKindDMG& announced : kAnnouncedDMG)
                if (lines[i].find(announced.words) != std::string::npos) kinds.insert(announced.kind);
    return kinds;
}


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
    int capturesUnderWay = 0;     // capture tasks a live goal carries out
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
            if (record->task == Manager::kTaskCapture && record->assignedGoal.IsValid() &&
                record->assignedGoal.Get() && !record->assignedGoal->IsFinished())
                ++seen.capturesUnderWay;
        }
        for (auto goal = faction->GetGoals().Begin(); goal.IsValid(); ++goal)
            if (goal->GetGoalType() == KVAIGoal::kGoalOffense && !goal->IsFinished() &&
                goal->parentGoal.Get() == manager)
                ++seen.offenseGoals;
            else if (goal->GetGoalType() == KVAIGoal::kGoalRaid && !goal->IsFinished() &&
                     goal->parentGoal.Get() == manager)
                ++seen.raidGoals;
    }
    for (const Manager::ManagedGoalPool& pool : game.GetAISession().Pools().pools)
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
    most.capturesUnderWay = std::max(most.capturesUnderWay, now.capturesUnderWay);
    most.goalKinds.insert(now.goalKinds.begin(), now.goalKinds.end());
}

std::string Describe(const DefenseManagersSeen& seen) {
    std::string kinds;
    for (int32_t kind : seen.goalKinds) kinds += std::string(kinds.empty() ? "" : " ") + KVAIGoal::GoalTypeKey(kind);
    return "managers " + std::to_string(seen.managers) + ", evaluated " + std::to_string(seen.evaluated) +
           ", records " + std::to_string(seen.targetRecords) + ", tasks " + std::to_string(seen.tasksChosen) +
           ", offense goals " + std::to_string(seen.offenseGoals) +
           ", raid goals " + std::to_string(seen.raidGoals) + ", raids " + std::to_string(seen.raidRequests) +
           ", captures " + std::to_string(seen.captureRequests) + " (" + std::to_string(seen.capturesUnderWay) +
           " under way), goal kinds: " + kinds;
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

TEST_F(DefenseManagerInTheGame, TheComputersPlayALongWarInTheDemoWorldWithEveryKindOfGoalAndASaveMadeHalfWay) {
    plat::CaptureDebugOutput(true);
    plat::ClearCapturedDebugOutput();
    ASSERT_NO_FATAL_FAILURE(StartGame({playtest::Device::Null, {L"resources\\entities\\campaigns\\kymeborder.xml"}}));
    ASSERT_TRUE(RunToGameScene());
    if (Game().GetGameTime().IsPaused()) PressBinding(L"Pause");
    // Kyme's raid is the first on the player's lands: its tip pauses the game once, and the
    // player reads it and plays on.
    RunUntil([&] { return Game().GetGameTime().IsPaused(); }, 120);
    if (Game().GetGameTime().IsPaused()) PressBinding(L"Pause");
    const float firstDay = Game().GetGameTime().GetDay();

    DefenseManagersSeen before = RunWatchingTo(kSaveFrameDMG);
    EXPECT_GT(Game().GetGameTime().GetDay(), firstDay);
    // The game runs on while the menu fades in: what the save holds is what stands once the menu
    // is open, so that moment is the one looked at, and counted with what came before.
    ASSERT_TRUE(OpenGameMenu());
    const DefenseManagersSeen atTheSave = LookAtTheDefenseManagers(Game());
    KeepTheMost(before, atTheSave);
    SCOPED_TRACE("before the save: " + Describe(before) + "; at the save: " + Describe(atTheSave));
    EXPECT_EQ(before.managers, 2) << "Kyme's and Teos's";
    EXPECT_EQ(before.evaluated, 2);
    EXPECT_GT(before.targetRecords, 0);
    EXPECT_GT(before.tasksChosen, 0);
    EXPECT_GT(before.offenseGoals, 0) << "offense goals made for the managers' tasks";
    EXPECT_GT(before.raidRequests, 0) << "Kyme's raid on the farm by its shore";
    EXPECT_GT(before.captureRequests, 0) << "Abdera's capital, which nobody captured, to be taken";
    EXPECT_EQ(atTheSave.raidGoals, 1) << "a raid of Kyme's under way as the game is saved, linked to its manager";
    for (int32_t kind : {KVAIGoal::kGoalDefend, KVAIGoal::kGoalCombat, KVAIGoal::kGoalOffense})
        EXPECT_TRUE(atTheSave.goalKinds.contains(kind))
            << KVAIGoal::GoalTypeKey(kind) << " under way as the game is saved";
    const std::size_t linesAtTheSave = plat::CapturedDebugOutput().size();

    ASSERT_TRUE(SaveFromMenu(L"defense"));
    ASSERT_TRUE(RunToGameScene(600));
    ASSERT_TRUE(OpenGameMenu());
    ASSERT_TRUE(ChooseSavedGameToLoad(L"defense"));
    ASSERT_TRUE(RunToGameScene(600)) << (MessageBoxes().empty() ? std::string("no message box")
                                                                  : ToUTF8(MessageBoxes().front()->GetMessage()));
    // A loaded game starts paused: the player lifts the pause.
    if (Game().GetGameTime().IsPaused()) PressBinding(L"Pause");
    ASSERT_FALSE(Game().GetGameTime().IsPaused());
    const DefenseManagersSeen loaded = LookAtTheDefenseManagers(Game());
    EXPECT_EQ(loaded.managers, 2) << "the managers come back with the loaded game: " << Describe(loaded);
    EXPECT_GT(loaded.targetRecords, 0) << Describe(loaded);
    EXPECT_GT(loaded.offenseGoals, 0) << "the offense goals come back, linked to their managers: " << Describe(loaded);
    EXPECT_EQ(loaded.raidGoals, 1) << "the raid comes back, linked to its manager: " << Describe(loaded);
    const std::size_t linesAtTheLoad = plat::CapturedDebugOutput().size();

    const DefenseManagersSeen after = RunWatchingTo(kLastFrameDMG);
    SCOPED_TRACE("after the load: " + Describe(after));
    EXPECT_EQ(after.raidGoals, 1) << "the loaded raid goes on";
    EXPECT_EQ(after.managers, 2);
    EXPECT_EQ(after.evaluated, 2);
    EXPECT_GT(after.tasksChosen, 0);
    EXPECT_GT(after.offenseGoals, 0);
    // Kyme raids by sea once it may build triremes: with its loaded raid still on the node, the
    // pools may hold no new raid after the load, but the raid goes on serving its manager.
    EXPECT_GT(after.raidRequests + after.raidGoals, 0) << "raids asked for or under way after the load";
    // The capital is still to be taken: asked for in the pools again, or, once a request was
    // carried out, taken on by an offense goal.
    EXPECT_GT(after.captureRequests + after.capturesUnderWay, 0);
    EXPECT_TRUE(GameScene());

    // Every kind, on both sides of the load. A goal that writes a line as it is made is counted
    // from the lines written in that part of the game; a goal read with a campaign or a saved game
    // writes none, so Kyme's raid (read with the campaign) is counted among the live goals, and
    // after the load a defence that came back with the saved game counts as well as one made
    // afresh. The rest write no line and are counted among the live goals. The computer's soldiers
    // are taken up to hold their ground as the game starts, and again as their offense lets them
    // go, so holding ground is counted over the whole game.
    const std::vector<std::string> lines = plat::CapturedDebugOutput();
    const std::set<int32_t> announcedBefore = AnnouncedKindsDMG(lines, 0, linesAtTheSave);
    const std::set<int32_t> announcedAfter = AnnouncedKindsDMG(lines, linesAtTheLoad, lines.size());
    for (int32_t kind : kEveryKindDMG) {
        SCOPED_TRACE(KVAIGoal::GoalTypeKey(kind));
        if (kind == KVAIGoal::kGoalRout) {
            // No band has broken by the save, and a flight is short: the band that breaks does so
            // in the fights that go on after the load (Kyme's raiders among those that may).
            EXPECT_TRUE(before.goalKinds.contains(kind) || after.goalKinds.contains(kind)) << "a band breaks";
        } else if (kind == KVAIGoal::kGoalHoldGround) {
            EXPECT_TRUE(AnnouncedKindsDMG(lines, 0, lines.size()).contains(kind)) << "made in the game";
        } else if (kind == KVAIGoal::kGoalDefend) {
            EXPECT_TRUE(announcedBefore.contains(kind)) << "made before the save";
            EXPECT_TRUE(announcedAfter.contains(kind) || loaded.goalKinds.contains(kind)) << "made or loaded";
            EXPECT_TRUE(after.goalKinds.contains(kind)) << "seen after the load";
        } else {
            EXPECT_TRUE(before.goalKinds.contains(kind)) << "seen before the save";
            EXPECT_TRUE(after.goalKinds.contains(kind)) << "seen after the load";
        }
    }
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find("xception"), std::string::npos) << line;
        EXPECT_EQ(line.find("defense manager"), std::string::npos) << "both managers read: " << line;
    }
    plat::CaptureDebugOutput(false);
}

}  // namespace
