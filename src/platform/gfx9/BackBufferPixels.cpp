/*
 * Copies the first back buffer of swap chain 0 into a new image by locking it read-only and
 * decoding its rows; a failed step gives null.
 */
#include "platform/gfx9/BackBufferPixels.h"

#include "platform/gfx9/Gfx9Ref.h"
#include "platform/gfx9/ImagePixels.h"

namespace gfx9 {

std::unique_ptr<ImageBgra> ReadBackBufferPixels(Device& device) {
    Ref<SwapChain> chain;
    Ref<Surface> backBuffer;
    if (FAILED(device.GetSwapChain(0, chain.Receive())) ||
        FAILED(chain->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, backBuffer.Receive())))
        return nullptr;
    D3DSURFACE_DESC desc{};
    backBuffer->GetDesc(&desc);
    auto image = std::make_unique<ImageBgra>(desc.Width, desc.Height);
    D3DLOCKED_RECT locked{};
    if (FAILED(backBuffer->LockRect(&locked, nullptr, D3DLOCK_READONLY)) || !locked.pBits) return nullptr;
    // The pitch is passed beside the width because a locked row may be longer than its pixels.
    DecodePixels(desc.Format, static_cast<const uint8_t*>(locked.pBits), static_cast<uint32_t>(locked.Pitch),
                 desc.Width, desc.Height, image->Data());
    backBuffer->UnlockRect();
    return image;
}

}  // namespace gfx9
