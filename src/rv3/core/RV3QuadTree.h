#pragma once
// A spatial index of rectangles: each entry sinks to the deepest quadrant
// that wholly contains it, and a node splits lazily, only when a second entry
// arrives and the node is larger than the tree's minimum half-size. Only the
// oldest entry moves down at a split, so a query may meet entries well above
// the depth they would fit; it hands back every entry of each node it visits
// without comparing the entry's own rectangle. The tree does not own its
// elements.
//
// Elements whose frustum test is a circle (RV3QuadTreeCulling's kCircle)
// have that circle taken when they are entered, as their rectangle is; an
// element that moves or changes size is entered anew. A query with planes
// then tests the kept circles in place of the elements, and a node keeps the
// reach of every circle entered below it, so that it is skipped whole when
// all of them lie behind one plane, and its entries are not tested at all
// when none can: only nodes the planes cross test their entries. The answer
// is the one the elements' own tests give.
//
// Children are numbered [0] x low, y low; [1] x high, y low; [2] x low,
// y high; [3] x high, y high. Comparisons with the centre are strict, so an
// entry touching a centre line stays in the parent.

#include <algorithm>
#include <array>
#include <concepts>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Vector3D.h"

// Elements whose frustum test is wholly behind a plane (a, b, d) when
// a·x + b·y + d < -radius, for the position (x, y) and GetFrustumRadius.
template <class T>
concept RV3QuadTreeCircleElement = requires(const T& element) {
    { element.GetFrustumRadius() } -> std::convertible_to<float>;
    { element.GetPosition().x } -> std::convertible_to<float>;
    { element.GetPosition().y } -> std::convertible_to<float>;
};

// How a query with clipping planes asks whether an element lies wholly
// outside them. World objects answer through their frustum test; element
// kinds that name it otherwise specialise this (and test no kept circle).
template <class T>
struct RV3QuadTreeCulling {
    static constexpr bool kCircle = RV3QuadTreeCircleElement<T>;
    static bool IsOutside(const T& element, const RV3Vector3D* planes, uint32_t count) {
        return element.IsOutsideFrustum(planes, count);
    }
};

// Bounds (x0, y0, x1, y1) of child i of a node split at its centre (cx, cy).
inline std::array<float, 4> RV3QuadrantBounds(int i, float x0, float y0, float cx, float cy, float x1, float y1) {
    const bool highX = i % 2 == 1, highY = i / 2 == 1;
    return {highX ? cx : x0, highY ? cy : y0, highX ? x1 : cx, highY ? y1 : cy};
}

template <class T>
class RV3QuadTree {
public:
    struct Entry {
        float x0, y0, x1, y1;
        T*    element;  // not owned
        // The element's frustum circle when it was entered (kCircle kinds).
        float cx = 0.0f, cy = 0.0f, radius = 0.0f;
    };

    // A root over (-1000, -1000)-(1000, 1000); nodes no larger than
    // minHalfSize across (on either axis) never split.
    explicit RV3QuadTree(float minHalfSize = 1.0f) : RV3QuadTree(-1000.0f, -1000.0f, 1000.0f, 1000.0f, minHalfSize) {}
    RV3QuadTree(const RV3QuadTree&) = delete;
    RV3QuadTree& operator=(const RV3QuadTree&) = delete;

    // Empties the tree, then takes the new bounds.
    void Reset(float x0, float y0, float x1, float y1) {
        Clear();
        SetBounds(x0, y0, x1, y1);
    }

    // Never fails: an entry outside the bounds goes down on its side of the centre.
    void Insert(float x0, float y0, float x1, float y1, T* element) {
        Entry entry{x0, y0, x1, y1, element};
        if constexpr (kCircles) {
            const auto position = element->GetPosition();
            entry.cx = position.x;
            entry.cy = position.y;
            entry.radius = element->GetFrustumRadius();
        }
        Insert(entry);
    }

    // Writes the elements of every node the rectangle reaches to out,
    // advancing it and lowering capacity; with count planes (0: none) an
    // element wholly outside them is left out. A full array raises, keeping
    // what was written. Answers the number written.
    uint32_t Query(float qx0, float qy0, float qx1, float qy1, const RV3Vector3D* planes, uint32_t count, T**& out,
                   uint32_t& capacity) const {
        uint32_t found = 0;
        QueryNode(qx0, qy0, qx1, qy1, planes, count, out, capacity, found);
        return found;
    }

