/*
 * Creates a write-only vertex buffer on the first lock or bind, and again on the next use after
 * Release.
 */
#include "rv3/resources/RV3DynamicVBResource.h"

#include "platform/gfx9/D3DXMath.h"
#include "rv3/core/RV3Profiler.h"
#include "rv3/resources/RV3ResourceManager.h"

bool RV3DynamicVBResource::IsCached() const { return static_cast<bool>(m_buffer); }

int32_t RV3DynamicVBResource::Cache() {
    // A size of 0 succeeds without a buffer, which is why Lock tests the pointer after Cache.
    if (m_buffer || m_size == 0) return 1;
    gfx9::Device* device = RV3ResourceManager::CurrentDevice();
    if (!device) return 0;
    RV3ProfileScope section("RV3DynamicVBResource::Cache", __LINE__);
    const gfx9::HRESULT hr = device->CreateVertexBuffer(m_size, gfx9::D3DUSAGE_DYNAMIC | gfx9::D3DUSAGE_WRITEONLY, m_fvf,
                                                        gfx9::D3DPOOL_DEFAULT, m_buffer.Receive());
    return gfx9::SUCCEEDED(hr) ? 1 : 0;
}

int32_t RV3DynamicVBResource::Release() {
    m_buffer.Reset();
    // The buffer made next has the same id, so a binding still on record would pass for the new
    // one.
    ForgetStreamBinding(GetId());
    return 1;
}

bool RV3DynamicVBResource::SetStreamSource(uint32_t stream, uint32_t stride) {
    if (!Cache() || !RV3ResourceManager::CurrentDevice()) return false;
    // A stride of 0 asks for the size that the vertex format implies: position, diffuse colour and
    // one two-float texture coordinate set give 12 + 4 + 8 = 24 bytes. With no format either, 0 is
    // passed on.
    if (stride == 0 && m_fvf != 0) stride = gfx9::D3DXGetFVFVertexSize(m_fvf);
    return BindStream(GetId(), m_buffer.Get(), 0, stream, stride);
}

bool RV3DynamicVBResource::Lock(void*& data) {
    RV3ProfileScope section("RV3DynamicVBResource::Lock", __LINE__);
    RV3Profiler::Instance().TagSection(GetName());
    if (!Cache() || !m_buffer) return false;
    return gfx9::SUCCEEDED(m_buffer->Lock(0, 0, &data, gfx9::D3DLOCK_DISCARD));
}

bool RV3DynamicVBResource::Unlock() { return m_buffer && gfx9::SUCCEEDED(m_buffer->Unlock()); }
