#include "game/session/KVScenarioCheck.h"

#include <algorithm>

#include "game/brigades/KVBrigade.h"
#include "game/map/KVMapRegion.h"
#include "game/session/KVGame.h"
#include "game/session/KVGameScenario.h"
#include "game/session/KVScenarioIncludes.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/script/RV3ScriptManager.h"
#include "rv3/types/RV3Serializer.h"
#include "rv3/types/RV3XMLChildIterator.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

// Elements whose reading creates command objects; their "id" is the object's.
const wchar_t* const kCreatingElements[] = {L"brigade", L"traderoute"};

[[noreturn]] void Refuse(const std::wstring& message) { RV3_THROW(RV3Exception, message, "KVGame"); }

bool IsMapId(uint32_t id) { return (id & 0xFFFF0000u) == 0; }

bool HasAttribute(const RV3XMLTree& element, const wchar_t* name) {
    return element.GetAttributes().find(std::wstring(name)) != element.GetAttributes().end();
}

}  // namespace

KVScenarioCheck::KVScenarioCheck(KVGame& game, KVScenarioIncludes& includes) : m_game(game), m_includes(includes) {}

void KVScenarioCheck::Check(const RV3XMLTree& scenario) {
    CheckDocument(scenario);
    CheckReferences();
}

// In the reader's order: the version, the includes, then the document's own items.
void KVScenarioCheck::CheckDocument(const RV3XMLTree& document) {
    // The reader's own version step, so that both refuse alike; it changes nothing.
    KVScenarioContext context{m_game, m_includes.GetDepth() > 0, nullptr};
    FindScenarioItem(L"vermajor")->read(context, document);
    CheckIncludes(document);
    for (const RV3XMLElement* child : document.GetChildren())
        if (const RV3XMLTree* element = child->AsTree()) CheckElement(*element);
}

// A refusal inside an included document names the file it is in.
void KVScenarioCheck::CheckIncludes(const RV3XMLTree& document) {
    for (RV3XMLChildIterator it(L"include", document); !it.AtEnd(); it.Next()) {
        std::wstring file;
        MakeBoundSerializer(&file).ReadAttributeNotify(L"file", *it.Current().AsTree());
        KVScenarioIncludes::Scope included(m_includes, file);
        try {
            CheckDocument(included.Tree());
        } catch (const KVScenarioLoadRecoverableException&) {
            throw;
        } catch (const RV3Exception& error) {
            std::wstring text = KVScenarioIncludes::RefusalText(file, error.WideMessage());
            RV3_THROW(KVScenarioLoadRecoverableException, text, "KVGame");
        }
    }
}

void KVScenarioCheck::CheckElement(const RV3XMLTree& element) {
    const std::wstring& name = element.GetName();
    if (name == L"region") CheckRegion(element);
    else if (name == L"city") CheckCity(element);
    else if (name == L"quickselect") CheckQuickSelect(element);
    else if (name == L"scriptmanager") CheckScripts(element);
    else if (name == L"playerfaction") {
        std::string faction;
        MakeBoundSerializer(&faction).ReadXMLNotify(element);
        m_playerFactions.push_back(faction);
    }
    // Ids are looked at first: their message says more than that of a row
    // that cannot be read yet.
    if (const KVScenarioItem* item = FindScenarioItem(name); item && !item->built)
        Refuse(L"\"" + name + L"\" cannot be loaded by this version: the game has no objects of its kind yet.");
    if (std::find(std::begin(kCreatingElements), std::end(kCreatingElements), name) != std::end(kCreatingElements) &&
        HasAttribute(element, L"id")) {
        uint32_t id = 0;
        MakeBoundSerializer(&id).ReadAttributeNotify(L"id", element);
        m_createdIds.insert(id);
    }
}

// Region ids are taken exactly, as the reader takes them: the nearest
// region would uncover the fog of one the player never saw.
void KVScenarioCheck::CheckRegion(const RV3XMLTree& element) const {
    if (RV3XMLChildIterator(L"id", element).AtEnd()) Refuse(L"\"region\" has no id.");
    KVMapRegion read;
    MakeBoundSerializer(&read).ReadXMLNotify(element);
    if (!m_game.FindMapRegionById(read.m_id))
        Refuse(FormatWString(L"\"region\" names region %d, which is not a region of the map.", read.m_id));
}

// Cities come only from the map; a document updates them.
void KVScenarioCheck::CheckCity(const RV3XMLTree& element) const {
    if (!HasAttribute(element, L"id")) Refuse(L"\"city\" has no id.");
    uint32_t id = 0;
    MakeBoundSerializer(&id).ReadAttributeNotify(L"id", element);
    if (!IsMapId(id) || !m_game.GetCities().FindById(id).IsValid())
        Refuse(FormatWString(L"\"city\" names city %u, which is not a city of the map.", id));
}

void KVScenarioCheck::CheckQuickSelect(const RV3XMLTree& element) {
    uint32_t slot = 0;
    MakeBoundSerializer(&slot).ReadAttributeNotify(L"slot", element);
    if (slot >= KVGame::kSelectGroupCount)
        Refuse(FormatWString(L"\"quickselect\" names slot %u; the slots run from 0 to %u.", slot,
                             KVGame::kSelectGroupCount - 1));
    for (RV3XMLChildIterator it(L"obj", element); !it.AtEnd(); it.Next()) {
        uint32_t id = 0;
        MakeBoundSerializer(&id).ReadXMLNotify(*it.Current().AsTree());
        m_cmdObjects.push_back({element.GetName(), slot, id});
    }
}

// Reading the scripts erases the running ones first: a list that could not
// all run is refused before anything is changed.
void KVScenarioCheck::CheckScripts(const RV3XMLTree& element) const {
    std::size_t scripts = 0;
    for (RV3XMLChildIterator it(L"script", element); !it.AtEnd(); it.Next()) ++scripts;
    RV3ScriptManager::RequireRoomForSavedScripts(scripts);
}

void KVScenarioCheck::CheckReferences() const {
    for (const Reference& reference : m_cmdObjects)
        if (!IsMapCmdObject(reference.id) && !m_createdIds.contains(reference.id))
            Refuse(FormatWString(
                L"\"%ls\" (slot %u) names object %u, which is not a command object of the map or of the document.",
                reference.element.c_str(), reference.slot, reference.id));
    // Clearing the session takes every faction away, so the player's must be
    // one the documents create. No "faction" element can be read yet (the
    // element itself is refused), so no name can be found among them.
    for (const std::string& faction : m_playerFactions)
        Refuse(L"\"playerfaction\" names faction '" + ToWide(faction) + L"', which is not a faction of the document.");
}

// What clearing the session to its map keeps: a siege's stand-in brigade
// but no other, no trade route, and of the indexed kinds only what the map
// placed (an ID below 0x10000).
bool KVScenarioCheck::IsMapCmdObject(uint32_t id) const {
    if (!m_game.FindCmdObject(id).IsValid()) return false;
    if (const KVBrigade* brigade = m_game.GetBrigadeById(id)) return brigade->LeadsSiege();
    if (m_game.TrackTradeRouteById(id).IsValid()) return false;
    const bool indexed = m_game.GetCities().FindById(id).IsValid() || m_game.GetBuildings().FindById(id).IsValid() ||
                         m_game.GetCargoPileIndex().FindById(id).IsValid();
    return !indexed || IsMapId(id);
}
