// What a click on a rich-text link does: the anchor's attributes act in
// their fixed order, and a link that fails is reported on the console
// instead of leaving the click.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "NavigationFixture.h"
#include "SessionTestKinds.h"
#include "game/camera/CameraLogic.h"
#include "game/dialogs/KVDialogManager.h"
#include "game/quests/KVQuestManager.h"
#include "game/scenes/KVEntityGameScene.h"
#include "game/session/KVGame.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/gui/RV3EntityGUIWindowType.h"
#include "rv3/script/RV3LogConsole.h"
#include "rv3/script/RV3ScriptManager.h"
#include "rv3/win32/RV3Win32FileSystem.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

// Objectives and tasks are only passed on: any distinct addresses serve.
char g_questStorage[2];
// Never dereference these: a single char stands behind each, and only the addresses are compared.
KVQuestObjective* const kShips = reinterpret_cast<KVQuestObjective*>(&g_questStorage[0]);
KVQuestTask* const kBuildShips = reinterpret_cast<KVQuestTask*>(&g_questStorage[1]);

// Every call, in order, as one line of the shared record.
struct RecordingDialogs : KVDialogManager {
    explicit RecordingDialogs(std::vector<std::string>& record) : record(record) {}
    // A null pointer is written as none and an unexpected one as ?, so a wrong objective cannot
    // pass for a missing one: ShowQuest(kShips, nullptr, true) gives "quest ships none open".
    void ShowQuest(KVQuestObjective* objective, KVQuestTask* task, bool open) override {
        record.push_back(std::string("quest ") + (objective == kShips ? "ships" : objective ? "?" : "none") + " " +
                         (task == kBuildShips ? "build" : task ? "?" : "none") + (open ? " open" : ""));
    }
    void ShowArticleByName(const std::string& key) override { record.push_back("pedia " + key); }
    void ShowLevelUp(KVBrigade&) override { record.push_back("levelup"); }
    std::vector<std::string>& record;
};

struct RecordingCamera : CameraLogic {
    explicit RecordingCamera(std::vector<std::string>& record) : record(record) {}
    // Keeps only the target; std::to_string writes six decimals, so the point (3, 4) reads "camera
    // 3.000000 4.000000".
    bool MoveTo(RV3EntityGUIScene*, const RV3Vector& point, bool, float, float, float) override {
        record.push_back("camera " + std::to_string(point.x) + " " + std::to_string(point.y));
        return true;
    }
    void LoadSettings() override {}
    void Update(float) override {}
    void UpdateTransform(int32_t, RV3EntityGUIScene*) override {}
    int32_t GetActionCursor() const override { return kNoCursor; }
    bool IsLocked() const override { return false; }
    std::vector<std::string>& record;
};

// Knows the objective "ships" and its task "build".
struct Quests : kvworldtest::TestQuestManager {
    // Both results are cleared before the name is checked, so a throw leaves them null. Names are
    // compared whole: ships sets the objective alone, ships.build sets both, and an empty name
    // throws.
    void FindTask(const std::wstring& name, KVQuestObjective*& objective, KVQuestTask*& task) override {
        objective = nullptr;
        task = nullptr;
        if (name != L"ships" && name != L"ships.build")
            RV3_THROW(RV3Exception, L"Couldn't find objective '" + name + L"'.", "KVQuestManager");
        objective = kShips;
        if (name == L"ships.build") task = kBuildShips;
    }
};

// A game of an application on the navigation map (patch (0, 0) covers x and
// z 0-11.52), with a recording camera, the in-game scene and its dialogs.
class gameLinksTest : public testing::Test {
protected:
    // The camera and the quest manager pass into the game's ownership, but the scene stays with
    // the fixture and the game gets a bare pointer.
    gameLinksTest() {
        world.game.SetCameraLogic(std::make_unique<RecordingCamera>(record));
        world.game.SetQuestManager(std::make_unique<Quests>());
        type.AddInstance();
        scene = std::make_unique<kvworldtest::TestGameScene>(&type);
        scene->SetDialogManager(std::make_unique<RecordingDialogs>(record));
        world.game.SetGameScene(scene.get());
    }
    // The scene is the last member and so is destroyed before the world; the game has to drop its
    // pointer while the scene still exists.
    ~gameLinksTest() override { world.game.SetGameScene(nullptr); }

