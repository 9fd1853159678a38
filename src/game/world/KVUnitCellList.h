#pragma once
// The units of one unit cell as one array, 16 bytes in the patch's table: a
// cell of one unit keeps it in the entry itself, a crowded cell an array of
// its own. Walks over many sparse cells then read the table alone, four cells
// to a cache line.

#include <algorithm>
#include <cstdint>
#include <memory>

class KVEntityUnit;

class KVUnitCellList {
public:
    KVUnitCellList() = default;
    ~KVUnitCellList() {
        if (m_capacity > 1) delete[] m_many;
    }
    KVUnitCellList(const KVUnitCellList&) = delete;
    KVUnitCellList& operator=(const KVUnitCellList&) = delete;

    bool empty() const { return m_size == 0; }
    uint32_t size() const { return m_size; }
    KVEntityUnit* const* data() const { return m_capacity > 1 ? m_many : &m_one; }
    KVEntityUnit** data() { return m_capacity > 1 ? m_many : &m_one; }
    KVEntityUnit* const* begin() const { return data(); }
    KVEntityUnit* const* end() const { return data() + m_size; }
    KVEntityUnit*& back() { return data()[m_size - 1]; }
    KVEntityUnit* back() const { return data()[m_size - 1]; }

    void push_back(KVEntityUnit* unit) {
        if (m_size == m_capacity) Grow();
        data()[m_size++] = unit;
    }
    // Takes the unit out, the later ones closing the gap; false when it is not listed. Searched
    // from the end, where a cell's head stands.
    bool Remove(KVEntityUnit* unit) {
        KVEntityUnit** first = data();
        KVEntityUnit** last = first + m_size;
        for (KVEntityUnit** at = last; at != first; --at)
            if (at[-1] == unit) {
                std::copy(at, last, at - 1);
                --m_size;
                return true;
            }
        return false;
    }

private:
    void Grow() {
        const uint32_t capacity = m_capacity < 4 ? 4 : m_capacity * 2;
        auto*          grown = new KVEntityUnit*[capacity];
        std::copy(data(), data() + m_size, grown);
        if (m_capacity > 1) delete[] m_many;
        m_many = grown;
        m_capacity = capacity;
    }

    union {
        KVEntityUnit*  m_one = nullptr;  // while the capacity is 1
        KVEntityUnit** m_many;           // owned, beyond
    };
    uint32_t m_size = 0;
    uint32_t m_capacity = 1;
};
