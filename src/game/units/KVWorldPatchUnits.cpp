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
            unit->cellLink.next = unit->cellLink.prev = nullptr;
            unit->cellLink.patch = nullptr;
        }
    delete table;
}

void KVWorldPatch::AddUnitToCell(uint32_t cell, KVEntityUnit* unit) {
    if (!m_unitCells) m_unitCells = UnitCellTablePtr(new UnitCellTable(), &ReleaseUnitCells);
    if (cell >= kUnitCellCount) ThrowUnitCellRange(cell);
    CellUnits& units = (*m_unitCells)[cell];
    unit->cellLink.patch = this;
    unit->cellLink.index = cell;
    if (units.empty()) {
        unit->cellLink.next = unit;
        unit->cellLink.prev = unit;
        units.push_back(unit);
        ++m_occupiedCells;
        return;
    }
    KVEntityUnit* head = units.back();
    unit->cellLink.prev = head;
    unit->cellLink.next = head->cellLink.next;
    head->cellLink.next->cellLink.prev = unit;
    head->cellLink.next = unit;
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
    if (unit->cellLink.prev) unit->cellLink.prev->cellLink.next = unit->cellLink.next;
    if (unit->cellLink.next) unit->cellLink.next->cellLink.prev = unit->cellLink.prev;
    unit->cellLink.next = nullptr;
    unit->cellLink.prev = nullptr;
    unit->cellLink.patch = nullptr;
    if (listed && units.empty() && --m_occupiedCells == 0) m_unitCells.reset();
}
