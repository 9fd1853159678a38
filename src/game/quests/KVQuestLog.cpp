// The quest log's markup: an objective's entry in the quest window's list,
// the encyclopedia's list of critical tasks, and the message-log news of an
// objective discovered or an objective or task completed. Each call builds
// its tree afresh from the objectives, their tasks and the saved records.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/quests/KVQuestLogMarkup.h"
#include "game/quests/KVQuestManager.h"
#include "game/quests/KVQuestObjective.h"
#include "game/quests/KVQuestReward.h"
#include "game/quests/KVQuestTask.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldEvents.h"
#include "game/world/KVWorldMessages.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

using kvquestlog::Element;
using kvquestlog::Set;

// Game texts of the two messages; each must hold an element of "id" "objectivelink", the
// complete message one of "id" "rewardlist" for a task's rewards.
constexpr int32_t kCompleteMessageText = 1334;
constexpr int32_t kDiscoveredMessageText = 1335;
// Interface sounds of the messages and of each reward line.
constexpr int32_t kNewsSound = 3;
constexpr int32_t kCompleteSound = 6;

constexpr wchar_t kNoBreakSpace[] = L"\u00A0";

// The image of a sprite, drawn as its lit form while the pointer is over the enclosing link.
std::unique_ptr<RV3XMLTree> Image(const wchar_t* sprite, const wchar_t* lit) {
    auto image = Element(L"img");
    Set(*image, L"src", sprite);
    if (lit) Set(*image, L"oversrc", lit);
    return image;
}

std::unique_ptr<RV3XMLTree> Wrapped(const wchar_t* name, std::unique_ptr<RV3XMLTree> content) {
    auto element = Element(name);
    element->AddChild(content.release());
    return element;
}

// The three groups the entry lists a task in, in that order; a complete task the player never
// learnt of stands in none.
enum class TaskGroup { Open, Hidden, Done, None };

TaskGroup GroupOf(const KVQuestTask& task) {
    const bool complete = task.IsComplete(), discovered = task.IsDiscovered();
    if (!complete) return discovered ? TaskGroup::Open : TaskGroup::Hidden;
    return discovered ? TaskGroup::Done : TaskGroup::None;
}

std::unique_ptr<RV3XMLTree> TaskParagraph(const KVQuestObjective& objective, const KVQuestTask& task, TaskGroup group,
                                          const KVWorldContext* world) {
    auto paragraph = Element(L"p");
    paragraph->AddChild(new RV3XMLCData(L"\u00A0\u00A0\u00A0"));
    if (group == TaskGroup::Open) {
        auto box = Element(L"a");
        Set(*box, L"tracker", L"");
        Set(*box, L"obj", objective.name);
        Set(*box, L"task", task.name);
        Set(*box, L"underline", L"false");
        box->AddChild(task.IsTracked() ? Image(L"checked", L"checkedlit").release()
                                       : Image(L"unchecked", L"uncheckedlit").release());
        paragraph->AddChild(box.release());
    } else {
        paragraph->AddChild(Image(L"blankbox", nullptr).release());
    }
    paragraph->AddChild(new RV3XMLCData(kNoBreakSpace));
    paragraph->AddChild((task.critical ? kvquestlog::Emblem(world) : kvquestlog::Nothing()).release());
    auto link = Element(L"a");
    Set(*link, L"up", group == TaskGroup::Hidden ? L"#666" : L"#bbb");
    Set(*link, L"over", L"#fff");
    Set(*link, L"id", task.name);
    Set(*link, L"obj", objective.name);
    Set(*link, L"task", task.name);
    link->AddChild(kvquestlog::TextMarkup(task.title).release());
    if (group == TaskGroup::Hidden) {
        auto font = Element(L"font");
        Set(*font, L"color", L"#666");
        font->AddChild(link.release());
        paragraph->AddChild(font.release());
    } else if (group == TaskGroup::Done) {
        paragraph->AddChild(Wrapped(L"s", std::move(link)).release());
    } else {
        paragraph->AddChild(link.release());
    }
    return paragraph;
}

KVWorldEvents* EventsOf(const KVWorldContext* world) {
    return world ? world->Messages().GetWorldEvents() : nullptr;
}

