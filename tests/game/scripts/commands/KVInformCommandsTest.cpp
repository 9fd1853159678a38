// The commands that talk to the player, on the game's command fixture with a game scene whose
// dialog manager keeps what it is asked to open: the message window's texts, tips and the
// encyclopedia, the level-up window of a brigade, the quest objectives and the script's condition,
// a news item's parts, the three captions, hiding the interface, and the links a saved game's
// markup may keep.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../../quests/QuestTestSupport.h"
#include "BrigadeCommandFixture.h"
#include "CommandSceneFixture.h"
#include "game/brigades/KVBrigade.h"
#include "game/dialogs/KVDialogManager.h"
#include "game/hud/KVCaptionManager.h"
#include "game/present/KVExplicitNewsTag.h"
#include "game/session/KVTipManager.h"
#include "game/quests/KVQuestManager.h"
#include "game/quests/KVQuestSubTaskData.h"
#include "game/scripts/KVGameFileScriptCommands.h"
#include "game/scripts/KVScriptCommandRow.h"
#include "game/session/KVGameText.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/script/RV3Script.h"
#include "rv3/script/RV3ScriptReader.h"
#include "rv3/script/RV3ScriptSerializer.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

constexpr int kInformDone = RV3ScriptCommand::kDone;
constexpr int kInformFailed = RV3ScriptCommand::kFailed;

// What the commands asked the scene's dialogs to open.
struct InformRecordingDialogs : KVDialogManager {
    struct Message {
        std::wstring text, title;
        bool         centre = false;
    };
    void ShowMessage(const std::wstring& text, const std::wstring& title, bool arrange) override {
        messages.push_back({text, title, arrange});
    }
    void ShowLevelUp(KVBrigade& brigade) override { levelUps.push_back(&brigade); }
    void ShowQuest(KVQuestObjective* objective, KVQuestTask* task, bool open) override {
        quests.push_back({objective, task});
        EXPECT_TRUE(open);
    }
    void ShowArticleByName(const std::string& key) override { articles.push_back(key); }

    std::vector<Message>                                        messages;
    std::vector<KVBrigade*>                                     levelUps;
    std::vector<std::pair<KVQuestObjective*, KVQuestTask*>>     quests;
    std::vector<std::string>                                    articles;
};

// The markup of a caption's children as the XML writer gives it.
std::wstring InformMarkupText(const RV3XMLTree& tree) {
    std::string out;
    for (const RV3XMLElement* child : tree.GetChildren()) out += questtest::Text(*child);
    return ToWide(out);
}

// A subtask whose done test the case sets.
struct InformSubTask : KVQuestSubTask {
    bool IsDone() const override { return done; }
    bool IsAccomplished() const override { return false; }
    float GetCompletionDate() const override { return 0.0f; }
    std::unique_ptr<KVQuestSubTaskData> NewData() const override { return std::make_unique<KVQuestSubTaskData>(); }
    bool AcceptsData(const KVQuestSubTaskData&) const override { return true; }
    bool done = false;
};

class scriptInform : public scriptcommandstest::CommandSceneTest {
protected:
    explicit scriptInform(const kvtest::SessionSpec& spec = {}) : CommandSceneTest(spec) {
        auto recording = std::make_unique<InformRecordingDialogs>();
        dialogs = recording.get();
        scene->SetDialogManager(std::move(recording));
        const KVScriptCommandRow rows[] = {KVLiveRow<scriptstest::RecordCommand>(L"record")};
        KVRegisterScriptCommandRows(Scripts(), rows);
    }

    // The line run once by a script of its own, whose log is kept.
    int Run(const std::wstring& line) {
        std::unique_ptr<RV3ScriptCommand> command = CreateCommand(line);
        return command->Execute(33.0f, 33.0f, LoggedScript(L""));
    }
    // The text of what running the line raised.
    std::string RunRaised(const std::wstring& line) { return scriptstest::Raised([&] { Run(line); }); }
    RV3Script* LoggedScript(const std::wstring& text) {
        RV3Script* script = CreateScript(text, L"inform");
        script->SetLog(std::make_unique<std::wostream>(log.rdbuf()));
        return script;
    }
    // A script read as a saved game's scripts are.
    RV3Script* SavedScript(const std::wstring& text) {
        RV3Script* script = CreateScript(L"", L"saved");
        script->SetLog(std::make_unique<std::wostream>(log.rdbuf()));
        ReadSavedScriptText(Scripts(), *script, text);
        return script;
    }
    static std::string Narrow(const wchar_t* key) { return ToUTF8(GetLanguageText(ToUTF8(key))); }

