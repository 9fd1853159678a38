// The tutorial's steps about the army, run from the tutorial script while
// the test plays the player with the game's own operations: selections,
// "movebrigade" and "attachleader" lines for leaving and joining, a merge
// order, supplies gathered, a hit, a capture and a defeat. Each checks the
// captions the caption manager shows, one camera tracking per change of what
// the step points at, and when the step ends in real and in game time.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "TutorialStepFixture.h"
#include "game/brigades/KVBrigade.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/dialogs/KVDialogManager.h"
#include "game/scripts/KVTutorialScriptCommands.h"
#include "game/world/KVEntityBuff.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/gui/RV3EntityGUIElement.h"
#include "rv3/script/RV3Script.h"
#include "rv3/script/RV3ScriptReader.h"
#include "rv3/script/RV3ScriptSerializer.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

using tutorialsteptest::kAldessa;
using tutorialsteptest::kElmara;
using tutorialsteptest::kSupplySource;

// The definitions outlive the game, whose objects' orders and buffs refer to them.
struct TutorialArmyTypes {
    kvworldtest::TestCommandType mergeType{KVEntityCommandType::kMerge, "merge"};
    kvworldtest::TestCommandType captureType{KVEntityCommandType::kCapture, "capture"};
    kvworldtest::TestBuffType    gatherSupply{KVEntityBuff::kGatherSupply, 1.0f};
};

class scriptTutorialArmySteps : protected TutorialArmyTypes, public tutorialsteptest::TutorialStepTest {
protected:
    uint32_t GeneralId() const { return general->GetID(); }
    uint32_t CompanionsId() const { return companions->GetID(); }
    void MoveInto(const wchar_t* tag, uint32_t container) {
        ASSERT_EQ(Run(std::wstring(L"movebrigade -container ") + std::to_wstring(container) + L" " + tag),
                  RV3ScriptCommand::kDone);
    }
    void MoveOut(const wchar_t* tag) {
        ASSERT_EQ(Run(std::wstring(L"movebrigade -pos 190 86 ") + tag), RV3ScriptCommand::kDone);
    }
    using Ids = std::vector<uint32_t>;
};

TEST_F(scriptTutorialArmySteps, ExitShowsTheCityTeachesSelectingAndEndsWhenTheGeneralLeaves) {
    auto items = std::make_unique<RV3EntityGUIElement>(nullptr);
    RV3EntityGUIElement& shownItems = *items;
    scene->AddChild(std::move(items), "Items", 0.0f);
    shownItems.SetVisible(false);
    MoveInto(L"Corvane", kAldessa);

    Start(L"tutorialexit");
    Frame();
    EXPECT_TRUE(shownItems.IsVisible());
    // This map's ground is flat and its camera has no zoom path: the view looks at the city itself.
    const auto* jump = dynamic_cast<const CameraLogic::ActionJump*>(Camera().GetAction(CameraLogic::kSlotJump));
    ASSERT_NE(jump, nullptr) << "the view flies to the city";
    EXPECT_EQ(jump->GetTarget(), City(kAldessa).GetPosition()) << "the view flies to where the map has Aldessa";
    ExpectCaption("TutorialCaptionSelectAldessa", false);
    Select(kAldessa);
    Frame();
    ExpectCaption("TutorialCaptionSelectCorvaneAldessa", false);
    Select(GeneralId());
    ASSERT_TRUE(general->IsSelected());
    Frame();
    ExpectCaption("TutorialCaptionExit", false);

    // Let go: the reminder stays three seconds of game time, which a pause stops.
    Deselect();
    game().SetPaused(true);
    for (int frame = 0; frame < 5; ++frame) Frame(1000.0f);
    ExpectCaption("TutorialCaptionSelectError", false);
    game().SetPaused(false);
    for (int frame = 0; frame < 3; ++frame) Frame(1000.0f);
    ExpectCaption("TutorialCaptionSelectError", false);
    Frame(1000.0f);
    ExpectCaption("TutorialCaptionSelectAldessa", false);
    EXPECT_FALSE(Ended());

    MoveOut(L"Corvane");
    Frame();
    EXPECT_TRUE(Ended());
    EXPECT_EQ(Camera().GetAction(CameraLogic::kSlotJump), nullptr) << "the camera is handed back";
    EXPECT_EQ(trackingStarts, 0);
}

