// Saving and loading as a player does it, through the menus: a game saved
// from the in-game menu, loaded from the title menu of the next start and
// again from the in-game menu, a new campaign started from the in-game menu
// at the difficulty chosen there, and "Continue" at the start with a saved
// game there. Each ends in the game scene, and the game runs on. The demo
// campaign's own save loads back.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "PlayTest.h"
#include "game/brigades/KVBrigade.h"
#include "game/cities/KVCity.h"
#include "game/factions/KVEntityFaction.h"
#include "game/factions/KVEntityFactionType.h"
#include "game/scenes/KVEntityGameScene.h"
#include "game/scenes/KVTitleSceneWindow.h"
#include "game/session/KVGame.h"
#include "platform/SystemInfo.h"
#include "rv3/app/RV3SavedGame.h"
#include "rv3/core/RV3Profiler.h"
#include "rv3/xml/RV3XMLTree.h"
#include "rv3/gui/text/RV3EntityGUIPageLayout.h"

namespace {

// The brigades of the loaded world that carry the script tag.
int LoadedTroopsTagged(KVGame& game, const std::string& tag) {
    int count = 0;
    for (const KVBrigade& brigade : game.GetBrigades()) count += brigade.GetScriptTag() == tag ? 1 : 0;
    return count;
}

// The profiler's sections of that name below the section.
int CountProfiledSections(const RV3Profiler::Section& section, const std::string& name) {
    int count = section.name == name ? 1 : 0;
    for (const RV3Profiler::Section& child : section.children) count += CountProfiledSections(child, name);
    return count;
}

class SavingAndLoading : public playtest::PlayTest {
protected:
    // How many of the next frames drew the world on screen, read from the frame profiler's
    // record of those frames (emptied after); -1 when the program quit first.
    int WorldFramesDrawn(int frames) {
        RV3Profiler& profiler = RV3Profiler::Instance();
        profiler.Reset();
        profiler.SetRecording(true);
        const bool ran = RunFrames(frames);
        profiler.SetRecording(false);
        const bool ended = RunFrames(1);
        const int drawn = CountProfiledSections(profiler.Root(), "KVEntityWorldScene::DrawScreen");
        profiler.Reset();
        return ran && ended ? drawn : -1;
    }

    // The game scene is the player's, and 300 frames of play later it still
    // is and the calendar has moved on. A loaded game starts paused: the
    // player lifts the pause first.
    void ExpectTheGameRuns() {
        ASSERT_TRUE(RunToGameScene(600));
        ASSERT_NO_FATAL_FAILURE(LetTimeRun());
        const float day = Game().GetGameTime().GetDay();
        ASSERT_TRUE(RunFrames(300));
        EXPECT_TRUE(GameScene());
        EXPECT_FALSE(TitleMenu());
        EXPECT_GT(Game().GetGameTime().GetDay(), day);
    }

