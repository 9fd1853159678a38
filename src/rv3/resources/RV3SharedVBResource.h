#pragma once
// A large vertex buffer that many chunks share (meshes, terrain patches):
// it owns the device buffer and the record of which chunk sits where, and
// places chunks first fit. Locks nest, so that many chunks can be filled
// under one device lock. The buffer itself cannot be bound; its chunks are.

#include <cstdint>
#include <list>

#include "platform/gfx9/Gfx9.h"
#include "platform/gfx9/Gfx9Ref.h"
#include "rv3/resources/RV3SharedFreeBlock.h"
#include "rv3/resources/RV3SharedSpace.h"
#include "rv3/resources/RV3VBResource.h"

class RV3SharedVBChunk;

class RV3SharedVBResource : public RV3VBResource {
public:
    // Whether the device buffer exists.
    bool IsCached() const override;
    // Creates an empty device buffer when missing (never for size 0).
    int32_t Cache() override;
    // Unplaces every chunk, forgets the free list and drops the device buffer.
    int32_t Release() override;

    // A shared buffer is bound through its chunks only: false.
    bool SetStreamSource(uint32_t stream, uint32_t stride) override;
    // Nested lock of the whole buffer; the device is locked by the outermost
    // lock only. Raises when the device refuses the lock.
    bool Lock(void*& data) override;
    // Ends one level of locking; the outermost unlocks the device buffer.
    bool Unlock() override;

    // Places the chunk first fit: true when placed (or placed already),
    // false when the buffer cannot be made; raises for a chunk larger than
    // the buffer or when no free range is large enough.
    bool CacheChunk(RV3SharedVBChunk* chunk);
    // Frees the chunk's range and unplaces it: true.
    bool ReleaseChunk(RV3SharedVBChunk* chunk);
    // Locks the buffer and points data at the chunk's first byte.
    bool LockChunk(RV3SharedVBChunk* chunk, void*& data);
    bool UnlockChunk(RV3SharedVBChunk* chunk);
    // Binds the buffer to a stream at the chunk's offset.
    bool SetChunkStreamSource(RV3SharedVBChunk* chunk, uint32_t stream, uint32_t stride);

    // The chunks placed here, in placement order.
    const std::list<RV3SharedVBChunk*>& Chunks() const { return m_space.Chunks(); }
    // The free ranges, by ascending offset.
    const std::list<RV3SharedFreeBlock>& FreeBlocks() const { return m_space.FreeBlocks(); }
    // Sum and largest of the free ranges.
    uint32_t FreeTotal() const { return m_space.FreeTotal(); }
    uint32_t LargestFree() const { return m_space.LargestFree(); }
    gfx9::VertexBuffer* GetBuffer() const { return m_buffer.Get(); }

private:
    [[noreturn]] void ThrowNoRoom(const RV3SharedVBChunk& chunk) const;

    gfx9::Ref<gfx9::VertexBuffer>   m_buffer;
    RV3SharedSpace<RV3SharedVBChunk> m_space;
};
