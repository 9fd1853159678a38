// Starting a session and its frame: which scenario the load steps read, the
// scheduler's bins, the load steps and their texts, and what each frame's
// think runs.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "SessionFixture.h"
#include "SessionTestKinds.h"
#include "game/app/KVApp.h"
#include "../audio/QuietSoundDesigner.h"
#include "game/nav/KVCollisionManager.h"
#include "game/quests/KVQuestManager.h"
#include "game/scenes/KVEntityLoadingScene.h"
#include "game/audio/KVSoundLoadItems.h"
#include "game/session/EntityLoadItem.h"
#include "game/session/UnitModeLoadItem.h"
#include "game/session/GlobalsLoadItem.h"
#include "game/session/KVGame.h"
#include "game/session/MapLoadItem.h"
#include "game/session/OggConvertLoadItem.h"
#include "game/session/ScenarioLoadItem.h"
#include "game/session/TextureLoadItem.h"
#include "game/session/VectorMapLoadItem.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/entities/RV3EntityTypePrototype.h"
#include "rv3/resources/RV3ResourceManager.h"
#include "rv3/win32/RV3Win32FileSystem.h"
#include "base/RV3FourCC.h"
#include "rv3/files/RV3FileManager.h"

namespace starttest {

// Every call, in order, as one line of the shared record.
struct Record {
    std::vector<std::string> lines;
};

// Overrides Update so that a call leaves one line and does no collision work. The record is held
// by reference, so it has to be constructed before this object is.
struct RecordingCollisions : KVCollisionManager {
    explicit RecordingCollisions(Record& record) : record(record) {}
    void Update() override { record.lines.push_back("collisions"); }
    Record& record;
};

// Both overrides replace the quest work with a line. Update cuts the frame time to whole
// milliseconds, so 30.0f is recorded as "quests 30".
struct FrameQuests : kvworldtest::TestQuestManager {
    explicit FrameQuests(Record& record) : record(record) {}
    void EvaluateActiveSubTasks() override { record.lines.push_back("evaluate"); }
    void Update(float frameMs) override { record.lines.push_back("quests " + std::to_string(int(frameMs))); }
    Record& record;
};

// GUI sounds are swallowed without a line, so that a sound played during a think cannot upset the
// comparison of the whole record.
struct RecordingDesigner : QuietSoundDesigner {
    explicit RecordingDesigner(Record& record) : record(record) {}
    void PlayGUISound(int32_t) override {}
    void Think(float frameMs) override { record.lines.push_back("designer " + std::to_string(int(frameMs))); }
    Record& record;
};

}  // namespace starttest

namespace {

using sessiontest::SessionFixture;

// Runs each test with the process's working folder set to a data folder of its own, because the
// scenario and definition paths are relative. It adds a KVApp and a KVGame built on it.
class sessionStartTest : public SessionFixture {
protected:
    // The old folder is taken in the initializer, before the body changes it. The destructor needs
    // it to put the process back for the tests that follow.
    sessionStartTest() : m_oldFolder(std::filesystem::current_path()) {
        m_dataFolder = SavesFolder() + "/../data";
        // The folder outlives a test in this process: what another test wrote there would be
        // listed or read by this one.
        std::filesystem::remove_all(m_dataFolder);
        // The folders have to exist before the next line, since current_path throws on a folder
        // that is missing.
        std::filesystem::create_directories(m_dataFolder + "/resources/entities/campaigns");
        std::filesystem::current_path(m_dataFolder);
        // The file manager is handed over before the game is built, so that the game gets an
        // application that already has one.
        kvapp.AdoptFileManager(std::make_unique<RV3FileManager>(&app.GetStrings()));
        kvgame = std::make_unique<KVGame>(&kvapp);
    }
    // A destructor's body runs before its members are destroyed, so the working folder is already
    // back when kvgame and kvapp go.
    ~sessionStartTest() override { std::filesystem::current_path(m_oldFolder); }

    // The stream is a temporary and closes at the end of the statement, so the file is complete on
    // disk when the method returns.
    void MakeCampaign(const std::string& name) {
        std::ofstream(m_dataFolder + "/resources/entities/campaigns/" + name) << "<scenario/>";
    }
    // The folder is made again after its removal because an ofstream creates no folders: without
    // it, MakeCampaign would write nothing and report nothing.
    void RemoveCampaigns() {
        std::filesystem::remove_all(m_dataFolder + "/resources/entities/campaigns");
        std::filesystem::create_directories(m_dataFolder + "/resources/entities/campaigns");
    }

