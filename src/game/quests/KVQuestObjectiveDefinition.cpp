/*
 * Moves an objective between memory and its two XML sources: the definition file and the quest
 * section's element that names it. VisitHead, VisitBody and VisitSaved each list their fields once
 * for both directions, and the KVSavedFields they are given decides whether they read or write.
 * ReadXML takes the path from the element, loads the file, then fills the objective from both
 * trees; a standard exception on the way leaves as one objective error. WriteXML stores just the
 * path and the element's own fields, while WriteDefinition writes the file's fields.
 */
#include <exception>
#include <memory>
#include <sstream>
#include <string>

#include "game/KVLanguageModule.h"
#include "game/quests/KVQuestObjective.h"
#include "game/quests/KVQuestRewardSupport.h"
#include "game/world/KVSavedFields.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldGround.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/types/RV3BoundSerializer.h"
#include "rv3/types/RV3BoundSerializerVector.h"
#include "rv3/types/RV3ElementTrail.h"
#include "rv3/types/RV3SznContainer.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLTree.h"

// Pairs with the header's extern template declaration, which keeps other sources from
// instantiating the class themselves and so relies on this one instantiation.
template class RV3BoundSerializerBase<KVQuestObjective>;

// Named, not anonymous: the unity build joins this file with others.
namespace kvobjectivedefinition {

constexpr uint32_t kObjectiveErrorText = 5400;
constexpr uint32_t kErrorInFileText = 5;  // of the engine's XML texts
constexpr uint32_t kPositionCells = 8;

using kvquests::BindTextName;

// The error text goes in last, so a "%NAME%" that happens to stand inside it is left as it is. The
// name is whatever the objective holds at the time of the failure.
[[noreturn]] void RaiseObjectiveError(const KVQuestObjective& objective, const std::exception& error) {
    std::wstring message = LanguageEntryText(GetLanguage(kLanguageKV).GetString(kObjectiveErrorText));
    ReplaceAll(message, L"%NAME%", objective.name);
    ReplaceAll(message, L"%ERROR%", ToWide(error.what()));
    RV3_THROW(RV3Exception, message, "KVQuestObjective");
}

// The file, text or Fast Infoset, as a tree. Only a relative name inside the
// game's data folders is read: the file manager refuses any other, saying why.
RV3XMLTree LoadObjectiveFile(RV3FileManager* files, const std::wstring& path) {
    if (!files)
        RV3_THROW(RV3Exception, L"The objective file '" + path + L"' cannot be read: there are no data folders.",
                  "KVQuestObjective");
    // Read outside the try block, so a refusal by the file manager keeps its own message instead
    // of being wrapped as an XML error.
    const std::string bytes = files->ReadNamedFile(path);
    RV3XMLTree tree;
    try {
        // 1F 8B is the gzip signature. The size is checked first so that a file of one byte or
        // none is not indexed past its end, and the casts matter where char is signed: there 0x8B
        // would compare as -117 and never match.
        if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0x1F && static_cast<unsigned char>(bytes[1]) == 0x8B)
            RV3_THROW(RV3Exception, std::wstring(L"RV3 was not built with gzip support"), "RV3XMLElement");
        std::istringstream in(bytes);
        tree.Load(in);
    } catch (const std::exception& error) {
        // Adds the path to the parser's message. ReadXML catches the result and puts it into the
        // objective's own error text, so the player sees both the objective and the file.
        std::wstring message = LanguageEntryText(GetLanguage(kLanguageRV3X).GetString(kErrorInFileText));
        ReplaceAll(message, L"%FILE%", path);
        ReplaceAll(message, L"%ERROR%", ToWide(error.what()));
        RV3_THROW(RV3XMLException, message, "RV3XMLElement");
    }
    return tree;
}

// The definition file's fields before the tasks; reading starts the objective with no
// description and the origin as its place.
void VisitHead(KVSavedFields& file, KVQuestObjective& objective) {
    // Only for reading: the same function writes the fields, and a reset then would lose the
    // values about to be written.
    if (file.Reading()) {
        objective.position = RV3Vector(0.0f, 0.0f);
        objective.description = 0;
    }
    file.Always(L"name", objective.name);
    file.Through(L"title", BindTextName(objective.title));
    file.Through(L"description", BindTextName(objective.description, false));
}

// Replaces the tasks instead of adding to them; clearing destroys the earlier ones, so no pointer
// to them may be used afterwards. Exactly 1000 task elements are accepted, and the 1001st raises.
void ReadTasks(KVQuestObjective& objective, const RV3XMLTree& file) {
    objective.tasks.clear();
    for (const RV3XMLElement* child : file.GetChildren()) {
        const RV3XMLTree* element = child->AsTree();
        if (!element || element->GetName() != L"task") continue;
        // A campaign's objective holds a handful of tasks; a file of tens of thousands is no
        // campaign's and would keep the load going for minutes.
        if (objective.tasks.size() == KVQuestObjective::kMaxTasks)
            RV3_THROW(RV3Exception,
                      L"The objective file '" + objective.objectiveFile + L"' holds more than the " +
                          std::to_wstring(KVQuestObjective::kMaxTasks) + L" tasks an objective may have.",
                      "KVQuestObjective");
        auto task = std::make_unique<KVQuestTask>();
        // Set before the task is read, so that its reader already finds the application there.
        task->app = objective.app;
        RV3ElementTrail::Within(*element, [&] { RV3Serializer<KVQuestTask>().Bind(task.get()).ReadXMLNotify(*element); });
        // Added only once it has been read: if the reader throws, the unique_ptr frees the task
        // and the list holds no half-read one.
        objective.tasks.push_back(std::move(task));
    }
}

