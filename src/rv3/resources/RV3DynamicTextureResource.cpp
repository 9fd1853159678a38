/*
 * Keeps a pair of equal textures, one in system memory that the program writes and one on the
 * device that is drawn. Cache makes whichever is missing and fills the new ones from the named
 * image file. Writing goes through LockRect and UnlockRect or through GetDC and ReleaseDC, and the
 * closing call of either pair pushes the copy to the device texture. LockRect calls Cache itself,
 * whereas GetDC needs the copy to exist already.
 */
#include "rv3/resources/RV3DynamicTextureResource.h"

#include "platform/gfx9/D3DXTexture.h"
#include "platform/gfx9/ErrorString.h"
#include "rv3/core/RV3Profiler.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/resources/RV3ResourceFile.h"
#include "rv3/resources/RV3ResourceManager.h"

std::string RV3DynamicTextureResource::DescribeStats() const {
    return FormatString(", Width %d, Height %d, Levels %d", static_cast<int>(m_width), static_cast<int>(m_height),
                        static_cast<int>(m_levels));
}

bool RV3DynamicTextureResource::IsCached() const { return m_texture && m_source; }

// The device is asked for first, so the result is 0 without one even when both textures exist.
// Each half is tested on its own, because a subclass may supply them separately and a failure on
// the second leaves the first in place.
int32_t RV3DynamicTextureResource::Cache() {
    using namespace gfx9;
    Device* device = RV3ResourceManager::CurrentDevice();
    if (!device) return 0;
    if (m_texture && m_source) return 1;
    RV3ProfileScope section("RV3DynamicTextureResource::Cache", __LINE__);

    // The two raw pointers note what this call creates, so that the image is loaded into new
    // textures only and never over content already written. They own nothing; the members keep the
    // textures alive.
    Texture* madeTexture = nullptr;
    if (!m_texture) {
        Ref<Texture> texture;
        const HRESULT hr = device->CreateTexture(m_width, m_height, m_levels, D3DUSAGE_DYNAMIC,
                                                 static_cast<D3DFORMAT>(m_format), D3DPOOL_DEFAULT, texture.Receive());
        if (FAILED(hr))
            RV3_THROW(RV3Exception,
                      FormatString("Error creating dynamic texture. (Width: %d, Height: %d, Format: %d, Err: %s)\nTry "
                                   "lowering your detail settings or resolution.",
                                   static_cast<int>(m_width), static_cast<int>(m_height), static_cast<int>(m_format),
                                   DXGetErrorString(hr).c_str()),
                      "Resources\\RV3BasicResources");
        madeTexture = texture.Get();
        m_texture = Ref<BaseTexture>(texture.Detach());
    }
    Texture* madeSource = nullptr;
    if (!m_source) {
        // UpdateTexture copies only from system memory to the default pool and needs matching
        // formats, hence the same description with another pool.
        const HRESULT hr = device->CreateTexture(m_width, m_height, m_levels, D3DUSAGE_DYNAMIC,
                                                 static_cast<D3DFORMAT>(m_format), D3DPOOL_SYSTEMMEM,
                                                 m_source.Receive());
        if (FAILED(hr))
            RV3_THROW(RV3Exception,
                      FormatString("Error creating source for dynamic texture. (Width: %d, Height: %d, Format: %d, Err: "
                                   "%s)",
                                   static_cast<int>(m_width), static_cast<int>(m_height), static_cast<int>(m_format),
                                   DXGetErrorString(hr).c_str()),
                      "Resources\\RV3BasicResources");
        madeSource = m_source.Get();
    }
    // The copy gets the image too: every unlock copies it over the device
    // texture, which would otherwise lose the image at the first write.
    if (!GetName().empty() && (madeTexture || madeSource)) LoadFileImage(madeTexture, madeSource);
    return 1;
}

int32_t RV3DynamicTextureResource::Release() {
    m_texture.Reset();
    m_source.Reset();
    return 1;
}

// The image is optional: a file that does not open leaves the textures as created and raises
// nothing. The file is read once and decoded separately for each target.
void RV3DynamicTextureResource::LoadFileImage(gfx9::Texture* first, gfx9::Texture* second) const {
    RV3ResourceFile file(GetName());
    if (!file.IsOpen()) return;
    for (gfx9::Texture* target : {first, second}) {
        if (!target) continue;
        gfx9::Ref<gfx9::Surface> level;
        if (gfx9::FAILED(target->GetSurfaceLevel(0, level.Receive()))) continue;
        // Without a filter nothing is scaled: a 256 x 256 image in a 512 x 512 level fills only
        // the top left quarter. Levels below 0 are not touched.
        gfx9::D3DXLoadSurfaceFromFileInMemory(level.Get(), nullptr, nullptr, file.Data(), file.Size(), nullptr,
                                              gfx9::D3DX_FILTER_NONE, 0, nullptr);
    }
}

bool RV3DynamicTextureResource::LockRect(uint32_t level, RV3LockedSurface& out, uint32_t flags,
                                         const gfx9::RECT* rect) {
    // The result is not needed, since the copy is tested next. A copy that outlives the device can
    // still be locked, but UnlockRect then returns false because there is nothing to update.
    Cache();
    if (!m_source) return false;
    gfx9::D3DLOCKED_RECT locked{};
    if (gfx9::FAILED(m_source->LockRect(level, &locked, rect, flags))) return false;
    out.format = m_format;
    // Right and bottom are exclusive: left 10 and right 74 give a width of 64. The pitch still
    // spans a full row of the level, so step from row to row by pitch, not by width.
    out.width = rect ? static_cast<uint32_t>(rect->right - rect->left) : m_width;
    out.height = rect ? static_cast<uint32_t>(rect->bottom - rect->top) : m_height;
    out.pitch = locked.Pitch;
    out.bits = static_cast<uint8_t*>(locked.pBits);
    return true;
}

bool RV3DynamicTextureResource::UnlockRect(uint32_t level) {
    if (!m_source || gfx9::FAILED(m_source->UnlockRect(level))) return false;
    return UpdateDeviceTexture();
}

bool RV3DynamicTextureResource::GetDC(void*& context) {
    if (!m_source) return false;
    // This reference ends with the call while the context stays open; ReleaseDC fetches the same
    // level again to close it.
    gfx9::Ref<gfx9::Surface> level;
    if (gfx9::FAILED(m_source->GetSurfaceLevel(0, level.Receive()))) return false;
    return gfx9::SUCCEEDED(level->GetDC(&context));
}

bool RV3DynamicTextureResource::ReleaseDC(void* context) {
    if (!m_source) return false;
    gfx9::Ref<gfx9::Surface> level;
    if (gfx9::FAILED(m_source->GetSurfaceLevel(0, level.Receive()))) return false;
    if (gfx9::FAILED(level->ReleaseDC(context))) return false;
    return UpdateDeviceTexture();
}

// Returns false only without a device; a missing device texture counts as success, as there is
// nothing to bring up to date.
bool RV3DynamicTextureResource::UpdateDeviceTexture() const {
    gfx9::Device* device = RV3ResourceManager::CurrentDevice();
    if (!device) return false;
    if (m_texture) device->UpdateTexture(m_source.Get(), m_texture.Get());
    return true;
}

// Takes effect when a texture is next created. Existing ones keep their old size and format until
// Release, so set this before the first Cache.
void RV3DynamicTextureResource::SetDescription(uint32_t width, uint32_t height, uint32_t format, uint32_t levels) {
    m_width = width;
    m_height = height;
    m_format = format;
    m_levels = levels;
}