    // Objective "kyme" with tasks "walls" (subtasks "gate", "tower") and "harbour"; objective "lake"
    // with task "shore". Nothing discovered, nothing complete.
    void AddQuests() {
        if (!game().GetQuestManager()) game().SetQuestManager(std::make_unique<KVQuestManager>(&host, &game()));
        KVQuestManager& quests = *game().GetQuestManager();
        kyme = AddObjective(quests, L"kyme", {L"walls", L"harbour"});
        lake = AddObjective(quests, L"lake", {L"shore"});
        walls = static_cast<questtest::Task*>(kyme->tasks[0].get());
        harbour = static_cast<questtest::Task*>(kyme->tasks[1].get());
        for (const wchar_t* name : {L"gate", L"tower"}) {
            auto* subtask = new InformSubTask;
            subtask->name = name;
            walls->subtasks.PushBack(subtask);
        }
        gate = static_cast<InformSubTask*>(&*walls->subtasks.begin());
    }
    static questtest::Objective* AddObjective(KVQuestManager& quests, const wchar_t* name,
                                              std::vector<const wchar_t*> tasks) {
        auto* objective = new questtest::Objective;
        objective->name = name;
        objective->discovered = false;
        for (const wchar_t* taskName : tasks) {
            auto task = std::make_unique<questtest::Task>();
            task->name = taskName;
            task->discovered = false;
            task->objective = objective;
            objective->tasks.push_back(std::move(task));
        }
        quests.GetObjectives().PushBack(objective);
        return objective;
    }

    InformRecordingDialogs* dialogs = nullptr;
    std::wstringstream      log;
    questtest::Objective*   kyme = nullptr;
    questtest::Objective*   lake = nullptr;
    questtest::Task*        walls = nullptr;
    questtest::Task*        harbour = nullptr;
    InformSubTask*          gate = nullptr;
};

// The body and the title: "&quot;" in a literal text is a double quote, a "string:" text is the
// table's markup as it stands, the title is resolved (and fails) before the body, "-dontcenter"
// stands anywhere and leaves the window where the row puts it.
TEST_F(scriptInform, AMessageShowsItsResolvedTextsInTheMessageWindow) {
    const struct {
        const wchar_t* line;
        std::wstring   text, title;
        bool           centre;
    } cases[] = {
        {L"message \"<p>say &quot;hi&quot; now</p>\"", L"<p>say \"hi\" now</p>", L"", true},
        {L"message hello \"Elmara &quot;news&quot;\" -dontcenter", L"hello", L"Elmara \"news\"", false},
        {L"message -dontcenter string:Strings::ScriptGameSaved string:Abdera::TITLE", KVGameText(1820), L"Abdera",
         false},
        {L"message '' ''", L"", L"", true},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(ToUTF8(row.line));
        dialogs->messages.clear();
        ASSERT_EQ(Run(row.line), kInformDone) << ToUTF8(log.str());
        ASSERT_EQ(dialogs->messages.size(), 1u);
        EXPECT_EQ(dialogs->messages[0].text, row.text);
        EXPECT_EQ(dialogs->messages[0].title, row.title);
        EXPECT_EQ(dialogs->messages[0].centre, row.centre);
    }
    dialogs->messages.clear();
    // Skipped indices of the table are names without a text.
    EXPECT_EQ(RunRaised(L"message string:Unassigned12 string:Unassigned13"),
              "Could not find string named 'Unassigned13'.");
    EXPECT_EQ(RunRaised(L"message string:Unassigned12"), "Could not find string named 'Unassigned12'.");
    EXPECT_TRUE(dialogs->messages.empty());
}

