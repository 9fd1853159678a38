#pragma once
// The map's ground and regions as the map load (or a stand-in map of a test
// or tool) leaves them: the terrain engine and its world patches by grid key,
// the patch types, the path regions in map-file order with their ID index and
// the three region trees, and the map regions; with the lookups and the
// path-region and height queries over them. Points are (x, z) ground points;
// mover flags are KVPathRegion::kMover*. Without a terrain every point lies in
// no patch. The game composes the index and answers the world context and the
// navigation host through it.
//
// It sits in the world, not the map data, because its queries read the world
// patches. Discovering a region and the fog redraw queue stay the session's
// (session/KVGameRegions.cpp).

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/map/KVMapRegion.h"
#include "game/nav/KVPathRegion.h"
#include "game/world/KVWorldGround.h"

class KVWorldPatch;
class KVWorldPatchType;
class RV3EntityTerrainPatchType;
class RV3TerrainEngine;

class KVRegionIndex {
public:
    using RegionTree = KVWorldGround::RegionTree;
    using RegionTreeIndex = KVWorldGround::RegionTreeIndex;
    static constexpr uint32_t kRegionTreeCount = KVWorldGround::kRegionTreeCount;
    // World patches by WorldPatchKey; the terrain engine owns them.
    using WorldPatchMap = std::unordered_map<uint32_t, KVWorldPatch*>;
    // The path region at a point, and 1 when it bars the mover (or none was found), else 0.
    struct PathRegionLookup {
        KVPathRegion* region  = nullptr;
        uint8_t       blocked = 1;
    };
    using PathRegionSet = std::set<KVPathRegion*, KVPathRegionOrder>;

    KVRegionIndex();
    KVRegionIndex(const KVRegionIndex&) = delete;
    KVRegionIndex& operator=(const KVRegionIndex&) = delete;
    ~KVRegionIndex();

    const RV3TerrainEngine* GetTerrain() const { return m_terrain.get(); }
    RV3TerrainEngine* GetTerrain() { return m_terrain.get(); }
    void SetTerrain(std::unique_ptr<RV3TerrainEngine> terrain);
    WorldPatchMap& GetWorldPatches() { return m_worldPatches; }
    const WorldPatchMap& GetWorldPatches() const { return m_worldPatches; }
    // Takes the patch type into the index's ownership; the terrain's patches point at it.
    KVWorldPatchType& AddWorldPatchType(std::unique_ptr<KVWorldPatchType> type);
    const std::vector<std::unique_ptr<KVWorldPatchType>>& GetWorldPatchTypes() const { return m_worldPatchTypes; }
    // The path regions in map-file order; adding one registers it under its ID.
    const std::vector<std::unique_ptr<KVPathRegion>>& GetPathRegions() const { return m_pathRegions; }
    KVPathRegion& AddPathRegion(std::unique_ptr<KVPathRegion> region);
    std::array<RegionTree, kRegionTreeCount>& GetRegionTrees() { return m_regionTrees; }
    const std::array<RegionTree, kRegionTreeCount>& GetRegionTrees() const { return m_regionTrees; }
    // The map regions in map-file order.
    const std::vector<std::unique_ptr<KVMapRegion>>& GetMapRegions() const { return m_mapRegions; }
    KVMapRegion& AddMapRegion(std::unique_ptr<KVMapRegion> region);

    // Empties the region trees, the path regions and their ID index, and the map regions.
    void ClearRegions();
    // Drops the world patches (an empty map of buckets buckets), the terrain
    // that owns them and then their types.
    void ClearGround(std::size_t buckets);

    // The first map region, in map-file order, whose outline holds the point; null when none.
    KVMapRegion* FindMapRegionAt(const RV3Vector& point) const;
    // The first map region of exactly that name (case counts); null when none.
    KVMapRegion* FindMapRegionByName(const std::string& name) const;
    // The first map region with that ID; null when none.
    KVMapRegion* FindMapRegionById(int32_t id) const;
    // row * 65536 + (column mod 65536): the column keeps only its low 16 bits.
    static uint32_t WorldPatchKey(uint32_t column, uint32_t row) { return row * 65536u + (column & 0xFFFFu); }
    // The world patch at that grid cell; null when none.
    KVWorldPatch* GetWorldPatch(uint32_t column, uint32_t row) const;

