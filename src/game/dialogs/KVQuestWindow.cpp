/*
 * Shows the quest log as two pages, a list of objectives and the description of the selected line.
 * Selection and list scroll are not members but sit in the state returned by
 * KVQuestManager::QuestLog(), which each method here reads and writes through QuestState(). A link
 * click or SelectQuest changes that state first and then rebuilds both pages from it. The
 * highlight is placed again after each rebuild, scroll and think, because its position follows the
 * laid-out line.
 */
#include "game/dialogs/KVQuestWindow.h"

#include <algorithm>
#include <typeinfo>

#include "game/dialogs/KVDialogMarkup.h"
#include "game/factions/KVEntityFaction.h"
#include "game/factions/KVEntityFactionType.h"
#include "game/factions/KVFactionTable.h"
#include "game/quests/KVQuestManager.h"
#include "game/quests/KVQuestObjective.h"
#include "game/quests/KVQuestReward.h"
#include "game/quests/KVQuestSubTask.h"
#include "game/quests/KVQuestTask.h"
#include "game/session/KVGame.h"
#include "game/session/KVGameText.h"
#include "game/session/KVSessionSound.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldMessages.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityBaseType.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/gui/RV3EntityGUIScrollBar.h"
#include "rv3/gui/RV3EntityGUISprite.h"
#include "rv3/gui/text/RV3PageLayoutTexture.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLElement.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

constexpr int32_t kQuestButtonSound = 1;  // "buttonsmall"
// The page templates.
constexpr uint32_t kObjectivePage = 1699;
constexpr uint32_t kCompleteTaskPage = 1700;
constexpr uint32_t kOpenTaskPage = 1701;
constexpr uint32_t kHiddenTaskPage = 1702;
// The critical texts and the objective's status.
constexpr uint32_t kCriticalTaskOpen = 4561;
constexpr uint32_t kCriticalTaskDone = 4562;
constexpr uint32_t kCriticalObjectiveBody = 4563;
constexpr uint32_t kCriticalHeading = 4564;
constexpr uint32_t kObjectiveStarted = 4565;
constexpr uint32_t kObjectiveNotStarted = 4566;
// The highlight reaches this far above and below its line, in font-scale units.
constexpr float kHighlightMargin = 0.003125f;

using QuestLogState = KVQuestManager::QuestLogState;

// Returns a reference, so assignments through it change the kept state itself.
QuestLogState& QuestState() { return KVQuestManager::QuestLog(); }

// Appends content to the template's element of that id; without one the content goes.
void QuestFill(RV3XMLTree& page, const wchar_t* id, std::unique_ptr<RV3XMLElement> content) {
    // The content is released only once an element is found to own it; otherwise the unique_ptr
    // deletes it on return.
    if (RV3XMLTree* element = page.FindChildById(id, true)) element->AddChild(content.release());
}

// Parses the game text into the template's element of that id.
void QuestFillParsed(RV3XMLTree& page, const wchar_t* id, uint32_t text) {
    // The text is parsed as markup, so tags in it become elements, while QuestFillText adds its
    // string as plain character data.
    if (RV3XMLTree* element = page.FindChildById(id, true)) RV3XMLElement::Parse(*element, KVGameText(text));
}

void QuestFillText(RV3XMLTree& page, const wchar_t* id, const std::wstring& text) {
    QuestFill(page, id, std::make_unique<RV3XMLCData>(text));
}

const RV3XMLDataAny* QuestAttribute(const RV3XMLTree* element, const wchar_t* name) {
    return element ? element->FindAttribute(name) : nullptr;
}

}  // namespace

KVQuestWindow::KVQuestWindow(RV3EntityBaseType* type) : KVDialogBase(type) {}

KVQuestWindow::~KVQuestWindow() = default;

bool KVQuestWindow::Init() {
    if (!RV3GUIDialog::Init()) return false;
    // The callback holds a bare this, so the list must not call it once the window is gone.
    if (RV3EntityGUIPageLayout* list = Page("QuestList"))
        list->anchorCallback = [this](const RV3EntityGUIPageLayout::AnchorCallbackStruct& anchor) {
            OnAnchorClicked(anchor);
        };
    SetTitle(GetLanguageText("QuestLog::TITLE"));
    // Null arguments keep the stored selection, so a reopened window shows the line that was
    // selected before.
    SelectQuest(nullptr, nullptr);
    Think(0.0f);
    return true;
}