TEST_F(scriptTutorialArmySteps, MergeLeadsTheGeneralToTheCompanionsAndEndsFiveRealSecondsAfterTheMerge) {
    MoveInto(L"Corvane", kAldessa);
    Start(L"tutorialmerge");
    Frame(1000.0f);
    ExpectCaption("TutorialCaptionSelectAldessa", true);
    EXPECT_EQ(TrackedIds(), Ids{kAldessa});
    EXPECT_TRUE(Camera().IsLocked());
    Select(kAldessa);
    Frame(1000.0f);
    ExpectCaption("TutorialCaptionSelectCorvaneAldessa", true);
    Select(GeneralId());
    Frame(1000.0f);
    ExpectCaption("TutorialCaptionMergeCompanions", true);
    EXPECT_EQ(TrackedIds(), (Ids{GeneralId(), CompanionsId()}));
    EXPECT_EQ(trackingStarts, 2) << "the same focus is not tracked anew";

    // Out of the city and let go: the reminder has no prefix; the camera follows the general.
    MoveOut(L"Corvane");
    Deselect();
    Frame(1000.0f);
    ExpectCaption("TutorialCaptionSelectError", false);
    EXPECT_EQ(TrackedIds(), Ids{GeneralId()});
    for (int frame = 0; frame < 3; ++frame) Frame(1000.0f);
    ExpectCaption("TutorialCaptionSelectCorvane", false);  // seven seconds in: no prefix
    // Selected with his group: told to pick him alone.
    kvworldtest::LinkBrigades(*general, 0, *companions);
    ASSERT_TRUE(general->IsGrouped(0));
    std::list<KVGame::CmdObjectRef> both{game().FindCmdObject(GeneralId()), game().FindCmdObject(CompanionsId())};
    game().GetSelection().SetSelection(both, false, false);
    ASSERT_EQ(game().CountSelected(0), 2u);
    Frame(1000.0f);
    ExpectCaption("TutorialCaptionSelectCorvaneGroup", false);
    EXPECT_EQ(trackingStarts, 3);
    // A group of the game's stands under a dummy head; this hand-made pair is undone before he joins.
    general->GetGroupLinks().ClearLink(0, 0);
    companions->GetGroupLinks().ClearLink(2, 0);
    ASSERT_FALSE(general->IsGrouped(0));

    // The merge order pending, then the general inside the Companions: real seconds count, paused or not.
    general->SetPendingCommand(new KVEntityCommand(&mergeType));
    game().SetPaused(true);
    Frame(2000.0f);
    ExpectCaption("TutorialCaptionMergeHelp", false);
    Frame(2000.0f);
    ASSERT_EQ(Run(L"attachleader Corvane Companions"), RV3ScriptCommand::kDone);
    ASSERT_EQ(general->GetContainer().Get(), companions);
    general->SetPendingCommand(nullptr);
    Frame(1000.0f);
    EXPECT_FALSE(Ended()) << "five seconds are not more than five";
    Frame(1000.0f);
    EXPECT_FALSE(Ended());
    Frame(1000.0f);
    EXPECT_TRUE(Ended());
    EXPECT_FALSE(Camera().IsLocked()) << "the camera is handed back";
    EXPECT_EQ(Camera().GetAction(CameraLogic::kSlotTrack), nullptr);
}

TEST_F(scriptTutorialArmySteps, ResupplyEndsOnceTheCompanionsCarryMoreThanNineTenthsOfWhatTheyCan) {
    MoveInto(L"Companions", kAldessa);
    Start(L"tutorialresupply");
    Frame();
    ExpectCaption("TutorialCaptionSelectAldessa", true);
    EXPECT_EQ(TrackedIds(), Ids{kAldessa});
    Select(kAldessa);
    Frame();
    ExpectCaption("TutorialCaptionSelectCompanionsContainer", true);
    Select(CompanionsId());
    Frame();
    ExpectCaption("TutorialCaptionResupplyFarm", true);
    EXPECT_EQ(TrackedIds(), (Ids{CompanionsId(), kSupplySource}));

    MoveOut(L"Companions");
    Deselect();
    Frame();
    ExpectCaption("TutorialCaptionSelectError", true);
    EXPECT_EQ(TrackedIds(), Ids{CompanionsId()});
    EXPECT_EQ(trackingStarts, 3);

    // Gathering: the camera is handed back while the wagons fill.
    companions->AddBuff(KVEntityBuff::kGatherSupply, 1.0f, -1.0f);
    ASSERT_TRUE(companions->HasBuff(KVEntityBuff::kGatherSupply));
    Frame();
    ExpectCaption("TutorialCaptionResupplyWait", true);
    EXPECT_FALSE(Camera().IsLocked());
    const float capacity = companions->GetSupplyCapacity();
    ASSERT_GT(capacity, 0.0f);
    companions->SetCargoAmount(KVCmdObject::kCargoSupplies, capacity * 0.85f);
    Frame();
    EXPECT_FALSE(Ended());
    companions->RemoveBuff(KVEntityBuff::kGatherSupply);
    companions->SetCargoAmount(KVCmdObject::kCargoSupplies, capacity * 0.95f);
    Frame();
    EXPECT_TRUE(Ended()) << "full enough, whatever else holds";
    EXPECT_EQ(trackingStarts, 3);
}

