// The game's lookups by name and circle that pressure plates and scripts use.
#include "game/brigades/KVBrigade.h"
#include "game/cities/KVCity.h"
#include "game/session/KVGame.h"

void KVGame::GetRegionsInRadius(const RV3Vector& centre, float radius, PathRegionSet& regions) const {
    KVPathRegion* start = FindPathRegionAt(centre);
    if (start) m_regions.CollectRegionsNear(centre.x, centre.y, radius * radius, regions, start);
}

KVCity* KVGame::FindCityByName(const std::string& name) {
    for (KVCity& city : m_cities.GetList())
        if (city.GetName() == name) return &city;
    return nullptr;
}

KVBrigade* KVGame::FindBrigadeByTag(const std::string& tag) {
    for (KVBrigade& brigade : m_brigades)
        if (brigade.GetScriptTag() == tag) return &brigade;
    return nullptr;
}