void WriteTasks(KVQuestObjective& objective, RV3XMLTree& file) {
    for (const std::unique_ptr<KVQuestTask>& task : objective.tasks) {
        auto* element = new RV3XMLTree();
        file.AddChild(element);
        RV3Serializer<KVQuestTask>().Bind(task.get()).WriteXMLNotify(*element);
        // Named after the task has written itself, so the element ends up as "task", the name
        // ReadTasks looks for, whatever the writer did to it.
        element->SetName(L"task");
    }
}

void VisitBody(KVSavedFields& file, KVQuestObjective& objective) {
    file.Always(L"pos", objective.position);
    file.Always(L"scriptinit", objective.scriptInit);
    file.Always(L"scriptcompleted", objective.scriptCompleted);
    if (file.Writing())
        WriteTasks(objective, file.Written());
    else
        ReadTasks(objective, file.Element());
    RV3SznContainer regions(&objective.discoverRegions);
    file.Always(L"discoverregion", regions);
}

// What the saved game's element holds besides the file's name.
void VisitSaved(KVSavedFields& element, KVQuestObjective& objective) {
    element.Through(L"completemessage", BindTextName(objective.completeMessage));
    element.Field(L"awardgold", objective.awardGold, 0);
}

}  // namespace kvobjectivedefinition

void KVQuestObjective::SetPosition(const RV3Vector& point) {
    position = point;
    // Cleared before the early return, so an objective moved without a world does not keep the
    // patch and cell of its former place.
    patch = nullptr;
    cell = 0;
    KVWorldContext* world = GetWorld();
    if (!world) return;
    uint32_t column = 0, row = 0;
    world->Ground().GetPatchCell(point.x, point.y, column, row, cell, kvobjectivedefinition::kPositionCells);
    patch = world->Ground().GetWorldPatch(column, row);
}

void KVQuestObjective::WriteDefinition(RV3XMLTree& file) {
    KVSavedFields fields(file);
    kvobjectivedefinition::VisitHead(fields, *this);
    kvobjectivedefinition::VisitBody(fields, *this);
}

RV3FileManager* RV3Serializer<KVQuestObjective>::GetFiles() const {
    if (m_files) return m_files;
    return m_app ? m_app->GetFileManager() : nullptr;
}

void RV3BoundSerializer<KVQuestObjective>::WriteXML(RV3XMLTree& tree) {
    KVQuestObjective& objective = *m_value;
    // The path must be the first data in the element, since FileName takes it from there. As CDATA
    // it can hold characters such as & without escaping.
    tree.AddChild(new RV3XMLCData(objective.objectiveFile));
    KVSavedFields fields(tree);
    kvobjectivedefinition::VisitSaved(fields, objective);
}

std::wstring RV3BoundSerializer<KVQuestObjective>::FileName(const RV3XMLTree& tree) {
    const RV3XMLDataAny* path = FirstData(tree);
    if (!path) return {};
    // Kept in a local because text is only a view of what it yields and is used up to the return.
    const RV3StringRef held = path->GetString();
    const std::wstring_view text = held.Get();
    constexpr std::wstring_view kSpace = L"\t\n\r ";
    const std::size_t first = text.find_first_not_of(kSpace);
    if (first == std::wstring_view::npos) return {};
    // Both ends are indexes of kept characters, hence the + 1: for a line break, two spaces,
    // "a.xml" and a line break, first is 3 and last is 7, giving 5 characters.
    return std::wstring(text.substr(first, text.find_last_not_of(kSpace) - first + 1));
}

void RV3BoundSerializer<KVQuestObjective>::ReadXML(const RV3XMLTree& tree) {
    namespace def = kvobjectivedefinition;
    KVQuestObjective& objective = *m_value;
    try {
        // The application and the path come first because ReadTasks hands the one to each task and
        // quotes the other in its error.
        objective.app = GetSerializer().GetApp();
        objective.objectiveFile = FileName(tree);
        if (objective.objectiveFile.empty())
            RV3_THROW(RV3Exception, std::wstring(L"The element names no objective file."), "KVQuestObjective");
        const RV3XMLTree file = def::LoadObjectiveFile(GetSerializer().GetFiles(), objective.objectiveFile);
        KVSavedFields definition(file);
        // The head is read before the rest so that a failure in the saved fields, the scripts or a
        // task can be reported with the objective's name.
        def::VisitHead(definition, objective);
        KVSavedFields saved(tree);
        def::VisitSaved(saved, objective);
        def::VisitBody(definition, objective);
    } catch (const std::exception& error) {
        def::RaiseObjectiveError(objective, error);
    }
}
