// A brigade's element of the scenario: written in the order it is read, each
// value left out at its default.

#include "game/brigades/KVBrigadeSaved.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "game/brigades/KVFormations.h"
#include "game/cities/KVCity.h"
#include "game/cities/KVEntityVilla.h"
#include "game/factions/KVEntityFaction.h"
#include "game/nav/KVPathRegion.h"
#include "game/nav/KVPressurePlate.h"
#include "game/nav/KVPressurePlateHandle.h"
#include "game/nav/KVPressurePlateManager.h"
#include "game/world/KVWorldContext.h"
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

// A skill constant of the type as a level: halves round up.
int32_t RoundedSkill(float value) { return static_cast<int32_t>(std::floor(value + 0.5f)); }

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

// The formation slots by the names of their elements, the group offsets of slots 1 and 2.
constexpr const wchar_t* kFormationNames[] = {L"formationpos", L"formationlocaltarget", L"formationgrouptarget"};
constexpr const wchar_t* kOffsetNames[] = {nullptr, L"offsetlocaltarget", L"offsetgrouptarget"};

// The last child of that name, as the framework's readers take it.
const RV3XMLTree* LastChild(const RV3XMLTree& tree, const wchar_t* name) {
    const RV3XMLTree* found = nullptr;
    for (RV3XMLChildIterator it(name, tree); !it.AtEnd(); it.Next()) found = it.Current().AsTree();
    return found;
}

}  // namespace

void KVBrigade::Save(RV3XMLTree& element) {
    const KVBrigadeType::BuildValues noValues;
    const KVBrigadeType::BuildValues& values = m_brigadeType ? m_brigadeType->GetBuildValues() : noValues;
    std::string typeName = m_brigadeType ? m_brigadeType->GetTypeName() : std::string();
    MakeBoundSerializer(&typeName).WriteAttributeNotify(L"enttype", element);
    KVCmdObject::Save(element);

    MakeBoundSerializer(&m_dummy, false).WriteElementNotify(L"dummy", element);
    bool scripted = HasFlag(*this, kFlagScripted);
    MakeBoundSerializer(&scripted, false).WriteElementNotify(L"scripted", element);
    bool invulnerable = HasFlag(*this, kFlagInvulnerable);
    MakeBoundSerializer(&invulnerable, false).WriteElementNotify(L"invulnerable", element);
    std::string name = KeyName(m_name), tooltip = KeyName(m_tooltip), pedia = KeyName(m_pedia);
    MakeBoundSerializer(&name, KeyName(ArticleText(values.article, 2))).WriteElementNotify(L"name", element);
    MakeBoundSerializer(&tooltip, KeyName(ArticleText(values.article, 3))).WriteElementNotify(L"tooltip", element);
    MakeBoundSerializer(&pedia, KeyName(static_cast<int32_t>(values.article))).WriteElementNotify(L"pedia", element);
    MakeBoundSerializer(&m_morale, 1.0f).WriteElementNotify(L"morale", element);
    MakeBoundSerializer(&m_skillpoints, 0).WriteElementNotify(L"skillpoints", element);
    MakeBoundSerializer(&m_xp, 0.0f).WriteElementNotify(L"xp", element);
    uint32_t level = static_cast<uint32_t>(std::max(0, m_level));
    MakeBoundSerializer(&level, 0u).WriteElementNotify(L"level", element);
    MakeBoundSerializer(&m_logistics, RoundedSkill(values.logistics)).WriteElementNotify(L"logistics", element);
    MakeBoundSerializer(&m_initiative, RoundedSkill(values.initiative)).WriteElementNotify(L"initiative", element);
    MakeBoundSerializer(&m_heroics, RoundedSkill(values.heroics)).WriteElementNotify(L"heroics", element);
    MakeBoundSerializer(&m_engineering, RoundedSkill(values.engineering)).WriteElementNotify(L"engineering", element);
    MakeBoundSerializer(&m_pos).WriteElementNotify(L"pos", element);
    MakeBoundSerializer(&m_dir).WriteElementNotify(L"dir", element);
    uint32_t region = m_region ? static_cast<uint32_t>(m_region->GetId()) : 0u;
    MakeBoundSerializer(&region, 0u).WriteElementNotify(L"region", element);
    KVPressurePlateManager::WriteStandingPlates(m_pressurePlates, element);
    if (const KVCmdObject* home = m_home.Get(); home && !home->IsKindOf(kTypeTradeRoute)) {
        uint32_t id = home->GetID();
        MakeBoundSerializer(&id).WriteElementNotify(L"home", element);
    }

    MakeBoundSerializer(&m_captiveState, BrigadeCaptiveState::Normal).WriteElementNotify(L"captivestate", element);
    bool king = HasFlag(*this, kFlagKing);
    MakeBoundSerializer(&king, false).WriteElementNotify(L"king", element);
    float supplies = GetSupplies();
    MakeBoundSerializer(&supplies, 0.0f).WriteElementNotify(L"supplies", element);
    uint32_t number = static_cast<uint32_t>(std::max(0, m_homecitynumber));
    MakeBoundSerializer(&number, 0u).WriteElementNotify(L"homecitynumber", element);
    uint32_t reinforcements = static_cast<uint32_t>(std::max(0, m_numreinforcements));
    MakeBoundSerializer(&reinforcements, 0u).WriteElementNotify(L"numreinforcements", element);
    MakeBoundSerializer(&m_recruitprogress, 0.0f).WriteElementNotify(L"recruitprogress", element);

    // A general merged into a brigade that carries no troops keeps its unit in this brigade's
    // list; the general saves it itself.
    int64_t units = static_cast<int64_t>(m_units.size());
    if (m_brigadeType && !m_brigadeType->CarriesTroops())
        for (const Ref& content : GetContents()) {
            const auto* carried = dynamic_cast<const KVBrigade*>(content.Get());
            if (carried && carried->IsOfSubclass(Subclass::General)) --units;
        }
    uint32_t numUnits = static_cast<uint32_t>(std::max<int64_t>(0, units));
    const int32_t reinforceSize = m_brigadeType ? m_brigadeType->GetDefinition().reinforcesize : 0;
    const uint32_t fullSize = static_cast<uint32_t>(std::max<int64_t>(
        0, static_cast<int64_t>(reinforcements) * reinforceSize + static_cast<int64_t>(values.unitCount)));
    MakeBoundSerializer(&numUnits, fullSize).WriteElementNotify(L"numunits", element);

    for (int32_t slot = 0; slot < 3; ++slot) {
        const KVEntityFormation* formation = m_groupLinks.GetFormation(slot);
        if (!formation) continue;
        auto* child = new RV3XMLTree(kFormationNames[slot]);
        element.AddChild(child);
        KVEntityFormation::WriteSaved(*this, formation, *child);
    }
    for (int32_t slot = 1; slot < 3; ++slot) {
        if (!IsGrouped(0) || !m_groupLinks.GetFormation(slot)) continue;
        RV3Vector offset = m_groupLinks.GetSlotOffset(slot);
        MakeBoundSerializer(&offset, RV3Vector()).WriteElementNotify(kOffsetNames[slot], element);
    }
    if (GetPath()) {
        float position = GetPathPosition();
        MakeBoundSerializer(&position, 0.0f).WriteElementNotify(L"pathpos", element);
        MakeBoundSerializer(&PathHolder()).WriteElementNotify(L"path", element);
    }
}

