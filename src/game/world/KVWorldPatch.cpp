/*
 * Keeps, for one terrain patch, the objects that observe it, the fog over its cells and the pieces
 * of trade routes on it. Observers sit in one list, brigades first; the brigades are also indexed
 * by position, so that a search near a point need not walk them all. The list, the index and each
 * observer's own list of patches must change together, which is why observers enter and leave
 * through AddObserver and RemoveObserver, and moves or role changes are reported here. Fog is
 * recomputed from the observers' sight, and changes reach the ground through its dirty mark.
 */
#include "game/world/KVWorldPatch.h"

#include <algorithm>
#include <cmath>

#include "game/world/KVTradeRoutePiece.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldFactions.h"
#include "game/world/KVWorldGround.h"
#include "game/world/KVCmdObject.h"
#include "game/world/KVWorldPatchType.h"
#include "rv3/2d/RV3PathSegment.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"

namespace {

// The fog cells are tested at their centres, for patches of 33 samples 0.36 apart.
constexpr float kFogCellSize = 1.44f;
constexpr float kFogCellCentre = 0.72f;

// The side of a cell of the brigade observers' index: about a brigade's reach of its neighbours.
constexpr float   kBrigadeCellSize = 8.0f;
// Cells are searched this much wider than asked, against the rounding of a point near a border.
constexpr float   kBrigadeCellSlack = 0.01f;
constexpr float   kBrigadeCellLimit = 1.0e9f;

// False for NaN, infinity or a cell number of a billion or more, with column and row left as they
// were. The limit keeps the casts, the keys and the cell count in GatherBrigadesNear within range.
bool BrigadeCellOf(const RV3Vector& point, int64_t& column, int64_t& row) {
    const float x = std::floor(point.x / kBrigadeCellSize), y = std::floor(point.y / kBrigadeCellSize);
    if (!(std::fabs(x) < kBrigadeCellLimit) || !(std::fabs(y) < kBrigadeCellLimit)) return false;
    column = static_cast<int64_t>(x);
    row = static_cast<int64_t>(y);
    return true;
}

// Unique because a row stays far below 2^31 in size: column 1, row -1 gives 4294967295, while
// column 0, row -1 gives -1. Multiplying instead of shifting keeps negative columns simple.
int64_t BrigadeCellKey(int64_t column, int64_t row) {
    return column * (int64_t{1} << 32) + row;
}

}  // namespace

KVWorldPatch::KVWorldPatch(KVWorldPatchType* type)
    : RV3EntityTerrainPatch(type),
      m_world(&KVWorldContext::LinkOf(type ? dynamic_cast<RV3App*>(type->GetApp()) : nullptr)) {
    fogCells.fill(kFogUnexplored | kFogHidden);
}

// A patch that goes before its observers or its units (a map cleared under
// its objects) takes itself out of their lists, and its unit-cell table out
// of the units' rings (ReleaseUnitCells).
KVWorldPatch::~KVWorldPatch() {
    for (KVCmdObject* observer : m_observers) std::erase(observer->m_worldPatches, this);
}

KVEntityUnit* KVWorldPatch::GetUnitInCell(uint32_t cell) const {
    // Of several units in the cell, the last one listed answers.
    const std::span<KVEntityUnit* const> units = GetUnitsInCell(cell);
    return units.empty() ? nullptr : units.back();
}

void KVWorldPatch::AddObserver(KVCmdObject* object) {
    // Brigades go to the front and the rest to the back, so the list stays split in two;
    // CollectOtherObservers relies on that.
    if (object->IsKindOf(KVWorldObject::kTypeBrigade)) {
        m_observers.push_front(object);
        // An object observes a patch once; should it be added again, the list holds it twice and
        // the index keeps it once, at its newest place, so the walk meets it at its first.
        auto [at, added] = m_brigadePlaces.try_emplace(object);
        if (!added) UnplaceBrigade(object, at->second);
        // The counter falls with each brigade put in front, so ascending order in the index is the
        // list's order from the front.
        at->second.order = --m_frontOrder;
        at->second.source = object->IsTransferSourceRole();
        PlaceBrigade(object, at->second);
    } else {
        m_observers.push_back(object);
    }
    object->m_worldPatches.push_back(this);
}