void KVQuestWindow::Think(float frameMs) {
    RV3EntityGUIScene::Think(frameMs);
    UpdateSelectionHighlight();
    RV3EntityGUIPageLayout* list = Page("QuestList");
    if (list) {
        // Stored on each think because BuildQuestList replaces the list's content and then puts
        // the scroll back from here.
        QuestState().scrollX = list->GetScrollX();
        QuestState().scrollY = list->GetScrollY();
    }
    ApplyFontScale(list);
    ApplyFontScale(Page("QuestDesc"));
}

void KVQuestWindow::SelectQuest(KVQuestObjective* objective, KVQuestTask* task) {
    // A task passed without an objective is ignored, since the task is stored only together with
    // its objective.
    if (objective) {
        QuestState().objective = objective;
        QuestState().task = task;
        // Set ahead of BuildQuestList, which has the objective build its own entry.
        objective->expanded = true;
    }
    BuildQuestList();
    BuildQuestPage();

    if (RV3EntityGUIPageLayout* list = Page("QuestList")) {
        RV3PageLayoutTexture& page = list->GetPageTexture();
        RV3XMLTree* element = nullptr;
        RV3PageLayoutTexture::Rect rect;
        const std::wstring anchor = SelectedAnchor();
        // A drawn page places only the links in view: a walk of the whole page places them all, and
        // the next drawing places the ones in view again.
        if (!anchor.empty() && !page.FindAnchor(anchor, element, rect)) {
            page.Invalidate();
            RV3PageLayoutTexture::LayoutPolicy(page).Layout(false);
        }
        // The lookup is repeated because the layout above may just have placed the link. If it
        // still fails, the rectangle is zeroed, which makes the code below scroll to the top.
        if (anchor.empty() || !page.FindAnchor(anchor, element, rect)) rect = {};
        const int32_t view = page.scrollY, height = page.height;
        int32_t offset = view;
        // Scrolls only as far as needed. With view 100 and height 300, a line at 60 to 80 gives
        // offset 60, one at 390 to 420 gives 420 - 300 = 120, and one at 150 to 170 keeps 100. The
        // max holds the offset at 0 or above.
        if (rect.top - view < 0)
            offset = rect.top;
        else if (rect.bottom - view > height)
            offset = std::max(rect.bottom - height, 0);
        if (offset != view) {
            list->SetScroll(page.scrollX, offset);
            page.dirty = true;
        }
    }
    // The scroll may have moved the line since BuildQuestList placed the highlight.
    UpdateSelectionHighlight();
}

// Names from the link are resolved through the quest manager's map and then the objective's own
// task map. Both lookups finish before the stored selection is touched, so a stale link returns
// early with selection and pages as they were.
void KVQuestWindow::OnAnchorClicked(const RV3EntityGUIPageLayout::AnchorCallbackStruct& anchor) {
    KVQuestManager* quests = Quests();
    const RV3XMLDataAny* objectiveName = QuestAttribute(anchor.anchor, L"obj");
    if (!quests || !objectiveName) return;
    const auto found = quests->GetObjectivesByName().find(std::wstring(objectiveName->GetString().Get()));
    if (found == quests->GetObjectivesByName().end() || !found->second) return;
    KVQuestObjective& objective = *found->second;

    if (const RV3XMLDataAny* taskName = QuestAttribute(anchor.anchor, L"task")) {
        const auto task = objective.tasksByName.find(std::wstring(taskName->GetString().Get()));
        if (task == objective.tasksByName.end() || !task->second) return;
        QuestState().objective = &objective;
        QuestState().task = task->second;
        // A tracker link also selects its task; the toggle comes on top of the selection made
        // above.
        if (QuestAttribute(anchor.anchor, L"tracker")) {
            task->second->Activate(!task->second->IsTracked());
            if (KVSessionSound* sounds = Session() ? Session()->GetSoundDesigner() : nullptr)
                sounds->PlayGUISound(kQuestButtonSound);
        }
    } else {
        // A link without "task" drops any selected task, so the description changes to the
        // objective itself. Only an "expand" link flips the entry; a plain one leaves it open or
        // shut.
        QuestState().objective = &objective;
        if (QuestAttribute(anchor.anchor, L"expand")) objective.expanded = !objective.expanded;
        QuestState().task = nullptr;
    }
    BuildQuestList();
    UpdateSelectionHighlight();
    BuildQuestPage();
}

