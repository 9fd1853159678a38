#pragma once
// A small index buffer of 16-bit indices that the owner rewrites whole each
// time it locks it (terrain index lists, sprite groups). Every lock discards
// the old content.

#include <cstdint>

#include "platform/gfx9/Gfx9.h"
#include "platform/gfx9/Gfx9Ref.h"
#include "rv3/resources/RV3IBResource.h"

class RV3DynamicIBResource : public RV3IBResource {
public:
    // Whether the device buffer exists.
    bool IsCached() const override;
    // Creates the device buffer when missing; a count of 0 never makes one.
    int32_t Cache() override;
    // Drops the device buffer.
    int32_t Release() override;

    bool SetIndices() override;
    // Locks the whole buffer, discarding its content.
    bool Lock(void*& data) override;
    bool Unlock() override;

    gfx9::IndexBuffer* GetBuffer() const { return m_buffer.Get(); }

private:
    gfx9::Ref<gfx9::IndexBuffer> m_buffer;
};
