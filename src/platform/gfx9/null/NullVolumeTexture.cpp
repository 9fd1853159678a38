#include "platform/gfx9/null/NullVolumeTexture.h"

#include "platform/gfx9/CallArgs.h"
#include "platform/gfx9/null/NullDevice.h"

namespace gfx9::null {

NullVolumeTexture::NullVolumeTexture(NullDevice& device, uint32_t width, uint32_t height, uint32_t depth,
                                     uint32_t levels, uint32_t usage, D3DFORMAT format, D3DPOOL pool)
    : store_(device, this, device.NewLabel("vol"), pool == D3DPOOL_DEFAULT,
             MemImage(format, width, height, depth, levels, 1), pool, usage) {}

HRESULT NullVolumeTexture::GetLevelDesc(uint32_t level, D3DVOLUME_DESC* desc) {
    if (!desc || level >= GetLevelCount()) return D3DERR_INVALIDCALL;
    const MemImage& image = store_.Image();
    *desc = D3DVOLUME_DESC{image.Format(), D3DRTYPE_VOLUME,   store_.Usage(),    store_.Pool(),
                           image.Width(level), image.Height(level), image.Depth(level)};
    return D3D_OK;
}

HRESULT NullVolumeTexture::LockBox(uint32_t level, D3DLOCKED_BOX* locked, const D3DBOX* box, uint32_t flags) {
    const auto callArgs = [&] {
        return std::vector<std::string>{args::Num(level), args::BoxText(box), args::LockFlags(flags)};
    };
    return store_.Lock(store_.Link(), "LockBox", callArgs, 0, level, box, flags, locked);
}

HRESULT NullVolumeTexture::UnlockBox(uint32_t level) {
    const auto callArgs = [&] { return std::vector<std::string>{args::Num(level)}; };
    return store_.Unlock(store_.Link(), "UnlockBox", callArgs, 0, level);
}

}  // namespace gfx9::null
