#pragma once
// A null volume texture: slices of every mip level in memory.

#include "platform/gfx9/Gfx9.h"
#include "platform/gfx9/null/NullImageOwner.h"

namespace gfx9::null {

class NullVolumeTexture final : public VolumeTexture, public NullImageOwner {
public:
    NullVolumeTexture(NullDevice& device, uint32_t width, uint32_t height, uint32_t depth, uint32_t levels,
                      uint32_t usage, D3DFORMAT format, D3DPOOL pool);

    uint32_t GetLevelCount() override { return store_.Image().Levels(); }
    HRESULT GetLevelDesc(uint32_t level, D3DVOLUME_DESC* desc) override;
    HRESULT LockBox(uint32_t level, D3DLOCKED_BOX* locked, const D3DBOX* box, uint32_t flags) override;
    HRESULT UnlockBox(uint32_t level) override;

    NullImageStore& Store() override { return store_; }

private:
    ~NullVolumeTexture() override = default;

    NullImageStore store_;
};

}  // namespace gfx9::null
