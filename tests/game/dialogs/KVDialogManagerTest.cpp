// The dialog manager over a game scene with an "Items" window: which dialogs
// stay open and where they stand, the toggles, the close button and the
// destroy callback, the message window alone, the services and the queries.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../gamescene/GameSceneTestSupport.h"
#include "../world/CmdObjectTestKinds.h"
#include "../world/GameTextTables.h"
#include "EntityMarkup.h"
#include "game/KVLanguageModule.h"
#include "game/commands/KVTooltipText.h"
#include "game/dialogs/KVDialogManager.h"
#include "game/dialogs/KVDiplomacyWindow.h"
#include "game/dialogs/KVLevelUpWindow.h"
#include "game/dialogs/KVMessageWindow.h"
#include "game/dialogs/KVPediaWindow.h"
#include "game/dialogs/KVQuestWindow.h"
#include "game/hud/KVCaptionManager.h"
#include "platform/gfx9/null/NullBackend.h"
#include "rv3/app/RV3Display.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/entities/RV3EntityTypePrototype.h"
#include "rv3/gui/RV3EntityGUIButton.h"
#include "rv3/gui/RV3EntityGUISceneType.h"
#include "rv3/input/RV3CursorManager.h"
#include "rv3/input/RV3InputCallbackSpec.h"
#include "rv3/resources/RV3ScreenResource.h"
#include "rv3/types/RV3ExpressionManager.h"
#include "rv3/types/RV3ExpressionVar.h"
#include "rv3/types/RV3ValueKind.h"