    // What the running world answers its readers is the row of the chosen difficulty, which
    // differs from the other row in each of the figures compared; the player's cities recruit
    // with its edge.
    void ExpectTheComputerPlaysBy(const KVWorldRules::AIDifficulty& chosen, const KVWorldRules::AIDifficulty& other) {
        const KVWorldRules& rules = Game();
        const KVWorldRules::AIDifficulty& row = rules.GetAIDifficulty();
        const struct {
            const char* what;
            float KVWorldRules::AIDifficulty::*field;
        } fields[] = {
            {"mindefensivethreatratio", &KVWorldRules::AIDifficulty::minDefensiveThreatRatio},
            {"raidthreatratio", &KVWorldRules::AIDifficulty::raidThreatRatio},
            {"threatraiddeterrence", &KVWorldRules::AIDifficulty::threatRaidDeterrence},
            {"managedgoalthresholddropperday", &KVWorldRules::AIDifficulty::managedGoalThresholdDropPerDay},
            {"managedgoalthreatweight", &KVWorldRules::AIDifficulty::managedGoalThreatWeight},
            {"playerrecruitingbias", &KVWorldRules::AIDifficulty::playerRecruitingBias},
        };
        for (const auto& f : fields) {
            SCOPED_TRACE(f.what);
            ASSERT_NE(chosen.*f.field, other.*f.field) << "the data's rows must differ for the check to tell them apart";
            EXPECT_FLOAT_EQ(row.*f.field, chosen.*f.field);
        }
        EXPECT_FLOAT_EQ(rules.GetManagedGoalThreatWeight(), chosen.managedGoalThreatWeight);
        const KVEntityFaction* player = Game().GetFaction(Game().GetPlayerFactionIndex());
        ASSERT_TRUE(player);
        int cities = 0;
        for (const KVEntityFaction::CityRef& ref : player->GetCities()) {
            const KVCity* city = ref.Get();
            if (!city || !(city->GetNativePopulation() > 0.0f)) continue;
            const KVEntityFaction* own = city->GetOwnFaction();
            const float bias = own && own->GetType() ? own->GetType()->GetRecruitmentBias() : 0.0f;
            const float edge =
                city->GetRecruitRate() / (Game().GetRecruitmentLevel() * city->GetNativePopulation()) - 1.0f - bias;
            EXPECT_NEAR(edge, chosen.playerRecruitingBias, 1e-4f) << city->GetName();
            ++cities;
        }
        EXPECT_GT(cities, 0) << "the player holds a peopled city";
    }
};

TEST_F(SavingAndLoading, ASavedGameLoadsFromTheTitleMenuAndTheInGameMenuAndANewCampaignStartsFromIt) {
    ASSERT_NO_FATAL_FAILURE(StartGame({playtest::Device::Null, {playtest::kDemoCampaign}}));
    ASSERT_NO_FATAL_FAILURE(ExpectTheGameRuns());
    ASSERT_TRUE(OpenGameMenu());
    ASSERT_TRUE(SaveFromMenu(L"played"));
    ASSERT_NO_FATAL_FAILURE(ExpectTheGameRuns());
    EndGame();

    ASSERT_NO_FATAL_FAILURE(StartGame());
    ASSERT_TRUE(RunToTitleMenu());
    // The menu's backdrop covers the screen: the world behind it is not drawn.
    EXPECT_EQ(WorldFramesDrawn(2), 0);
    ASSERT_TRUE(ChooseSavedGameToLoad(L"played"));
    // The black cover fading out after the load lets the world show through, so it is drawn.
    ASSERT_TRUE(RunUntil(
        [this] {
            const KVTitleSceneWindow* menu = TitleMenu();
            return menu && menu->GetFadeState() == KVTitleSceneWindow::FromBlack && menu->GetScreenFade() > 0.0f;
        },
        600));
    EXPECT_EQ(WorldFramesDrawn(1), 1);
    ASSERT_NO_FATAL_FAILURE(ExpectTheGameRuns());
    EXPECT_EQ(WorldFramesDrawn(1), 1);
    // The saved game holds the troop the campaign's script made when it was played; the script,
    // done before the save, ran again only over the world behind the title menu, which the load
    // replaced.
    EXPECT_EQ(LoadedTroopsTagged(Game(), "westscouts"), 1);

    ASSERT_TRUE(OpenGameMenu());
    EXPECT_EQ(WorldFramesDrawn(1), 0) << "the menu opened over the game covers it too";
    ASSERT_TRUE(ChooseSavedGameToLoad(L"played"));
    ASSERT_NO_FATAL_FAILURE(ExpectTheGameRuns());
    EXPECT_EQ(LoadedTroopsTagged(Game(), "westscouts"), 1);

    // The new campaign starts at the difficulty chosen in the campaign box, not at the one its
    // file names, and the computer plays by that difficulty's row of the globals: the threat it
    // keeps a garrison against, its raids, its goals' weight, and the player's recruiting edge.
    ASSERT_TRUE(OpenGameMenu());
    ASSERT_TRUE(StartNewCampaignFromMenu(L"expert"));
    ASSERT_NO_FATAL_FAILURE(ExpectTheGameRuns());
    EXPECT_EQ(Game().GetDifficulty(), KVGame::Difficulty::Expert);
    ExpectTheComputerPlaysBy(Game().GetGlobals().aiDifficulty[2], Game().GetGlobals().aiDifficulty[1]);
}

// Takes out the regions an AI goal lists: a goal does not read them back,
// it grows them again from its seeds once the world runs, so a game saved
// before that lists none.
void DropGoalRegions(RV3XMLTree& document) {
    for (RV3XMLElement* child : document.GetChildren()) {
        RV3XMLTree* goal = child->AsTree();
        if (!goal || goal->GetName() != L"aigoal") continue;
        RV3XMLTree::ChildList& fields = goal->GetChildren();
        for (auto it = fields.begin(); it != fields.end();) {
            const RV3XMLTree* field = (*it)->AsTree();
            if (!field || field->GetName() != L"region") {
                ++it;
                continue;
            }
            RV3XMLElement* region = *it;
            it = goal->EraseChild(it);
            delete region;
        }
    }
}

// The document of a saved game (what follows its header), as indented text.
std::string SavedDocument(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    RV3SavedGame header;
    if (!header.ReadHeader(in)) return std::string();
    RV3XMLTree document;
    document.Load(in);
    DropGoalRegions(document);
    std::ostringstream text;
    document.WriteIndented(text, "", false);
    return text.str();
}

// The demo campaign played a while and saved, that save loaded and saved
// again while the load's pause holds: the game reads back what it wrote, the
// computer does nothing while paused, and the second document is the first. The wall clock stands still meanwhile, as the play time it adds
// would differ by the seconds the run takes.
TEST_F(SavingAndLoading, TheDemoCampaignsOwnSaveLoadsBackAndSavesTheSame) {
    struct StillClock {
        StillClock() { plat::SetUtcSecondsForTest(1'700'000'000); }
        ~StillClock() { plat::SetUtcSecondsForTest(std::nullopt); }
    } still;
    ASSERT_NO_FATAL_FAILURE(StartGame({playtest::Device::Null, {playtest::kDemoCampaign}}));
    ASSERT_NO_FATAL_FAILURE(ExpectTheGameRuns());
    ASSERT_TRUE(OpenGameMenu());
    ASSERT_TRUE(SaveFromMenu(L"first"));
    ASSERT_TRUE(RunToGameScene());
    ASSERT_TRUE(OpenGameMenu());
    ASSERT_TRUE(ChooseSavedGameToLoad(L"first"));
    ASSERT_TRUE(RunToGameScene(600));
    EXPECT_TRUE(MessageBoxes().empty());
    // Saved at once, before the pause the load sets is lifted: the calendar
    // stands where the first save left it.
    ASSERT_TRUE(OpenGameMenu());
    ASSERT_TRUE(SaveFromMenu(L"second"));
    const std::string first = SavedDocument(SavedGamePath(L"first"));
    const std::string second = SavedDocument(SavedGamePath(L"second"));
    EXPECT_NE(first.find("<brigade "), std::string::npos) << first;
    EXPECT_EQ(first, second);
}

TEST_F(SavingAndLoading, ContinueAtTheStartLoadsTheNewestSavedGame) {
    ASSERT_NO_FATAL_FAILURE(StartGame({playtest::Device::Null, {playtest::kDemoCampaign}}));
    ASSERT_TRUE(RunToGameScene());
    ASSERT_TRUE(OpenGameMenu());
    ASSERT_TRUE(SaveFromMenu(L"kept"));
    EndGame();

    ASSERT_NO_FATAL_FAILURE(StartGame());
    ASSERT_TRUE(RunToTitleMenu());
    ASSERT_TRUE(ClickLink(*TitleLinks(), L"continue"));
    ASSERT_NO_FATAL_FAILURE(ExpectTheGameRuns());
}

}  // namespace
