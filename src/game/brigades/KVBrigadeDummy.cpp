// The dummy brigades that hold the siege lines of map places.

#include "game/brigades/KVBrigade.h"

void KVBrigade::MakeSiegeDummy(const RV3Vector& at, KVPathRegion* region, int32_t faction,
                               const RV3PathSegment* path) {
    m_dummy = true;
    SyncFacts();
    m_pos = at;
    m_centre = at;
    NotePlaced();
    m_goal = at;
    m_lastKnownPos = at;
    SetPathRegion(region);
    SetOwnFaction(faction);
    m_pathSegment = path;
}