void KVBrigade::Load(const RV3XMLTree& element) {
    KVWorldContext* world = GetWorld();
    const KVBrigadeType::BuildValues noValues;
    const KVBrigadeType::BuildValues& values = m_brigadeType ? m_brigadeType->GetBuildValues() : noValues;
    KVCmdObject::Load(element);

    MakeBoundSerializer(&m_dummy, false).ReadElementNotify(L"dummy", element);
    bool flag = false;
    MakeBoundSerializer(&flag, false).ReadElementNotify(L"scripted", element);
    SetFlag(*this, kFlagScripted, flag);
    MakeBoundSerializer(&flag, false).ReadElementNotify(L"invulnerable", element);
    SetFlag(*this, kFlagInvulnerable, flag);
    std::string key;
    MakeBoundSerializer(&key, KeyName(ArticleText(values.article, 2))).ReadElementNotify(L"name", element);
    m_name = KeyIndex(key);
    MakeBoundSerializer(&key, KeyName(ArticleText(values.article, 3))).ReadElementNotify(L"tooltip", element);
    m_tooltip = KeyIndex(key);
    MakeBoundSerializer(&key, KeyName(static_cast<int32_t>(values.article))).ReadElementNotify(L"pedia", element);
    m_pedia = KeyIndex(key);
    MakeBoundSerializer(&m_morale, 1.0f).ReadElementNotify(L"morale", element);
    MakeBoundSerializer(&m_skillpoints, 0).ReadElementNotify(L"skillpoints", element);
    MakeBoundSerializer(&m_xp, 0.0f).ReadElementNotify(L"xp", element);
    uint32_t level = 0;
    MakeBoundSerializer(&level, 0u).ReadElementNotify(L"level", element);
    m_level = static_cast<int32_t>(level);
    const struct {
        const wchar_t* name;
        int32_t&       skill;
        float          constant;
    } skills[] = {{L"logistics", m_logistics, values.logistics},
                  {L"initiative", m_initiative, values.initiative},
                  {L"heroics", m_heroics, values.heroics},
                  {L"engineering", m_engineering, values.engineering}};
    for (const auto& skill : skills) {
        MakeBoundSerializer(&skill.skill, RoundedSkill(skill.constant)).ReadElementNotify(skill.name, element);
        skill.skill = std::max(skill.skill, RoundedSkill(skill.constant));
    }

    MakeBoundSerializer(&m_pos).ReadElementNotify(L"pos", element);
    m_goal = m_centre = m_pos;
    MakeBoundSerializer(&m_dir).ReadElementNotify(L"dir", element);
    if (const float length = std::sqrt(m_dir.x * m_dir.x + m_dir.y * m_dir.y); length > 0.0f)
        m_dir = RV3Vector(m_dir.x / length, m_dir.y / length);
    m_side = m_dir;

    uint32_t regionId = m_region ? static_cast<uint32_t>(m_region->GetId()) : 0u;
    MakeBoundSerializer(&regionId, regionId).ReadElementNotify(L"region", element);
    if (regionId != 0) {
        m_region = world ? world->Ground().GetRegionById(static_cast<int32_t>(regionId)) : nullptr;
        if (m_region) {
            if (!(m_region->GetFlags() & KVPathRegion::kCity)) m_region->AddBrigade(KVPathRegion::ObjectRef(m_selfRef));
            LeavePressurePlates();
            UpdateRegionNeighbours();
        }
    }

    for (RV3XMLChildIterator it(L"pressureplate", element); !it.AtEnd(); it.Next()) {
        std::string plateName;
        MakeBoundSerializer(&plateName).ReadXMLNotify(*it.Current().AsTree());
        KVPressurePlateHandle* handle = world ? &world->Ground().GetPressurePlateManager().GetHandle(plateName) : nullptr;
        if (!handle || !handle->IsBound())
            RV3_THROW(RV3Exception,
                      "Pressure plate '" + plateName + "' not found while loading brigade '" +
                          std::to_string(GetID()) + "'.",
                      "KVBrigade");
        handle->GetPlate()->AddBrigade(*this);
    }

    std::string homeCity;
    MakeBoundSerializer(&homeCity, std::string()).ReadElementNotify(L"homecity", element);
    if (!homeCity.empty() && world)
        if (KVCity* city = world->Objects().FindCityByName(homeCity)) m_home = city->GetListRef();
    uint32_t homeId = 0;
    MakeBoundSerializer(&homeId, 0u).ReadElementNotify(L"home", element);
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

    MakeBoundSerializer(&m_captiveState, BrigadeCaptiveState::Normal).ReadElementNotify(L"captivestate", element);
    bool king = false;
    MakeBoundSerializer(&king, false).ReadElementNotify(L"king", element);
    SetFlag(*this, kFlagKing, king);
    float supplies = 0.0f;
    MakeBoundSerializer(&supplies, 0.0f).ReadElementNotify(L"supplies", element);
    SetSupplies(supplies);
    uint32_t number = 0;
    MakeBoundSerializer(&number, 0u).ReadElementNotify(L"homecitynumber", element);
    m_homecitynumber = static_cast<int32_t>(number);
    uint32_t reinforcements = 0;
    MakeBoundSerializer(&reinforcements, 0u).ReadElementNotify(L"numreinforcements", element);
    m_numreinforcements = static_cast<int32_t>(reinforcements);
    MakeBoundSerializer(&m_recruitprogress, 0.0f).ReadElementNotify(L"recruitprogress", element);

    const int32_t reinforceSize = m_brigadeType ? m_brigadeType->GetDefinition().reinforcesize : 0;
    uint32_t numUnits = static_cast<uint32_t>(std::max<int64_t>(
        0, static_cast<int64_t>(reinforcements) * reinforceSize + static_cast<int64_t>(values.unitCount)));
    MakeBoundSerializer(&numUnits, numUnits).ReadElementNotify(L"numunits", element);
    if (!m_dummy && m_units.size() != numUnits) {
        ReleaseUnits();
        SpawnUnits(static_cast<int32_t>(numUnits));
        UpdateGeneralSkills();
        UpdateSpeeds();
    }

    for (int32_t slot = 0; slot < 3; ++slot)
        if (const RV3XMLTree* saved = LastChild(element, kFormationNames[slot]))
            m_groupLinks.SetFormation(slot, KVEntityFormation::LoadSaved(*this, *saved));
    for (int32_t slot = 1; slot < 3; ++slot) {
        RV3Vector offset;
        MakeBoundSerializer(&offset, RV3Vector()).ReadElementNotify(kOffsetNames[slot], element);
        m_groupLinks.SetSlotOffset(slot, offset);
    }
    float pathPosition = 0.0f;
    MakeBoundSerializer(&pathPosition, 0.0f).ReadElementNotify(L"pathpos", element);
    std::unique_ptr<RV3PathSegment> path;
    MakeBoundSerializer(&path).ReadElementNotify(L"path", element);
    KVMobileObject::ClearPath();
    PathHolder() = std::move(path);
    SetPathPosition(pathPosition);

    if (!m_dummy && !m_groupLinks.GetFormation(0) && !m_groupLinks.GetFormation(1) && !m_groupLinks.GetFormation(2) &&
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
