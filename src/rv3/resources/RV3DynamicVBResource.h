#pragma once
// A small vertex buffer of its own that the owner rewrites whole each time
// it locks it (sprite groups, particles, map layers). Every lock discards
// the old content so the driver can hand out fresh memory.

#include <cstdint>

#include "platform/gfx9/Gfx9.h"
#include "platform/gfx9/Gfx9Ref.h"
#include "rv3/resources/RV3VBResource.h"

class RV3DynamicVBResource : public RV3VBResource {
public:
    // Whether the device buffer exists.
    bool IsCached() const override;
    // Creates the device buffer when missing; a size of 0 never makes one.
    int32_t Cache() override;
    // Drops the device buffer.
    int32_t Release() override;

    bool SetStreamSource(uint32_t stream, uint32_t stride) override;
    // Locks the whole buffer, discarding its content.
    bool Lock(void*& data) override;
    bool Unlock() override;

    gfx9::VertexBuffer* GetBuffer() const { return m_buffer.Get(); }

private:
    gfx9::Ref<gfx9::VertexBuffer> m_buffer;
};
