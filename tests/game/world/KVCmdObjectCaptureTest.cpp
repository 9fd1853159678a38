/*
 * Checks what happens to the contents of a place when a faction takes it, and what the progress
 * line of an object reads while a command runs. In the capture tests the stub quest manager and
 * the stub brigades write to one shared log, so the order of kill notices, captures and defeats is
 * compared as a whole. The refresh mask is cleared before each capture, and its value afterwards
 * tells whether the panel was asked to rebuild. The progress tests load the string tables first,
 * since the command names are looked up in them, then give an object a running command and read
 * the line back.
 */
#include <gtest/gtest.h>

#include "../../support/ScopedLanguageTables.h"
#include "CmdObjectTestKinds.h"
#include "game/KVLanguageModule.h"
#include "game/quests/KVQuestSubTaskData.h"
#include "game/world/KVObjectWatcher.h"
#include "game/world/KVProgressInfo.h"
#include "game/world/KVSelectionRefresh.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3LanguageLoader.h"
#include "rv3/xml/RV3XMLTree.h"

using namespace kvworldtest;

namespace {

using Subclass = KVBrigadeType::Subclass;

// What happened to the brigades, in order: "kill 5" from the quests, "capture 5 mode 0".
using EventLog = std::vector<std::string>;

// Keeps only a reference, so the log has to outlive the game that owns this manager; the fixture
// declares its log before the host for that.
struct KillLog : TestQuestManager {
    explicit KillLog(EventLog& log) : log(log) {}
    void NotifyKillSubTasks(KVBrigade& brigade) override { log.push_back("kill " + std::to_string(brigade.GetID())); }
    EventLog& log;
};

// The overrides only write to the log and do not call the base class. A captured or defeated
// brigade therefore keeps its faction and stays in the contents, which is why such IDs still
// appear in the content lists compared below.
struct CapturedBrigade : TestBrigade {
    // KVWorldObject is a virtual base, so the most derived class has to construct it itself; the
    // same holds for the other test objects here.
    CapturedBrigade(RV3App* app, KVBrigadeType* type, EventLog& log)
        : KVWorldObject(app), TestBrigade(app, type), log(log) {}
    void Capture(int32_t faction, int32_t mode) override {
        log.push_back("capture " + std::to_string(GetID()) + " mode " + std::to_string(mode) + " to " +
                      std::to_string(faction));
    }
    void OnDefeated(int32_t kind, const KVCmdObject::Ref& where) override {
        // An empty reference is logged as 0, so a defeat without a place would read "in 0" instead
        // of dereferencing nothing.
        log.push_back("defeat " + std::to_string(GetID()) + " kind " + std::to_string(kind) + " in " +
                      std::to_string(where.IsValid() ? where->GetID() : 0));
    }
    EventLog& log;
};

// Both flags are always written out, so a false one reaches the type as an explicit 0 and not as a
// missing element.
std::unique_ptr<KVBrigadeType> FlaggedType(bool capturable, bool disbandable) {
    return BrigadeTypeOf(KVBrigadeType::Subclass::None, 1.0f, 0,
                         std::string("<capturable>") + (capturable ? "1" : "0") + "</capturable><disbandable>" +
                             (disbandable ? "1" : "0") + "</disbandable>");
}

// Adds the mine's kind to those of TestObject, so code that asks for either kind gets a yes.
struct Mine : TestObject {
    explicit Mine(RV3App* app) : KVWorldObject(app), TestObject(app) {}
    bool IsKindOf(int code) const override { return code == kTypeMine || TestObject::IsKindOf(code); }
};

// The factions 0 to 2, the player's 1; the place (ID 1) belongs to faction 2.
class CaptureContents : public ::testing::Test {
protected:
    // The order of the names gives the indices: "athens" becomes 1, the player's faction, and
    // "sparta" 2, the owner of the place. The mask is cleared last, so that nothing done during
    // setup shows up in a test's result.
    CaptureContents() {
        for (const char* name : {"neutral", "athens", "sparta"}) {
            types.push_back(std::make_unique<TestFactionType>(name));
            factions.push_back(new TestFaction(types.back().get()));
            game.GetFactionTable().AddFaction(factions.back());
        }
        game.GetFactionTable().SetPlayerFactionIndex(1);
        game.SetQuestManager(std::make_unique<KillLog>(log));
        place.SetOwnFaction(2);
        game.GetSelectionRefresh().SetMask(0);
    }
    // The brigade must be in the world before it is contained, because the reference handed to the
    // container is looked up by its ID.
    CapturedBrigade& Inside(uint32_t id, KVBrigadeType& type, int32_t faction, KVCmdObject& into) {
        auto& brigade = world.Add(new CapturedBrigade(app, &type, log), id);
        brigade.SetOwnFaction(faction);
        into.AddContained(world.Ref(id));
        return brigade;
    }
    CapturedBrigade& Inside(uint32_t id, KVBrigadeType& type, int32_t faction) {
        return Inside(id, type, faction, place);
    }
    std::vector<uint32_t> ContentIds(const KVCmdObject& of) {
        std::vector<uint32_t> ids;
        for (const KVCmdObject::Ref& entry : of.GetContents()) ids.push_back(entry->GetID());
        return ids;
    }

