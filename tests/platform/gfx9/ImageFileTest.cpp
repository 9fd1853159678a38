/*
 * Checks that whole image files decode into one object holding both a D3DX description and the
 * pixels. Good files go through a helper that checks the result code and returns an optional,
 * which each test asserts to be set before using it. The description can also be read without
 * decoding, and must then equal the decoded image's own. Refused input must leave the optional
 * empty and, where a reason is asked for, give one.
 */
#include "platform/gfx9/ImageFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ImageTestSupport.h"

namespace gfx9 {
namespace {

std::optional<ImageFile> Decoded(const std::vector<uint8_t>& bytes, HRESULT expected = D3D_OK) {
    std::optional<ImageFile> image;
    EXPECT_EQ(ImageFile::Decode(bytes.data(), bytes.size(), &image), expected);
    return image;
}

TEST(gfx9_image_file, PngAndTgaFilesDecodeTopRowFirstInTheFormatTheirChannelsCallFor) {
    struct Case {
        const char* file;
        D3DXIMAGE_FILEFORMAT fileFormat;
        D3DFORMAT format;
        uint32_t side;
    };
    const Case cases[] = {
        {"quadrants_rgba_64.png", D3DXIFF_PNG, D3DFMT_A8R8G8B8, 64},
        {"quadrants_rgb_64.png", D3DXIFF_PNG, D3DFMT_X8R8G8B8, 64},
        {"quadrants_rle_16.tga", D3DXIFF_TGA, D3DFMT_A8R8G8B8, 16},
        {"quadrants_top_16.tga", D3DXIFF_TGA, D3DFMT_X8R8G8B8, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::optional<ImageFile> image = Decoded(imagetest::ReadFixture(c.file));
        // Has to be an ASSERT, since the lines below dereference the optional, which is undefined
        // when it is empty.
        ASSERT_TRUE(image);
        const D3DXIMAGE_INFO& info = image->Info();
        EXPECT_EQ(info.ImageFileFormat, c.fileFormat);
        EXPECT_EQ(info.Format, c.format);
        EXPECT_EQ(info.ResourceType, D3DRTYPE_TEXTURE);
        EXPECT_EQ(info.Width, c.side);
        EXPECT_EQ(info.Height, c.side);
        EXPECT_EQ(info.MipLevels, 1u);
        EXPECT_EQ(image->Pixels().Format(), c.format);
        const ImageBgra pixels = image->DecodeLevel(0, 0, 1);
        // The comparison is exact, unlike that of the DDS pictures: 8-bit channels lose nothing,
        // and the alpha that X8R8G8B8 cannot hold is already taken out of the expected colour.
        for (const imagetest::Probe& p : imagetest::QuadrantProbes(c.side, c.side))
            EXPECT_EQ(pixels.At(p.x, p.y),
                      imagetest::AsFormatKeepsIt(imagetest::QuadrantColour(p.x, p.y, c.side, c.side), c.format))
                << "at " << p.x << "," << p.y;
    }
}

TEST(gfx9_image_file, GreyPngIsHeldAsL8) {
    const std::optional<ImageFile> image = Decoded(imagetest::ReadFixture("grey_16.png"));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->Info().Format, D3DFMT_L8);
    // Rows lie RowPitch bytes apart and L8 takes one byte per pixel, so this is row 3 and row[x]
    // is pixel x. The stored bytes are read directly, without decoding, and form a ramp from 0 at
    // the left to 15 * 16 = 240 at the right.
    const uint8_t* row = image->Pixels().Data(0, 0) + image->Pixels().RowPitch(0) * 3;
    for (uint32_t x = 0; x < 16; ++x) EXPECT_EQ(row[x], x * 16) << x;
}

TEST(gfx9_image_file, InfoAgreesWithTheDecodedImageForEveryFixture) {
    const char* files[] = {"dxt1_64.dds",      "dxt5_64.dds",          "a8_16.dds",
                           "cube_8.dds",       "volume_8x8x4.dds",     "quadrants_rgba_64.png",
                           "grey_16.png",      "quadrants_rle_16.tga", "quadrants_top_16.tga"};
    for (const char* file : files) {
        const std::vector<uint8_t> bytes = imagetest::ReadFixture(file);
        D3DXIMAGE_INFO info{};
        ASSERT_EQ(ImageFile::ReadInfo(bytes.data(), bytes.size(), &info), D3D_OK) << file;
        const std::optional<ImageFile> image = Decoded(bytes);
        ASSERT_TRUE(image) << file;
        // D3DXIMAGE_INFO is seven 4-byte members with no padding between them, so comparing raw
        // memory compares just the values.
        EXPECT_EQ(std::memcmp(&info, &image->Info(), sizeof info), 0) << file;
        EXPECT_EQ(image->Pixels().Levels(), info.MipLevels) << file;
        EXPECT_EQ(image->Pixels().Depth(), info.Depth) << file;
    }
}

TEST(gfx9_image_file, RefusesBytesThatAreNoImage) {
    const std::vector<uint8_t> png = imagetest::ReadFixture("quadrants_rgba_64.png");
    const std::vector<uint8_t> tga = imagetest::ReadFixture("quadrants_top_16.tga");
    const std::string text = "this is a text file, not an image at all";
    // Only a PNG cut short still has a whole header for its facts.
    // The reason, or how it begins when it is the image library's.
    const std::string kNoImage = "the file is no DDS, PNG, BMP or JPG file and has no TGA header read here";
    const std::string kTgaShort = "the TGA pixels end before the image does";
    const std::string kLibrary = "the image library refuses it: ";
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        // Whether ReadInfo is expected to succeed although Decode fails. The cut TGA files expect
        // failure from both, even where the 18-byte header is whole.
        bool headerReads;
        std::string why;
    };
    const Case cases[] = {
        {"text", std::vector<uint8_t>(text.begin(), text.end()), false, kNoImage},
        {"PNG signature only", std::vector<uint8_t>(png.begin(), png.begin() + 8), false, kLibrary},
        {"PNG cut in half", std::vector<uint8_t>(png.begin(), png.begin() + png.size() / 2), true, kLibrary},
        {"TGA header only", std::vector<uint8_t>(tga.begin(), tga.begin() + 18), false, kTgaShort},
        {"TGA cut short", std::vector<uint8_t>(tga.begin(), tga.end() - 3), false, kTgaShort},
        {"JPG signature and nothing else", {0xFF, 0xD8, 0xFF, 0xE0, 0, 0}, false, kLibrary},
        {"GIF", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0}, false, kNoImage},
    };
    for (const Case& c : cases) {
        std::optional<ImageFile> image;
        std::string why;
        EXPECT_EQ(ImageFile::Decode(c.bytes.data(), c.bytes.size(), &image, &why), D3DXERR_INVALIDDATA) << c.name;
        EXPECT_FALSE(image) << c.name;
        EXPECT_EQ(why.substr(0, c.why.size()), c.why) << c.name;
        // A reason from the library must go on after the prefix, or its own message has been lost;
        // for the other reasons this asks only for some text.
        EXPECT_GT(why.size(), c.why == kLibrary ? kLibrary.size() : 0u) << c.name;
        D3DXIMAGE_INFO info{};
        EXPECT_EQ(ImageFile::ReadInfo(c.bytes.data(), c.bytes.size(), &info),
                  c.headerReads ? D3D_OK : D3DXERR_INVALIDDATA)
            << c.name;
    }
    std::optional<ImageFile> image;
    // An empty or null buffer is a mistake in the call, not in the data, so the code differs from
    // the one above. The null case gives a length of 10, so the pointer has to be checked apart
    // from the length.
    EXPECT_EQ(ImageFile::Decode(png.data(), 0, &image), D3DERR_INVALIDCALL);
    EXPECT_EQ(ImageFile::Decode(nullptr, 10, &image), D3DERR_INVALIDCALL);
}

}  // namespace
}  // namespace gfx9
