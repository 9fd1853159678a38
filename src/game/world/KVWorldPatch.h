#pragma once
// The game's terrain patch: a patch of the terrain engine's grid that also
// knows its place in the game's patch grid and its four neighbours, the path
// regions and ground cover that lie in it, the units standing in its 16 x 16
// unit cells, its 8 x 8 fog-of-war cells with the objects whose sight
// uncovers them, the stretches of trade routes that cross it, its
// season-shade mask and whether it waits in the game's queue of patches
// whose fog is to be redrawn. The terrain engine owns the patches; the game
// finds them by grid position.
//
// The patch reaches its game through the link of the application its type
// was made with, taken as the patch is made; a patch of a type made without
// one has no game, and its fog is then left as it is.

#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "game/map/KVMapFile.h"
#include "game/world/KVBloodDecal.h"
#include "game/world/KVUnitCellList.h"
#include "game/world/KVWorldLink.h"
#include "rv3/3d/terrain/RV3EntityTerrainPatch.h"
#include "rv3/core/RV3PtrList.h"
#include "rv3/core/RV3Vector.h"

class KVCmdObject;
class KVEntityUnit;
class KVWorldContext;
class KVMapRegion;
class KVPathRegion;
class KVTradeRoute;
class KVWorldPatchType;
class RV3PathSegment;
struct KVTradeRoutePiece;

class KVWorldPatch : public RV3EntityTerrainPatch {
public:
    // One unit cell's units, in the ring's order reversed (see GetUnitsInCell).
    using CellUnits = KVUnitCellList;
    using RouteRef = RV3PtrListIterTypes::tracked_iterator<KVTradeRoute>;
    // A run of one cell of a brigade index not yet handed out: (place in the observer list, brigade).
    using BrigadeRange = std::pair<const std::pair<int64_t, KVCmdObject*>*, const std::pair<int64_t, KVCmdObject*>*>;

    // Fog-cell bits; both are set at construction.
    static constexpr uint8_t kFogUnexplored = 0x10;  // also sends the camera to its default view
    static constexpr uint8_t kFogHidden     = 0x20;
    static constexpr uint32_t kFogCellsPerSide = 8;
    static constexpr uint32_t kUnitCellsPerSide = 16;
    static constexpr uint32_t kUnitCellCount = kUnitCellsPerSide * kUnitCellsPerSide;
    // What GetDistanceToTradeRoute answers when no stretch of the route lies
    // in the patch: the 32-bit float nearest to 9 000 000 000.
    static constexpr float kNoRouteDistance = 8999999488.0f;

    // Grid position 0, no neighbours, empty lists, every fog cell 0x30, no
    // unit-cell table, no season-shade mask, not queued.
    explicit KVWorldPatch(KVWorldPatchType* type);
    // Frees the route pieces, the ground cover, the unit-cell table and the
    // mask, drops itself from its observers' patch lists and unlinks the
    // units of its rings; the units, observers, routes and regions pointed
    // to are not owned.
    ~KVWorldPatch() override;

    // The game that lives for the application the patch's type was made with; null when none.
    KVWorldContext* GetWorld() const { return m_world->Get(); }

    // Unit cells (index row * 16 + column). Units come and go through these
    // when they change cell or die (a unit leaves its ring as it is
    // deleted); the table exists only while some cell holds a unit. A cell
    // outside the table raises "Unit cell %d exceeds table size.".
    // Links the unit into the cell's ring right after the head (the ring runs
    // head, newest, ..., oldest); an empty cell takes it as head.
    void AddUnitToCell(uint32_t cell, KVEntityUnit* unit);
    // Unlinks the unit; a removed head hands over to its successor.
    void RemoveUnitFromCell(uint32_t cell, KVEntityUnit* unit);
    // The cell's head unit; null for an empty or unknown cell.
    KVEntityUnit* GetUnitInCell(uint32_t cell) const;
    // The cell's units as one array in the ring's order reversed: read from its end, it gives the
    // head, then its ring successor and so on round (head, newest, ..., oldest). Walks read it
    // instead of following the ring from unit to unit. Valid until the cell next changes; empty
    // for an empty or unknown cell.
    std::span<KVEntityUnit* const> GetUnitsInCell(uint32_t cell) const {
        if (!m_unitCells || cell >= kUnitCellCount) return {};
        const CellUnits& units = (*m_unitCells)[cell];
        return {units.data(), units.size()};
    }
    // The 256 cells by index, for walks that read many of them; null while no cell holds a unit.
    const CellUnits* GetUnitCellTable() const { return m_unitCells ? m_unitCells->data() : nullptr; }