void KVWorldPatch::RemoveObserver(KVCmdObject* object) {
    m_observers.remove(object);
    std::erase(object->m_worldPatches, this);
    if (const auto at = m_brigadePlaces.find(object); at != m_brigadePlaces.end()) {
        UnplaceBrigade(object, at->second);
        m_brigadePlaces.erase(at);
    }
}

// Reads entry.source and entry.order, which the caller sets first, and writes entry.placed and
// entry.cell. The brigade must not be in the index already, or it would be found twice.
void KVWorldPatch::PlaceBrigade(KVCmdObject* object, PlacedBrigade& entry) {
    BrigadeIndex& index = m_brigadeIndex[entry.source ? 1 : 0];
    int64_t column = 0, row = 0;
    entry.placed = BrigadeCellOf(object->GetPosition(), column, row);
    BrigadeCell* cell = &index.unplaced;
    if (entry.placed) {
        entry.cell = BrigadeCellKey(column, row);
        cell = &index.cells[entry.cell];
    }
    // In the list's order: a brigade crossing into a cell keeps its place among those there.
    const auto at = std::lower_bound(cell->begin(), cell->end(), entry.order,
                                     [](const std::pair<int64_t, KVCmdObject*>& item, int64_t order) {
                                         return item.first < order;
                                     });
    cell->emplace(at, entry.order, object);
    // This only grows here. A width that is too large costs a search extra candidates, while one
    // too small would miss brigades.
    m_widestBrigade = std::max(m_widestBrigade, object->GetFootprintRadius());
}

void KVWorldPatch::UnplaceBrigade(const KVCmdObject* object, const PlacedBrigade& entry) {
    BrigadeIndex& index = m_brigadeIndex[entry.source ? 1 : 0];
    const auto is = [object](const std::pair<int64_t, KVCmdObject*>& item) { return item.second == object; };
    if (!entry.placed) {
        std::erase_if(index.unplaced, is);
        return;
    }
    const auto cell = index.cells.find(entry.cell);
    if (cell == index.cells.end()) return;
    std::erase_if(cell->second, is);
    // Empty cells go, because GatherBrigadesNear weighs its search against the number of cells
    // held.
    if (cell->second.empty()) index.cells.erase(cell);
}

void KVWorldPatch::OnObserverPlaced(const KVCmdObject* object) {
    const auto at = m_brigadePlaces.find(object);
    if (at == m_brigadePlaces.end()) return;
    PlacedBrigade& entry = at->second;
    auto* brigade = const_cast<KVCmdObject*>(object);
    m_widestBrigade = std::max(m_widestBrigade, object->GetFootprintRadius());
    int64_t column = 0, row = 0;
    const bool placed = BrigadeCellOf(object->GetPosition(), column, row);
    // A move within the cell needs no change to the index; the width was already taken in above.
    if (placed && entry.placed && BrigadeCellKey(column, row) == entry.cell) return;
    UnplaceBrigade(object, entry);
    PlaceBrigade(brigade, entry);
}

void KVWorldPatch::OnObserverRoleChanged(const KVCmdObject* object) {
    const auto at = m_brigadePlaces.find(object);
    if (at == m_brigadePlaces.end() || at->second.source == object->IsTransferSourceRole()) return;
    // Must come before the new role is stored, since the old role tells which index holds the
    // brigade.
    UnplaceBrigade(object, at->second);
    at->second.source = object->IsTransferSourceRole();
    PlaceBrigade(const_cast<KVCmdObject*>(object), at->second);
}

