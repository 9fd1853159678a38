// The game's lookups by name and circle that pressure plates and scripts use.
#include "game/brigades/KVBrigade.h"
#include "game/cities/KVCity.h"
#include "game/cities/KVEntityBuilding.h"
#include "game/session/KVGame.h"
#include "game/world/KVEntityCargoPile.h"
#include "rv3/3d/mesh/RV3EntityMesh.h"

// Answers lookups over path regions, cities, buildings, cargo piles and brigades, and keeps the
// resource chip entities. Name and tag lookups walk their lists in order and take the first exact
// match. Square queries share one helper that goes to an object index, and cargo piles add a pass
// over a separate list.
void KVGame::GetRegionsInRadius(const RV3Vector& centre, float radius, PathRegionSet& regions) const {
    KVPathRegion* start = FindPathRegionAt(centre);
    // The search takes the squared radius, so 10 is passed as 100; with no region under the centre
    // the set is left as it came.
    if (start) m_regions.CollectRegionsNear(centre.x, centre.y, radius * radius, regions, start);
}

KVCity* KVGame::FindCityByName(const std::string& name) {
    for (KVCity& city : m_cities.GetList())
        if (city.GetName() == name) return &city;
    return nullptr;
}

namespace {

template <class T>
void QuerySquare(const KVObjectIndex<T>& index, const RV3Vector& centre, float halfSize, std::vector<T*>& out) {
    // The side is twice halfSize: centre (50, 20) with 10 spans (40, 10) to (60, 30).
    index.QuerySquare(centre.x - halfSize, centre.y - halfSize, centre.x + halfSize, centre.y + halfSize, out);
}

}  // namespace

void KVGame::QueryBuildingsInSquare(const RV3Vector& centre, float halfSize,
                                    std::vector<KVEntityBuilding*>& out) const {
    QuerySquare(m_buildings, centre, halfSize, out);
}

void KVGame::QueryCitiesInSquare(const RV3Vector& centre, float halfSize, std::vector<KVCity*>& out) const {
    QuerySquare(m_cities, centre, halfSize, out);
}

void KVGame::QueryCargoPilesInSquare(const RV3Vector& centre, float halfSize,
                                     std::vector<KVEntityCargoPile*>& out) const {
    QuerySquare(m_cargoPileIndex, centre, halfSize, out);
    // The piles brigades drop in play join the game's pile list, not the index, and
    // are placed after they are listed: they are compared here, or a brigade would
    // never draw from them and new piles would land on top of them. There are few.
    const float x0 = centre.x - halfSize, y0 = centre.y - halfSize;
    const float x1 = centre.x + halfSize, y1 = centre.y + halfSize;
    // The cast is needed because this method is const while out holds pointers to non-const piles;
    // the list itself is not changed.
    for (KVEntityCargoPile& pile : const_cast<RV3PtrList<KVEntityCargoPile>&>(m_cargoPiles)) {
        const RV3VRect bounds = pile.GetBounds();
        // Touching edges count as overlap: for a square ending at x1 = 60, a pile whose left bound
        // is 60 still passes that test.
        if (bounds.left <= x1 && bounds.right >= x0 && bounds.top <= y1 && bounds.bottom >= y0)
            out.push_back(&pile);
    }
}

bool KVGame::IsGroundUsable(const RV3Vector& point, uint32_t moverFlags) const {
    return m_regions.LookupPathRegion(point, nullptr, moverFlags).blocked == 0;
}

RV3EntityMesh* KVGame::GetResourceChipMesh(uint32_t digit) const {
    // The digit is unsigned, so one bound covers the range; an empty slot or an entity of another
    // kind also ends as null, through the dynamic_cast.
    if (digit >= kResourceChipCount) return nullptr;
    return dynamic_cast<RV3EntityMesh*>(m_resourceChipEntities[digit].get());
}

void KVGame::SetResourceChipEntity(uint32_t digit, std::unique_ptr<RV3EntityBase> chip) {
    // A digit out of range stores nothing, and the chip is destroyed with the parameter.
    if (digit < kResourceChipCount) m_resourceChipEntities[digit] = std::move(chip);
}

KVBrigade* KVGame::FindBrigadeByTag(const std::string& tag) {
    for (KVBrigade& brigade : m_brigades)
        if (brigade.GetScriptTag() == tag) return &brigade;
    return nullptr;
}

RV3PtrListIterTypes::tracked_iterator<KVBrigade> KVGame::FindBrigadeLinkByTag(const std::string& tag) {
    // Same order as FindBrigadeByTag, so a tag borne by two brigades gives the same one from both.
    for (auto it = m_brigades.Begin(); it.IsValid(); ++it)
        if (it->GetScriptTag() == tag) return it;
    return {};
}

KVPlateWalker* KVGame::FindPlateWalker(const std::string& tag) { return FindBrigadeByTag(tag); }

bool KVGame::FindPlateCityPosition(const std::string& name, RV3Vector& position) {
    const KVCity* city = FindCityByName(name);
    // The position is written only on a match; otherwise the caller's value stays and the result
    // is false.
    if (city) position = city->GetPosition();
    return city != nullptr;
}
