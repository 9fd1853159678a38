#pragma once
// Memory for the large blocks an arena cuts small objects from, front to
// back. A document of 20 MB is a tree of 100-200 MB: taken from the system
// 4 KB at a time, faulting its pages in was a quarter of reading it. A large
// block is aligned to the size of a huge page and the system is asked to back
// it with huge pages, so it comes in a few large steps; where the system
// offers none, the request is an ordinary aligned allocation.

#include <cstddef>

namespace plat {

// The size and alignment granule of large blocks: one huge page (2 MB).
inline constexpr std::size_t kLargeBlockBytes = std::size_t{2} * 1024 * 1024;

// A block of bytes, a non-zero multiple of kLargeBlockBytes, aligned to
// kLargeBlockBytes; raises std::bad_alloc when there is no memory.
void* AllocateLargeBlock(std::size_t bytes);
// Gives back a block from AllocateLargeBlock; null is ignored.
void FreeLargeBlock(void* block) noexcept;

}  // namespace plat
