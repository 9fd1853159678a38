// A brigade's element of the scenario: written in the order it is read, each
// value left out at its default.

#include "game/brigades/KVBrigadeSaved.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "game/brigades/KVFormations.h"
#include "game/cities/KVCity.h"
#include "game/cities/KVEntityVilla.h"
#include "game/factions/KVEntityFaction.h"
#include "game/nav/KVPathRegion.h"
#include "game/nav/KVPressurePlate.h"
#include "game/nav/KVPressurePlateHandle.h"
#include "game/nav/KVPressurePlateManager.h"
#include "game/world/KVSavedFields.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldFactions.h"
#include "game/world/KVWorldGround.h"
#include "game/world/KVWorldObjects.h"
#include "rv3/2d/RV3PathSegmentSerializer.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityManagerServices.h"
#include "rv3/types/RV3BoundSerializerVector.h"
#include "rv3/types/RV3XMLChildIterator.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

using Subclass = KVBrigadeType::Subclass;

// How far from 1 the length of a saved facing may lie and still be taken as the game held it.
constexpr float kUnitFacingSlack = 1e-4f;

// The key name of a game string; index 0 is no string.
std::string KeyName(int32_t index) {
    if (index <= 0) return std::string();
    return GetLanguage(kLanguageKV).GetName(static_cast<uint32_t>(index));
}
// The index of a key name; the empty name is 0, and a name the table lacks
// raises the table's own error.
int32_t KeyIndex(const std::string& name) {
    if (name.empty()) return 0;
    return static_cast<int32_t>(GetLanguage(kLanguageKV).GetIndex(name));
}

bool HasFlag(const KVWorldObject& object, uint32_t flag) { return (object.GetFlags() & flag) != 0; }
void SetFlag(KVWorldObject& object, uint32_t flag, bool on) {
    object.SetFlags(on ? object.GetFlags() | flag : object.GetFlags() & ~flag);
}

}  // namespace

void KVBrigade::Save(RV3XMLTree& element) {
    std::string typeName = m_brigadeType ? m_brigadeType->GetTypeName() : std::string();
    MakeBoundSerializer(&typeName).WriteAttributeNotify(L"enttype", element);
    KVSavedFields fields(element);
    VisitSavedFields(fields);
}

void KVBrigade::Load(const RV3XMLTree& element) {
    KVSavedFields fields(element);
    VisitSavedFields(fields);
    SyncFacts();

    KVWorldContext* world = GetWorld();
    if (!m_dummy && !m_group.links.GetFormation(0) && !m_group.links.GetFormation(1) && !m_group.links.GetFormation(2) &&
        m_brigadeType)
        SetFormationType(m_brigadeType->GetDefaultFormation());
    if (m_captiveState != BrigadeCaptiveState::Routing && m_captiveState != BrigadeCaptiveState::Surrendered)
        if (KVEntityFaction* faction = world ? world->Factions().GetFaction(GetFactionIndex()) : nullptr)
            faction->AddObject(GetListRef());
    UpdateBuffs(0.0f);
    CountContents();
    if (!m_region) UpdateRegion();
    UpdateRegionNeighbours();
    UpdateContextOrderCodes();
    UpdateRegionAndVisibility();
    UpdateVisibility();
    UpdateSchedulerPriority();
}

// The element's order: each part's list in turn, the fields added since the first saved games last.
void KVBrigade::VisitSavedFields(KVSavedFields& fields) {
    KVCmdObject::VisitSavedFields(fields);
    VisitSavedIdentity(fields);
    VisitSavedRecord(fields);
    VisitSavedPlace(fields);
    VisitSavedStatus(fields);
    VisitSavedSupply(fields);
    VisitSavedFormations(fields);
    VisitSavedPath(fields);
    VisitSavedUnitAnswers(fields);
}

// Whether it is a dummy, its scripted and invulnerable flags, and its texts as key names.
void KVBrigade::VisitSavedIdentity(KVSavedFields& fields) {
    const KVBrigadeType::BuildValues noValues;
    const KVBrigadeType::BuildValues& values = m_brigadeType ? m_brigadeType->GetBuildValues() : noValues;
    fields.Field(L"dummy", m_dummy, false);
    for (const auto& [name, flag] : {std::pair{L"scripted", kFlagScripted}, std::pair{L"invulnerable", kFlagInvulnerable}}) {
        bool on = HasFlag(*this, flag);
        fields.Field(name, on, false);
        if (fields.Reading()) SetFlag(*this, flag, on);
    }
    const struct {
        const wchar_t* name;
        int32_t&       index;
        int32_t        fallback;
    } texts[] = {{L"name", m_name, ArticleText(values.article, 2)},
                 {L"tooltip", m_tooltip, ArticleText(values.article, 3)},
                 {L"pedia", m_pedia, static_cast<int32_t>(values.article)}};
    for (const auto& text : texts) {
        std::string key = fields.Writing() ? KeyName(text.index) : std::string();
        fields.Field(text.name, key, KeyName(text.fallback));
        if (fields.Reading()) text.index = KeyIndex(key);
    }
}

