#pragma once
// Walks the units of the 16 x 16 unit cells of world patches in a square
// spiral around a start cell, crossing into neighbouring patches: the units
// of each cell, head first and then around its ring, before the next cell.
//
// A walk reads each cell's units from the patch's array of them (in ring
// order) rather than from unit to unit along the ring, so that it touches
// no unit it does not return; the cells must not change while a walk runs.
// The whole walk is inline: a caller's loop over Next keeps the walk's state
// in registers instead of storing and reloading it for every unit; a caller
// that hands the walk its work (ForEachCell, ForEachUnit) gets one plain loop
// over the cells with its own loop over each cell's units inside. Squares of
// a side up to 15 follow a table of the spiral's cell offsets instead of
// turning leg by leg; the walk still crosses into a neighbour patch where its
// path does, and stays without a patch once it has stepped off the map.

#include <array>
#include <cstdint>
#include <iterator>
#include <vector>

#include "game/world/KVSpiralLeg.h"
#include "game/world/KVWorldPatch.h"

class KVEntityUnit;

// The spiral's first cells as offsets from the start (column, row), in walk order.
struct KVSpiralTable {
    static constexpr uint32_t kSide = 15;

    static constexpr KVSpiralTable Make() {
        KVSpiralTable table;
        KVSpiralLeg   leg;
        int32_t       column = 0, row = 0;
        for (uint32_t i = 0; i < kSide * kSide; ++i) {
            table.column[i] = static_cast<int8_t>(column);
            table.row[i] = static_cast<int8_t>(row);
            table.cell[i] = static_cast<int16_t>(row * 16 + column);
            for (uint32_t side = 1; side <= kSide; ++side)
                if (i + 1 == side * side) {
                    table.reach[side][0] = static_cast<int8_t>(-LowOf(table.column, i));
                    table.reach[side][1] = static_cast<int8_t>(HighOf(table.column, i));
                    table.reach[side][2] = static_cast<int8_t>(-LowOf(table.row, i));
                    table.reach[side][3] = static_cast<int8_t>(HighOf(table.row, i));
                }
            leg.Step(column, row);
            leg.TurnIfDue();
        }
        return table;
    }

    std::array<int8_t, kSide * kSide> column{}, row{};
    // row * 16 + column, for a square inside the start's 16 x 16 patch.
    std::array<int16_t, kSide * kSide> cell{};
    // For each side, how far its square reaches west, east, north and south of the start.
    std::array<std::array<int8_t, 4>, kSide + 1> reach{};

private:
    static constexpr int32_t LowOf(const std::array<int8_t, kSide * kSide>& values, uint32_t last) {
        int32_t low = 0;
        for (uint32_t i = 0; i <= last; ++i) low = values[i] < low ? values[i] : low;
        return low;
    }
    static constexpr int32_t HighOf(const std::array<int8_t, kSide * kSide>& values, uint32_t last) {
        int32_t high = 0;
        for (uint32_t i = 0; i <= last; ++i) high = values[i] > high ? values[i] : high;
        return high;
    }
};

inline constexpr KVSpiralTable kSpiralTable = KVSpiralTable::Make();

// A square of the table that crosses patch borders, cut into runs of steps that stay in one patch:
// the patch of a run is the previous run's neighbour on the side given, and a cell of the run is
// found from the start cell by the table's in-patch offset and the run's shift (the neighbour's
// cells lie 16 columns or 256 cells away in the start patch's frame). The runs depend only on how
// close the start cell stands to each border of its patch, so they are made once per side and
// such class of start cells.
struct KVSpiralRun {
    enum Link : uint8_t { kStay, kEast, kWest, kSouth, kNorth };
    uint16_t begin = 0;  // the run's first step and the step after its last
    uint16_t end = 0;
    Link     link = kStay;
    int16_t  shift = 0;
};

class KVSpiralRuns {
public:
    struct Span {
        const KVSpiralRun* first;
        const KVSpiralRun* last;
        const KVSpiralRun* begin() const { return first; }
        const KVSpiralRun* end() const { return last; }
    };

    // The runs of the square of the side (up to the table's) around the start cell (column, row).
    static Span For(uint32_t side, int32_t column, int32_t row) {
        const KVSpiralRuns& runs = Get();
        const auto&         reach = kSpiralTable.reach[side];
        const uint32_t      across = static_cast<uint32_t>(reach[0] + reach[1] + 1);
        const uint32_t      at = runs.m_first[side] + ClassOf(row, reach[2], reach[3]) * across +
                            ClassOf(column, reach[0], reach[1]);
        return {runs.m_runs.data() + runs.m_starts[at], runs.m_runs.data() + runs.m_starts[at + 1]};
    }

private:
    static constexpr int32_t kCells = 16;

