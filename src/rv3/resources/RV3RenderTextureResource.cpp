/*
 * Owns a texture that can be drawn into, with a depth surface of its own if a format for one was
 * given. Begin creates what is missing, makes level 0 the render target and clears it; drawing
 * follows, and End closes the pass. Target 0 carries the whole pass, with viewport, depth surface
 * and scene, while a higher index only adds a further target to a pass opened elsewhere. The saved
 * viewport and target index are single fields, so one Begin must be ended before the next on the
 * same object.
 */
#include "rv3/resources/RV3RenderTextureResource.h"

#include "platform/gfx9/D3DXTexture.h"
#include "platform/gfx9/ErrorString.h"
#include "rv3/core/RV3Profiler.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/resources/RV3ResourceManager.h"
#include "rv3/resources/RV3BoundStateCache.h"

// Only stores the values; textures that exist keep their old description until Release and the
// next Cache.
void RV3RenderTextureResource::SetDescription(uint32_t width, uint32_t height, uint32_t format,
                                              uint32_t depthStencilFormat, uint32_t levels) {
    m_width = width;
    m_height = height;
    m_format = format;
    m_depthStencilFormat = depthStencilFormat;
    m_levels = levels;
}

int32_t RV3RenderTextureResource::Cache() {
    gfx9::Device* device = RV3ResourceManager::CurrentDevice();
    if (!device) return 0;
    if (!m_texture) {
        RV3ProfileScope section("RV3RenderTextureResource::Cache", 30);
        gfx9::Ref<gfx9::Texture> texture;
        const gfx9::HRESULT hr =
            device->CreateTexture(m_width, m_height, m_levels, gfx9::D3DUSAGE_RENDERTARGET,
                                  static_cast<gfx9::D3DFORMAT>(m_format), gfx9::D3DPOOL_DEFAULT, texture.Receive());
        if (gfx9::FAILED(hr))
            RV3_THROW(RV3Exception,
                      FormatString("Error creating render texture. (Width: %d, Height: %d, Format: %d, Err: %s)",
                                   static_cast<int>(m_width), static_cast<int>(m_height), static_cast<int>(m_format),
                                   gfx9::DXGetErrorString(hr).c_str()),
                      "Resources\\RV3RenderTextureResource");
        // Stored before the image is loaded, so the early returns below leave a usable texture
        // behind.
        m_texture = gfx9::Ref<gfx9::BaseTexture>(texture.Detach());
        if (!GetName().empty()) {
            // The texture stays when the image does not load; the next Cache
            // goes on to the depth buffer without loading again.
            gfx9::Ref<gfx9::Surface> level;
            if (gfx9::FAILED(GetRenderTexture()->GetSurfaceLevel(0, level.Receive()))) return 0;
            if (gfx9::FAILED(gfx9::D3DXLoadSurfaceFromFileA(level.Get(), nullptr, nullptr, GetName().c_str(), nullptr,
                                                           gfx9::D3DX_FILTER_NONE, 0, nullptr)))
                return 0;
        }
    }
    // A depth format of 0 means that no depth surface is wanted, and the texture alone completes
    // the cache.
    if (m_depthStencil || m_depthStencilFormat == 0) return 1;

    RV3ProfileScope section("RV3RenderTextureResource::Cache", 58);
    // The true argument lets the device discard the depth content once another depth surface is
    // set, so nothing may rely on it from one pass to the next. Begin clears it each time.
    const gfx9::HRESULT hr =
        device->CreateDepthStencilSurface(m_width, m_height, static_cast<gfx9::D3DFORMAT>(m_depthStencilFormat),
                                          gfx9::D3DMULTISAMPLE_NONE, 0, true, m_depthStencil.Receive());
    if (gfx9::FAILED(hr))
        RV3_THROW(RV3Exception,
                  FormatString("Error creating depth stencil surface for render texture. (Width: %d, Height: %d, "
                               "Format: %d, Err: %s)",
                               static_cast<int>(m_width), static_cast<int>(m_height),
                               static_cast<int>(m_depthStencilFormat), gfx9::DXGetErrorString(hr).c_str()),
                  "Resources\\RV3RenderTextureResource");
    return 1;
}

int32_t RV3RenderTextureResource::Release() {
    m_texture.Reset();
    m_depthStencil.Reset();
    return 1;
}

// Every failure returns before the scene is opened, so call End only after a Begin that returned
// true.
bool RV3RenderTextureResource::Begin(uint32_t index) {
    RV3ProfileScope section("RV3RenderTextureResource::Begin", 87);
    gfx9::Device* device = RV3ResourceManager::CurrentDevice();
    if (Cache() != 1 || !device) return false;
    // A texture must not be sampled while it is being drawn into, so it is taken off the texture
    // stages first.
    if (RV3BoundStateCache* shaders = RV3ResourceManager::CurrentStateCache()) shaders->UnbindTexture(m_texture.Get());
    // Must come before SetRenderTarget, which resets the viewport to the full size of a new target
    // 0.
    device->GetViewport(&m_savedViewport);

    gfx9::Ref<gfx9::Surface> level;
    if (gfx9::FAILED(GetRenderTexture()->GetSurfaceLevel(0, level.Receive()))) return false;
    if (gfx9::FAILED(device->SetRenderTarget(index, level.Get()))) return false;
    // End has no parameter and picks its way of closing by this index.
    m_targetIndex = index;

    // Depth and stencil are cleared only when this object's own surface is bound, as Direct3D
    // fails a depth clear with none set. For a higher index the depth surface in use belongs to
    // target 0 and is left alone.
    if (m_depthStencil && index == 0) {
        device->SetDepthStencilSurface(m_depthStencil.Get());
        device->Clear(0, nullptr, gfx9::D3DCLEAR_TARGET | gfx9::D3DCLEAR_ZBUFFER | gfx9::D3DCLEAR_STENCIL,
                      m_clearColor, 1.0f, 0);
    } else {
        // A target of its own without depth draws with none: the depth surface another target
        // left bound may be smaller than this one, which confines (or, on some devices, spoils)
        // the drawing to its size.
        if (index == 0) device->SetDepthStencilSurface(nullptr);
        device->Clear(0, nullptr, gfx9::D3DCLEAR_TARGET, m_clearColor, 1.0f, 0);
    }
    // Only target 0 opens the scene, because scenes cannot nest. The record is told as well, so
    // that shader code knows one is open.
    if (index == 0) {
        const gfx9::D3DVIEWPORT9 viewport{0, 0, m_width, m_height, 0.0f, 1.0f};
        device->SetViewport(&viewport);
        device->BeginScene();
        if (RV3BoundStateCache* shaders = RV3ResourceManager::CurrentStateCache()) shaders->SetInScene(true);
    }
    return true;
}

// Undoes what Begin did for the noted index and returns 1 even without a device.
int32_t RV3RenderTextureResource::End() {
    gfx9::Device* device = RV3ResourceManager::CurrentDevice();
    if (device) {
        if (m_targetIndex == 0) {
            device->SetViewport(&m_savedViewport);
            device->EndScene();
            if (RV3BoundStateCache* shaders = RV3ResourceManager::CurrentStateCache()) shaders->SetInScene(false);
        } else {
            // Null detaches an additional target; Direct3D 9 does not accept it for target 0.
            device->SetRenderTarget(m_targetIndex, nullptr);
        }
    }
    m_targetIndex = 0;
    return 1;
}
