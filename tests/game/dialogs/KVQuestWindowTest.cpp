// The quest log over the engine's window tree with fixture quests: which
// objectives its list holds and in what order, the pages of its four
// templates, the highlight and the scrolling to the selection, the list's
// clicks, what survives reopening, and links that name nothing.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../world/CmdObjectTestKinds.h"
#include "PediaQuestFixture.h"
#include "game/dialogs/KVQuestWindow.h"
#include "game/quests/KVQuestManager.h"
#include "game/quests/KVQuestObjective.h"
#include "game/quests/KVQuestReward.h"
#include "game/quests/KVQuestSubTaskData.h"
#include "game/quests/KVQuestSubTask.h"
#include "game/quests/KVQuestTask.h"
#include "rv3/core/RV3Language.h"
#include "rv3/gui/RV3EntityGUISprite.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLDataAny.h"

namespace {

using pediaquesttest::Markup;

int32_t Text(const std::string& key) { return static_cast<int32_t>(GetLanguage(kLanguageKV).GetIndex(key)); }

// The caller owns the returned tree, and the callers here wrap it in a unique_ptr at once.
RV3XMLTree* Span(const std::wstring& text) { return new RV3XMLTree(L"span", new RV3XMLCData(text)); }

// A step with its status text and state fixed by the test. IsAccomplished is false throughout, so
// a step shown as finished on the page can only owe that to IsDone.
struct Step : KVQuestSubTask {
    // hidden belongs to the base class, so it is set in the body and cannot be in the initialiser
    // list.
    Step(std::wstring status, bool done, bool hide) : status(std::move(status)), done(done) { hidden = hide; }
    void Evaluate() override {}
    std::unique_ptr<RV3XMLTree> BuildStatusMarkup() override { return std::unique_ptr<RV3XMLTree>(Span(status)); }
    bool IsDone() const override { return done; }
    std::unique_ptr<KVQuestSubTaskData> NewData() const override { return nullptr; }
    bool AcceptsData(const KVQuestSubTaskData&) const override { return false; }
    bool IsAccomplished() const override { return false; }
    float GetCompletionDate() const override { return 0.0f; }
    std::wstring status;
    bool         done;
};

// The two texts differ and both carry the task's name, so a page shows which of them was asked for
// and for which task.
struct Gold : KVQuestReward {
    std::unique_ptr<RV3XMLTree> BuildIncompleteText(KVQuestTask& task) override {
        return std::unique_ptr<RV3XMLTree>(Span(L"gold for " + task.name));
    }
    std::unique_ptr<RV3XMLTree> BuildCompleteText(KVQuestTask& task) override {
        return std::unique_ptr<RV3XMLTree>(Span(L"gold given for " + task.name));
    }
};

struct Task : KVQuestTask {
    bool IsComplete() const override { return complete; }
    // Does nothing, so complete keeps the value a test gives it.
    void CheckComplete() override {}
    // Each call is recorded as well as applied, so a test can see how often tracking was switched
    // and to what, not just where it ended.
    void Activate(bool track) override {
        tracked = track;
        activations.push_back(track);
    }
    bool IsTracked() const override { return tracked; }
    bool IsDiscovered() const override { return discovered; }
    void Start() override {}
    bool complete = false, tracked = false, discovered = true;
    std::vector<bool> activations;
};

// An objective whose list entry is its own line, "expand" and, while expanded, a line and a
// tracking box per task; each line is tall enough that a few fill the list's view.
struct Objective : KVQuestObjective {
    // Discovered and started are one flag here, so tests that clear started also make the
    // objective undiscovered.
    bool IsDiscovered() const override { return started; }
    void Start() override {}
    void DrawPillar(KVRenderList&) override {}
    bool IsComplete() override { return complete; }
    std::unique_ptr<RV3XMLTree> BuildQuestListEntry() override {
        auto entry = std::make_unique<RV3XMLTree>(L"p");
        // The objective's link carries its name as id and no task. Its "expand" flag is what makes
        // a click on it open or close the entry.
        entry->AddChild(Anchor(name, nullptr, L"expand", L"objective " + name));
        // expanded is read only while the entry is built, so a change to it shows after the window
        // has built the list again.
        if (expanded)
            for (const auto& task : tasks) {
                entry->AddChild(new RV3XMLTree(L"br"));
                // A task has two links with different ids. The plain one, named after the task,
                // selects it, and the one with the "track-" prefix also switches its tracking.
                entry->AddChild(Anchor(task->name, task.get(), nullptr, L"task " + task->name));
                entry->AddChild(Anchor(L"track-" + task->name, task.get(), L"tracker", L"[x]"));
            }
        return entry;
    }
    RV3XMLTree* Anchor(const std::wstring& id, KVQuestTask* task, const wchar_t* flag, const std::wstring& label) {
        auto* anchor = new RV3XMLTree(L"a", new RV3XMLCData(label));
        anchor->SetAttribute(L"id", new RV3XMLCData(id));
        anchor->SetAttribute(L"obj", new RV3XMLCData(name));
        // The attribute is left out for an objective's own link, and that is how a click tells an
        // objective from a task. The flag is likewise added only when one is given.
        if (task) anchor->SetAttribute(L"task", new RV3XMLCData(task->name));
        if (flag) anchor->SetAttribute(flag, new RV3XMLCData(L"1"));
        return anchor;
    }
    Task& AddTask(const std::wstring& taskName) {
        auto task = std::make_unique<Task>();
        task->name = taskName;
        task->objective = this;
        task->title = Text("QuestTestTask");
        task->description = Text("QuestTestTaskBody");
        task->completeMessage = Text("QuestTestTaskDone");
        // The reference is taken before the pointer is moved into the list. The task itself stays
        // where it is on the heap, so the reference and the entry in the name table remain good
        // while the objective keeps its task.
        Task& made = *task;
        tasksByName[taskName] = task.get();
        tasks.push_back(std::move(task));
        return made;
    }
    bool started = true, complete = false;
};

struct Quests : kvworldtest::TestQuestManager {
    std::unique_ptr<RV3XMLTree> BuildCriticalTaskList() override { return std::make_unique<RV3XMLTree>(L"ul"); }
    // The default position is away from the origin on purpose, as an objective at 0, 0 counts as
    // unplaced and is left out of the list.
    Objective& Add(const std::wstring& name, RV3Vector at = RV3Vector(1.0f, 1.0f)) {
        auto* objective = new Objective;
        objective->name = name;
        objective->position = at;
        objective->title = Text("QuestTestTitle");
        objective->description = Text("QuestTestBody");
        m_objectives.PushBack(objective);
        // The objective is entered by name as well, because the links in the list refer to
        // objectives by name.
        m_objectivesByName[name] = objective;
        return *objective;
    }
};

struct ShieldFactionType : kvworldtest::TestFactionType {
    ShieldFactionType() : TestFactionType("questfaction") { m_shieldImage = "shieldofthebay"; }
};

class QuestWindow : public pediaquesttest::DialogTest {
protected:
    QuestWindow() {
        // The fixture's templates replace the data set's (loading a text appends to one already there).
        RV3Language& texts = GetLanguage(kLanguageKV);
        // The four page templates are emptied before the fixture's file is loaded, so their text
        // comes from the fixture alone. GetString gives a const entry, hence the cast.
        for (uint32_t page = 1699; page <= 1702; ++page) const_cast<RV3LanguageEntry*>(texts.GetString(page))->text.clear();
        texts.LoadFile(KESTRION_TEST_DATA_DIR "/pedia/quest-templates.str", "English");
        app.Entities().RegisterClass(&KVQuestWindowPrototype::Instance(), "KVQuestWindow");
        LoadType("<entity><class>KVQuestWindow</class><type>KVQuestWindow</type>"
                 "<size type=\"stringlist\">0.8, 0.6</size>"
                 "<guielement><ent type=\"stringlist\">guisprite, boxpanel</ent><name>Highlight</name>"
                 "<pos type=\"stringlist\">0, 0, 0, 0</pos></guielement>"
                 "<guielement><ent type=\"stringlist\">guipage, boxtitle</ent><name>Title</name>"
                 "<pos type=\"stringlist\">0.02, 0.01, 0.3, 0.05</pos></guielement>"
                 "<guielement><ent type=\"stringlist\">guipage, boxtext</ent><name>QuestList</name>"
                 "<pos type=\"stringlist\">0.02, 0.07, 0.36, 0.2</pos></guielement>"
                 "<guielement><ent type=\"stringlist\">guipage, boxtext</ent><name>QuestDesc</name>"
                 "<pos type=\"stringlist\">0.4, 0.07, 0.38, 0.5</pos></guielement>"
                 "</entity>");
        auto owned = std::make_unique<Quests>();
        // The plain pointer is taken before ownership moves to the game. It lets tests add
        // objectives, and it is good only until the game gets another quest manager.
        quests = owned.get();
        game->SetQuestManager(std::move(owned));
        game->GetFactionTable().AddFaction(new kvworldtest::TestFaction(&factionType));  // the table owns it
        // The faction just added has index 0 in the table. Making it the player's is what brings
        // its shield image onto the objective page.
        game->GetFactionTable().SetPlayerFactionIndex(0);
    }
    // The game goes with its faction before the faction's type.
    ~QuestWindow() override { app.AdoptGame(nullptr); }

