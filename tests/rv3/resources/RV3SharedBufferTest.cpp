/*
 * Checks how vertex and index chunks share one device buffer, and how buffers are locked, bound
 * and lost. Creating a chunk places it at once if a buffer of its format exists: the buffer keeps
 * a sorted list of free ranges and a list of placed chunks, and hands out the first range that is
 * large enough. Locking or binding a chunk goes through its owner at the chunk's offset, and the
 * shader side remembers current bindings to filter repeats. Releasing either side must keep
 * offsets, free ranges, lock counts and remembered bindings in step. Dynamic buffers, which share
 * nothing, are covered for contrast.
 */
#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <string>
#include <vector>

#include "ResourceTestSupport.h"
#include "platform/gfx9/null/NullDeviceState.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/resources/RV3DynamicIBResource.h"
#include "rv3/resources/RV3DynamicVBResource.h"
#include "rv3/resources/RV3SharedIBChunk.h"
#include "rv3/resources/RV3SharedIBResource.h"
#include "rv3/resources/RV3SharedVBChunk.h"
#include "rv3/resources/RV3SharedVBResource.h"

namespace {

using Blocks = std::list<RV3SharedFreeBlock>;

// Blocks in the expectations read as {offset, size}: bytes for vertex buffers, indices for index
// buffers.
class RV3SharedBufferTest : public ResourceTest {
protected:
    // The one untyped shared vertex buffer of 1,000 bytes the edge cases use.
    RV3SharedVBResource* Buffer1000() { return manager->CreateSharedVB(1000); }
    RV3SharedVBChunk* Chunk(uint32_t bytes) { return manager->CreateSharedVBChunkBySize(bytes, "chunk"); }
    gfx9::null::NullDevice& Null() { return *gfx9::null::AsNullDevice(Device()); }
};

// The second chunk takes exactly the {400, 600} left by the first, and a later range used up to
// the last byte is removed from the list, not kept with size 0.
TEST_F(RV3SharedBufferTest, ChunksFillTheBufferFirstFitUntilNoRangeIsLeft) {
    RV3SharedVBResource* buffer = Buffer1000();
    RV3SharedVBChunk* a = Chunk(400);
    RV3SharedVBChunk* b = Chunk(600);

    EXPECT_EQ(a->GetOwner(), buffer);
    EXPECT_EQ(a->GetOffset(), 0);
    EXPECT_EQ(b->GetOffset(), 400);
    EXPECT_TRUE(buffer->FreeBlocks().empty());
    EXPECT_EQ(buffer->Chunks(), (std::list<RV3SharedVBChunk*>{a, b}));

    EXPECT_EQ(MessageOf([&] { Chunk(1); }),
              "Insufficient free vertices to cache new chunk. (New: 1, Total: 1000, Free: 0, Total Chunks: 2, Free "
              "Chunks: 0, Largest Chunk: 0)");
    // The failed placement changed nothing.
    EXPECT_TRUE(buffer->FreeBlocks().empty());
    EXPECT_EQ(buffer->Chunks().size(), 2u);
}

// Releasing the first chunk first gives {0, 400}, which must grow forwards over 400 to 1000. In
// the other order {400, 600} must be joined by a range in front of it. Both have to end as one
// block, or a later chunk of 1,000 bytes would find no room.
TEST_F(RV3SharedBufferTest, ReleasedRangesMergeWhateverTheOrder) {
    for (bool firstFirst : {true, false}) {
        SCOPED_TRACE(firstFirst ? "first chunk released first" : "second chunk released first");
        RV3SharedVBResource* buffer = Buffer1000();
        RV3SharedVBChunk* a = Chunk(400);
        RV3SharedVBChunk* b = Chunk(600);
        (firstFirst ? a : b)->Release();
        (firstFirst ? b : a)->Release();
        EXPECT_EQ(buffer->FreeBlocks(), (Blocks{{0, 1000}}));
        EXPECT_TRUE(buffer->Chunks().empty());
        EXPECT_FALSE(a->IsCached());
        // An offset of -1 marks an unplaced chunk; 0 is a valid position and could not serve for
        // that.
        EXPECT_EQ(a->GetOffset(), -1);
        buffer->Release();  // the next round gets a fresh buffer of its own
        buffer->DecRef();
        manager->FlushUnusedResources();
    }
}

TEST_F(RV3SharedBufferTest, ARangeFreedInTheMiddleIsReusedAndMergesWithBothNeighbours) {
    RV3SharedVBResource* buffer = Buffer1000();
    RV3SharedVBChunk* a = Chunk(100);
    RV3SharedVBChunk* b = Chunk(200);
    RV3SharedVBChunk* c = Chunk(300);
    b->Evict();
    // The hole left by the middle chunk comes before the unused tail, because the list is ordered
    // by offset. First fit and merging both depend on that order.
    EXPECT_EQ(buffer->FreeBlocks(), (Blocks{{100, 200}, {600, 400}}));

    RV3SharedVBChunk* d = Chunk(150);  // first fit: the hole, not the tail
    EXPECT_EQ(d->GetOffset(), 100);
    // A chunk of 150 cuts the hole {100, 200} from the front, which leaves 50 bytes at 250.
    EXPECT_EQ(buffer->FreeBlocks(), (Blocks{{250, 50}, {600, 400}}));

    d->Release();
    // With {100, 200} in front and {600, 400} behind, freeing 300 to 600 closes the gap, so three
    // ranges become {100, 900} in one step.
    c->Release();
    EXPECT_EQ(buffer->FreeBlocks(), (Blocks{{100, 900}}));
    a->Release();
    EXPECT_EQ(buffer->FreeBlocks(), (Blocks{{0, 1000}}));
}

// A single chunk covering the fresh buffer keeps a block of size 0 at the end. It offers no space,
// yet it is counted as a free chunk in the message, and it merges away once the chunk is released.
TEST_F(RV3SharedBufferTest, AChunkThatFillsTheBufferLeavesAnEmptyBlockBehindIt) {
    RV3SharedVBResource* buffer = Buffer1000();
    RV3SharedVBChunk* whole = Chunk(1000);
    EXPECT_EQ(whole->GetOffset(), 0);
    EXPECT_EQ(buffer->FreeBlocks(), (Blocks{{1000, 0}}));
    EXPECT_EQ(MessageOf([&] { Chunk(1); }),
              "Insufficient free vertices to cache new chunk. (New: 1, Total: 1000, Free: 0, Total Chunks: 1, Free "
              "Chunks: 1, Largest Chunk: 0)");
    whole->Release();
    EXPECT_EQ(buffer->FreeBlocks(), (Blocks{{0, 1000}}));
}

TEST_F(RV3SharedBufferTest, AChunkLargerThanTheBufferIsRefusedAndHandsItsReferenceBack) {
    Buffer1000();
    EXPECT_EQ(MessageOf([&] { Chunk(1001); }), "VB chunk size (1001) exceeds max size of shared resource (1000).");
    // The caller never got the chunk: nothing holds it, so the clean-up takes it.
    const RV3Resource* chunk = manager->GetResources().back().get();
    // The creating call raised, so no caller can give the reference back. At 0 the chunk may be
    // flushed, which leaves the buffer as the one resource; the pointer must not be used after
    // that.
    EXPECT_EQ(chunk->GetRefCount(), 0);
    manager->FlushUnusedResources();
    EXPECT_EQ(manager->GetResources().size(), 1u);
}

// The second call answers true because the chunk is already in place. Taking another 400 bytes
// would lose the first range, since a chunk remembers one offset only.
TEST_F(RV3SharedBufferTest, PlacingAChunkTwiceTakesNoMoreSpace) {
    RV3SharedVBResource* buffer = Buffer1000();
    RV3SharedVBChunk* a = Chunk(400);
    EXPECT_TRUE(buffer->CacheChunk(a));
    EXPECT_EQ(buffer->FreeBlocks(), (Blocks{{400, 600}}));
    EXPECT_EQ(buffer->Chunks().size(), 1u);
}

TEST_F(RV3SharedBufferTest, ChunksGoOnlyToBuffersOfTheirFormat) {
    RV3SharedVBResource* untyped = manager->CreateSharedVB(1000);
    RV3SharedVBResource* textured = manager->CreateSharedVBForFVF(0x102, 10);
    // 10 vertices of 20 bytes each. The same vertex size gives the 4-vertex chunk below its 80
    // bytes.
    EXPECT_EQ(textured->GetSize(), 200u);

    RV3SharedVBChunk* typed = manager->CreateSharedVBChunk(0x102, 4, "quad");
    EXPECT_EQ(typed->GetSize(), 80u);
    EXPECT_EQ(typed->GetOwner(), textured);
    // The typed buffer still has 120 bytes free, enough for 80, but an untyped chunk does not go
    // there. Format is matched before space is looked at.
    EXPECT_EQ(Chunk(80)->GetOwner(), untyped);

    // No buffer for this format: the chunk stays unplaced, without an error.
    RV3SharedVBChunk* orphan = manager->CreateSharedVBChunk(0x142, 4, "diffuse");
    EXPECT_FALSE(orphan->IsCached());
    void* data = nullptr;
    EXPECT_FALSE(orphan->Lock(data));
}

// Two chunks of one buffer may be locked at the same time although the device buffer is locked
// once. The first lock maps it, later ones reuse that mapping and raise the count, and the unlock
// that brings the count to 0 releases it.
TEST_F(RV3SharedBufferTest, LocksNestAndOnlyTheOutermostReachesTheDevice) {
    RV3SharedVBResource* buffer = Buffer1000();
    RV3SharedVBChunk* a = Chunk(400);
    RV3SharedVBChunk* b = Chunk(600);
    const uint64_t mark = Log().Mark();

    void* first = nullptr;
    void* second = nullptr;
    ASSERT_TRUE(a->Lock(first));
    ASSERT_TRUE(b->Lock(second));
    // Both pointers come from the same mapping, so they differ by the second chunk's offset in
    // bytes.
    EXPECT_EQ(static_cast<uint8_t*>(second) - static_cast<uint8_t*>(first), 400);
    EXPECT_EQ(buffer->GetLockCount(), 2);
    // Each chunk counts its own locks, apart from the total of 2 kept by the buffer.
    EXPECT_EQ(b->GetLockCount(), 1);

    EXPECT_TRUE(b->Unlock());
    EXPECT_EQ(buffer->GetLockCount(), 1);
    EXPECT_EQ(Log().TextSince(mark).find("Unlock"), std::string::npos);  // still locked on the device
    EXPECT_TRUE(a->Unlock());
    EXPECT_EQ(buffer->GetLockCount(), 0);

    const std::vector<gfx9::CallRecord> calls = Log().Since(mark);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].method, "Lock");
    EXPECT_EQ(calls[1].method, "Unlock");
}

