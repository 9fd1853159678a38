/*
 * Answers questions about the map by position: which region lies under a point, whether a mover
 * may stand there or walk straight to another point, how much room it has and how high the ground
 * is. Point queries let the terrain turn a position into a patch and then test the regions that
 * patch lists, while segment walks pass from region to region through the neighbours of their
 * edges. The index owns the regions, the patch types and the terrain, and its lookups hand out
 * plain pointers into them. Queries that need the terrain give a default answer until SetTerrain
 * has been called.
 */
#include "game/world/KVRegionIndex.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/world/KVWorldPatchType.h"
#include "game/world/KVWorldPatch.h"
#include "rv3/2d/RV3Geometry2D.h"
#include "rv3/3d/terrain/RV3EntityTerrainPatch.h"
#include "rv3/3d/terrain/RV3EntityTerrainPatchType.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"

namespace {

// Whether a region with flag word f bars a mover with flags m at a point.
bool RegionBarsPoint(uint32_t f, uint32_t m) {
    // A region with neither medium bars everyone. One with both bars no mover for its medium,
    // because the tests below compare with land alone or water alone.
    const uint32_t terrain = f & (KVPathRegion::kLand | KVPathRegion::kWater);
    return terrain == 0 || (f & KVPathRegion::kBlocked) ||
           (terrain == KVPathRegion::kLand && (m & KVPathRegion::kMoverShip)) ||
           (terrain == KVPathRegion::kWater && (m & KVPathRegion::kMoverLand)) ||
           ((f & KVPathRegion::kForest) && (m & KVPathRegion::kMoverNoForest)) ||
           ((f & KVPathRegion::kRestricted) && (m & KVPathRegion::kMoverNoRestricted)) ||
           ((f & KVPathRegion::kCity) && !(m & KVPathRegion::kMoverCityAllowed));
}

// A segment walk also bars a mover that claims both media from every region.
bool RegionBarsWalk(uint32_t f, uint32_t m) {
    constexpr uint32_t kBoth = KVPathRegion::kMoverShip | KVPathRegion::kMoverLand;
    // RegionBarsPoint alone would pass such a mover in a region that is both land and water, so
    // there a point can be free while a walk from it is refused.
    return (m & kBoth) == kBoth || RegionBarsPoint(f, m);
}

// Counts the regions a walk visits, the first included. Needing a fifty-first counts as blocked,
// which also ends a walk that goes in circles.
constexpr uint32_t kMaxWalkRegions = 50;

// A cell coordinate held between 0 and n (the patch's far edge): a point
// far off the map (a link's, a script's) must not overflow the integer.
int32_t CellCoordinate(float offset, float cellSize, uint32_t n) {
    const float index = std::floor(offset / cellSize);
    // The negated comparison also catches an index that is not a number, which must not reach the
    // integer cast.
    if (!(index > 0.0f)) return 0;
    return index >= static_cast<float>(n) ? static_cast<int32_t>(n) : static_cast<int32_t>(index);
}

}  // namespace

KVRegionIndex::KVRegionIndex() = default;

KVRegionIndex::~KVRegionIndex() = default;

void KVRegionIndex::ClearRegions() {
    for (RegionTree& tree : m_regionTrees) tree.Clear();
    // The id map holds plain pointers to regions owned by m_pathRegions, so it is emptied before
    // they are destroyed. The patches' own region lists are not touched here.
    m_pathRegionsById.clear();
    m_pathRegions.clear();
    m_mapRegions.clear();
}

void KVRegionIndex::ClearGround(std::size_t buckets) {
    // A new map replaces the old one because the bucket count is given at construction.
    m_worldPatches = WorldPatchMap(buckets);
    m_terrain.reset();
    m_worldPatchTypes.clear();
}

KVPathRegion& KVRegionIndex::AddPathRegion(std::unique_ptr<KVPathRegion> region) {
    // The reference is taken before the move empties the pointer. It stays valid as the list
    // grows, since only the owning pointers move.
    KVPathRegion& added = *region;
    m_pathRegions.push_back(std::move(region));
    // A second region with the same id takes over the lookup entry, while both stay in the list.
    m_pathRegionsById[added.GetId()] = &added;
    return added;
}

