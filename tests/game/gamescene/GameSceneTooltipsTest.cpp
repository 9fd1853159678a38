/*
 * Checks which source fills the game scene's tooltip, in what order the sources answer, and where
 * and how the tooltip is laid out. The fixture hangs a page and its background under "Items" and
 * puts the cursor mid-screen; tests then add sources, run Frame() and look for entries of the
 * game's language table in the visible page's text. Frame() steps the session before it updates
 * the tooltip, so a changed source shows after the next Frame(). The select bar test works on the
 * loaded data set instead and calls UpdateTooltip() itself.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "../world/GameTextTables.h"
#include "GameSceneDataFixture.h"
#include "GameSceneTestSupport.h"
#include "game/KVLanguageModule.h"
#include "../world/CmdObjectTestKinds.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVTooltipText.h"
#include "game/dialogs/KVDialogManager.h"
#include "game/hud/KVContextWheel.h"
#include "game/hud/KVSelectBar.h"
#include "rv3/gui/RV3EntityGUIButton.h"
#include "game/quests/KVQuestObjective.h"
#include "game/quests/KVQuestTask.h"
#include "platform/gfx9/null/NullBackend.h"
#include "rv3/app/RV3Display.h"
#include "rv3/resources/RV3ScreenResource.h"
#include "rv3/core/RV3Language.h"
#include "rv3/gui/RV3EntityGUIElement.h"
#include "rv3/input/RV3CursorManager.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

using gamescenetest::GameSceneFixture;

// Index of the text registered for a pair of numbers. The tests use it for titles: Pair(981, 2) is
// the title of the CamNorth button and also of an order whose article is 981.
int32_t Pair(uint32_t first, uint32_t second) {
    return static_cast<int32_t>(GetLanguage(kLanguageKV).GetPairIndex(first, second));
}

// A tooltip page that counts how often it is sized for a new layout.
struct CountingPage : gamescenetest::UnlaidPage {
    using UnlaidPage::UnlaidPage;
    // Counts only the full layout size, 0.375 by 0.45. The exact float comparison holds as long as
    // the page is given these same values; a resize to anything else passes through uncounted.
    void SetSize(float width, float height) override {
        if (width == 0.375f && height == 0.45f) ++layouts;
        UnlaidPage::SetSize(width, height);
    }
    // Nothing resets the count, so an expectation of 1 covers the whole test from its first frame.
    int layouts = 0;
};

// An object whose tooltip is a text of the game's table.
struct Described : kvworldtest::PlainObject {
    // KVWorldObject is a virtual base, so this most derived type has to construct it itself.
    // Faction 1 matches the number the fixture passes to its session.
    Described(uint32_t id, int32_t text) : KVWorldObject(nullptr), kvworldtest::PlainObject(nullptr) {
        SetID(id);
        SetOwnFaction(1);
        SetFogFlags(false, true);
        tooltip.SetStringRef(text, static_cast<int32_t>(kLanguageKV));
    }
    // Hands out the member itself, so the pointer is good only while the object lives.
    RV3MacroString* GetTooltip(const KVSelectionPanel&, int32_t) override { return &tooltip; }
    RV3MacroString tooltip;
};

// Dialogs whose open window under the cursor answers a text of the game's table.
struct AnsweringDialogs : KVDialogManager {
    // Answers on every call, wherever the cursor is. Text 2843 differs from the 2841 that most
    // objects and goals here carry, so a test can tell which source spoke.
    bool GetTooltip(KVEntityGameScene*, KVTooltipText& tooltip) override {
        tooltip.text.SetStringRef(2843, static_cast<int32_t>(kLanguageKV));
        tooltip.subject = 0;
        tooltip.layoutFlag = false;
        return true;
    }
};

// An objective of so many tasks, the first ones done.
struct Goal : KVQuestObjective {
    // The first tasks are the completed ones: Goal(3, 1, false) holds one done and two open tasks,
    // which the tooltip should show as "1 of 3". The title is text 2841.
    Goal(int32_t count, int32_t done, bool critical) {
        title = 2841;
        hasCriticalTask = critical;
        for (int32_t i = 0; i < count; ++i) {
            auto task = std::make_unique<Step>();
            task->complete = i < done;
            tasks.push_back(std::move(task));
        }
    }
    struct Step : KVQuestTask {
        bool IsComplete() const override { return complete; }
        void CheckComplete() override {}
        void Activate(bool) override {}
        bool IsTracked() const override { return false; }
        bool IsDiscovered() const override { return true; }
        void Start() override {}
        bool complete = false;
    };
    bool IsDiscovered() const override { return true; }
    void Start() override {}
    // Derived from the tasks instead of stored: Goal(2, 2, true) compares 2 with 2 and is
    // complete, Goal(3, 1, false) compares 1 with 3 and is not.
    bool IsComplete() override { return CountCompletedTasks() == tasks.size(); }
    std::unique_ptr<RV3XMLTree> BuildQuestListEntry() override { return nullptr; }
    void DrawPillar(KVRenderList&) override {}
};

class GameSceneTooltipsTest : public GameSceneFixture {
protected:
    GameSceneTooltipsTest() : GameSceneFixture(SessionOf({"neutral", "athens"}, 1, true)) {
        pageType.AddInstance();
        // The tree takes ownership of both elements, so the raw pointers have to be read before
        // each move and stay valid while "Items" keeps its children.
        auto counting = std::make_unique<CountingPage>(&pageType);
        page = counting.get();
        Items().AddChild(std::move(counting), "Tooltip", 0.0f);
        auto element = std::make_unique<RV3EntityGUIElement>(nullptr);
        background = element.get();
        Items().AddChild(std::move(element), "TooltipBackground", 0.0f);
        // Both start hidden, so Shown() reads "<hidden>" until an update finds a source.
        page->SetVisible(false);
        background->SetVisible(false);
        // The cursor's clip position is read through the primary screen.
        session.GetDisplay()->AttachDevice(gfx9::null::CreateTestDevice());
        session.GetPrimaryScreen()->SetSize(1024, 768);
        Cursor(0.5f, 0.5f);
    }
    // Empties the selection while the base fixture's game still exists, as this destructor runs
    // before the base one.
    ~GameSceneTooltipsTest() override { game->GetSelection().Reset(); }

    void Cursor(float x, float y) { session.GetCursorManager().SetClipPosition(RV3Vector(x, y)); }
    // A HUD button under "Items" that covers the screen.
    RV3EntityGUIWindow& AddButton(const std::string& name) {
        // The reference is bound before the window moves into the tree, which owns it from then
        // on. The name decides which texts the scene looks up for the button.
        auto window = std::make_unique<RV3EntityGUIWindow>(nullptr);
        RV3EntityGUIWindow& added = *window;
        Items().AddChild(std::move(window), name, 0.0f);
        // Reaches from -10 to 10 on both axes, far past the screen, so the cursor is over it
        // wherever a test puts it.
        added.SetRect(-10.0f, -10.0f, 20.0f, 20.0f);
        return added;
    }
    void Frame() {
        Step(16.0f);
        scene->UpdateTooltip();
    }
    // The markup of a hidden page is not read, so text left from an earlier frame cannot pass for
    // a shown tooltip.
    std::wstring Shown() const { return page->IsVisible() ? ToWide(gamescenetest::Text(page->GetXML())) : L"<hidden>"; }
    // Gives the entry's text as stored, with its placeholders unfilled. The index has to exist,
    // since the entry is dereferenced directly.
    static std::wstring Expanded(int32_t index) { return GetLanguage(kLanguageKV).GetString(index)->text; }

    kvworldtest::GameTextTables texts;
    CountingPage*               page = nullptr;
    RV3EntityGUIElement*        background = nullptr;
};

// ShowTooltip takes the rectangle a window wants and returns the corner it gets. The scene is 1
// high: a window 0.1 high asked for at 0.95 would end at 1.05 and moves to 0.9. Over a shown panel
// the limit is 0.8, so the one asked for at 0.75 moves to 0.7.
TEST_F(GameSceneTooltipsTest, RolloverWindowsKeepClearOfTheScreenEdgesTheTooltipAndTheShownPanels) {
    struct Case {
        const char* what;
        uint32_t    panels;
        float       x, y, width, height;
        float       wantX, wantY;
    };
    // The right-hand cases are measured from the scene's own width, so they hold whatever that
    // width is.
    const float w = scene->GetWidth();
    const Case cases[] = {
        {"over the shown left panel", KVEntityWorldScene::kPanelMiniMap, 0.1f, 0.75f, 0.2f, 0.1f, 0.1f, 0.7f},
        {"the left panel hidden", 0, 0.1f, 0.75f, 0.2f, 0.1f, 0.1f, 0.75f},
        {"below the screen", 0, 0.1f, 0.95f, 0.2f, 0.1f, 0.1f, 0.9f},
        {"over the shown middle panel", KVEntityWorldScene::kPanelDetails, 0.5f, 0.75f, 0.2f, 0.1f, 0.5f, 0.7f},
        {"over the shown right panel", KVEntityWorldScene::kPanelCommands, w - 0.25f, 0.75f, 0.2f, 0.1f, w - 0.25f,
         0.7f},
        {"off the left and top edges", 7, -0.2f, -0.1f, 0.2f, 0.1f, 0.0f, 0.0f},
        {"off the right edge", 0, w, 0.3f, 0.2f, 0.1f, w - 0.2f, 0.3f},
    };
    for (const Case& c : cases) {
        scene->KVEntityWorldScene::panelFlags = c.panels;
        const std::array<float, 2> at = scene->ShowTooltip(c.x, c.y, c.width, c.height);
        EXPECT_FLOAT_EQ(c.wantX, at[0]) << c.what;
        EXPECT_FLOAT_EQ(c.wantY, at[1]) << c.what;
    }
    // The last case left the panel flags at 0, so only the tooltip can push now. It covers 0.5 to
    // 0.8 across and 0.5 to 0.7 down, and the window asked for, 0.4 to 0.6 by 0.45 to 0.55, would
    // overlap it. With its height of 0.1 it has to end at 0.5 and so starts at 0.4.
    background->SetRect(0.5f, 0.5f, 0.3f, 0.2f);
    background->SetVisible(true);
    const std::array<float, 2> above = scene->ShowTooltip(0.4f, 0.45f, 0.2f, 0.1f);
    EXPECT_FLOAT_EQ(0.4f, above[1]) << "a window that would cover the tooltip stands above it";
}

// Each step adds a stronger source and leaves the weaker ones in place, so a change of text proves
// the order: object, then HUD button, then dialog.
TEST_F(GameSceneTooltipsTest, TheSourcesAnswerInOrderAndWithoutAnyTheTooltipGoes) {
    Frame();
    EXPECT_EQ(L"<hidden>", Shown());

    RV3PtrList<KVCmdObject> objects;
    const KVCmdObject::Ref object(objects.PushBack(new Described(5, 2841)));
    game->GetSelection().Highlight(object, false);
    Frame();
    EXPECT_NE(std::wstring::npos, Shown().find(Expanded(2841))) << "the highlighted object";

    Items().SetAlpha(0.5f);
    Frame();
    EXPECT_EQ(L"<hidden>", Shown()) << "a faded interface shows no object's tooltip";
    // Full alpha has to return before the button is added, or the next step would test the fade as
    // well as the order.
    Items().SetAlpha(1.0f);

    AddButton("CamNorth");
    Frame();
    EXPECT_NE(std::wstring::npos, Shown().find(Expanded(Pair(981, 2)))) << "the HUD button comes first";
    EXPECT_EQ(std::wstring::npos, Shown().find(Expanded(2841)));

    scene->SetDialogManager(std::make_unique<AnsweringDialogs>());
    Frame();
    EXPECT_NE(std::wstring::npos, Shown().find(Expanded(2843))) << "an open dialog comes before the HUD buttons";
    // The object belongs to a list local to this body, which is gone before the fixture's
    // destructor runs, so the highlight is dropped here.
    game->GetSelection().ClearHighlighted(0);
}

// A portrait of the details panel shows its object's tooltip, unless the panel gave the slot a
// rollover text of its own (a trade route's ends show their supplies so).
TEST_F(GameSceneTooltipsTest, APortraitShowsTheRolloverItsPanelGaveItInsteadOfItsObjectsTooltip) {
    scene->KVEntityWorldScene::panelFlags = KVEntityWorldScene::kPanelDetails;
    RV3PtrList<KVCmdObject> objects;
    const KVCmdObject::Ref object(objects.PushBack(new Described(5, 2841)));
    auto window = std::make_unique<RV3EntityGUIWindow>(nullptr);
    window->SetRect(-10.0f, -10.0f, 20.0f, 20.0f);
    // The slot keeps a plain pointer to the window, so it is filled before the move below, which
    // leaves the unique_ptr null.
    scene->portraitSlots.push_back({window.get(), object, std::nullopt});
    Items().AddChild(std::move(window), "Portrait", 0.0f);
    Frame();
    EXPECT_NE(std::wstring::npos, Shown().find(Expanded(2841))) << "the object's own tooltip";
    // Filling the optional is the only change between the two frames: the object still has its own
    // text 2841, which must now stay away.
    scene->portraitSlots.back().rollover.emplace(L"", 2843, static_cast<int32_t>(kLanguageKV));
    Frame();
    EXPECT_NE(std::wstring::npos, Shown().find(Expanded(2843))) << "the slot's rollover";
    EXPECT_EQ(std::wstring::npos, Shown().find(Expanded(2841)));
    // The slots refer to an object of the local list and are emptied before that list goes.
    scene->portraitSlots.clear();
}

// The compact tooltip follows the cursor only past some distance. A move of 0.01 in clip units,
// 0.005 in the scene, must leave it; the next point lies 0.06 from the start, 0.03 in the scene,
// and must move it. Neither move may lay the page out again.
TEST_F(GameSceneTooltipsTest, AHUDButtonsTooltipIsLaidOutOnceAndACompactOneStaysWhileTheCursorBarelyMoves) {
    AddButton("Pause");
    Frame();
    ASSERT_NE(std::wstring::npos, Shown().find(Expanded(Pair(1567, 3))));
    EXPECT_EQ(std::wstring::npos, Shown().find(L'%')) << "every placeholder of the key line is filled";
    const RV3Vector first = page->GetPos();
    Cursor(0.51f, 0.5f);  // 0.005 in scene units
    Frame();
    EXPECT_EQ(1, page->layouts) << "the same button twice";
    EXPECT_EQ(first, page->GetPos()) << "the compact tooltip stays";
    Cursor(0.56f, 0.5f);
    Frame();
    EXPECT_NE(first.x, page->GetPos().x) << "and follows once the cursor moved on";
    EXPECT_EQ(1, page->layouts);
}


// A tooltip with an encyclopedia article ends with the key that opens it; one without shows no
// such line, and neither keeps the placeholder. Buttons of later rows go in first, since the
// earliest row under the cursor answers.
TEST_F(GameSceneTooltipsTest, ATooltipWithAnArticleOffersTheEncyclopediaKey) {
    // Builds the expected line by the same steps the tooltip needs: the stored text with the name
    // of the key bound to "Pedia" put in.
    std::wstring more = Expanded(3615);
    ReplaceAll(more, L"%MOREINFOKEY%", session.GetInputManager().FormatBindingText(L"Pedia", 0, false));
    // Leading line breaks are cut off, so that the search compares the words and not how the line
    // is set apart.
    more = more.substr(more.find_first_not_of(L'\n'));
    // A line with a placeholder left in it could not be found in any finished tooltip, and the
    // case without an article would then pass for the wrong reason.
    ASSERT_EQ(std::wstring::npos, more.find(L'%'));
    const struct Case {
        const char* button;
        bool        article;
    } cases[] = {{"ResourceSummary", true}, {"Diplomacy", true}, {"Pause", false}};
    // Buttons pile up over the same area from case to case, so the order of the cases is part of
    // the test.
    for (const Case& c : cases) {
        AddButton(c.button);
        Frame();
        const std::wstring shown = Shown();
        EXPECT_EQ(c.article, shown.find(more) != std::wstring::npos) << c.button << ": " << ToUTF8(shown);
        EXPECT_EQ(std::wstring::npos, shown.find(L"%MOREINFO")) << c.button << ": " << ToUTF8(shown);
    }
}

TEST_F(GameSceneTooltipsTest, AQuestMarkerShowsItsTitleItsProgressAndWhetherItMustBeWon) {
    struct Case {
        const char* what;
        Goal        goal;
        std::wstring status;
        bool        critical;
    };
    // The goals are built directly inside the array, because an objective that owns its tasks
    // through unique_ptr cannot be copied. The scene is given their addresses, so the array has to
    // outlive the highlight, which is set to null below.
    const Case cases[] = {
        {"one of three done", Goal(3, 1, false), L"1 of 3", false},
        {"all done", Goal(2, 2, true), L"2 of 2", true},
    };
    for (const Case& c : cases) {
        scene->SetHighlightedObjective(&c.goal);
        Frame();
        const std::wstring shown = Shown();
        // Title and progress are searched as one string, the title followed by " (1 of 3)", so a
        // count standing elsewhere in the tooltip does not satisfy the check.
        EXPECT_NE(std::wstring::npos, shown.find(Expanded(2841) + L" (" + c.status + L")"))
            << c.what << ": " << ToUTF8(shown);
        EXPECT_NE(std::wstring::npos, shown.find(Expanded(5401))) << c.what;
        EXPECT_EQ(c.critical, shown.find(Expanded(4563)) != std::wstring::npos) << c.what;
        EXPECT_EQ(std::wstring::npos, shown.find(Expanded(4564)))
            << c.what << ": the quest log's must-be-won heading is no status: " << ToUTF8(shown);
        EXPECT_EQ(std::wstring::npos, shown.find(L'%')) << c.what << ": " << ToUTF8(shown);
    }

    // The marker is the last source: the object under the cursor comes first, and with the
    // interface faded out the marker still answers.
    RV3PtrList<KVCmdObject> objects;
    // Uses 2843 because 2841 is the title of the goals. The last goal of the loop is still
    // highlighted, so both sources are present here.
    const KVCmdObject::Ref object(objects.PushBack(new Described(5, 2843)));
    game->GetSelection().Highlight(object, false);
    Frame();
    EXPECT_NE(std::wstring::npos, Shown().find(Expanded(2843)));
    // Fading silences the object but not the marker, so text 5401, which the loop found for both
    // goals, comes back.
    Items().SetAlpha(0.5f);
    Frame();
    EXPECT_NE(std::wstring::npos, Shown().find(Expanded(5401))) << "the faded interface";
    game->GetSelection().ClearHighlighted(0);
    scene->SetHighlightedObjective(nullptr);
    Frame();
    EXPECT_EQ(L"<hidden>", Shown());
}

// A wheel order beyond the edge of the land explains the error whatever is under the cursor;
// any other refused order shows the order's own tooltip, and only while nothing is highlighted.
TEST_F(GameSceneTooltipsTest, ARefusedWheelOrderExplainsItselfBeyondTheEdgeOfTheLand) {
    // The wheel's order points to this type, so it is declared first and has to outlive every
    // frame that shows the order.
    kvworldtest::TestCommandType move(KVEntityCommandType::kMove, "move");
    move.SetArticle(981);
    KVContextWheel& wheel = scene->GetContextWheel();
    wheel.commands[0] = std::make_unique<KVEntityCommand>(&move);
    wheel.selected = 0;
    wheel.state = KVContextWheel::Idle;
    // The error is tied to a name in the language table; the name's index paired with 2 gives the
    // title expected below.
    game->SetCommandErrorText(KVEntityCommandType::kErrOutofbounds, "cmderroutofbounds");
    const int32_t edgeTitle = Pair(GetLanguage(kLanguageKV).GetIndex("cmderroutofbounds"), 2);
    RV3PtrList<KVCmdObject> objects;
    const KVCmdObject::Ref object(objects.PushBack(new Described(5, 2843)));

    struct Case {
        const char* what;
        int32_t     error;
        bool        highlighted;
        int32_t     want;  // a text the tooltip shows
    };
    // The cases cross two errors with and without a highlighted object. The object's text 2843
    // wins in one of the four only: an error other than the edge of the land, with an object under
    // the cursor.
    const Case cases[] = {
        {"beyond the edge", KVEntityCommandType::kErrOutofbounds, false, edgeTitle},
        {"beyond the edge, over an object", KVEntityCommandType::kErrOutofbounds, true, edgeTitle},
        {"another error", KVEntityCommandType::kErrIncombat, false, Pair(981, 2)},
        {"another error, over an object", KVEntityCommandType::kErrIncombat, true, 2843},
    };
    for (const Case& c : cases) {
        wheel.commands[0]->SetErrorCode(c.error);
        // Set anew for each case, since a highlight from the case before would still be there.
        if (c.highlighted)
            game->GetSelection().Highlight(object, false);
        else
            game->GetSelection().ClearHighlighted(0);
        Frame();
        EXPECT_NE(std::wstring::npos, Shown().find(Expanded(c.want))) << c.what << ": " << ToUTF8(Shown());
        EXPECT_EQ(std::wstring::npos, Shown().find(L'%')) << c.what;
    }
    game->SetCommandErrorText(KVEntityCommandType::kErrOutofbounds, "");
    // The last case left the combat error on the order and the object highlighted. Both have to
    // change, or the object's text would answer instead of the order's.
    wheel.commands[0]->SetErrorCode(KVEntityCommandType::kErrOutofbounds);
    game->GetSelection().ClearHighlighted(0);
    Frame();
    EXPECT_NE(std::wstring::npos, Shown().find(Expanded(Pair(981, 2))))
        << "an error without texts shows the order's own tooltip";
    game->GetSelection().ClearHighlighted(0);
    // Puts the wheel away while the local command type still exists.
    wheel.Hide();
}

// A buff kind that explains itself, or not, named by a text of the game's table.
struct ExplainedBuff : kvworldtest::TestBuffType {
    // Both kinds of the test share one article, so the flag alone decides whether the tooltip
    // appears.
    ExplainedBuff(int32_t kind, bool explains) : TestBuffType(kind, 0.0f) {
        m_article = kBuffText;
        m_showTooltip = explains;
    }
    // Clears the registry's entry for the kind, which would otherwise point to a test's local
    // object after it is gone.
    ~ExplainedBuff() override { Register(m_buffType, nullptr); }
    static constexpr uint32_t kBuffText = 2841;
};

// The title line's buff icons stand where the panel drew them; over one whose kind explains
// itself the tooltip gives its name and description, while the details panel shows.
TEST_F(GameSceneTooltipsTest, ABuffIconOfTheTitleLineExplainsItsKind) {
    RV3Language& table = GetLanguage(kLanguageKV);
    // The article's pair with 181 gives the name, text 2845, and its pair with 3 the description,
    // text 2843. Neither is 2841, the selected object's own text, so a match can come only from
    // the buff.
    table.RegisterPair(ExplainedBuff::kBuffText, 181, 2845);
    table.RegisterPair(ExplainedBuff::kBuffText, 3, 2843);
    const ExplainedBuff explained(3, true), silent(4, false);
    RV3PtrList<KVCmdObject> objects;
    const KVCmdObject::Ref object(objects.PushBack(new Described(5, 2841)));
    game->GetSelection().SetSelection({object}, false, false);
    // Each icon is its buff kind with left, top, right and bottom. Kind 3 ends at 0.55 and kind 4
    // begins at 0.56, so x 0.555 falls in the gap, while the corner (0.55, 0.25) still counts as
    // over kind 3.
    scene->titleIcons = {{3, {0.5f, 0.2f, 0.55f, 0.25f}}, {4, {0.56f, 0.2f, 0.61f, 0.25f}}};
    // The scene stands in no window tree here: its local points are the cursor's clip points.
    const auto at = [&](float x, float y) { Cursor(x, y); };

    struct Case {
        const char* what;
        float       x, y;
        uint32_t    panels;
        bool        shown;
    };
    const Case cases[] = {
        {"over the explained buff", 0.52f, 0.22f, KVEntityWorldScene::kPanelDetails, true},
        {"on its edge", 0.55f, 0.25f, KVEntityWorldScene::kPanelDetails, true},
        {"over a buff that does not explain itself", 0.58f, 0.22f, KVEntityWorldScene::kPanelDetails, false},
        {"between the icons", 0.555f, 0.22f, KVEntityWorldScene::kPanelDetails, false},
        {"the details panel hidden", 0.52f, 0.22f, 0, false},
    };
    for (const Case& c : cases) {
        at(c.x, c.y);
        scene->KVEntityWorldScene::panelFlags = c.panels;
        Frame();
        const std::wstring shown = Shown();
        EXPECT_EQ(c.shown, shown.find(Expanded(2845)) != std::wstring::npos) << c.what << ": " << ToUTF8(shown);
        EXPECT_EQ(c.shown, shown.find(Expanded(2843)) != std::wstring::npos) << c.what;
    }
    // Back over the explained buff with the panel shown, as the last case had hidden it. The
    // missing selection is then the only reason for the tooltip to go.
    at(0.52f, 0.22f);
    scene->KVEntityWorldScene::panelFlags = KVEntityWorldScene::kPanelDetails;
    game->GetSelection().Reset();
    Frame();
    EXPECT_EQ(L"<hidden>", Shown()) << "nothing selected";
    scene->titleIcons.clear();
}

// The data set's scene: a quick-select button under the cursor answers before an open dialog,
// and only while the interface is shown.
class GameSceneTooltipSources : public gamescenetest::GameSceneTest {};

TEST_F(GameSceneTooltipSources, AQuickSelectButtonAnswersBeforeTheDialogs) {
    // The loader returns its error as text, so an empty result means success and a failure prints
    // its cause.
    ASSERT_EQ(LoadGameSceneData(), "");
    app.arguments = {L"kestrion", L"saved.KestrionSaveGame"};
    KVEntityGameScene& made = AddScene();
    made.SetDialogManager(std::make_unique<AnsweringDialogs>());
    // The cursor's clip position is read through the primary screen.
    if (!app.GetPrimaryScreen()) app.GetDisplay()->AttachDevice(gfx9::null::CreateTestDevice());
    app.GetPrimaryScreen()->SetSize(1024, 768);
    const RV3EntityGUIButton* button = made.GetSelectBar().GetButton(2);
    ASSERT_NE(button, nullptr);
    RV3Vector clip;
    // The middle of the button in its own coordinates, turned into the clip position the cursor
    // manager expects.
    button->LocalToScreen(clip, RV3Vector(button->GetWidth() / 2.0f, button->GetHeight() / 2.0f));
    app.GetCursorManager().SetClipPosition(clip);
    // Makes sure the cursor really hit the button; otherwise a failure below could be one of
    // placement and not of the tooltip.
    ASSERT_EQ(made.GetSelectBar().FindGroupUnderCursor(), 2) << "the cursor over the third button";
    RV3EntityGUIWindow* tooltip = Item("Tooltip");
    // The tooltip is looked for under "Items" first and then in the whole scene. If both fail, the
    // cast of a null pointer gives null and the assertion reports it.
    if (!tooltip) tooltip = made.FindChild("Tooltip", kRV3ClassUNKN, false);
    auto* page = dynamic_cast<RV3EntityGUIPageLayout*>(tooltip);
    ASSERT_NE(page, nullptr);
    // Updates the tooltip on each call, also when a failure message is put together, so the text
    // always belongs to the present state.
    const auto shown = [&] {
        made.UpdateTooltip();
        return page->IsVisible() ? ToWide(gamescenetest::Text(page->GetXML())) : std::wstring(L"<hidden>");
    };
    RV3MacroString group(L"", 3624, static_cast<int32_t>(kLanguageKV));
    // Groups are shown counted from one: button index 2 is group 3.
    group.SetArgument(L"%NUM%", 3);
    std::wstring heading = group.Expand();
    // Only the part before the first break is compared. Without a break, find gives npos and
    // substr keeps the whole text.
    heading = heading.substr(0, heading.find(L"<br/>"));
    EXPECT_NE(std::wstring::npos, shown().find(heading)) << ToUTF8(shown());

    // The shown tooltip breaks where its texts break: the text after each line break of the
    // laid-out page starts a line of its own, below the one before, at the page's left edge.
    RV3PageLayoutTexture& texture = page->GetPageTexture();
    const wchar_t* first = nullptr;
    RV3PageLayoutTexture::Rect line;
    bool broken = false;
    int breaks = 0;
    for (RV3XMLElement::TreeWalker walker(texture.GetXML()); !walker.IsDone(); walker.Next()) {
        RV3XMLElement* node = walker.Current();
        if (const RV3XMLTree* element = node->AsTree()) {
            if (walker.IsEntering() && element->GetName() == L"br") broken = true;
            continue;
        }
        const RV3XMLCData* data = node->AsCData();
        if (!data) continue;
        const std::wstring_view text = data->GetString().Get();
        const std::size_t start = text.find_first_not_of(L" \t\r\n");
        // Blank text is skipped without clearing the flag, so a break followed by whitespace still
        // counts for the next real words.
        if (start == std::wstring_view::npos) continue;
        const wchar_t* at = text.data() + start;
        // The character is identified by its address, so it has to point into the page's own text;
        // a copy of the string would not be found.
        const RV3PageLayoutTexture::Rect rect = texture.FindRectOfChar(at);
        if (!first) {
            first = at;
            line = rect;
        } else if (broken) {
            ++breaks;
            // The line variable holds the start of the latest line and stays as it is for text
            // that follows without a break, so each new line is compared with the line before it.
            EXPECT_GT(rect.top, line.top) << ToUTF8(std::wstring(text));
            EXPECT_EQ(rect.left, texture.FindRectOfChar(first).left) << ToUTF8(std::wstring(text));
            line = rect;
        }
        broken = false;
    }
    // Without this the loop would also pass on a page with no breaks, where it compares nothing.
    EXPECT_GE(breaks, 1) << "the heading, then the lines below it: " << ToUTF8(shown());
    // The quick-select button is still under the cursor, so finding the dialog's text shows that
    // the fade has silenced the button.
    made.FindChild("Items", kRV3ClassUNKN, false)->SetAlpha(0.5f);
    EXPECT_NE(std::wstring::npos, shown().find(GetLanguage(kLanguageKV).GetString(2843)->text))
        << "with the interface faded the dialog answers";
}

}  // namespace

namespace {

// Frame after frame the page keeps the width it was laid out at, and the box around the text
// keeps its size: a page narrowed to its text would be laid out again narrower each frame.
TEST_F(GameSceneTooltipsTest, AShownTooltipKeepsItsLayoutWidthAndItsBoxFromFrameToFrame) {
    AddButton("Pause");
    Frame();
    ASSERT_TRUE(page->IsVisible());
    // The box after the first frame is the measure for all later ones.
    const RV3Vector box(background->GetWidth(), background->GetHeight());
    // Thirty frames give a small shrink per frame time to add up, and the assertions stop at the
    // first frame that differs.
    for (int frame = 0; frame < 30; ++frame) {
        Frame();
        ASSERT_EQ(page->GetWidth(), 0.375f) << frame;
        ASSERT_EQ(RV3Vector(background->GetWidth(), background->GetHeight()), box) << frame;
    }
    EXPECT_EQ(1, page->layouts);
}

}  // namespace
