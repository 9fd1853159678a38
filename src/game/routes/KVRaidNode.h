#pragma once
// A place raiders go out from. Declared here are its kind and what the map
// gives it (its place, its landing point and shore, the objects it stands
// for), the day of its last raid and the threat the AI sees there, which
// saved games keep (its "raidnode" row). The map load makes each node from
// its record in the map's raid-node block and links its targets' regions once
// every target knows the regions near it.

#include <list>
#include <string>
#include <vector>

class KVSavedFields;
class RV3XMLTree;

#include "game/map/KVMapFile.h"
#include "game/world/KVCmdObject.h"

class KVAIGoal;
class KVPathRegion;
class KVWorldContext;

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
    // The raid under way from the node, which the raid goal sets; empty while none is. The
    // defense manager starts no other raid while it lives.
    const RV3PtrListIterTypes::tracked_iterator<KVAIGoal>& GetRaidGoal() const { return m_raidGoal; }
    void SetRaidGoal(const RV3PtrListIterTypes::tracked_iterator<KVAIGoal>& goal) { m_raidGoal = goal; }

    // The saved row's content: "lastraid" and "lastthreat", each left out at 0 and read as 0
    // when absent.
    void Save(RV3XMLTree& element);
    void Load(const RV3XMLTree& element);
    void VisitSavedRow(KVSavedFields& fields);

    // Takes the map record: the ID (a taken one raises the world object's
    // error), the name, the landing, the place, the region and the targets,
    // found among the game's commandable objects. A landing region that is
    // given must be open shore, land and water and no city's; the node's own
    // region must exist, since the AI's goals place the node by it. Each
    // refusal raises an RV3Exception naming the ID; targets found before a
    // missing one stay.
    void Load(const KVMapFile::RaidNode& record, KVWorldContext& game);
    // The regions near the node: those near each target, in target order,
    // each once where first met. Run once the targets have found theirs.
    void LinkTargets();
    const std::vector<KVPathRegion*>& GetNearbyRegions() const { return m_nearbyRegions; }
    KVPathRegion* GetPathRegion() const { return m_region; }
    const std::wstring& GetNodeName() const { return m_name; }

    // A raid node offers the player nothing: no commands, no orders, no fight.
    bool IsIdle() const override { return true; }
    uint32_t GetPortraitIndex() const override { return 0; }
    float GetFootprintRadius() const override { return 0.0f; }
    void GetTargetPoint(RV3Vector& out, int32_t) const override { out = m_position; }
    float GetSpeed() const override { return 0.0f; }
    bool IsInCombat(float) const override { return false; }

protected:
    std::wstring   m_name;
    KVPathRegion*  m_region = nullptr;  // the game's
    std::vector<KVPathRegion*> m_nearbyRegions;  // the game's
    RV3Vector      m_position;
    RV3Vector      m_landingPoint;
    KVPathRegion*  m_landingRegion = nullptr;  // the game's
    std::list<Ref> m_targets;
    float          m_lastRaid = -100.0f;
    float          m_threat = 0.0f;
    float          m_lastThreat = 0.0f;
    RV3PtrListIterTypes::tracked_iterator<KVAIGoal> m_raidGoal;
};
