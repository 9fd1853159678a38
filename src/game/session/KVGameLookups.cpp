#include <string>
#include <vector>

#include "game/session/KVGame.h"
#include "game/session/KVGameCamera.h"
#include "game/world/KVEntityCargoPileType.h"
#include "game/world/KVEntityTerrainProp.h"
#include "game/world/KVEntityTerrainPropType.h"
#include "game/world/KVSelectionRefresh.h"
#include "game/units/KVEntityUnit.h"
#include "game/units/KVUnitAction.h"
#include "game/world/KVWorldPatch.h"
#include "platform/CrtRand.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityManager.h"

namespace {

// The first element of the list with that object ID.
template <class T>
RV3PtrListIterTypes::tracked_iterator<T> FindInList(RV3PtrList<T>& list, uint32_t id) {
    for (auto it = list.Begin(); it.IsValid(); ++it)
        if (it->GetID() == id) return it;
    return {};
}

// The first element of the list whose script tag is exactly that text.
template <class T>
RV3PtrListIterTypes::tracked_iterator<T> FindTagInList(RV3PtrList<T>& list, const std::string& tag) {
    for (auto it = list.Begin(); it.IsValid(); ++it)
        if (it->GetScriptTag() == tag) return it;
    return {};
}

// The object keeps the reference, which FindCmdObject answers. An object a
// list of the game holds already (a brigade lists itself as it is made)
// keeps its one entry: two would delete it twice.
template <class T>
RV3PtrListIterTypes::tracked_iterator<T> Append(RV3PtrList<T>& list, T* object) {
    if (!object) return {};
    if (object->GetListRef().IsValid()) return RV3PtrListIterTypes::tracked_iterator<T>(object->GetListRef());
    RV3PtrListIterTypes::tracked_iterator<T> added(list.PushBack(object));
    object->SetListRef(added);
    return added;
}

// Where the camera looks at an object the player may not know yet.
constexpr float kDefaultViewDistance = 125.0f;
constexpr float kDefaultViewHeading  = 4.712389f;  // three half turns

}  // namespace

// A load looks up every ID its document names: through the ID map, not the
// lists, so that it grows with the objects and not with their square. An ID
// is one object's, so the order of the lists decides nothing.
KVGame::CmdObjectRef KVGame::FindCmdObject(uint32_t id) {
    if (const auto found = m_objectIds.find(id); found != m_objectIds.end())
        if (const CmdObjectRef& listed = found->second->GetListRef(); listed.IsValid()) return listed;
    for (auto [it, end] = m_cmdObjects.equal_range(id); it != end; ++it)
        if (it->second.IsValid() && it->second->GetID() == id) return it->second;
    return CmdObjectRef();
}

KVGame::CmdObjectRef KVGame::FindCmdObjectByName(const std::string& tag) {
    if (auto found = FindTagInList(m_brigades, tag); found.IsValid()) return found;
    if (auto found = m_cities.FindByName(tag); found.IsValid()) return found;
    if (auto found = m_buildings.FindByName(tag); found.IsValid()) return found;
    if (auto found = FindTagInList(m_cargoPiles, tag); found.IsValid()) return found;
    return CmdObjectRef();
}

KVGame::CmdObjectRef KVGame::FindBuildingByTag(const std::string& tag) { return m_buildings.FindByName(tag); }

std::vector<KVBrigade*> KVGame::ListBrigades() {
    std::vector<KVBrigade*> brigades;
    for (KVBrigade& brigade : m_brigades) brigades.push_back(&brigade);
    return brigades;
}

std::vector<KVCity*> KVGame::ListCities() {
    std::vector<KVCity*> cities;
    for (KVCity& city : m_cities.GetList()) cities.push_back(&city);
    return cities;
}

KVGame::WorldObjectRef KVGame::TrackWorldObject(KVWorldObject* object) {
    if (!object) return WorldObjectRef();
    const uint32_t id = object->GetID();
    if (object->IsKindOf(KVWorldObject::kTypeBrigade)) return FindInList(m_brigades, id);
    if (object->IsKindOf(KVWorldObject::kTypeUnit)) return FindInList(m_units, id);
    if (object->IsKindOf(KVWorldObject::kTypeCity)) return m_cities.FindById(id);
    if (object->IsKindOf(KVWorldObject::kTypeBuilding)) return m_buildings.FindById(id);
    if (object->IsKindOf(KVWorldObject::kTypeCargoPile)) return FindInList(m_cargoPiles, id);
    if (object->IsKindOf(KVWorldObject::kTypeTerrainProp)) return m_terrainProps.FindById(id);
    return WorldObjectRef();
}