KVMapRegion& KVRegionIndex::AddMapRegion(std::unique_ptr<KVMapRegion> region) {
    m_mapRegions.push_back(std::move(region));
    return *m_mapRegions.back();
}

void KVRegionIndex::SetTerrain(std::unique_ptr<RV3TerrainEngine> terrain) { m_terrain = std::move(terrain); }

KVWorldPatchType& KVRegionIndex::AddWorldPatchType(std::unique_ptr<KVWorldPatchType> type) {
    m_worldPatchTypes.push_back(std::move(type));
    return *m_worldPatchTypes.back();
}

KVMapRegion* KVRegionIndex::FindMapRegionAt(const RV3Vector& point) const {
    // The regions are tried in the order they were added, so where two overlap the earlier one
    // wins.
    for (const auto& region : m_mapRegions)
        if (region->Contains(point)) return region.get();
    return nullptr;
}

KVMapRegion* KVRegionIndex::FindMapRegionByName(const std::string& name) const {
    for (const auto& region : m_mapRegions)
        if (region->m_name == name) return region.get();
    return nullptr;
}

KVMapRegion* KVRegionIndex::FindMapRegionById(int32_t id) const {
    for (const auto& region : m_mapRegions)
        if (region->m_id == id) return region.get();
    return nullptr;
}

KVWorldPatch* KVRegionIndex::GetWorldPatch(uint32_t column, uint32_t row) const {
    const auto found = m_worldPatches.find(WorldPatchKey(column, row));
    return found == m_worldPatches.end() ? nullptr : found->second;
}

int32_t KVRegionIndex::GetPatchCell(float x, float z, uint32_t& column, uint32_t& row, int32_t& cell, uint32_t n) const {
    // The outputs are set first, so a call without terrain or with n = 0 leaves patch (0, 0) and
    // cell 0 behind.
    column = 0;
    row = 0;
    cell = 0;
    if (!m_terrain || n == 0) return cell;
    const RV3TerrainEngine& terrain = *m_terrain;
    terrain.WorldToPatch(x, z, column, row);
    // Samples sit on both edges of a patch, so there is one interval fewer than samples: 33
    // samples at spacing 2 span 64.
    const float width = static_cast<float>(terrain.samplesX - 1) * terrain.spacing;
    const float depth = static_cast<float>(terrain.samplesY - 1) * terrain.spacing;
    const float cells = static_cast<float>(n);
    // With width 64 and n = 16 a cell is 4 wide, so x = 74 in column 1 lies 10 into the patch and
    // gives cx = 2; with cz = 3 the cell is 50. Either coordinate can be n at the far edge, so a
    // caller that needs a cell inside the division must bound the result.
    const int32_t cx = CellCoordinate(x - static_cast<float>(column) * width, width / cells, n);
    const int32_t cz = CellCoordinate(z - static_cast<float>(row) * depth, depth / cells, n);
    cell = cz * static_cast<int32_t>(n) + cx;
    return cell;
}

KVPathRegion* KVRegionIndex::FindPathRegionAt(const RV3Vector& point) const {
    if (!m_terrain) return nullptr;
    uint32_t column = 0, row = 0;
    // The point's y holds the map's second axis, which the terrain calls z.
    m_terrain->WorldToPatch(point.x, point.y, column, row);
    const KVWorldPatch* patch = GetWorldPatch(column, row);
    if (!patch) return nullptr;
    for (KVPathRegion* region : patch->pathRegions)
        if (region->Contains(point)) return region;
    return nullptr;
}

KVPathRegion* KVRegionIndex::GetRegionById(int32_t id) const {
    const auto found = m_pathRegionsById.find(id);
    return found == m_pathRegionsById.end() ? nullptr : found->second;
}

KVRegionIndex::PathRegionLookup KVRegionIndex::LookupPathRegion(const RV3Vector& point, KVPathRegion* hint,
                                                  uint32_t moverFlags) const {
    PathRegionLookup lookup;
    // A hint that contains the point saves the patch lookup, and it wins even if the patch lists
    // another region there first.
    lookup.region = (hint && hint->Contains(point)) ? hint : FindPathRegionAt(point);
    // A point outside all regions found for it counts as blocked for every mover.
    lookup.blocked = (lookup.region && !RegionBarsPoint(lookup.region->GetFlags(), moverFlags)) ? 0 : 1;
    return lookup;
}