void KVQuestWindow::BuildQuestList() {
    RV3EntityGUIPageLayout* list = Page("QuestList");
    if (!list) return;
    RV3XMLTree entries(L"text");
    if (KVQuestManager* quests = Quests()) {
        // Two passes over the same collection keep the manager's order within each group: A done,
        // B open, C done, D open gives B, D, A, C.
        for (const bool completeOnes : {false, true})
            for (KVQuestObjective& objective : quests->GetObjectives()) {
                // A position of exactly (0, 0) stands for no position; one coordinate other than
                // zero is enough to be listed.
                const bool placed = objective.position.x != 0.0f || objective.position.y != 0.0f;
                if (objective.IsDiscovered() && placed && objective.IsComplete() == completeOnes)
                    entries.AddChild(objective.BuildQuestListEntry().release());
            }
    }
    list->TakeXML(entries, true);
    list->Think(0.0f);
    // The kept scroll goes back in after the new entries are taken, so a rebuild does not lose the
    // reader's place.
    list->SetScroll(QuestState().scrollX, QuestState().scrollY);
    UpdateSelectionHighlight();
}

void KVQuestWindow::BuildQuestPage() {
    RV3EntityGUIPageLayout* desc = Page("QuestDesc");
    if (!desc) return;
    RV3PageLayoutTexture& texture = desc->GetPageTexture();
    // A new description starts at its top, and the texture is marked dirty only if it was
    // scrolled.
    if (texture.scrollX != 0 || texture.scrollY != 0) {
        texture.scrollX = texture.scrollY = 0;
        texture.dirty = true;
    }
    // This edits the tree the texture holds, in place, so the old children must go first and the
    // layout must be invalidated by hand at the end.
    RV3XMLTree& markup = texture.GetXML();
    kvmarkup::DeleteChildren(markup);
    KVQuestManager* quests = Quests();
    if (!quests || quests->GetObjectives().Empty()) {
        markup.AddChild(new RV3XMLCData(GetLanguageText("ObjectivesDisabled")));
    } else if (KVQuestObjective* objective = QuestState().objective) {
        auto page = std::make_unique<RV3XMLTree>();
        // The page is filled while the unique_ptr still owns it and joins the markup only when
        // finished, so an exception leaks nothing and shows no half-filled page.
        FillPage(*page, *objective, QuestState().task);
        markup.AddChild(page.release());
    }
    // An emptied page is drawn again too, so no earlier description stays.
    desc->InvalidateLayout();
    texture.Invalidate();
}

