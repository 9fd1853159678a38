// The demo campaign's objectives as a player meets them: Kyme's starts as the campaign is read,
// with its critical task tracked on the screen and its charge told in the console, and the lake
// shore's waits until the shore is discovered.

#include <gtest/gtest.h>

#include "PlayTest.h"
#include "game/quests/KVQuestManager.h"
#include "game/quests/KVQuestObjective.h"
#include "game/quests/KVQuestTask.h"
#include "game/session/KVGame.h"
#include "rv3/gui/RV3ConsoleWindow.h"

namespace quests_play {

class Quests : public playtest::PlayTest {};

TEST_F(Quests, TheCampaignsFirstObjectiveStartsWithTheGameAndItsTaskIsTracked) {
    ASSERT_NO_FATAL_FAILURE(StartGame({playtest::Device::Null, {playtest::kDemoCampaign}}));
    ASSERT_TRUE(RunToGameScene());
    ASSERT_TRUE(RunFrames(30));
    KVQuestManager* quests = Game().GetQuestManager();
    ASSERT_NE(nullptr, quests) << "the game made no quest manager";

    KVQuestObjective* kyme = nullptr;
    quests->FindObjective(L"kyme", kyme);
    ASSERT_NE(nullptr, kyme) << "the campaign's objective file was not read";
    EXPECT_TRUE(kyme->IsDiscovered()) << "Kyme's objective starts as the campaign is read";
    KVQuestObjective* of = nullptr;
    KVQuestTask* hold = nullptr;
    quests->FindTask(L"kyme.hold", of, hold);
    ASSERT_NE(nullptr, hold);
    EXPECT_EQ(kyme, of);
    EXPECT_TRUE(hold->IsDiscovered());
    EXPECT_TRUE(hold->IsTracked()) << "the critical task is tracked";

    KVQuestObjective* shore = nullptr;
    quests->FindObjective(L"shore", shore);
    ASSERT_NE(nullptr, shore);
    EXPECT_FALSE(shore->IsDiscovered()) << "the shore's objective waits for the shore";

    // The objective's start-up script told the player its charge: the console holds the line.
    ASSERT_NO_FATAL_FAILURE(PressBinding(L"Console"));
    auto* console = Find<RV3ConsoleWindow>();
    ASSERT_NE(nullptr, console);
    ASSERT_TRUE(RunFrames(2));
    bool told = false;
    std::string shown;
    for (const std::wstring& line : playtest::ConsoleLines(*console)) {
        told = told || line.find(L"The council of Abdera sends word") != std::wstring::npos;
        shown += ToUTF8(line) + "\n";
    }
    EXPECT_TRUE(told) << "the objective's start-up line is not in the console:\n" << shown;
    ASSERT_NO_FATAL_FAILURE(PressBinding(L"Console"));
    EXPECT_TRUE(RunFrames(30));
}

}  // namespace quests_play
