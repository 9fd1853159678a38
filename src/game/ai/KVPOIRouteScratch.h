#pragma once
// The tables a region route search works in (KVPOIRoute::CalcRoute). The
// game's AI keeps one set for every search its goals make
// (KVAISession::RouteScratch): each search empties them first, so no search
// sees another's, and once they have grown a search allocates nothing.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "rv3/core/RV3Vector.h"

class KVPathRegion;

// One region of a route's search: its cost so far along edge midpoints, that cost with the
// straight rest to the goal point, the edge it was entered through (with that edge's midpoint)
// and the record it was reached from.
struct KVPOIRouteNode {
    KVPathRegion* region;
    float         distance;
    float         estimate;
    uint32_t      entryEdge;
    int32_t       parent;  // an index into the search's records; -1 for the start
    RV3Vector     entryMidpoint;

    bool HasEntryEdge() const;
};

// Addresses a search has seen (regions taken off its open list, edges whose way to the goal point
// is blocked): open addressing in a table kept between searches, cleared by generation.
class KVAddressSet {
public:
    void Clear() {
        if (++m_generation == 0) {
            std::fill(m_stamps.begin(), m_stamps.end(), 0u);
            m_generation = 1;
        }
        m_count = 0;
    }
    bool Contains(const void* address) const {
        if (m_keys.empty()) return false;
        for (std::size_t i = Slot(address);; i = (i + 1) & (m_keys.size() - 1)) {
            if (m_stamps[i] != m_generation) return false;
            if (m_keys[i] == address) return true;
        }
    }
    void Insert(const void* address) {
        if ((m_count + 1) * 2 > m_keys.size()) Grow();
        for (std::size_t i = Slot(address);; i = (i + 1) & (m_keys.size() - 1)) {
            if (m_stamps[i] != m_generation) {
                m_stamps[i] = m_generation;
                m_keys[i] = address;
                ++m_count;
                return;
            }
            if (m_keys[i] == address) return;
        }
    }

private:
    std::size_t Slot(const void* address) const {
        const auto bits = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(address));
        return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> 40) & (m_keys.size() - 1);
    }
    void Grow() {
        std::vector<const void*> keys;
        keys.reserve(m_count);
        for (std::size_t i = 0; i < m_keys.size(); ++i)
            if (m_stamps[i] == m_generation) keys.push_back(m_keys[i]);
        const std::size_t size = m_keys.empty() ? 256 : m_keys.size() * 2;
        m_keys.assign(size, nullptr);
        m_stamps.assign(size, 0u);
        m_generation = 1;
        m_count = 0;
        for (const void* key : keys) Insert(key);
    }

    std::vector<const void*> m_keys;
    std::vector<uint32_t>    m_stamps;
    uint32_t                 m_generation = 1;
    std::size_t              m_count = 0;
};

// A search's records, its open list (a heap of record indices: the least estimate first, the
// earlier of two equal ones first) and its examined regions.
struct KVPOIRouteScratch {
    std::vector<KVPOIRouteNode> nodes;
    std::vector<uint32_t>   open;
    KVAddressSet              closed;
    // Each edge whose way on is blocked, so that a region examined twice walks none of them again.
    KVAddressSet              blockedEdges;
};
