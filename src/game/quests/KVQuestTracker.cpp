// The quest tracker: the game scene's page that lists the tracked tasks that
// are open, each with the status line of every subtask that is not hidden,
// and ends with a link that opens the quest window; and the background behind
// it, which fades in while the cursor is over the page.

#include <algorithm>
#include <exception>
#include <memory>
#include <string>

#include "game/quests/KVQuestLogMarkup.h"
#include "game/quests/KVQuestManager.h"
#include "game/quests/KVQuestObjective.h"
#include "game/quests/KVQuestSubTask.h"
#include "game/quests/KVQuestTask.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldEvents.h"
#include "game/world/KVWorldMessages.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

using kvquestlog::Element;
using kvquestlog::Set;

// The closing link's text, the quest log button's title.
constexpr int32_t kQuestLogTitleText = 1703;
// The background reaches past the page by this much on every side.
constexpr float kBackgroundMargin = 0.0125f;

KVWorldEvents* TrackerEventsOf(const KVWorldContext* world) {
    return world ? world->Messages().GetWorldEvents() : nullptr;
}

std::unique_ptr<RV3XMLTree> LeftParagraph(std::unique_ptr<RV3XMLTree> bold) {
    auto paragraph = Element(L"p");
    Set(*paragraph, L"align", L"left");
    paragraph->AddChild(bold.release());
    return paragraph;
}

// One subtask's line; a status line that fails is left out, the console told.
std::unique_ptr<RV3XMLTree> StatusLine(KVQuestSubTask& subtask, RV3App* app) {
    std::unique_ptr<RV3XMLTree> status;
    try {
        status = subtask.BuildStatusMarkup();
    } catch (const std::exception& error) {
        kvquestlog::Report(app, subtask.GetFullName(), ToWide(error.what()));
        return nullptr;
    }
    auto item = Element(L"li");
    Set(*item, L"marker", L"-");
    if (subtask.IsDone()) {
        auto struck = Element(L"s");
        struck->AddChild(status.release());
        item->AddChild(struck.release());
    } else {
        item->AddChild(status.release());
    }
    return item;
}

}  // namespace

void KVQuestManager::RebuildTracker() {
    KVWorldEvents* events = TrackerEventsOf(m_world);
    // Before the game scene exists the flag stays, and the first update after it builds the page.
    if (!events || !events->HasGameScene()) return;
    RV3XMLTree page;
    for (KVQuestObjective& objective : m_objectives)
        for (const std::unique_ptr<KVQuestTask>& task : objective.tasks) {
            if (!task->IsTracked() || task->IsComplete()) continue;
            auto title = Element(L"b");
            title->AddChild((task->critical ? kvquestlog::Emblem(m_world) : kvquestlog::Nothing()).release());
            title->AddChild(kvquestlog::QuestLogLink(objective, task.get()).release());
            auto paragraph = LeftParagraph(std::move(title));
            auto lines = Element(L"ul");
            for (KVQuestSubTask& subtask : task->subtasks)
                if (!subtask.hidden)
                    if (std::unique_ptr<RV3XMLTree> line = StatusLine(subtask, m_app)) lines->AddChild(line.release());
            paragraph->AddChild(lines.release());
            page.AddChild(paragraph.release());
        }
    auto link = Element(L"a");
    Set(*link, L"questlog", L"");
    link->AddChild(kvquestlog::TextMarkup(kQuestLogTitleText).release());
    auto bold = Element(L"b");
    bold->AddChild(link.release());
    page.AddChild(LeftParagraph(std::move(bold)).release());
    events->SetQuestTrackerMarkup(page);
    m_changed = false;
}

void KVQuestManager::UpdateTrackerFrame(float frameMs) {
    KVWorldEvents* events = TrackerEventsOf(m_world);
    KVWorldEvents::QuestTrackerFrame frame;
    if (!events || !events->GetQuestTrackerFrame(frame)) return;
    if (m_objectives.Empty()) {
        events->HideQuestTracker();
        return;
    }
    const float visibleHeight = std::min(frame.size.y, frame.screenHeight);
    const bool hovered =
        frame.cursor.x > 0.0f && frame.cursor.x < frame.size.x && frame.cursor.y > 0.0f && frame.cursor.y < visibleHeight;
    const float step = frameMs / 1000.0f;
    const float opacity = hovered ? std::min(frame.backgroundOpacity + 2.0f * step, 1.0f)
                                  : std::max(frame.backgroundOpacity - step, 0.0f);
    events->ShowQuestTracker(RV3Vector(frame.position.x - kBackgroundMargin, frame.position.y - kBackgroundMargin),
                             RV3Vector(frame.size.x + 2.0f * kBackgroundMargin, visibleHeight + 2.0f * kBackgroundMargin),
                             opacity);
}