// Index offsets count indices, not bytes: offset 10 is byte 20 with 16-bit indices, so the chunk's
// element 0 is element 10 of the whole buffer.
TEST_F(RV3SharedBufferTest, ChunkDataLandsAtItsOffsetInTheSharedIndexBuffer) {
    RV3SharedIBResource* buffer = manager->CreateSharedIB(100);
    RV3SharedIBChunk* a = manager->CreateSharedIBChunk(10, "a");
    RV3SharedIBChunk* b = manager->CreateSharedIBChunk(20, "b");
    EXPECT_EQ(b->GetOffset(), 10);

    void* data = nullptr;
    ASSERT_TRUE(b->Lock(data));
    static_cast<uint16_t*>(data)[0] = 0xBEEF;
    ASSERT_TRUE(b->Unlock());
    ASSERT_TRUE(buffer->Lock(data));
    EXPECT_EQ(static_cast<uint16_t*>(data)[10], 0xBEEF);
    buffer->Unlock();
    EXPECT_EQ(a->GetOffset(), 0);
}

TEST_F(RV3SharedBufferTest, IndexBufferErrorsCountIndicesAndFreeBlocksAsChunks) {
    manager->CreateSharedIB(100);
    RV3SharedIBChunk* a = manager->CreateSharedIBChunk(30, "a");
    manager->CreateSharedIBChunk(30, "b");
    a->Release();
    // After the first chunk is released the free blocks are {0, 30} and {60, 40}. Together they
    // hold 70, but the largest has 40, so 50 does not fit. The total of 3 is one placed chunk plus
    // two free blocks; the vertex buffer's message counts placed chunks alone.
    EXPECT_EQ(MessageOf([&] { manager->CreateSharedIBChunk(50, "c"); }),
              "Insufficient free indices to cache new chunk. (New: 50, Total: 100, Free: 70, Total Chunks: 3, Free "
              "Chunks: 2, Largest Chunk: 40)");
    // Size is compared with the whole buffer before any free range is searched, hence the
    // different message.
    EXPECT_EQ(MessageOf([&] { manager->CreateSharedIBChunk(101, "d"); }),
              "IB chunk size (101) exceeds max size of shared resource (100).");
}

