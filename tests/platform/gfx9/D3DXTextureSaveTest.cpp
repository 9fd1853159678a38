/*
 * Saves textures to memory as PNG, decodes the result and compares size, format and pixels with
 * what the texture held. Textures come from fixture files through the D3DX loaders, or from a
 * render target that is cleared first. Only the top level is expected in the file, and of a cube
 * or volume only the first face or slice. The null backend's settings are reset around each test,
 * because one test plans a device failure that must not reach another.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "ImageTestSupport.h"
#include "platform/gfx9/D3DXBuffer.h"
#include "platform/gfx9/D3DXTexture.h"
#include "platform/gfx9/Gfx9Ref.h"
#include "platform/gfx9/ImageFile.h"
#include "platform/gfx9/null/NullBackend.h"

namespace gfx9 {
namespace {

using imagetest::ReadFixture;

// The device is a member, so it is made before SetUp runs. A setting left behind by an earlier
// test would still be in force at that moment, which is why the reset in TearDown matters as much
// as the one in SetUp.
class D3DXSaveTextureTest : public ::testing::Test {
protected:
    void SetUp() override { null::ResetSettings(); }
    void TearDown() override { null::ResetSettings(); }

    // Saves as PNG and decodes the bytes again.
    static std::optional<ImageFile> SaveAndRead(BaseTexture* texture) {
        Ref<D3DXBuffer> png;
        EXPECT_EQ(D3DXSaveTextureToFileInMemory(png.Receive(), D3DXIFF_PNG, texture, nullptr), D3D_OK);
        std::optional<ImageFile> image;
        // Without this return, a failed save would go on to dereference a null buffer.
        if (!png) return image;
        const auto* bytes = static_cast<const uint8_t*>(png->GetBufferPointer());
        EXPECT_EQ(ImageFile::Decode(bytes, png->GetBufferSize(), &image), D3D_OK);
        if (image) {
            EXPECT_EQ(image->Info().ImageFileFormat, D3DXIFF_PNG);
        }
        return image;
    }

    // Kind appears in no parameter and must be named by the caller, while Create is deduced from
    // the lambda. The file bytes live only until this function returns, so create has to finish
    // with them during the call.
    template <class Kind, class Create>
    Ref<Kind> Load(const char* fixture, Create create) {
        const std::vector<uint8_t> file = ReadFixture(fixture);
        Ref<Kind> texture;
        EXPECT_EQ(create(file, texture.Receive()), D3D_OK) << fixture;
        return texture;
    }

    Ref<Texture> Load2D(const char* fixture) {
        return Load<Texture>(fixture, [this](const std::vector<uint8_t>& file, Texture** out) {
            return D3DXCreateTextureFromFileInMemory(device_.Get(), file.data(), static_cast<uint32_t>(file.size()),
                                                     out);
        });
    }

    Ref<Device> device_{null::CreateTestDevice()};
};

// Suite names start with "d3dx" so that the layer's tests run together by name.
using d3dx_save_texture = D3DXSaveTextureTest;

// The PNG's format shows whether alpha was written: DXT5 has alpha and reads back as A8R8G8B8,
// while R5G6B5 has none and reads back as X8R8G8B8.
TEST_F(d3dx_save_texture, PngHoldsLevelZeroWithAlphaOnlyWhereTheFormatHasIt) {
    struct Case {
        const char* fixture;
        D3DFORMAT savedAs;  // what the PNG reads back as: RGBA or RGB
    };
    for (const Case& c : {Case{"quadrants_rgba_64.png", D3DFMT_A8R8G8B8}, Case{"dxt5_64.dds", D3DFMT_A8R8G8B8},
                          Case{"x8r8g8b8_16.dds", D3DFMT_X8R8G8B8}, Case{"r5g6b5_16.dds", D3DFMT_X8R8G8B8}}) {
        SCOPED_TRACE(c.fixture);
        Ref<Texture> texture = Load2D(c.fixture);
        const std::optional<ImageFile> saved = SaveAndRead(texture.Get());
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->Info().Format, c.savedAs);
        D3DSURFACE_DESC desc{};
        texture->GetLevelDesc(0, &desc);
        EXPECT_EQ(saved->Info().Width, desc.Width);
        const ImageBgra pixels = saved->DecodeLevel(0, 0, 1);
        for (const imagetest::Probe& p : imagetest::QuadrantProbes(desc.Width, desc.Height)) {
            // The expected colour is first reduced to what the saved format can keep, then
            // compared without tolerance, as PNG is lossless.
            const D3DCOLOR expected =
                imagetest::AsFormatKeepsIt(imagetest::QuadrantColour(p.x, p.y, desc.Width, desc.Height), c.savedAs);
            EXPECT_EQ(pixels.At(p.x, p.y), expected) << "at " << p.x << "," << p.y;
        }
    }
}

// In Direct3D 9 a render target texture in the default pool cannot be locked like one loaded from
// a file, so its pixels have to be fetched in another way.
TEST_F(d3dx_save_texture, RenderTargetSavesWhatWasDrawnIntoIt) {
    // The saved-game thumbnail: a render target is cleared (drawn), then saved.
    Ref<Texture> target;
    ASSERT_EQ(device_->CreateTexture(8, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                     target.Receive()),
              D3D_OK);
    Ref<Surface> level, backBuffer;
    ASSERT_EQ(target->GetSurfaceLevel(0, level.Receive()), D3D_OK);
    ASSERT_EQ(device_->SetRenderTarget(0, level.Get()), D3D_OK);
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF336699, 1.0f, 0), D3D_OK);
    Ref<SwapChain> chain;
    ASSERT_EQ(device_->GetSwapChain(0, chain.Receive()), D3D_OK);
    ASSERT_EQ(chain->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, backBuffer.Receive()), D3D_OK);
    // The back buffer becomes the target again before the save, so the texture is no longer bound
    // for drawing when it is read.
    ASSERT_EQ(device_->SetRenderTarget(0, backBuffer.Get()), D3D_OK);

    const std::optional<ImageFile> saved = SaveAndRead(target.Get());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->Info().Width, 8u);
    EXPECT_EQ(saved->Info().Height, 4u);
    // The last column and row of the 8x4 image, so a save that cut either side short would fail
    // here.
    EXPECT_EQ(saved->DecodeLevel(0, 0, 1).At(7, 3), 0xFF336699u);
}

TEST_F(d3dx_save_texture, CubeSavesItsFirstFaceAndVolumeItsFirstSlice) {
    Ref<CubeTexture> cube = Load<CubeTexture>("cube_8.dds", [this](const std::vector<uint8_t>& file, CubeTexture** out) {
        return D3DXCreateCubeTextureFromFileInMemoryEx(device_.Get(), file.data(), static_cast<uint32_t>(file.size()),
                                                       D3DX_DEFAULT, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                                                       D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, out);
    });
    Ref<VolumeTexture> volume =
        Load<VolumeTexture>("volume_8x8x4.dds", [this](const std::vector<uint8_t>& file, VolumeTexture** out) {
            return D3DXCreateVolumeTextureFromFileInMemoryEx(
                device_.Get(), file.data(), static_cast<uint32_t>(file.size()), D3DX_DEFAULT, D3DX_DEFAULT,
                D3DX_DEFAULT, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr,
                out);
        });
    // The casts give both pointers one type, which the braced list needs. Red is the colour of the
    // cube's first face and of the volume's first slice, and other faces and slices differ, so a
    // wrong choice would show.
    for (BaseTexture* texture : {static_cast<BaseTexture*>(cube.Get()), static_cast<BaseTexture*>(volume.Get())}) {
        const std::optional<ImageFile> saved = SaveAndRead(texture);
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->Info().Width, 8u);
        EXPECT_EQ(saved->DecodeLevel(0, 0, 1).At(5, 5), 0xFFFF0000u);
    }
}

// The type, the texture and the output pointer are each made wrong in turn while the others stay
// valid. The buffer starts as null, so the checks show that none was handed out.
TEST_F(d3dx_save_texture, RefusesOtherFileTypesAndMissingArguments) {
    Ref<Texture> texture = Load2D("quadrants_rgb_64.png");
    D3DXBuffer* buffer = nullptr;
    EXPECT_EQ(D3DXSaveTextureToFileInMemory(&buffer, D3DXIFF_DDS, texture.Get(), nullptr), E_NOTIMPL);
    EXPECT_EQ(D3DXSaveTextureToFileInMemory(&buffer, D3DXIFF_PNG, nullptr, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(D3DXSaveTextureToFileInMemory(nullptr, D3DXIFF_PNG, texture.Get(), nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(buffer, nullptr);

    // Loading a texture locks it too, so the failure is planned only after Load2D; planned
    // earlier, it would hit the load and not the save.
    null::FailNext("LockRect", D3DERR_DEVICELOST);
    EXPECT_EQ(D3DXSaveTextureToFileInMemory(&buffer, D3DXIFF_PNG, texture.Get(), nullptr), D3DERR_DEVICELOST);
    EXPECT_EQ(buffer, nullptr);
}

}  // namespace
}  // namespace gfx9