    // Start cells closer to a border than the square reaches each make a class of their own; the
    // others along that axis share one.
    static uint32_t ClassOf(int32_t at, int32_t low, int32_t high) {
        if (at < low) return static_cast<uint32_t>(at);
        if (at + high >= kCells) return static_cast<uint32_t>(low + 1 + at - (kCells - high));
        return static_cast<uint32_t>(low);
    }
    static int32_t MemberOf(uint32_t index, int32_t low, int32_t high) {
        const auto k = static_cast<int32_t>(index);
        if (k < low) return k;
        if (k == low) return low;
        return kCells - high + (k - low - 1);
    }

    static const KVSpiralRuns& Get() {
        static const KVSpiralRuns runs;
        return runs;
    }

    KVSpiralRuns() {
        for (uint32_t side = 1; side <= KVSpiralTable::kSide; ++side) {
            const auto&    reach = kSpiralTable.reach[side];
            const uint32_t across = static_cast<uint32_t>(reach[0] + reach[1] + 1);
            const uint32_t down = static_cast<uint32_t>(reach[2] + reach[3] + 1);
            m_first[side] = static_cast<uint32_t>(m_starts.size());
            for (uint32_t rowClass = 0; rowClass < down; ++rowClass)
                for (uint32_t columnClass = 0; columnClass < across; ++columnClass) {
                    m_starts.push_back(static_cast<uint32_t>(m_runs.size()));
                    AddRuns(side, MemberOf(columnClass, reach[0], reach[1]), MemberOf(rowClass, reach[2], reach[3]));
                }
        }
        m_starts.push_back(static_cast<uint32_t>(m_runs.size()));
    }
    // The runs of one start cell, crossing where the table walk crosses.
    void AddRuns(uint32_t side, int32_t column, int32_t row) {
        int32_t patchColumn = 0, patchRow = 0;
        m_runs.push_back({0, 0, KVSpiralRun::kStay, 0});
        for (uint32_t step = 0; step < side * side; ++step) {
            const int32_t nowColumn = (column + kSpiralTable.column[step]) >> 4;
            const int32_t nowRow = (row + kSpiralTable.row[step]) >> 4;
            if (nowColumn != patchColumn || nowRow != patchRow) {
                KVSpiralRun::Link link = KVSpiralRun::kNorth;
                if (nowColumn > patchColumn) link = KVSpiralRun::kEast;
                else if (nowColumn < patchColumn) link = KVSpiralRun::kWest;
                else if (nowRow > patchRow) link = KVSpiralRun::kSouth;
                patchColumn = nowColumn;
                patchRow = nowRow;
                m_runs.push_back({static_cast<uint16_t>(step), static_cast<uint16_t>(step), link,
                                  static_cast<int16_t>(-patchRow * kCells * kCells - patchColumn * kCells)});
            }
            m_runs.back().end = static_cast<uint16_t>(step + 1);
        }
    }

    std::vector<KVSpiralRun> m_runs;
    std::vector<uint32_t>    m_starts;  // per side and class: the first run; one more at the end
    std::array<uint32_t, KVSpiralTable::kSide + 1> m_first{};  // per side: its first class
};

// One cell's units as a walk hands them out: head first and then round the ring (the patch's
// array, read from its end).
class KVUnitCellUnits {
public:
    using iterator = std::reverse_iterator<KVEntityUnit* const*>;

    explicit KVUnitCellUnits(const KVWorldPatch::CellUnits& units)
        : m_first(units.data()), m_last(units.data() + units.size()) {}
    iterator begin() const { return iterator(m_last); }
    iterator end() const { return iterator(m_first); }
    uint32_t size() const { return static_cast<uint32_t>(m_last - m_first); }

private:
    KVEntityUnit* const* m_first;
    KVEntityUnit* const* m_last;
};

class KVUnitCellSpiral {
public:
    // Starts at the cell (cell mod n, cell div n) of the patch, which may be null.
    KVUnitCellSpiral(KVWorldPatch* patch, uint32_t cell, uint32_t n)
        : m_n(n),
          m_column(n ? static_cast<int32_t>(cell % n) : 0),
          m_row(n ? static_cast<int32_t>(cell / n) : 0),
          m_patch(patch) {}

    // The next unit in spiral order; null once the square of side x side
    // cells has been covered, and at once unless n is 16. A step off the map
    // leaves the walk without a patch for good. A walk is asked with one side
    // throughout.
    KVEntityUnit* Next(uint32_t side) {
        if (m_next != m_first) return Pop();
        if (m_mode == kInPatch) return NextCellInPatch();
        return m_mode == kTable ? NextCellByTable() : NextCell(side);
    }

