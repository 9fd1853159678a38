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
// The largest slot of a text cut apart from the nodes: 128 octets of text.
constexpr std::size_t   kLargestApartText = 128 + kHeader;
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

namespace {

void* AllocateFromHeap(std::size_t slot) {
    char* raw = static_cast<char*>(::operator new(slot));
    const void* none = nullptr;
    std::memcpy(raw, &none, kHeader);
    return raw + kHeader;
}

}  // namespace

void* RV3XMLNodePool::Allocate(std::size_t size) {
    if (size > static_cast<std::size_t>(-1) - 2 * kHeader) throw std::bad_alloc();
    const std::size_t slot = Slot(size);
    if (Scope* scope = t_active; scope && slot <= kLargestCut) return Scope::Cut(scope->nodes, slot);
    return AllocateFromHeap(slot);
}

void* RV3XMLNodePool::AllocateText(std::size_t size) {
    if (size > static_cast<std::size_t>(-1) - 2 * kHeader) throw std::bad_alloc();
    const std::size_t slot = Slot(size);
    if (Scope* scope = t_active; scope && slot <= kLargestCut)
        return Scope::Cut(slot <= kLargestApartText ? scope->texts : scope->nodes, slot);
    return AllocateFromHeap(slot);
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
        if (batch->recent.block == block) {
            ++batch->recent.frees;
        } else if (batch->older.block == block) {
            ++batch->older.frees;
        } else {
            batch->Flush(batch->older);
            batch->older  = batch->recent;
            batch->recent = {block, 1};
        }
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

RV3XMLNodePool::Scope::Scope() {
    nodes.nextBlockSize = texts.nextBlockSize = kFirstBlock;
    if (t_active) return;
    t_active = this;
    active = true;
}

RV3XMLNodePool::Scope::~Scope() {
    if (!active) return;
    Retire(nodes);
    Retire(texts);
    t_active = nullptr;
}

void* RV3XMLNodePool::Scope::Cut(Run& run, std::size_t slot) {
    if (static_cast<std::size_t>(run.limit - run.cursor) < slot) NewBlock(run, slot);
    char* start = run.cursor;
    run.cursor += slot;
    ++run.cutFromBlock;
    RV3_UNPOISON(start, slot);
    std::memcpy(start, &run.block, kHeader);
    return start + kHeader;
}

void RV3XMLNodePool::Scope::NewBlock(Run& run, std::size_t slot) {
    Retire(run);
    std::size_t bytes = std::max(run.nextBlockSize, kBlockHeader + slot);
    run.nextBlockSize = std::min(run.nextBlockSize * 2, kLargestBlock);
    // A kept block serves any request: a document read after another starts
    // on the memory the last one gave back instead of growing from a small
    // block again (each new block size is a fresh large heap request).
    void* reused = bytes <= kLargestBlock ? ReuseBlock() : nullptr;
    if (reused) run.nextBlockSize = bytes = kLargestBlock;
    char* raw = static_cast<char*>(reused                    ? reused
                                   : bytes == kLargestBlock ? plat::AllocateLargeBlock(bytes)
                                                            : ::operator new(bytes));
    run.block = new (raw) Block{{kBias}, bytes};
    run.cursor = raw + kBlockHeader;
    run.limit = raw + bytes;
    run.cutFromBlock = 0;
    RV3_POISON(run.cursor, static_cast<std::size_t>(run.limit - run.cursor));
}

void RV3XMLNodePool::Scope::Retire(Run& run) noexcept {
    if (!run.block) return;
    // Drops the bias less what was cut: the count becomes the objects alive.
    const std::uint64_t drop = kBias - run.cutFromBlock;
    Block* retired = run.block;
    run.block = nullptr;
    run.cursor = run.limit = nullptr;
    CountFrees(retired, drop);
}

RV3XMLNodePool::Batch::Batch() noexcept {
    if (t_batch) return;
    t_batch = this;
    active = true;
}

RV3XMLNodePool::Batch::~Batch() {
    if (!active) return;
    Flush(recent);
    Flush(older);
    t_batch = nullptr;
}

void RV3XMLNodePool::Batch::Flush(Count& count) noexcept {
    if (count.block) CountFrees(count.block, count.frees);
    count = {};
}
