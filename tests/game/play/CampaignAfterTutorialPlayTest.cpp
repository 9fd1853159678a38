// A campaign started from the in-game menu after the tutorial, as a player gets there: the title
// menu's New campaign, the tutorial, and in the tutorial the menu's New campaign again with the
// demo campaign. The demo campaign the program loads behind the title menu never plays: the
// tutorial's console shows nothing of its opening, and the demo campaign, once the player starts
// it, starts fresh, its objectives open and its soldiers answering clicks.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "MapPointer.h"
#include "game/brigades/KVBrigade.h"
#include "game/quests/KVQuestManager.h"
#include "game/quests/KVQuestObjective.h"
#include "game/quests/KVQuestSubTask.h"
#include "game/quests/KVQuestTask.h"
#include "game/scenes/KVEntityGameScene.h"
#include "game/session/KVGame.h"
#include "game/session/KVSelection.h"
#include "game/units/KVEntityUnit.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/gui/RV3ConsoleWindow.h"
#include "rv3/gui/text/RV3EntityGUIPageLayout.h"
#include "rv3/xml/RV3XMLTree.h"

namespace after_tutorial {

// The campaign box's entries, as the campaign list orders them.
const std::wstring kDemoEntry = L"0", kTutorialEntry = L"2";
// What the demo campaign's first objective tells the console as it starts.
const std::wstring kDemoOpening = L"The council of Abdera sends word";

// Whether the markup holds an element of that name anywhere.
bool HoldsElement(const RV3XMLTree& tree, const std::wstring& name) {
    if (tree.GetName() == name) return true;
    for (const RV3XMLElement* child : tree.GetChildren())
        if (const auto* element = dynamic_cast<const RV3XMLTree*>(child); element && HoldsElement(*element, name))
            return true;
    return false;
}

class CampaignAfterTutorial : public playtest::MapPointerPlayTest {
protected:
    // The console's lines, as the player reads them with the console open.
    std::vector<std::wstring> ReadConsole() {
        std::vector<std::wstring> lines;
        PressBinding(L"Console");
        RV3ConsoleWindow* console = Find<RV3ConsoleWindow>();
        EXPECT_NE(nullptr, console);
        if (!console) return lines;
        RunFrames(2);
        lines = playtest::ConsoleLines(*console);
        PressBinding(L"Console");
        RunFrames(30);
        return lines;
    }

    // The menu key until the menu opens: in the tutorial its first press ends the lesson.
    bool OpenMenuFromTutorial() {
        for (int press = 0; press < 3; ++press)
            if (OpenGameMenu()) return true;
        return false;
    }

    // Where the player sees the troop's first man stand: low on his figure, which the picking
    // from a high camera finds by the ground his troop covers.
    std::optional<RV3Vector> FigureFoot(const KVBrigade& troop) const {
        for (const KVBrigade::UnitEntry& entry : troop.GetUnits())
            if (const KVEntityUnit* unit = entry.unit.Get()) {
                const std::optional<RV3Vector> pixel = PixelOfMapPoint(unit->position, 0.25f);
                if (pixel && ClearOfPanels(*pixel)) return pixel;
            }
        return std::nullopt;
    }
};

TEST_F(CampaignAfterTutorial, TheDemoCampaignStartsFreshAndItsSoldiersAnswerClicks) {
    ASSERT_NO_FATAL_FAILURE(StartGame());
    ASSERT_TRUE(RunToTitleMenu());
    ASSERT_TRUE(StartNewCampaignFromMenu(L"normal", kTutorialEntry));
    ASSERT_TRUE(RunToGameScene(600));
    ASSERT_TRUE(RunFrames(30));
    for (const std::wstring& line : ReadConsole())
        EXPECT_EQ(line.find(kDemoOpening), std::wstring::npos)
            << "the demo campaign's opening shows in the tutorial's console: " << ToUTF8(line);

    ASSERT_TRUE(OpenMenuFromTutorial());
    ASSERT_TRUE(StartNewCampaignFromMenu(L"normal", kDemoEntry));
    ASSERT_TRUE(RunToGameScene(600));
    ASSERT_NO_FATAL_FAILURE(LetTimeRun());
    ASSERT_TRUE(RunFrames(30));

    // Fresh objectives: nothing done yet, and the tracker strikes no line through.
    KVQuestManager* quests = Game().GetQuestManager();
    ASSERT_NE(nullptr, quests);
    KVQuestObjective* kyme = nullptr;
    quests->FindObjective(L"kyme", kyme);
    ASSERT_NE(nullptr, kyme);
    for (const auto& task : kyme->tasks)
        for (const KVQuestSubTask& subtask : task->subtasks)
            EXPECT_FALSE(subtask.IsDone()) << ToUTF8(subtask.GetFullName()) << " is done at the start";
    auto* tracker = dynamic_cast<RV3EntityGUIPageLayout*>(GameScene()->FindChild("QuestTracker", kRV3ClassGPLO, true));
    ASSERT_NE(nullptr, tracker);
    EXPECT_FALSE(HoldsElement(tracker->GetXML(), L"s")) << "the tracker strikes a line through";

    // A click on the general's figure, low on it, where the player sees him stand.
    KVBrigade* strategos = Game().FindBrigadeByTag("strategos");
    ASSERT_NE(nullptr, strategos);
    ASSERT_TRUE(Game().GetSelection().GetLiveBrigades().empty());
    const std::optional<RV3Vector> figure = FigureFoot(*strategos);
    ASSERT_TRUE(figure) << "the strategos is not in view";
    ASSERT_TRUE(Click(int(std::lround(figure->x)), int(std::lround(figure->y))));
    ASSERT_TRUE(RunFrames(2));
    EXPECT_EQ(std::vector<KVBrigade*>{strategos}, Game().GetSelection().GetLiveBrigades())
        << "a click on his figure does not select him";
}

}  // namespace after_tutorial