// Callers must handle the two kinds differently: an exception for vertices, a false result for
// indices. In both cases the lock count stays 0, as a count raised for a failed lock would make
// the next caller believe the buffer is mapped.
TEST_F(RV3SharedBufferTest, AFailedDeviceLockOfTheVertexBufferRaisesAndOfTheIndexBufferAnswersFalse) {
    RV3SharedVBResource* vertices = Buffer1000();
    RV3SharedIBResource* indices = manager->CreateSharedIB(100);
    void* data = nullptr;
    Null().FailNext("Lock", gfx9::D3DERR_INVALIDCALL);
    EXPECT_EQ(MessageOf([&] { vertices->Lock(data); }),
              "Could not lock vertex buffer. (Err: -2005530516, Resource: ");
    EXPECT_EQ(vertices->GetLockCount(), 0);
    Null().FailNext("Lock", gfx9::D3DERR_INVALIDCALL);
    EXPECT_FALSE(indices->Lock(data));
    EXPECT_EQ(indices->GetLockCount(), 0);
}

TEST_F(RV3SharedBufferTest, AReleasedBufferUnplacesItsChunksWhichComeBackAtTheStartOfAFreshBuffer) {
    RV3SharedVBResource* buffer = Buffer1000();
    RV3SharedVBChunk* a = Chunk(400);
    RV3SharedVBChunk* b = Chunk(300);
    void* data = nullptr;
    ASSERT_TRUE(a->Lock(data));  // released while locked: the fresh buffer starts unlocked

    // Dropping the buffer must unplace its chunks too, because their offsets and owner refer to a
    // device buffer that is gone.
    EXPECT_EQ(manager->ReleaseAll(), 1);
    for (RV3SharedVBChunk* chunk : {a, b}) {
        EXPECT_FALSE(chunk->IsCached());
        EXPECT_EQ(chunk->GetOffset(), -1);
        EXPECT_EQ(chunk->GetOwner(), nullptr);
        EXPECT_FALSE(chunk->SetStreamSource(0, 0));  // binding does not place it
    }
    EXPECT_FALSE(buffer->IsCached());
    // A released buffer has no free ranges at all, in contrast to an empty one that is cached,
    // which has {0, 1000}.
    EXPECT_TRUE(buffer->FreeBlocks().empty());

    const uint64_t mark = Log().Mark();
    // Locking, unlike binding, brings everything back: the buffer is created and the chunk placed.
    // It now starts at 0, not at its former 400, because the first chunk has not come back yet.
    ASSERT_TRUE(b->Lock(data));
    EXPECT_EQ(b->GetOffset(), 0);
    EXPECT_TRUE(buffer->IsCached());
    EXPECT_EQ(Log().Since(mark).front().method, "CreateVertexBuffer");
    // The count is 1 and not 2: the lock left open on the first chunk went with the old buffer.
    EXPECT_EQ(buffer->GetLockCount(), 1);
    EXPECT_TRUE(b->Unlock());
}

