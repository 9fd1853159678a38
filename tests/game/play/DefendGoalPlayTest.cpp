// The computer's defence of its holdings as a player meets it: Teos holds the market on the lake's
// west shore with the player's hoplites on the road below it
// (resources\entities\campaigns\teosfrontier.xml), and the game runs unpaused. Teos's defense
// manager gives the threatened city a defend goal; half way the game is saved (KVGame::SaveGame)
// and loaded from the menu, the defended city comes back with it, and the game runs on. The goal
// kinds the campaign's factions run are seen on both sides of the load, and nothing raises.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "PlayTest.h"
#include "game/ai/KVAIGoal.h"
#include "game/factions/KVEntityFaction.h"
#include "game/session/KVGame.h"
#include "platform/DebugOutput.h"

namespace {

// The frames of the run and the one the save is made at: the defend goal is made within the
// first few game days, and the run is kept short for the CPU it costs under the sanitizers.
constexpr int kHalfWayDFP = 1500;
constexpr int kFramesDFP = 3000;

// The bases the computer took up to defend, as their goals announce them.
int CountDefendLinesDFP() {
    const auto lines = plat::CapturedDebugOutput();
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind("Goal: ", 0) == 0 && line.find(" - Defend holds base ") != std::string::npos;
    }));
}

// The goal types live in any faction.
std::set<int32_t> LiveGoalTypesDFP(KVGame& game) {
    std::set<int32_t> types;
    for (KVEntityFaction* faction : game.GetFactions())
        if (faction)
            for (auto goal = faction->GetGoals().Begin(); goal.IsValid(); ++goal)
                if (!goal->IsFinished()) types.insert(goal->GetGoalType());
    return types;
}

class DefendGoalInTheGame : public playtest::PlayTest {
protected:
    // Runs the game on to that many frames since the start: the goal types seen live meanwhile.
    std::set<int32_t> RunWatchingTo(int frame) {
        std::set<int32_t> seen;
        RunUntil(
            [&] {
                const std::set<int32_t> now = LiveGoalTypesDFP(Game());
                seen.insert(now.begin(), now.end());
                return false;
            },
            frame - FramesRun());
        EXPECT_EQ(FramesRun(), frame);
        return seen;
    }
};

TEST_F(DefendGoalInTheGame, TeosDefendsItsThreatenedCityThroughASaveAndALoad) {
    plat::CaptureDebugOutput(true);
    plat::ClearCapturedDebugOutput();
    ASSERT_NO_FATAL_FAILURE(StartGame({playtest::Device::Null, {L"resources\\entities\\campaigns\\teosfrontier.xml"}}));
    ASSERT_TRUE(RunToGameScene());
    ASSERT_NO_FATAL_FAILURE(LetTimeRun());
    // The independents' migrants and flocks, both computer factions' managers, Teos's defence.
    const std::set<int32_t> kinds = {KVAIGoal::kGoalManageMigrants, KVAIGoal::kGoalManageSheep,
                                     KVAIGoal::kGoalDefenseManager, KVAIGoal::kGoalDefend};
    const std::set<int32_t> before = RunWatchingTo(kHalfWayDFP);
    for (int32_t kind : kinds) EXPECT_TRUE(before.contains(kind)) << "before the save: " << KVAIGoal::GoalTypeKey(kind);
    EXPECT_EQ(CountDefendLinesDFP(), 1) << "the city taken up once";
    ASSERT_TRUE(LiveGoalTypesDFP(Game()).contains(KVAIGoal::kGoalDefend));

    Game().SaveGame(L"defend", false, false);
    ASSERT_TRUE(OpenGameMenu());
    ASSERT_TRUE(ChooseSavedGameToLoad(L"defend"));
    ASSERT_TRUE(RunToGameScene(600));
    ASSERT_NO_FATAL_FAILURE(LetTimeRun());
    EXPECT_TRUE(LiveGoalTypesDFP(Game()).contains(KVAIGoal::kGoalDefend)) << "the defended city comes back";

    const std::set<int32_t> after = RunWatchingTo(kFramesDFP);
    for (int32_t kind : kinds) EXPECT_TRUE(after.contains(kind)) << "after the load: " << KVAIGoal::GoalTypeKey(kind);
    EXPECT_TRUE(GameScene());
    for (const std::string& line : plat::CapturedDebugOutput()) EXPECT_EQ(line.find("xception"), std::string::npos) << line;
    plat::CaptureDebugOutput(false);
}

}  // namespace