// Morale, experience and skills, which the brigade's condition lists.
void KVBrigade::VisitSavedRecord(KVSavedFields& fields) {
    const KVBrigadeType::BuildValues noValues;
    const KVBrigadeType::BuildValues& values = m_brigadeType ? m_brigadeType->GetBuildValues() : noValues;
    m_condition.VisitSavedFields(fields, {values.logistics, values.initiative, values.heroics, values.engineering});
}

// Where it stands: position, facing, region, the plates under it and its home. Reading puts it
// back into its region, on its plates and into its home's list.
void KVBrigade::VisitSavedPlace(KVSavedFields& fields) {
    KVWorldContext* world = GetWorld();
    const RV3XMLTree& element = fields.Element();
    fields.Always(L"pos", m_pos);
    if (fields.Reading()) {
        m_goal = m_centre = m_pos;
        NotePlaced();
    }
    fields.Always(L"dir", m_dir);
    if (fields.Reading()) {
        // A facing the game held and saved is of unit length to the float's last bits, and
        // dividing by its length again moves those bits: a loaded game would face a hair away
        // from the saved one. Only a facing written by hand ("1 1", "0 2") is made unit.
        if (const float length = std::sqrt(m_dir.x * m_dir.x + m_dir.y * m_dir.y);
            length > 0.0f && std::fabs(length - 1.0f) > kUnitFacingSlack)
            m_dir = RV3Vector(m_dir.x / length, m_dir.y / length);
        m_side = m_dir;
    }

    // Written against 0; read against the region it has, which an absent element keeps.
    uint32_t regionId = m_region ? static_cast<uint32_t>(m_region->GetId()) : 0u;
    fields.Field(L"region", regionId, fields.Writing() ? 0u : regionId);
    if (fields.Reading() && regionId != 0) {
        m_region = world ? world->Ground().GetRegionById(static_cast<int32_t>(regionId)) : nullptr;
        if (m_region) {
            if (!(m_region->GetFlags() & KVPathRegion::kCity)) m_region->AddBrigade(KVPathRegion::ObjectRef(m_selfRef));
            LeavePressurePlates();
            UpdateRegionNeighbours();
        }
    }

    if (fields.Writing()) KVPressurePlateManager::WriteStandingPlates(m_pressurePlates, fields.Written());
    else
        for (RV3XMLChildIterator it(L"pressureplate", element); !it.AtEnd(); it.Next()) {
            std::string plateName;
            MakeBoundSerializer(&plateName).ReadXMLNotify(*it.Current().AsTree());
            KVPressurePlateHandle* handle =
                world ? &world->Ground().GetPressurePlateManager().GetHandle(plateName) : nullptr;
            if (!handle || !handle->IsBound())
                RV3_THROW(RV3Exception,
                          "Pressure plate '" + plateName + "' not found while loading brigade '" +
                              std::to_string(GetID()) + "'.",
                          "KVBrigade");
            handle->GetPlate()->AddBrigade(*this);
        }

    // Hand-written scenarios name the home city; saved games give the home's ID.
    std::string homeCity;
    fields.ReadOnly(L"homecity", homeCity, std::string());
    if (!homeCity.empty() && world)
        if (KVCity* city = world->Objects().FindCityByName(homeCity)) m_home = city->GetListRef();
    const KVCmdObject* home = fields.Writing() ? m_home.Get() : nullptr;
    const bool         savesHome = home && !home->IsKindOf(kTypeTradeRoute);
    uint32_t           homeId = savesHome ? home->GetID() : 0u;
    if (savesHome || fields.Reading()) fields.Always(L"home", homeId, 0u);
    if (fields.Reading()) ReadHome(homeId);
}

// Puts the brigade into its home's list, after looking the saved ID up (0: the home it has).
void KVBrigade::ReadHome(uint32_t homeId) {
    KVWorldContext* world = GetWorld();
    if (homeId != 0) {
        KVCmdObject::Ref home = world ? world->Objects().FindCmdObject(homeId) : KVCmdObject::Ref();
        if (!home.IsValid())
            RV3_THROW(RV3Exception, FormatString("Brigade home not found: %d", static_cast<int>(homeId)), "KVBrigade");
        m_home = home;
    }
    if (KVCmdObject* home = m_home.Get()) {
        if (home->IsKindOf(kTypeCity)) {
            dynamic_cast<KVCity&>(*home).AddBrigade(m_selfRef);
        } else if (auto* villa = home->IsKindOf(kTypeVilla) ? dynamic_cast<KVEntityVilla*>(home) : nullptr) {
            if (villa->HasGeneral())
                RV3_THROW(RV3Exception,
                          FormatString("Error setting general's home villa. Villa (%d) already has a general (%d).",
                                       static_cast<int>(villa->GetID()), static_cast<int>(GetID())),
                          "KVBrigade");
            villa->SetGeneral(m_selfRef);
        } else {
            RV3_THROW(RV3Exception,
                      FormatString("Invalid object type found as brigade's home. %d", static_cast<int>(home->GetID())),
                      "KVBrigade");
        }
    }
}

