/*
 * Creates 2D, cube and volume textures from fixture files in memory and checks size, level count,
 * format, pool and pixels. LockedBytes reads the raw bytes of a level and LevelPixels decodes
 * them, so a test can demand an exact copy of the file's data or compare colours. The main rule
 * under test is where a level comes from: copied from the file where the file holds that size,
 * otherwise resampled or filtered from the level above. Failing calls must return their code and
 * hand out no texture.
 */
#include "platform/gfx9/D3DXTexture.h"

#include <gtest/gtest.h>

#include <vector>

#include "ImageTestSupport.h"
#include "platform/gfx9/DdsReader.h"
#include "platform/gfx9/Gfx9Ref.h"
#include "platform/gfx9/ImagePixels.h"
#include "platform/gfx9/null/NullBackend.h"

namespace gfx9 {
namespace {

using imagetest::ColourNear;
using imagetest::ReadFixture;

// The bytes of one level of one face as a read-only lock shows them.
std::vector<uint8_t> LockedBytes(BaseTexture* texture, uint32_t face, uint32_t level) {
    // Takes a cube or a 2D texture. Whatever is not a cube is cast to Texture, so a volume must
    // not be passed. For a 2D texture the face is ignored.
    D3DSURFACE_DESC desc{};
    D3DLOCKED_RECT locked{};
    if (texture->GetType() == D3DRTYPE_CUBETEXTURE) {
        auto* cube = static_cast<CubeTexture*>(texture);
        cube->GetLevelDesc(level, &desc);
        EXPECT_EQ(cube->LockRect(static_cast<D3DCUBEMAP_FACES>(face), level, &locked, nullptr, D3DLOCK_READONLY),
                  D3D_OK);
    } else {
        auto* flat = static_cast<Texture*>(texture);
        flat->GetLevelDesc(level, &desc);
        EXPECT_EQ(flat->LockRect(level, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    }
    // The format must be one that FindFormatInfo knows, since the result is dereferenced without a
    // test for null.
    const FormatInfo& info = *FindFormatInfo(desc.Format);
    const auto* bits = static_cast<const uint8_t*>(locked.pBits);
    // The row count depends on the format, because a block-compressed level has one row for four
    // lines of pixels. A 6x10 DXT1 level is 2 blocks wide and 3 high: a pitch of 2 * 8 = 16 bytes
    // times 3 rows gives 48 bytes.
    std::vector<uint8_t> bytes(bits, bits + static_cast<std::size_t>(locked.Pitch) * FormatRowCount(info, desc.Height));
    if (texture->GetType() == D3DRTYPE_CUBETEXTURE)
        static_cast<CubeTexture*>(texture)->UnlockRect(static_cast<D3DCUBEMAP_FACES>(face), level);
    else
        static_cast<Texture*>(texture)->UnlockRect(level);
    return bytes;
}

// Decodes with the pitch computed from format and width, as LockedBytes does not return the locked
// one. This holds only while the device locks rows without padding; with padding, later rows would
// be read from the wrong place.
ImageBgra LevelPixels(BaseTexture* texture, uint32_t face, uint32_t level) {
    D3DSURFACE_DESC desc{};
    if (texture->GetType() == D3DRTYPE_CUBETEXTURE)
        static_cast<CubeTexture*>(texture)->GetLevelDesc(level, &desc);
    else
        static_cast<Texture*>(texture)->GetLevelDesc(level, &desc);
    const std::vector<uint8_t> bytes = LockedBytes(texture, face, level);
    ImageBgra pixels(desc.Width, desc.Height);
    DecodePixels(desc.Format, bytes.data(), FormatRowPitch(*FindFormatInfo(desc.Format), desc.Width), desc.Width,
                 desc.Height, pixels.Data());
    return pixels;
}

// Probe positions follow from the image's own size, so the check serves a texture of another size
// than the file. The expected colour is first reduced to what the format can store. A tolerance of
// 0 asks for exact colours.
void ExpectQuadrants(const ImageBgra& pixels, D3DFORMAT format, int tolerance) {
    for (const imagetest::Probe& p : imagetest::QuadrantProbes(pixels.Width(), pixels.Height())) {
        const D3DCOLOR expected =
            imagetest::AsFormatKeepsIt(imagetest::QuadrantColour(p.x, p.y, pixels.Width(), pixels.Height()), format);
        EXPECT_TRUE(ColourNear(pixels.At(p.x, p.y), expected, tolerance)) << "at " << p.x << "," << p.y;
    }
}

class D3DXTextureTest : public ::testing::Test {
protected:
    void SetUp() override { null::ResetSettings(); }
    void TearDown() override { null::ResetSettings(); }

    // A 2D texture of the fixture made with the D3DX defaults but for the
    // size, level count and format given.
    HRESULT Create(const std::vector<uint8_t>& file, uint32_t width, uint32_t height, uint32_t levels,
                   Ref<Texture>* texture, D3DFORMAT format = D3DFMT_UNKNOWN, uint32_t filter = D3DX_DEFAULT,
                   D3DCOLOR colorKey = 0) {
        // Usage is 0, the pool is managed, and no image info or palette is asked for. Passing 0 as
        // the level count asks for a whole chain down to 1x1.
        return D3DXCreateTextureFromFileInMemoryEx(device_.Get(), file.data(), static_cast<uint32_t>(file.size()),
                                                   width, height, levels, 0, format, D3DPOOL_MANAGED, filter,
                                                   D3DX_DEFAULT, colorKey, nullptr, nullptr, texture->Receive());
    }

    // Made before SetUp runs, so it is the reset in the previous test's TearDown that clears old
    // settings for its creation.
    Ref<Device> device_{null::CreateTestDevice()};
};

// Suite names start with "d3dx" so that the layer's tests run together by name.
using d3dx_texture = D3DXTextureTest;

TEST_F(d3dx_texture, ImageInfoReportsSizeLevelsFormatKindAndFileType) {
    struct Case {
        const char* file;
        D3DXIMAGE_INFO info;
    };
    // The numbers are width, height, depth and level count. A full chain from 64 has 7 levels (64,
    // 32, 16, 8, 4, 2, 1). The volume's count follows its largest side, 8, and so is 4 although it
    // is 4 deep. The PNG without alpha is reported as X8R8G8B8.
    const Case cases[] = {
        {"dxt5_64.dds", {64, 64, 1, 7, D3DFMT_DXT5, D3DRTYPE_TEXTURE, D3DXIFF_DDS}},
        {"l8_16.dds", {16, 16, 1, 1, D3DFMT_L8, D3DRTYPE_TEXTURE, D3DXIFF_DDS}},
        {"cube_8.dds", {8, 8, 1, 4, D3DFMT_A8R8G8B8, D3DRTYPE_CUBETEXTURE, D3DXIFF_DDS}},
        {"volume_8x8x4.dds", {8, 8, 4, 4, D3DFMT_A8R8G8B8, D3DRTYPE_VOLUMETEXTURE, D3DXIFF_DDS}},
        {"quadrants_rgb_64.png", {64, 64, 1, 1, D3DFMT_X8R8G8B8, D3DRTYPE_TEXTURE, D3DXIFF_PNG}},
        {"quadrants_rle_16.tga", {16, 16, 1, 1, D3DFMT_A8R8G8B8, D3DRTYPE_TEXTURE, D3DXIFF_TGA}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::vector<uint8_t> bytes = ReadFixture(c.file);
        D3DXIMAGE_INFO info{};
        ASSERT_EQ(D3DXGetImageInfoFromFileInMemory(bytes.data(), static_cast<uint32_t>(bytes.size()), &info), D3D_OK);
        EXPECT_EQ(info.Width, c.info.Width);
        EXPECT_EQ(info.Height, c.info.Height);
        EXPECT_EQ(info.Depth, c.info.Depth);
        EXPECT_EQ(info.MipLevels, c.info.MipLevels);
        EXPECT_EQ(info.Format, c.info.Format);
        EXPECT_EQ(info.ResourceType, c.info.ResourceType);
        EXPECT_EQ(info.ImageFileFormat, c.info.ImageFileFormat);
    }
    const char junk[] = "not an image";
    D3DXIMAGE_INFO info{};
    // The same bytes are passed twice. With a null info pointer the answer is D3DERR_INVALIDCALL,
    // so the wrong argument outranks the unreadable data.
    EXPECT_EQ(D3DXGetImageInfoFromFileInMemory(junk, sizeof junk, &info), D3DXERR_INVALIDDATA);
    EXPECT_EQ(D3DXGetImageInfoFromFileInMemory(junk, sizeof junk, nullptr), D3DERR_INVALIDCALL);
}

TEST_F(d3dx_texture, LevelsTheFileHoldsAtTheSizeAskedAreTakenExactly) {
    // At the file's size every level is the file's; at half size (a detail
    // reduction) the texture starts at the file's second level.
    struct Case {
        const char* file;
        uint32_t side, levels, firstFileLevel;
    };
    // A side of 16 is two halvings below 64: the texture takes file levels 2 to 6, which makes 5
    // levels.
    const Case cases[] = {
        {"dxt5_64.dds", 64, 7, 0}, {"dxt1_64.dds", 32, 6, 1},   {"dxt3_64.dds", 16, 5, 2},
        {"a8r8g8b8_64.dds", 64, 7, 0}, {"a8r8g8b8_64.dds", 32, 6, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " at " + std::to_string(c.side));
        const std::vector<uint8_t> file = ReadFixture(c.file);
        DdsInfo info;
        ASSERT_EQ(ReadDdsInfo(file.data(), file.size(), &info), D3D_OK);
        // The file is read separately here, which gives the expected bytes without going through
        // the texture.
        const MemImage fileLevels = ReadDdsPixels(file.data(), file.size(), info);
        Ref<Texture> texture;
        // A level count of 0 asks for every level, so the loop below compares the chain down to
        // 1x1.
        ASSERT_EQ(Create(file, c.side, c.side, 0, &texture), D3D_OK);
        ASSERT_EQ(texture->GetLevelCount(), c.levels);
        D3DSURFACE_DESC desc{};
        texture->GetLevelDesc(0, &desc);
        EXPECT_EQ(desc.Format, info.format);
        EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
        for (uint32_t level = 0; level < c.levels; ++level) {
            const uint8_t* expected = fileLevels.Data(0, c.firstFileLevel + level);
            // Comparing raw bytes is stricter than comparing colours: a level that was decoded and
            // compressed again could look the same and still differ here.
            EXPECT_EQ(LockedBytes(texture.Get(), 0, level),
                      std::vector<uint8_t>(expected, expected + fileLevels.LevelBytes(c.firstFileLevel + level)))
                << "level " << level;
        }
    }
}

TEST_F(d3dx_texture, MissingLevelsAreBoxFilteredFromTheLevelAbove) {
    Ref<Texture> texture;
    ASSERT_EQ(Create(ReadFixture("x8r8g8b8_16.dds"), 16, 16, 0, &texture), D3D_OK);
    ASSERT_EQ(texture->GetLevelCount(), 5u);
    // The 4x4 level's first pixel covers three red 2x2 means and the black
    // marker's: (3 * 255 + 0) / 4, rounded.
    EXPECT_EQ(LevelPixels(texture.Get(), 0, 2).At(0, 0), 0xFFBF0000u);
    // Pixel (1, 1) of the 8x8 level is the mean of pixels (2, 2) to (3, 3) of the file, all inside
    // the black marker. At the next level it is one pixel in four, which leaves 765 / 4 = 191.25,
    // rounded to 191 or 0xBF.
    EXPECT_EQ(LevelPixels(texture.Get(), 0, 1).At(1, 1), 0xFF000000u);
    EXPECT_EQ(LevelPixels(texture.Get(), 0, 1).At(6, 2), 0xFF00FF00u);

    // A block-compressed file without mips keeps its own top level.
    const std::vector<uint8_t> dxt = ReadFixture("dxt1_6x10.dds");
    Ref<Texture> odd;
    // D3DX_DEFAULT_NONPOW2 keeps 6x10, where D3DX_DEFAULT would round each side up to a power of
    // two.
    ASSERT_EQ(Create(dxt, D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT_NONPOW2, 0, &odd), D3D_OK);
    // The longer side decides the count: 10, 5, 2, 1 are four levels.
    EXPECT_EQ(odd->GetLevelCount(), 4u);
    // A DDS file starts with a 4-byte magic number and a 124-byte header, so the pixel data begins
    // at byte 128.
    EXPECT_EQ(LockedBytes(odd.Get(), 0, 0), std::vector<uint8_t>(dxt.begin() + 128, dxt.end()));
    // Halving 6 three times gives 0; a side never goes below 1.
    EXPECT_EQ(LevelPixels(odd.Get(), 0, 3).Width(), 1u);
}

TEST_F(d3dx_texture, ASizeTheFileDoesNotHoldIsResampled) {
    const std::vector<uint8_t> png = ReadFixture("quadrants_rgba_64.png");
    Ref<Texture> linear, point;
    // Neither 48 nor 40 is a halving of 64, so no level of the file could be used as it is.
    ASSERT_EQ(Create(png, 48, 40, 1, &linear), D3D_OK);
    ASSERT_EQ(Create(png, 48, 40, 1, &point, D3DFMT_UNKNOWN, D3DX_FILTER_POINT), D3D_OK);
    D3DSURFACE_DESC desc{};
    linear->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, 48u);
    EXPECT_EQ(desc.Height, 40u);
    EXPECT_EQ(linear->GetLevelCount(), 1u);
    // The probes must keep their exact colours under both filters; blending is looked for only at
    // the edge between quadrants.
    ExpectQuadrants(LevelPixels(linear.Get(), 0, 0), D3DFMT_A8R8G8B8, 0);
    ExpectQuadrants(LevelPixels(point.Get(), 0, 0), D3DFMT_A8R8G8B8, 0);
    // Across the red-green edge the linear filter blends, the point filter does not.
    const D3DCOLOR blended = LevelPixels(linear.Get(), 0, 0).At(24, 4);
    EXPECT_NE(blended, 0xFFFF0000u);
    EXPECT_NE(blended, 0xFF00FF00u);
    // Either colour passes, so the test does not fix which side of the edge the point filter
    // picks, only that it does not mix them.
    const D3DCOLOR picked = LevelPixels(point.Get(), 0, 0).At(24, 4);
    EXPECT_TRUE(picked == 0xFFFF0000u || picked == 0xFF00FF00u) << std::hex << picked;
}

// The short form takes no size, level count, format or pool, so this pins down its defaults. The
// side of 64 is already a power of two and stays as it is.
TEST_F(d3dx_texture, PlainCreationKeepsTheFilesSizeWithAWholeChain) {
    const std::vector<uint8_t> png = ReadFixture("quadrants_rgb_64.png");
    Ref<Texture> texture;
    ASSERT_EQ(D3DXCreateTextureFromFileInMemory(device_.Get(), png.data(), static_cast<uint32_t>(png.size()),
                                                texture.Receive()),
              D3D_OK);
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, 64u);
    EXPECT_EQ(desc.Height, 64u);
    EXPECT_EQ(desc.Format, D3DFMT_X8R8G8B8);
    EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
    EXPECT_EQ(texture->GetLevelCount(), 7u);
    ExpectQuadrants(LevelPixels(texture.Get(), 0, 0), D3DFMT_X8R8G8B8, 0);
}

TEST_F(d3dx_texture, AFormatAskedForConvertsThePixels) {
    const std::vector<uint8_t> png = ReadFixture("quadrants_rgba_64.png");
    // A tolerance of 8 leaves room for the rounding of narrow and compressed formats.
    // AsFormatKeepsIt already allows for what a format cannot store at all, such as colour in L8.
    for (D3DFORMAT format : {D3DFMT_R5G6B5, D3DFMT_A4R4G4B4, D3DFMT_DXT5, D3DFMT_L8}) {
        Ref<Texture> texture;
        ASSERT_EQ(Create(png, D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT_NONPOW2, 1, &texture, format), D3D_OK);
        D3DSURFACE_DESC desc{};
        texture->GetLevelDesc(0, &desc);
        EXPECT_EQ(desc.Format, format);
        SCOPED_TRACE(format);
        ExpectQuadrants(LevelPixels(texture.Get(), 0, 0), format, 8);
    }
    // A DDS file's 24-bit layout is made as X8R8G8B8, which devices offer.
    Ref<Texture> texture;
    ASSERT_EQ(Create(ReadFixture("r8g8b8_16.dds"), 16, 16, 1, &texture), D3D_OK);
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Format, D3DFMT_X8R8G8B8);
    ExpectQuadrants(LevelPixels(texture.Get(), 0, 0), D3DFMT_X8R8G8B8, 0);
}

TEST_F(d3dx_texture, ColourKeyTurnsItsColourTransparentBlack) {
    Ref<Texture> texture;
    // The key includes alpha, so opaque red is 0xFFFF0000. The source is DXT5 at its own size, yet
    // its blocks cannot simply be copied, because single pixels have to change.
    ASSERT_EQ(Create(ReadFixture("dxt5_64.dds"), 64, 64, 1, &texture, D3DFMT_UNKNOWN, D3DX_DEFAULT, 0xFFFF0000),
              D3D_OK);
    const ImageBgra pixels = LevelPixels(texture.Get(), 0, 0);
    // A red pixel of the upper left quadrant, clear of the black marker. Its alpha is cleared
    // along with its colour, while the green pixel below keeps both.
    EXPECT_EQ(pixels.At(24, 24), 0u);
    EXPECT_EQ(pixels.At(48, 16), 0xFF00FF00u);
}

TEST_F(d3dx_texture, CubeAndVolumeFilesMakeTheirKindsOfTexture) {
    const std::vector<uint8_t> cubeFile = ReadFixture("cube_8.dds");
    const std::vector<uint8_t> volumeFile = ReadFixture("volume_8x8x4.dds");
    const std::vector<uint8_t> png = ReadFixture("quadrants_rgb_64.png");
    // The order is that of D3DCUBEMAP_FACES: positive then negative X, Y and Z. Six different
    // colours make a swapped face visible.
    const D3DCOLOR faces[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFFFF00FF, 0xFF00FFFF};

    Ref<CubeTexture> cube;
    D3DXIMAGE_INFO info{};
    ASSERT_EQ(D3DXCreateCubeTextureFromFileInMemoryEx(device_.Get(), cubeFile.data(),
                                                      static_cast<uint32_t>(cubeFile.size()), 8, 0, 0,
                                                      D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                                      &info, nullptr, cube.Receive()),
              D3D_OK);
    EXPECT_EQ(info.ResourceType, D3DRTYPE_CUBETEXTURE);
    EXPECT_EQ(cube->GetLevelCount(), 4u);
    // Looks at the top level and at the 1x1 level of each face, so a chain built from the wrong
    // face would be noticed.
    for (uint32_t face = 0; face < 6; ++face) {
        EXPECT_EQ(LevelPixels(cube.Get(), face, 0).At(3, 3), faces[face]) << face;
        EXPECT_EQ(LevelPixels(cube.Get(), face, 3).At(0, 0), faces[face]) << face;
    }

    Ref<VolumeTexture> volume;
    ASSERT_EQ(D3DXCreateVolumeTextureFromFileInMemoryEx(device_.Get(), volumeFile.data(),
                                                        static_cast<uint32_t>(volumeFile.size()), 4, 4, D3DX_DEFAULT,
                                                        0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                                        D3DX_DEFAULT, 0, nullptr, nullptr, volume.Receive()),
              D3D_OK);
    D3DVOLUME_DESC desc{};
    volume->GetLevelDesc(0, &desc);
    // Half the file's width and height, and so half its depth: its level 1.
    EXPECT_EQ(desc.Width, 4u);
    EXPECT_EQ(desc.Depth, 2u);
    // The chain is 4x4x2, 2x2x1, 1x1x1; depth stays at 1 once it is reached.
    EXPECT_EQ(volume->GetLevelCount(), 3u);
    D3DLOCKED_BOX box{};
    ASSERT_EQ(volume->LockBox(0, &box, nullptr, D3DLOCK_READONLY), D3D_OK);
    // SlicePitch is the distance in bytes from one slice to the next. The pixel lies in memory as
    // B, G, R, A, hence the indices from 3 down to 0. Red and green are (0 + 255) / 2, rounded to
    // 128 or 0x80, while blue stays at 255. It is read before UnlockBox ends the pointer's life.
    const auto* second = static_cast<const uint8_t*>(box.pBits) + box.SlicePitch;
    EXPECT_EQ(D3DCOLOR_ARGB(second[3], second[2], second[1], second[0]), 0xFF8080FFu);  // mean of blue and white
    volume->UnlockBox(0);

    // A 2D file makes a volume one slice deep; a 2D texture takes a cube's
    // first face and a volume's first slice; a cube needs a cube file.
    Ref<VolumeTexture> flatVolume;
    // A width, height and depth of 0 take the size from the file.
    EXPECT_EQ(D3DXCreateVolumeTextureFromFileInMemoryEx(device_.Get(), png.data(), static_cast<uint32_t>(png.size()),
                                                        0, 0, 0, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                                        D3DX_DEFAULT, 0, nullptr, nullptr, flatVolume.Receive()),
              D3D_OK);
    flatVolume->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Depth, 1u);
    Ref<Texture> fromCube, fromVolume;
    ASSERT_EQ(Create(cubeFile, 8, 8, 1, &fromCube), D3D_OK);
    EXPECT_EQ(LevelPixels(fromCube.Get(), 0, 0).At(1, 1), faces[0]);
    ASSERT_EQ(Create(volumeFile, 8, 8, 1, &fromVolume), D3D_OK);
    EXPECT_EQ(LevelPixels(fromVolume.Get(), 0, 0).At(1, 1), 0xFFFF0000u);
    Ref<CubeTexture> cubeFromPng;
    EXPECT_EQ(D3DXCreateCubeTextureFromFileInMemoryEx(device_.Get(), png.data(), static_cast<uint32_t>(png.size()), 0,
                                                      0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                                      D3DX_DEFAULT, 0, nullptr, nullptr, cubeFromPng.Receive()),
              D3DXERR_INVALIDDATA);
    // The loader does not stretch a flat image over six faces; it fails and leaves the reference
    // empty.
    EXPECT_FALSE(cubeFromPng);
}

TEST_F(d3dx_texture, FailuresAnswerTheirCodeAndLeaveNoTexture) {
    const std::vector<uint8_t> png = ReadFixture("quadrants_rgb_64.png");
    const std::vector<uint8_t> junk(100, 0x42);
    const auto size = static_cast<uint32_t>(png.size());
    // The size is kept apart from the bytes, so a case can claim none of them or only half without
    // needing another file.
    struct Case {
        const char* name;
        Device* device;
        const std::vector<uint8_t>* data;
        uint32_t size, width, filter;
        D3DFORMAT format;
        HRESULT expected;
    };
    Device* device = device_.Get();
    // Apart from the one thing its name tells, a case passes valid arguments, so the code can be
    // traced to that cause. Filter 9 is outside the D3DX filters, which run from 1 to 5.
    const Case cases[] = {
        {"no device", nullptr, &png, size, 64, D3DX_DEFAULT, D3DFMT_UNKNOWN, D3DERR_INVALIDCALL},
        {"no bytes", device, &png, 0, 64, D3DX_DEFAULT, D3DFMT_UNKNOWN, D3DERR_INVALIDCALL},
        {"no image", device, &junk, 100, 64, D3DX_DEFAULT, D3DFMT_UNKNOWN, D3DXERR_INVALIDDATA},
        {"image cut short", device, &png, size / 2, 64, D3DX_DEFAULT, D3DFMT_UNKNOWN, D3DXERR_INVALIDDATA},
        {"no such filter", device, &png, size, 64, 9, D3DFMT_UNKNOWN, D3DERR_INVALIDCALL},
        {"depth format", device, &png, size, 64, D3DX_DEFAULT, D3DFMT_D16, D3DERR_INVALIDCALL},
        {"larger than the device takes", device, &png, size, 9000, D3DX_DEFAULT, D3DFMT_UNKNOWN,
         D3DERR_INVALIDCALL},
    };
    for (const Case& c : cases) {
        Texture* texture = nullptr;
        EXPECT_EQ(D3DXCreateTextureFromFileInMemoryEx(c.device, c.data->data(), c.size, c.width, 64, 1, 0, c.format,
                                                      D3DPOOL_MANAGED, c.filter, D3DX_DEFAULT, 0, nullptr, nullptr,
                                                      &texture),
                  c.expected)
            << c.name;
        EXPECT_EQ(texture, nullptr) << c.name;
    }
    EXPECT_EQ(D3DXCreateTextureFromFileInMemory(device, png.data(), size, nullptr), D3DERR_INVALIDCALL);

    // A failing device call is passed on; a texture made before a failing
    // lock is released, not handed out.
    null::FailNext("CreateTexture", D3DERR_OUTOFVIDEOMEMORY);
    Ref<Texture> texture;
    EXPECT_EQ(Create(png, 64, 64, 1, &texture), D3DERR_OUTOFVIDEOMEMORY);
    // The failure planned before was used up by the previous call, so this one gets past
    // CreateTexture and fails at the lock, when a texture already exists.
    null::FailNext("LockRect", D3DERR_DEVICELOST);
    EXPECT_EQ(Create(png, 64, 64, 1, &texture), D3DERR_DEVICELOST);
    EXPECT_FALSE(texture);
}

}  // namespace
}  // namespace gfx9
