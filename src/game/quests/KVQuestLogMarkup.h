#pragma once
// The pieces of markup the quest log, its messages and the tracker share: a
// game text read as markup, the player faction's emblem and the quest-log
// link, an "a" whose "questlog" names an objective ("objective") or a task
// ("objective.task") and which holds its title. A page's link handler opens
// the quest window at what the link names.

#include <cstdint>
#include <memory>
#include <string>

class KVQuestObjective;
class KVQuestTask;
class KVWorldContext;
class RV3App;
class RV3XMLTree;

namespace kvquestlog {

// The game text's markup as the content of a new element with an empty name;
// the element is empty for text 0 (none). A malformed text raises.
std::unique_ptr<RV3XMLTree> TextMarkup(int32_t index);
// An "img" of the player faction's emblem; an empty element with an empty
// name without a session or a player faction.
std::unique_ptr<RV3XMLTree> Emblem(const KVWorldContext* world);
// An empty element with an empty name: what stands where no emblem is shown.
std::unique_ptr<RV3XMLTree> Nothing();
// The quest-log link of the objective, or of its task when one is given,
// holding that one's title.
std::unique_ptr<RV3XMLTree> QuestLogLink(const KVQuestObjective& objective, const KVQuestTask* task);
// A new element of that name; the attributes are set afterwards.
std::unique_ptr<RV3XMLTree> Element(const wchar_t* name);
// Sets the attribute to the text.
void Set(RV3XMLTree& element, const wchar_t* attribute, const std::wstring& value);
// Writes one console line naming the quest and the error: the quest log and
// the tracker go on without what failed.
void Report(RV3App* app, const std::wstring& path, const std::wstring& error);

}  // namespace kvquestlog