// Returns candidates by whole cells, so the caller still has to test distances. The ranges point
// into the index and last until a brigade is placed or removed; the vector is shared by all
// patches on the thread, so the next call overwrites it.
std::vector<KVWorldPatch::BrigadeRange>& KVWorldPatch::GatherBrigadesNear(const RV3Vector& point, float reach,
                                                                          bool transferSources) const {
    const BrigadeIndex& index = m_brigadeIndex[transferSources ? 1 : 0];
    thread_local std::vector<BrigadeRange> ranges;
    ranges.clear();
    const auto take = [](const BrigadeCell& cell) {
        if (!cell.empty()) ranges.emplace_back(cell.data(), cell.data() + cell.size());
    };
    // Brigades without a cell cannot be ruled out by position, so they are candidates in each
    // search.
    take(index.unplaced);
    // Cells hold brigades by their centres, so the widest radius is added to reach one whose edge
    // is near. Reach 8 and width 2 give 10.01: around (20, 20) that covers columns and rows 1 to
    // 3, nine lookups, made only if the index holds at least nine cells.
    const float half = reach + m_widestBrigade + kBrigadeCellSlack;
    int64_t left = 0, bottom = 0, right = 0, top = 0;
    if (!(half >= 0.0f) || !BrigadeCellOf(RV3Vector(point.x - half, point.y - half), left, bottom) ||
        !BrigadeCellOf(RV3Vector(point.x + half, point.y + half), right, top) ||
        (right - left + 1) * (top - bottom + 1) > static_cast<int64_t>(index.cells.size())) {
        // Wider than the index holds (or no place to search from): every brigade is a candidate.
        for (const auto& [key, cell] : index.cells) take(cell);
    } else {
        for (int64_t column = left; column <= right; ++column)
            for (int64_t row = bottom; row <= top; ++row)
                if (const auto cell = index.cells.find(BrigadeCellKey(column, row)); cell != index.cells.end())
                    take(cell->second);
    }
    return ranges;
}

void KVWorldPatch::CollectOtherObservers(std::vector<KVCmdObject*>& out) const {
    const std::size_t first = out.size();
    // Walking from the back stops at the first brigade, so the brigades in front are not visited.
    for (auto it = m_observers.rbegin(); it != m_observers.rend() && !(*it)->IsKindOf(KVWorldObject::kTypeBrigade); ++it)
        out.push_back(*it);
    // Puts the new entries back in list order and leaves what the caller already had in out
    // untouched.
    std::reverse(out.begin() + static_cast<std::ptrdiff_t>(first), out.end());
}

// A cell is seen when an observer of the player's faction has its centre in sight. Seeing it
// clears both flags; losing sight sets only the hidden one, so explored ground stays explored.
// With force the patch is marked even if no cell changed, unless it is already queued.
void KVWorldPatch::UpdateFogVisibility(bool force) {
    KVWorldContext* game = GetWorld();
    if (!game) return;
    const int32_t player = game->Factions().GetPlayerFactionIndex();
    const RV3Vector size = GetSize();
    const RV3Vector origin(static_cast<float>(gridX) * size.x, static_cast<float>(gridZ) * size.y);
    bool changed = force;
    for (uint32_t index = 0; index < fogCells.size(); ++index) {
        const RV3Vector point(origin.x + kFogCellCentre + kFogCellSize * static_cast<float>(index % kFogCellsPerSide),
                              origin.y + kFogCellCentre + kFogCellSize * static_cast<float>(index / kFogCellsPerSide));
        uint8_t& fog = fogCells[index];
        const bool seen = std::any_of(m_observers.begin(), m_observers.end(), [&](const KVCmdObject* observer) {
            return observer->GetFactionIndex() == player && observer->IsPointInSight(point);
        });
        if (seen) {
            changed = changed || (fog & (kFogHidden | kFogUnexplored)) != 0;
            fog &= static_cast<uint8_t>(~(kFogHidden | kFogUnexplored));
        } else {
            changed = changed || (fog & kFogHidden) == 0;
            fog |= kFogHidden;
        }
    }
    if (changed && !queued) game->Ground().MarkWorldPatchDirty(*this);
}