// Bindings are remembered per stream and repeats do not reach the device. Binding a stream also
// forgets the higher ones but keeps the lower ones, which is why the last step, stream 0 after
// stream 1, is filtered.
TEST_F(RV3SharedBufferTest, BindingTheSameBufferAgainIsFilteredUntilAHigherStreamIsForgotten) {
    Buffer1000();
    RV3SharedVBChunk* chunk = Chunk(400);
    RV3DynamicVBResource* dynamic = manager->CreateDynamicVBResource(0x102, 10, "sprites");

    // Each step: what to bind, and whether the device sees a call.
    struct Step {
        RV3VBResource* resource;
        uint32_t       stream;
        bool           reachesDevice;
    };
    const Step steps[] = {
        {dynamic, 1, true},
        {dynamic, 1, false},
        {chunk, 0, true},     // binding stream 0 drops the record of stream 1
        {dynamic, 1, true},
        {chunk, 0, false},
    };
    for (const Step& step : steps) {
        const std::size_t before = Log().Count("SetStreamSource");
        EXPECT_TRUE(step.resource->SetStreamSource(step.stream, 0));
        EXPECT_EQ(Log().Count("SetStreamSource") - before, step.reachesDevice ? 1u : 0u)
            << step.resource->GetName() << " on stream " << step.stream;
    }
    const auto& streams = Null().State().streams;
    EXPECT_EQ(streams[1].stride, 20u);  // a stride of 0 takes the format's vertex size
    EXPECT_EQ(streams[0].offset, 0u);
}

// The stream, stride and device buffer are the same as before, and only the offset has changed
// from 100 to 0. Filtering this call would leave the device reading from the old place.
TEST_F(RV3SharedBufferTest, AChunkPlacedAgainElsewhereIsBoundAgainAtItsNewOffset) {
    Buffer1000();
    RV3SharedVBChunk* first = Chunk(100);
    RV3SharedVBChunk* moving = Chunk(100);
    ASSERT_TRUE(moving->SetStreamSource(0, 20));
    EXPECT_EQ(Null().State().streams[0].offset, 100u);

    moving->Evict();
    first->Release();
    ASSERT_EQ(moving->Cache(), 1);
    ASSERT_EQ(moving->GetOffset(), 0);

    const std::size_t before = Log().Count("SetStreamSource");
    EXPECT_TRUE(moving->SetStreamSource(0, 20));
    EXPECT_EQ(Log().Count("SetStreamSource"), before + 1);
    EXPECT_EQ(Null().State().streams[0].offset, 0u);
}