// The template's "objectivelink" element gets the link of the objective or task.
std::unique_ptr<RV3XMLTree> Message(int32_t text, const KVQuestObjective& objective, const KVQuestTask* task) {
    std::unique_ptr<RV3XMLTree> message = kvquestlog::TextMarkup(text);
    if (RV3XMLTree* at = message->FindChildById(L"objectivelink", true))
        at->AddChild(kvquestlog::QuestLogLink(objective, task).release());
    return message;
}

}  // namespace

std::unique_ptr<RV3XMLTree> KVQuestObjective::BuildQuestListEntry() {
    auto entry = std::make_unique<RV3XMLTree>();
    auto paragraph = Element(L"p");

    auto control = Element(L"a");
    Set(*control, L"id", name);
    Set(*control, L"obj", name);
    Set(*control, L"expand", L"");
    Set(*control, L"underline", L"false");
    control->AddChild(expanded ? Image(L"minus", L"minuslit").release() : Image(L"plus", L"pluslit").release());
    paragraph->AddChild(control.release());

    paragraph->AddChild((hasCriticalTask ? kvquestlog::Emblem(GetWorld()) : kvquestlog::Nothing()).release());

    auto link = Element(L"a");
    Set(*link, L"up", L"#fa0");
    Set(*link, L"over", L"#fff");
    Set(*link, L"id", name);
    Set(*link, L"obj", name);
    auto title = IsComplete() ? Element(L"s") : std::make_unique<RV3XMLTree>();
    title->AddChild(kvquestlog::TextMarkup(this->title).release());
    link->AddChild(title.release());
    paragraph->AddChild(link.release());
    entry->AddChild(paragraph.release());

    if (!expanded) return entry;
    for (const TaskGroup group : {TaskGroup::Open, TaskGroup::Hidden, TaskGroup::Done})
        for (const std::unique_ptr<KVQuestTask>& task : tasks)
            if (GroupOf(*task) == group) entry->AddChild(TaskParagraph(*this, *task, group, GetWorld()).release());
    return entry;
}

std::unique_ptr<RV3XMLTree> KVQuestManager::BuildCriticalTaskList() {
    auto list = std::make_unique<RV3XMLTree>();
    for (KVQuestObjective& objective : m_objectives)
        for (const std::unique_ptr<KVQuestTask>& task : objective.tasks) {
            if (!task->critical) continue;
            auto paragraph = Element(L"p");
            paragraph->AddChild(kvquestlog::Emblem(m_world).release());
            auto holder = task->IsComplete() ? Element(L"s") : std::make_unique<RV3XMLTree>();
            holder->AddChild(kvquestlog::QuestLogLink(objective, task.get()).release());
            paragraph->AddChild(holder.release());
            list->AddChild(paragraph.release());
        }
    return list;
}

void KVQuestManager::PostDiscoveredMessage(KVQuestObjective& objective, KVQuestTask* task) {
    KVWorldEvents* events = EventsOf(m_world);
    if (!events) return;
    events->AddLogMessage(Message(kDiscoveredMessageText, objective, task), kNewsSound);
}

void KVQuestManager::PostCompleteMessage(KVQuestObjective& objective, KVQuestTask* task) {
    KVWorldEvents* events = EventsOf(m_world);
    if (!events) return;
    std::unique_ptr<RV3XMLTree> message = Message(kCompleteMessageText, objective, task);
    // The reward lines join the message's list one by one as the log shows them.
    std::vector<std::unique_ptr<RV3XMLTree>> lines;
    if (RV3XMLTree* rewards = task ? message->FindChildById(L"rewardlist", true) : nullptr) {
        auto list = Element(L"ul");
        Set(*list, L"marker", L"-");
        Set(*list, L"id", L"continue");
        rewards->AddChild(list.release());
        for (const std::shared_ptr<KVQuestReward>& reward : task->rewards)
            lines.push_back(Wrapped(L"li", reward->BuildCompleteText(*task)));
    }
    events->AddLogMessage(std::move(message), kCompleteSound);
    for (std::unique_ptr<RV3XMLTree>& line : lines) events->AddContinuedLogMessage(std::move(line), kNewsSound);
}
