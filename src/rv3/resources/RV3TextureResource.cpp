/*
 * Turns an image file into a 2D, volume or cube texture and remembers failed loads. Cache settles
 * the cases that need no loading, reads the file and passes its bytes to LoadImageA, which reads
 * the image facts, has ChooseSize adjust the size and calls CreateFromFile. m_failed is set before
 * an error is raised, so later Cache calls answer 0 quietly until Release clears it.
 */
#include "rv3/resources/RV3TextureResource.h"

#include <cstdio>
#include <memory>

#include "platform/gfx9/D3DXTexture.h"
#include "platform/gfx9/ErrorString.h"
#include "rv3/core/RV3Profiler.h"
#include "rv3/resources/RV3BoundStateCache.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/resources/RV3ResourceFile.h"
#include "rv3/resources/RV3ResourceManager.h"

namespace {

// Doubles from 1 until value is reached: 300 gives 512, 256 stays 256 and 0 gives 1. The loop
// stops at 0x80000000, because one more shift would wrap to 0 and it would never end.
uint32_t RoundUpToPowerOfTwo(uint32_t value) {
    uint32_t power = 1;
    while (power < value && power < 0x80000000u) power <<= 1;
    return power;
}

// Creates a texture of the file's own kind at the chosen size and levels.
gfx9::HRESULT CreateFromFile(gfx9::Device* device, const gfx9::D3DXIMAGE_INFO& info, const uint8_t* data,
                             uint32_t size, uint32_t width, uint32_t height, uint32_t levels, gfx9::D3DPOOL pool,
                             gfx9::Ref<gfx9::BaseTexture>& out) {
    using namespace gfx9;
    // Stands for a resource type the switch does not handle, so the caller sees a failure and not
    // success with an empty texture.
    HRESULT hr = D3DERR_NOTAVAILABLE;
    switch (info.ResourceType) {
        case D3DRTYPE_TEXTURE: {
            Ref<Texture> texture;
            hr = D3DXCreateTextureFromFileInMemoryEx(device, data, size, width, height, levels, 0, D3DFMT_UNKNOWN, pool,
                                                     D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr,
                                                     texture.Receive());
            // Detach gives up the local reference without releasing it, and the base-type Ref
            // takes it over.
            out = Ref<BaseTexture>(texture.Detach());
            break;
        }
        case D3DRTYPE_VOLUMETEXTURE: {
            Ref<VolumeTexture> texture;
            // Depth is left to D3DX, so the chosen size affects only the width and height of a
            // volume.
            hr = D3DXCreateVolumeTextureFromFileInMemoryEx(device, data, size, width, height, D3DX_DEFAULT, levels, 0,
                                                           D3DFMT_UNKNOWN, pool, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr,
                                                           nullptr, texture.Receive());
            out = Ref<BaseTexture>(texture.Detach());
            break;
        }
        case D3DRTYPE_CUBETEXTURE: {
            Ref<CubeTexture> texture;
            // Cube faces are square, so width alone sets the edge length and height is not used.
            hr = D3DXCreateCubeTextureFromFileInMemoryEx(device, data, size, width, levels, 0, D3DFMT_UNKNOWN, pool,
                                                         D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr,
                                                         texture.Receive());
            out = Ref<BaseTexture>(texture.Detach());
            break;
        }
        default:
            break;
    }
    if (FAILED(hr)) out.Reset();
    return hr;
}

}  // namespace

RV3TextureResource::RV3TextureResource() = default;

RV3TextureResource::~RV3TextureResource() = default;

bool RV3TextureResource::IsCached() const { return static_cast<bool>(m_texture); }

