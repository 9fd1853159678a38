// The game's lookups by name and circle that pressure plates and scripts use.
#include "game/brigades/KVBrigade.h"
#include "game/cities/KVCity.h"
#include "game/cities/KVEntityBuilding.h"
#include "game/session/KVGame.h"
#include "rv3/3d/mesh/RV3EntityMesh.h"

void KVGame::GetRegionsInRadius(const RV3Vector& centre, float radius, PathRegionSet& regions) const {
    KVPathRegion* start = FindPathRegionAt(centre);
    if (start) m_regions.CollectRegionsNear(centre.x, centre.y, radius * radius, regions, start);
}

KVCity* KVGame::FindCityByName(const std::string& name) {
    for (KVCity& city : m_cities.GetList())
        if (city.GetName() == name) return &city;
    return nullptr;
}

namespace {

template <class T>
uint32_t QuerySquare(const RV3QuadTree<T>& tree, const RV3Vector& centre, float halfSize, T** out, uint32_t capacity) {
    return tree.Query(centre.x - halfSize, centre.y - halfSize, centre.x + halfSize, centre.y + halfSize, nullptr, 0,
                      out, capacity);
}

}  // namespace

uint32_t KVGame::QueryBuildingsInSquare(const RV3Vector& centre, float halfSize, KVEntityBuilding** out,
                                        uint32_t capacity) const {
    return QuerySquare(m_buildings.GetTree(), centre, halfSize, out, capacity);
}

uint32_t KVGame::QueryCitiesInSquare(const RV3Vector& centre, float halfSize, KVCity** out, uint32_t capacity) const {
    return QuerySquare(m_cities.GetTree(), centre, halfSize, out, capacity);
}

uint32_t KVGame::QueryCargoPilesInSquare(const RV3Vector& centre, float halfSize, KVEntityCargoPile** out,
                                         uint32_t capacity) const {
    return QuerySquare(m_cargoPileIndex.GetTree(), centre, halfSize, out, capacity);
}

bool KVGame::IsGroundUsable(const RV3Vector& point, uint32_t moverFlags) const {
    return m_regions.LookupPathRegion(point, nullptr, moverFlags).blocked == 0;
}

RV3EntityMesh* KVGame::GetResourceChipMesh(uint32_t digit) const {
    if (digit >= kResourceChipCount) return nullptr;
    return dynamic_cast<RV3EntityMesh*>(m_resourceChipEntities[digit].get());
}

void KVGame::SetResourceChipEntity(uint32_t digit, std::unique_ptr<RV3EntityBase> chip) {
    if (digit < kResourceChipCount) m_resourceChipEntities[digit] = std::move(chip);
}

KVBrigade* KVGame::FindBrigadeByTag(const std::string& tag) {
    for (KVBrigade& brigade : m_brigades)
        if (brigade.GetScriptTag() == tag) return &brigade;
    return nullptr;
}
