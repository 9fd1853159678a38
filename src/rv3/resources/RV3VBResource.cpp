/*
 * Skips a stream binding when the current state cache already records the same resource id for
 * that stream. BindStream fills that record and ForgetStreamBinding zeroes entries in it; without
 * the latter call, a resource whose buffer was replaced would still count as bound. With no state
 * cache, each binding goes to the device.
 */
#include "rv3/resources/RV3VBResource.h"

#include <vector>

#include "platform/gfx9/D3DXMath.h"
#include "platform/gfx9/Gfx9.h"
#include "rv3/resources/RV3BoundStateCache.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/resources/RV3ResourceManager.h"

std::string RV3VBResource::DescribeStats() const { return FormatString(", Bytes: %d", static_cast<int>(m_size)); }

int32_t RV3VBResource::GetOffset() const { return 0; }

bool RV3VBResource::SetFVF() const {
    gfx9::Device* device = RV3ResourceManager::CurrentDevice();
    return device && gfx9::SUCCEEDED(device->SetFVF(m_fvf));
}

void RV3VBResource::SetDescription(uint32_t fvf, uint32_t size) {
    m_fvf = fvf;
    m_size = size;
}

bool RV3VBResource::BindStream(int32_t id, gfx9::VertexBuffer* buffer, uint32_t offset, uint32_t stream,
                               uint32_t stride) {
    gfx9::Device* device = RV3ResourceManager::CurrentDevice();
    if (!device) return false;
    RV3BoundStateCache* shaders = RV3ResourceManager::CurrentStateCache();
    if (shaders) {
        const std::vector<int32_t>& record = shaders->StreamBuffers();
        if (stream < record.size() && record[stream] == id) return true;
    }
    // A failed call leaves the record untouched, so it never names a binding that did not happen.
    if (gfx9::FAILED(device->SetStreamSource(stream, buffer, offset, stride))) return false;
    if (shaders) {
        // Entries of higher streams go: the record only vouches for streams
        // up to the one bound last.
        std::vector<int32_t>& record = shaders->StreamBuffers();
        // With four entries, binding stream 1 leaves two; with none, binding stream 2 gives 0, 0,
        // id.
        record.resize(stream + 1, 0);
        record[stream] = id;
    }
    return true;
}

void RV3VBResource::ForgetStreamBinding(int32_t id) {
    RV3BoundStateCache* shaders = RV3ResourceManager::CurrentStateCache();
    if (!shaders) return;
    for (int32_t& entry : shaders->StreamBuffers())
        if (entry == id) entry = 0;
}
