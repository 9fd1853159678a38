#pragma once
// A texture that the program writes (page textures, map layers, video
// frames): a device texture plus a system-memory copy that is locked,
// written and then copied to the device texture in one update per unlock.
// A name, when given, names an image file that both start out with, so the
// image survives the first partial write.

#include <cstdint>
#include <string>
#include <utility>

#include "platform/gfx9/Gfx9.h"
#include "platform/gfx9/Gfx9Ref.h"
#include "rv3/resources/RV3LockedSurface.h"
#include "rv3/resources/RV3TextureResource.h"

class RV3DynamicTextureResource : public RV3TextureResource {
public:
    // ", Width <w>, Height <h>, Levels <n>".
    std::string DescribeStats() const override;
    // Whether both the device texture and the system-memory copy exist.
    bool IsCached() const override;
    // Creates whichever of the two is missing; raises when the device
    // refuses one; 0 without a device.
    int32_t Cache() override;
    // Drops both textures.
    int32_t Release() override;

    // Locks a level of the system-memory copy, or a rectangle of it
    // (right and bottom exclusive), and describes it in out.
    bool LockRect(uint32_t level, RV3LockedSurface& out, uint32_t flags, const gfx9::RECT* rect);
    // Ends the lock and copies what was written to the device texture.
    bool UnlockRect(uint32_t level);
    // A drawing context on level 0 of the copy (this layer has none to give).
    bool GetDC(void*& context);
    // Hands the context back and copies the copy to the device texture.
    bool ReleaseDC(void* context);

    // Size, D3DFORMAT and mip levels of both textures, as the factory gives them.
    void SetDescription(uint32_t width, uint32_t height, uint32_t format, uint32_t levels);
    uint32_t GetWidth() const { return m_width; }
    uint32_t GetHeight() const { return m_height; }
    uint32_t GetFormat() const { return m_format; }
    uint32_t GetLevels() const { return m_levels; }
    // The system-memory copy, or null.
    gfx9::Texture* GetSource() const { return m_source.Get(); }

protected:
    // For kinds that make their own pair of textures (video): takes the
    // system-memory copy that device texture updates are made from.
    void AdoptSource(gfx9::Ref<gfx9::Texture> source) { m_source = std::move(source); }

private:
    // Loads the named image file into level 0 of each texture given (null: skipped).
    void LoadFileImage(gfx9::Texture* first, gfx9::Texture* second) const;
    // Copies the system-memory copy to the device texture when both exist.
    bool UpdateDeviceTexture() const;

    gfx9::Ref<gfx9::Texture> m_source;
    uint32_t                 m_width = 0;
    uint32_t                 m_height = 0;
    uint32_t                 m_format = 0;
    uint32_t                 m_levels = 0;
};
