#pragma once
// A piece of a shared vertex buffer that holds one mesh's or patch's
// vertices. It is a resource of its own (name, id, references), placed in a
// shared buffer of its format by its first Cache, and unplaced again by
// Release, Evict or its buffer's Release; the next Cache places it anew,
// possibly elsewhere, and its owner must fill it again.

#include <cstdint>

#include "rv3/resources/RV3VBResource.h"

class RV3SharedVBResource;

class RV3SharedVBChunk : public RV3VBResource {
public:
    // Placed in a buffer.
    bool IsCached() const override;
    // Has the manager place the chunk unless it is placed: 1, or 0 when no
    // buffer could (raises when no buffer has room).
    int32_t Cache() override;
    // Hands the chunk's range back to its buffer.
    int32_t Release() override;

    // The chunk's byte offset in its buffer; -1 while unplaced.
    int32_t GetOffset() const override;
    // Binds the buffer with the chunk's offset; false while unplaced.
    bool SetStreamSource(uint32_t stream, uint32_t stride) override;
    // Places the chunk if needed, then locks its bytes inside the buffer's lock.
    bool Lock(void*& data) override;
    bool Unlock() override;
    // Hands the chunk's range back to its buffer, like Release.
    void Evict();

    // The buffer the chunk is placed in, or null.
    RV3SharedVBResource* GetOwner() const { return m_owner; }

private:
    friend class RV3SharedVBResource;

    RV3SharedVBResource* m_owner = nullptr;  // not owned
    int32_t              m_offset = -1;
};