TEST_F(RV3SharedBufferTest, IndexBindingsAreFilteredByResourceAndForgottenWhenAChunkLeaves) {
    RV3SharedIBResource* shared = manager->CreateSharedIB(100);
    RV3SharedIBChunk* chunk = manager->CreateSharedIBChunk(10, "chunk");
    RV3DynamicIBResource* dynamic = manager->CreateDynamicIBResource(6, "quad");

    EXPECT_TRUE(chunk->SetIndices());
    EXPECT_TRUE(chunk->SetIndices());
    EXPECT_EQ(Log().Count("SetIndices"), 1u);
    // The device is given the shared buffer itself, since a chunk has no device buffer of its own.
    EXPECT_EQ(Null().State().indices.Get(), shared->GetBuffer());

    EXPECT_TRUE(dynamic->SetIndices());
    EXPECT_EQ(Log().Count("SetIndices"), 2u);
    EXPECT_EQ(shaders.GetCurrentIndexBuffer(), dynamic->GetId());

    EXPECT_TRUE(chunk->SetIndices());
    chunk->Evict();
    // 0 stands for no remembered index buffer. If the record survived the eviction, a later bind
    // could be filtered out against a chunk that has lost its place.
    EXPECT_EQ(shaders.GetCurrentIndexBuffer(), 0);
    EXPECT_FALSE(chunk->SetIndices());
    EXPECT_FALSE(shared->SetIndices());  // a shared buffer is bound through its chunks only
}

TEST_F(RV3SharedBufferTest, DynamicBuffersAreRewrittenWholeAndNeverMadeWhenEmpty) {
    RV3DynamicVBResource* vertices = manager->CreateDynamicVBResource(0x102, 4, "quad");
    EXPECT_EQ(vertices->GetSize(), 80u);
    EXPECT_EQ(vertices->DescribeStats(), ", Bytes: 80");
    void* data = nullptr;
    const uint64_t mark = Log().Mark();
    ASSERT_TRUE(vertices->Lock(data));
    EXPECT_TRUE(vertices->Unlock());
    // Offset 0 and size 0 lock the whole buffer in Direct3D 9. DISCARD drops the old contents, so
    // a writer must fill in everything it will draw.
    EXPECT_EQ(Log().TextSince(mark), "Lock(vb1, 0, 0, DISCARD) = 0\nUnlock(vb1) = 0\n");

    RV3DynamicIBResource* indices = manager->CreateDynamicIBResource(6, "quad");
    EXPECT_EQ(indices->DescribeStats(), ", Indices: 6");
    gfx9::D3DINDEXBUFFER_DESC desc{};
    indices->GetBuffer()->GetDesc(&desc);
    EXPECT_EQ(desc.Size, 12u);
    EXPECT_EQ(desc.Format, gfx9::D3DFMT_INDEX16);

    RV3DynamicVBResource* empty = manager->CreateDynamicVBResourceBySize(0, "empty");
    // Having nothing to create counts as success, but no device buffer exists. A result of 1 from
    // Cache is therefore no proof that Lock will work.
    EXPECT_EQ(empty->Cache(), 1);
    EXPECT_FALSE(empty->IsCached());
    EXPECT_FALSE(empty->Lock(data));
    RV3DynamicIBResource* noIndices = manager->CreateDynamicIBResource(0, "none");
    EXPECT_EQ(noIndices->Cache(), 1);
    EXPECT_FALSE(noIndices->Lock(data));
}

TEST_F(RV3SharedBufferTest, WithoutADeviceBuffersAnswerFailureInsteadOfRaising) {
    // Taken away before the resources are made, so creation itself runs without a device as well.
    // Cache answers 0 here, unlike the empty buffers, for which it answers 1.
    display.SetDevice(nullptr);
    RV3DynamicVBResource* dynamic = manager->CreateDynamicVBResource(0x102, 4, "quad");
    RV3SharedVBResource* shared = Buffer1000();
    RV3SharedVBChunk* chunk = Chunk(100);
    void* data = nullptr;
    EXPECT_FALSE(dynamic->IsCached());
    EXPECT_EQ(dynamic->Cache(), 0);
    EXPECT_FALSE(dynamic->Lock(data));
    EXPECT_FALSE(dynamic->SetStreamSource(0, 0));
    EXPECT_FALSE(dynamic->SetFVF());
    EXPECT_EQ(shared->Cache(), 0);
    EXPECT_FALSE(chunk->IsCached());
    EXPECT_FALSE(chunk->Lock(data));
}

}  // namespace
