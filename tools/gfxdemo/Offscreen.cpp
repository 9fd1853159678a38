#include "Offscreen.h"

namespace gfxdemo {

using namespace gfx9;

Ref<Device> MakeOffscreenDevice(Direct3D& d3d, unsigned width, unsigned height) {
    D3DPRESENT_PARAMETERS params{};
    params.BackBufferWidth = width;
    params.BackBufferHeight = height;
    params.BackBufferFormat = D3DFMT_A8R8G8B8;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.Windowed = true;
    params.EnableAutoDepthStencil = true;
    params.AutoDepthStencilFormat = D3DFMT_D24S8;
    Ref<Device> device;
    if (FAILED(d3d.CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                &params, device.Receive())))
        return {};
    return device;
}

std::unique_ptr<ImageBgra> BackBufferPixels(Device& device) {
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
    DecodePixels(desc.Format, static_cast<const uint8_t*>(locked.pBits), static_cast<uint32_t>(locked.Pitch),
                 desc.Width, desc.Height, image->Data());
    backBuffer->UnlockRect();
    return image;
}

}  // namespace gfxdemo
