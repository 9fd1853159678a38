#pragma once
// A large index buffer of 16-bit indices that many chunks share: it owns
// the device buffer and the record of which chunk sits where, in indices,
// and places chunks first fit. Locks nest. The buffer itself cannot be
// bound; a chunk binds the whole buffer and draws from its own offset.

#include <cstdint>
#include <list>

#include "platform/gfx9/Gfx9.h"
#include "platform/gfx9/Gfx9Ref.h"
#include "rv3/resources/RV3IBResource.h"
#include "rv3/resources/RV3SharedFreeBlock.h"
#include "rv3/resources/RV3SharedSpace.h"

class RV3SharedIBChunk;

class RV3SharedIBResource : public RV3IBResource {
public:
    // Whether the device buffer exists.
    bool IsCached() const override;
    // Creates an empty device buffer when missing (never for count 0).
    int32_t Cache() override;
    // Unplaces every chunk, forgets the free list and drops the device buffer.
    int32_t Release() override;

    // A shared buffer is bound through its chunks only: false.
    bool SetIndices() override;
    // Nested lock of the whole buffer; the device is locked by the outermost
    // lock only. False when the device refuses the lock.
    bool Lock(void*& data) override;
    // Ends one level of locking; the outermost unlocks the device buffer.
    bool Unlock() override;

    // Places the chunk first fit: true when placed (or placed already),
    // false when the buffer cannot be made; raises for a chunk larger than
    // the buffer or when no free range is large enough.
    bool CacheChunk(RV3SharedIBChunk* chunk);
    // Frees the chunk's range and unplaces it: true.
    bool ReleaseChunk(RV3SharedIBChunk* chunk);
    // Locks the buffer and points data at the chunk's first index.
    bool LockChunk(RV3SharedIBChunk* chunk, void*& data);
    bool UnlockChunk(RV3SharedIBChunk* chunk);
    // Sets the whole buffer as the index buffer, on behalf of a chunk placed here.
    bool SetChunkIndices(RV3SharedIBChunk* chunk);

    // The chunks placed here, in placement order.
    const std::list<RV3SharedIBChunk*>& Chunks() const { return m_space.Chunks(); }
    // The free ranges, by ascending offset.
    const std::list<RV3SharedFreeBlock>& FreeBlocks() const { return m_space.FreeBlocks(); }
    // Sum and largest of the free ranges.
    uint32_t FreeTotal() const { return m_space.FreeTotal(); }
    uint32_t LargestFree() const { return m_space.LargestFree(); }
    gfx9::IndexBuffer* GetBuffer() const { return m_buffer.Get(); }

private:
    [[noreturn]] void ThrowNoRoom(const RV3SharedIBChunk& chunk) const;

    gfx9::Ref<gfx9::IndexBuffer>     m_buffer;
    RV3SharedSpace<RV3SharedIBChunk> m_space;
};
