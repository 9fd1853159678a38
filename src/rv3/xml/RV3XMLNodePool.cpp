#include "rv3/xml/RV3XMLNodePool.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "platform/LargeBlock.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// Freed slots and uncut block space stay poisoned, so a node used after its
// delete is still caught although its memory goes back to no allocator.
#define RV3_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define RV3_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define RV3_POISON(p, n) ((void)(p), (void)(n))
#define RV3_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

struct RV3XMLNodePool::Block {
    std::atomic<std::uint64_t> alive;
    std::size_t                bytes;
};

namespace {

constexpr std::size_t   kHeader = sizeof(void*);
constexpr std::size_t   kBlockHeader = 16;
constexpr std::size_t   kLargestCut = 512;
constexpr std::size_t   kFirstBlock = 16 * 1024;
// Blocks grow to the size of a huge page, which the system can map in one step.
constexpr std::size_t   kLargestBlock = plat::kLargeBlockBytes;
constexpr std::uint64_t kBias = std::uint64_t{1} << 62;
// Freed blocks of the largest size kept for the next document, so that
// reading documents one after another does not hand the memory back to the
// system and fault it in again each time.
constexpr std::size_t   kKeptBlocks = 8;

thread_local RV3XMLNodePool::Scope* t_active = nullptr;
thread_local RV3XMLNodePool::Batch* t_batch = nullptr;

struct KeptBlocks {
    std::mutex         lock;
    std::vector<void*> blocks;
};

KeptBlocks& Kept() {
    // Never destroyed: trees held in static objects may free nodes after
    // every function-local static is gone.
    static KeptBlocks* kept = new KeptBlocks;
    return *kept;
}

std::size_t Slot(std::size_t size) { return (size + kHeader + 7) & ~std::size_t{7}; }

}  // namespace

void* RV3XMLNodePool::Allocate(std::size_t size) {
    if (size > static_cast<std::size_t>(-1) - 2 * kHeader) throw std::bad_alloc();
    const std::size_t slot = Slot(size);
    if (Scope* scope = t_active; scope && slot <= kLargestCut) return scope->Cut(slot);
    char* raw = static_cast<char*>(::operator new(slot));
    const void* none = nullptr;
    std::memcpy(raw, &none, kHeader);
    return raw + kHeader;
}

void RV3XMLNodePool::Free(void* p, std::size_t size) noexcept {
    if (!p) return;
    char* start = static_cast<char*>(p) - kHeader;
    Block* block;
    std::memcpy(&block, start, kHeader);
    if (!block) {
        ::operator delete(start);
        return;
    }
    RV3_POISON(start, Slot(size));
    if (Batch* batch = t_batch) {
        if (batch->block != block) {
            batch->Flush();
            batch->block = block;
        }
        ++batch->frees;
        return;
    }
    CountFrees(block, 1);
}

void RV3XMLNodePool::CountFrees(Block* block, std::uint64_t frees) noexcept {
    if (block->alive.fetch_sub(frees, std::memory_order_acq_rel) == frees) ReleaseBlock(block);
}

void RV3XMLNodePool::ReleaseBlock(Block* block) noexcept {
    static_assert(sizeof(Block) <= kBlockHeader);
    const std::size_t bytes = block->bytes;
    RV3_UNPOISON(block, bytes);
    block->~Block();
    if (bytes == kLargestBlock) {
        KeptBlocks& kept = Kept();
        std::lock_guard<std::mutex> hold(kept.lock);
        if (kept.blocks.size() < kKeptBlocks) {
            try {
                kept.blocks.push_back(block);
                return;
            } catch (const std::bad_alloc&) {
            }
        }
        plat::FreeLargeBlock(block);
        return;
    }
    ::operator delete(block);
}

std::size_t RV3XMLNodePool::KeptBytes() noexcept {
    KeptBlocks& kept = Kept();
    std::lock_guard<std::mutex> hold(kept.lock);
    return kept.blocks.size() * kLargestBlock;
}

RV3XMLNodePool::Block* RV3XMLNodePool::ReuseBlock() noexcept {
    KeptBlocks& kept = Kept();
    std::lock_guard<std::mutex> hold(kept.lock);
    if (kept.blocks.empty()) return nullptr;
    void* block = kept.blocks.back();
    kept.blocks.pop_back();
    return static_cast<Block*>(block);
}

RV3XMLNodePool::Scope::Scope() : nextBlockSize(kFirstBlock) {
    if (t_active) return;
    t_active = this;
    active = true;
}

RV3XMLNodePool::Scope::~Scope() {
    if (!active) return;
    Retire();
    t_active = nullptr;
}

void* RV3XMLNodePool::Scope::Cut(std::size_t slot) {
    if (static_cast<std::size_t>(limit - cursor) < slot) NewBlock(slot);
    char* start = cursor;
    cursor += slot;
    ++cutFromBlock;
    RV3_UNPOISON(start, slot);
    std::memcpy(start, &block, kHeader);
    return start + kHeader;
}

void RV3XMLNodePool::Scope::NewBlock(std::size_t slot) {
    Retire();
    std::size_t bytes = std::max(nextBlockSize, kBlockHeader + slot);
    nextBlockSize = std::min(nextBlockSize * 2, kLargestBlock);
    // A kept block serves any request: a document read after another starts
    // on the memory the last one gave back instead of growing from a small
    // block again (each new block size is a fresh large heap request).
    void* reused = bytes <= kLargestBlock ? ReuseBlock() : nullptr;
    if (reused) nextBlockSize = bytes = kLargestBlock;
    char* raw = static_cast<char*>(reused                    ? reused
                                   : bytes == kLargestBlock ? plat::AllocateLargeBlock(bytes)
                                                            : ::operator new(bytes));
    block = new (raw) Block{{kBias}, bytes};
    cursor = raw + kBlockHeader;
    limit = raw + bytes;
    cutFromBlock = 0;
    RV3_POISON(cursor, static_cast<std::size_t>(limit - cursor));
}

void RV3XMLNodePool::Scope::Retire() noexcept {
    if (!block) return;
    // Drops the bias less what was cut: the count becomes the objects alive.
    const std::uint64_t drop = kBias - cutFromBlock;
    Block* retired = block;
    block = nullptr;
    cursor = limit = nullptr;
    CountFrees(retired, drop);
}

RV3XMLNodePool::Batch::Batch() noexcept {
    if (t_batch) return;
    t_batch = this;
    active = true;
}

RV3XMLNodePool::Batch::~Batch() {
    if (!active) return;
    Flush();
    t_batch = nullptr;
}

void RV3XMLNodePool::Batch::Flush() noexcept {
    if (block) CountFrees(block, frees);
    block = nullptr;
    frees = 0;
}
