/*
 * Builds the small markup trees from which quest texts are put together. Each builder returns a
 * new tree owned by the caller, and what is absent comes back as a nameless empty tree, not as
 * null, so callers can add the result as a child without a test.
 */
#include "game/quests/KVQuestLogMarkup.h"

#include <ostream>

#include "game/KVLanguageModule.h"
#include "game/factions/KVEntityFaction.h"
#include "game/factions/KVEntityFactionType.h"
#include "game/quests/KVQuestObjective.h"
#include "game/quests/KVQuestTask.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldFactions.h"
#include "platform/DebugOutput.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/script/RV3ScriptManager.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLElement.h"
#include "rv3/xml/RV3XMLTree.h"

namespace kvquestlog {

std::unique_ptr<RV3XMLTree> TextMarkup(int32_t index) {
    auto markup = std::make_unique<RV3XMLTree>();
    // Index 0 never reaches the language table.
    if (index != 0)
        RV3XMLElement::Parse(*markup, LanguageEntryText(GetLanguage(kLanguageKV).GetString(static_cast<uint32_t>(index))));
    return markup;
}

std::unique_ptr<RV3XMLTree> Element(const wchar_t* name) {
    auto element = std::make_unique<RV3XMLTree>();
    element->SetName(name);
    return element;
}

void Set(RV3XMLTree& element, const wchar_t* attribute, const std::wstring& value) {
    element.SetAttribute(attribute, new RV3XMLCData(value));
}

std::unique_ptr<RV3XMLTree> Nothing() { return std::make_unique<RV3XMLTree>(); }

std::unique_ptr<RV3XMLTree> Emblem(const KVWorldContext* world) {
    const KVEntityFaction* player = world ? world->Factions().GetFaction(world->Factions().GetPlayerFactionIndex()) : nullptr;
    // A faction without a type has no shield sprite to name, so it counts as no emblem too.
    if (!player || !player->GetType()) return Nothing();
    auto image = Element(L"img");
    Set(*image, L"src", player->GetType()->GetShieldSpriteName());
    return image;
}

std::unique_ptr<RV3XMLTree> QuestLogLink(const KVQuestObjective& objective, const KVQuestTask* task) {
    auto link = Element(L"a");
    // Objective "harvest" with task "wood" gives "harvest.wood"; without a task it is just
    // "harvest".
    Set(*link, L"questlog", task ? objective.name + L"." + task->name : objective.name);
    link->AddChild(TextMarkup(task ? task->title : objective.title).release());
    return link;
}

void Report(RV3App* app, const std::wstring& path, const std::wstring& error) {
    // The log stream takes the wide line as it is; without an application the line is converted to
    // UTF-8 and brings its own line end.
    const std::wstring line = L"Quest '" + path + L"': " + error;
    if (app)
        app->GetScriptManager().GetLog() << line << std::endl;
    else
        plat::DebugOutput(ToUTF8(line) + "\n");
}

}  // namespace kvquestlog
