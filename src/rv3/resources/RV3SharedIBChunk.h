#pragma once
// A piece of a shared index buffer that holds one mesh's or patch's
// indices. It is a resource of its own, placed by its first Cache, unplaced
// by Release, Evict or its buffer's Release, and placed anew (possibly
// elsewhere) by the next Cache; its owner must then fill it again.

#include <cstdint>

#include "rv3/resources/RV3IBResource.h"

class RV3SharedIBResource;

class RV3SharedIBChunk : public RV3IBResource {
public:
    // Placed in a buffer.
    bool IsCached() const override;
    // Has the manager place the chunk unless it is placed: 1, or 0 when no
    // buffer could (raises when no buffer has room).
    int32_t Cache() override;
    // Hands the chunk's range back to its buffer.
    int32_t Release() override;

    // The chunk's first index in its buffer (the start index to draw with); -1 while unplaced.
    int32_t GetOffset() const override;
    // Sets the whole buffer as the index buffer; false while unplaced.
    bool SetIndices() override;
    // Places the chunk if needed, then locks its indices inside the buffer's lock.
    bool Lock(void*& data) override;
    bool Unlock() override;
    // Hands the chunk's range back to its buffer, like Release.
    void Evict();

    // The buffer the chunk is placed in, or null.
    RV3SharedIBResource* GetOwner() const { return m_owner; }

private:
    friend class RV3SharedIBResource;

    RV3SharedIBResource* m_owner = nullptr;  // not owned
    int32_t              m_offset = -1;
};
