/*
 * Declares a cube texture that keeps its pixels in a NullImageStore and shows that store through
 * NullImageOwner, so the device can copy between textures without knowing their kind.
 */
#pragma once
// A null cube texture: six faces, each with its mip chain, in memory.

#include "platform/gfx9/Gfx9.h"
#include "platform/gfx9/null/NullImageOwner.h"

namespace gfx9::null {

class NullCubeTexture final : public CubeTexture, public NullImageOwner {
public:
    NullCubeTexture(NullDevice& device, uint32_t edge, uint32_t levels, uint32_t usage, D3DFORMAT format,
                    D3DPOOL pool);

    uint32_t GetLevelCount() override { return store_.Image().Levels(); }
    HRESULT GetLevelDesc(uint32_t level, D3DSURFACE_DESC* desc) override;
    HRESULT GetCubeMapSurface(D3DCUBEMAP_FACES face, uint32_t level, Surface** surface) override;
    HRESULT LockRect(D3DCUBEMAP_FACES face, uint32_t level, D3DLOCKED_RECT* locked, const RECT* rect,
                     uint32_t flags) override;
    HRESULT UnlockRect(D3DCUBEMAP_FACES face, uint32_t level) override;

    NullImageStore& Store() override { return store_; }

private:
    // Private, so that a texture ends through its reference count and not through a direct delete
    // or a local variable.
    ~NullCubeTexture() override = default;

    NullImageStore store_;
};

}  // namespace gfx9::null
