#pragma once
// A standard allocator over RV3XMLNodePool, for the containers inside XML
// trees (child lists, attribute maps), so that a document's list and map
// entries lie next to its nodes. It holds no state: any two compare equal,
// so lists still splice and containers still swap between trees.

#include <cstddef>
#include <new>

#include "rv3/xml/RV3XMLNodePool.h"

template <class T>
class RV3XMLPoolAllocator {
public:
    static_assert(alignof(T) <= 8, "the pool aligns to 8 bytes");
    using value_type = T;

    RV3XMLPoolAllocator() noexcept = default;
    template <class U>
    RV3XMLPoolAllocator(const RV3XMLPoolAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(RV3XMLNodePool::Allocate(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { RV3XMLNodePool::Free(p, n * sizeof(T)); }

    template <class U>
    bool operator==(const RV3XMLPoolAllocator<U>&) const noexcept { return true; }
};