bool KVRegionIndex::IsPointBlocked(const RV3Vector& point, KVPathRegion* hint, uint32_t moverFlags) const {
    return LookupPathRegion(point, hint, moverFlags).blocked != 0;
}

bool KVRegionIndex::IsSegmentBlocked(const RV3Vector& from, const RV3Vector& to, KVPathRegion* hint, uint32_t moverFlags,
                              RV3Vector* hit, uint32_t* hitFlags) const {
    // The walk goes through one region per round: it checks that the mover may be there, stops if
    // the target lies inside, and otherwise leaves by the edge the segment crosses. A good hint
    // only spares the first lookup.
    KVPathRegion* region = (hint && hint->Contains(from)) ? hint : FindPathRegionAt(from);
    RV3Vector start = from;
    const KVPathRegionEdge* entered = nullptr;  // the edge the walk came in through
    // From here on hit is the last point reached, first the start and then each crossing. When the
    // walk succeeds it stays at the last crossing and is not moved to the target.
    if (hit) *hit = from;
    for (uint32_t visited = 1;; ++visited) {
        if (visited > kMaxWalkRegions) return true;
        // The region is judged after its border was crossed, so hit already lies on the edge where
        // the way is barred. A null region, reached over an edge without neighbour, blocks in the
        // same way.
        if (!region || RegionBarsWalk(region->GetFlags(), moverFlags)) return true;
        if (region->Contains(to)) return false;

        const KVPathRegionEdge* exit = nullptr;
        RV3Vector crossing;
        for (uint32_t i = 0; i < region->GetCount() && !exit; ++i) {
            const KVPathRegionEdge* edge = region->GetEdge(i);
            // The walk's start lies on the edge it came in through, so testing that edge again
            // could send it straight back. The last edge asks for the point numbered GetCount(),
            // which GetPoint must accept as the closing corner.
            if (edge != entered && SegmentIntersect(region->GetPoint(i), region->GetPoint(i + 1), start, to, &crossing))
                exit = edge;
        }
        // The target is outside, yet no edge is crossed, so the walk cannot go on. It reports
        // blocked, with hit at the target.
        if (!exit) {
            if (hit) *hit = to;
            return true;
        }
        if (hit) *hit = crossing;
        KVPathRegion* next = exit->neighbour;
        // These are the flags of the region behind the crossed edge, or 0 where there is none. If
        // the walk ends before any crossing, hitFlags is left as the caller set it.
        if (hitFlags) *hitFlags = next ? next->GetFlags() : 0;
        entered = next ? next->FindEdgeTo(region) : nullptr;
        region = next;
        start = crossing;
    }
}

bool KVRegionIndex::IsSegmentFromRegionBlocked(KVPathRegion& start, const RV3Vector& point, uint32_t moverFlags) const {
    const RV3Vector centre = start.GetCentre();
    // The hint is the start region itself, so the walk begins there if the region contains its own
    // centre.
    if (IsSegmentBlocked(centre, point, &start, moverFlags)) return true;
    // A free walk is not enough: the line must also miss the polygon of every other path region,
    // even one the mover could pass through.
    for (const auto& region : m_pathRegions)
        if (region.get() != &start &&
            SegmentIntersectsPoly(centre, point, region->GetPoints(), region->GetCount(), nullptr))
            return true;
    return false;
}