KVBrigade* KVGame::GetBrigadeById(uint32_t id) { return FindInList(m_brigades, id).Get(); }

RV3PtrListIterTypes::tracked_iterator<KVBrigade> KVGame::TrackBrigadeById(uint32_t id) {
    return FindInList(m_brigades, id);
}

RV3PtrListIterTypes::tracked_iterator<KVEntityUnit> KVGame::TrackUnitById(uint32_t id) {
    return FindInList(m_units, id);
}

RV3PtrListIterTypes::tracked_iterator<KVEntityUnit> KVGame::AddUnit(std::unique_ptr<KVEntityUnit> unit) {
    if (!unit) return {};
    KVEntityUnit& added = *unit;
    added.AllocateID(KVWorldObject::kPlayIdAndMask, KVWorldObject::kPlayIdOrMask);
    added.gameListEntry = RV3PtrListIterTypes::tracked_iterator<KVEntityUnit>(m_units.PushBack(unit.release()));
    if (added.currentAction) added.currentAction->AddPerformer(added);
    return added.gameListEntry;
}

void KVGame::EraseUnit(KVEntityUnit& unit) {
    RV3PtrListIterTypes::tracked_iterator<KVEntityUnit> entry = unit.gameListEntry;
    m_units.Erase(entry);
}

void KVGame::AddDyingUnit(const RV3PtrListIterTypes::tracked_iterator<KVEntityUnit>& unit) {
    if (unit.IsValid()) m_dyingUnits.push_back(unit);
}

RV3PtrListIterTypes::tracked_iterator<KVTradeRoute> KVGame::TrackTradeRouteById(uint32_t id) {
    return FindInList(m_tradeRoutes, id);
}

RV3PtrListIterTypes::tracked_iterator<KVRaidNode> KVGame::TrackRaidNodeById(uint32_t id) {
    return FindInList(m_raidNodes, id);
}

RV3PtrListIterTypes::tracked_iterator<KVEntityCargoPile> KVGame::TrackCargoPileById(uint32_t id) {
    return FindInList(m_cargoPiles, id);
}

RV3PtrListIterTypes::tracked_iterator<KVBrigade> KVGame::AddBrigade(KVBrigade* brigade) {
    return Append(m_brigades, brigade);
}

void KVGame::EraseBrigade(const RV3PtrListIterTypes::tracked_iterator<KVBrigade>& entry) {
    if (!entry.IsValid()) return;
    RV3PtrListIterTypes::tracked_iterator<KVBrigade> erased = entry;
    m_brigades.Erase(erased);
}

RV3PtrListIterTypes::tracked_iterator<KVTradeRoute> KVGame::AddTradeRoute(KVTradeRoute* route) {
    if (route) route->AllocateID(KVWorldObject::kPlayIdAndMask, KVWorldObject::kPlayIdOrMask);
    return Append(m_tradeRoutes, route);
}

RV3PtrListIterTypes::tracked_iterator<KVRaidNode> KVGame::AddRaidNode(KVRaidNode* node) {
    if (node) node->AllocateID(KVWorldObject::kPlayIdAndMask, KVWorldObject::kPlayIdOrMask);
    return Append(m_raidNodes, node);
}

RV3PtrListIterTypes::tracked_iterator<KVEntityCargoPile> KVGame::AddCargoPile(KVEntityCargoPile* pile) {
    if (pile) pile->AllocateID(KVWorldObject::kTransientIdAndMask, KVWorldObject::kTransientIdOrMask);
    return Append(m_cargoPiles, pile);
}