    // Declared ahead of the host, and so destroyed after it: the factions hold pointers to these
    // types.
    std::vector<std::unique_ptr<TestFactionType>> types;
    std::vector<TestFaction*>                     factions;
    EventLog                                      log;
    TestApp                                       host;
    KVGame&                                       game = host.game;
    RV3App*                                       app = &host.app;
    TestWorld                                     world{game};
    TestObject&                                   place = world.Add(new TestObject(app), 1);
    std::unique_ptr<KVBrigadeType> plain = FlaggedType(false, false);
    std::unique_ptr<KVBrigadeType> disbandable = FlaggedType(false, true);
    std::unique_ptr<KVBrigadeType> capturable = FlaggedType(true, false);
};

// Faction 0 takes the place from faction 2 in mode 0. Brigades 14 and 16 share a type and differ
// only in faction: 14 belongs to the old owner and is defeated, while 16 already belongs to the
// captor and is captured without a kill notice. The capturable 13 is reported as killed first and
// then captured, and the disbandable 15 is defeated although it is the captor's own. The log
// follows the order in which the brigades were put in.
TEST_F(CaptureContents, EachBrigadeMeetsTheFirstRuleThatFits) {
    CapturedBrigade& line = Inside(10, *plain, 2);
    line.MakeSiegeLeader();
    Inside(11, *plain, 2).SetDummy(true);
    Inside(12, *plain, 2).SetCaptive(KVBrigade::BrigadeCaptiveState::Slave);
    Inside(13, *capturable, 0);
    Inside(14, *plain, 2);
    Inside(15, *disbandable, 0);
    Inside(16, *plain, 0);
    place.CaptureContents(0, 0);
    EXPECT_EQ(log, (EventLog{"kill 13", "capture 13 mode 0 to 0", "defeat 14 kind 1 in 1", "defeat 15 kind 1 in 1",
                             "capture 16 mode 0 to 0"}));
    // The siege line stays with the place; the dummy and the slaves leave play.
    EXPECT_EQ(ContentIds(place), (std::vector<uint32_t>{10, 13, 14, 15, 16}));
    EXPECT_FALSE(line.IsPendingRemoval());
    // Leaving the contents does not destroy a brigade at once. It is only marked for removal, so
    // its ID can still be looked up here.
    for (uint32_t id : {11u, 12u}) EXPECT_TRUE(static_cast<KVBrigade&>(*world.Ref(id)).IsPendingRemoval()) << id;
    EXPECT_EQ(game.GetSelectionRefresh().GetMask(), KVSelectionRefresh::kRefreshAll);
}

// Faction 1 is the player's. The same slaves that are removed when faction 0 takes the place stay
// in it here, and no refresh bit is set.
TEST_F(CaptureContents, ThePlayersCaptureKeepsTheSlavesAndLeavesThePanelAlone) {
    CapturedBrigade& slaves = Inside(12, *plain, 2);
    slaves.SetCaptive(KVBrigade::BrigadeCaptiveState::Slave);
    place.CaptureContents(1, 0);
    EXPECT_EQ(ContentIds(place), (std::vector<uint32_t>{12}));
    EXPECT_FALSE(slaves.IsPendingRemoval());
    EXPECT_EQ(game.GetSelectionRefresh().GetMask(), 0u);
}

// Mode 3 passes over the rules of mode 0: the siege leader, left alone there, is captured, and so
// is the disbandable brigade that would have been defeated. Brigade 14 is of the captor's own
// faction and still gets a kill notice, which it would not in mode 0.
TEST_F(CaptureContents, TheForcedModeCapturesEveryoneAndReportsAllButTheDisbandable) {
    Inside(10, *plain, 2).MakeSiegeLeader();
    Inside(13, *disbandable, 0);
    Inside(14, *plain, 0);
    place.CaptureContents(0, 3);
    EXPECT_EQ(log, (EventLog{"kill 10", "capture 10 mode 3 to 0", "capture 13 mode 3 to 0", "kill 14",
                             "capture 14 mode 3 to 0"}));
    EXPECT_EQ(game.GetSelectionRefresh().GetMask(), 0u);
}

// The mine counts as defended when its ID is among the AI targets of the captor, faction 0. The
// slaves then stay and the panel is not refreshed; otherwise the mine behaves like any place that
// faction 0 takes.
TEST_F(CaptureContents, AMineItsCaptorMeansToDefendIsTakenQuietly) {
    for (bool defended : {false, true}) {
        SCOPED_TRACE(defended);
        // Both mines live in the same world, so each pass needs its own IDs: 2 and 20 first, then
        // 3 and 21.
        Mine& mine = world.Add(new Mine(app), defended ? 3 : 2);
        if (defended) factions[0]->aiTargets.insert(mine.GetID());
        CapturedBrigade& slaves = Inside(defended ? 21 : 20, *plain, 2, mine);
        slaves.SetCaptive(KVBrigade::BrigadeCaptiveState::Slave);
        // The first pass leaves all refresh bits set, and without this the second could not expect
        // 0.
        game.GetSelectionRefresh().SetMask(0);
        mine.CaptureContents(0, 0);
        EXPECT_EQ(slaves.IsPendingRemoval(), !defended);
        EXPECT_EQ(game.GetSelectionRefresh().GetMask(), defended ? 0u : KVSelectionRefresh::kRefreshAll);
    }
}

TEST_F(CaptureContents, AnEmptyPlaceOnlyRefreshesItsWatchersAndThePanel) {
    struct Watch : KVObjectWatcher {
        void Evaluate() override { ++looks; }
        int looks = 0;
    } watch;
    place.ContainerWatchers().push_back(&watch);
    place.CaptureContents(0, 0);
    EXPECT_EQ(watch.looks, 1);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(game.GetSelectionRefresh().GetMask(), KVSelectionRefresh::kRefreshAll);
    // The watcher is a local and dies before the place does, so its pointer must not stay in the
    // list.
    place.ContainerWatchers().clear();
}

// The progress line of the object's tag.
class ProgressLine : public ::testing::Test {
protected:
    struct Portrayed : TestObject {
        explicit Portrayed(RV3App* app) : KVWorldObject(app), TestObject(app) {}
        uint32_t GetPortraitIndex() const override { return 17; }
    };
    // The member that saves the earlier tables is built before this body runs, so the loads below
    // cannot overwrite them for good. The article index is looked up only after both loads,
    // because it comes from the game's table.
    ProgressLine() {
        static const RV3LanguageModule* const modules[] = {&KVLanguageModule()};
        LoadStringTables(KESTRION_TOOLS_DIR "/../data", "English");
        LoadStringTables(KESTRION_TOOLS_DIR "/../data", "English", modules);
        const uint32_t article = GetLanguage(kLanguageKV).GetIndex("CmdConstruct");
        capture.SetArticle(article);
        siege.SetArticle(article);
    }
    // A command type whose name is a text of the game's table.
    struct NamedType : TestCommandType {
        using TestCommandType::TestCommandType;
        void SetArticle(uint32_t article) { m_article = article; }
    };
    // Stamps the command with the current game day, so that its progress counts as still going on.
    // The object takes the command over; the returned pointer is good only until another running
    // command is set.
    KVEntityCommand* Command(NamedType& type, float workDone) {
        auto* command = new KVEntityCommand(&type);
        command->SetFloatVariable(KVEntityCommandType::kWorkDone, workDone);
        command->SetLastProgressDay(game.GetGameDay());
        object.SetRunningCommand(command);
        return command;
    }
    // Returns null when the text has no such argument. The pointer belongs to the text and must
    // not be used after it.
    static const RV3MacroArgumentBase* Argument(const RV3MacroString& text, const std::wstring& name) {
        for (const auto& argument : text.Arguments())
            if (argument->Name() == name) return argument.get();
        return nullptr;
    }
    // A missing argument comes back as "(none)", so a comparison fails with a readable value
    // instead of a crash.
    static std::wstring Plain(const RV3MacroString& text, const std::wstring& name) {
        const RV3MacroArgumentBase* argument = Argument(text, name);
        return argument ? argument->ValueText() : L"(none)";
    }

