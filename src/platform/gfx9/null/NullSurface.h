#pragma once
// A null surface: either a standalone image (back buffer, depth-stencil or
// off-screen plain surface) or a view of one level of one face of a texture,
// which keeps the texture alive and locks through it.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/gfx9/Gfx9.h"
#include "platform/gfx9/Gfx9Ref.h"
#include "platform/gfx9/null/NullImageStore.h"

namespace gfx9::null {

class NullSurface final : public Surface {
public:
    // A standalone surface labelled after `kind` ("surf", "backbuffer" ...).
    NullSurface(NullDevice& device, const std::string& kind, D3DFORMAT format, uint32_t width, uint32_t height,
                D3DPOOL pool, uint32_t usage, bool blocksReset);
    // A view of `level` of `face` of the texture `container` owning `store`.
    NullSurface(Unknown* container, NullImageStore& store, uint32_t face, uint32_t level);

    HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, uint32_t flags) override;
    HRESULT UnlockRect() override;
    HRESULT GetDC(void** context) override;
    HRESULT ReleaseDC(void* context) override;

    // The texture this surface shows a level of, or null.
    Unknown* Container() const { return container_.Get(); }
    NullImageStore& Store() { return *store_; }
    uint32_t Face() const { return face_; }
    uint32_t Level() const { return level_; }
    uint32_t Width() const { return store_->Image().Width(level_); }
    uint32_t Height() const { return store_->Image().Height(level_); }
    D3DFORMAT Format() const { return store_->Image().Format(); }
    // What the surface's calls are logged under.
    const NullObjectLink& Link() const;

private:
    ~NullSurface() override = default;

    std::unique_ptr<NullImageStore> own_;
    std::unique_ptr<NullObjectLink> viewLink_;
    NullImageStore* store_;
    Held<Unknown> container_;
    uint32_t face_ = 0;
    uint32_t level_ = 0;
};

}  // namespace gfx9::null