    // Clicks an anchor with the attributes, in the order given.
    void Click(const std::vector<std::pair<std::wstring, std::wstring>>& attributes) {
        RV3XMLTree anchor(L"a");
        for (const auto& [name, value] : attributes) anchor.SetAttribute(name, new RV3XMLCData(value));
        world.game.OnAnchorClicked({nullptr, &anchor});
    }
    std::vector<std::wstring> ConsoleLines() {
        // The cast relies on the console's log place being an RV3LogConsole. The lines are
        // returned as a copy, so a caller can compare the state before a click with the one after
        // it.
        auto* console = dynamic_cast<RV3LogConsole*>(app.GetScriptManager().GetConsoleScript().LogPlace().get());
        const std::list<std::wstring>& lines = console->GetBuffer().GetLines();
        return {lines.begin(), lines.end()};
    }
    std::vector<std::wstring> ScriptNames() {
        std::vector<std::wstring> names;
        for (RV3Script& script : app.GetScriptManager().GetScripts()) names.push_back(script.GetName());
        return names;
    }

    // Declared above the world and the scene because their recorders hold references to it until
    // they are destroyed.
    std::vector<std::string>                 record;  // camera moves and dialogs, in call order
    kvtest::NavigationWorld                  world;
    RV3App&                                  app = world.session;
    RV3EntityGUIWindowType                   type{nullptr, nullptr};
    std::unique_ptr<KVEntityGameScene>       scene;
};

TEST_F(gameLinksTest, EachAttributePresentActsInTheFixedOrderWhateverOrderTheAnchorGivesThem) {
    // A city made without an application is not in the game's ID map until registered.
    world.game.RegisterCmdObject(
        world.game.GetCities().Insert(sessiontest::Made<sessiontest::TestCity>(41, nullptr, RV3Vector(3.0f, 4.0f))));
    // href stands first in the anchor, yet the camera moves before the article opens. The next
    // click likewise gives href, questlog, gotopos and acts as gotopos, questlog, href.
    Click({{L"href", L"triremes"}, {L"gotoid", L"41"}});
    Click({{L"href", L"phalanx"}, {L"questlog", L"ships.build"}, {L"gotopos", L"5.5, 6.25"}});
    EXPECT_EQ(record, (std::vector<std::string>{"camera 3.000000 4.000000", "pedia triremes",
                                                 "camera 5.500000 6.250000", "quest ships build open",
                                                 "pedia phalanx"}));
    EXPECT_TRUE(ConsoleLines().empty());
    world.game.GetCities().Clear();

    record.clear();
    Click({});
    Click({{L"class", L"plain"}});
    EXPECT_TRUE(record.empty());
    EXPECT_TRUE(ScriptNames().empty()) << "an anchor with none of the attributes does nothing";
}

TEST_F(gameLinksTest, AQuestLinkSelectsWhatItNamesAndAnEmptyOneNothing) {
    // An empty value must not reach FindTask, which would throw for it and leave no dialog; the
    // log opens with nothing selected instead.
    Click({{L"questlog", L""}});
    Click({{L"questlog", L"ships"}});
    Click({{L"questlog", L"ships.build"}});
    EXPECT_EQ(record, (std::vector<std::string>{"quest none none open", "quest ships none open", "quest ships build open"}));
}