// A saved game comes from anyone: its literal markup loses the links that run scripts, the camera
// jump kept, so clicking the message's links runs nothing of the saved game's; the same lines in a
// campaign script keep their links, and the click runs the link's script.
TEST_F(scriptInform, MarkupFromASavedGameLosesTheLinksThatRunScripts) {
    const std::wstring markup =
        L"<p><a script='record clicked'>hire</a> <a scriptfile='x.gsc'>file</a> "
        L"<a script='cameramove -move 10 20 -zoom 3.0'>go</a></p>";
    const std::wstring lines = L"message \"" + markup + L"\"\nerrorcaption \"" + markup + L"\"\nnewscaption \"" +
                               markup + L"\" 4\n";
    const auto expectLinks = [&](const std::wstring& shown, bool kept) {
        EXPECT_EQ(shown.find(L"record clicked") != std::wstring::npos, kept) << ToUTF8(shown);
        EXPECT_EQ(shown.find(L"x.gsc") != std::wstring::npos, kept) << ToUTF8(shown);
        EXPECT_NE(shown.find(L"cameramove -move 10 20 -zoom 3.0"), std::wstring::npos) << ToUTF8(shown);
        EXPECT_NE(shown.find(L"hire"), std::wstring::npos) << "the text stays";
    };
    for (const bool saved : {true, false}) {
        SCOPED_TRACE(saved ? "saved game" : "campaign script");
        dialogs->messages.clear();
        Captions().queue.clear();
        if (saved) {
            // The lines as a saved game holds them: written back by the game's own writer.
            RV3Script* campaign = CreateScript(L"record hold blocked\n" + lines, L"campaign");
            Think();
            campaign->GetCommands().PopFront();
            const std::wstring written = WriteScriptText(Scripts(), *campaign);
            Scripts().GetScripts().Clear();
            host.record.clear();
            SavedScript(written);
        } else {
            LoggedScript(lines);
        }
        Think();
        ASSERT_EQ(dialogs->messages.size(), 1u) << ToUTF8(log.str());
        expectLinks(dialogs->messages[0].text, !saved);
        // The player clicks each link of the window's text, as its page hands a click to the game.
        RV3XMLTree body;
        RV3XMLElement::Parse(body, dialogs->messages[0].text);
        for (RV3XMLElement* child : body.GetChildren())
            if (RV3XMLTree* paragraph = child->AsTree())
                for (RV3XMLElement* inner : paragraph->GetChildren())
                    if (RV3XMLTree* anchor = inner->AsTree(); anchor && !anchor->FindAttribute(L"scriptfile"))
                        game().OnAnchorClicked({.page = nullptr, .anchor = anchor});
        Think();
        EXPECT_EQ(host.record, saved ? std::vector<std::wstring>{} : std::vector<std::wstring>{L"clicked"});
        host.record.clear();
        expectLinks(InformMarkupText(Captions().error.text), !saved);
        ASSERT_EQ(Captions().queue.size(), 1u);
        expectLinks(InformMarkupText(Captions().queue.back().text), !saved);
        EXPECT_FLOAT_EQ(static_cast<float>(Captions().queue.back().displayTime), 4.0f);
    }
}

// "showtip" refuses an unknown tip before it looks for a game; "pedia" opens the article the line
// names, as a tip's news does with its own line.
TEST_F(scriptInform, TipsAreCheckedBeforeTheGameAndPediaOpensItsArticle) {
    EXPECT_EQ(RunRaised(L"showtip Resupply"), "Unknown tip: Resupply") << "names are compared exactly";
    EXPECT_EQ(Run(L"showtip resupply"), kInformDone);
    EXPECT_EQ(Run(L"pedia Abdera"), kInformDone);
    EXPECT_EQ(Run(L"pedia"), kInformDone);
    EXPECT_EQ(dialogs->articles, (std::vector<std::string>{"Abdera", ""}));

    scene.reset();
    host.AdoptGame(nullptr);
    host.game = nullptr;
    EXPECT_EQ(RunRaised(L"showtip nosuchtip"), "Unknown tip: nosuchtip");
    for (const wchar_t* line : {L"showtip resupply", L"pedia Abdera", L"levelupwindow 12", L"discoverobjective -all",
                                L"showobjective kyme", L"tracktask kyme.walls", L"addnewstag tip 1",
                                L"errorcaption oops", L"tutorialcaption", L"newscaption"}) {
        SCOPED_TRACE(ToUTF8(line));
        EXPECT_EQ(Run(line), kInformFailed);
    }
    EXPECT_EQ(RunRaised(L"message hello"), ToUTF8(scriptstest::EngineText(48)));
    // The condition is answered before the game is looked for.
    RV3Script* script = LoggedScript(L"");
    script->SetCondition(4);
    EXPECT_EQ(CreateCommand(L"iscomplete kyme")->Execute(33.0f, 33.0f, script), kInformFailed);
    EXPECT_EQ(script->GetCondition(), 8);
}

