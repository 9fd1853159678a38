/*
 * Checks that DDS bytes become first a description and then pixel storage. The order is fixed,
 * because the pixel read takes the description that the header read filled in. Tests of good files
 * mostly use one helper that runs both steps, then decode single levels to 32-bit colours and
 * compare them. Input comes from fixture files or from headers built in memory, whose fields are
 * changed before the bytes are made. The last test feeds damaged headers and short data, and
 * compares the reason text as well as the error code.
 */
#include "platform/gfx9/DdsReader.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ImageTestSupport.h"
#include "platform/gfx9/ImagePixels.h"

namespace gfx9 {
namespace {

using imagetest::ColourNear;
using imagetest::DdsFile;
using imagetest::DdsHeader;

// The pixels are optional so that a Read can exist before info is filled in; ReadAll fills both,
// in that order.
struct Read {
    DdsInfo info;
    std::optional<MemImage> pixels;
};

Read ReadAll(const std::vector<uint8_t>& bytes) {
    Read read;
    // An ASSERT would not compile in a function that returns a value, so a failure is only
    // recorded here and does not end the test.
    EXPECT_EQ(ReadDdsInfo(bytes.data(), bytes.size(), &read.info), D3D_OK);
    read.pixels.emplace(ReadDdsPixels(bytes.data(), bytes.size(), read.info));
    return read;
}

TEST(gfx9_dds, ReadsEveryFixtureFormatWithItsShapeAndPicture) {
    struct Case {
        const char* file;
        D3DFORMAT format;
        uint32_t width, height, levels;
    };
    // A full chain from 64 down to 1 has 7 levels (64, 32, 16, 8, 4, 2, 1); the 16x16 files hold
    // the top level alone.
    const Case cases[] = {
        {"dxt1_64.dds", D3DFMT_DXT1, 64, 64, 7},          {"dxt3_64.dds", D3DFMT_DXT3, 64, 64, 7},
        {"dxt5_64.dds", D3DFMT_DXT5, 64, 64, 7},          {"a8r8g8b8_64.dds", D3DFMT_A8R8G8B8, 64, 64, 7},
        {"x8r8g8b8_16.dds", D3DFMT_X8R8G8B8, 16, 16, 1},  {"r8g8b8_16.dds", D3DFMT_R8G8B8, 16, 16, 1},
        {"r5g6b5_16.dds", D3DFMT_R5G6B5, 16, 16, 1},      {"a1r5g5b5_16.dds", D3DFMT_A1R5G5B5, 16, 16, 1},
        {"x1r5g5b5_16.dds", D3DFMT_X1R5G5B5, 16, 16, 1},  {"a4r4g4b4_16.dds", D3DFMT_A4R4G4B4, 16, 16, 1},
        {"l8_16.dds", D3DFMT_L8, 16, 16, 1},              {"a8l8_16.dds", D3DFMT_A8L8, 16, 16, 1},
        {"a8_16.dds", D3DFMT_A8, 16, 16, 1},
    };
    for (const Case& c : cases) {
        // Puts the file name into every failure message below, including those raised inside
        // ReadAll.
        SCOPED_TRACE(c.file);
        const Read read = ReadAll(imagetest::ReadFixture(c.file));
        EXPECT_EQ(read.info.format, c.format);
        EXPECT_EQ(read.info.type, D3DRTYPE_TEXTURE);
        EXPECT_EQ(read.info.width, c.width);
        EXPECT_EQ(read.info.height, c.height);
        EXPECT_EQ(read.info.depth, 1u);
        EXPECT_EQ(read.info.levels, c.levels);
        ASSERT_EQ(read.pixels->Levels(), c.levels);
        // The numbers after the image are the face, the level and how many slices to decode.
        const ImageBgra top = DecodeLevel(*read.pixels, 0, 0, 1);
        for (const imagetest::Probe& p : imagetest::QuadrantProbes(c.width, c.height)) {
            // All files show the same quadrant picture, so the reference colour is first reduced
            // to what the format can store; A8, for one, has no colour to compare.
            const D3DCOLOR expected =
                imagetest::AsFormatKeepsIt(imagetest::QuadrantColour(p.x, p.y, c.width, c.height), c.format);
            EXPECT_TRUE(ColourNear(top.At(p.x, p.y), expected, 8)) << "at " << p.x << "," << p.y;
        }
    }
}

TEST(gfx9_dds, DxtLevelWhoseSidesAreNoMultipleOfFourKeepsPartBlocks) {
    const Read read = ReadAll(imagetest::ReadFixture("dxt1_6x10.dds"));
    ASSERT_EQ(read.info.width, 6u);
    ASSERT_EQ(read.info.height, 10u);
    // A DXT1 block covers 4x4 texels in 8 bytes, and sides round up: (6 + 3) / 4 = 2 blocks make a
    // row of 16 bytes, and (10 + 3) / 4 = 3 such rows make 48.
    EXPECT_EQ(read.pixels->RowPitch(0), 16u);  // two blocks across
    EXPECT_EQ(read.pixels->LevelBytes(0), 48u);  // three block rows
    const ImageBgra pixels = DecodeLevel(*read.pixels, 0, 0, 1);
    // Every texel is compared exactly, among them columns 4 and 5 and rows 8 and 9, whose blocks
    // lie only partly inside the image.
    for (uint32_t y = 0; y < 10; ++y)
        for (uint32_t x = 0; x < 6; ++x)
            EXPECT_EQ(pixels.At(x, y), imagetest::BlockPictureColour(x, y, 6)) << x << "," << y;
}

TEST(gfx9_dds, KnownBytesDecodeToKnownColours) {
    // One 2x1 level per case: the first pixel's bytes, then the second's.
    struct Case {
        const char* name;
        // These go into the header as they stand: a mask is 0 where the layout has no such
        // channel, and luminance uses the red mask.
        uint32_t flags, bits, red, green, blue, alpha;
        std::vector<uint8_t> data;
        D3DCOLOR first, second;
    };
    // Pixels are little endian: in A4R4G4B4 the bytes 0F F8 form 0xF80F, so alpha is F, red 8,
    // green 0 and blue F, and repeating each digit gives 0xFF8800FF. Without an alpha mask the
    // alpha reads as 0xFF whatever the spare bits hold, luminance fills all three colour channels,
    // and A8 leaves them 0.
    const Case cases[] = {
        {"A8R8G8B8", 0x41, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, {0x11, 0x22, 0x33, 0x44, 0, 0, 0xFF, 0x80},
         0x44332211, 0x80FF0000},
        {"X8R8G8B8", 0x40, 32, 0xFF0000, 0xFF00, 0xFF, 0, {0x11, 0x22, 0x33, 0x00, 0, 0, 0, 0}, 0xFF332211,
         0xFF000000},
        {"R8G8B8", 0x40, 24, 0xFF0000, 0xFF00, 0xFF, 0, {0x11, 0x22, 0x33, 0xFF, 0, 0}, 0xFF332211, 0xFF0000FF},
        {"R5G6B5", 0x40, 16, 0xF800, 0x7E0, 0x1F, 0, {0x00, 0xF8, 0xE0, 0x07}, 0xFFFF0000, 0xFF00FF00},
        {"A1R5G5B5", 0x41, 16, 0x7C00, 0x3E0, 0x1F, 0x8000, {0x00, 0x7C, 0x1F, 0x80}, 0x00FF0000, 0xFF0000FF},
        {"X1R5G5B5", 0x40, 16, 0x7C00, 0x3E0, 0x1F, 0, {0x00, 0x7C, 0xE0, 0x03}, 0xFFFF0000, 0xFF00FF00},
        {"A4R4G4B4", 0x41, 16, 0xF00, 0xF0, 0xF, 0xF000, {0x0F, 0xF8, 0xF0, 0x00}, 0xFF8800FF, 0x0000FF00},
        {"X4R4G4B4", 0x40, 16, 0xF00, 0xF0, 0xF, 0, {0x00, 0x0F, 0x0F, 0x00}, 0xFFFF0000, 0xFF0000FF},
        {"R3G3B2", 0x40, 8, 0xE0, 0x1C, 0x3, 0, {0xE0, 0x1F}, 0xFFFF0000, 0xFF00FFFF},
        {"L8", 0x20000, 8, 0xFF, 0, 0, 0, {0x40, 0xFF}, 0xFF404040, 0xFFFFFFFF},
        {"A8L8", 0x20001, 16, 0xFF, 0, 0, 0xFF00, {0x40, 0x80, 0xFF, 0x00}, 0x80404040, 0x00FFFFFF},
        {"A8", 0x2, 8, 0, 0, 0, 0xFF, {0x80, 0xFF}, 0x80000000, 0xFF000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DdsHeader h;
        h.width = 2, h.height = 1;
        // A default header describes an 8x8 DXT1 texture, so the four-character code must be
        // cleared for the masks to describe the pixels.
        h.pfFlags = c.flags, h.fourCC = 0, h.bits = c.bits;
        h.red = c.red, h.green = c.green, h.blue = c.blue, h.alpha = c.alpha;
        // Asking for 0 data bytes gives the header alone, so the bytes appended next are the
        // pixels.
        std::vector<uint8_t> bytes = DdsFile(h, 0);
        bytes.insert(bytes.end(), c.data.begin(), c.data.end());
        const Read read = ReadAll(bytes);
        const ImageBgra pixels = DecodeLevel(*read.pixels, 0, 0, 1);
        EXPECT_EQ(pixels.At(0, 0), c.first);
        EXPECT_EQ(pixels.At(1, 0), c.second);
    }
}

TEST(gfx9_dds, CubeMapFacesComeInFileOrderWithTheirMipLevels) {
    const Read read = ReadAll(imagetest::ReadFixture("cube_8.dds"));
    EXPECT_EQ(read.info.type, D3DRTYPE_CUBETEXTURE);
    EXPECT_EQ(read.info.faces, 6u);
    EXPECT_EQ(read.info.levels, 4u);
    // One plain colour per face, so a face read from the wrong offset shows up as another face's
    // colour.
    const D3DCOLOR faces[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFFFF00FF, 0xFF00FFFF};
    // A DDS file stores the whole mip chain of one face before the next face, so one wrong level
    // size would shift all later faces. Checking level 0 and the last of the levels 8, 4, 2 and 1
    // covers both ends of each chain.
    for (uint32_t face = 0; face < 6; ++face)
        for (uint32_t level : {0u, 3u}) {
            const ImageBgra pixels = DecodeLevel(*read.pixels, face, level, 1);
            EXPECT_EQ(pixels.At(0, 0), faces[face]) << "face " << face << " level " << level;
        }
}

TEST(gfx9_dds, VolumeSlicesHalveWithTheirMipLevels) {
    const Read read = ReadAll(imagetest::ReadFixture("volume_8x8x4.dds"));
    EXPECT_EQ(read.info.type, D3DRTYPE_VOLUMETEXTURE);
    EXPECT_EQ(read.info.depth, 4u);
    // The chain runs until all three sides are 1: 8x8x4, 4x4x2, 2x2x1, 1x1x1. Depth reaches 1
    // first and stays there.
    ASSERT_EQ(read.info.levels, 4u);
    const ImageBgra top = DecodeLevel(*read.pixels, 0, 0, 4);
    const D3DCOLOR slices[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    for (uint32_t z = 0; z < 4; ++z) EXPECT_EQ(top.At(7, 7, z), slices[z]) << z;
    // Level 1 is 4x4x2: slice 0 averages red and green.
    EXPECT_EQ(read.pixels->Depth(1), 2u);
    // Half of 255 is 127.5, held as 0x80 in red and green. The average is already stored in the
    // file; the reader has to find it behind all four slices of level 0.
    EXPECT_EQ(DecodeLevel(*read.pixels, 0, 1, 2).At(0, 0, 0), 0xFF808000u);
}

TEST(gfx9_dds, CubeMapWithMissingFacesReadsThemAsBlack) {
    DdsHeader h;
    h.width = h.height = 4;
    h.caps2 = 0x200 | 0x400 | 0x8000;  // +X and -Z only
    // A 4x4 DXT1 face is one 8-byte block, and only the two faces present are stored: 2 * 8 = 16
    // bytes.
    const std::vector<uint8_t> bytes = DdsFile(h, 16);
    const Read read = ReadAll(bytes);
    // Bit n stands for face n: 0x400 gives bit 0, and 0x8000, which is 0x400 << 5, gives bit 5.
    EXPECT_EQ(read.info.faceMask, 0b100001u);
    EXPECT_EQ(read.pixels->Data(0, 0)[0], 0);
    EXPECT_EQ(read.pixels->Data(5, 0)[0], 8);  // the second block stored
    // The absent faces still get storage, filled with zeros. A DXT1 block of zeros has both end
    // colours 0 and every index 0, which decodes to opaque black.
    for (uint32_t face = 1; face < 5; ++face)
        for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(read.pixels->Data(face, 0)[i], 0) << face;
}

TEST(gfx9_dds, ZeroMipCountMeansOneLevelAndTrailingBytesAreIgnored) {
    DdsHeader h;
    h.levels = 0;
    // The 8x8 DXT1 level takes 4 blocks of 8 bytes; the 100 bytes behind it must not turn the file
    // into an error.
    const std::vector<uint8_t> bytes = DdsFile(h, 4 * 8 + 100);
    DdsInfo info;
    ASSERT_EQ(ReadDdsInfo(bytes.data(), bytes.size(), &info), D3D_OK);
    EXPECT_EQ(info.levels, 1u);
}

TEST(gfx9_dds, RefusesFilesItCannotReadSafely) {
    // An 8x8 DXT1 level is 4 blocks of 8 bytes.
    constexpr std::size_t kLevel = 32;
    struct Case {
        const char* name;
        // Applied to a default header, so a case differs from a readable file only in the fields
        // set here and in the data length.
        std::function<void(DdsHeader&)> change;
        std::size_t dataBytes;
        const char* why;
    };
    const char* const kUnknownFormat =
        "the pixel format is not DXT1, DXT3, DXT5 or one of the uncompressed layouts read here";
    const char* const kBadSizes = "the header does not give the sizes 124 and 32 of a DDS header and its pixel format";
    // Where a side, the level count or the cube's shape is refused, the data is long enough, so
    // its length cannot be the reason. A 65537x4 level needs (65537 + 3) / 4 = 16385 blocks of 8
    // bytes, and five levels would need 32 + 4 * 8 = 64 of the 128 bytes given.
    const Case cases[] = {
        {"data one byte short", [](DdsHeader&) {}, kLevel - 1,
         "the pixels end early: 31 bytes of the 32 that every level needs"},
        {"header size not 124", [](DdsHeader& h) { h.headerSize = 100; }, kLevel, kBadSizes},
        {"pixel format size not 32", [](DdsHeader& h) { h.pfSize = 24; }, kLevel, kBadSizes},
        {"premultiplied DXT2", [](DdsHeader& h) { h.fourCC = MAKEFOURCC('D', 'X', 'T', '2'); }, kLevel,
         kUnknownFormat},
        {"DX10 extension", [](DdsHeader& h) { h.fourCC = MAKEFOURCC('D', 'X', '1', '0'); }, kLevel + 20,
         kUnknownFormat},
        {"byte-swapped RGBA masks",
         [](DdsHeader& h) {
             h.pfFlags = 0x41, h.fourCC = 0, h.bits = 32;
             h.red = 0xFF, h.green = 0xFF00, h.blue = 0xFF0000, h.alpha = 0xFF000000;
         },
         256, kUnknownFormat},
        {"zero width", [](DdsHeader& h) { h.width = 0; }, kLevel, "the size 0x8 has a side of 0 or more than 65536"},
        {"side beyond 65536", [](DdsHeader& h) { h.width = 0x10001; h.height = 4; }, 16385 * 8,
         "the size 65537x4 has a side of 0 or more than 65536"},
        {"more levels than the chain has", [](DdsHeader& h) { h.levels = 5; }, 4 * kLevel,
         "5 mip levels, more than the 4 of a 8x8 image"},
        {"cube map that is not square", [](DdsHeader& h) { h.caps2 = 0xFE00; h.width = 16; }, 12 * kLevel,
         "the cube map's faces are 16x8, not square"},
        {"cube map without faces", [](DdsHeader& h) { h.caps2 = 0x200; }, 6 * kLevel, "the cube map holds no face"},
        {"cube map and volume at once", [](DdsHeader& h) { h.caps2 = 0xFE00 | 0x200000; }, 6 * kLevel,
         "the file says it is both a cube map and a volume"},
        {"volume missing its last slice", [](DdsHeader& h) { h.caps2 = 0x200000; h.depth = 3; }, 3 * kLevel - 1,
         "the pixels end early: 95 bytes of the 96 that every level needs"},
    };
    for (const Case& c : cases) {
        DdsHeader h;
        c.change(h);
        const std::vector<uint8_t> bytes = DdsFile(h, c.dataBytes);
        DdsInfo info;
        std::string why;
        EXPECT_EQ(ReadDdsInfo(bytes.data(), bytes.size(), &info, &why), D3DXERR_INVALIDDATA) << c.name;
        // All cases share one error code, so only the text shows that the intended check refused
        // the file.
        EXPECT_EQ(why, c.why) << c.name;
    }

    // The unchanged header with a full level must read, which ties the refusals above to what each
    // case changed.
    const std::vector<uint8_t> good = DdsFile(DdsHeader{}, kLevel);
    DdsInfo info;
    EXPECT_EQ(ReadDdsInfo(good.data(), good.size(), &info), D3D_OK);
    std::string why;
    // The magic takes 4 bytes and the header 124, so 127 is the longest input that is still too
    // short.
    EXPECT_EQ(ReadDdsInfo(good.data(), 127, &info, &why), D3DXERR_INVALIDDATA) << "truncated header";
    EXPECT_EQ(why, "the file holds 127 bytes, less than a DDS header");
    std::vector<uint8_t> badMagic = good;
    // The magic ends in a space, and index 3 is that space.
    badMagic[3] = 'X';
    EXPECT_EQ(ReadDdsInfo(badMagic.data(), badMagic.size(), &info, &why), D3DXERR_INVALIDDATA) << "bad magic";
    EXPECT_EQ(why, "the file does not begin with \"DDS \"");
}

}  // namespace
}  // namespace gfx9