float KVRegionIndex::GetClearance(const RV3Vector& point, KVPathRegion* hint, const RV3Vector& direction, float width,
                           uint32_t moverFlags) const {
    // The probe runs along the perpendicular as given: a unit direction
    // probes exactly half the width on each side.
    const RV3Vector across(-direction.y, direction.x);
    const float half = width * 0.5f;
    const auto probeTo = [&](float reach) {
        return RV3Vector(point.x + across.x * reach, point.y + across.y * reach);
    };
    RV3Vector hit;
    // The result is centred on the point, twice the distance to the nearer obstacle and at most
    // width. A point that is itself barred gives 0, because hit then stays at the point.
    if (IsSegmentBlocked(point, probeTo(half), hint, moverFlags, &hit)) {
        const float d1 = point.Distance(hit);
        // Only an obstacle nearer than the first can lower the result, so the second probe need
        // not reach further. With width 10 and a first hit at 2, it reaches 2 the other way: a hit
        // at 1 gives 2, no hit gives 4.
        if (IsSegmentBlocked(point, probeTo(-std::min(d1, half)), hint, moverFlags, &hit))
            return 2.0f * std::min(d1, point.Distance(hit));
        return std::min(2.0f * d1, width);
    }
    // The first side is free for its whole half, so this side alone can limit the width.
    if (IsSegmentBlocked(point, probeTo(-half), hint, moverFlags, &hit))
        return std::min(2.0f * point.Distance(hit), width);
    return width;
}

bool KVRegionIndex::IsSegmentOutsideRegions(const RV3Vector& from, const RV3Vector& to) const {
    if (!m_terrain) return true;
    const auto touchesPatch = [&](uint32_t column, uint32_t row) {
        const KVWorldPatch* patch = GetWorldPatch(column, row);
        // A position without a patch has no regions to touch.
        if (!patch) return false;
        for (const KVPathRegion* region : patch->pathRegions)
            if (SegmentIntersectsPoly(from, to, region->GetPoints(), region->GetCount(), nullptr)) return true;
        return false;
    };
    uint32_t fromColumn = 0, fromRow = 0, toColumn = 0, toRow = 0;
    m_terrain->WorldToPatch(from.x, from.y, fromColumn, fromRow);
    m_terrain->WorldToPatch(to.x, to.y, toColumn, toRow);
    // The regions tested are those listed by the patches under the two ends. When both ends share
    // a patch, it is tested once.
    if (touchesPatch(fromColumn, fromRow)) return false;
    if ((toColumn != fromColumn || toRow != fromRow) && touchesPatch(toColumn, toRow)) return false;
    return true;
}

void KVRegionIndex::CollectRegionsInSight(const RV3Vector& point, std::vector<KVPathRegion*>& regions,
                                   uint32_t moverFlags) const {
    if (!m_terrain) return;
    uint32_t column = 0, row = 0;
    m_terrain->WorldToPatch(point.x, point.y, column, row);
    const KVWorldPatch* patch = GetWorldPatch(column, row);
    if (!patch) return;
    for (KVPathRegion* region : patch->pathRegions) {
        // The list is added to and never cleared, so a caller can gather from several points.
        // Checking for a duplicate first also avoids the sight test, which goes through all path
        // regions.
        if (std::find(regions.begin(), regions.end(), region) != regions.end()) continue;
        if (IsSegmentFromRegionBlocked(*region, point, moverFlags)) continue;
        regions.push_back(region);
    }
}

void KVRegionIndex::CollectRegionsNear(float x, float z, float radiusSq, PathRegionSet& regions,
                                KVPathRegion* region) const {
    // Depth first with a stack of its own: a large radius reaches many regions.
    std::vector<KVPathRegion*> pending{region};
    while (!pending.empty()) {
        KVPathRegion* current = pending.back();
        pending.pop_back();
        // The set is both the result and the mark of visited regions, which is what ends the walk
        // on a map with loops. A region the caller already put in is not expanded, and a null
        // neighbour is dropped here.
        if (!current || !regions.insert(current).second) continue;
        // Pushed last edge first, so the walk takes the edges in index order.
        for (uint32_t i = current->GetCount(); i-- > 0;) {
            const RV3Vector& p = current->GetPoint(i);
            const RV3Vector& q = current->GetPoint(i + 1);
            const float dx = q.x - p.x, dz = q.y - p.y;
            // m is the cross product of the edge with the offset to the point, so no root or
            // division is needed. For an edge from (0, 0) to (10, 0) and the point (5, 3), m is
            // -30, and 100 r² > 900 holds once r is above 3. The distance is to the edge's whole
            // line, and an edge of no length never passes.
            const float m = (p.y - z) * dx - (p.x - x) * dz;
            // The squared distance from (x, z) to the edge's line, m² / L², is below r².
            if ((dx * dx + dz * dz) * radiusSq > m * m) pending.push_back(current->GetEdge(i)->neighbour);
        }
    }
}

