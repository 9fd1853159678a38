#pragma once
// The game's container of one kind of map object (terrain props, cities,
// buildings, cargo piles): an owning list of tracked links, four state
// arrays that the objects and the game scene's per-frame pass fill, and the
// round-robin cursor of that pass, which visits a budget of elements per
// frame, and a quadtree of the elements' ground rectangles. Lookups walk the
// list from the front; a commandable element keeps the reference it was
// inserted with, which the game's lookup by ID answers.
//
// The state arrays start at the index's capacity and grow when a frame finds
// more (a zoomed-out view of a large map), so no view ends its frame; the
// tree's answers hold only the elements whose rectangles meet the one asked.
//
// An index made with a square cell also files every element in a uniform grid
// of such cells over the tree's rectangle, for the small square queries that
// game logic asks many times a step (a shrine's buildings and cities). The
// tree keeps an element that touches or straddles a node's centre lines in
// that node, so a query from the root checks a number of entries that grows
// with the side of the map; a grid cell holds only what lies in it.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "game/world/KVCmdObject.h"
#include "rv3/core/RV3PtrList.h"
#include "rv3/core/RV3QuadTree.h"
#include "rv3/core/RV3VRect.h"
#include "rv3/core/RV3Vector3D.h"

template <class T>
class KVObjectIndex {
public:
    using Ref = RV3PtrListIterTypes::tracked_iterator<T>;

    // One set of elements: `capacity` slots, the first `count` in use.
    struct StateArray {
        std::unique_ptr<T*[]> items;
        uint32_t              count = 0;
        uint32_t              capacity = 0;
    };
    // The arrays' roles in the world scene's visibility pass: what was found
    // in view and near the camera this frame, and what was found the frame before.
    enum StateArrayId { kViewCurrent, kViewPrevious, kNearCurrent, kNearPrevious, kStateArrayCount };

    // An empty index whose state arrays start with room for `capacity`
    // elements (0: the index finds nothing in view); the per-frame pass
    // visits `budget` elements (0: all).
    // With a square cell above 0, QuerySquare answers from a grid of cells of
    // about that side (best near the size of the squares asked), in no
    // particular order; without, from the tree, in the tree's order.
    KVObjectIndex(uint32_t capacity, uint32_t budget, float squareCell = 0.0f)
        : m_capacity(capacity), m_budget(budget), m_squareCell(squareCell > 0.0f ? squareCell : 0.0f) {
        m_cursor = m_list.End();
        Reset();
        ResetGrid();
    }
    KVObjectIndex(const KVObjectIndex&) = delete;
    KVObjectIndex& operator=(const KVObjectIndex&) = delete;
    // Frees the arrays and deletes every element, front to back.
    ~KVObjectIndex() {
        FreeStateArrays();
        m_tree.Clear();
        m_cursor = m_list.End();
        m_list.Clear();
    }

    // Appends the element, which the index owns from now on, entering it in
    // the quadtree with its bounds when asked; a reference to it.
    Ref Insert(T* element, bool withBounds = false) {
        Ref added(m_list.PushBack(element));
        if constexpr (std::is_base_of_v<KVCmdObject, T>) element->SetListRef(added);
        if (withBounds) EnterInTree(*element);
        return added;
    }
    // The element with that object ID; empty when none.
    Ref FindById(uint32_t id) {
        for (Ref it = m_list.Begin(); it.IsValid(); ++it)
            if (it->GetID() == id) return it;
        return Ref();
    }
    // Every element by its object ID, the first of an ID as FindById finds it: for a reader that
    // looks many up at once, where a walk per lookup would cost the list's length each time. The
    // elements must stay in the index while the table is used.
    class IdTable {
    public:
        // The element with that ID, or null.
        T* Find(uint32_t id) const {
            const auto at = std::lower_bound(m_entries.begin(), m_entries.end(), id,
                                             [](const Entry& entry, uint32_t key) { return entry.first < key; });
            return at != m_entries.end() && at->first == id ? at->second : nullptr;
        }