TEST_F(gameLinksTest, AScriptLinkRunsItsTextNamedByTheAnchorsIdOrAsAnchorscript) {
    // Both anchors carry the same text, so the differing names come from the id attribute alone.
    Click({{L"script", L"delay 1000"}});
    Click({{L"id", L"harbour"}, {L"script", L"delay 1000"}});
    // A script file is named by the saved game: it is found in the game's folders, and only there.
    const std::filesystem::path file = std::filesystem::path(KESTRION_TEST_HOME) / "linked.gsc";
    // The stream is a temporary and closes at the end of the statement, so the text is written out
    // before the click reads it.
    std::ofstream(file) << "delay 1000\n";
    app.AdoptFileManager(std::make_unique<RV3FileManager>(&app.GetStrings()));
    app.GetFileManager()->Mount(std::make_unique<RV3Win32FileSystem>(ToWide(KESTRION_TEST_HOME)), 0);
    Click({{L"scriptfile", L"linked.gsc"}});
    EXPECT_EQ(ScriptNames(), (std::vector<std::wstring>{L"anchorscript", L"harbour", L"linked.gsc"}));
    // The same file was just run by its relative name, so the refusal rests on the absolute path
    // and not on a missing file.
    Click({{L"scriptfile", ToWide(file.string())}});
    EXPECT_EQ(ScriptNames().size(), 3u) << "a path outside the game's folders starts nothing";
    // Calling back() on an empty vector is undefined, so the test has to stop here if nothing was
    // written.
    ASSERT_FALSE(ConsoleLines().empty());
    EXPECT_EQ(ConsoleLines().back(),
              L"scriptman: The file '" + ToWide(file.string()) +
                  L"' cannot be read: a data file may name only a relative path inside the game's folders, without "
                  L"\"..\".");
}

TEST_F(gameLinksTest, ALinkThatFailsWritesItsErrorToTheConsoleAndLeavesTheClick) {
    struct Case {
        std::wstring attribute, value, line;
    };
    // The first four values fail to parse: wrong separator, missing number, trailing text, not a
    // number. The later positions parse but have no patch: 40 lies beyond the 11.52 the patch
    // covers, and 1e30 is printed as the nearest float in full, 31 digits before the point, so the
    // message must have room for it.
    const Case cases[] = {
        {L"gotopos", L"5.5; 6.25", L"scriptman: Bad lexical cast."},
        {L"gotopos", L"5.5, ", L"scriptman: Bad lexical cast."},
        {L"gotopos", L"5.5, 6.25 and more", L"scriptman: Bad lexical cast."},
        {L"gotopos", L"nan, 3", L"scriptman: Bad lexical cast."},
        {L"gotopos", L"40, 3", L"scriptman: Error trying to move camera to pos (40.00, 3.00). Patch not found at that location"},
        {L"gotopos", L"-1e30, 1e30",
         L"scriptman: Error trying to move camera to pos (-1000000015047466219876688855040.00, "
         L"1000000015047466219876688855040.00). Patch not found at that location"},
        {L"questlog", L"boats.build", L"scriptman: Couldn't find objective 'boats.build'."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUTF8(c.value));
        // The console keeps the lines of earlier cases, so each case is judged by the growth:
        // exactly one line more.
        const std::size_t before = ConsoleLines().size();
        record.clear();
        // href comes after gotopos and questlog in the fixed order; had the handler carried on,
        // "pedia after" would stand in the record.
        Click({{c.attribute, c.value}, {L"href", L"after"}});
        const std::vector<std::wstring> lines = ConsoleLines();
        ASSERT_EQ(lines.size(), before + 1);
        EXPECT_EQ(lines.back(), c.line);
        EXPECT_TRUE(record.empty()) << "no camera move, and the actions after the failing one do not run";
    }
}

TEST_F(gameLinksTest, WithoutTheGameSceneTheCameraAndScriptLinksStillAct) {
    world.game.SetGameScene(nullptr);
    // The dialogs belong to the scene, so questlog and href have nowhere to go and are passed over
    // without an entry, while the camera and the scripts are reached without it.
    Click({{L"questlog", L""}, {L"href", L"x"}, {L"gotopos", L"1, 2"}, {L"script", L"delay 5"}});
    EXPECT_EQ(record, std::vector<std::string>{"camera 1.000000 2.000000"});
    EXPECT_EQ(ScriptNames(), std::vector<std::wstring>{L"anchorscript"});
}

}  // namespace