    // Hands visit(element) every entry whose own rectangle meets the rectangle (touching edges
    // count), in the order Query writes them; with count planes (0: none) an element wholly
    // outside them is left out. Unlike Query it fills no array, so it has no capacity to run past.
    template <class Visit>
    void ForEachMeeting(float qx0, float qy0, float qx1, float qy1, const RV3Vector3D* planes, uint32_t count,
                        Visit&& visit) const {
        if constexpr (kCircles) {
            if (count != 0) {
                const Cover cover = Classify(planes, count);
                if (cover == Cover::kOutside) return;
                if (cover == Cover::kInside) count = 0;
            }
        }
        for (const Entry& entry : m_entries) {
            if (entry.x1 < qx0 || entry.x0 > qx1 || entry.y1 < qy0 || entry.y0 > qy1) continue;
            if (count != 0 && IsOutside(entry, planes, count)) continue;
            visit(entry.element);
        }
        const bool rowReached[2]    = {qy0 < m_cy, qy1 > m_cy};
        const bool columnReached[2] = {qx0 < m_cx, qx1 > m_cx};
        for (int i = 0; i < 4; ++i)
            if (m_children[i] && rowReached[i / 2] && columnReached[i % 2])
                m_children[i]->ForEachMeeting(qx0, qy0, qx1, qy1, planes, count, visit);
    }

    // Erases the first entry of that element, searching this node, then the
    // children depth first; false when none holds it. Nodes never merge.
    bool Remove(const T* element) {
        return Remove(element, [](const T* wanted, const T* held) { return wanted == held; });
    }
    // As above, erasing the first entry for which match(key, element) holds.
    template <class Key, class Match>
    bool Remove(const Key& key, Match match) {
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
            if (match(key, it->element)) {
                m_entries.erase(it);
                return true;
            }
        for (auto& child : m_children)
            if (child && child->Remove(key, match)) return true;
        return false;
    }

    // Deletes every entry and every child; the bounds stay.
    void Clear() {
        for (auto& child : m_children) child.reset();
        m_entries.clear();
        m_reach = Reach{};
    }

    const std::vector<Entry>& GetEntries() const { return m_entries; }
    // Child i (0-3), or null before the node splits.
    const RV3QuadTree* GetChild(int i) const { return m_children[i].get(); }
    float GetX0() const { return m_x0; }
    float GetY0() const { return m_y0; }
    float GetX1() const { return m_x1; }
    float GetY1() const { return m_y1; }

    class RegionIterator;
    // A walk over the nodes the rectangle reaches, yielding every entry of
    // each; see RegionIterator.
    RegionIterator Region(float x0, float y0, float x1, float y1) const;

private:
    RV3QuadTree(float x0, float y0, float x1, float y1, float minHalfSize) : m_minHalfSize(minHalfSize) {
        SetBounds(x0, y0, x1, y1);
    }

    void SetBounds(float x0, float y0, float x1, float y1) {
        m_x0 = x0;
        m_y0 = y0;
        m_x1 = x1;
        m_y1 = y1;
        m_cx = (x0 + x1) * 0.5f;
        m_cy = (y0 + y1) * 0.5f;
    }

    static constexpr bool kCircles = RV3QuadTreeCulling<T>::kCircle;

    // Where the kept circles of the entries entered at or below a node lie:
    // the box of their centres and the least and greatest radius. Removal
    // leaves it as it was, which keeps it a bound.
    struct Reach {
        float x0 = std::numeric_limits<float>::infinity(), y0 = std::numeric_limits<float>::infinity();
        float x1 = -std::numeric_limits<float>::infinity(), y1 = -std::numeric_limits<float>::infinity();
        float rMin = std::numeric_limits<float>::infinity(), rMax = -std::numeric_limits<float>::infinity();
        bool  any = false;
    };
    enum class Cover { kOutside, kCrossed, kInside };