// Parses a template, fills its elements by id, then replaces the shield placeholders. Slots for
// both the open and the complete state are filled without checking which template was chosen,
// because the fill helpers drop content whose id the template lacks.
void KVQuestWindow::FillPage(RV3XMLTree& page, KVQuestObjective& objective, KVQuestTask* task) const {
    const bool started = objective.IsDiscovered();
    uint32_t templateText = kObjectivePage;
    // Completion is tested first, so a complete task gets 1700 even if its objective is
    // undiscovered. An incomplete one needs both itself and its objective discovered for 1701; a
    // discovered task in an undiscovered objective gets 1702.
    if (task) templateText = task->IsComplete() ? kCompleteTaskPage
                             : (!task->IsDiscovered() || !started) ? kHiddenTaskPage
                                                                   : kOpenTaskPage;
    RV3XMLElement::Parse(page, KVGameText(templateText));

    if (!task) {
        if (objective.hasCriticalTask) {
            QuestFillParsed(page, L"critical", kCriticalHeading);
            QuestFillParsed(page, L"criticalbody", kCriticalObjectiveBody);
        }
        QuestFillParsed(page, L"status", started ? kObjectiveStarted : kObjectiveNotStarted);
        // The counts are filled only for a started objective, for example 2 in "completed" and 5
        // in "total".
        if (started) {
            QuestFillText(page, L"completed", std::to_wstring(objective.CountCompletedTasks()));
            QuestFillText(page, L"total", std::to_wstring(objective.tasks.size()));
        }
    } else {
        QuestFillText(page, L"tasktitle", KVGameText(static_cast<uint32_t>(task->title)));
        QuestFillParsed(page, L"taskbodyincomplete", static_cast<uint32_t>(task->description));
        QuestFillParsed(page, L"taskbodycomplete", static_cast<uint32_t>(task->completeMessage));
        auto subtasks = std::make_unique<RV3XMLTree>(L"ul");
        for (KVQuestSubTask& subtask : task->subtasks) {
            // Hidden subtasks leave no bullet; if all are hidden, an empty list is still added.
            if (subtask.hidden) continue;
            RV3XMLElement* status = subtask.BuildStatusMarkup().release();
            // Each new tree takes over the raw pointer it is given. A done subtask is struck
            // through by nesting its status as li, s, status; an open one sits directly in the li.
            subtasks->AddChild(new RV3XMLTree(L"li", subtask.IsDone() ? new RV3XMLTree(L"s", status) : status));
        }
        QuestFill(page, L"subtasks", std::move(subtasks));
        auto open = std::make_unique<RV3XMLTree>(L"ul"), done = std::make_unique<RV3XMLTree>(L"ul");
        // Both wordings are built for every reward, and the template's ids decide which list is
        // kept.
        for (const auto& reward : task->rewards) {
            open->AddChild(new RV3XMLTree(L"li", reward->BuildIncompleteText(*task).release()));
            done->AddChild(new RV3XMLTree(L"li", reward->BuildCompleteText(*task).release()));
        }
        QuestFill(page, L"rewardsincomplete", std::move(open));
        QuestFill(page, L"rewardscomplete", std::move(done));
        if (task->critical) {
            QuestFillParsed(page, L"critical", kCriticalHeading);
            QuestFillParsed(page, L"criticalbodyincomplete", kCriticalTaskOpen);
            QuestFillParsed(page, L"criticalbodycomplete", kCriticalTaskDone);
        }
    }
    QuestFillParsed(page, L"objectivetitle", static_cast<uint32_t>(objective.title));
    QuestFillParsed(page, L"objectivebody", static_cast<uint32_t>(objective.description));

    const KVGame* game = Session();
    const KVEntityFaction* player = game ? game->GetFaction(game->GetPlayerFactionIndex()) : nullptr;
    // Runs last, so placeholders that came in with the parsed titles, bodies and messages are
    // found as well as those of the template.
    for (RV3XMLElement::TreeWalker walker(page); !walker.IsDone(); walker.Next()) {
        RV3XMLTree* element = walker.Current()->AsTree();
        // The walker also stops at an element on leaving it; without the entering test a
        // placeholder could be handled twice.
        if (!element || !walker.IsEntering() || element->GetName() != L"placeholder") continue;
        const RV3XMLDataAny* id = element->FindAttribute(L"id");
        if (!id || id->GetString().Get() != L"factionshield") continue;
        // Without a player faction the image gets an empty name, but the placeholder is still
        // filled.
        element->AddChild(kvmarkup::Image(player ? ToWide(player->GetType()->GetShieldImage()).c_str() : L""));
        // Keeps the walk from descending into the image that was just added.
        walker.SkipChildren();
    }
}

void KVQuestWindow::UpdateSelectionHighlight() {
    RV3EntityGUIPageLayout* list = Page("QuestList");
    auto* sprite = dynamic_cast<RV3EntityGUISprite*>(FindChildByClass(typeid(RV3EntityGUISprite), true));
    if (!list || !sprite) return;
    const std::wstring anchor = SelectedAnchor();
    const RV3VRect rect = anchor.empty() ? RV3VRect{} : list->GetAnchorRect(anchor);
    // A zero height covers both no selection and a selected line without a rectangle in the list;
    // the sprite is then hidden.
    if (rect.bottom - rect.top == 0.0f) {
        sprite->SetVisible(false);
        return;
    }
    // The scroll bar's width is taken off so the highlight ends before it. The margin grows with
    // the font: a scale of 2 gives 2 * 0.003125 = 0.00625 above and below.
    kvmarkup::PlaceHighlight(*sprite, list->GetPos().x, rect.top, list->GetWidth() - kvmarkup::ShownBarWidth(*list),
                             rect.bottom - rect.top, FontScale() * kHighlightMargin);
}

// Null without a world, so callers must test the result before use.
KVQuestManager* KVQuestWindow::Quests() const { return World() ? World()->Messages().GetQuestManager() : nullptr; }

RV3EntityGUIPageLayout* KVQuestWindow::Page(const char* name) const {
    return dynamic_cast<RV3EntityGUIPageLayout*>(FindChild(name, kRV3ClassGPLO, true));
}

std::wstring KVQuestWindow::SelectedAnchor() const {
    // The task comes first because a selected task is stored along with its objective, and the
    // highlight belongs on the task's line.
    if (QuestState().task) return QuestState().task->name;
    return QuestState().objective ? QuestState().objective->name : std::wstring();
}

std::unique_ptr<RV3EntityBase> KVQuestWindowType::CreateInstance() { return std::make_unique<KVQuestWindow>(this); }
