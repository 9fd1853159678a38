#pragma once
// A spatial index of points with a radius. Each node's bounds are widened by
// half its size on every side (its loose bounds), so an entry can sit at the
// depth that suits its size, in the node holding its point, whatever its
// radius reaches into. Nodes split lazily, when a second entry arrives and
// the node's half-size is above 10; an entry moves down only while its radius
// is below half the node's half-size. The tree does not own its elements.
// Child numbering is that of RV3QuadTree.

#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3QuadTree.h"
#include "rv3/core/RV3Vector3D.h"

template <class T>
class RV3LooseQuadTree {
public:
    struct Entry {
        float x, y, radius;
        T*    element;  // not owned
    };
    // Nodes of this half-size or less never split.
    static constexpr float kMinHalfSize = 10.0f;

    RV3LooseQuadTree(float x0, float y0, float x1, float y1) {
        m_x0 = x0;
        m_y0 = y0;
        m_x1 = x1;
        m_y1 = y1;
        m_cx = (x0 + x1) * 0.5f;
        m_cy = (y0 + y1) * 0.5f;
        m_h  = (x1 - x0) * 0.5f;
        m_lx0 = x0 - m_h;
        m_ly0 = y0 - m_h;
        m_lx1 = x1 + m_h;
        m_ly1 = y1 + m_h;
    }
    RV3LooseQuadTree(const RV3LooseQuadTree&) = delete;
    RV3LooseQuadTree& operator=(const RV3LooseQuadTree&) = delete;

    // Raises when the point is not strictly inside the root or the entry is
    // larger than the node it must go into; a split made before that stays.
    void Insert(float x, float y, float radius, T* element) {
        if (!(m_x0 < x && x < m_x1 && m_y0 < y && y < m_y1))
            RV3_THROW(RV3Exception, "Cannot insert object into loose quad tree. Point is not inside head node.",
                      "rv3loosequadtree");
        InsertHere(Entry{x, y, radius, element});
    }

    // Appends to out the elements of every node whose loose bounds meet the
    // rectangle (edges included); with count planes (0: none) an element
    // wholly outside them is left out.
    void Query(float qx0, float qy0, float qx1, float qy1, const RV3Vector3D* planes, uint32_t count,
               std::vector<T*>& out) const {
        for (const Entry& entry : m_entries)
            if (count == 0 || !RV3QuadTreeCulling<T>::IsOutside(*entry.element, planes, count))
                out.push_back(entry.element);
        for (const auto& child : m_children)
            if (child && qx0 <= child->m_lx1 && qx1 >= child->m_lx0 && qy0 <= child->m_ly1 && qy1 >= child->m_ly0)
                child->Query(qx0, qy0, qx1, qy1, planes, count, out);
    }

    // Forgets every entry and child node; the bounds stay.
    void Clear() {
        m_entries.clear();
        for (auto& child : m_children) child.reset();
    }

    const std::list<Entry>& GetEntries() const { return m_entries; }
    // Child i (0-3), or null before the node splits.
    const RV3LooseQuadTree* GetChild(int i) const { return m_children[i].get(); }
    float GetHalfSize() const { return m_h; }

private:
    bool HasChildren() const { return m_children[0] != nullptr; }

    void InsertHere(const Entry& entry) {
        if (m_h < entry.radius)
            RV3_THROW(RV3Exception, "Object is too big to be inserted into loose quad tree node.",
                      "rv3loosequadtree");
        if ((!HasChildren() && m_entries.empty()) || m_h <= kMinHalfSize) {
            m_entries.push_back(entry);
            return;
        }
        if (!HasChildren()) {
            Split();
            const Entry oldest = m_entries.front();
            if (oldest.radius < m_h * 0.5f) {
                ChildFor(oldest).InsertHere(oldest);
                m_entries.pop_front();
            }
        }
        if (entry.radius < m_h * 0.5f)
            ChildFor(entry).InsertHere(entry);
        else
            m_entries.push_back(entry);
    }

    void Split() {
        for (int i = 0; i < 4; ++i) {
            const auto b = RV3QuadrantBounds(i, m_x0, m_y0, m_cx, m_cy, m_x1, m_y1);
            m_children[i] = std::make_unique<RV3LooseQuadTree>(b[0], b[1], b[2], b[3]);
        }
    }

    // Points on a centre line belong to the high side.
    RV3LooseQuadTree& ChildFor(const Entry& entry) const {
        const int col = entry.x < m_cx ? 0 : 1;
        const int row = entry.y < m_cy ? 0 : 1;
        return *m_children[row * 2 + col];
    }

    float m_cx = 0.0f, m_cy = 0.0f;
    float m_h = 0.0f;
    float m_x0 = 0.0f, m_y0 = 0.0f, m_x1 = 0.0f, m_y1 = 0.0f;
    float m_lx0 = 0.0f, m_ly0 = 0.0f, m_lx1 = 0.0f, m_ly1 = 0.0f;
    // Entries before children: the children are destroyed first.
    std::list<Entry>                                 m_entries;
    std::array<std::unique_ptr<RV3LooseQuadTree>, 4> m_children;
};