int32_t RV3TextureResource::Cache() {
    if (m_texture || GetName().empty()) return 1;
    if (m_failed) return 0;
    // Answers 1 with no texture loaded, so callers still have to check GetTexture for null. The
    // settings are read again on each call, and a later Cache loads the file once they are all on.
    if (m_hint && !m_hint->RequirementsMet()) return 1;
    if (!RV3ResourceManager::CurrentFileManager()) return 0;

    RV3ProfileScope section("RV3TextureResource::Cache", __LINE__);
    RV3Profiler::Instance().TagSection(GetName());
    // Held by pointer so that the file outlives the inner scope, which limits the ReadingFile
    // section to opening it.
    std::unique_ptr<RV3ResourceFile> opened;
    {
        RV3ProfileScope reading("ReadingFile", __LINE__);
        opened = std::make_unique<RV3ResourceFile>(GetName());
    }
    const RV3ResourceFile& file = *opened;
    if (!file.IsOpen()) {
        m_failed = true;
        RV3_THROW(RV3Exception, FormatString("Texture file not found: %s", GetName().c_str()),
                  "Resources\\RV3BasicResources");
    }
    std::printf("Loading Texture: %s\n", GetName().c_str());
    return LoadImageA(file.Data(), file.Size(), GetName()) ? 1 : 0;
}

int32_t RV3TextureResource::Release() {
    m_texture.Reset();
    m_failed = false;
    return 1;
}

bool RV3TextureResource::LoadImageA(const uint8_t* data, uint32_t size, const std::string& displayName) {
    gfx9::Device* device = RV3ResourceManager::CurrentDevice();
    if (!device) return false;
    RV3ProfileScope section("RV3TextureResource::LoadImageA", __LINE__);

    gfx9::D3DXIMAGE_INFO info{};
    if (gfx9::FAILED(gfx9::D3DXGetImageInfoFromFileInMemory(data, size, &info))) {
        // Bytes whose facts cannot be read get one plain attempt, with the
        // file's own size and levels; its failure is only reported.
        gfx9::Ref<gfx9::Texture> plain;
        if (gfx9::FAILED(gfx9::D3DXCreateTextureFromFileInMemory(device, data, size, plain.Receive()))) {
            m_failed = true;
            return false;
        }
        m_texture = gfx9::Ref<gfx9::BaseTexture>(plain.Detach());
        return true;
    }

    m_imageWidth = info.Width;
    m_imageHeight = info.Height;
    uint32_t width = info.Width;
    uint32_t height = info.Height;
    ChooseSize(width, height);
    // D3DX takes 0 as a full mip chain and 1 as the top level alone. A texture without a hint gets
    // one level, although a hint's own default is a full chain.
    const uint32_t levels = (m_hint && m_hint->useMipMaps) ? 0 : 1;

    const gfx9::HRESULT hr = CreateFromFile(device, info, data, size, width, height, levels,
                                            static_cast<gfx9::D3DPOOL>(GetPool()), m_texture);
    if (gfx9::FAILED(hr)) {
        m_failed = true;
        RV3_THROW(RV3Exception,
                  FormatString("Error creating texture from file. (File: %s, Width: %d, Height: %d, Err: %s)",
                               displayName.c_str(), static_cast<int>(width), static_cast<int>(height),
                               gfx9::DXGetErrorString(hr).c_str()),
                  "Resources\\RV3BasicResources");
    }
    return true;
}

void RV3TextureResource::ChooseSize(uint32_t& width, uint32_t& height) const {
    const RV3ResourceManager* manager = RV3ResourceManager::Instance();
    const float detailScale = manager ? manager->GetTextureDetailScale() : 1.0f;
    if (m_hint && width != 0 && height != 0 && detailScale < 1.0f) {
        // With divisor 4, a 1024 x 512 image is created at 256 x 128. At a detail scale of 1 or
        // more the hint's divisor is not consulted.
        const uint32_t divisor = m_hint->Divisor(detailScale);
        width /= divisor;
        height /= divisor;
        return;
    }
    const RV3BoundStateCache* shaders = RV3ResourceManager::CurrentStateCache();
    // Without a state cache there are no device capabilities to ask, so the image's size stands.
    if (!shaders) return;
    const uint32_t caps = shaders->GetDeviceCaps().TextureCaps;
    // Sizes are rounded only for devices that insist on powers of two; the conditional flag means
    // other sizes are accepted within limits. Where rounding applies, 300 x 200 becomes 512 x 256.
    if ((caps & gfx9::D3DPTEXTURECAPS_POW2) && !(caps & gfx9::D3DPTEXTURECAPS_NONPOW2CONDITIONAL)) {
        width = RoundUpToPowerOfTwo(width);
        height = RoundUpToPowerOfTwo(height);
    }
}