// Clears cells eastward along one row, going on at column 0 of the east neighbour until the length
// is used up or no neighbour is left. With 8 cells a side, column 6 and length 5 clear two cells
// here and three next door. The hidden flag stays as it is.
void KVWorldPatch::ClearUnexploredRun(uint32_t row, uint32_t column, int32_t length) {
    if (row >= kFogCellsPerSide || column >= kFogCellsPerSide) return;
    KVWorldPatch* patch = this;
    int32_t remaining = length;
    for (;;) {
        if (!patch->queued)
            if (KVWorldContext* game = patch->GetWorld()) game->Ground().MarkWorldPatchDirty(*patch);
        const int32_t count = std::min(static_cast<int32_t>(kFogCellsPerSide - column), remaining);
        for (int32_t i = 0; i < count; ++i)
            patch->fogCells[row * kFogCellsPerSide + column + static_cast<uint32_t>(i)] &=
                static_cast<uint8_t>(~kFogUnexplored);
        remaining -= std::max(count, 0);
        if (remaining <= 0 || !patch->east) return;
        patch = patch->east;
        column = 0;
    }
}

void KVWorldPatch::ResetFog() { fogCells.fill(kFogUnexplored | kFogHidden); }

void KVWorldPatch::SetFogFlags(uint8_t mask, bool on) {
    for (uint8_t& cell : fogCells) cell = on ? static_cast<uint8_t>(cell | mask) : static_cast<uint8_t>(cell & ~mask);
}

void KVWorldPatch::RemoveRoute(KVTradeRoute* route) {
    // Also drops pieces whose route is gone; validity is tested before the reference is read.
    routePieces.remove_if([route](const std::unique_ptr<KVTradeRoutePiece>& piece) {
        return !piece->route.IsValid() || piece->route.Get() == route;
    });
}

RV3Vector KVWorldPatch::GetSize() const {
    const RV3TerrainEngine* engine = GetEngine();
    if (!engine) return RV3Vector();
    // 33 samples have 32 gaps: 32 * 0.36 = 11.52.
    return RV3Vector(static_cast<float>(engine->samplesX - 1) * engine->spacing,
                     static_cast<float>(engine->samplesY - 1) * engine->spacing);
}

// Here n is the number of cells per side. With n = 16 on a patch of 11.52, cell 18 is column 2,
// row 1, and lies (1.44, 0.72) from the patch's corner. An n of 0 gives the corner itself.
RV3Vector KVWorldPatch::GetCellOrigin(uint32_t cell, uint32_t n) const {
    const RV3Vector size = GetSize();
    const float width = n ? size.x / static_cast<float>(n) : 0.0f;
    const uint32_t column = n ? cell % n : 0;
    const uint32_t row = n ? cell / n : 0;
    return RV3Vector(static_cast<float>(gridX) * size.x + static_cast<float>(column) * width,
                     static_cast<float>(gridZ) * size.y + static_cast<float>(row) * width);
}

RV3Vector KVWorldPatch::GetCenter() const {
    const RV3Vector size = GetSize();
    return RV3Vector((static_cast<float>(gridX) + 0.5f) * size.x, (static_cast<float>(gridZ) + 0.5f) * size.y);
}

// Going finer gives the first cell inside the coarse one: 10 of an 8-wide grid is row 1, column 2,
// and becomes 16 * 2 + 4 = 36 in a 16-wide one. Going coarser takes 36 back to 10, and needs from
// to be a multiple of to.
uint32_t KVWorldPatch::ConvertCellIndex(uint32_t index, uint32_t from, uint32_t to) {
    if (from == 0 || to == 0) return 0;
    const uint32_t row = index / from;
    const uint32_t column = index % from;
    if (from < to) return to * (to * row / from) + to * column / from;
    const uint32_t k = from / to;
    return to * (row / k) + column / k;
}