    private:
        friend class KVObjectIndex;
        using Entry = std::pair<uint32_t, T*>;
        // One array, sorted by ID: a load of a large map looks up every city, and a node per
        // entry (each holding a tracked reference) cost an allocation, a free and a registration
        // with the element's link apiece, and left the allocator thousands of small blocks to
        // gather again at the next large request.
        std::vector<Entry> m_entries;
    };
    IdTable MapById() {
        IdTable table;
        table.m_entries.reserve(m_list.Size());
        // The untracked walk: the index owns its elements, so handing them out as mutable is its
        // own to do.
        for (const T& element : std::as_const(m_list))
            table.m_entries.emplace_back(element.GetID(), const_cast<T*>(&element));
        const auto byId = [](const auto& a, const auto& b) { return a.first < b.first; };
        // The list is usually in ID order already; stable, so the first of an ID stays first.
        if (!std::is_sorted(table.m_entries.begin(), table.m_entries.end(), byId))
            std::stable_sort(table.m_entries.begin(), table.m_entries.end(), byId);
        table.m_entries.erase(std::unique(table.m_entries.begin(), table.m_entries.end(),
                                          [](const auto& a, const auto& b) { return a.first == b.first; }),
                              table.m_entries.end());
        return table;
    }
    // The element whose script tag is exactly that text; empty when none.
    Ref FindByName(const std::string& tag) {
        for (Ref it = m_list.Begin(); it.IsValid(); ++it)
            if (it->GetScriptTag() == tag) return it;
        return Ref();
    }
    // Deletes the element at the position (its references become empty)
    // after taking it out of the state arrays and moving the update cursor
    // off it; the position after it. The end position changes nothing.
    Ref Erase(Ref position) {
        if (!position.IsValid()) return m_list.End();
        const uint32_t id = position->GetID();
        for (StateArrayId which : {kViewPrevious, kViewCurrent, kNearPrevious, kNearCurrent}) RemoveFromState(m_states[which], id);
        if (m_cursor == position) ++m_cursor;
        m_tree.Remove(position.Get());
        Unfile(position.Get());
        return m_list.Erase(position);
    }
    // Allocates the state arrays afresh, empty, and clears every element's
    // draw words.
    void Reset() {
        FreeStateArrays();
        if (m_capacity > 0)
            for (StateArray& state : m_states) {
                state.items = std::make_unique<T*[]>(m_capacity);
                state.capacity = m_capacity;
            }
        for (Ref it = m_list.Begin(); it.IsValid(); ++it) it->ClearDrawState();
    }
    // Resets the index and builds its quadtree anew with every element's
    // bounds, over the map's rectangle widened to hold every element (an
    // element outside the tree's rectangle would sink with all the others
    // outside it into one corner's nodes). Without a map, the elements' own.
    void Rebuild(const RV3VRect& map = RV3VRect{}) {
        Reset();
        float x0 = map.left, y0 = map.top, x1 = map.right, y1 = map.bottom;
        for (Ref it = m_list.Begin(); it.IsValid(); ++it) {
            const RV3VRect bounds = it->GetBounds();
            if (!std::isfinite(bounds.left) || !std::isfinite(bounds.top) || !std::isfinite(bounds.right) ||
                !std::isfinite(bounds.bottom))
                continue;
            x0 = std::min(x0, bounds.left);
            y0 = std::min(y0, bounds.top);
            x1 = std::max(x1, bounds.right);
            y1 = std::max(y1, bounds.bottom);
        }
        m_tree.Reset(x0, y0, x1, y1);
        ResetGrid();
        for (Ref it = m_list.Begin(); it.IsValid(); ++it) EnterInTree(*it);
    }
    // Frees the arrays, empties the quadtree and deletes every element; the
    // index can be filled again.
    void Clear() {
        FreeStateArrays();
        m_tree.Clear();
        ResetGrid();
        m_cursor = m_list.End();
        m_everyFrame.clear();
        m_list.Clear();
    }

