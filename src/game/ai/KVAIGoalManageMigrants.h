#pragma once
// The goal of the migrant faction (the game's first faction) that keeps
// neutral migrant brigades standing at named spawn points of the map. Each
// point shows a "Migrant_Centre" prop and keeps a count of migrants; one
// update looks at one point, in turn, and makes at most one brigade: a new
// migrant of faction 0 that camps on the point, more than 3 game days after
// the point's last attempt, while none of the point's own migrants stands
// within 5 of it. Scripts and quest rewards order more migrants at a point
// by its tag (AddMigrants); a migrant that settles in a city leaves the count
// (RemoveMigrant) and is not replaced. The goal gives no other orders, makes
// no plans and never finishes.
//
// The prop types of the kind (PropTypes) are the game's AI's, as the goal
// kinds' tuning tables are: every migrant goal saves them and reading one
// replaces them. No operation reads them.

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "game/ai/KVAIGoal.h"
#include "rv3/core/RV3PtrList.h"
#include "rv3/core/RV3Vector.h"

class KVEntityTerrainProp;
class KVPathRegion;
class KVSavedFields;
class RV3XMLTree;

class KVAIGoalManageMigrants : public KVAIGoal {
public:
    using PropRef = RV3PtrListIterTypes::tracked_iterator<KVEntityTerrainProp>;

    struct SpawnPoint {
        std::wstring          scriptTag;
        RV3Vector             pos;
        KVPathRegion*         region = nullptr;  // the region under pos, set as the point is read
        int32_t               numMigrants = 0;   // how many migrants the point keeps
        // Spawned here, in spawn order; an entry whose brigade died stays until it is pruned.
        std::list<BrigadeRef> migrants;
        std::list<PropRef>    props;             // the centre prop
        float                 lastSpawnDay = 0.0f;
    };

    // Joins the faction's goals; no spawn points yet.
    explicit KVAIGoalManageMigrants(KVEntityFaction* faction);
    ~KVAIGoalManageMigrants() override;

    // The base's reinforcement step, then one spawn point looked at (the next in turn): when more
    // than 3.0 days passed since its last attempt and it keeps more migrants than it lists, its
    // dead entries are pruned and, while it is clear, one migrant is made; the attempt's day is
    // kept either way. 1.
    int Update(float seconds) override;
    int32_t GetGoalType() const override { return kGoalManageMigrants; }
    void ResetState() override {}
    bool IsComplete() override { return false; }
    bool IsRunning() override { return false; }

    // The point of that tag: its next attempt needs only a game day above 3.0, and it keeps count
    // migrants more. A tag no point has raises "Error spawning migrants. Spawn point not found:
    // <tag>" and changes nothing.
    SpawnPoint& AddMigrants(const std::wstring& tag, uint32_t count);
    // A migrant that joined a city leaves its point's list, and its count drops by one (not below
    // 0); an ID no point lists changes nothing.
    void RemoveMigrant(uint32_t objectId);
    // The first point whose tag is exactly that; null for none.
    SpawnPoint* FindSpawnPoint(const std::wstring& tag);

    std::vector<SpawnPoint>& GetSpawnPoints() { return m_spawnPoints; }
    uint32_t GetNextSpawnPoint() const { return m_nextSpawnPoint; }

    // The saved form after the base part: "proptype" (the class's prop types), then one
    // "spawnpoint" per point ("scripttag", "pos", "region", "nummigrants" and a "migrant" per live
    // migrant). Reading replaces the prop types and the points; a point's region id must name a
    // region and the region under its position must be open land, each named migrant must be a
    // brigade of the game, or it raises; each point read makes its centre prop.
    void SaveFields(RV3XMLTree& element) const;
    void LoadFields(const RV3XMLTree& element);
    void VisitSavedFields(KVSavedFields& fields);

    // The kind's prop types, which the game's AI keeps for every goal of the kind.
    std::vector<std::string>& PropTypes() const;

private:
    void PruneMigrants(SpawnPoint& point);
    bool IsSpawnPointClear(const SpawnPoint& point) const;
    void SpawnMigrant(SpawnPoint& point);
    void CreateCentreProp(SpawnPoint& point);
    void VisitSavedSpawnPoint(KVSavedFields& fields, SpawnPoint& point);

    std::vector<SpawnPoint> m_spawnPoints;
    uint32_t                m_nextSpawnPoint = 0;
};
