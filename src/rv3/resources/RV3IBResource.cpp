/*
 * Skips index-buffer bindings that would change nothing, by comparing resource ids with the shared
 * record.
 */
#include "rv3/resources/RV3IBResource.h"

#include "platform/gfx9/Gfx9.h"
#include "rv3/resources/RV3BoundStateCache.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/resources/RV3ResourceManager.h"

std::string RV3IBResource::DescribeStats() const { return FormatString(", Indices: %d", static_cast<int>(m_count)); }

int32_t RV3IBResource::GetOffset() const { return 0; }

bool RV3IBResource::BindIndices(int32_t id, gfx9::IndexBuffer* buffer) {
    gfx9::Device* device = RV3ResourceManager::CurrentDevice();
    if (!device) return false;
    RV3BoundStateCache* shaders = RV3ResourceManager::CurrentStateCache();
    // The id must not be 0: an empty record holds 0 and would count as a match.
    if (shaders && shaders->GetCurrentIndexBuffer() == id) return true;
    if (gfx9::FAILED(device->SetIndices(buffer))) return false;
    // Noted only after the device accepted the buffer, so a failed binding is tried again next
    // time.
    if (shaders) shaders->SetCurrentIndexBuffer(id);
    return true;
}

void RV3IBResource::ForgetIndexBinding(int32_t id) {
    RV3BoundStateCache* shaders = RV3ResourceManager::CurrentStateCache();
    // A record naming another resource is left alone, since that buffer is still bound.
    if (shaders && shaders->GetCurrentIndexBuffer() == id) shaders->SetCurrentIndexBuffer(0);
}