    // The elements that must think every frame (those under attack) are kept
    // in a list of their own, in the list's order, so that a frame asks only
    // them and not every element. The per-frame pass enters an element it
    // finds under attack; finding its place walks the list, which happens
    // once as an attack starts.
    void NoteEveryFrame(T& element) {
        std::erase_if(m_everyFrame, [](const Ref& held) { return !held.IsValid(); });
        const auto listed = [this](const T* element) {
            return std::any_of(m_everyFrame.begin(), m_everyFrame.end(),
                               [element](const Ref& held) { return held.Get() == element; });
        };
        if (listed(&element)) return;
        std::size_t before = 0;
        for (Ref it = m_list.Begin(); it.IsValid(); ++it) {
            if (it.Get() == &element) {
                m_everyFrame.insert(m_everyFrame.begin() + static_cast<std::ptrdiff_t>(before), it);
                return;
            }
            if (listed(it.Get())) ++before;
        }
    }
    // Hands each listed element that still must think every frame to think,
    // in order; the others (and those deleted) leave the list.
    template <class Still, class Think>
    void ThinkEveryFrame(Still still, Think think) {
        for (std::size_t i = 0; i < m_everyFrame.size();) {
            T* element = m_everyFrame[i].Get();
            if (!element || !still(*element)) {
                m_everyFrame.erase(m_everyFrame.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            think(*element);
            ++i;
        }
    }
    std::size_t CountEveryFrame() const { return m_everyFrame.size(); }

    // Puts the index back as the map left it: every element's draw words
    // cleared, an element the map placed (an ID below 0x10000) reset, every
    // other one erased.
    void ResetToMap() {
        for (Ref it = m_list.Begin(); it.IsValid(); ++it) it->ClearDrawState();
        for (Ref it = m_list.Begin(); it.IsValid();) {
            if ((it->GetID() & 0xFFFF0000u) == 0) {
                it->Reset();
                ++it;
            } else {
                it = Erase(it);
            }
        }
    }

    // One frame of the view channel: the elements whose rectangles (over the
    // elements' ground positions, as GetBounds) meet the rectangle and that
    // are not wholly outside the planes are marked drawn at that level, and
    // those of the last frame not found again are dropped. Level 0 or a
    // rectangle without extent finds nothing, so it hides them all. The array
    // grows to hold what is found; should that fail, the marks of what was
    // written are settled first, so that no element stays marked past the frame.
    void UpdateView(int mode, const RV3VRect& rect, const RV3Vector3D* planes, uint32_t planeCount) {
        const bool search = mode != 0 && rect.right != rect.left && rect.bottom != rect.top;
        Update(m_states[kViewCurrent], m_states[kViewPrevious], search, rect, planes, planeCount,
               [mode](T& element) { element.MarkDrawn(mode); }, [](T& element) { element.AgeDrawMark(); },
               [](T& element) { element.DropStaleDrawMark(); });
    }
    // The same for the near channel, without planes or level.
    void UpdateNear(const RV3VRect& rect) {
        const bool search = rect.right != rect.left && rect.bottom != rect.top;
        Update(m_states[kNearCurrent], m_states[kNearPrevious], search, rect, nullptr, 0,
               [](T& element) { element.MarkNear(); }, [](T& element) { element.AgeNearMark(); },
               [](T& element) { element.DropStaleNearMark(); });
    }

    // The elements whose rectangles meet (x0, y0)-(x1, y1), touching edges
    // counted, each once, into out (emptied first; its room is kept from call
    // to call by the caller). Through the grid when the index has one.
    void QuerySquare(float x0, float y0, float x1, float y1, std::vector<T*>& out) const {
        out.clear();
        if (m_squareCell <= 0.0f) {
            m_tree.ForEachMeeting(x0, y0, x1, y1, nullptr, 0, [&out](T* element) { out.push_back(element); });
            return;
        }
        for (const Filed& filed : m_wide)
            if (Meets(filed, x0, y0, x1, y1)) out.push_back(filed.element);
        const uint32_t c0 = Column(x0), c1 = Column(x1), r0 = Row(y0), r1 = Row(y1);
        for (uint32_t row = r0; row <= r1; ++row)
            for (uint32_t column = c0; column <= c1; ++column)
                for (const Filed& filed : m_cells[row * m_columns + column]) {
                    // An element filed in several cells the square reaches is reported by the
                    // first of them only: the cell of the corner where both ranges begin.
                    if (column != std::max(c0, filed.column) || row != std::max(r0, filed.row)) continue;
                    if (Meets(filed, x0, y0, x1, y1)) out.push_back(filed.element);
                }
    }

    RV3PtrList<T>& GetList() { return m_list; }
    const RV3PtrList<T>& GetList() const { return m_list; }
    const RV3QuadTree<T>& GetTree() const { return m_tree; }
    StateArray& GetStateArray(StateArrayId which) { return m_states[which]; }
    const StateArray& GetStateArray(StateArrayId which) const { return m_states[which]; }
    // Where the next per-frame pass starts; the end position: at the front.
    Ref& GetUpdateCursor() { return m_cursor; }
    uint32_t GetCapacity() const { return m_capacity; }
    uint32_t GetBudget() const { return m_budget; }

private:
    template <class Mark, class Age, class Drop>
    void Update(StateArray& current, StateArray& previous, bool search, const RV3VRect& rect,
                const RV3Vector3D* planes, uint32_t planeCount, Mark mark, Age age, Drop drop) {
        std::swap(current, previous);
        for (uint32_t i = 0; i < previous.count; ++i) age(*previous.items[i]);
        current.count = 0;
        auto settle = [&](uint32_t found) {
            current.count = found;
            for (uint32_t i = 0; i < current.count; ++i) mark(*current.items[i]);
            for (uint32_t i = 0; i < previous.count; ++i) drop(*previous.items[i]);
        };
        if (!search || !current.items) {
            settle(0);
            return;
        }
        uint32_t found = 0;
        try {
            m_tree.ForEachMeeting(rect.left, rect.top, rect.right, rect.bottom, planes, planeCount, [&](T* element) {
                if (found == current.capacity) Grow(current, found);
                current.items[found++] = element;
            });
        } catch (...) {
            settle(found);
            throw;
        }
        settle(found);
    }
    // Twice the room, keeping the first `used` elements.
    static void Grow(StateArray& state, uint32_t used) {
        const uint32_t room = state.capacity > UINT32_MAX / 2 ? UINT32_MAX : std::max<uint32_t>(state.capacity * 2, 16);
        auto items = std::make_unique<T*[]>(room);
        std::copy(state.items.get(), state.items.get() + used, items.get());
        state.items = std::move(items);
        state.capacity = room;
    }

    void EnterInTree(T& element) {
        const RV3VRect bounds = element.GetBounds();
        m_tree.Insert(bounds.left, bounds.top, bounds.right, bounds.bottom, &element);
        File(element, bounds);
    }

    // An element's rectangle as it was filed, and the first cell it was filed in.
    struct Filed {
        float    x0, y0, x1, y1;
        T*       element;
        uint32_t column, row;
    };
    // Where an element was filed: its cells' ranges, or the wide list.
    struct Place {
        uint32_t c0, r0, c1, r1;
        bool     wide;
    };
    // An element meeting more cells than this (or with bounds that are not
    // finite) is kept in a list that every query tests instead, so that one
    // huge element does not fill the whole grid.
    static constexpr uint32_t kMaxCellsPerElement = 64;
    // The grid's cells stay below this count on any map: past it, the cells grow.
    static constexpr uint32_t kMaxCells = 1u << 16;

    // The same comparison the tree makes, so both answer alike, NaN included.
    static bool Meets(const Filed& filed, float qx0, float qy0, float qx1, float qy1) {
        return !(filed.x1 < qx0 || filed.x0 > qx1 || filed.y1 < qy0 || filed.y0 > qy1);
    }
    // The grid's column of x, clamped to the grid: what lies outside the
    // tree's rectangle is filed in its edge cells. NaN gives the first.
    static uint32_t Cell(float at, float origin, float size, uint32_t count) {
        const float cell = (at - origin) / size;
        if (!(cell >= 1.0f)) return 0;
        if (cell >= static_cast<float>(count - 1)) return count - 1;
        return static_cast<uint32_t>(cell);
    }
    uint32_t Column(float x) const { return Cell(x, m_gridX0, m_cellWidth, m_columns); }
    uint32_t Row(float y) const { return Cell(y, m_gridY0, m_cellHeight, m_rows); }

    // Empties the grid and lays it anew over the tree's rectangle.
    void ResetGrid() {
        m_cells.clear();
        m_wide.clear();
        m_places.clear();
        if (m_squareCell <= 0.0f) return;
        const float x0 = m_tree.GetX0(), y0 = m_tree.GetY0(), x1 = m_tree.GetX1(), y1 = m_tree.GetY1();
        const double width = std::isfinite(x1 - x0) && x1 > x0 ? double(x1) - x0 : 0.0;
        const double height = std::isfinite(y1 - y0) && y1 > y0 ? double(y1) - y0 : 0.0;
        const double limit = std::sqrt(double(kMaxCells));
        const auto count = [&](double side) {
            return static_cast<uint32_t>(std::clamp(std::ceil(side / m_squareCell), 1.0, limit));
        };
        m_columns = count(width);
        m_rows = count(height);
        m_gridX0 = std::isfinite(x0) ? x0 : 0.0f;
        m_gridY0 = std::isfinite(y0) ? y0 : 0.0f;
        m_cellWidth = std::max(m_squareCell, static_cast<float>(width / m_columns));
        m_cellHeight = std::max(m_squareCell, static_cast<float>(height / m_rows));
        m_cells.resize(std::size_t(m_columns) * m_rows);
    }
    void File(T& element, const RV3VRect& bounds) {
        if (m_squareCell <= 0.0f) return;
        Unfile(&element);  // filed once, with its latest bounds
        Place place{Column(bounds.left), Row(bounds.top), Column(bounds.right), Row(bounds.bottom), false};
        const bool finite = std::isfinite(bounds.left) && std::isfinite(bounds.top) && std::isfinite(bounds.right) &&
                            std::isfinite(bounds.bottom);
        const uint64_t cells = (uint64_t(place.c1) - place.c0 + 1) * (uint64_t(place.r1) - place.r0 + 1);
        place.wide = !finite || place.c1 < place.c0 || place.r1 < place.r0 || cells > kMaxCellsPerElement;
        const Filed filed{bounds.left, bounds.top, bounds.right, bounds.bottom, &element, place.c0, place.r0};
        if (place.wide) {
            m_wide.push_back(filed);
        } else {
            for (uint32_t row = place.r0; row <= place.r1; ++row)
                for (uint32_t column = place.c0; column <= place.c1; ++column)
                    m_cells[row * m_columns + column].push_back(filed);
        }
        m_places.emplace(&element, place);
    }
    void Unfile(const T* element) {
        const auto at = m_places.find(element);
        if (at == m_places.end()) return;
        const Place place = at->second;
        m_places.erase(at);
        const auto drop = [element](std::vector<Filed>& held) {
            std::erase_if(held, [element](const Filed& filed) { return filed.element == element; });
        };
        if (place.wide) {
            drop(m_wide);
            return;
        }
        for (uint32_t row = place.r0; row <= place.r1; ++row)
            for (uint32_t column = place.c0; column <= place.c1; ++column) drop(m_cells[row * m_columns + column]);
    }
    void FreeStateArrays() {
        for (StateArray& state : m_states) {
            state.items.reset();
            state.count = 0;
            state.capacity = 0;
        }
    }
    // Drops the first entry of the element, keeping the order of the rest.
    static void RemoveFromState(StateArray& state, uint32_t id) {
        for (uint32_t i = 0; i < state.count; ++i) {
            if (state.items[i]->GetID() != id) continue;
            for (uint32_t j = i + 1; j < state.count; ++j) state.items[j - 1] = state.items[j];
            --state.count;
            return;
        }
    }

    uint32_t       m_capacity;
    uint32_t       m_budget;
    StateArray     m_states[kStateArrayCount];
    RV3PtrList<T>  m_list;
    RV3QuadTree<T> m_tree;
    Ref            m_cursor;
    // The square queries' grid (none when m_squareCell is 0), rows of columns.
    float                                    m_squareCell;
    float                                    m_gridX0 = 0.0f, m_gridY0 = 0.0f;
    float                                    m_cellWidth = 1.0f, m_cellHeight = 1.0f;
    uint32_t                                 m_columns = 1, m_rows = 1;
    std::vector<std::vector<Filed>>          m_cells;
    std::vector<Filed>                       m_wide;
    std::unordered_map<const T*, Place>      m_places;
    std::vector<Ref> m_everyFrame;  // in the list's order
};
