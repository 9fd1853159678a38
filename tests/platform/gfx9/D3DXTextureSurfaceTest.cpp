/*
 * Loads image files into surfaces with D3DXLoadSurfaceFromFileInMemory and
 * D3DXLoadSurfaceFromFileA, and checks which pixels change and to what. A surface is first filled
 * with a known colour, then loaded, then read back through a lock and decoded to BGRA, so the same
 * comparisons serve different formats. The cases cover scaling, conversion, source and target
 * rectangles, block-compressed surfaces and refusals. A refused load must leave the fill colour in
 * place.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ImageTestSupport.h"
#include "platform/gfx9/D3DXTexture.h"
#include "platform/gfx9/Gfx9Ref.h"
#include "platform/gfx9/ImagePixels.h"
#include "platform/gfx9/null/NullBackend.h"

namespace gfx9 {
namespace {

using imagetest::ReadFixture;

class D3DXLoadSurfaceTest : public ::testing::Test {
protected:
    void SetUp() override { null::ResetSettings(); }
    void TearDown() override { null::ResetSettings(); }

    // The default fill is a colour the expected image pixels never have, so a pixel that still
    // shows it was not written by the load.
    Ref<Surface> Offscreen(uint32_t width, uint32_t height, D3DFORMAT format, D3DCOLOR fill = 0xFF123456) {
        Ref<Surface> surface;
        EXPECT_EQ(device_->CreateOffscreenPlainSurface(width, height, format, D3DPOOL_SYSTEMMEM, surface.Receive()),
                  D3D_OK);
        Fill(surface.Get(), fill);
        return surface;
    }

    static void Fill(Surface* surface, D3DCOLOR colour) {
        D3DSURFACE_DESC desc{};
        surface->GetDesc(&desc);
        ImageBgra pixels(desc.Width, desc.Height);
        // Writes the lowest byte first, which gives B, G, R, A in memory: 0xFF123456 becomes 56,
        // 34, 12, FF.
        for (uint32_t i = 0; i < desc.Width * desc.Height; ++i)
            for (uint32_t c = 0; c < 4; ++c) pixels.Data()[4 * i + c] = static_cast<uint8_t>(colour >> (8 * c));
        D3DLOCKED_RECT locked{};
        // ASSERT works here because Fill returns nothing, but it leaves only Fill; the test that
        // called it carries on.
        ASSERT_EQ(surface->LockRect(&locked, nullptr, 0), D3D_OK);
        // Rows are placed by the locked pitch, which may be larger than the width times the pixel
        // size.
        EncodePixels(desc.Format, pixels.Data(), desc.Width, desc.Height, static_cast<uint8_t*>(locked.pBits),
                     static_cast<uint32_t>(locked.Pitch));
        surface->UnlockRect();
    }

    // The counterpart of Fill: it decodes the surface's own format into BGRA. The pixels are
    // copied out before the unlock, since the locked pointer is not valid after it.
    static ImageBgra Pixels(Surface* surface) {
        D3DSURFACE_DESC desc{};
        surface->GetDesc(&desc);
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        ImageBgra pixels(desc.Width, desc.Height);
        DecodePixels(desc.Format, static_cast<const uint8_t*>(locked.pBits), static_cast<uint32_t>(locked.Pitch),
                     desc.Width, desc.Height, pixels.Data());
        surface->UnlockRect();
        return pixels;
    }

    // Passes no palette, and a colour key of 0, which in D3DX means that no colour is made
    // transparent.
    static HRESULT Load(Surface* surface, const std::vector<uint8_t>& file, uint32_t filter,
                        const RECT* destRect = nullptr, const RECT* srcRect = nullptr,
                        D3DXIMAGE_INFO* info = nullptr) {
        return D3DXLoadSurfaceFromFileInMemory(surface, nullptr, destRect, file.data(),
                                               static_cast<uint32_t>(file.size()), srcRect, filter, 0, info);
    }

    Ref<Device> device_{null::CreateTestDevice()};
};

// Suite names start with "d3dx" so that the layer's tests run together by name.
using d3dx_load_surface = D3DXLoadSurfaceTest;

TEST_F(d3dx_load_surface, WholeFileFillsTheWholeSurfaceScaledAndConverted) {
    const std::vector<uint8_t> png = ReadFixture("quadrants_rgba_64.png");
    struct Case {
        uint32_t side;
        D3DFORMAT format;
        uint32_t filter;
    };
    // D3DX_FILTER_NONE does not scale, so its case uses the file's own side of 64; the other cases
    // halve or double the image.
    for (const Case& c : {Case{32, D3DFMT_A8R8G8B8, D3DX_FILTER_LINEAR}, Case{32, D3DFMT_R5G6B5, D3DX_DEFAULT},
                          Case{64, D3DFMT_A4R4G4B4, D3DX_FILTER_NONE}, Case{128, D3DFMT_X8R8G8B8, D3DX_FILTER_BOX}}) {
        SCOPED_TRACE(c.side);
        Ref<Surface> surface = Offscreen(c.side, c.side, c.format);
        D3DXIMAGE_INFO info{};
        ASSERT_EQ(Load(surface.Get(), png, c.filter, nullptr, nullptr, &info), D3D_OK);
        // The info describes the file, so it stays at 64 whatever the side of the surface.
        EXPECT_EQ(info.Width, 64u);
        EXPECT_EQ(info.ImageFileFormat, D3DXIFF_PNG);
        const ImageBgra pixels = Pixels(surface.Get());
        for (const imagetest::Probe& p : imagetest::QuadrantProbes(c.side, c.side)) {
            const D3DCOLOR expected =
                imagetest::AsFormatKeepsIt(imagetest::QuadrantColour(p.x, p.y, c.side, c.side), c.format);
            EXPECT_TRUE(imagetest::ColourNear(pixels.At(p.x, p.y), expected, 8)) << "at " << p.x << "," << p.y;
        }
    }
}

TEST_F(d3dx_load_surface, WithoutAFilterTheImageLandsAtTheCornerAndTheRestTurnsTransparentBlack) {
    const std::vector<uint8_t> tga = ReadFixture("quadrants_top_16.tga");
    // The 16x16 image covers columns and rows 0 to 15, so (15, 15) is its last pixel and (16, 0)
    // the first one beside it. Pixels outside lose the fill colour and become 0.
    Ref<Surface> large = Offscreen(24, 20, D3DFMT_A8R8G8B8);
    ASSERT_EQ(Load(large.Get(), tga, D3DX_FILTER_NONE), D3D_OK);
    const ImageBgra pixels = Pixels(large.Get());
    EXPECT_EQ(pixels.At(3, 3), 0xFF000000u);
    EXPECT_EQ(pixels.At(6, 6), 0xFFFF0000u);
    EXPECT_EQ(pixels.At(15, 15), 0xFFFFFFFFu);
    EXPECT_EQ(pixels.At(16, 0), 0u);
    EXPECT_EQ(pixels.At(23, 19), 0u);

    // A smaller surface cuts the image off and does not shrink it: (7, 7) shows the image's own
    // red at that place. Halving would have put the white lower right corner there.
    Ref<Surface> small = Offscreen(8, 8, D3DFMT_A8R8G8B8);
    ASSERT_EQ(Load(small.Get(), tga, D3DX_FILTER_NONE), D3D_OK);
    EXPECT_EQ(Pixels(small.Get()).At(3, 3), 0xFF000000u);
    EXPECT_EQ(Pixels(small.Get()).At(7, 7), 0xFFFF0000u);
}

TEST_F(d3dx_load_surface, RectanglesChooseWhatIsReadAndWhereItGoes) {
    const std::vector<uint8_t> png = ReadFixture("quadrants_rgba_64.png");
    Ref<Surface> surface = Offscreen(16, 16, D3DFMT_X8R8G8B8);
    // Right and bottom edges are exclusive: the target covers columns 4 to 11 and rows 6 to 9. A
    // source of 32x32 is thus squeezed into 8x4.
    const RECT greenQuadrant{32, 0, 64, 32}, target{4, 6, 12, 10};
    ASSERT_EQ(Load(surface.Get(), png, D3DX_FILTER_LINEAR, &target, &greenQuadrant), D3D_OK);
    const ImageBgra pixels = Pixels(surface.Get());
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 16; ++x) {
            const bool inside = x >= 4 && x < 12 && y >= 6 && y < 10;
            // Exact green up to the target's edges shows that the linear filter reads nothing
            // outside the source rectangle. With a target rectangle, pixels around it keep the
            // fill colour and are not cleared.
            EXPECT_EQ(pixels.At(x, y), inside ? 0xFF00FF00u : 0xFF123456u) << x << "," << y;
        }
}

// DXT1 stores blocks of 4x4 pixels, so writing part of a block means decoding it, changing some
// pixels and encoding it again.
TEST_F(d3dx_load_surface, PartBlocksOfACompressedSurfaceKeepTheirOtherPixels) {
    Ref<Texture> texture;
    ASSERT_EQ(device_->CreateTexture(16, 16, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, texture.Receive()), D3D_OK);
    Ref<Surface> level;
    ASSERT_EQ(texture->GetSurfaceLevel(0, level.Receive()), D3D_OK);
    ASSERT_EQ(Load(level.Get(), ReadFixture("quadrants_top_16.tga"), D3DX_FILTER_NONE), D3D_OK);
    // Green into (2, 2)-(6, 6): four blocks are touched, none wholly.
    const RECT green{32, 0, 64, 32}, target{2, 2, 6, 6};
    ASSERT_EQ(Load(level.Get(), ReadFixture("quadrants_rgba_64.png"), D3DX_FILTER_POINT, &target, &green), D3D_OK);
    const ImageBgra pixels = Pixels(level.Get());
    // These 64 pixels are the four touched blocks. The image's black marker at (3, 3) lies inside
    // the target and is painted over, so red is expected everywhere else. A block then holds only
    // red and green, which its two end colours store exactly.
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x) {
            const bool inside = x >= 2 && x < 6 && y >= 2 && y < 6;
            EXPECT_EQ(pixels.At(x, y), inside ? 0xFF00FF00u : 0xFFFF0000u) << x << "," << y;
        }
    // White in a block the target does not touch.
    EXPECT_EQ(pixels.At(12, 12), 0xFFFFFFFFu);
}

TEST_F(d3dx_load_surface, RefusesWhatItCannotLoad) {
    const std::vector<uint8_t> png = ReadFixture("quadrants_rgba_64.png");
    const std::vector<uint8_t> junk(64, 0x17);
    Ref<Surface> surface = Offscreen(16, 16, D3DFMT_A8R8G8B8);
    Ref<Surface> depth;
    ASSERT_EQ(device_->CreateDepthStencilSurface(16, 16, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, true, depth.Receive()),
              D3D_OK);
    // Each rectangle breaks one rule: right edge 17 on a surface 16 wide, left equal to right, a
    // negative left edge, and right edge 65 in an image 64 wide.
    const RECT outside{8, 8, 17, 12}, empty{4, 4, 4, 8}, negative{-1, 0, 4, 4}, pastImage{0, 0, 65, 10};
    struct Case {
        const char* name;
        Surface* surface;
        const std::vector<uint8_t>* file;
        uint32_t filter;
        const RECT* destRect;
        const RECT* srcRect;
        HRESULT expected;
    };
    const Case cases[] = {
        {"no surface", nullptr, &png, D3DX_DEFAULT, nullptr, nullptr, D3DERR_INVALIDCALL},
        {"depth surface", depth.Get(), &png, D3DX_DEFAULT, nullptr, nullptr, D3DERR_INVALIDCALL},
        {"no such filter", surface.Get(), &png, 0, nullptr, nullptr, D3DERR_INVALIDCALL},
        {"target outside the surface", surface.Get(), &png, D3DX_DEFAULT, &outside, nullptr, D3DERR_INVALIDCALL},
        {"empty target", surface.Get(), &png, D3DX_DEFAULT, &empty, nullptr, D3DERR_INVALIDCALL},
        {"negative target", surface.Get(), &png, D3DX_DEFAULT, &negative, nullptr, D3DERR_INVALIDCALL},
        {"source past the image", surface.Get(), &png, D3DX_DEFAULT, nullptr, &pastImage, D3DERR_INVALIDCALL},
        {"no image", surface.Get(), &junk, D3DX_DEFAULT, nullptr, nullptr, D3DXERR_INVALIDDATA},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Load(c.surface, *c.file, c.filter, c.destRect, c.srcRect), c.expected) << c.name;
        // The cases share one surface, so a load that wrote before failing would show here. The
        // rectangle that leaves the surface starts at (8, 8), so even a clipped load would change
        // this pixel.
        EXPECT_EQ(Pixels(surface.Get()).At(8, 8), 0xFF123456u) << c.name << " changed the surface";
    }
}

TEST_F(d3dx_load_surface, ByNameReadsTheDiskFileWhateverItsSeparatorsAndCase) {
    Ref<Surface> surface = Offscreen(16, 16, D3DFMT_A8R8G8B8);
    // Backslashes and mixed case stand only in the part after the data directory, which is used as
    // the build gives it.
    const std::string name = std::string(KESTRION_TEST_DATA_DIR) + "\\IMAGES\\Quadrants_Top_16.TGA";
    D3DXIMAGE_INFO info{};
    ASSERT_EQ(D3DXLoadSurfaceFromFileA(surface.Get(), nullptr, nullptr, name.c_str(), nullptr, D3DX_FILTER_NONE, 0,
                                       &info),
              D3D_OK);
    EXPECT_EQ(info.ImageFileFormat, D3DXIFF_TGA);
    EXPECT_EQ(Pixels(surface.Get()).At(3, 3), 0xFF000000u);
    EXPECT_EQ(Pixels(surface.Get()).At(12, 4), 0xFF00FF00u);

    // A name that matches no file and a null name have different codes, so a caller can tell a
    // missing file from a wrong call.
    const std::string missing = std::string(KESTRION_TEST_DATA_DIR) + "/images/no_such_file.png";
    EXPECT_EQ(D3DXLoadSurfaceFromFileA(surface.Get(), nullptr, nullptr, missing.c_str(), nullptr, D3DX_FILTER_NONE,
                                       0, nullptr),
              D3DERR_NOTFOUND);
    EXPECT_EQ(D3DXLoadSurfaceFromFileA(surface.Get(), nullptr, nullptr, nullptr, nullptr, D3DX_FILTER_NONE, 0,
                                       nullptr),
              D3DERR_INVALIDCALL);
}

}  // namespace
}  // namespace gfx9