// Its captive state and whether it is its faction's king.
void KVBrigade::VisitSavedStatus(KVSavedFields& fields) {
    fields.Field(L"captivestate", m_captiveState, BrigadeCaptiveState::Normal);
    bool king = HasFlag(*this, kFlagKing);
    fields.Field(L"king", king, false);
    if (fields.Reading()) SetFlag(*this, kFlagKing, king);
}

// Supplies, the home city's recruiting record, which its supply part lists, and its men. Reading makes the units afresh when
// their count differs from the saved one.
void KVBrigade::VisitSavedSupply(KVSavedFields& fields) {
    const KVBrigadeType::BuildValues noValues;
    const KVBrigadeType::BuildValues& values = m_brigadeType ? m_brigadeType->GetBuildValues() : noValues;
    float supplies = fields.Writing() ? GetSupplies() : 0.0f;
    fields.Field(L"supplies", supplies, 0.0f);
    if (fields.Reading()) SetSupplies(supplies);
    const uint32_t reinforcements = m_supply.VisitSavedFields(fields);

    // A general merged into a brigade that carries no troops keeps its unit in this brigade's
    // list; the general saves it itself.
    // Only a rank the list holds for him is his: a general a saved game put in a brigade by hand
    // has none until the brigade's men are made, and the brigade's own men are not his to count.
    int64_t units = static_cast<int64_t>(m_units.size());
    if (fields.Writing() && m_brigadeType && !m_brigadeType->CarriesTroops()) {
        std::map<const KVEntityUnitType*, int64_t> ranks;
        for (const UnitEntry& entry : m_units) ++ranks[entry.type];
        for (const Ref& content : GetContents()) {
            const auto* carried = dynamic_cast<const KVBrigade*>(content.Get());
            if (!carried || !carried->IsOfSubclass(Subclass::General)) continue;
            for (const UnitEntry& own : carried->m_units)
                if (int64_t& held = ranks[own.type]; held > 0) {
                    --held;
                    --units;
                }
        }
    }
    const int32_t  reinforceSize = m_brigadeType ? m_brigadeType->GetDefinition().reinforcesize : 0;
    const uint32_t fullSize = static_cast<uint32_t>(std::max<int64_t>(
        0, static_cast<int64_t>(reinforcements) * reinforceSize + static_cast<int64_t>(values.unitCount)));
    uint32_t numUnits = fields.Writing() ? static_cast<uint32_t>(std::max<int64_t>(0, units)) : fullSize;
    fields.Field(L"numunits", numUnits, fullSize);
    if (fields.Reading() && !m_dummy && m_units.size() != numUnits) {
        ReleaseUnits();
        SpawnUnits(static_cast<int32_t>(numUnits));
        UpdateGeneralSkills();
        UpdateSpeeds();
    }
}

// The formations of its three slots and the group offsets of slots 1 and 2, which its group part lists.
void KVBrigade::VisitSavedFormations(KVSavedFields& fields) { m_group.VisitSavedFields(fields); }

// The path it walks and how far along it is.
void KVBrigade::VisitSavedPath(KVSavedFields& fields) {
    if (fields.Writing() && !GetPath()) return;
    float pathPosition = fields.Writing() ? GetPathPosition() : 0.0f;
    fields.Field(L"pathpos", pathPosition, 0.0f);
    // Read into a path of its own: the one walked now is cleared only once the saved one is read.
    std::unique_ptr<RV3PathSegment> read;
    fields.Always(L"path", fields.Writing() ? PathHolder() : read);
    if (fields.Writing()) return;
    KVMobileObject::ClearPath();
    PathHolder() = std::move(read);
    SetPathPosition(pathPosition);
}

// What its units' target choice and steering read of it, which its combat state lists.
void KVBrigade::VisitSavedUnitAnswers(KVSavedFields& fields) { m_combat.VisitSavedFields(fields); }

void RV3BoundSerializer<KVBrigade*>::WriteXML(RV3XMLTree& tree) { (*m_value)->Save(tree); }

void RV3BoundSerializer<KVBrigade*>::ReadXML(const RV3XMLTree& tree) {
    std::string typeName;
    MakeBoundSerializer(&typeName).ReadAttributeNotify(L"enttype", tree);
    RV3EntityManagerServices* entities = GetSerializer().GetEntities();
    if (!entities)
        RV3_THROW(RV3Exception,
                  FormatString("Cannot add entity. Type and/or class not found: %s, %s.", "brigade", typeName.c_str()),
                  "KVBrigade");
    std::unique_ptr<RV3EntityBase> entity = entities->CreateEntity("brigade", typeName, KVBrigadeType::kClassId);
    auto* brigade = dynamic_cast<KVBrigade*>(entity.get());
    if (!brigade)
        RV3_THROW(RV3Exception,
                  FormatString("Cannot add entity. Type and/or class not found: %s, %s.", "brigade", typeName.c_str()),
                  "KVBrigade");
    // The game's brigade list took the brigade as it was made.
    entity.release();
    *m_value = brigade;
    brigade->Load(tree);
}
