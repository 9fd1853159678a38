/*
 * Creates a write-only index buffer on the first lock or bind, and again on the next use after
 * Release.
 */
#include "rv3/resources/RV3DynamicIBResource.h"

#include "rv3/core/RV3Profiler.h"
#include "rv3/resources/RV3ResourceManager.h"

bool RV3DynamicIBResource::IsCached() const { return static_cast<bool>(m_buffer); }

int32_t RV3DynamicIBResource::Cache() {
    if (m_buffer || m_count == 0) return 1;
    gfx9::Device* device = RV3ResourceManager::CurrentDevice();
    if (!device) return 0;
    RV3ProfileScope section("RV3DynamicIBResource::Cache", __LINE__);
    // Two bytes an index: a count of 300 asks for 600 bytes. Direct3D 9 accepts the discard lock
    // below only on a buffer of dynamic usage.
    const gfx9::HRESULT hr =
        device->CreateIndexBuffer(m_count * 2, gfx9::D3DUSAGE_DYNAMIC | gfx9::D3DUSAGE_WRITEONLY, gfx9::D3DFMT_INDEX16,
                                  gfx9::D3DPOOL_DEFAULT, m_buffer.Receive());
    return gfx9::SUCCEEDED(hr) ? 1 : 0;
}

int32_t RV3DynamicIBResource::Release() {
    m_buffer.Reset();
    // The record holds ids, not pointers: a stale one would make the next SetIndices skip binding
    // the new buffer.
    ForgetIndexBinding(GetId());
    return 1;
}

bool RV3DynamicIBResource::SetIndices() {
    if (!Cache() || !RV3ResourceManager::CurrentDevice()) return false;
    return BindIndices(GetId(), m_buffer.Get());
}

bool RV3DynamicIBResource::Lock(void*& data) {
    RV3ProfileScope section("RV3DynamicIBResource::Lock", __LINE__);
    // Cache also returns 1 for a count of 0, so the pointer needs its own test.
    if (!Cache() || !m_buffer) return false;
    return gfx9::SUCCEEDED(m_buffer->Lock(0, 0, &data, gfx9::D3DLOCK_DISCARD));
}

bool RV3DynamicIBResource::Unlock() { return m_buffer && gfx9::SUCCEEDED(m_buffer->Unlock()); }
