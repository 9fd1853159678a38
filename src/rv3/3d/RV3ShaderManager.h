#pragma once
// The shader manager as the resources see it so far: the device
// capabilities the texture loader reads, and the record of the buffers last
// bound to the device, through which vertex and index buffers skip a binding
// that would change nothing. Parameters, shaders and the device-state caches
// belong to the shader code, which fills this class when it lands.

#include <cstdint>
#include <vector>

#include "platform/gfx9/Gfx9Types.h"

class RV3ShaderManager {
public:
    RV3ShaderManager() = default;
    RV3ShaderManager(const RV3ShaderManager&) = delete;
    RV3ShaderManager& operator=(const RV3ShaderManager&) = delete;

    // What the device can do.
    const gfx9::D3DCAPS9& GetDeviceCaps() const { return m_deviceCaps; }
    // Stores the capabilities the device reported.
    void SetDeviceCaps(const gfx9::D3DCAPS9& caps) { m_deviceCaps = caps; }

    // Resource id of the index buffer last set on the device; 0 for none.
    int32_t GetCurrentIndexBuffer() const { return m_currentIndexBuffer; }
    void SetCurrentIndexBuffer(int32_t id) { m_currentIndexBuffer = id; }
    // Resource ids of the vertex buffers last set, one per stream number;
    // the buffer resources grow and write it.
    std::vector<int32_t>& StreamBuffers() { return m_streamBuffers; }

private:
    gfx9::D3DCAPS9       m_deviceCaps{};
    int32_t              m_currentIndexBuffer = 0;
    std::vector<int32_t> m_streamBuffers;
};