    std::filesystem::path   m_oldFolder;
    std::string             m_dataFolder;
    // Declared before kvgame, which is given its address. Members are destroyed in reverse order,
    // so the game goes first.
    KVApp                   kvapp;
    std::unique_ptr<KVGame> kvgame;
};

// The rows cover the choice from both sides: which campaign file is taken when no scenario is
// named, and how a named one is turned into a path.
TEST_F(sessionStartTest, TheScenarioIsTheCampaignOrTheLastArgumentOrTheSavedGameItNames) {
    const std::wstring campaigns = L"resources\\entities\\campaigns\\";
    // Written once, outside the campaigns folder, so that RemoveCampaigns does not take it away
    // between the rows.
    WriteBytes(SavesFolder() + "/Siege.KestrionSaveGame", "<scenario/>");
    // A lone first argument names no scenario, and an empty argument list acts the same. Among
    // campaign files corvane.fi comes before corvane.xml.gz, while corvane.fi.gz alone still gives
    // corvane.xml, the name also returned for an empty folder. "Siege" becomes a path because such
    // a saved game exists; "Unknown" has none and comes back unchanged, taken from behind
    // "-windowed".
    const struct {
        std::vector<std::string>  files;
        std::vector<std::wstring> arguments;
        std::wstring              chosen;
    } cases[] = {
        {{"corvane.xml"}, {L"kestrion"}, campaigns + L"corvane.xml"},
        {{}, {L"kestrion"}, campaigns + L"corvane.xml"},
        {{"corvane.fi", "corvane.xml.gz"}, {L"kestrion"}, campaigns + L"corvane.fi"},
        {{"corvane.fi.gz"}, {L"kestrion"}, campaigns + L"corvane.xml"},
        {{"corvane.fi"}, {L"kestrion", L"Siege"}, ToWide(SavesFolder()) + L"/Siege.KestrionSaveGame"},
        {{"corvane.fi"}, {L"kestrion", L"maps/other.xml"}, L"maps/other.xml"},
        {{"corvane.fi"}, {L"kestrion", L"-windowed", L"Unknown"}, L"Unknown"},
        {{"corvane.fi"}, {}, campaigns + L"corvane.fi"},
    };
    // One application and one game serve all rows, so the folder is emptied and the arguments are
    // replaced before each choice.
    for (const auto& c : cases) {
        SCOPED_TRACE(ToUTF8(c.chosen));
        RemoveCampaigns();
        for (const std::string& file : c.files) MakeCampaign(file);
        kvapp.SetArguments(c.arguments);
        EXPECT_EQ(c.chosen, kvgame->ChooseScenarioFile());
    }
}

// The scheduler is looked at straight after DefineSchedulerBins, without a frame having run.
TEST_F(sessionStartTest, TheSchedulerHasFiveBinsWithTheirPeriods) {
    kvgame->DefineSchedulerBins();
    using Scheduler = KVObjectScheduler<KVBrigade>;
    Scheduler& scheduler = kvgame->GetBrigadeScheduler();
    const uint32_t frames[] = {1, 3};
    for (int32_t level = 0; level < 2; ++level) {
        // The cast gives null both for a missing bin and for one of the other kind. The assertion
        // stops there, before the period is read through the pointer.
        auto* bin = dynamic_cast<Scheduler::KVObjectFrameBin*>(scheduler.GetBin(level));
        ASSERT_NE(nullptr, bin) << level;
        EXPECT_EQ(frames[level], bin->GetPeriod());
    }
    // Levels 2 to 4 count in seconds, so the index is the level less two: level 3 is compared with
    // 0.5. The comparison is exact and asks for the very same float.
    const float seconds[] = {0.1f, 0.5f, 1.0f};
    for (int32_t level = 2; level < 5; ++level) {
        auto* bin = dynamic_cast<Scheduler::KVObjectTimeBin*>(scheduler.GetBin(level));
        ASSERT_NE(nullptr, bin) << level;
        EXPECT_EQ(seconds[level - 2], bin->GetPeriod());
    }
    // The level after the last gives null. Together with the two loops this fixes the count at
    // five.
    EXPECT_EQ(nullptr, scheduler.GetBin(5));
}

// Each queued step is turned into one line, its type and what tells it from others of that type,
// and the whole list is compared at once. A step added, dropped or moved therefore fails here.
TEST_F(sessionStartTest, TheLoadStepsAreQueuedInRunningOrder) {
    KVEntityLoadingScene screen(nullptr);
    kvgame->QueueLoadItems(screen, L"maps/first.xml");
    std::vector<std::string> order;
    for (const auto& item : screen.GetLoadItems()) {
        // typeid gives the object's real class only through a reference to a polymorphic object.
        // Applied to the pointer it would give the same name for all the steps.
        const LoadItem& step = *item;
        std::string name = typeid(step).name();
        // Two entity steps are queued and differ only in their pattern, so the type name alone
        // would not show which of them runs first.
        if (auto* entities = dynamic_cast<EntityLoadItem*>(item.get())) name += " " + ToUTF8(entities->GetPattern());
        if (auto* ogg = dynamic_cast<OggConvertLoadItem*>(item.get())) name += " " + ogg->GetPattern();
        if (auto* scenario = dynamic_cast<ScenarioLoadItem*>(item.get())) name += " " + ToUTF8(scenario->GetStatusDetail());
        if (auto* vectorMap = dynamic_cast<VectorMapLoadItem*>(item.get())) name += " " + vectorMap->GetPath();
        order.push_back(name);
    }
    // The class names come from typeid here too, because their spelling is left to the compiler
    // and cannot be written out as text.
    const std::vector<std::string> expected = {
        std::string(typeid(OggConvertLoadItem).name()) + " *.ogg",
        // The program's sound design, handed over by its host.
        typeid(SoundDesignerLoadItem).name(),
        typeid(SoundGroupLoadItem).name(),
        typeid(ComposerLoadItem).name(),
        std::string(typeid(EntityLoadItem).name()) + " *.xnt",
        std::string(typeid(EntityLoadItem).name()) + " *.ent",
        typeid(GlobalsLoadItem).name(),
        std::string(typeid(VectorMapLoadItem).name()) + " resources\\data\\strategymap.xml",
        typeid(MapLoadItem).name(),
        std::string(typeid(ScenarioLoadItem).name()) + " maps/first.xml",
        typeid(TextureLoadItem).name(),
        typeid(UnitModeLoadItem).name(),
    };
    EXPECT_EQ(expected, order);
}

// Runs one step object through its four stages, then a second one on an empty file that has to
// fail in its first stage.
TEST_F(sessionStartTest, TheScenarioStepReportsAQuarterPerStageAndAnEmptyFileIsRecoverable) {
    MakeCampaign("plain.xml");
    ScenarioLoadItem item(&kvapp, L"resources\\entities\\campaigns\\plain.xml", kvgame.get());
    // The texts are read before each Step, so entry n belongs to the stage about to run. The
    // second stage shows none.
    const std::wstring titles[] = {Text(5402), L"", Text(5393), Text(5375)};
    for (int stage = 0; stage < 4; ++stage) {
        EXPECT_EQ(titles[stage], item.GetStatusText());
        EXPECT_FALSE(item.IsDone());
        // Starts outside the range of progress, so that a Step which leaves it unwritten fails the
        // comparison below.
        float progress = -1.0f;
        EXPECT_EQ(1, item.Step(&progress));
        // Quarters are exact in binary floating point, so 0.25, 0.5, 0.75 and 1 can be compared
        // without a tolerance.
        EXPECT_EQ(0.25f * static_cast<float>(stage + 1), progress);
    }
    EXPECT_TRUE(item.IsDone());
    EXPECT_EQ(L"resources\\entities\\campaigns\\plain.xml", kvgame->GetScenarioFile());

    // Opening and closing at once leaves a file of no bytes. It is found by its bare name because
    // the working folder is the data folder.
    std::ofstream(m_dataFolder + "/empty.xml").close();
    ScenarioLoadItem empty(&kvapp, L"empty.xml", kvgame.get());
    float progress = 0.0f;
    // Caught by hand because the message is looked into. An exception of another type passes this
    // handler and fails the test.
    try {
        empty.Step(&progress);
        ADD_FAILURE() << "an empty file was read";
    } catch (const KVScenarioLoadRecoverableException& error) {
        const std::string message = error.what();
        // Compares the text up to and including the first colon and its space. Without a colon the
        // sum wraps round to 1, which leaves one character and a plain mismatch.
        EXPECT_EQ("The scenario empty.xml could not be read: ", message.substr(0, message.find(':') + 2));
        EXPECT_NE(std::string::npos, message.find("holds no document")) << message;
    }
    // The stage that raised is not counted as done.
    EXPECT_EQ(0, empty.GetStage());
}

// A value that does not read is refused naming its file, its element and the value.
TEST_F(sessionStartTest, AScenarioValueThatDoesNotReadIsNamedWithItsElement) {
    std::ofstream(m_dataFolder + "/resources/entities/campaigns/rich.xml")
        << "<scenario><region><id>1e30</id></region></scenario>";
    ScenarioLoadItem item(&kvapp, L"resources\\entities\\campaigns\\rich.xml", kvgame.get());
    std::string raised;
    // Which stage reads the region is left open: the steps run until one raises. If none does, the
    // text stays empty and each part below is reported as not found.
    for (int stage = 0; stage < 4 && raised.empty(); ++stage) {
        try {
            item.Step(nullptr);
        } catch (const RV3Exception& error) {
            raised = error.what();
        }
    }
    for (const char* part : {"rich.xml", "region/id", "1e30"})
        EXPECT_NE(raised.find(part), std::string::npos) << part << " in " << raised;
}

// The entity step lists the definition files anywhere below the program's resources folder, and
// only there, each named by its path from the program's folder.
TEST_F(sessionStartTest, TheEntityStepListsTheDefinitionsBelowTheResourcesFolder) {
    for (const char* folder : {"/resources/data/deep", "/elsewhere"})
        std::filesystem::create_directories(m_dataFolder + folder);
    // Two files lie below resources, one directly in data and one a folder deeper. The other two,
    // beside resources and in the program's folder itself, must not be counted.
    for (const char* file : {"/resources/data/a.xnt", "/resources/data/deep/b.xnt", "/elsewhere/c.xnt", "/top.xnt"})
        std::ofstream(m_dataFolder + file) << "<entity/>";
    ASSERT_EQ(1, kvapp.GetFileManager()->Initialize());
    kvapp.GetFileManager()->Mount(std::make_unique<RV3Win32FileSystem>(L""), RV3MakeFourCC("DFLT"));
    EntityLoadItem entities(&kvapp, L"*.xnt");
    // No Step has run yet, so the list has to be complete once the item is constructed.
    EXPECT_EQ(2u, entities.GetTotal());
    EXPECT_EQ(L"resources\\data\\a.xnt", entities.GetStatusDetail());
}

// A class whose every definition is refused, as a brigade type over the unit limit is.
struct RefusedKindPrototype : RV3EntityTypePrototype {
    std::unique_ptr<RV3EntityBaseType> CreateType(RV3EntityHost*, RV3ConfigNode*) const override {
        RV3_THROW(RV3Exception, std::string("Refused kind."), "Test");
    }
};

// A refused file does not keep the files after it from being read: the box that tells of the
// refusal is made of them. The step raises the first refusal, named by its file, at its end.
TEST_F(sessionStartTest, TheEntityStepReadsPastARefusedFileAndRaisesItAtItsEnd) {
    std::filesystem::create_directories(m_dataFolder + "/resources/data");
    // Two files are refused, with c.xnt after them, so that the checks can tell the first refusal
    // from a later one and an early stop from a full read.
    std::ofstream(m_dataFolder + "/resources/data/a.xnt") << "<entity><class>refused</class><type>x</type></entity>";
    std::ofstream(m_dataFolder + "/resources/data/b.xnt") << "<entity><class>refused</class><type>y</type></entity>";
    std::ofstream(m_dataFolder + "/resources/data/c.xnt") << "<entity/>";
    ASSERT_EQ(1, kvapp.GetFileManager()->Initialize());
    kvapp.GetFileManager()->Mount(std::make_unique<RV3Win32FileSystem>(L""), RV3MakeFourCC("DFLT"));
    RV3EntityManager definitions;
    definitions.Init(&kvapp);
    const RefusedKindPrototype refusing;
    definitions.RegisterClass(&refusing, "refused");
    // The application outlives this test's local manager, so the pointer is taken back in the last
    // line, before definitions is destroyed.
    kvapp.SetEntityManager(&definitions);
    EntityLoadItem entities(&kvapp, L"*.xnt");
    ASSERT_GE(entities.GetTotal(), 3u);
    std::string raised;
    // The bound of ten keeps the loop from running on if the item is never done. It also ends at
    // the first raise, which the next check relies on.
    for (int step = 0; step < 10 && raised.empty() && !entities.IsDone(); ++step) {
        try {
            entities.Step(nullptr);
        } catch (const RV3Exception& error) {
            raised = error.what();
        }
    }
    // Had the refusal been raised at a.xnt, the loop would have stopped with files still left and
    // this would fail.
    EXPECT_TRUE(entities.IsDone()) << "every file was read; left: " << ToUTF8(entities.GetStatusDetail());
    EXPECT_NE(raised.find("resources\\data\\a.xnt"), std::string::npos) << raised;
    EXPECT_EQ(raised.find("b.xnt"), std::string::npos) << "the first refusal: " << raised;
    kvapp.SetEntityManager(nullptr);
}

// The start reads the loading screen's and the cursor's definitions itself: the entity step
// leaves them out, so that none of their types is defined twice.
TEST_F(sessionStartTest, TheEntityStepLeavesOutTheFilesTheStartReadItself) {
    for (const char* folder : {"/resources/data", "/resources/entities/gui/scenes", "/resources/entities/gui/gui elements"})
        std::filesystem::create_directories(m_dataFolder + folder);
    // The folder outlives the test: what it adds goes with it, for the other tests' listings.
    struct Remove {
        std::string folder;
        // Runs however the test is left, also by the early return of a failed ASSERT.
        ~Remove() {
            std::filesystem::remove(folder + "/resources/data/a.xnt");
            std::filesystem::remove_all(folder + "/resources/entities/gui");
        }
    } remove{m_dataFolder};
    // "other scene.xnt" lies in the same folder as the loading scene, which shows that single
    // files are left out and not their folder.
    for (const char* file : {"/resources/data/a.xnt", "/resources/entities/gui/scenes/loading scene.xnt",
                             "/resources/entities/gui/scenes/other scene.xnt",
                             "/resources/entities/gui/gui elements/cursor.xnt"})
        std::ofstream(m_dataFolder + file) << "<entity/>";
    ASSERT_EQ(1, kvapp.GetFileManager()->Initialize());
    kvapp.GetFileManager()->Mount(std::make_unique<RV3Win32FileSystem>(L""), RV3MakeFourCC("DFLT"));
    KVEntityLoadingScene screen(nullptr);
    // The step is taken from the game's own queue and not built here, so that what is tested is
    // the list a real start gets.
    kvgame->QueueLoadItems(screen, L"maps/first.xml");
    const EntityLoadItem* definitions = nullptr;
    for (const auto& item : screen.GetLoadItems())
        if (auto* entities = dynamic_cast<const EntityLoadItem*>(item.get()); entities && entities->GetPattern() == L"*.xnt")
            definitions = entities;
    ASSERT_NE(definitions, nullptr);
    std::set<std::wstring> paths;
    // The set drops repeated paths, so the equal counts in the last check show that no file is
    // listed twice.
    for (const RV3FileReference& file : definitions->GetFiles()) paths.insert(file.path);
    EXPECT_EQ(paths.count(L"resources\\data\\a.xnt"), 1u);
    EXPECT_EQ(paths.count(L"resources\\entities\\gui\\scenes\\other scene.xnt"), 1u);
    EXPECT_EQ(paths.count(L"resources\\entities\\gui\\scenes\\loading scene.xnt"), 0u);
    EXPECT_EQ(paths.count(L"resources\\entities\\gui\\gui elements\\cursor.xnt"), 0u);
    EXPECT_EQ(definitions->GetTotal(), paths.size());
}

// With an empty list a step must count as done at once, so that it needs no call to finish.
TEST_F(sessionStartTest, StepsWithNothingToDoAreDoneBeforeTheirFirstCall) {
    EntityLoadItem entities(&kvapp, L"*.none");
    EXPECT_EQ(0u, entities.GetTotal());
    EXPECT_TRUE(entities.IsDone());
    OggConvertLoadItem ogg(&kvapp, "*.ogg");
    EXPECT_TRUE(ogg.IsDone());
    EXPECT_EQ(L"", ogg.GetNoticeTitle());
    EXPECT_EQ(L"", ogg.GetNoticeText());
    EXPECT_EQ(L"cacheindex.txt", ogg.GetIndexFileName());
}

// Puts recording managers and a recording designer into the fixture's game, so that a frame's
// calls can be compared as a list of lines.
class sessionThinkTest : public SessionFixture {
protected:
    sessionThinkTest() {
        game->SetCollisionManager(std::make_unique<starttest::RecordingCollisions>(record));
        game->SetQuestManager(std::make_unique<starttest::FrameQuests>(record));
        // The designer is passed as a plain pointer and stays a member of this fixture, unlike the
        // two managers, which are handed over.
        game->SetSoundDesigner(&designer);
        game->SetGamePhase(KVGame::GamePhase::Intro);
    }
    // A scene set by a test is a local of its body and already gone, and the designer goes next.
    // Both pointers are cleared before the game itself is taken down.
    ~sessionThinkTest() override {
        game->SetGameScene(nullptr);
        game->SetSoundDesigner(nullptr);
    }

