#pragma once
// The game's container of one kind of map object (terrain props, cities,
// buildings, cargo piles): an owning list of tracked links, four state
// arrays that the objects and the game scene's per-frame pass fill, and the
// round-robin cursor of that pass, which visits a budget of elements per
// frame, and a quadtree of the elements' ground rectangles. Lookups walk the
// list from the front; a commandable element keeps the reference it was
// inserted with, which the game's lookup by ID answers.

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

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
    };
    enum StateArrayId { kStateA, kStateB, kStateC, kStateD, kStateArrayCount };
    // The arrays' roles in the world scene's visibility pass: what was found
    // in view and near the camera this frame, and what was found the frame before.
    static constexpr StateArrayId kViewCurrent  = kStateA;
    static constexpr StateArrayId kViewPrevious = kStateB;
    static constexpr StateArrayId kNearCurrent  = kStateC;
    static constexpr StateArrayId kNearPrevious = kStateD;

    // An empty index whose state arrays hold `capacity` elements; the
    // per-frame pass visits `budget` elements (0: all).
    KVObjectIndex(uint32_t capacity, uint32_t budget) : m_capacity(capacity), m_budget(budget) {
        m_cursor = m_list.End();
        Reset();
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
        for (StateArrayId which : {kStateB, kStateA, kStateD, kStateC}) RemoveFromState(m_states[which], id);
        if (m_cursor == position) ++m_cursor;
        m_tree.Remove(position.Get());
        return m_list.Erase(position);
    }
    // Allocates the state arrays afresh, empty, and clears every element's
    // draw words.
    void Reset() {
        FreeStateArrays();
        if (m_capacity > 0)
            for (StateArray& state : m_states) state.items = std::make_unique<T*[]>(m_capacity);
        for (Ref it = m_list.Begin(); it.IsValid(); ++it) it->ClearDrawState();
    }
    // Resets the index and builds its quadtree anew over (0, 0)-(2000, 2000)
    // with every element's bounds.
    void Rebuild() {
        Reset();
        m_tree.Reset(0.0f, 0.0f, 2000.0f, 2000.0f);
        for (Ref it = m_list.Begin(); it.IsValid(); ++it) EnterInTree(*it);
    }
    // Frees the arrays, empties the quadtree and deletes every element; the
    // index can be filled again.
    void Clear() {
        FreeStateArrays();
        m_tree.Clear();
        m_cursor = m_list.End();
        m_list.Clear();
    }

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

    // One frame of the view channel: the elements the quadtree finds in the
    // rectangle (over the elements' ground positions, as GetBounds) and not
    // wholly outside the planes are marked drawn at that level, and those of
    // the last frame not found again are dropped. Level 0 or a rectangle
    // without extent finds nothing, so it hides them all. More elements than
    // the capacity raise the quadtree's error, after the marks of what was
    // written are settled, so that no element stays marked past the frame.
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

    RV3PtrList<T>& GetList() { return m_list; }
    const RV3QuadTree<T>& GetTree() const { return m_tree; }
    StateArray& GetStateArray(StateArrayId which) { return m_states[which]; }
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
        T**      cursor = current.items.get();
        uint32_t remaining = m_capacity;
        try {
            m_tree.Query(rect.left, rect.top, rect.right, rect.bottom, planes, planeCount, cursor, remaining);
        } catch (...) {
            settle(static_cast<uint32_t>(cursor - current.items.get()));
            throw;
        }
        settle(static_cast<uint32_t>(cursor - current.items.get()));
    }

    void EnterInTree(T& element) {
        const RV3VRect bounds = element.GetBounds();
        m_tree.Insert(bounds.left, bounds.top, bounds.right, bounds.bottom, &element);
    }
    void FreeStateArrays() {
        for (StateArray& state : m_states) {
            state.items.reset();
            state.count = 0;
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
};
