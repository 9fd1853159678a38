#pragma once
// A null 2D texture: its whole mip chain in memory.

#include "platform/gfx9/Gfx9.h"
#include "platform/gfx9/null/NullImageOwner.h"

namespace gfx9::null {

class NullTexture final : public Texture, public NullImageOwner {
public:
    NullTexture(NullDevice& device, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                D3DFORMAT format, D3DPOOL pool);

    uint32_t GetLevelCount() override { return store_.Image().Levels(); }
    HRESULT GetLevelDesc(uint32_t level, D3DSURFACE_DESC* desc) override;
    HRESULT GetSurfaceLevel(uint32_t level, Surface** surface) override;
    HRESULT LockRect(uint32_t level, D3DLOCKED_RECT* locked, const RECT* rect, uint32_t flags) override;
    HRESULT UnlockRect(uint32_t level) override;

    NullImageStore& Store() override { return store_; }

private:
    ~NullTexture() override = default;

    NullImageStore store_;
};

}  // namespace gfx9::null
