#pragma once
// A texture that is drawn into and then used like any other texture: the
// saved-game thumbnail and the world scene's off-screen passes. Begin makes
// it the render target and clears it, End restores what Begin changed. A
// target named after an image file starts with that image in level 0.

#include <cstdint>

#include "platform/gfx9/Gfx9.h"
#include "platform/gfx9/Gfx9Ref.h"
#include "rv3/resources/RV3TextureResource.h"

class RV3RenderTextureResource : public RV3TextureResource {
public:
    RV3RenderTextureResource() = default;

    // Creates the texture (loading the named image into it) and, with a
    // depth-stencil format, its private depth buffer when missing: 1; 0
    // without a device or when the image does not load. Raises RV3Exception
    // when the device refuses either object.
    int32_t Cache() override;
    // Drops the texture and the depth buffer: 1.
    int32_t Release() override;

    // Makes the texture render target `index` and clears it; with index 0
    // also its depth buffer, its viewport and an open device scene.
    bool Begin(uint32_t index);
    // Restores what Begin changed: 1.
    int32_t End();

    // What the resource manager's factory gives.
    void SetDescription(uint32_t width, uint32_t height, uint32_t format, uint32_t depthStencilFormat,
                        uint32_t levels);
    void SetClearColor(uint32_t argb) { m_clearColor = argb; }

    uint32_t GetWidth() const { return m_width; }
    uint32_t GetHeight() const { return m_height; }
    uint32_t GetFormat() const { return m_format; }
    uint32_t GetDepthStencilFormat() const { return m_depthStencilFormat; }
    uint32_t GetClearColor() const { return m_clearColor; }
    gfx9::Texture* GetRenderTexture() const { return static_cast<gfx9::Texture*>(m_texture.Get()); }

private:
    uint32_t                 m_width = 512;
    uint32_t                 m_height = 512;
    uint32_t                 m_format = gfx9::D3DFMT_A8R8G8B8;
    uint32_t                 m_levels = 0;
    uint32_t                 m_clearColor = 0xFFFFFFFF;
    gfx9::Ref<gfx9::Surface> m_depthStencil;
    uint32_t                 m_depthStencilFormat = 0;
    gfx9::D3DVIEWPORT9       m_savedViewport{};
    uint32_t                 m_targetIndex = 0;
};