    // Fog of war.
    // Brigades are put before every other kind of observer. The object's
    // list of the patches it observes follows: it gains the patch last, and
    // loses it again on removal.
    void AddObserver(KVCmdObject* object);
    void RemoveObserver(KVCmdObject* object);
    const std::list<KVCmdObject*>& GetObservers() const { return m_observers; }
    // The brigades among the observers of one of the two indexes (the supply transfer sources, as
    // each brigade says of itself, or the others) whose footprint may come within `reach` of
    // `point` (a superset: each is to be tested), handed to `visit` in the observers' order until
    // it answers false. The answer is as current as the brigades' places and roles: each brigade
    // tells its patches when its centre or footprint changes (OnObserverPlaced) and when its role
    // does (OnObserverRoleChanged).
    // A visit is any callable taking KVCmdObject* and answering bool; nothing is allocated.
    template <class Visit>
    void VisitBrigadesNear(const RV3Vector& point, float reach, bool transferSources, Visit&& visit) const {
        // Each range is in the list's order and no brigade is in two: a merge that takes the
        // lowest head each time hands them out in the list's order. The ranges are few (the cells
        // round a point), so the lowest head is looked for by reading them all.
        std::vector<BrigadeRange>& ranges = GatherBrigadesNear(point, reach, transferSources);
        while (!ranges.empty()) {
            std::size_t lowest = 0;
            for (std::size_t i = 1; i < ranges.size(); ++i)
                if (ranges[i].first->first < ranges[lowest].first->first) lowest = i;
            BrigadeRange& range = ranges[lowest];
            KVCmdObject* object = range.first->second;
            if (++range.first == range.second) {
                range = ranges.back();
                ranges.pop_back();
            }
            if (!visit(object)) return;
        }
    }
    // The observers that are not brigades, appended to `out` in the observers' order: they come
    // after every brigade of the list.
    void CollectOtherObservers(std::vector<KVCmdObject*>& out) const;
    // A brigade observer's centre or footprint radius changed.
    void OnObserverPlaced(const KVCmdObject* object);
    // A brigade observer became a transfer source or stopped being one (IsTransferSourceRole).
    void OnObserverRoleChanged(const KVCmdObject* object);
    // Recomputes the in-sight bit of each fog cell from the observers of the
    // player's faction; queues the patch for redrawing when a cell changed
    // (or when forced) and it is not queued yet.
    void UpdateFogVisibility(bool force);
    // Marks `length` fog cells of the row explored from the column eastward,
    // going on into the east neighbours until the run ends or the map does.
    // A row or column outside the 8 x 8 cells marks nothing.
    void ClearUnexploredRun(uint32_t row, uint32_t column, int32_t length);
    // Every fog cell back to unexplored and out of sight (0x30).
    void ResetFog();
    // Sets (on) or clears the bits of mask in every fog cell, leaving the others.
    void SetFogFlags(uint8_t mask, bool on);

    // Trade routes. The patch keeps the stretches only; the three readers
    // after RemoveRoute walk the routes they belong to, so they are defined
    // with the routes (routes/KVWorldPatchRoutes.cpp) and the world core
    // includes no route header.
    // Deletes the pieces of that route and every piece whose route is gone.
    void RemoveRoute(KVTradeRoute* route);
    // Hands out the live routes of the pieces that are not yet drawn at
    // detail level 1 in this frame, each prepared for drawing and marked
    // drawn, while count is below max.
    void CollectRoutes(RouteRef* out, uint32_t* count, uint32_t max);
    // The smallest squared distance from the point to the sample points, 3
    // units apart along the route's path, of the route's stretches in this
    // patch; kNoRouteDistance when none lies here. A stretch of a route
    // without a path raises "Cannot calc dist to trade route. Path not foudn.".
    float GetDistanceToTradeRoute(uint32_t routeId, const RV3Vector& point) const;
    // The same for one stretch of the route whose path that is: kNoRouteDistance when none of
    // its samples lies nearer.
    static float GetDistanceToStretch(const KVTradeRoutePiece& piece, const RV3PathSegment& path,
                                      const RV3Vector& point);

    // Geometry, from the terrain's samples per side and spacing.
    // The corner of cell (cell mod n, cell div n) of an n x n division.
    RV3Vector GetCellOrigin(uint32_t cell, uint32_t n) const;
    RV3Vector GetCenter() const;
    // The index, in a to x to division, of the cell that holds cell `index`
    // of a from x from division; 0 for a division of no cells.
    static uint32_t ConvertCellIndex(uint32_t index, uint32_t from, uint32_t to);

