#pragma once
// The session's ground: the terrain and its world patches, the path regions
// and map regions by point, the boundary, the collision systems and the
// pressure plates, and the lookups a plate is set up with (KVPlateHost).

#include <cstdint>
#include <unordered_map>
#include <string>
#include <vector>

#include "game/nav/KVPathRegion.h"
#include "game/nav/KVPlateHost.h"
#include "rv3/core/RV3LooseQuadTree.h"

class KVCity;
class KVCollisionManager;
class KVEntityBuilding;
class KVEntityCargoPile;
class KVMapRegion;
class KVPathRegionGraph;
class KVPressurePlateManager;
class KVWorldPatch;
class RV3StaticPoly;
class RV3TerrainEngine;
class RV3Vector;

class KVWorldGround : public KVPlateHost {
public:
    using RegionTree = RV3LooseQuadTree<KVPathRegion>;
    // The path-region trees: regions with a water mesh (radius widened by
    // 3), regions open to movers, and every region for the world scene's display.
    enum RegionTreeIndex : uint32_t { kWaterRegionTree, kOpenRegionTree, kDisplayRegionTree, kRegionTreeCount };

    // The terrain and its world patches; without a terrain every point lies in no patch.
    virtual const RV3TerrainEngine* GetTerrain() const = 0;
    // The terrain to change: the camera sets how far it picks.
    virtual RV3TerrainEngine* GetTerrain() = 0;
    // The terrain's interpolated height at the map point; 0 off the patches.
    virtual float GetTerrainHeight(float x, float z) const = 0;
    // The world patch at that grid cell; null when none.
    virtual KVWorldPatch* GetWorldPatch(uint32_t column, uint32_t row) const = 0;
    // Every world patch of the map, by its key (row * 65536 + column).
    virtual const std::unordered_map<uint32_t, KVWorldPatch*>& GetAllWorldPatches() const = 0;
    // The patch holding (x, z) and the index (row * n + column) of its cell in
    // an n x n division of the patch; cell coordinates are held between 0 and n.
    virtual int32_t GetPatchCell(float x, float z, uint32_t& column, uint32_t& row, int32_t& cell,
                                 uint32_t n) const = 0;
    // Queues the patch for the fog redraw and widens the redraw area by its texels.
    virtual void MarkWorldPatchDirty(KVWorldPatch& patch) = 0;
    // Queues the patch for the sight refresh.
    virtual void QueueSightPatch(KVWorldPatch& patch) = 0;
    virtual const RegionTree& GetRegionTree(RegionTreeIndex index) const = 0;
    // The path searches of movers; null until the map made it.
    virtual KVPathRegionGraph* GetPathRegionGraph() const = 0;
    // The first region of the point's world patch that holds the point; null when none.
    virtual KVPathRegion* FindPathRegionAt(const RV3Vector& point) const = 0;
    // The map region whose outline holds the point; null when none.
    virtual KVMapRegion* FindMapRegionAt(const RV3Vector& point) const = 0;
    // The first map region of that exact name; null when none.
    virtual KVMapRegion* FindMapRegionByName(const std::string& name) const = 0;
    // The player discovers the map region (see KVGame::DiscoverRegion).
    virtual void DiscoverRegion(KVMapRegion* region) = 0;
    // Whether a point lies in a path region that a mover of those flags may
    // use, where a new cargo pile may be placed.
    virtual bool IsGroundUsable(const RV3Vector& point, uint32_t moverFlags) const = 0;
    // The buildings, the cities and the cargo piles of the game's quad trees whose rectangles meet
    // the square of that half size around the centre, into out (emptied first; the caller keeps
    // its room between calls).
    virtual void QueryBuildingsInSquare(const RV3Vector& centre, float halfSize,
                                        std::vector<KVEntityBuilding*>& out) const = 0;
    virtual void QueryCitiesInSquare(const RV3Vector& centre, float halfSize, std::vector<KVCity*>& out) const = 0;
    virtual void QueryCargoPilesInSquare(const RV3Vector& centre, float halfSize,
                                         std::vector<KVEntityCargoPile*>& out) const = 0;
    // The player's boundary; null when the scenario sets none.
    virtual const RV3StaticPoly* GetBoundary() const = 0;
    // The collision systems brigades form up in; null while the session has none.
    virtual KVCollisionManager* GetCollisionManager() const = 0;
    // The game's pressure plates, which scripts add to.
    virtual KVPressurePlateManager& GetPressurePlateManager() = 0;

protected:
    ~KVWorldGround() = default;
};
