#pragma once
// A place raiders go out from. Declared here are its kind and what the map
// gives it (its place, its landing point and shore, the objects it stands
// for), the day of its last raid and the threat the AI sees there, which
// saved games keep (its "raidnode" row); reading it from the map and linking
// its targets' regions come with the map's raid-node block.

#include <list>

class RV3XMLTree;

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
    void SetLastRaid(float day) { m_lastRaid = day; }
    // The AI's standing estimate of the threat at the node, and the highest it has seen there.
    void SetThreat(float threat) { m_threat = threat; }
    float GetLastThreat() const { return m_lastThreat; }
    void SetLastThreat(float threat) { m_lastThreat = threat; }
    // The standing estimate, or the last threat seen fading to nothing over the 60 days after
    // the last raid, whichever is greater.
    float GetThreat() const;

    // The saved row's content: "lastraid" and "lastthreat", each left out at 0 and read as 0
    // when absent.
    void Save(RV3XMLTree& element);
    void Load(const RV3XMLTree& element);

    // A raid node offers the player nothing: no commands, no orders, no fight.
    bool IsIdle() const override { return true; }
    uint32_t GetPortraitIndex() const override { return 0; }
    float GetFootprintRadius() const override { return 0.0f; }
    void GetTargetPoint(RV3Vector& out, int32_t) const override { out = m_position; }
    float GetSpeed() const override { return 0.0f; }
    bool IsInCombat(float) const override { return false; }

protected:
    RV3Vector      m_position;
    RV3Vector      m_landingPoint;
    KVPathRegion*  m_landingRegion = nullptr;  // the game's
    std::list<Ref> m_targets;
    float          m_lastRaid = -100.0f;
    float          m_threat = 0.0f;
    float          m_lastThreat = 0.0f;
};