    // The command types stand before the world, so they are still there when the objects and their
    // commands are destroyed.
    NamedType  capture{KVEntityCommandType::kCapture, "Capture"};
    NamedType  siege{KVEntityCommandType::kSiege, "Siege"};

    ScopedLanguageTables tables;
    TestApp    host;
    KVGame&    game = host.game;
    TestWorld  world{game};
    Portrayed& object = world.Add(new Portrayed(&host.app), 1);
};

// The bar is the work done divided by 3 and capped at 1: 1.0 gives a third and "33", 3.0 gives
// "100", and 4.5 would be 1.5 but stays at "100". The kind is the object's portrait index, 17.
TEST_F(ProgressLine, CaptureShowsItsShareOfTheCaptureWork) {
    struct Case {
        float        workDone;
        float        fraction;
        std::wstring percent;
    };
    for (const Case& c : {Case{1.0f, 1.0f / 3.0f, L"33"}, Case{3.0f, 1.0f, L"100"}, Case{4.5f, 1.0f, L"100"}}) {
        Command(capture, c.workDone);
        KVProgressInfo progress;
        // A value left over from an earlier use, to show that the flags are reset and not merely
        // left at zero.
        progress.flags = 5;
        object.GetProgressInfo(progress);
        EXPECT_NEAR(progress.fraction, c.fraction, 1e-6f);
        EXPECT_EQ(progress.kind, 17);
        EXPECT_EQ(progress.flags, 0u);
        EXPECT_EQ(progress.text.StringIndex(), 3691);
        EXPECT_EQ(Plain(progress.text, L"%PROGRESS%"), c.percent);
        EXPECT_NE(Argument(progress.text, L"%COMMAND%"), nullptr);
    }
}

TEST_F(ProgressLine, ProgressThatHasStoppedShowsTheHaltedLineWithTheBarKept) {
    KVEntityCommand* stalled = Command(capture, 1.5f);
    // A gap of 0.05 days since the last progress is enough for the halted line. The bar is still
    // worked out from the command: 1.5 of 3 is 0.5.
    stalled->SetLastProgressDay(game.GetGameDay() - 0.05f);
    KVProgressInfo progress;
    object.GetProgressInfo(progress);
    EXPECT_EQ(progress.text.StringIndex(), 3690);
    EXPECT_TRUE(progress.text.Arguments().empty());
    EXPECT_FLOAT_EQ(progress.fraction, 0.5f);
}

// Only the text changes for a siege. The preset 0.4 survives, so a caller has to fill the fraction
// itself for such commands.
TEST_F(ProgressLine, OtherCommandsShowTheirNameAndLeaveTheBar) {
    Command(siege, 0.0f);
    KVProgressInfo progress;
    progress.fraction = 0.4f;
    object.GetProgressInfo(progress);
    EXPECT_EQ(progress.text.StringIndex(), 3685);
    EXPECT_NE(Argument(progress.text, L"%TEXT%"), nullptr);
    EXPECT_FLOAT_EQ(progress.fraction, 0.4f);
}

TEST_F(ProgressLine, WithoutACommandThatShowsProgressTheLineIsUntouched) {
    KVProgressInfo progress;
    progress.flags = 5;
    object.GetProgressInfo(progress);
    EXPECT_EQ(progress.flags, 5u);
    // Built with false as its last argument, this type shows no progress: the preset flags stay at
    // 5 and the text keeps its unset index of -1, even though the kind is capture.
    auto quiet = std::make_unique<TestCommandType>(KVEntityCommandType::kCapture, "quiet", false);
    object.SetRunningCommand(new KVEntityCommand(quiet.get()));
    object.GetProgressInfo(progress);
    EXPECT_EQ(progress.flags, 5u);
    EXPECT_EQ(progress.text.StringIndex(), -1);
    // The type is a local while the object lives on in the fixture, so the command has to go
    // before the type it points to.
    object.SetRunningCommand(nullptr);
}

}  // namespace