    // The same walk, a cell at a time: calls f with the units (KVUnitCellUnits) of each cell of
    // the square that holds some, in walk order, until f answers true; true when f stopped it.
    // Each kind of walk is one plain loop over its cells, as a grid's walk over its buckets is,
    // with the caller's loop over a cell's units inside it. Not for a walk that Next has begun.
    template <class F>
    bool ForEachCell(uint32_t side, F&& f) {
        if (m_n != KVWorldPatch::kUnitCellsPerSide || side == 0) return false;
        if (side > KVSpiralTable::kSide) return ForEachCellByLegs(side, f);
        const uint32_t end = side * side;
        const auto&    reach = kSpiralTable.reach[side];
        if (m_column < reach[0] || m_column + reach[1] >= kCells || m_row < reach[2] || m_row + reach[3] >= kCells)
            return ForEachCellByRuns(side, f);
        const CellUnits* cells = m_patch ? m_patch->GetUnitCellTable() : nullptr;
        if (!cells) return false;
        cells += m_row * kCells + m_column;  // the start cell, which the offsets are from
        for (uint32_t step = 0; step < end; ++step) {
            const CellUnits& units = cells[kSpiralTable.cell[step]];
            if (!units.empty() && f(KVUnitCellUnits(units))) return true;
        }
        return false;
    }
    // Calls f with each unit of the walk, in the order Next gives them, until f answers true; true
    // when f stopped the walk.
    template <class F>
    bool ForEachUnit(uint32_t side, F&& f) {
        return ForEachCell(side, [&f](const KVUnitCellUnits& units) {
            for (KVEntityUnit* unit : units)
                if (f(unit)) return true;
            return false;
        });
    }

private:
    enum Mode : uint8_t { kStart, kInPatch, kTable, kLegs };
    using CellUnits = KVWorldPatch::CellUnits;
    static constexpr int32_t kCells = static_cast<int32_t>(KVWorldPatch::kUnitCellsPerSide);

    // ForEachCell over a square that crosses patch borders: the table walk run by run, each run
    // as cheap a cell as a square inside one patch. A run without a patch ends the walk, as the
    // table walk stays without one.
    template <class F>
    bool ForEachCellByRuns(uint32_t side, F& f) {
        KVWorldPatch* patch = m_patch;
        const int32_t start = m_row * kCells + m_column;
        for (const KVSpiralRun& run : KVSpiralRuns::For(side, m_column, m_row)) {
            switch (run.link) {
                case KVSpiralRun::kStay: break;
                case KVSpiralRun::kEast: patch = patch->east; break;
                case KVSpiralRun::kWest: patch = patch->west; break;
                case KVSpiralRun::kSouth: patch = patch->south; break;
                case KVSpiralRun::kNorth: patch = patch->north; break;
            }
            if (!patch) return false;
            const CellUnits* cells = patch->GetUnitCellTable();
            if (!cells) continue;
            const int32_t base = start + run.shift;
            for (uint32_t step = run.begin; step < run.end; ++step) {
                const CellUnits& units = cells[base + kSpiralTable.cell[step]];
                if (!units.empty() && f(KVUnitCellUnits(units))) return true;
            }
        }
        return false;
    }
    // ForEachCell over a square wider than the table: the leg walk of NextCell with its state in the loop.
    template <class F>
    bool ForEachCellByLegs(uint32_t side, F& f) {
        KVSpiralLeg   leg;
        int32_t       column = m_column, row = m_row;
        KVWorldPatch* patch = m_patch;
        for (;;) {
            if (const CellUnits* cells = patch ? patch->GetUnitCellTable() : nullptr) {
                const CellUnits& units = cells[row * kCells + column];
                if (!units.empty() && f(KVUnitCellUnits(units))) return true;
            }
            leg.Step(column, row);
            if (leg.steps >= side) return false;
            leg.TurnIfDue();
            CrossPatchBorder(column, row, patch);
        }
    }

    // The next unit of the current cell, which has one left.
    KVEntityUnit* Pop() {
        KVEntityUnit* unit = *--m_next;
        // A cell lists no null unit: telling the compiler lets a caller's loop drop its test.
        if (!unit) __builtin_unreachable();
        return unit;
    }
    // Makes the cell's units the ones to return; false when it has none.
    bool Take(const KVWorldPatch::CellUnits& units) {
        m_first = units.data();
        m_next = m_first + units.size();
        return m_next != m_first;
    }

