#include "game/brigades/KVBrigade.h"
#include "game/cities/KVCity.h"
#include "game/cities/KVEntityBuilding.h"
#include "game/session/KVGame.h"
#include "game/world/KVCmdObject.h"
#include "game/world/KVEntityCargoPile.h"
#include "game/world/KVEntityTerrainProp.h"

void KVGame::UpdateObjectViews(int cityMode, int objectMode, const RV3VRect& rect, const RV3Vector3D* cityPlanes,
                               const RV3Vector3D* objectPlanes, const RV3VRect& nearRect) {
    constexpr uint32_t kPlanes = 4;
    m_cities.UpdateView(cityMode, rect, cityPlanes, kPlanes);
    m_buildings.UpdateView(objectMode, rect, objectPlanes, kPlanes);
    m_cargoPileIndex.UpdateView(objectMode, rect, objectPlanes, kPlanes);
    m_terrainProps.UpdateView(objectMode, rect, objectPlanes, kPlanes);

    m_cities.UpdateNear(nearRect);
    m_buildings.UpdateNear(nearRect);
    m_terrainProps.UpdateNear(nearRect);
}

void KVGame::ResetObjectViews() {
    m_terrainProps.Reset();
    m_cities.Reset();
    m_buildings.Reset();
    m_cargoPileIndex.Reset();
}

void KVGame::AssignSelectGroup(uint32_t slot, const std::list<CmdObjectRef>& members) {
    m_selectGroups.at(slot).members.assign(members.begin(), members.end());
}

void KVGame::PruneSelectGroup(uint32_t slot, int32_t faction) {
    m_selectGroups.at(slot).members.remove_if(
        [faction](const CmdObjectRef& member) { return !member.IsValid() || member->GetFactionIndex() != faction; });
}

void KVGame::MarkSelectGroup(uint32_t slot, bool alert, bool allSelected) {
    SelectGroup& group = m_selectGroups.at(slot);
    group.alert = alert;
    group.allSelected = allSelected;
}

void KVGame::ChangeBrigadeHome(KVBrigade& brigade, uint32_t cityId) {
    if (KVCity* city = m_cities.FindById(cityId).Get()) brigade.ChangeHome(*city);
}
