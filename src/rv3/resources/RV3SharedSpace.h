#pragma once
// Which chunks sit where in one shared buffer: the chunks placed, in
// placement order, and the free ranges, ordered by ascending offset with
// neighbours merged. Placement is first fit. The twin shared vertex and index
// buffers keep their bookkeeping in one of these; the units (bytes or
// indices) are theirs.

#include <algorithm>
#include <cstdint>
#include <list>
#include <optional>
#include <vector>

#include "rv3/resources/RV3SharedFreeBlock.h"

template <class Chunk>
class RV3SharedSpace {
public:
    // Whether the chunk is placed here.
    bool Contains(const Chunk* chunk) const {
        return std::find(m_chunks.begin(), m_chunks.end(), chunk) != m_chunks.end();
    }

    // Places a chunk of `size` in a buffer of `capacity` and answers its
    // offset, or nothing when no free range is large enough.
    std::optional<uint32_t> Place(Chunk* chunk, uint32_t size, uint32_t capacity) {
        // A buffer that never held anything has no free list yet: all of it is free.
        if (m_freeBlocks.empty() && m_chunks.empty()) {
            m_chunks.push_back(chunk);
            m_freeBlocks.push_back({size, capacity - size});
            return 0u;
        }
        for (auto block = m_freeBlocks.begin(); block != m_freeBlocks.end(); ++block) {
            if (block->size < size) continue;
            const uint32_t offset = block->offset;
            if (block->size == size) {
                m_freeBlocks.erase(block);
            } else {
                block->offset += size;
                block->size -= size;
            }
            m_chunks.push_back(chunk);
            return offset;
        }
        return std::nullopt;
    }

    // Takes the chunk out and frees its range; false when it was not here.
    bool Remove(const Chunk* chunk, uint32_t offset, uint32_t size) {
        const auto found = std::find(m_chunks.begin(), m_chunks.end(), chunk);
        if (found == m_chunks.end()) return false;
        m_chunks.erase(found);
        AddFreeBlock({offset, size});
        return true;
    }

    // Forgets everything and hands back the chunks that were placed.
    std::vector<Chunk*> Clear() {
        std::vector<Chunk*> placed(m_chunks.begin(), m_chunks.end());
        m_chunks.clear();
        m_freeBlocks.clear();
        return placed;
    }

    const std::list<Chunk*>& Chunks() const { return m_chunks; }
    const std::list<RV3SharedFreeBlock>& FreeBlocks() const { return m_freeBlocks; }
    // Sum of the free ranges.
    uint32_t FreeTotal() const {
        uint32_t total = 0;
        for (const RV3SharedFreeBlock& block : m_freeBlocks) total += block.size;
        return total;
    }
    // The largest free range.
    uint32_t LargestFree() const {
        uint32_t largest = 0;
        for (const RV3SharedFreeBlock& block : m_freeBlocks) largest = std::max(largest, block.size);
        return largest;
    }

private:
    // Inserts in offset order, then merges every run of touching ranges.
    void AddFreeBlock(RV3SharedFreeBlock added) {
        auto at = std::find_if(m_freeBlocks.begin(), m_freeBlocks.end(),
                               [&](const RV3SharedFreeBlock& b) { return b.offset > added.offset; });
        m_freeBlocks.insert(at, added);
        for (auto block = m_freeBlocks.begin(); block != m_freeBlocks.end();) {
            const auto next = std::next(block);
            if (next == m_freeBlocks.end()) break;
            const uint64_t end = uint64_t{block->offset} + block->size;
            if (end >= next->offset) {
                const uint64_t nextEnd = uint64_t{next->offset} + next->size;
                block->size = static_cast<uint32_t>(std::max(end, nextEnd) - block->offset);
                m_freeBlocks.erase(next);
            } else {
                ++block;
            }
        }
    }

    std::list<Chunk*>             m_chunks;      // not owned
    std::list<RV3SharedFreeBlock> m_freeBlocks;  // ascending offsets
};
