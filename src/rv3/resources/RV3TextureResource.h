#pragma once
// A texture read from an image file (2D, cube or volume, in any format the
// D3DX functions read), found by file name through the resource manager's
// texture cache. Its hint, when it has one, decides the mip levels, the size
// reduction at lower texture detail and the settings that must be on before
// it loads. A texture whose file is missing or does not load is marked
// failed and not tried again until it is released, so that a draw that asks
// for it every frame does not raise every frame.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/gfx9/Gfx9.h"
#include "platform/gfx9/Gfx9Ref.h"
#include "rv3/resources/RV3Resource.h"
#include "rv3/resources/RV3TextureHint.h"

class RV3TextureResource : public RV3Resource {
public:
    RV3TextureResource();
    // Deletes the hint.
    ~RV3TextureResource() override;

    // Whether the texture exists.
    bool IsCached() const override;
    // Loads the named file unless loaded, nameless, held back by its hint's
    // settings (all answer 1) or failed before (0). Raises when the file is
    // missing or the texture cannot be made; 0 without a device.
    int32_t Cache() override;
    // Drops the texture and forgets an earlier failure.
    int32_t Release() override;

    // Creates the texture from a whole image file in memory; displayName
    // names it in messages. False without a device.
    bool LoadImageA(const uint8_t* data, uint32_t size, const std::string& displayName);

    // The 2D, cube or volume texture, or null.
    gfx9::BaseTexture* GetTexture() const { return m_texture.Get(); }
    RV3TextureHint* GetHint() const { return m_hint.get(); }
    void SetHint(std::unique_ptr<RV3TextureHint> hint) { m_hint = std::move(hint); }
    // Size of the image as its file stores it (0 before the first load).
    uint32_t GetImageWidth() const { return m_imageWidth; }
    uint32_t GetImageHeight() const { return m_imageHeight; }
    // Whether the last load failed.
    bool HasFailed() const { return m_failed; }

protected:
    // The size to create the texture at, from the image's size.
    void ChooseSize(uint32_t& width, uint32_t& height) const;

    gfx9::Ref<gfx9::BaseTexture>    m_texture;
    std::unique_ptr<RV3TextureHint> m_hint;
    bool                            m_failed = false;

private:
    uint32_t m_imageWidth = 0;
    uint32_t m_imageHeight = 0;
};