namespace dialogmanagertest {

// The windows the tests open, in the order the manager asked them for a tooltip.
std::vector<const RV3EntityGUIWindow*>& Asked() {
    // The list is static and outlives a single test, so the fixture's constructor empties it.
    // Without that, windows destroyed with an earlier test would still be listed.
    static std::vector<const RV3EntityGUIWindow*> asked;
    return asked;
}

// Every test window records the tooltip query and answers it when told to.
template <class Base>
struct Recorded : Base {
    explicit Recorded(RV3EntityBaseType* type) : Base(type) {}
    // The window is recorded before it decides whether to answer, so the list also shows the
    // windows that were asked and declined. The subject 77 is merely a marker by which a test
    // recognises this answer.
    bool GetTooltip(KVEntityGameScene*, KVTooltipText& tooltip) override {
        Asked().push_back(this);
        if (!answers) return false;
        tooltip.subject = 77;
        return true;
    }
    bool answers = false;
};

// A quest log with a close button.
struct QuestLog : Recorded<KVQuestWindow> {
    using Recorded::Recorded;
    // The button is added after the base's Init, under the name "CloseButton". Ownership passes to
    // the window, and the raw pointer kept here lets a test click the button while the log lives.
    bool Init() override {
        const bool done = Recorded::Init();
        auto button = std::make_unique<RV3EntityGUIButton>(nullptr);
        closeButton = button.get();
        AddChild(std::move(button), "CloseButton", 0.0f);
        return done;
    }
    // The pair is stored and the base is not called, so the pointers are never followed. One test
    // relies on this to pass an objective that isn't a real one.
    void SelectQuest(KVQuestObjective* objective, KVQuestTask* task) override { selected.emplace_back(objective, task); }
    std::vector<std::pair<KVQuestObjective*, KVQuestTask*>> selected;
    RV3EntityGUIButton* closeButton = nullptr;
};

struct Pedia : Recorded<KVPediaWindow> {
    using Recorded::Recorded;
    // Indices are kept in the order of the calls, including the article the window asks for by
    // itself while opening, so a test must expect that one first.
    void OpenArticle(int32_t index) override { articles.push_back(index); }
    std::vector<int32_t> articles;
};

struct LevelUp : Recorded<KVLevelUpWindow> {
    using Recorded::Recorded;
    void SetBrigade(KVBrigade& shown) override { brigade = &shown; }
    KVBrigade* brigade = nullptr;
};

struct Diplomacy : Recorded<KVEntityDiplomacyWindow> {
    using Recorded::Recorded;
    // This replaces the base's page building with a count, so a test can tell a rebuild from a
    // window left as it was, without needing the page's elements.
    void BuildPage() override { ++builds; }
    int builds = 0;
};

// The body's text is this high at the width of a message alone, and higher in a
// narrower window, as text wraps (no fonts are laid out here).
constexpr float kTextHeight = 0.25f;

struct TextOfHeight : RV3EntityGUIWindow {
    TextOfHeight() : RV3EntityGUIWindow(nullptr) {}
    // Answers a float read of the text height as 0.25 * 0.6 / width of the parent: 0.25 in a
    // window 0.6 wide, 0.3 in one 0.5 wide. Without a parent, or with a parent of no width, it
    // gives 1.0 rather than divide by zero. Writes, other kinds and other variables go to the
    // base.
    bool ResolveVariable(const RV3ExpressionVar* var, void* value, int32_t kind, bool write) override {
        if (var && var->GetScopeId() == RV3ExpressionManager::TextHeight && !write && kind == RV3ValueFloat) {
            const float width = GetParent() ? GetParent()->GetWidth() : 0.0f;
            *static_cast<float*>(value) = width > 0.0f ? kTextHeight * 0.6f / width : 1.0f;
            return true;
        }
        return RV3EntityGUIWindow::ResolveVariable(var, value, kind, write);
    }
};

struct Message : Recorded<KVMessageWindow> {
    using Recorded::Recorded;
    // The body is added as a child of the message window because its height is worked out from its
    // parent's width. The value is computed at each read, so it follows a resize at once.
    bool Init() override {
        const bool done = Recorded::Init();
        AddChild(std::make_unique<TextOfHeight>(), "Message", 0.0f);
        return done;
    }
};

using Plain = Recorded<KVDialogBase>;

// A dialog whose elements cannot be made.
struct Failing : Plain {
    using Plain::Plain;
    // The exception comes after the window object has been made, which is the case where a
    // half-opened dialog could be left behind in the entry or in the window tree.
    bool Init() override { throw RV3Exception("No such element.", "test", 0); }
};

template <class Window>
struct TypeOf : RV3EntityGUISceneType {
    TypeOf(RV3EntityHost* app, RV3ConfigNode* definition) : RV3EntityGUISceneType(app, definition) {}
    // The type hands itself to the window it creates. This is what puts a test window in place of
    // the real one whenever an entity of this type is made.
    std::unique_ptr<RV3EntityBase> CreateInstance() override { return std::make_unique<Window>(this); }
};

template <class Window>
const RV3EntityTypePrototype* Prototype() {
    return &RV3EntityTypePrototypeOf<TypeOf<Window>>::Instance();
}

struct RecordingCaptions : KVCaptionManager {
    // The caption is reduced to its text and kept, so a test can compare the whole markup as a
    // string.
    void AddCaption(const RV3XMLTree& text) override { captions.push_back(gamescenetest::Text(text)); }
    std::vector<std::string> captions;
};

class DialogManagerTest : public gamescenetest::GameSceneFixture {
protected:
    // The manager's entries name a class and a type. Registering the test windows under those
    // names makes the manager create them through its ordinary path, so the tests need no hook in
    // the manager itself.
    DialogManagerTest() : GameSceneFixture(SessionOf({}, -1, true)) {
        auto& entities = dynamic_cast<RV3EntityManager&>(*session.GetEntityManager());
        entities.RegisterClass(Prototype<QuestLog>(), "KVQuestWindow");
        entities.RegisterClass(Prototype<Pedia>(), "KVPediaWindow");
        entities.RegisterClass(Prototype<Message>(), "KVMessageWindow");
        entities.RegisterClass(Prototype<LevelUp>(), "KVLevelUpWindow");
        entities.RegisterClass(Prototype<Plain>(), "KVAssetList");
        entities.RegisterClass(Prototype<Diplomacy>(), "diplomacywindow");
        entities.RegisterClass(Prototype<RV3EntityGUIScene>(), "plainscene");
        entities.RegisterClass(Prototype<Failing>(), "failing");
        std::string markup;
        for (const char* key : {"KVQuestWindow, KVQuestWindow", "KVPediaWindow, KVPediaWindow",
                                "KVMessageWindow, KVMessageWindow", "KVLevelUpWindow, levelup",
                                "KVAssetList, KVAssetList", "diplomacywindow, diplomacywindow", "plainscene, plain",
                                "failing, failing"}) {
            const std::string pair = key;
            // A key holds class and type separated by a comma and a space, hence the step of 2:
            // "KVLevelUpWindow, levelup" gives the class "KVLevelUpWindow" and the type "levelup".
            const size_t comma = pair.find(", ");
            markup += "<entity><class>" + pair.substr(0, comma) + "</class><type>" + pair.substr(comma + 2) +
                      "</type></entity>";
        }
        EXPECT_EQ(testsupport::LoadEntityMarkup(entities, markup, &session), "");
        auto captions = std::make_unique<RecordingCaptions>();
        // The plain pointer has to be taken before the move, since the scene owns the captions
        // afterwards. It is good for as long as the scene keeps this caption manager.
        shownCaptions = captions.get();
        scene->SetCaptionManager(std::move(captions));
        // The cursor's clip position is read through the primary screen.
        session.GetDisplay()->AttachDevice(gfx9::null::CreateTestDevice());
        session.GetPrimaryScreen()->SetSize(1024, 768);
        Asked().clear();
    }

