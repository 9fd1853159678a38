#pragma once
// Memory for the nodes of XML documents and for their attribute maps. A
// document read from a file is up to millions of small objects that are made
// together and mostly die together; taking each from the general heap made
// reading and deleting a large document spend half its time in malloc and
// free, and scattered the tree over the heap.
//
// While a Scope is open on a thread, small requests made on that thread are
// cut from large blocks in the order they come (a document's nodes then lie
// in document order). A block goes back to the heap when the last object cut
// from it is freed, on whichever thread that happens. Outside a scope every
// request goes to the heap. Free takes any pointer Allocate gave, so nodes
// keep the ownership rules of plain new and delete.
//
// Layout: each allocation is preceded by one pointer, the block it was cut
// from or null for a heap allocation. A block starts with the count of its
// objects still alive, biased while the block is still being cut so that it
// cannot reach zero before its scope lets it go.

#include <cstddef>
#include <cstdint>

class RV3XMLNodePool {
    struct Block;

public:
    // Memory for size bytes, aligned for any object of alignment 8 or less.
    static void* Allocate(std::size_t size);
    // The same for the characters of a node's text. In a scope, short texts
    // (attribute values, numbers: up to 128 octets) are cut from blocks of
    // their own, so that a walk over a document's nodes (a writer's) finds
    // them close together instead of striding over the texts cut between
    // them; that took a third off the writers on documents of many short
    // attribute values. Longer texts stay right after their nodes: apart,
    // they made both readers a fifth slower on documents of paragraphs.
    static void* AllocateText(std::size_t size);
    // Gives back memory from Allocate for the same size; null is ignored.
    static void Free(void* p, std::size_t size) noexcept;
    // Bytes of freed blocks kept for reuse: the heap holds them although no
    // document does (memory measurements subtract them).
    static std::size_t KeptBytes() noexcept;

    // Cuts this thread's small allocations from blocks while it lives. A
    // scope opened inside another on the same thread adds nothing.
    class Scope {
    public:
        Scope();
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        friend class RV3XMLNodePool;

        // Blocks cut one after another: one run for nodes, one for texts.
        struct Run {
            Block*        block = nullptr;  // the block being cut
            char*         cursor = nullptr;
            char*         limit = nullptr;
            std::uint64_t cutFromBlock = 0;  // objects cut from the current block
            std::size_t   nextBlockSize;
        };

        static void* Cut(Run& run, std::size_t size);
        static void  NewBlock(Run& run, std::size_t size);
        static void  Retire(Run& run) noexcept;

        bool active = false;
        Run  nodes;
        Run  texts;
    };

    // While it lives, frees made on this thread count against their block
    // once per run of frees into the same block instead of once per object:
    // deleting a document frees its nodes and texts in the order they were
    // cut. A
    // batch opened inside another on the same thread adds nothing.
    class Batch {
    public:
        Batch() noexcept;
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        friend class RV3XMLNodePool;

        // Frees counted against one block.
        struct Count {
            Block*        block = nullptr;
            std::uint64_t frees = 0;
        };

        void Flush(Count& count) noexcept;

        bool  active = false;
        // A node and its text are freed one after the other from blocks of
        // two runs: the last two blocks are counted at once.
        Count recent;
        Count older;
    };

private:
    static void CountFrees(Block* block, std::uint64_t frees) noexcept;
    static void ReleaseBlock(Block* block) noexcept;
    static Block* ReuseBlock() noexcept;
};
