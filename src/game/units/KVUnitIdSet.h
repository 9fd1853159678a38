#pragma once
// A set of object IDs read in ascending order: a bit per ID below kDenseLimit (with a summary
// bit per word, so that finding the next member skips empty stretches 4,096 IDs at a time) and an
// ordered set above it, where IDs read from saved games may lie. Adding and removing are
// constant-time for the IDs the game hands out.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <set>
#include <vector>

class KVUnitIdSet {
public:
    static constexpr uint32_t kNone = UINT32_MAX;
    static constexpr uint32_t kDenseLimit = 1u << 22;

    void Insert(uint32_t id) {
        if (id >= kDenseLimit) {
            m_sparse.insert(id);
            return;
        }
        const uint32_t word = id >> 6;
        if (word >= m_words.size()) {
            m_words.resize(word + 1, 0);
            m_summary.resize((word >> 6) + 1, 0);
        }
        m_words[word] |= uint64_t{1} << (id & 63);
        m_summary[word >> 6] |= uint64_t{1} << (word & 63);
    }
    void Erase(uint32_t id) {
        if (id >= kDenseLimit) {
            m_sparse.erase(id);
            return;
        }
        const uint32_t word = id >> 6;
        if (word >= m_words.size()) return;
        m_words[word] &= ~(uint64_t{1} << (id & 63));
        if (m_words[word] == 0) m_summary[word >> 6] &= ~(uint64_t{1} << (word & 63));
    }
    // The least member not below id; kNone when there is none.
    uint32_t NextFrom(uint32_t id) const {
        if (id < kDenseLimit) {
            uint32_t word = id >> 6;
            if (word < m_words.size()) {
                const uint64_t here = m_words[word] & (~uint64_t{0} << (id & 63));
                if (here) return (word << 6) | static_cast<uint32_t>(std::countr_zero(here));
                ++word;
                for (uint32_t group = word >> 6; group < m_summary.size(); ++group) {
                    uint64_t bits = m_summary[group];
                    if (group == word >> 6) bits &= ~uint64_t{0} << (word & 63);
                    if (!bits) continue;
                    const uint32_t found = (group << 6) | static_cast<uint32_t>(std::countr_zero(bits));
                    return (found << 6) | static_cast<uint32_t>(std::countr_zero(m_words[found]));
                }
            }
        }
        const auto above = m_sparse.lower_bound(id);
        return above == m_sparse.end() ? kNone : *above;
    }
    void Clear() {
        for (uint32_t group = 0; group < m_summary.size(); ++group)
            for (uint64_t bits = m_summary[group]; bits; bits &= bits - 1)
                m_words[(group << 6) | static_cast<uint32_t>(std::countr_zero(bits))] = 0;
        std::fill(m_summary.begin(), m_summary.end(), 0);
        m_sparse.clear();
    }

private:
    std::vector<uint64_t> m_words;
    std::vector<uint64_t> m_summary;  // bit w: word w has a member
    std::set<uint32_t>    m_sparse;
};