RV3EntityTerrainPatchType* KVRegionIndex::GetPatchType(uint32_t column, uint32_t row) const {
    const KVWorldPatch* patch = GetWorldPatch(column, row);
    return patch ? patch->GetPatchType() : nullptr;
}

float KVRegionIndex::GetTerrainHeight(float x, float z, bool raw) const {
    if (!m_terrain) return 0.0f;
    const RV3TerrainEngine& terrain = *m_terrain;
    uint32_t column = 0, row = 0, vx = 0, vz = 0;
    terrain.WorldToPatchVertex(x, z, column, row, vx, vz);
    const RV3EntityTerrainPatchType* type = GetPatchType(column, row);
    if (!type) return 0.0f;
    const float scale = terrain.heightScale;
    const float h00 = static_cast<float>(type->GetHeightSample(vx, vz));
    // The raw height is the sample at the vertex found for the point, without blending.
    if (raw) return h00 * scale;
    float x0 = 0.0f, z0 = 0.0f;
    terrain.PatchVertexToWorld(column, row, vx, vz, x0, z0);
    // The patch's edge samples make vx + 1 and vz + 1 valid.
    const float h10 = static_cast<float>(type->GetHeightSample(vx + 1, vz));
    const float h01 = static_cast<float>(type->GetHeightSample(vx, vz + 1));
    const float h11 = static_cast<float>(type->GetHeightSample(vx + 1, vz + 1));
    const float s = terrain.spacing, s2 = s * s;
    const float dx = x - x0, dz = z - z0;
    // Each corner is weighted by the area opposite it, and the weights add up to 1. With spacing
    // 2, dx = 0.5 and dz = 1 they are 0.375 for h00 and h01 and 0.125 for h10 and h11.
    return (h00 / s2 * (s - dx) * (s - dz) + h10 / s2 * dx * (s - dz) + h01 / s2 * (s - dx) * dz +
            h11 / s2 * dx * dz) *
           scale;
}

float KVRegionIndex::GetSampleHeight(float x, float z, uint32_t& column, uint32_t& row,
                              RV3EntityTerrainPatchType*& type) const {
    if (!m_terrain) return 0.0f;
    uint32_t px = 0, pz = 0, vx = 0, vz = 0;
    m_terrain->WorldToPatchVertex(x, z, px, pz, vx, vz);
    // The caller keeps column, row and type between calls, so a run of points in one patch looks
    // the type up once. It starts with a null type; after a failed lookup the type is null again
    // and the next call searches anew.
    if (!type || px != column || pz != row) {
        type = GetPatchType(px, pz);
        if (!type) return 0.0f;
        column = px;
        row = pz;
    }
    return static_cast<float>(type->GetHeightSample(vx, vz)) * m_terrain->heightScale;
}

float KVRegionIndex::GetGroundHeight(float x, float z) const {
    if (!m_terrain) return 0.0f;
    uint32_t column = 0, row = 0;
    m_terrain->WorldToPatch(x, z, column, row);
    const RV3EntityTerrainPatch* patch = m_terrain->GetPatch(column, row);
    // A patch with vertex maps is measured by its own ray query, and other positions use the
    // height samples.
    if (patch && !patch->vertexMaps.empty()) {
        // The patch's ray query takes the ground point z first and gives the height third.
        gfx9::D3DXVECTOR3 hit;
        // The ray starts at height -10 and points straight up, so it meets the ground from below.
        // A miss gives 0 and does not fall back on the samples.
        if (patch->IntersectRay(gfx9::D3DXVECTOR3(z, -10.0f, x), gfx9::D3DXVECTOR3(0.0f, 1.0f, 0.0f), hit)) return hit.z;
        return 0.0f;
    }
    return GetTerrainHeight(x, z, false);
}

void KVRegionIndex::NumberForestZones() {
    // Numbers start at 1 because zone 0 means not numbered yet. A forest region that already has a
    // zone when its turn comes is passed over and uses up no number.
    int32_t zone = 1;
    for (const auto& region : m_pathRegions) {
        if (!(region->GetFlags() & KVPathRegion::kForest) || region->GetZone() != 0) continue;
        region->AssignZone(zone);
        ++zone;
    }
}
