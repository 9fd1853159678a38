/*
 * Gives the subtask kinds their shared world lookups, where a failed name lookup ends in an
 * exception carrying a localized text rather than in a null result.
 */
#include "game/quests/KVQuestSubTaskLookups.h"

#include <algorithm>
#include <locale>
#include <sstream>

#include "game/KVLanguageModule.h"
#include "game/factions/KVEntityFaction.h"
#include "game/factions/KVFactionTable.h"
#include "game/world/KVCmdObject.h"
#include "game/world/KVObjectWatcher.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldFactions.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"

namespace kvquests {

// The classic locale keeps the decimal point and leaves out digit grouping on every system. Large
// values turn to exponent form: 1234567 gives 1.23457e+06.
std::wstring FloatText(float value) {
    std::wostringstream out;
    out.imbue(std::locale::classic());
    out << value;
    return out.str();
}

void RaiseNamed(int32_t text, const std::string& name) {
    std::wstring message = LanguageEntryText(GetLanguage(kLanguageKV).GetString(static_cast<uint32_t>(text)));
    ReplaceAll(message, L"%NAME%", ToWide(name));
    RV3_THROW(RV3Exception, message, "KVQuestSubTask");
}

bool EqualIgnoringCase(const std::string& a, const std::string& b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    // The size test must come first, since std::equal reads as many characters from b as a has.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

KVEntityFaction& FactionNamed(KVWorldContext& world, const std::string& name) {
    KVEntityFaction* faction = world.Factions().GetFactionTable().FindFactionByName(name);
    // RaiseNamed does not return, so the dereference below never meets a null.
    if (!faction) RaiseNamed(kFactionNotFoundText, name);
    return *faction;
}

bool IsPlayerOwned(const KVWorldContext& world, const KVCmdObject& object) {
    return world.Factions().IsPlayerFaction(object.GetFactionIndex());
}

std::string FactionName(const KVCmdObject& object) {
    const KVEntityFaction* faction = object.GetFaction();
    return faction ? faction->GetTypeName() : std::string();
}

// Compares pointers only and never dereferences the watcher. Remaining entries keep their order,
// and a list without the watcher stays as it was.
void Withdraw(std::vector<KVObjectWatcher*>& watchers, const KVObjectWatcher* watcher) {
    watchers.erase(std::remove(watchers.begin(), watchers.end(), watcher), watchers.end());
}

}  // namespace kvquests
