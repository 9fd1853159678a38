#pragma once
// The goal that keeps flocks of sheep on the map at named spawn points. Each
// point shows a "Sheep_Centre" prop inside a ring of props of the class's
// prop types. From day 0 to day 90 of the year the goal makes one sheep
// brigade at a time, at most "maxsheepbrigades" alive at once: a scan over
// the points (10 an update) picks, of those whose last sheep came more than
// 150 days ago and near which no sheep of the goal stands (within 5), the one
// that spawned longest ago. The script command "spawnsheep" makes one flock at
// every point of a tag at once (SpawnSheepAt). The goal gives its sheep no
// orders, makes no plans and never finishes.
//
// The prop types of the kind (PropTypes) are the game's AI's, as the goal
// kinds' tuning tables are: every sheep goal saves them and reading one
// replaces them for all the game's sheep goals.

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

class KVAIGoalManageSheep : public KVAIGoal {
public:
    using PropRef = RV3PtrListIterTypes::tracked_iterator<KVEntityTerrainProp>;

    // The constants table's entries.
    enum Constant : int32_t { kMaxSheepBrigades = 0, kPropRadius = 1, kMinPropSpacing = 2 };
    // The scan's best point while it has found none.
    static constexpr uint32_t kNoSpawnPoint = 0xFFFFFFFFu;

    struct SpawnPoint {
        // A random tie-breaker below 0.0001 as the last spawn day.
        SpawnPoint();
        std::wstring       scriptTag;
        RV3Vector          pos;
        KVPathRegion*      region = nullptr;  // the region under pos, set as the point is read
        std::list<PropRef> props;             // the centre prop, then the ring's, in creation order
        float              lastSpawnDay = 0.0f;
    };

    // Joins the faction's goals; no spawn points or sheep yet.
    explicit KVAIGoalManageSheep(KVEntityFaction* faction);
    ~KVAIGoalManageSheep() override;

    // The base's reinforcement step; then, in the season only, one entry of the sheep list
    // checked (round robin, gone or removed ones dropped) and, while fewer than
    // "maxsheepbrigades" entries are listed, one scan step. 1.
    int Update(float seconds) override;
    int32_t GetGoalType() const override { return kGoalManageSheep; }
    void ResetState() override {}
    bool IsComplete() override { return false; }
    bool IsRunning() override { return false; }

    // One flock at every point of exactly that tag, in point order, whatever the season and count.
    void SpawnSheepAt(const std::wstring& tag);

    std::vector<SpawnPoint>& GetSpawnPoints() { return m_spawnPoints; }
    const std::list<BrigadeRef>& GetSheep() const { return m_sheep; }
    std::list<BrigadeRef>& GetSheep() { return m_sheep; }
    uint32_t GetScanIndex() const { return m_scanIndex; }
    uint32_t GetBestSpawnPoint() const { return m_bestSpawnPoint; }

    // The saved form after the base part: "proptype" (the class's prop types), one "spawnpoint"
    // per point ("pos", "region", "scripttag", "lastspawnday"), then a "sheep" per live flock not
    // marked for removal. Reading replaces the prop types, the points and the sheep; a point's
    // region id must name a region, the region under its position must be open land and each
    // named flock must be a brigade of the game, or it raises; each point read makes its props.
    void SaveFields(RV3XMLTree& element) const;
    void LoadFields(const RV3XMLTree& element);
    void VisitSavedFields(KVSavedFields& fields);

    // Makes the point's centre and ring props, unless it has props or there are no prop types.
    void CreateProps(SpawnPoint& point);

    // The kind's prop types, which the game's AI keeps for every goal of the kind.
    std::vector<std::string>& PropTypes() const;

private:
    bool IsSpawnPointClear(const SpawnPoint& point) const;
    void SpawnSheep(SpawnPoint& point);
    void PruneOne();
    void VisitSavedSpawnPoint(KVSavedFields& fields, SpawnPoint& point);
    float Constant(int32_t which) const;

    std::vector<SpawnPoint>         m_spawnPoints;
    std::list<BrigadeRef>           m_sheep;
    std::list<BrigadeRef>::iterator m_sheepCursor;  // the entry the next update checks
    uint32_t                        m_scanIndex = 0;
    // The best point of the scan so far; kNoSpawnPoint while there is none, as at the start of a
    // fresh or loaded goal: its first scan spawns only at a point that is due and clear.
    uint32_t                        m_bestSpawnPoint = kNoSpawnPoint;
};