    // The scene's manager, initialised under a scene of that aspect with its "Items".
    KVDialogManager& Manager(float aspect = 4.0f / 3.0f) {
        // The scene is 1.0 high and as wide as its aspect, so positions and widths in these tests
        // are in units of the scene's height. Size and "Items" window are set before Init and
        // before a dialog is opened, because the row is laid out within them.
        scene->SetSize(aspect, 1.0f);
        Items();
        KVDialogManager& manager = *scene->GetDialogManager();
        manager.Init(scene.get());
        return manager;
    }
    KVDialogManager& Dialogs() { return *scene->GetDialogManager(); }
    // Goes through the scene's current manager, so after a manager has been replaced this opens
    // dialogs in the new one.
    void Open(uint32_t slot) { Dialogs().OpenDialog(Dialogs().defs[slot], KVDialogManager::kKeepNone); }
    // The window tree's frame, in which closed dialogs are destroyed.
    void Frame() { Items().Think(16.0f); }
    // The cast is to a reference and throws on a window of another type. The entry must hold a
    // window, though a closing one will do, since the entry keeps it until the next frame.
    template <class Window>
    Window& Shown(uint32_t slot) {
        return dynamic_cast<Window&>(*Dialogs().defs[slot].dialog);
    }

    kvworldtest::GameTextTables texts;
    RecordingCaptions*          shownCaptions = nullptr;
};

// Where an open dialog stands.
struct Placed {
    uint32_t slot;
    float    x, y, width, height;
};

// Walking the entries gives slot order, not the order of opening or the order across the screen.
// Closing dialogs are left out, although their entries still hold a window.
std::vector<Placed> OpenDialogs(KVDialogManager& manager) {
    std::vector<Placed> open;
    for (const KVDialogManager::DialogDef& def : manager.defs)
        if (def.IsOpen())
            open.push_back({def.slot, def.dialog->GetPos().x, def.dialog->GetPos().y, def.dialog->GetWidth(),
                            def.dialog->GetHeight()});
    return open;
}

constexpr float k43 = 4.0f / 3.0f;
constexpr float k169 = 16.0f / 9.0f;
constexpr uint32_t kQuest = KVDialogManager::kQuestLog, kPedia = KVDialogManager::kPedia,
                   kMessage = KVDialogManager::kMessage, kLevelUp = KVDialogManager::kLevelUp,
                   kAssets = KVDialogManager::kAssetList, kDiplomacy = KVDialogManager::kDiplomacy;

TEST_F(DialogManagerTest, OpeningMakesRoomByKeepPriorityAndPlacesTheRowByOrderKey) {
    struct Row {
        uint32_t slot;
        float    x;
    };
    struct Case {
        const char*           what;
        float                 aspect;
        std::vector<uint32_t> opened;
        std::vector<Row>      open;  // in slot order
    };
    // A half-width dialog moves the next one 0.505 to the right (0.06 to 0.565) and the asset list
    // moves it 1.005 (0.06 to 1.065). The asset list with a half-width dialog thus ends at about
    // 1.565, which fits a scene 1.778 wide but not one 1.333 wide. Where the order keys are named,
    // the highest stands leftmost, whatever the order of opening.
    const Case cases[] = {
        {"at 4:3 a half-width dialog closes the asset list", k43, {kAssets, kPedia}, {{kPedia, 0.06f}}},
        {"at 4:3 the asset list closes the others", k43, {kPedia, kQuest, kAssets}, {{kAssets, 0.06f}}},
        {"at 16:9 the asset list and a half-width dialog fit", k169, {kAssets, kPedia},
         {{kPedia, 1.065f}, {kAssets, 0.06f}}},
        {"the quest log stands left of the encyclopedia", k43, {kPedia, kQuest}, {{kQuest, 0.06f}, {kPedia, 0.565f}}},
        {"equal keep-priorities close the asset list first", k169, {kAssets, kDiplomacy, kQuest},
         {{kQuest, 0.06f}, {kDiplomacy, 0.565f}}},
        {"order keys 5, 2, 1 from the left", k169, {kPedia, kMessage, kLevelUp},
         {{kPedia, 1.07f}, {kMessage, 0.565f}, {kLevelUp, 0.06f}}},
        {"one half-width dialog when the usable width is 1.0", 1.1f, {kPedia, kQuest}, {{kQuest, 0.06f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same manager is initialised again for each case, so a case must leave its entries
        // empty for the next one.
        KVDialogManager& manager = Manager(c.aspect);
        for (uint32_t slot : c.opened) Open(slot);
        const std::vector<Placed> open = OpenDialogs(manager);
        // The sizes must agree before the rows are compared by index, or the loop would read past
        // the end of the shorter list.
        ASSERT_EQ(open.size(), c.open.size());
        for (size_t i = 0; i < open.size(); ++i) {
            EXPECT_EQ(open[i].slot, c.open[i].slot);
            EXPECT_FLOAT_EQ(open[i].x, c.open[i].x);
            EXPECT_FLOAT_EQ(open[i].y, 0.11f);
            EXPECT_FLOAT_EQ(open[i].width, manager.defs[open[i].slot].width);
            EXPECT_FLOAT_EQ(open[i].height, 0.675f);
        }
        // Close is called on the empty entries too and leaves them as they are. For an open dialog
        // it merely starts the closing; the frame that follows destroys the window and clears the
        // entry.
        for (KVDialogManager::DialogDef& def : manager.defs) def.Close();
        Frame();
        for (const KVDialogManager::DialogDef& def : manager.defs) EXPECT_EQ(def.dialog, nullptr) << def.slot;
    }
}

TEST_F(DialogManagerTest, ADialogOpensOnceWithTheInterfaceSoundAndTogglesFromAButtonAndABinding) {
    KVDialogManager& manager = Manager();
    KVDialogManager::DialogDef& pedia = manager.defs[kPedia];
    RV3EntityGUIButton button(nullptr);
    pedia.ToggleFromButton(button);
    ASSERT_TRUE(pedia.IsOpen());
    EXPECT_EQ(pedia.dialog->GetParent(), &Items());
    EXPECT_EQ(sound.sounds, std::vector<int32_t>{0});
    // This pointer serves twice: to show that a second opening keeps the same window, and to look
    // at the window after the toggle. It is dangling once the frame below has run.
    RV3EntityGUIWindow* first = pedia.dialog;
    Open(kPedia);
    EXPECT_EQ(pedia.dialog, first);
    EXPECT_EQ(sound.sounds.size(), 1u) << "opening an open dialog plays nothing";

    RV3InputCallbackBinding binding;
    RV3InputCallbackSpec spec;
    pedia.ToggleFromBinding(binding, spec);
    EXPECT_TRUE(first->IsClosing());
    Frame();
    EXPECT_EQ(pedia.dialog, nullptr);
    pedia.ToggleFromBinding(binding, spec);
    EXPECT_TRUE(pedia.IsOpen());
    // A toggled-off dialog stops counting as open at once, so no frame is needed before the check.
    pedia.ToggleFromButton(button);
    EXPECT_FALSE(pedia.IsOpen());
}

TEST_F(DialogManagerTest, AClosingDialogIsNotOpenedAgainAndItsDestructionRearrangesTheRow) {
    KVDialogManager& manager = Manager();
    Open(kPedia);
    Open(kQuest);
    QuestLog& log = Shown<QuestLog>(kQuest);
    ASSERT_NE(log.closeButton, nullptr);
    // The closing starts in the window and not in the manager, so the manager has to learn of it
    // through the destroy callback.
    log.closeButton->Click();
    EXPECT_TRUE(log.IsClosing());
    const size_t sounds = sound.sounds.size();
    Open(kQuest);
    EXPECT_EQ(manager.defs[kQuest].dialog, &log) << "the entry still holds the closing window";
    EXPECT_TRUE(log.IsClosing());
    EXPECT_EQ(sound.sounds.size(), sounds);
    // A closing dialog keeps its place in the row. The encyclopedia moves from 0.565 to 0.06 when
    // the log is destroyed in the frame below, not when the button is clicked.
    EXPECT_FLOAT_EQ(manager.defs[kPedia].dialog->GetPos().x, 0.565f);

    Frame();
    EXPECT_EQ(manager.defs[kQuest].dialog, nullptr);
    EXPECT_FLOAT_EQ(manager.defs[kPedia].dialog->GetPos().x, 0.06f);
    Open(kQuest);
    EXPECT_TRUE(manager.defs[kQuest].IsOpen());
}

TEST_F(DialogManagerTest, AMessageAloneIsCentredAndSizedToItsTextElseItStandsInTheRow) {
    KVDialogManager& manager = Manager(k169);
    manager.ShowMessage(L"<p>The <b>harvest</b> is in.</p>", L"News", true);
    RV3EntityGUIWindow& message = *manager.defs[kMessage].dialog;
    EXPECT_EQ(Shown<Message>(kMessage).GetTitleText(), L"News");
    // The height is the text's 0.25 plus 0.19 for the rest of the window, 0.44 in all. Centred in
    // a scene 1.0 high that puts the top at 0.28, and a width of 0.6 in 1.778 puts the left edge
    // at about 0.589.
    const float height = kTextHeight + 0.19f;
    EXPECT_FLOAT_EQ(message.GetWidth(), 0.6f);
    EXPECT_FLOAT_EQ(message.GetHeight(), height);
    EXPECT_FLOAT_EQ(message.GetPos().x + message.GetWidth() / 2.0f, k169 / 2.0f) << "centred across";
    EXPECT_FLOAT_EQ(message.GetPos().y, (1.0f - height) / 2.0f);

    // With false as the last argument the message goes to the row even though nothing else is
    // open.
    manager.ShowMessage(L"<p>Again</p>", L"News", false);
    EXPECT_EQ(&message, manager.defs[kMessage].dialog) << "the same window takes the second message";
    EXPECT_FLOAT_EQ(message.GetPos().x, 0.06f);
    EXPECT_FLOAT_EQ(message.GetHeight(), 0.675f);

    Open(kQuest);
    // True asks for centring, but it takes effect only for a message that stands alone; beside the
    // quest log the window keeps its place and height in the row.
    manager.ShowMessage(L"<p>With the log</p>", L"News", true);
    EXPECT_FLOAT_EQ(manager.defs[kQuest].dialog->GetPos().x, 0.06f);
    EXPECT_FLOAT_EQ(message.GetPos().x, 0.565f);
    EXPECT_FLOAT_EQ(message.GetHeight(), 0.675f);

    manager.defs[kQuest].Close();
    Frame();
    EXPECT_FLOAT_EQ(message.GetPos().x, 0.06f) << "left alone by another's closing, it stays in the row";
    EXPECT_FLOAT_EQ(message.GetHeight(), 0.675f);
    // The window comes from the row, where it is 0.5 wide and its text would measure 0.3, giving a
    // height of 0.49. Getting 0.44 requires the new width to be set before the text is measured.
    manager.ShowMessage(L"<p>Alone again</p>", L"News", true);
    EXPECT_FLOAT_EQ(message.GetHeight(), height) << "its text measured at the width it now has, not the row's";
    EXPECT_FLOAT_EQ(message.GetWidth(), 0.6f);

    // The mismatched tags make the parse throw. The old title must survive, so the markup has to
    // be parsed before the window is touched.
    EXPECT_ANY_THROW(manager.ShowMessage(L"<p>broken</b>", L"Other", true));
    EXPECT_EQ(Shown<Message>(kMessage).GetTitleText(), L"News");
}

TEST_F(DialogManagerTest, ArticlesByIndexAndByKeyAndTheCaptionOfAnUnknownKey) {
    KVDialogManager& manager = Manager();
    manager.ShowArticle(12);
    Pedia& pedia = Shown<Pedia>(kPedia);
    manager.ShowArticleByName("Abdera");
    // The 0 comes from the window's own opening, 12 from the call by index, and 4 is the index
    // found for the key "Abdera".
    EXPECT_EQ(pedia.articles, (std::vector<int32_t>{0, 12, 4})) << "the window opens on its home article";
    EXPECT_TRUE(shownCaptions->captions.empty());

    EXPECT_NO_THROW(manager.ShowArticleByName("Nowhere"));
    EXPECT_EQ(pedia.articles.size(), 3u);
    std::wstring text = LanguageEntryText(GetLanguage(kLanguageKV).GetStringByName("Strings::ErrorPediaArticleNotFound"));
    ReplaceAll(text, L"%NAME%", L"Nowhere");
    // Guards the expectation itself: if the language entry had no %NAME% placeholder, the
    // comparison below could pass with a caption that never names the missing article.
    ASSERT_NE(text.find(L"Nowhere"), std::wstring::npos);
    EXPECT_EQ(shownCaptions->captions,
              std::vector<std::string>{"<p align='center'><colour value='#f00'>" + ToUTF8(text) + "</colour></p>"});
}

TEST_F(DialogManagerTest, AQuestIsShownInAnOpenLogAndOpensItOnlyWhenAsked) {
    KVDialogManager& manager = Manager();
    // Any distinct non-null address will do, since the test log just stores it. This holds as long
    // as ShowQuest passes the objective on without reading it.
    auto* objective = reinterpret_cast<KVQuestObjective*>(&manager);
    manager.ShowQuest(objective, nullptr, false);
    EXPECT_EQ(manager.defs[kQuest].dialog, nullptr);
    EXPECT_TRUE(sound.sounds.empty());

    manager.ShowQuest(objective, nullptr, true);
    QuestLog& log = Shown<QuestLog>(kQuest);
    // A null objective is still handed to an open log, so this call must appear as the last
    // recorded pair.
    manager.ShowQuest(nullptr, nullptr, false);
    // The log's own opening selects nothing first.
    const std::vector<std::pair<KVQuestObjective*, KVQuestTask*>> want = {
        {nullptr, nullptr}, {objective, nullptr}, {nullptr, nullptr}};
    EXPECT_EQ(log.selected, want);
}

TEST_F(DialogManagerTest, TheLevelUpWindowOpensOnTheBrigade) {
    KVDialogManager& manager = Manager();
    // The brigade is built on a plain pointer to its type, so the type is declared first and is
    // destroyed after it.
    std::unique_ptr<KVBrigadeType> type = kvworldtest::BrigadeTypeOf(KVBrigadeType::Subclass::None, 1.0f);
    kvworldtest::TestBrigade brigade(&session, type.get());
    manager.ShowLevelUp(brigade);
    EXPECT_EQ(Shown<LevelUp>(kLevelUp).brigade, &brigade);
}

TEST_F(DialogManagerTest, RefreshingRebuildsAnOpenWindowAndOpensNothing) {
    KVDialogManager& manager = Manager(k169);
    manager.RefreshDiplomacy();
    manager.RefreshAssetList();
    for (const KVDialogManager::DialogDef& def : manager.defs) EXPECT_EQ(def.dialog, nullptr);
    Open(kDiplomacy);
    manager.RefreshDiplomacy();
    EXPECT_EQ(Shown<Diplomacy>(kDiplomacy).builds, 2) << "once as it opened, once for the refresh";
}

TEST_F(DialogManagerTest, TooltipsAndTheMouseAreAskedInSlotOrderClosingDialogsIncluded) {
    KVDialogManager& manager = Manager(k169);
    KVTooltipText tooltip;
    EXPECT_FALSE(manager.GetTooltip(scene.get(), tooltip));
    Open(kPedia);
    Open(kQuest);
    Open(kMessage);
    Shown<Pedia>(kPedia).answers = true;
    // The encyclopedia is closed but no frame is run, so its entry still holds the window and it
    // can still answer.
    manager.defs[kPedia].Close();
    EXPECT_TRUE(manager.GetTooltip(scene.get(), tooltip));
    EXPECT_EQ(tooltip.subject, 77u);
    // The encyclopedia was opened first, yet the log is asked first because the query walks the
    // slots. It stops at the first window that answers, and the earlier query with nothing open
    // left no trace in the list.
    const std::vector<const RV3EntityGUIWindow*> order = {manager.defs[kQuest].dialog, manager.defs[kPedia].dialog};
    EXPECT_EQ(Asked(), order) << "the quest log first, then the closing encyclopedia; the message is not reached";

    // The scene stands alone: its clip positions are its own units.
    RV3EntityGUIWindow& pedia = *manager.defs[kPedia].dialog;
    // The point is 0.1 right of the window's left edge, and 0.5 lies between the row's top at 0.11
    // and its bottom at 0.11 + 0.675 = 0.785. The second position, 0.03, is left of the row's
    // start at 0.06.
    const RV3Vector inside(pedia.GetPos().x + 0.1f, 0.5f);
    session.GetCursorManager().SetClipPosition(inside);
    EXPECT_TRUE(manager.IsMouseOverDialog()) << "over the closing encyclopedia";
    session.GetCursorManager().SetClipPosition(RV3Vector(0.03f, 0.5f));
    EXPECT_FALSE(manager.IsMouseOverDialog()) << "in the margin";
}

TEST_F(DialogManagerTest, EachFailureToOpenLeavesTheEntryEmpty) {
    // The manager is taken straight from the scene, because the Manager helper would create the
    // "Items" window whose absence is tested first.
    KVDialogManager& manager = *scene->GetDialogManager();
    manager.Init(scene.get());
    try {
        Open(kPedia);
        ADD_FAILURE() << "no Items window";
    } catch (const RV3Exception& error) {
        EXPECT_STREQ(error.what(), "Cannot open dialog. 'Items' window not found.");
    }
    EXPECT_EQ(manager.defs[kPedia].dialog, nullptr);

    Items();
    // An entry is rewritten to name a class that can be created but is no dialog. The failure then
    // comes after the scene has been made, so the test also checks that nothing stays among the
    // children of "Items".
    KVDialogManager::DialogDef& other = manager.defs[2];
    other.className = "plainscene";
    other.typeName = "plain";
    other.width = 0.5f;
    try {
        manager.OpenDialog(other, KVDialogManager::kKeepNone);
        ADD_FAILURE() << "a scene that is no dialog";
    } catch (const RV3Exception& error) {
        EXPECT_STREQ(error.what(), "Error opening dialog.");
    }
    EXPECT_EQ(other.dialog, nullptr);
    EXPECT_TRUE(Items().GetChildren().empty());

    other.className = other.typeName = "failing";
    EXPECT_THROW(manager.OpenDialog(other, KVDialogManager::kKeepNone), RV3Exception);
    EXPECT_EQ(other.dialog, nullptr) << "a dialog that fails to load is not kept";
    EXPECT_TRUE(Items().GetChildren().empty());
}

TEST_F(DialogManagerTest, AManagerReplacedBeforeItsDialogsGoIsNotCalledBack) {
    Manager();
    Open(kPedia);
    // The window belongs to the "Items" tree and outlives the manager that opened it. The pointer
    // must be fetched before the replacement, since the new manager's entry doesn't know this
    // window.
    RV3EntityGUIWindow* pedia = Dialogs().defs[kPedia].dialog;
    scene->SetDialogManager(std::make_unique<KVDialogManager>());
    pedia->Close();
    Frame();  // the old manager is gone; the destroy callback must not reach it
    EXPECT_TRUE(Items().GetChildren().empty());
}

}  // namespace dialogmanagertest