RV3PtrListIterTypes::tracked_iterator<KVEntityTerrainProp> KVGame::LightCampFire(const RV3Vector& at) {
    const std::vector<EntityName>& fires = m_globals.campfireEntities;
    RV3EntityManagerServices* entities = GetApp() ? GetApp()->GetEntityManager() : nullptr;
    if (fires.empty() || !entities) return {};
    const EntityName& chosen = fires[static_cast<size_t>(plat::crt::rand()) % fires.size()];
    std::unique_ptr<RV3EntityBase> made =
        entities->CreateEntity(chosen.first, chosen.second, KVEntityTerrainPropType::kClassId);
    auto* prop = dynamic_cast<KVEntityTerrainProp*>(made.get());
    if (!prop) return {};
    made.release();
    prop->AllocateID(KVWorldObject::kPlayIdAndMask, KVWorldObject::kPlayIdOrMask);
    const float heading = static_cast<float>(plat::crt::rand() % 1000) / 1000.0f * 3.1415927f;
    prop->SetPlacement(at, prop->GetScale(), heading, GetTerrainHeight(at.x, at.y));
    prop->SetOpacity(0.0f);
    prop->SetFadeState(KVEntityTerrainProp::kFadingIn);
    return AddTerrainProp(prop);
}

RV3PtrListIterTypes::tracked_iterator<KVEntityTerrainProp> KVGame::AddTerrainProp(KVEntityTerrainProp* prop) {
    if (!prop) return {};
    // Entered in the index's tree as well: the world scene finds the props it draws there, and the
    // tree was built from the map's props before this one was made.
    return GetTerrainProps().Insert(prop, true);
}

RV3PtrListIterTypes::tracked_iterator<KVEntityCargoPile> KVGame::CreateCargoPile(int32_t cargoType, float amount,
                                                                                 bool stacked) {
    const char* typeName = cargoType == KVCmdObject::kCargoSupplies ? "supplypile"
                           : cargoType == KVCmdObject::kCargoOre    ? "orepile"
                                                                    : nullptr;
    RV3EntityManagerServices* entities = GetApp() ? GetApp()->GetEntityManager() : nullptr;
    if (!typeName || !entities) return {};
    std::unique_ptr<RV3EntityBase> made = entities->CreateEntity("cargopile", typeName, KVEntityCargoPileType::kClassId);
    auto* pile = dynamic_cast<KVEntityCargoPile*>(made.get());
    if (!pile) return {};
    made.release();
    pile->SetAmount(amount);
    pile->SetStacked(stacked);
    if (pile->IsSelected()) GetSelectionRefresh().AddBits(KVSelectionRefresh::kRefreshStatusIcons);
    pile->AllocateID(KVWorldObject::kTransientIdAndMask, KVWorldObject::kTransientIdOrMask);
    // The creator places the pile after this, so it enters the index's list;
    // the quadtree takes it with its bounds when the index is rebuilt.
    return m_cargoPileIndex.Insert(pile);
}

// A brigade joins the brigade list as it is made, so the dummy is there
// before its commands and level are worked out: choosing its level finds it.
KVBrigade* KVGame::CreateDummyBrigade(KVBrigade* brigade) {
    if (!brigade) return nullptr;
    KVBrigadeType* type = m_globals.dummyBrigadeTypes[brigade->IsWaterUnit() ? 1 : 0];
    std::unique_ptr<RV3EntityBase> entity = RV3EntityManager::CreateEntityFromType(type);
    auto* dummy = dynamic_cast<KVBrigade*>(entity.get());
    if (!dummy) return nullptr;
    entity.release();
    dummy->SetDummy(true);
    dummy->AllocateID(KVWorldObject::kPlayIdAndMask, KVWorldObject::kPlayIdOrMask);
    dummy->SetOwnFaction(brigade->GetOwnFactionIndex());
    dummy->SetCaptorFaction(brigade->GetCaptorFaction());
    dummy->RebuildStatusItems();
    dummy->UpdateSchedulerPriority();
    return dummy;
}

void KVGame::FocusCameraOnId(uint32_t id) { FocusCameraOn(FindCmdObject(id)); }

void KVGame::FocusCameraOnName(const std::string& tag) { FocusCameraOn(FindCmdObjectByName(tag)); }

// An object the player has not seen, or a brigade under the fog, must not
// be given away by the view its own camera operation would choose.
void KVGame::FocusCameraOn(const CmdObjectRef& found) {
    KVCmdObject* object = found.Get();
    if (!object) return;
    const bool brigade = object->IsKindOf(KVWorldObject::kTypeBrigade);
    if (brigade ? !object->IsHidden() : object->IsDiscovered()) {
        object->FocusCamera();
        return;
    }
    if (m_camera)
        m_camera->MoveTo(GetGameScene(), object->GetPosition(), true, kDefaultViewDistance, kDefaultViewHeading, 1.0f);
}