    // The table walk, over column and row offsets from the start cell in the start patch's
    // frame: the patch the walk stands in changes (through its neighbour links) only where
    // a step crosses a patch border.
    KVEntityUnit* NextCellByTable() {
        while (m_tableStep < m_tableEnd) {
            const int32_t column = m_column + kSpiralTable.column[m_tableStep];
            const int32_t row = m_row + kSpiralTable.row[m_tableStep];
            ++m_tableStep;
            const int32_t patchColumn = column >> 4, patchRow = row >> 4;  // -1, 0 or 1
            if (patchColumn != m_patchColumn || patchRow != m_patchRow) {
                if (m_patch) {
                    if (patchColumn > m_patchColumn) m_patch = m_patch->east;
                    else if (patchColumn < m_patchColumn) m_patch = m_patch->west;
                    else if (patchRow > m_patchRow) m_patch = m_patch->south;
                    else m_patch = m_patch->north;
                }
                m_patchColumn = patchColumn;
                m_patchRow = patchRow;
                m_cells = m_patch ? m_patch->GetUnitCellTable() : nullptr;
            }
            if (m_cells && Take(m_cells[(row & (kCells - 1)) * kCells + (column & (kCells - 1))])) return Pop();
        }
        return nullptr;
    }

    // The table walk of a square inside the start patch: no border to watch.
    KVEntityUnit* NextCellInPatch() {
        while (m_tableStep < m_tableEnd)
            if (Take(m_cells[kSpiralTable.cell[m_tableStep++]])) return Pop();
        return nullptr;
    }

    // The first call picks the walk; the leg walk moves on to the next cell with units and
    // answers its head; null at the walk's end.
    KVEntityUnit* NextCell(uint32_t side) {
        if (m_n != KVWorldPatch::kUnitCellsPerSide || m_leg.steps >= side) return nullptr;
        if (m_mode == kStart) {
            if (side <= KVSpiralTable::kSide) {
                m_tableEnd = side * side;
                m_cells = m_patch ? m_patch->GetUnitCellTable() : nullptr;
                const auto& reach = kSpiralTable.reach[side];
                if (m_cells && m_column >= reach[0] && m_column + reach[1] < kCells && m_row >= reach[2] &&
                    m_row + reach[3] < kCells) {
                    m_mode = kInPatch;
                    m_cells += m_row * kCells + m_column;  // the start cell, which the offsets are from
                    return NextCellInPatch();
                }
                m_mode = kTable;
                return NextCellByTable();
            }
            m_mode = kLegs;
            if (EnterCell()) return Pop();
        }
        for (;;) {
            m_leg.Step(m_column, m_row);
            // The cell just stepped into lies outside the square.
            if (m_leg.steps >= side) return nullptr;
            m_leg.TurnIfDue();
            CrossPatchBorder();
            if (EnterCell()) return Pop();
        }
    }
    // Takes the current cell's units as the ones to return; false when it has none.
    bool EnterCell() {
        const KVWorldPatch::CellUnits* cells = m_patch ? m_patch->GetUnitCellTable() : nullptr;
        return cells && Take(cells[m_row * kCells + m_column]);
    }
    // Takes the column and row that left the patch into the neighbour's cells.
    void CrossPatchBorder() { CrossPatchBorder(m_column, m_row, m_patch); }
    static void CrossPatchBorder(int32_t& column, int32_t& row, KVWorldPatch*& patch) {
        if (column < 0) {
            column = kCells - 1;
            if (patch) patch = patch->west;
        } else if (column >= kCells) {
            column = 0;
            if (patch) patch = patch->east;
        } else if (row < 0) {
            row = kCells - 1;
            if (patch) patch = patch->north;
        } else if (row >= kCells) {
            row = 0;
            if (patch) patch = patch->south;
        }
    }

    uint32_t      m_n;
    int32_t       m_column;  // the start cell for the table walk, the current one for the leg walk
    int32_t       m_row;
    KVWorldPatch* m_patch;  // not owned
    Mode          m_mode = kStart;
    // The table walk: the next step and the end, the patch stood in (relative to the start
    // patch) and its cells.
    uint32_t      m_tableStep = 0;
    uint32_t      m_tableEnd = 0;
    int32_t       m_patchColumn = 0;
    int32_t       m_patchRow = 0;
    const KVWorldPatch::CellUnits* m_cells = nullptr;
    // The current cell's units (the patch's array, read from its end) still to be returned.
    KVEntityUnit* const* m_first = nullptr;
    KVEntityUnit* const* m_next = nullptr;
    KVSpiralLeg   m_leg;
};
