/*
 * Gives a display a device that needs no window, and turns what was drawn on it into a file.
 * AttachOffscreenDevice comes first and reports its own failures; the other two only return null
 * or false and leave the message to the caller.
 */
#include "Offscreen.h"

#include <cstdio>
#include <filesystem>

#include "platform/fs/FileSystem.h"
#include "platform/gfx9/BackBufferPixels.h"
#include "rv3/app/RV3Display.h"

namespace gfxdemo {

using namespace gfx9;

namespace {

Ref<Device> MakeOffscreenDevice(Direct3D& d3d, unsigned width, unsigned height) {
    D3DPRESENT_PARAMETERS params{};
    params.BackBufferWidth = width;
    params.BackBufferHeight = height;
    params.BackBufferFormat = D3DFMT_A8R8G8B8;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.Windowed = true;
    // Gives the device a depth buffer, which RenderScene clears along with the colour.
    params.EnableAutoDepthStencil = true;
    params.AutoDepthStencilFormat = D3DFMT_D24S8;
    Ref<Device> device;
    if (FAILED(d3d.CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                &params, device.Receive())))
        return {};
    return device;
}

}  // namespace

Device* AttachOffscreenDevice(RV3Display& display, unsigned width, unsigned height) {
    if (display.Init() != 1 || !display.GetDirect3D()) {
        std::fprintf(stderr, "gfxdemo: no OpenGL\n");
        return nullptr;
    }
    Ref<Device> device = MakeOffscreenDevice(*display.GetDirect3D(), width, height);
    if (!device) {
        std::fprintf(stderr, "gfxdemo: no off-screen device\n");
        return nullptr;
    }
    device->AddRef();  // the display takes over one reference
    display.AttachDevice(device.Get());
    // The local Ref lets go on return, so the caller gets a borrowed pointer, kept alive by the
    // reference the display now holds.
    return device.Get();
}

std::unique_ptr<ImageBgra> BackBufferPixels(Device& device) { return ReadBackBufferPixels(device); }

bool WritePicture(const std::string& path, const std::vector<uint8_t>& bytes) {
    // A bare file name goes to the working folder, which is there already.
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // "out/scene.png" has the folder "out" made first, while "scene.png" has an empty parent and
    // skips this step.
    if (!folder.empty() && !plat::fs::Current().MakeFolder(folder.string())) return false;
    return plat::fs::WriteFileReplacing(plat::fs::Current(), path, std::string(bytes.begin(), bytes.end()));
}

}  // namespace gfxdemo