void KVGame::FocusCameraOnPosition(const RV3Vector& point, bool defaultView) {
    uint32_t column = 0, row = 0;
    int32_t cell = 0;
    GetPatchCell(point.x, point.y, column, row, cell, KVWorldPatch::kFogCellsPerSide);
    const KVWorldPatch* patch = GetWorldPatch(column, row);
    if (!patch)
        RV3_THROW(RV3Exception,
                  FormatString("Error trying to move camera to pos (%.2f, %.2f). Patch not found at that location",
                               static_cast<double>(point.x), static_cast<double>(point.y)),
                  "KVGame");
    if (!m_camera) return;
    // A point on the patch's far edges falls outside its cells: nothing unexplored there.
    const bool inCells = cell >= 0 && static_cast<size_t>(cell) < patch->fogCells.size();
    const bool unexplored = inCells && (patch->fogCells[static_cast<size_t>(cell)] & KVWorldPatch::kFogUnexplored);
    if (!defaultView && !unexplored)
        m_camera->MoveTo(GetGameScene(), point, true, m_camera->GetZoom(), m_camera->GetAngle(), 1.0f);
    else
        m_camera->MoveTo(GetGameScene(), point, true, kDefaultViewDistance, kDefaultViewHeading, 1.0f);
}

void KVGame::SetCameraLogic(std::unique_ptr<KVGameCamera> camera) { m_camera = std::move(camera); }

void KVGame::ReleaseWorldObjects() {
    m_missiles.Clear();
    m_turrets.Clear();
    m_bloodDecals.Clear();
    m_cargoPileIndex.Clear();
    m_cargoPiles.Clear();
    m_brigades.Clear();
    m_raidNodes.Clear();
    m_tradeRoutes.Clear();
    m_units.Clear();
    m_buildings.Clear();
    m_cities.Clear();
    m_terrainProps.Clear();
}

KVFactionSide* KVGame::GetFactionSide(int32_t index) const { return GetFaction(index); }

bool KVGame::AreAllied(uint32_t a, uint32_t b) {
    return GetFactionRelation(a, b).status == FactionRelation::Status::Alliance;
}

bool KVGame::AreFactionsHostile(uint32_t a, uint32_t b) {
    return GetFactionRelation(a, b).status == FactionRelation::Status::Hostile;
}

bool KVGame::FindAllyOf(int32_t faction, int32_t* ally) {
    const auto count = static_cast<int32_t>(GetFactions().size());
    if (faction < 0 || faction >= count) return false;
    for (int32_t other = 0; other < count; ++other) {
        if (other == faction) continue;
        const FactionRelation& relation = GetFactionRelation(static_cast<uint32_t>(faction), static_cast<uint32_t>(other));
        if (relation.status != FactionRelation::Status::Alliance) continue;
        if (ally) *ally = other;
        return true;
    }
    return false;
}

float KVGame::GetRecruitmentLevel() const {
    return m_globals.recruitmentLevels.at(static_cast<std::size_t>(m_recruitmentRate));
}

float KVGame::GetPlayerRecruitingBias() const {
    return m_globals.aiDifficulty.at(static_cast<std::size_t>(m_difficulty)).playerRecruitingBias;
}

void KVGame::DropFromPreviewList(uint32_t id) {
    m_previewList.remove_if([id](const CmdObjectRef& entry) { return !entry.IsValid() || entry->GetID() == id; });
}

void KVGame::ReleaseMarkedObjects() {
    // Ending a preview with false leaves the list alone, so the walk is over a list that stays put.
    for (const CmdObjectRef& entry : m_previewList)
        if (KVCmdObject* object = entry.Get()) object->EndPreview(false);
    m_previewList.clear();
}

void KVGame::AddObjectToFaction(int32_t factionIndex, const KVCmdObject& object) {
    KVEntityFaction* faction = GetFaction(factionIndex);
    const CmdObjectRef found = FindCmdObject(object.GetID());
    if (faction && found.IsValid()) faction->AddObject(found);
}