// "-all" starts every objective and task not started, and a second run starts nothing; a name starts
// its objective and its task; "showobjective" opens the quest log at them.
TEST_F(scriptInform, DiscoveringAndShowingObjectives) {
    AddQuests();
    harbour->discovered = true;
    EXPECT_EQ(Run(L"discoverobjective -all"), kInformDone);
    EXPECT_EQ(kyme->starts, 1);
    EXPECT_EQ(lake->starts, 1);
    EXPECT_EQ(walls->starts, 1);
    EXPECT_EQ(harbour->starts, 0) << "a task started before stays";
    kyme->discovered = lake->discovered = walls->discovered = true;
    static_cast<questtest::Task*>(lake->tasks[0].get())->discovered = true;
    EXPECT_EQ(Run(L"discoverobjective -all"), kInformDone);
    EXPECT_EQ(kyme->starts + lake->starts + walls->starts + harbour->starts, 3) << "the second run starts nothing";

    lake->discovered = false;
    static_cast<questtest::Task*>(lake->tasks[0].get())->discovered = false;
    EXPECT_EQ(Run(L"discoverobjective lake.shore"), kInformDone);
    EXPECT_EQ(lake->starts, 2);
    EXPECT_EQ(static_cast<questtest::Task*>(lake->tasks[0].get())->starts, 2);
    EXPECT_EQ(RunRaised(L"discoverobjective lake.pier"), "Coundn't find task 'lake.pier'.");
    EXPECT_EQ(RunRaised(L"discoverobjective Lake"), "Couldn't find objective 'Lake'.");

    EXPECT_EQ(Run(L"showobjective kyme.harbour"), kInformDone);
    EXPECT_EQ(Run(L"showobjective lake"), kInformDone);
    EXPECT_EQ(dialogs->quests, (std::vector<std::pair<KVQuestObjective*, KVQuestTask*>>{
                                   {kyme, harbour}, {lake, nullptr}}));
}

// A task's full name tracks it; the objective alone, or with a dot and nothing after it, is refused.
TEST_F(scriptInform, TrackingATaskNeedsItsFullName) {
    AddQuests();
    EXPECT_EQ(Run(L"tracktask kyme.harbour"), kInformDone);
    EXPECT_EQ(harbour->activations, std::vector<bool>{true});
    for (const wchar_t* line : {L"tracktask kyme", L"tracktask kyme."}) {
        SCOPED_TRACE(ToUTF8(line));
        EXPECT_EQ(RunRaised(line), "TODO: Make error message");
    }
    EXPECT_EQ(RunRaised(L"tracktask kyme.moat"), "Coundn't find task 'kyme.moat'.");
    EXPECT_TRUE(walls->activations.empty());
}

