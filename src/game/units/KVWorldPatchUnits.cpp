// The units standing in a world patch's unit cells: each cell's units form a
// ring through the units' own links, which the patch's table lists.
#include "game/units/KVEntityUnit.h"
#include "game/world/KVWorldPatch.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"

namespace {

[[noreturn]] void ThrowUnitCellRange(uint32_t cell) {
    RV3_THROW(RV3Exception, FormatWString(L"Unit cell %d exceeds table size.", static_cast<int32_t>(cell)),
              "KVWorldPatch");
}

}  // namespace

void KVWorldPatch::ReleaseUnitCells(UnitCellTable* table) {
    for (const CellUnits& units : *table)
        for (KVEntityUnit* unit : units) {
            unit->cellNext = unit->cellPrev = nullptr;
            unit->cellPatch = nullptr;
        }
    delete table;
}

void KVWorldPatch::AddUnitToCell(uint32_t cell, KVEntityUnit* unit) {
    if (!m_unitCells) m_unitCells = UnitCellTablePtr(new UnitCellTable(), &ReleaseUnitCells);
    if (cell >= kUnitCellCount) ThrowUnitCellRange(cell);
    CellUnits& units = (*m_unitCells)[cell];
    unit->cellPatch = this;
    unit->cellIndex = cell;
    if (units.empty()) {
        unit->cellNext = unit;
        unit->cellPrev = unit;
        units.push_back(unit);
        ++m_occupiedCells;
        return;
    }
    KVEntityUnit* head = units.back();
    unit->cellPrev = head;
    unit->cellNext = head->cellNext;
    head->cellNext->cellPrev = unit;
    head->cellNext = unit;
    // Right after the head in the ring: just before it in the array.
    units.back() = unit;
    units.push_back(head);
}

void KVWorldPatch::RemoveUnitFromCell(uint32_t cell, KVEntityUnit* unit) {
    if (cell >= kUnitCellCount) ThrowUnitCellRange(cell);
    if (!m_unitCells) return;
    CellUnits& units = (*m_unitCells)[cell];
    // A removed head hands over to its ring successor, the unit before it in the array.
    const bool listed = !units.empty();
    units.Remove(unit);
    if (unit->cellPrev) unit->cellPrev->cellNext = unit->cellNext;
    if (unit->cellNext) unit->cellNext->cellPrev = unit->cellPrev;
    unit->cellNext = nullptr;
    unit->cellPrev = nullptr;
    unit->cellPatch = nullptr;
    if (listed && units.empty() && --m_occupiedCells == 0) m_unitCells.reset();
}