    KVQuestWindow& Open() { return DialogTest::Open<KVQuestWindow>("KVQuestWindow"); }
    std::string Description(KVQuestWindow& window) { return Markup(Page(window, "QuestDesc").GetXML()); }
    std::string List(KVQuestWindow& window) { return Markup(Page(window, "QuestList").GetXML()); }
    RV3EntityGUISprite& Highlight(KVQuestWindow& window) {
        return dynamic_cast<RV3EntityGUISprite&>(*window.FindChild("Highlight", kRV3ClassGSPR, true));
    }
    // Frames enough for the window to fade in, as pages are drawn (and their links placed) only while seen.
    void Settle() {
        // Twenty frames of 100 each add up to 2000, enough for the fade. One long frame would not
        // be the same thing, as the drawing is done per frame.
        for (int frame = 0; frame < 20; ++frame) app.Root().Think(100.0f);
    }
    // A click on the list's link with that id.
    void Click(KVQuestWindow& window, const std::wstring& id) {
        RV3EntityGUIPageLayout& list = Page(window, "QuestList");
        RV3XMLTree* anchor = const_cast<RV3XMLTree&>(list.GetXML()).FindChildById(id, true);
        // A failed assertion leaves only this helper, not the test calling it, but it does keep
        // the null link from reaching the callback.
        ASSERT_NE(anchor, nullptr) << "no link " << std::string(id.begin(), id.end());
        list.anchorCallback({&list, anchor});
    }
    // Gives the markup from the id attribute up to the end of its paragraph, so a text found in it
    // belongs to that element and not to another part of the page. An id that is not on the page
    // gives an empty string.
    static std::string Between(const std::string& markup, const std::string& id) {
        const std::size_t at = markup.find("id='" + id + "'");
        return at == std::string::npos ? std::string() : markup.substr(at, markup.find("</p>", at) - at);
    }

