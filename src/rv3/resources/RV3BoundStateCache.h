#pragma once
// The device-state record the resources keep honest. The shader code
// remembers what is bound (the index buffer, a vertex buffer per stream,
// textures per stage, whether a scene is open) so that it can skip calls that
// would change nothing; a resource that binds, goes away or draws a scene of
// its own tells it here. The shader manager implements it; the resources sit
// below the shader code and see only this.

#include <cstdint>
#include <vector>

#include "platform/gfx9/Gfx9.h"
#include "platform/gfx9/Gfx9Types.h"

class RV3BoundStateCache {
public:
    // Clears every texture stage bound to texture.
    virtual int32_t UnbindTexture(gfx9::BaseTexture* texture) = 0;
    // Whether a scene is open on the device.
    virtual void SetInScene(bool on) = 0;
    // What the device can do, as queried at start-up.
    virtual const gfx9::D3DCAPS9& GetDeviceCaps() const = 0;
    // Resource id of the index buffer last set on the device; 0 for none.
    virtual int32_t GetCurrentIndexBuffer() const = 0;
    virtual void SetCurrentIndexBuffer(int32_t id) = 0;
    // Resource ids of the vertex buffers last set, one per stream number; the
    // buffer resources grow and write it.
    virtual std::vector<int32_t>& StreamBuffers() = 0;

protected:
    ~RV3BoundStateCache() = default;
};
