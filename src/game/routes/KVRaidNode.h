#pragma once
// A place raiders go out from. Declared here are its kind and what the map
// gives it (its place, its landing point and shore, the objects it stands
// for) and the day of its last raid; reading it from the map, linking its
// targets' regions and its threat come with the trade and raid routes.

#include <list>

#include "game/world/KVCmdObject.h"

class KVPathRegion;

class KVRaidNode : public KVCmdObject {
public:
    explicit KVRaidNode(RV3App* app) : KVWorldObject(app), KVCmdObject(app) {}
    ~KVRaidNode() override = default;

    bool IsKindOf(int32_t code) const override { return code == kTypeRaidNode || KVCmdObject::IsKindOf(code); }
    int32_t GetObjectType() const override { return kTypeRaidNode; }
    RV3Vector GetPosition() const override { return m_position; }

    // Where landings aim, on the shore region ships land in. A node whose
    // map record names no shore region has no landing point.
    bool HasLandingPoint() const { return m_landingRegion != nullptr; }
    const RV3Vector& GetLandingPoint() const { return m_landingPoint; }
    KVPathRegion* GetLandingRegion() const { return m_landingRegion; }
    // The objects the node stands for, in map order; a target that is gone reads as not valid.
    const std::list<Ref>& GetTargets() const { return m_targets; }
    // The calendar day of the last raid or patrol at the node; -100 before the first.
    float GetLastRaid() const { return m_lastRaid; }

protected:
    RV3Vector      m_position;
    RV3Vector      m_landingPoint;
    KVPathRegion*  m_landingRegion = nullptr;  // the game's
    std::list<Ref> m_targets;
    float          m_lastRaid = -100.0f;
};
