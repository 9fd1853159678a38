// Saved games the game cannot load, chosen as a player chooses them: one it
// refuses (a newer version's) and one cut short (damaged). Each shows the
// refusal over the menu and leaves the player where they were: in the title
// menu at the start, which goes on working, or in the game they had.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "PlayTest.h"
#include "game/brigades/KVBrigade.h"
#include "game/scenes/KVEntityGameScene.h"
#include "game/scenes/KVTitleSceneWindow.h"
#include "game/session/KVGame.h"
#include "rv3/app/RV3SavedGame.h"
#include "rv3/gui/RV3EntityGUIMessageBox.h"
#include "rv3/gui/text/RV3EntityGUIPageLayout.h"

namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class RefusedLoad : public playtest::PlayTest {
protected:
    // A game of the demo campaign saved from the in-game menu, and beside it
    // the two saved games that cannot be loaded, made from it: the same
    // header over a document of a later version, and the file cut off half
    // way through its document.
    void MakeSavedGames() {
        ASSERT_NO_FATAL_FAILURE(StartGame({playtest::Device::Null, {playtest::kDemoCampaign}}));
        ASSERT_TRUE(RunToGameScene());
        ASSERT_TRUE(OpenGameMenu());
        ASSERT_TRUE(SaveFromMenu(L"good"));
        const std::string good = SavedGamePath(L"good");
        EndGame();

        const std::string bytes = ReadBytes(good);
        std::istringstream in(bytes);
        RV3SavedGame header;
        ASSERT_TRUE(header.ReadHeader(in));
        const std::size_t body = static_cast<std::size_t>(in.tellg());
        ASSERT_LT(body, bytes.size());
        const fs::path folder = fs::path(good).parent_path();
        std::ofstream(folder / "damaged.KestrionSaveGame", std::ios::binary)
            << bytes.substr(0, body + (bytes.size() - body) / 2);
        std::ofstream refused(folder / "refused.KestrionSaveGame", std::ios::binary);
        header.saveName = L"refused";
        header.WriteHeader(refused);
        refused << "<scenario><vermajor>99</vermajor><verminor>0</verminor></scenario>";
    }

    // The load of that saved game was refused: the menu is back, with a box
    // over it that names the file, and the box closes with its OK.
    void ExpectTheRefusal(const std::wstring& name) {
        ASSERT_TRUE(RunUntil([this] { return !MessageBoxes().empty(); }, 300)) << ToUTF8(name);
        RV3EntityGUIMessageBox& box = *MessageBoxes().front();
        EXPECT_TRUE(IsShown(box));
        EXPECT_NE(box.GetMessage().find(L"could not be read"), std::wstring::npos) << ToUTF8(box.GetMessage());
        EXPECT_NE(box.GetMessage().find(name + L".KestrionSaveGame"), std::wstring::npos) << ToUTF8(box.GetMessage());
        ASSERT_TRUE(TitleMenu());
        ASSERT_TRUE(RunToTitleMenu(300)) << "the menu comes back from black";
        RV3EntityGUIPageLayout* buttons =
            dynamic_cast<RV3EntityGUIPageLayout*>(box.FindChild("Buttons", kRV3ClassGPLO, true));
        ASSERT_TRUE(buttons);
        ASSERT_TRUE(ClickLink(*buttons, L"ok"));
        EXPECT_TRUE(RunUntil([this] { return MessageBoxes().empty(); }, 60));
    }
};

TEST_F(RefusedLoad, AtTheStartTheRefusalShowsOverTheTitleMenuWhichGoesOnWorking) {
    ASSERT_NO_FATAL_FAILURE(MakeSavedGames());
    ASSERT_NO_FATAL_FAILURE(StartGame());
    ASSERT_TRUE(RunToTitleMenu());
    for (const wchar_t* name : {L"refused", L"damaged"}) {
        SCOPED_TRACE(ToUTF8(name));
        ASSERT_TRUE(ChooseSavedGameToLoad(name));
        ASSERT_NO_FATAL_FAILURE(ExpectTheRefusal(name));
        EXPECT_TRUE(TitleMenu()->IsStartUpMode());
    }
    // The menu still loads the game that can be loaded.
    ASSERT_TRUE(ChooseSavedGameToLoad(L"good"));
    ASSERT_TRUE(RunToGameScene());
    EXPECT_TRUE(MessageBoxes().empty());
    PressBinding(L"Pause");
    const float day = Game().GetGameTime().GetDay();
    ASSERT_TRUE(RunFrames(300));
    EXPECT_GT(Game().GetGameTime().GetDay(), day);
}

