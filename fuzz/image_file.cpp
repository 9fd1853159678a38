// An image file (DDS, TGA or PNG, told apart by its bytes) loaded as the
// engine loads textures and surfaces through the resource manager, and as a
// cube or volume texture when the file says it holds one, on the 16 x 16
// null device.

#include <string>

#include "FuzzEngine.h"
#include "FuzzTargets.h"
#include "platform/gfx9/D3DXTexture.h"
#include "platform/gfx9/Gfx9Ref.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/resources/RV3ResourceManager.h"
#include "rv3/resources/RV3SurfaceResource.h"
#include "rv3/resources/RV3TextureResource.h"

namespace {

// The same file as kFile, spelled with the backslash that the resource manager is asked with;
// change the two together, or the loads look for a file that was never put there.
constexpr char kName[] = "textures\\fuzz.img";
constexpr char kFile[] = "textures/fuzz.img";

// Each load has its own try block, so a texture refused with RV3Exception doesn't keep the surface
// load from running. Any other exception escapes and ends the run. A null result is skipped;
// otherwise the reference handed out is given back at once.
void LoadAsResources(RV3ResourceManager& resources) {
    try {
        if (RV3TextureResource* texture = resources.GetTexture(kName, 0)) texture->DecRef();
    } catch (const RV3Exception&) {
    }
    try {
        if (RV3SurfaceResource* surface =
                resources.GetSurface(kName, 16, 16, gfx9::D3DFMT_A8R8G8B8, 0))
            surface->DecRef();
    } catch (const RV3Exception&) {
    }
}

// Works on the raw bytes, not through the resource manager. The type read from the image's header
// picks the loader, so a plain 2D image matches neither branch and is left to LoadAsResources.
void LoadAsCubeOrVolume(gfx9::Device* device, const uint8_t* data, uint32_t size) {
    gfx9::D3DXIMAGE_INFO info{};
    if (gfx9::FAILED(gfx9::D3DXGetImageInfoFromFileInMemory(data, size, &info))) return;
    using gfx9::D3DX_DEFAULT;
    if (info.ResourceType == gfx9::D3DRTYPE_CUBETEXTURE) {
        gfx9::Ref<gfx9::CubeTexture> cube;
        // Size and format are left to the file. The result is ignored, since refusing a damaged
        // image is a valid outcome.
        gfx9::D3DXCreateCubeTextureFromFileInMemoryEx(device, data, size, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                                      gfx9::D3DFMT_UNKNOWN, gfx9::D3DPOOL_MANAGED, D3DX_DEFAULT,
                                                      D3DX_DEFAULT, 0, nullptr, nullptr, cube.Receive());
    } else if (info.ResourceType == gfx9::D3DRTYPE_VOLUMETEXTURE) {
        gfx9::Ref<gfx9::VolumeTexture> volume;
        gfx9::D3DXCreateVolumeTextureFromFileInMemoryEx(device, data, size, D3DX_DEFAULT, D3DX_DEFAULT,
                                                        D3DX_DEFAULT, D3DX_DEFAULT, 0, gfx9::D3DFMT_UNKNOWN,
                                                        gfx9::D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                                        nullptr, nullptr, volume.Receive());
    }
}

}  // namespace

int FuzzImageFile(const uint8_t* data, std::size_t size) {
    fuzz::Session session;
    // Must come before LoadAsResources, which finds the bytes only by name. Even an empty input is
    // stored and tried.
    session.PutFile(kFile, std::string(reinterpret_cast<const char*>(data), size));
    LoadAsResources(session.Resources());
    LoadAsCubeOrVolume(RV3ResourceManager::CurrentDevice(), data, static_cast<uint32_t>(size));
    return 0;
}

#ifdef KESTRION_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) { return FuzzImageFile(data, size); }
#endif
