#include "platform/LargeBlock.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>

namespace plat {

void* AllocateLargeBlock(std::size_t bytes) {
    if (bytes == 0 || bytes % kLargeBlockBytes != 0) throw std::bad_alloc();
    void* block = std::aligned_alloc(kLargeBlockBytes, bytes);
    if (!block) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    // A hint: refused (no transparent huge pages) it changes nothing.
    madvise(block, bytes, MADV_HUGEPAGE);
#endif
    return block;
}

void FreeLargeBlock(void* block) noexcept { std::free(block); }

}  // namespace plat