TEST_F(scriptTutorialArmySteps, ElmaraTeachesTheAttackAndEndsOnAHit) {
    Start(L"tutorialelmara");
    Frame();
    ExpectCaption("TutorialCaptionSelectCompanions", true);
    EXPECT_EQ(TrackedIds(), Ids{CompanionsId()});
    Select(CompanionsId());
    Frame();
    ExpectCaption("TutorialCaptionCaptureElmara", true);
    EXPECT_EQ(TrackedIds(), (Ids{CompanionsId(), kElmara}));
    // Inside a place: the step points at the place.
    MoveInto(L"Companions", kAldessa);
    Deselect();
    Frame();
    ExpectCaption("TutorialCaptionSelectContainer", true);
    EXPECT_EQ(TrackedIds(), Ids{kAldessa});
    Select(kAldessa);
    Frame();
    ExpectCaption("TutorialCaptionSelectCompanionsContainer", true);
    EXPECT_EQ(trackingStarts, 3);

    companions->SetCombatTimer(1, 0.01f);
    Frame();
    EXPECT_TRUE(Ended()) << "a hit on one of the Companions ends it at once";
}

TEST_F(scriptTutorialArmySteps, ElmaraTakenEndsTenRealSecondsLaterAndTheCompanionsFallenFive) {
    struct Case {
        const char*           what;
        std::function<void()> happen;
        const char*           caption;
        bool                  prefixed;
        // Frames of a real second each, the game paused, from the one after the change to the
        // one that ends the step: the time counts from the first frame that sees the change.
        int frames;
    };
    KVCmdObject&  elmara = City(kElmara);
    const int32_t elmaraFaction = elmara.GetFactionIndex();
    ASSERT_NE(elmaraFaction, game().GetPlayerFactionIndex());
    const Case cases[] = {
        {"the capture under way, then the city the player's",
         [&] {
             auto* capture = new KVEntityCommand(&captureType);
             capture->SetLastProgressDay(game().GetGameDay());
             elmara.SetRunningCommand(capture);
             Frame(1000.0f);
             elmara.SetRunningCommand(nullptr);
             game().GetCities().FindById(kElmara)->SetOwnFaction(1);
         },
         "TutorialCaptionCapturing", false, 11},
        {"every unit of the Companions lost",
         [&] {
             auto& units = companions->GetUnits();
             for (auto it = units.begin(); it != units.end();) it = companions->KillUnit(it);
             ASSERT_EQ(companions->GetUnitCount(), 0u);
         },
         "TutorialCaptionDefeated", false, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.record.clear();
        game().SetPaused(false);
        game().GetCities().FindById(kElmara)->SetOwnFaction(elmaraFaction);
        Start(L"tutorialelmara");
        Select(CompanionsId());
        for (int frame = 0; frame < 5; ++frame) Frame(1000.0f);  // past the prefix
        game().SetPaused(true);
        c.happen();
        Frame(1000.0f);
        ExpectCaption(c.caption, c.prefixed);
        EXPECT_EQ(Camera().GetAction(CameraLogic::kSlotTrack) == nullptr, std::string(c.caption) != "TutorialCaptionDefeated")
            << "a capture hands the camera back";
        EXPECT_EQ(FramesToEnd(20, 1000.0f) + 1, c.frames);
    }
}

// Each step of the army fails when an object of the tutorial's map it names is missing.
TEST_F(scriptTutorialArmySteps, AStepWhoseObjectIsMissingFails) {
    struct Case {
        const wchar_t*        line;
        const char*           missing;
        std::function<void()> remove;
    };
    const Case cases[] = {
        {L"tutorialexit", "Corvane", [&] { general->SetScriptTag(""); }},
        {L"tutorialmerge", "Corvane", [&] { general->SetScriptTag(""); }},
        {L"tutorialmerge", "Companions", [&] { companions->SetScriptTag(""); }},
        {L"tutorialmerge", "Aldessa", [&] { City(kAldessa).SetScriptTag(""); }},
        {L"tutorialresupply", "Companions", [&] { companions->SetScriptTag(""); }},
        {L"tutorialresupply", "Aldessa", [&] { City(kAldessa).SetScriptTag(""); }},
        {L"tutorialresupply", "object 3248", [&] { host.commandObjects->Destroy(kSupplySource); }},
        {L"tutorialelmara", "Companions", [&] { companions->SetScriptTag(""); }},
        {L"tutorialelmara", "Elmara", [&] { City(kElmara).SetScriptTag(""); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUTF8(c.line) + " without " + c.missing);
        general->SetScriptTag("Corvane");
        companions->SetScriptTag("Companions");
        City(kAldessa).SetScriptTag("Aldessa");
        City(kElmara).SetScriptTag("Elmara");
        auto step = CreateCommand(c.line);
        EXPECT_NE(step->Execute(33.0f, 33.0f, CreateScript(L"")), RV3ScriptCommand::kFailed) << "all there";
        c.remove();
        EXPECT_EQ(step->Execute(33.0f, 33.0f, CreateScript(L"")), RV3ScriptCommand::kFailed);
    }
}

// The army's steps close the open dialogs on their first run, so the map is
// in view; the camera steps and the exit leave them open.
TEST_F(scriptTutorialArmySteps, TheArmyStepsCloseTheOpenDialogsOnTheirFirstRunOnly) {
    KVDialogManager& dialogs = *scene->GetDialogManager();
    const struct {
        const wchar_t* line;
        bool           closes;
    } cases[] = {{L"tutorialpan", false},   {L"tutorialzoomrotate", false}, {L"tutorialunpause", false},
                 {L"tutorialexit", false},  {L"tutorialmerge", true},       {L"tutorialresupply", true},
                 {L"tutorialelmara", true}};
    int made = 0;
    const auto open = [&](uint32_t slot) {
        auto window = std::make_unique<RV3EntityGUIElement>(nullptr);
        dialogs.defs[slot].dialog = window.get();
        scene->AddChild(std::move(window), "dialog" + std::to_string(++made), 0.0f);
        ASSERT_TRUE(dialogs.defs[slot].IsOpen());
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ToUTF8(c.line));
        auto step = CreateCommand(c.line);
        ASSERT_NE(step->Execute(33.0f, 33.0f, CreateScript(L"")), RV3ScriptCommand::kFailed);
        open(KVDialogManager::kQuestLog);
        open(KVDialogManager::kMessage);
        step->Execute(33.0f, 33.0f, CreateScript(L""));
        EXPECT_TRUE(dialogs.defs[KVDialogManager::kQuestLog].IsOpen()) << "a later run leaves dialogs alone";
        step = CreateCommand(c.line);
        step->Execute(33.0f, 33.0f, CreateScript(L""));
        EXPECT_EQ(dialogs.defs[KVDialogManager::kQuestLog].IsOpen(), !c.closes);
        EXPECT_EQ(dialogs.defs[KVDialogManager::kMessage].IsOpen(), !c.closes);
        for (KVDialogManager::DialogDef& def : dialogs.defs) def.dialog = nullptr;
    }
}

// A saved game keeps the steps as their bare names, surplus words dropped;
// read back, a waiting step starts afresh and shows its first caption again.
TEST_F(scriptTutorialArmySteps, StepsComeBackFromASavedGameAsTheirNamesAndStartAfresh) {
    MoveInto(L"Corvane", kAldessa);
    CreateScript(L"tutorialmerge a general's words\ntutorialpan\ntutorialzoomrotate 3\ntutorialunpause\n"
                 L"tutorialexit\ntutorialresupply\ntutorialelmara\n",
                 L"tutorial");
    Select(GeneralId());
    for (int frame = 0; frame < 6; ++frame) Frame(1000.0f);
    ExpectCaption("TutorialCaptionMergeCompanions", false);
    const std::wstring written =
        L"tutorialmerge\ntutorialpan\ntutorialzoomrotate\ntutorialunpause\ntutorialexit\ntutorialresupply\n"
        L"tutorialelmara\n";
    std::wstring pending;
    for (RV3Script& script : Scripts().GetScripts()) pending += WriteScriptText(Scripts(), script);
    EXPECT_EQ(pending, written);

    RV3XMLTree element(L"scriptmanager");
    MakeBoundSerializer(&Scripts()).WriteXML(element);
    MakeBoundSerializer(&Scripts()).ReadXML(element);
    EXPECT_EQ(Captions().lastIndex, 0) << "the step replaced is deleted";
    pending.clear();
    for (RV3Script& script : Scripts().GetScripts()) pending += WriteScriptText(Scripts(), script);
    EXPECT_EQ(pending, written);
    Frame(1000.0f);
    ExpectCaption("TutorialCaptionMergeCompanions", true);  // its own five seconds begin again
}

}  // namespace