    static bool IsOutside(const Entry& entry, const RV3Vector3D* planes, uint32_t count) {
        if constexpr (kCircles) {
            // The elements' own test, term for term, over the kept circle.
            for (uint32_t i = 0; i < count; ++i)
                if (planes[i].x * entry.cx + planes[i].y * entry.cy + planes[i].z < -entry.radius) return true;
            return false;
        } else {
            return RV3QuadTreeCulling<T>::IsOutside(*entry.element, planes, count);
        }
    }

    // Whether every circle below the node lies behind one plane, none can,
    // or the planes cross them. The plane's value is greatest and least at
    // opposite corners of the centres' box, and rounding keeps that order.
    Cover Classify(const RV3Vector3D* planes, uint32_t count) const {
        if (!m_reach.any) return Cover::kOutside;
        bool inside = true;
        for (uint32_t i = 0; i < count; ++i) {
            const RV3Vector3D& p = planes[i];
            const float        highX = p.x >= 0.0f ? m_reach.x1 : m_reach.x0, lowX = p.x >= 0.0f ? m_reach.x0 : m_reach.x1;
            const float        highY = p.y >= 0.0f ? m_reach.y1 : m_reach.y0, lowY = p.y >= 0.0f ? m_reach.y0 : m_reach.y1;
            if (p.x * highX + p.y * highY + p.z < -m_reach.rMax) return Cover::kOutside;
            if (p.x * lowX + p.y * lowY + p.z < -m_reach.rMin) inside = false;
        }
        return inside ? Cover::kInside : Cover::kCrossed;
    }

    void QueryNode(float qx0, float qy0, float qx1, float qy1, const RV3Vector3D* planes, uint32_t count, T**& out,
                   uint32_t& capacity, uint32_t& found) const {
        if constexpr (kCircles) {
            if (count != 0) {
                const Cover cover = Classify(planes, count);
                if (cover == Cover::kOutside) return;
                if (cover == Cover::kInside) count = 0;
            }
        }
        for (const Entry& entry : m_entries) {
            if (count != 0 && IsOutside(entry, planes, count)) continue;
            if (capacity == 0)
                RV3_THROW(RV3Exception, "Number of objects found in quad tree exceeds maximum array size.",
                          "rv3quadtree");
            *out++ = entry.element;
            --capacity;
            ++found;
        }
        const bool rowReached[2]    = {qy0 < m_cy, qy1 > m_cy};
        const bool columnReached[2] = {qx0 < m_cx, qx1 > m_cx};
        for (int i = 0; i < 4; ++i)
            if (m_children[i] && rowReached[i / 2] && columnReached[i % 2])
                m_children[i]->QueryNode(qx0, qy0, qx1, qy1, planes, count, out, capacity, found);
    }

    void Grow(const Entry& entry) {
        if constexpr (kCircles) {
            m_reach.x0 = std::min(m_reach.x0, entry.cx);
            m_reach.y0 = std::min(m_reach.y0, entry.cy);
            m_reach.x1 = std::max(m_reach.x1, entry.cx);
            m_reach.y1 = std::max(m_reach.y1, entry.cy);
            m_reach.rMin = std::min(m_reach.rMin, entry.radius);
            m_reach.rMax = std::max(m_reach.rMax, entry.radius);
            m_reach.any = true;
        }
    }

    bool HasChildren() const { return m_children[0] != nullptr; }

    void Insert(const Entry& entry) {
        Grow(entry);
        if (!HasChildren() && m_entries.empty()) {
            m_entries.push_back(entry);
            return;
        }
        if ((m_x1 - m_x0) * 0.5f <= m_minHalfSize || (m_y1 - m_y0) * 0.5f <= m_minHalfSize) {
            m_entries.push_back(entry);
            return;
        }
        if (!HasChildren()) {
            Split();
            if (RV3QuadTree* child = ChildFor(m_entries.front())) {
                const Entry oldest = m_entries.front();
                m_entries.erase(m_entries.begin());
                child->Insert(oldest);
            }
        }
        if (RV3QuadTree* child = ChildFor(entry))
            child->Insert(entry);
        else
            m_entries.push_back(entry);
    }

    void Split() {
        for (int i = 0; i < 4; ++i) {
            const auto b = RV3QuadrantBounds(i, m_x0, m_y0, m_cx, m_cy, m_x1, m_y1);
            m_children[i].reset(new RV3QuadTree(b[0], b[1], b[2], b[3], m_minHalfSize));
        }
    }