    uint16_t                     gridX = 0;  // column in the patch grid
    uint16_t                     gridZ = 0;  // row in the patch grid
    KVWorldPatch*                west = nullptr;   // not owned; null at the map's edge
    KVWorldPatch*                east = nullptr;
    KVWorldPatch*                north = nullptr;
    KVWorldPatch*                south = nullptr;
    std::vector<KVPathRegion*>   pathRegions;  // not owned; in map-file order
    KVMapRegion*                 mapRegion = nullptr;  // the named region the patch belongs to; not owned
    // The ground-cover groups the map file places in the patch.
    std::vector<KVMapFile::GroundCoverGroup> groundCover;
    // One piece per stretch of a trade route's path inside the patch; the
    // routes add their own.
    std::list<std::unique_ptr<KVTradeRoutePiece>> routePieces;
    // One byte per fog cell, index row * 8 + column.
    std::array<uint8_t, kFogCellsPerSide * kFogCellsPerSide> fogCells;
    // One byte per unit cell; bit k darkens the terrain light in the k-th
    // eighth of the year. Empty when the map gives none.
    std::vector<uint8_t>         seasonShadeMask;
    bool                         queued = false;  // waits in the game's fog redraw queue
    double                       viewedClock = 0.0;  // the game's real clock when the world scene last showed it
    // The terrain type of 33 x 33 points 0.36 apart (index row * 33 + column), which footsteps sound
    // by: 5 long grass; 0, 1 and 3 bare ground. Empty when the map gives none.
    static constexpr uint32_t    kTerrainTypesPerSide = 33;
    std::vector<uint8_t>         terrainTypes;
    // Blood decals: the decals of the game's list that lie on the patch, for the ground overlay to
    // draw; an entry whose decal is gone reads as empty and may be erased while walking.
    std::list<RV3PtrListIterTypes::tracked_iterator<KVBloodDecal>> bloodDecals;

private:
    using UnitCellTable = std::array<CellUnits, kUnitCellCount>;
    // The units link themselves into the cells (units/KVWorldPatchUnits.cpp), so the table is
    // made there, with the deleter that takes every unit of its rings out of them first: a
    // patch that goes before its units (a map cleared under its objects) leaves none pointing
    // at it.
    using UnitCellTablePtr = std::unique_ptr<UnitCellTable, void (*)(UnitCellTable*)>;
    static void ReleaseUnitCells(UnitCellTable* table);

    // A patch side in world units along x and along z; 0 without a terrain.
    RV3Vector GetSize() const;

    const KVWorldLink*             m_world;      // never null
    std::list<KVCmdObject*>        m_observers;  // not owned
    // The brigade observers by square cell of their centre, so that a neighbour search reads the
    // few cells around a point instead of every observer; the transfer sources in an index of their
    // own, so that a walk that wants only the first few of the others can stop without missing one.
    // Each entry carries its place in the list (a key that falls as brigades are put at its front),
    // and each cell is kept in that order, so that the cells around a point merge back into the
    // list's order as they are read. Cells are keyed by their two indices in one integer; a centre
    // that is not finite lies in no cell and is always a candidate.
    struct PlacedBrigade {
        int64_t cell = 0;
        int64_t order = 0;
        bool    placed = false;  // false: not finite, kept with the unplaced
        bool    source = false;  // in the transfer sources' index
    };
    using BrigadeCell = std::vector<std::pair<int64_t, KVCmdObject*>>;
    struct BrigadeIndex {
        std::unordered_map<int64_t, BrigadeCell> cells;
        BrigadeCell                              unplaced;
    };
    void PlaceBrigade(KVCmdObject* object, PlacedBrigade& entry);
    // The cells of the index that may hold brigades within reach, in a table of the thread's own
    // that the next call fills anew.
    std::vector<BrigadeRange>& GatherBrigadesNear(const RV3Vector& point, float reach, bool transferSources) const;
    void UnplaceBrigade(const KVCmdObject* object, const PlacedBrigade& entry);
    std::unordered_map<const KVCmdObject*, PlacedBrigade> m_brigadePlaces;
    std::array<BrigadeIndex, 2>                           m_brigadeIndex;  // [1]: the transfer sources
    float                                                 m_widestBrigade = 0.0f;  // never shrinks
    int64_t                                               m_frontOrder = 0;
    UnitCellTablePtr               m_unitCells{nullptr, nullptr};  // each cell's units, its ring reversed
    uint32_t                       m_occupiedCells = 0;
};
