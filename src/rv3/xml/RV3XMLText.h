#pragma once
// The text of character data: UTF-16 code units, as a std::wstring holds
// them, kept in the node pool. A document read from a file has a text per
// attribute value and per run of content; from the general heap each was an
// allocation and a free of its own, and the heap's bookkeeping of those came
// to more than the decoding.

#include <cstddef>
#include <string>

#include "rv3/xml/RV3XMLNodePool.h"

template <class T>
struct RV3XMLPoolAllocator {
    using value_type = T;

    RV3XMLPoolAllocator() noexcept = default;
    template <class U>
    RV3XMLPoolAllocator(const RV3XMLPoolAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) { return static_cast<T*>(RV3XMLNodePool::AllocateText(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { RV3XMLNodePool::Free(p, n * sizeof(T)); }

    friend bool operator==(const RV3XMLPoolAllocator&, const RV3XMLPoolAllocator&) noexcept { return true; }
};

using RV3XMLText = std::basic_string<wchar_t, std::char_traits<wchar_t>, RV3XMLPoolAllocator<wchar_t>>;