// Each name form tests its own part and steers "if Yes ... else ... endif"; an unknown part ends
// the script with the quest system's error.
TEST_F(scriptInform, IsCompleteSteersTheScriptByTheNamedPart) {
    AddQuests();
    walls->complete = true;
    const struct {
        const wchar_t* name;
        const wchar_t* answer;
    } cases[] = {
        {L"kyme", L"no"},             // the objective
        {L"kyme.walls", L"yes"},      // the task
        {L"kyme.walls.", L"yes"},     // the task, written with its final dot
        {L"kyme.harbour", L"no"},
        {L"kyme.walls.gate", L"no"},  // the subtask, whatever its task says
        {L"kyme.walls.tower", L"no"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(ToUTF8(row.name));
        host.record.clear();
        LoggedScript(std::wstring(L"iscomplete ") + row.name + L"\nif Yes\nrecord yes\nelse\nrecord no\nendif\n");
        Think();
        EXPECT_EQ(host.record, std::vector<std::wstring>{row.answer}) << ToUTF8(log.str());
    }
    gate->done = true;
    kyme->complete = true;
    for (const wchar_t* name : {L"kyme.walls.gate", L"kyme"}) {
        SCOPED_TRACE(ToUTF8(name));
        host.record.clear();
        LoggedScript(std::wstring(L"iscomplete ") + name + L"\nif Yes\nrecord yes\nelse\nrecord no\nendif\n");
        Think();
        EXPECT_EQ(host.record, std::vector<std::wstring>{L"yes"});
    }
    host.record.clear();
    LoggedScript(L"iscomplete kyme.walls.moat\nrecord after");
    Think();
    EXPECT_TRUE(host.record.empty());
    EXPECT_NE(log.str().find(L"Couldn't find subtask 'kyme.walls.moat'."), std::wstring::npos) << ToUTF8(log.str());
    EXPECT_EQ(scriptstest::Raised([&] { CreateCommand(L"iscomplete"); }), "Usage: iscomplete <questname>");
}

// The news item's parts are checked and nothing is made: without "-page" and "-title" the pair of
// no page and the title part must be in the table; named keys must be known.
TEST_F(scriptInform, ANewsTagChecksItsPartsAndAddsNothing) {
    const RV3Language& texts = GetLanguage(kLanguageKV);
    EXPECT_EQ(RunRaised(L"addnewstag tip 3"),
              scriptstest::Raised([&] { texts.GetPairIndex(static_cast<uint32_t>(-1), KVScriptCommandAddNewsTag::kTitlePart); }));
    const std::size_t before = scene->GetQueuedLogLines();
    EXPECT_EQ(Run(L"addnewstag string:Abdera::TITLE 3 \"pedia Abdera\" -title Abdera::TITLE -headline Abdera "
                  L"-command Abdera::TOOLTIP -lifespan 2 -clickclose -userhide"),
              kInformDone);
    EXPECT_EQ(scene->GetQueuedLogLines(), before) << "nothing is posted";
    EXPECT_NE(RunRaised(L"addnewstag tip 3 -title NoSuchKey -headline Abdera"), "<nothing raised>");
    EXPECT_NE(RunRaised(L"addnewstag string:NoSuchKey 3 -title Abdera -headline Abdera"), "<nothing raised>");
    EXPECT_NE(RunRaised(L"addnewstag tip 3 -page NoSuchKey -title Abdera"), "<nothing raised>");
    const std::string usage = std::string("Usage: ") + KVScriptCommandAddNewsTag::kSyntax;
    for (const wchar_t* line : {L"addnewstag", L"addnewstag tip", L"addnewstag tip x", L"addnewstag tip 3 -lifespan x"}) {
        SCOPED_TRACE(ToUTF8(line));
        EXPECT_EQ(scriptstest::Raised([&] { CreateCommand(line); }), usage);
    }
}

// The error caption, the tutorial caption with and without its prefix and its clearing, and the
// queued news caption with its default time.
TEST_F(scriptInform, TheThreeCaptionsReachTheCaptionManager) {
    EXPECT_EQ(Run(L"errorcaption \"<p>No <b>road</b></p>\""), kInformDone);
    EXPECT_TRUE(Captions().error.HasText());
    const uint32_t errorNumber = Captions().error.number;

    const auto abdera = static_cast<int32_t>(GetLanguage(kLanguageKV).GetIndex("Abdera::TITLE"));
    EXPECT_EQ(Run(L"tutorialcaption Abdera::TITLE 1"), kInformDone);
    EXPECT_EQ(Captions().lastIndex, abdera);
    EXPECT_TRUE(Captions().lastTrailer);
    EXPECT_EQ(Captions().tutorial.text.GetChildren().size(), 2u) << "the entry, then the prefix entry";
    const uint32_t shown = Captions().tutorial.number;
    EXPECT_GT(shown, errorNumber);
    EXPECT_EQ(Run(L"tutorialcaption Abdera::TITLE true"), kInformDone);
    EXPECT_EQ(Captions().tutorial.number, shown) << "the same request changes nothing";
    EXPECT_NE(RunRaised(L"tutorialcaption NoSuchKey"), "<nothing raised>");
    EXPECT_EQ(Run(L"tutorialcaption"), kInformDone);
    EXPECT_FALSE(Captions().tutorial.HasText());
    EXPECT_EQ(Captions().lastIndex, 0);
    EXPECT_EQ(scriptstest::Raised([&] { CreateCommand(L"tutorialcaption Abdera yes"); }), "Bad lexical cast.");

    EXPECT_EQ(Run(L"newscaption"), kInformDone);
    EXPECT_EQ(Run(L"newscaption string:Abdera::TOOLTIP 1.5"), kInformDone);
    ASSERT_EQ(Captions().queue.size(), 2u);
    EXPECT_FALSE(Captions().queue.front().HasText());
    EXPECT_FLOAT_EQ(static_cast<float>(Captions().queue.front().displayTime), 3.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(Captions().queue.back().displayTime), 1.5f);
    EXPECT_NE(InformMarkupText(Captions().queue.back().text).find(L"harbour city"), std::wstring::npos);
}

// "hidegui" needs no game; it hides and shows the interface and says so in the script's log.
TEST_F(scriptInform, HideGuiHidesTheInterfaceAndSaysSo) {
    scene.reset();
    host.AdoptGame(nullptr);
    host.game = nullptr;
    EXPECT_EQ(Run(L"hidegui 1"), kInformDone);
    EXPECT_TRUE(host.IsInterfaceHidden());
    EXPECT_EQ(Run(L"hidegui off"), kInformDone);
    EXPECT_FALSE(host.IsInterfaceHidden());
    EXPECT_EQ(log.str(), GetLanguageText("Strings::ScriptScreenshotOn") + L"\n" +
                             GetLanguageText("Strings::ScriptScreenshotOff") + L"\n");
    EXPECT_EQ(scriptstest::Raised([&] { CreateCommand(L"hidegui yes"); }), "Bad lexical cast.");
    EXPECT_NE(scriptstest::Raised([&] { CreateCommand(L"hidegui"); }), "<nothing raised>");
    EXPECT_FALSE(host.IsInterfaceHidden());
}

// Every command of this family waits behind a blocked line, is saved with the game and comes back
// as it was written.
TEST_F(scriptInform, PendingLinesComeBackFromASavedGameAsTheyWereWritten) {
    const std::wstring common =
        L"pedia Abdera\npedia\nshowtip resupply\nlevelupwindow 12\nlevelupwindow scouts\ndiscoverobjective -all\n"
        L"showobjective kyme.walls\ntracktask kyme.walls\niscomplete kyme.walls.\naddnewstag tip 0\n"
        L"tutorialcaption Abdera::TITLE true\ntutorialcaption\nnewscaption '' 5\nnewscaption\nhidegui true\n"
        L"hidegui false\n";
    // A text with blanks is quoted here and escaped by the writer; a script text splits at ";" outside quotes.
    const std::wstring lines =
        L"record hold blocked\nmessage text -dontcenter\nmessage \"<p>a &quot;b&quot;</p>\" string:Abdera::TITLE\n"
        L"addnewstag string:Abdera::TITLE 3 \"pedia Abdera\" -title Abdera::TITLE -lifespan 2 -page Abdera -headline "
        L"Abdera -command Abdera::TOOLTIP -clickclose -userhide\nerrorcaption \"<p>No road</p>\"\n" + common;
    const std::wstring expected =
        L"record hold blocked\nmessage -dontcenter text\nmessage <p>a\\ &quot;b&quot;</p> string:Abdera::TITLE\n"
        L"addnewstag -page Abdera -title Abdera::TITLE -headline Abdera -command Abdera::TOOLTIP -lifespan 2 "
        L"-clickclose -userhide string:Abdera::TITLE 3 pedia\\ Abdera\nerrorcaption <p>No\\ road</p>\n" + common;
    CreateScript(lines, L"pending");
    Think();
    ASSERT_EQ(host.record, std::vector<std::wstring>{L"hold"});
    std::wstring written;
    for (RV3Script& script : Scripts().GetScripts()) written += WriteScriptText(Scripts(), script);
    EXPECT_EQ(written, expected);
    RV3XMLTree element(L"scriptmanager");
    MakeBoundSerializer(&Scripts()).WriteXML(element);
    MakeBoundSerializer(&Scripts()).ReadXML(element);
    std::wstring again;
    for (RV3Script& script : Scripts().GetScripts()) again += WriteScriptText(Scripts(), script);
    EXPECT_EQ(again, written) << "the saved game's lines read back as they were written";
}

// A tip from the data set's list shows once as news; the line its news runs, "pedia" and the tip's
// article, opens that article in the encyclopedia.
class scriptInformTips : public scriptInform {
protected:
    static kvtest::SessionSpec DataSpec() {
        return {.files = kvtest::SessionFiles::DataFolder, .dataFolder = KESTRION_DATA_DIR};
    }
    scriptInformTips() : scriptInform(DataSpec()) {}
};

TEST_F(scriptInformTips, ATipsNewsOpensItsArticle) {
    ASSERT_EQ(game().GetTipManager().LoadTips(), 1);
    EXPECT_EQ(Run(L"showtip resupply"), kInformDone);
    EXPECT_EQ(Run(L"showtip resupply"), kInformDone);
    std::vector<KVExplicitNewsTag*> news;
    for (auto it = scene->tags.Begin(); it.IsValid(); ++it)
        if (auto* tip = dynamic_cast<KVExplicitNewsTag*>(it.Get())) news.push_back(tip);
    ASSERT_EQ(news.size(), 1u) << "a tip shows once a game";
    // The news's primary line, as the tip manager writes it for the topic's article.
    const RV3LanguageEntry* article = game().GetTipManager().GetTip(KVTipManager::TopicFromName("resupply"));
    ASSERT_NE(article, nullptr);
    LoggedScript(L"pedia " + ToWide(article->name));
    Think();
    EXPECT_EQ(dialogs->articles, std::vector<std::string>{"Pedia_Resupply"});
}

// The level-up window of a brigade named by its ID (as its level-up news links it) or by its tag.
class scriptInformBrigades : public brigadecommandstest::BrigadeCommandTest {
protected:
    scriptInformBrigades() {
        auto recording = std::make_unique<InformRecordingDialogs>();
        dialogs = recording.get();
        scene->SetDialogManager(std::move(recording));
    }
    InformRecordingDialogs* dialogs = nullptr;
};

TEST_F(scriptInformBrigades, TheLevelUpWindowOpensForTheDesignatedBrigade) {
    ASSERT_EQ(Run(L"addbrigade -pos 190 86 -tag scouts cmdfoot"), kInformDone);
    KVBrigade* scouts = Tagged("scouts");
    ASSERT_NE(scouts, nullptr);
    // The line of the link the brigade's level-up news carries.
    const std::wstring link = FormatWString(L"levelupwindow %u", static_cast<unsigned>(scouts->GetID()));
    EXPECT_EQ(Run(link), kInformDone);
    EXPECT_EQ(Run(L"levelupwindow scouts"), kInformDone);
    for (const wchar_t* none : {L"levelupwindow Scouts", L"levelupwindow 999999", L"levelupwindow selected",
                                L"levelupwindow ''"}) {
        SCOPED_TRACE(ToUTF8(none));
        EXPECT_EQ(Run(none), kInformDone) << "no brigade: no window";
    }
    EXPECT_EQ(dialogs->levelUps, (std::vector<KVBrigade*>{scouts, scouts}));
    EXPECT_EQ(scriptstest::Raised([&] { Run(L"levelupwindow 12abc"); }), "Bad lexical cast.");
    EXPECT_EQ(dialogs->levelUps.size(), 2u);
}

}  // namespace