    starttest::Record            record;
    // Declared after record, to which its initializer binds a reference.
    starttest::RecordingDesigner designer{record};
};

// The countdown starts at 0 and falls by the frame time. At -16 the first frame with a resource
// manager resets it to 5000, and 4999 ms later it stands at 1.
TEST_F(sessionThinkTest, TheCleanUpRunsEvery5000MsOfFrameTimeAndALongFrameRunsOne) {
    game->Think(16.0f);
    EXPECT_EQ(-16.0f, game->GetCleanupCountdownMs()) << "without a resource manager it keeps falling";
    app.AdoptResourceManager(std::make_unique<RV3ResourceManager>());
    game->Think(0.0f);
    EXPECT_EQ(5000.0f, game->GetCleanupCountdownMs());
    game->Think(0.0f);
    EXPECT_EQ(5000.0f, game->GetCleanupCountdownMs()) << "a frame of no time leaves the countdown";
    game->Think(4999.0f);
    EXPECT_EQ(1.0f, game->GetCleanupCountdownMs());
    // This frame spans more than 24 periods. The countdown goes from 1 far below zero and is set
    // to a full 5000, so the missed periods are not made up.
    game->Think(123456.0f);
    EXPECT_EQ(5000.0f, game->GetCleanupCountdownMs()) << "the overrun is not carried over";
}

TEST_F(sessionThinkTest, AfterALoadTheFirstFrameEvaluatesTheQuestsOnce) {
    game->SetPostLoadPending(true);
    // Two frames as the application runs them: the game's think, then (in the world scene) the world's step.
    for (int frame = 0; frame < 2; ++frame) {
        game->Think(16.0f);
        game->StepWorld({.realMs = 16.0f});
    }
    // The quests are evaluated before the first collision pass and not again in the second frame.
    // No "quests" line appears, since PostDrawThink is not called.
    EXPECT_EQ((std::vector<std::string>{"evaluate", "collisions", "collisions"}), record.lines);
    EXPECT_FALSE(game->IsPostLoadPending());
}

// First without a scene, then with one: the quests' line appears ahead of the designer's once a
// scene is set.
TEST_F(sessionThinkTest, WithoutTheGameSceneOnlyTheSoundThinksAfterDrawing) {
    EXPECT_EQ(1, game->PostDrawThink(20.0f));
    EXPECT_EQ((std::vector<std::string>{"designer 20"}), record.lines);

    sessiontest::RecordingGameScene scene;
    game->SetGameScene(&scene);
    kvworldtest::TestFaction first(nullptr), second(nullptr);
    // The list holds plain pointers to locals, so it is cleared at the end of the test, before the
    // factions are destroyed.
    game->GetFactions() = {&first, &second};
    game->StepWorld({.realMs = 30.0f});
    // Drops what the world's step recorded, so that the comparison covers the think after drawing
    // alone.
    record.lines.clear();
    game->PostDrawThink(30.0f);
    EXPECT_EQ((std::vector<std::string>{"quests 30", "designer 30"}), record.lines);
    // The step and the think after drawing are counted together here: one entry means that a
    // faction thinks once in the whole frame.
    EXPECT_EQ(std::vector<float>{30.0f}, first.thinks);
    EXPECT_EQ(std::vector<float>{30.0f}, second.thinks);
    game->GetFactions().clear();
}

}  // namespace