    // Not owned, as the game holds the quest manager.
    Quests*                                  quests = nullptr;
    ShieldFactionType                        factionType;
};

TEST_F(QuestWindow, TheListHoldsStartedPlacedObjectivesIncompleteOnesFirst) {
    // The finished objective is added first, so coming last in the list shows that completion is
    // sorted on. The order of adding alone would put it first.
    quests->Add(L"done").complete = true;
    quests->Add(L"first");
    quests->Add(L"unstarted").started = false;
    quests->Add(L"unplaced", RV3Vector(0.0f, 0.0f));
    quests->Add(L"second");
    KVQuestWindow& window = Open();
    EXPECT_EQ(window.GetTitleText(), L"Objectives");
    const std::string list = List(window);
    const std::size_t first = list.find("objective first"), second = list.find("objective second"),
                      done = list.find("objective done");
    // find gives npos for a missing entry, which is larger than any offset, so the first entry has
    // to be found before offsets are compared.
    ASSERT_NE(first, std::string::npos);
    EXPECT_LT(first, second);
    EXPECT_LT(second, done);
    EXPECT_EQ(list.find("unstarted"), std::string::npos);
    EXPECT_EQ(list.find("unplaced"), std::string::npos);
    EXPECT_TRUE(Page(window, "QuestDesc").GetXML().IsEmpty()) << "nothing is selected";
    EXPECT_FALSE(Highlight(window).IsVisible()) << "no selection, no highlight";
}

TEST_F(QuestWindow, AGameWithoutObjectivesSaysSo) {
    KVQuestWindow& window = Open();
    const RV3XMLTree& page = Page(window, "QuestDesc").GetXML();
    // The page is expected to hold one piece of text and nothing else. The assertion guards the
    // call to front() on the next line.
    ASSERT_EQ(page.GetChildren().size(), 1u);
    EXPECT_EQ(std::wstring(page.GetChildren().front()->AsDataAny()->GetString().Get()), GetLanguageText("ObjectivesDisabled"));
    EXPECT_TRUE(Page(window, "QuestList").GetXML().IsEmpty());
}

TEST_F(QuestWindow, TheObjectivePageFillsItsIdsAndTheFactionShield) {
    Objective& pass = quests->Add(L"pass");
    pass.hasCriticalTask = true;
    // One finished task of two is what the page's counts, 1 of 2, are checked against further
    // down.
    pass.AddTask(L"bridge").complete = true;
    pass.AddTask(L"ford");
    KVQuestWindow& window = Open();
    window.SelectQuest(&pass, nullptr);
    EXPECT_TRUE(pass.expanded) << "selecting opens the objective";
    const std::string page = Description(window);
    EXPECT_NE(page.find("objective page"), std::string::npos);
    // The bold element from the title text appears as an element, so the text was parsed as markup
    // and not escaped.
    EXPECT_NE(Between(page, "objectivetitle").find("<b>Hold</b> the pass"), std::string::npos) << "parsed";
    EXPECT_NE(Between(page, "objectivebody").find("Keep the enemy out"), std::string::npos);
    // The expected text is looked up by its number, so the test does not depend on the wording. It
    // is converted to UTF-8 because the page's markup is a narrow string.
    EXPECT_NE(Between(page, "critical").find(ToUTF8(LanguageEntryText(GetLanguage(kLanguageKV).GetString(4564)))),
              std::string::npos);
    EXPECT_NE(page.find("<placeholder id='completed'>1</placeholder> of <placeholder id='total'>2</placeholder>"),
              std::string::npos)
        << page;
    // The template's placeholder already has children. They are kept, and the shield is added once
    // after them, not once for each child.
    EXPECT_NE(page.find("<placeholder id='factionshield'><i>gone</i><img src='shieldofthebay'/></placeholder>"),
              std::string::npos)
        << "one shield, its children skipped: " << page;

    pass.started = false;
    // Selecting nothing keeps the current selection and builds its page again, so the page that
    // follows is still that of the same objective, now not started.
    window.SelectQuest(nullptr, nullptr);
    EXPECT_NE(Description(window).find(ToUTF8(LanguageEntryText(GetLanguage(kLanguageKV).GetString(4566)))),
              std::string::npos);
    EXPECT_EQ(Description(window).find("id='completed'"), std::string::npos) << "no counts before the start";
}

TEST_F(QuestWindow, EachTaskStateHasItsTemplateAndHiddenStepsAreLeftOut) {
    Objective& pass = quests->Add(L"pass");
    Task& bridge = pass.AddTask(L"bridge");
    bridge.critical = true;
    // The three steps are one finished, one hidden and one open. The page strikes through the
    // first, leaves out the second and shows the third plainly, which gives the two list items
    // expected below.
    bridge.subtasks.PushBack(new Step(L"scouted", true, false));
    bridge.subtasks.PushBack(new Step(L"secret", false, true));
    bridge.subtasks.PushBack(new Step(L"held", false, false));
    // The same reward gives a different text for an open task and a finished one, and both are
    // checked.
    bridge.rewards.push_back(std::make_shared<Gold>());
    KVQuestWindow& window = Open();

    window.SelectQuest(&pass, &bridge);
    std::string page = Description(window);
    EXPECT_NE(page.find("open task page"), std::string::npos);
    EXPECT_NE(Between(page, "tasktitle").find("Guard the bridge"), std::string::npos);
    EXPECT_NE(Between(page, "taskbodyincomplete").find("<i>Stand</i> at the bridge."), std::string::npos);
    EXPECT_NE(page.find("<ul><li><s><span>scouted</span></s></li><li><span>held</span></li></ul>"),
              std::string::npos)
        << page;
    EXPECT_NE(page.find("<li><span>gold for bridge</span></li>"), std::string::npos);
    EXPECT_NE(Between(page, "criticalbodyincomplete").find(
                  ToUTF8(LanguageEntryText(GetLanguage(kLanguageKV).GetString(4561)))),
              std::string::npos);

    bridge.complete = true;
    // The task is still the selected one, so this builds its page again with the state just
    // changed.
    window.SelectQuest(nullptr, nullptr);
    page = Description(window);
    EXPECT_NE(page.find("complete task page"), std::string::npos);
    EXPECT_NE(Between(page, "taskbodycomplete").find("The bridge held."), std::string::npos);
    EXPECT_NE(page.find("<li><span>gold given for bridge</span></li>"), std::string::npos);

    // The first pass has a started objective with an undiscovered task, the second an unstarted
    // objective with a discovered one. Either is enough to hide the task. complete is cleared so
    // that the finished task's template is not chosen.
    for (const bool objectiveStarted : {true, false}) {
        bridge.complete = false;
        bridge.discovered = !objectiveStarted;
        pass.started = objectiveStarted;
        window.SelectQuest(nullptr, nullptr);
        EXPECT_NE(Description(window).find("hidden task page"), std::string::npos)
            << (objectiveStarted ? "an undiscovered task" : "a task of an objective not started");
    }
}

TEST_F(QuestWindow, ExpandAndTrackerClicksAndLinksNamingNothing) {
    Objective& pass = quests->Add(L"pass");
    Task& bridge = pass.AddTask(L"bridge");
    KVQuestWindow& window = Open();
    // This click has to come first, as the task's links are in the list only while the objective
    // is expanded.
    Click(window, L"pass");
    EXPECT_TRUE(pass.expanded);
    EXPECT_EQ(KVQuestManager::QuestLog().objective, &pass);
    EXPECT_NE(List(window).find("task bridge"), std::string::npos) << "the list was built again";

    // The tracker turns tracking to the opposite of what it was: the first click activates with
    // true, the second with false.
    Click(window, L"track-bridge");
    EXPECT_EQ(bridge.activations, (std::vector<bool>{true}));
    EXPECT_EQ(KVQuestManager::QuestLog().task, &bridge) << "the task is selected too";
    EXPECT_EQ(sound.played, (std::vector<int32_t>{1}));
    Click(window, L"track-bridge");
    EXPECT_EQ(bridge.activations, (std::vector<bool>{true, false}));

    Click(window, L"bridge");
    // The two sounds are those of the two tracker clicks, so the plain task link added none.
    EXPECT_EQ(sound.played.size(), 2u) << "selecting a task is silent";
    const std::string page = Description(window);

    // Links of a list built before the objective or task went away.
    RV3EntityGUIPageLayout& list = Page(window, "QuestList");
    // The first pair names an unknown objective, the second a known objective with an unknown
    // task. Both must be ignored entirely, without falling back to selecting the objective in the
    // second case.
    for (const auto& [objective, task] : {std::pair<const wchar_t*, const wchar_t*>{L"gone", nullptr},
                                          std::pair<const wchar_t*, const wchar_t*>{L"pass", L"gone"}}) {
        RV3XMLTree stale(L"a");
        stale.SetAttribute(L"obj", new RV3XMLCData(objective));
        if (task) stale.SetAttribute(L"task", new RV3XMLCData(task));
        // With the expand flag set, a handler that acted on the link before finding its target
        // would flip the objective, which the check on expanded would catch.
        stale.SetAttribute(L"expand", new RV3XMLCData(L"1"));
        list.anchorCallback({&list, &stale});
        EXPECT_EQ(KVQuestManager::QuestLog().task, &bridge);
        EXPECT_TRUE(pass.expanded);
        EXPECT_EQ(Description(window), page);
    }

    // Clicking the objective's link selects the objective itself, so the task selected before is
    // dropped at the same time as the entry closes.
    Click(window, L"pass");
    EXPECT_FALSE(pass.expanded) << "the expand control flips it back";
    EXPECT_EQ(KVQuestManager::QuestLog().task, nullptr);
}

TEST_F(QuestWindow, SelectingScrollsTheEntryIntoViewAndTheHighlightFollowsIt) {
    std::vector<Objective*> all;
    // Twenty-four entries, obj0 to obj23, make the list longer than its view, which is checked
    // below before any scroll position is.
    for (int i = 0; i < 24; ++i) all.push_back(&quests->Add(L"obj" + std::to_wstring(i)));
    KVQuestWindow& window = Open();
    RV3EntityGUIPageLayout& list = Page(window, "QuestList");
    // The links need a place in the layout before a selection can be scrolled to, and they get one
    // only once the window is seen.
    Settle();
    ASSERT_EQ(list.GetScrollY(), 0);

    window.SelectQuest(all.back(), nullptr);
    RV3PageLayoutTexture& page = list.GetPageTexture();
    RV3XMLTree* element = nullptr;
    RV3PageLayoutTexture::Rect last;
    ASSERT_TRUE(page.FindAnchor(L"obj23", element, last));
    ASSERT_GT(last.bottom, page.height) << "the list is longer than its view";
    // Scrolling goes just far enough for the entry to fit. With a bottom at 500 and a view 200
    // high, the scroll would be 300.
    EXPECT_EQ(list.GetScrollY(), last.bottom - page.height) << "the entry's bottom meets the view's";
    // The highlight is placed in the window's frame and not by SelectQuest, so one frame has to
    // pass before it is checked.
    app.Root().Think(16.0f);
    EXPECT_TRUE(Highlight(window).IsVisible());
    const RV3VRect rect = list.GetAnchorRect(L"obj23");
    EXPECT_FLOAT_EQ(Highlight(window).GetPos().y, rect.top - 0.003125f);
    // The highlight extends 0.003125 beyond the entry at the top and at the bottom, so its height
    // is the entry's plus twice that, 0.00625.
    EXPECT_FLOAT_EQ(Highlight(window).GetHeight(), rect.bottom - rect.top + 0.00625f);

    window.SelectQuest(all.front(), nullptr);
    RV3PageLayoutTexture::Rect first;
    ASSERT_TRUE(page.FindAnchor(L"obj0", element, first));
    // Coming from below, the least movement that shows the whole entry puts its top at the top of
    // the view.
    EXPECT_EQ(list.GetScrollY(), first.top) << "the entry's top meets the view's";
    // Going back to the last entry leaves a scroll position other than the top, so the one
    // restored below cannot be mistaken for a new window's starting value.
    window.SelectQuest(all[23], nullptr);
    const int32_t scrolled = list.GetScrollY();
    app.Root().Think(16.0f);

    // Closing and opening again keeps the selection and the scroll.
    window.Close();
    app.Root().Think(16.0f);
    // The old window, and with it the list and page references above, is gone after the last
    // frame, so everything from here on is read through the new one.
    KVQuestWindow& again = Open();
    Settle();
    // The selection and scroll position are kept in the quest log, outside the window, which is
    // why they outlast it.
    EXPECT_EQ(KVQuestManager::QuestLog().objective, all[23]);
    EXPECT_EQ(Page(again, "QuestList").GetScrollY(), scrolled);
    EXPECT_NE(Description(again).find("objective page"), std::string::npos);

    // A new game's quests forget what pointed into the old ones.
    game->SetQuestManager(std::make_unique<Quests>());
    EXPECT_EQ(KVQuestManager::QuestLog().objective, nullptr);
    EXPECT_EQ(KVQuestManager::QuestLog().scrollY, 0);
}

}  // namespace