    // The patch holding (x, z) and the index (row * n + column) of its cell in
    // an n x n division of the patch; cell coordinates are held between 0 and n.
    int32_t GetPatchCell(float x, float z, uint32_t& column, uint32_t& row, int32_t& cell, uint32_t n) const;
    // The first region of the point's world patch that holds the point; null when none.
    KVPathRegion* FindPathRegionAt(const RV3Vector& point) const;
    // The region registered under the ID; null when none.
    KVPathRegion* GetRegionById(int32_t id) const;
    // The region at the point (the hint when it holds the point) and whether it bars the mover.
    PathRegionLookup LookupPathRegion(const RV3Vector& point, KVPathRegion* hint, uint32_t moverFlags) const;
    // True when the point is in no region or in one that bars the mover.
    bool IsPointBlocked(const RV3Vector& point, KVPathRegion* hint, uint32_t moverFlags) const;
    // True when a straight move meets a barrier before reaching `to`, walking
    // from region to region through the edges it crosses (at most 50
    // regions). hit gets where the move stopped, hitFlags the flags of the
    // region behind the last edge crossed (0 for none).
    bool IsSegmentBlocked(const RV3Vector& from, const RV3Vector& to, KVPathRegion* hint, uint32_t moverFlags,
                          RV3Vector* hit = nullptr, uint32_t* hitFlags = nullptr) const;
    // True when the segment from the region's centre to the point is blocked
    // or touches the outline of any other path region.
    bool IsSegmentFromRegionBlocked(KVPathRegion& start, const RV3Vector& point, uint32_t moverFlags) const;
    // Twice the nearer side's free distance across the direction, at most width.
    float GetClearance(const RV3Vector& point, KVPathRegion* hint, const RV3Vector& direction, float width,
                       uint32_t moverFlags) const;
    // True when the segment touches no region listed by the world patches of its two ends.
    bool IsSegmentOutsideRegions(const RV3Vector& from, const RV3Vector& to) const;
    // Appends the regions the point's world patch lists, in its order, that
    // the list lacks and that see the point (IsSegmentFromRegionBlocked is
    // false); nothing when no world patch lies under the point.
    void CollectRegionsInSight(const RV3Vector& point, std::vector<KVPathRegion*>& regions,
                               uint32_t moverFlags) const;
    // Adds the region and every region reachable through edges whose line
    // passes within the radius (given squared) of (x, z).
    void CollectRegionsNear(float x, float z, float radiusSq, PathRegionSet& regions, KVPathRegion* region) const;
    // The type holding the height samples of the world patch at that cell; null when none.
    RV3EntityTerrainPatchType* GetPatchType(uint32_t column, uint32_t row) const;
    // Interpolated terrain height (or the sample at the point's vertex when
    // raw); 0 on a missing patch.
    float GetTerrainHeight(float x, float z, bool raw) const;
    // The raw sample height at the point's vertex; the caller's patch stays
    // cached between calls and is looked up only when the point leaves it.
    float GetSampleHeight(float x, float z, uint32_t& column, uint32_t& row, RV3EntityTerrainPatchType*& type) const;
    // The height of the ground, meshes laid over the terrain included.
    float GetGroundHeight(float x, float z) const;

    // Walks the path regions in map order: a forest region without a zone
    // starts the next zone (from 1), which spreads to the forest regions
    // joined to it.
    void NumberForestZones();


private:
    // The map's patch types; the terrain's patches point at them, so they go after it.
    std::vector<std::unique_ptr<KVWorldPatchType>> m_worldPatchTypes;
    std::unique_ptr<RV3TerrainEngine>    m_terrain;
    WorldPatchMap                        m_worldPatches;
    std::vector<std::unique_ptr<KVPathRegion>> m_pathRegions;  // map-file order
    std::map<int32_t, KVPathRegion*>     m_pathRegionsById;
    std::array<RegionTree, kRegionTreeCount> m_regionTrees{RegionTree(0.0f, 0.0f, 2000.0f, 2000.0f),
                                                            RegionTree(0.0f, 0.0f, 2000.0f, 2000.0f),
                                                            RegionTree(0.0f, 0.0f, 2000.0f, 2000.0f)};
    std::vector<std::unique_ptr<KVMapRegion>> m_mapRegions;  // map-file order
};