    // The quadrant that wholly contains the entry, or null when it touches or straddles a centre line.
    RV3QuadTree* ChildFor(const Entry& entry) const {
        int row = -1, col = -1;
        if (entry.y1 < m_cy) row = 0;
        else if (entry.y0 > m_cy) row = 1;
        if (entry.x1 < m_cx) col = 0;
        else if (entry.x0 > m_cx) col = 1;
        if (row < 0 || col < 0) return nullptr;
        return m_children[row * 2 + col].get();
    }

    float m_cx = 0.0f, m_cy = 0.0f;
    float m_x0 = 0.0f, m_y0 = 0.0f, m_x1 = 0.0f, m_y1 = 0.0f;
    float m_minHalfSize;
    Reach m_reach;
    // Entries before children: the children are destroyed first.
    std::vector<Entry>                          m_entries;
    std::array<std::unique_ptr<RV3QuadTree>, 4> m_children;
};

// A walk over the nodes a rectangle (x0, y0)-(x1, y1) reaches, one entry at
// a time, so that a caller with a budget can stop anywhere without an array
// to fill: the pending nodes are a stack, a node's own entries come before its
// children's, and the child pushed last is visited first. Every entry of a
// visited node is yielded, whether or not its rectangle meets the walk's,
// as the query does. A default-made walk is the end of every walk.
template <class T>
class RV3QuadTree<T>::RegionIterator {
public:
    RegionIterator() = default;
    RegionIterator(const RV3QuadTree& root, float x0, float y0, float x1, float y1)
        : m_x0(x0), m_y0(y0), m_x1(x1), m_y1(y1) {
        m_pending.push_back(&root);
        if (root.m_entries.empty()) Expand();
    }

    bool AtEnd() const { return m_pending.empty(); }
    // The current entry; only while the walk is not over.
    const Entry& GetEntry() const { return m_pending.back()->m_entries[m_item]; }
    T* operator*() const { return GetEntry().element; }
    T* operator->() const { return GetEntry().element; }

    RegionIterator& operator++() {
        if (++m_item >= m_pending.back()->m_entries.size()) Expand();
        return *this;
    }

    // Two finished walks are equal; otherwise the same pending nodes, the
    // same current entry and the same rectangle.
    bool operator==(const RegionIterator& other) const {
        if (m_pending.empty() || other.m_pending.empty()) return m_pending.empty() && other.m_pending.empty();
        return m_pending == other.m_pending && m_item == other.m_item && m_x0 == other.m_x0 &&
               m_y0 == other.m_y0 && m_x1 == other.m_x1 && m_y1 == other.m_y1;
    }
    bool operator!=(const RegionIterator& other) const { return !(*this == other); }

private:
    // Replaces the back node by the children the rectangle reaches, then
    // goes on until a node with entries is at the back or none is left.
    void Expand() {
        while (!m_pending.empty()) {
            const RV3QuadTree* node = m_pending.back();
            m_pending.pop_back();
            if (m_y0 < node->m_cy) {
                if (m_x0 < node->m_cx && node->m_children[0]) m_pending.push_back(node->m_children[0].get());
                if (m_x1 > node->m_cx && node->m_children[1]) m_pending.push_back(node->m_children[1].get());
            }
            if (m_y1 > node->m_cy) {
                if (m_x0 < node->m_cx && node->m_children[2]) m_pending.push_back(node->m_children[2].get());
                if (m_x1 > node->m_cx && node->m_children[3]) m_pending.push_back(node->m_children[3].get());
            }
            m_item = 0;
            if (!m_pending.empty() && !m_pending.back()->m_entries.empty()) return;
            // The back node has no entries: it is expanded in its turn.
        }
    }

    std::vector<const RV3QuadTree*> m_pending;
    std::size_t                     m_item = 0;
    float                           m_x0 = 0.0f, m_y0 = 0.0f, m_x1 = 0.0f, m_y1 = 0.0f;
};

template <class T>
typename RV3QuadTree<T>::RegionIterator RV3QuadTree<T>::Region(float x0, float y0, float x1, float y1) const {
    return RegionIterator(*this, x0, y0, x1, y1);
}
