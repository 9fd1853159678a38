/*
 * Loads an image file into an off-screen Direct3D surface and gives locked access to its pixels.
 * Cache settles size and format, creates the surface and lets D3DX decode the file into it.
 * LockRect calls Cache first, so a named surface loads on first use, while a nameless one has to
 * be adopted beforehand.
 */
#include "rv3/resources/RV3SurfaceResource.h"

#include "platform/gfx9/D3DXTexture.h"
#include "rv3/core/RV3Profiler.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/resources/RV3ResourceFile.h"
#include "rv3/resources/RV3ResourceManager.h"

std::string RV3SurfaceResource::DescribeStats() const {
    return FormatString(", Width %d, Height %d", static_cast<int>(m_width), static_cast<int>(m_height));
}

bool RV3SurfaceResource::IsCached() const { return static_cast<bool>(m_surface); }

int32_t RV3SurfaceResource::Cache() {
    using namespace gfx9;
    // A nameless surface has no file to load and answers 1 even while empty, which is why LockRect
    // tests m_surface itself.
    if (m_surface || GetName().empty()) return 1;
    RV3ProfileScope section("RV3SurfaceResource::Cache", __LINE__);
    RV3Profiler::Instance().TagSection(GetName());
    Device* device = RV3ResourceManager::CurrentDevice();
    if (!device) return 0;
    RV3ResourceFile file(GetName());
    if (!file.IsOpen()) return 0;

    // One missing value replaces all three: 256 x 0 set for a 640 x 480 file becomes 640 x 480 in
    // A8R8G8B8. The result is stored, so it also holds for a reload after Release.
    if (m_width == 0 || m_height == 0 || m_format == 0) {
        D3DXIMAGE_INFO info{};
        if (FAILED(D3DXGetImageInfoFromFileInMemory(file.Data(), file.Size(), &info))) return 0;
        m_width = info.Width;
        m_height = info.Height;
        m_format = D3DFMT_A8R8G8B8;
    }
    Ref<Surface> surface;
    if (FAILED(device->CreateOffscreenPlainSurface(m_width, m_height, static_cast<D3DFORMAT>(m_format),
                                                   static_cast<D3DPOOL>(GetPool()), surface.Receive())))
        return 0;
    m_surface = surface;
    D3DXIMAGE_INFO info{};
    if (FAILED(D3DXLoadSurfaceFromFileInMemory(m_surface.Get(), nullptr, nullptr, file.Data(), file.Size(), nullptr,
                                               D3DX_FILTER_LINEAR, 0, &info)))
        return 0;
    return 1;
}

int32_t RV3SurfaceResource::Release() {
    m_surface.Reset();
    return 1;
}

bool RV3SurfaceResource::LockRect(RV3LockedSurface& out, const gfx9::RECT* rect, uint32_t flags) {
    Cache();
    if (!m_surface) return false;
    gfx9::D3DLOCKED_RECT locked{};
    if (gfx9::FAILED(m_surface->LockRect(&locked, rect, flags))) return false;
    // A rectangle from left 10 to right 74 is 64 wide. Rows are still pitch bytes apart, whatever
    // the width.
    out.width = rect ? static_cast<uint32_t>(rect->right - rect->left) : m_width;
    out.height = rect ? static_cast<uint32_t>(rect->bottom - rect->top) : m_height;
    out.format = m_format;
    out.pitch = locked.Pitch;
    out.bits = static_cast<uint8_t*>(locked.pBits);
    return true;
}

bool RV3SurfaceResource::UnlockRect() { return m_surface && gfx9::SUCCEEDED(m_surface->UnlockRect()); }

void RV3SurfaceResource::SetDescription(uint32_t width, uint32_t height, uint32_t format) {
    m_width = width;
    m_height = height;
    m_format = format;
}