TEST_F(RefusedLoad, DuringPlayTheRefusalShowsOverTheMenuAndThePlayerGoesBackToTheGameTheyHad) {
    ASSERT_NO_FATAL_FAILURE(MakeSavedGames());
    ASSERT_NO_FATAL_FAILURE(StartGame({playtest::Device::Null, {playtest::kDemoCampaign}}));
    ASSERT_TRUE(RunToGameScene());
    PressBinding(L"Pause");
    ASSERT_TRUE(RunFrames(120));
    for (const wchar_t* name : {L"refused", L"damaged"}) {
        SCOPED_TRACE(ToUTF8(name));
        ASSERT_TRUE(OpenGameMenu());
        const float day = Game().GetGameTime().GetDay();
        std::vector<RV3Vector> places;
        for (KVBrigade& brigade : Game().GetBrigades()) places.push_back(brigade.GetPosition());
        ASSERT_TRUE(ChooseSavedGameToLoad(name));
        ASSERT_NO_FATAL_FAILURE(ExpectTheRefusal(name));
        EXPECT_FALSE(TitleMenu()->IsStartUpMode());
        // Back to the game: it is the one the player had, where it stood.
        ASSERT_TRUE(ClickLink(*TitleLinks(), L"continue"));
        ASSERT_TRUE(RunToGameScene(300));
        EXPECT_FLOAT_EQ(Game().GetGameTime().GetDay(), day);
        std::vector<RV3Vector> now;
        for (KVBrigade& brigade : Game().GetBrigades()) now.push_back(brigade.GetPosition());
        EXPECT_EQ(now, places);
        ASSERT_TRUE(RunFrames(300));
        EXPECT_GT(Game().GetGameTime().GetDay(), day);
    }
}

}  // namespace

namespace {

// What the start's load steps refuse is told over the title menu, and the
// player can go on from there: a saved game named on the command line that
// cannot be read, and a program folder without its map.
TEST_F(RefusedLoad, AtTheStartARefusedLoadStepIsToldOverTheTitleMenu) {
    ASSERT_NO_FATAL_FAILURE(MakeSavedGames());
    ASSERT_NO_FATAL_FAILURE(StartGame({playtest::Device::Null, {L"damaged"}}));
    ASSERT_TRUE(RunUntil([this] { return !LoadingScene(); }, 3000));
    ASSERT_TRUE(TitleMenu()) << "the game named did not load: the menu opens as at a start without one";
    EXPECT_TRUE(TitleMenu()->IsStartUpMode());
    ASSERT_EQ(MessageBoxes().size(), 1u);
    EXPECT_NE(MessageBoxes().front()->GetMessage().find(L"damaged.KestrionSaveGame"), std::wstring::npos)
        << ToUTF8(MessageBoxes().front()->GetMessage());
    ASSERT_TRUE(RunToTitleMenu());
    RV3EntityGUIPageLayout* buttons =
        dynamic_cast<RV3EntityGUIPageLayout*>(MessageBoxes().front()->FindChild("Buttons", kRV3ClassGPLO, true));
    ASSERT_TRUE(buttons && ClickLink(*buttons, L"ok"));
    ASSERT_TRUE(RunUntil([this] { return MessageBoxes().empty(); }, 60));
    ASSERT_TRUE(ChooseSavedGameToLoad(L"good"));
    ASSERT_TRUE(RunToGameScene());
    EndGame();

    const std::string folder = CopyProgramFolder();
    fs::remove(fs::path(folder) / "resources" / "data" / "Halvoria_full.map");
    ASSERT_NO_FATAL_FAILURE(StartGame({playtest::Device::Null, {}, {}, folder}));
    ASSERT_TRUE(RunUntil([this] { return !LoadingScene(); }, 3000));
    ASSERT_TRUE(TitleMenu());
    ASSERT_FALSE(MessageBoxes().empty());
    EXPECT_NE(MessageBoxes().front()->GetMessage().find(L"Halvoria_full.map"), std::wstring::npos)
        << ToUTF8(MessageBoxes().front()->GetMessage());
    ASSERT_TRUE(RunFrames(300));
    EXPECT_TRUE(TitleMenu());
}

}  // namespace
