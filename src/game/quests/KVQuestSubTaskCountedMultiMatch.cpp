/*
 * Counts brigades that match a subtask's tags, factions and types, and saves and loads those
 * targets. An event enters through ConsiderObject or ConsiderBrigade, which check that the subtask
 * may count at all; Consider then tests the object and walks down through its contents, and
 * Matches decides on a single brigade. Faction names go through a KVQuestFactionLookup that is
 * passed along the whole walk and emptied after a completion. The count itself lives in the
 * attached record, while the position of the last match stays in the subtask for its macros.
 */
#include "game/quests/KVQuestSubTaskCountedMultiMatch.h"

#include <algorithm>
#include <exception>
#include <locale>
#include <sstream>
#include <string>

#include "game/KVLanguageModule.h"
#include "game/brigades/KVBrigade.h"
#include "game/factions/KVEntityFaction.h"
#include "game/quests/KVQuestSubTaskData.h"
#include "game/quests/KVQuestTask.h"
#include "game/world/KVCmdObject.h"
#include "game/world/KVSavedFields.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldFactions.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/types/RV3BoundSerializer.h"
#include "rv3/types/RV3SznContainer.h"

template class RV3BoundSerializerBase<KVQuestSubTaskCountedMultiMatch>;

namespace {

// Game texts of the element's errors.
constexpr uint32_t kNoTargetsText = 5376;
constexpr uint32_t kSubTaskErrorText = 5421;

// Folds only A to Z, so the result does not depend on the locale. The sizes are compared first
// because std::equal would otherwise read past the end of a shorter b.
bool EqualIgnoringCase(const std::string& a, const std::string& b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

// An empty list gives false, so a caller for whom an empty list means "no restriction" has to test
// for that itself.
bool AnyEqualIgnoringCase(const std::vector<std::string>& items, const std::string& text) {
    return std::any_of(items.begin(), items.end(), [&](const std::string& item) { return EqualIgnoringCase(item, text); });
}

// The classic locale keeps the point as decimal mark and adds no digit grouping. The stream's
// default precision gives six significant digits: 1234.567 becomes "1234.57".
std::wstring FloatText(float value) {
    std::wostringstream out;
    out.imbue(std::locale::classic());
    out << value;
    return out.str();
}

std::wstring GameText(uint32_t index) { return LanguageEntryText(GetLanguage(kLanguageKV).GetString(index)); }

// Runs work; any standard error comes back as game text 5421 naming the subtask.
template <class Work>
void WithinSubTaskError(const KVQuestSubTaskCountedMultiMatch& subtask, Work&& work) {
    try {
        work();
    } catch (const std::exception& error) {
        // The name goes in before the error, so a "%NAME%" that happens to stand in the error text
        // is left as it is.
        std::wstring message = GameText(kSubTaskErrorText);
        ReplaceAll(message, L"%NAME%", subtask.name);
        ReplaceAll(message, L"%ERROR%", ToWide(error.what()));
        RV3_THROW(RV3Exception, message, "KVQuestSubTask");
    }
}

// Calls visit(key, bound field) for the family's own fields, in element order.
template <class Visit>
void ForEachOwnField(KVQuestSubTaskCountedMultiMatch& subtask, Visit&& visit) {
    visit(L"allowincontainer", MakeBoundSerializer(&subtask.allowincontainer, false));
    // The wrappers only point at the subtask's lists and die with this call, so visit has to use a
    // field at once and not keep it.
    RV3SznContainer tags(&subtask.targettag), factions(&subtask.targetfaction), natives(&subtask.nativefaction),
        types(&subtask.targettype);
    visit(L"targettag", MakeBoundSerializer(&tags));
    visit(L"targetfaction", MakeBoundSerializer(&factions));
    visit(L"nativefaction", MakeBoundSerializer(&natives));
    visit(L"targettype", MakeBoundSerializer(&types));
}

}  // namespace

void KVQuestSubTaskCountedMultiMatch::Evaluate() {
    // Matches nothing again: counting happens only when an object is considered.
    if (IsLive()) Complete();
}

std::wstring KVQuestSubTaskCountedMultiMatch::ExpandMacros(const std::wstring& text) const {
    std::wstring expanded = text;
    ReplaceAll(expanded, L"%LASTMATCHX%", FloatText(lastMatchX));
    ReplaceAll(expanded, L"%LASTMATCHY%", FloatText(lastMatchY));
    return expanded;
}

int32_t KVQuestFactionLookup::Find(const std::vector<KVEntityFaction*>& factions, const std::string& name) {
    // The cache is tied to the address of the list, not to its content. A change inside the same
    // list goes unnoticed here, which is why Consider calls Forget after a completion.
    if (m_factions != &factions) {
        m_found.clear();
        m_factions = &factions;
    }
    for (const auto& [found, index] : m_found)
        if (EqualIgnoringCase(found, name)) return index;
    // The index is the position in the list, empty slots included, because Matches compares it
    // with the faction index a brigade reports.
    for (std::size_t i = 0; i < factions.size(); ++i)
        if (factions[i] && EqualIgnoringCase(factions[i]->GetTypeName(), name)) {
            m_found.emplace_back(name, static_cast<int32_t>(i));
            return static_cast<int32_t>(i);
        }
    RV3_THROW(RV3Exception, "Error considering multi-match subtask. Faction not found: " + name, "KVQuestSubTask");
}

void KVQuestSubTaskCountedMultiMatch::ConsiderObject(KVCmdObject& object) {
    // Counts() is null until a record is linked, and Consider uses it unchecked, so this test has
    // to come first.
    if (!Counts() || !IsLive() || !RequirementsMet()) return;
    KVQuestFactionLookup factions;
    // An object that is no brigade is passed as null: it is not counted itself, but its contents
    // are still walked.
    Consider(object, dynamic_cast<KVBrigade*>(&object), 0, factions);
}

void KVQuestSubTaskCountedMultiMatch::ConsiderBrigade(KVBrigade& brigade, KVQuestFactionLookup& factions) {
    if (!Counts() || !IsLive() || !RequirementsMet()) return;
    Consider(brigade, &brigade, 0, factions);
}

void KVQuestSubTaskCountedMultiMatch::Consider(KVCmdObject& object, KVBrigade* brigade, int depth,
                                               KVQuestFactionLookup& factions) {
    // Contents nest a few deep; the bound keeps a looped chain from recursing for ever.
    if (depth > KVCmdObject::kMaxContainerDepth) return;
    // The total is read again for each object of the walk. With numtotal 3 and 2 counted, a
    // container with two matching brigades adds only the first, and Matches is not run for the
    // second.
    if (brigade && Counts()->numcompleted < numtotal && Matches(*brigade, factions)) {
        const KVCmdObject* outermost = brigade->GetOutermostContainer();
        // Unless containers are allowed, the outermost container must exist and be a brigade, so a
        // brigade carried by another brigade still counts while one inside a city does not.
        if (allowincontainer || (outermost && outermost->IsKindOf(KVWorldObject::kTypeBrigade))) {
            // Stored before Complete, so that text expanded during the completion already shows
            // this brigade's position.
            const RV3Vector at = brigade->GetPosition();
            lastMatchX = at.x;
            lastMatchY = at.y;
            ++Counts()->numcompleted;
            Complete();
            if (!task->IsComplete()) task->Activate(true);
            // What the completion set going may have changed the factions.
            factions.Forget();
        }
    }
    // A copy: a completion may change what the object holds.
    const std::list<KVCmdObject::Ref> contents = object.GetContents();
    // Validity is tested as each item is reached, since the completion of an earlier one may have
    // removed it.
    for (const KVCmdObject::Ref& content : contents)
        if (content.IsValid()) Consider(*content, dynamic_cast<KVBrigade*>(content.Get()), depth + 1, factions);
}

bool KVQuestSubTaskCountedMultiMatch::Matches(const KVBrigade& brigade, KVQuestFactionLookup& factions) const {
    // A tag match is enough alone; faction and type are not looked at.
    if (AnyEqualIgnoringCase(targettag, brigade.GetScriptTag())) return true;
    // Without this line a subtask that lists only tags would match every brigade, as empty faction
    // and type lists both count as satisfied below.
    if (targetfaction.empty() && nativefaction.empty() && targettype.empty()) return false;
    bool faction = targetfaction.empty() && nativefaction.empty();
    const bool type = targettype.empty() || AnyEqualIgnoringCase(targettype, brigade.GetTypeKey());
    // Every name is looked up even when the type already failed: a name that
    // finds no faction is an error of the data, whatever the brigade.
    const auto find = [&](const std::string& name) { return factions.Find(World().Factions().GetFactions(), name); };
    // One hit in either faction list is enough. This list is held against the controlling faction,
    // the next against the brigade's own, so a captured brigade can match through either.
    for (const std::string& factionName : targetfaction) {
        if (find(factionName) == brigade.GetFactionIndex()) {
            faction = true;
            break;
        }
    }
    for (const std::string& factionName : nativefaction) {
        if (find(factionName) == brigade.GetOwnFactionIndex()) {
            faction = true;
            break;
        }
    }
    return faction && type;
}

void RV3BoundSerializer<KVQuestSubTaskCountedMultiMatch>::WriteXML(RV3XMLTree& tree) {
    KVQuestSubTaskCountedMultiMatch& subtask = *m_value;
    WithinSubTaskError(subtask, [&] {
        // The counted part comes first, which puts this family's fields after it in the element.
        RV3Serializer<KVQuestSubTaskCounted>().Bind(&subtask).WriteXMLNotify(tree);
        KVSavedFields saved(tree);
        ForEachOwnField(subtask, [&](const wchar_t* key, auto&& field) { saved.Through(key, field); });
    });
}

void RV3BoundSerializer<KVQuestSubTaskCountedMultiMatch>::ReadXML(const RV3XMLTree& tree) {
    KVQuestSubTaskCountedMultiMatch& subtask = *m_value;
    WithinSubTaskError(subtask, [&] {
        RV3Serializer<KVQuestSubTaskCounted>().Bind(&subtask).ReadXMLNotify(tree);
        KVSavedFields saved(tree);
        ForEachOwnField(subtask, [&](const wchar_t* key, auto&& field) { saved.Through(key, field); });
        // Checked once all lists are read. A type alone is not enough, and raising inside the
        // lambda wraps this error with the subtask's name too.
        if (subtask.targettag.empty() && subtask.targetfaction.empty() && subtask.nativefaction.empty())
            RV3_THROW(RV3Exception, GameText(kNoTargetsText), "KVQuestSubTask");
    });
}
