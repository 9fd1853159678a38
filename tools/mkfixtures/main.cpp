// mkfixtures: writes the image fixtures of the gfx9 tests (PNG, TGA and DDS
// files of the pictures in FixturePictures.h) into a folder:
//   build/tools/mkfixtures tests/data/images

#include <stb_image_write.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "DdsFileWriter.h"
#include "FixturePictures.h"
#include "platform/fs/FileSystem.h"
#include "platform/gfx9/ImagePixels.h"

namespace {

using Bytes = std::vector<uint8_t>;
using gfx9::ImageBgra;
using gfx9::MemImage;

// A 2D, cube or volume image in `format` whose level 0 of each face is the
// given picture and whose further levels (0: the whole chain) are box
// filtered from the level above.
MemImage Build(gfx9::D3DFORMAT format, const std::vector<ImageBgra>& faces, uint32_t levels) {
    // Every face must have the first one's size, because the whole image is laid out from it; the
    // list must hold at least one picture.
    const ImageBgra& top = faces.front();
    MemImage image(format, top.Width(), top.Height(), top.Depth(), levels, static_cast<uint32_t>(faces.size()));
    for (uint32_t face = 0; face < image.Faces(); ++face) {
        // A copy, since it is halved step by step while the caller's picture stays as it is.
        ImageBgra level = faces[face];
        // The bound comes from the image and not from the argument, which may be 0: a 64 x 64
        // picture then runs through 7 levels, 64 down to 1.
        for (uint32_t l = 0; l < image.Levels(); ++l) {
            // Encoding comes before halving, so level 0 is the picture itself; the halving after
            // the last level is thrown away.
            gfx9::EncodeLevel(level, image, face, l);
            level = level.HalfSize(false);
        }
    }
    return image;
}

Bytes Dds2D(gfx9::D3DFORMAT format, const ImageBgra& picture, uint32_t levels) {
    return mkfixtures::EncodeDds(Build(format, {picture}, levels), mkfixtures::DdsKind::Texture);
}

Bytes DdsCube() {
    std::vector<ImageBgra> faces;
    // The order of kFaceColours becomes the order of the faces. Averaging one colour gives that
    // colour again, so a face can be told by it at every level.
    for (gfx9::D3DCOLOR colour : mkfixtures::kFaceColours) faces.push_back(mkfixtures::Solid(8, 8, 1, colour));
    return mkfixtures::EncodeDds(Build(gfx9::D3DFMT_A8R8G8B8, faces, 0), mkfixtures::DdsKind::Cube);
}

Bytes DdsVolume() {
    // A volume is one face of depth 4, not four faces; Build takes the depth from this picture.
    ImageBgra volume(8, 8, 4);
    for (uint32_t z = 0; z < 4; ++z) {
        const ImageBgra slice = mkfixtures::Solid(8, 8, 1, mkfixtures::kSliceColours[z]);
        // The slice has the volume's width and height, so its 8 * 8 * 4 = 256 bytes fill exactly
        // slice z.
        std::copy(slice.Data(), slice.Data() + slice.SliceBytes(), volume.Slice(z));
    }
    return mkfixtures::EncodeDds(Build(gfx9::D3DFMT_A8R8G8B8, {volume}, 0), mkfixtures::DdsKind::Volume);
}

// R, G, B(, A) bytes of a picture, as the stb writers take them.
Bytes Interleaved(const ImageBgra& picture, int channels) {
    Bytes out;
    const uint8_t* px = picture.Data();
    // The picture holds B, G, R, A in memory, four bytes a pixel, so the indices below run
    // backwards to give R first. Only the first slice is read.
    for (std::size_t i = 0; i < static_cast<std::size_t>(picture.Width()) * picture.Height(); ++i, px += 4) {
        if (channels == 1) {
            // One channel is taken from red alone, which stands for the grey only where the three
            // colours are equal, as in the grey ramp.
            out.push_back(px[2]);
            continue;
        }
        out.push_back(px[2]);
        out.push_back(px[1]);
        out.push_back(px[0]);
        if (channels == 4) out.push_back(px[3]);
    }
    return out;
}

void Append(void* context, void* data, int size) {
    // The stb writers may hand over their output in several pieces; appending keeps them in order.
    // The context must be the Bytes that collects them.
    auto* out = static_cast<Bytes*>(context);
    out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

Bytes Png(const ImageBgra& picture, int channels) {
    const Bytes pixels = Interleaved(picture, channels);
    Bytes out;
    const int w = static_cast<int>(picture.Width()), h = static_cast<int>(picture.Height());
    // The last argument is the distance between rows in bytes: Interleaved leaves no padding, so
    // it is width times channels. If the encoding fails nothing is appended, and main reports the
    // empty result.
    stbi_write_png_to_func(Append, &out, w, h, channels, pixels.data(), w * channels);
    return out;
}

// stb writes TGA run-length encoded with the bottom row first.
Bytes TgaRleBottomUp(const ImageBgra& picture) {
    const Bytes pixels = Interleaved(picture, 4);
    Bytes out;
    stbi_write_tga_to_func(Append, &out, static_cast<int>(picture.Width()), static_cast<int>(picture.Height()), 4,
                           pixels.data());
    return out;
}

// Uncompressed 24-bit TGA with the top row first (descriptor bit 5 set),
// the layout stb does not write.
Bytes TgaRawTopDown(const ImageBgra& picture) {
    const uint32_t w = picture.Width(), h = picture.Height();
    // The first 12 of the 18 header bytes: no identifier, no palette, type 2 (uncompressed true
    // colour), origin 0, 0.
    Bytes out = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // Width, then height, each with the low byte first: 16 x 16 gives 16, 0, 16, 0.
    for (uint32_t side : {w, h}) {
        out.push_back(static_cast<uint8_t>(side));
        out.push_back(static_cast<uint8_t>(side >> 8));
    }
    out.push_back(24);
    out.push_back(0x20);
    const uint8_t* px = picture.Data();
    // TGA also stores blue first, so three bytes are copied as they stand and the alpha is
    // dropped. A 16 x 16 picture makes 18 + 768 = 786 bytes.
    for (std::size_t i = 0; i < static_cast<std::size_t>(w) * h; ++i, px += 4) out.insert(out.end(), px, px + 3);
    return out;
}

// A file name and the function that makes its bytes, run only when main reaches the entry.
struct Fixture {
    const char* name;
    std::function<Bytes()> make;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mkfixtures <folder>\n");
        return 2;
    }
    using mkfixtures::Quadrants;
    // Declared before the table, whose lambdas hold references to both pictures.
    const ImageBgra big = Quadrants(64, 64), small = Quadrants(16, 16);
    // The 6 x 10 picture needs 2 by 3 blocks of 4 x 4, those at the right and bottom edges only
    // partly covered.
    const Fixture fixtures[] = {
        {"dxt1_64.dds", [&] { return Dds2D(gfx9::D3DFMT_DXT1, big, 0); }},
        {"dxt3_64.dds", [&] { return Dds2D(gfx9::D3DFMT_DXT3, big, 0); }},
        {"dxt5_64.dds", [&] { return Dds2D(gfx9::D3DFMT_DXT5, big, 0); }},
        {"dxt1_6x10.dds", [&] { return Dds2D(gfx9::D3DFMT_DXT1, mkfixtures::BlockColours(6, 10), 1); }},
        {"a8r8g8b8_64.dds", [&] { return Dds2D(gfx9::D3DFMT_A8R8G8B8, big, 0); }},
        {"x8r8g8b8_16.dds", [&] { return Dds2D(gfx9::D3DFMT_X8R8G8B8, small, 1); }},
        {"r8g8b8_16.dds", [&] { return Dds2D(gfx9::D3DFMT_R8G8B8, small, 1); }},
        {"r5g6b5_16.dds", [&] { return Dds2D(gfx9::D3DFMT_R5G6B5, small, 1); }},
        {"a1r5g5b5_16.dds", [&] { return Dds2D(gfx9::D3DFMT_A1R5G5B5, small, 1); }},
        {"x1r5g5b5_16.dds", [&] { return Dds2D(gfx9::D3DFMT_X1R5G5B5, small, 1); }},
        {"a4r4g4b4_16.dds", [&] { return Dds2D(gfx9::D3DFMT_A4R4G4B4, small, 1); }},
        {"l8_16.dds", [&] { return Dds2D(gfx9::D3DFMT_L8, small, 1); }},
        {"a8l8_16.dds", [&] { return Dds2D(gfx9::D3DFMT_A8L8, small, 1); }},
        {"a8_16.dds", [&] { return Dds2D(gfx9::D3DFMT_A8, small, 1); }},
        {"cube_8.dds", DdsCube},
        {"volume_8x8x4.dds", DdsVolume},
        {"quadrants_rgba_64.png", [&] { return Png(big, 4); }},
        {"quadrants_rgb_64.png", [&] { return Png(big, 3); }},
        {"grey_16.png", [] { return Png(mkfixtures::GreyRamp(16, 4), 1); }},
        {"quadrants_rle_16.tga", [&] { return TgaRleBottomUp(small); }},
        {"quadrants_top_16.tga", [&] { return TgaRawTopDown(small); }},
    };
    const std::string folder = argv[1];
    if (!plat::fs::Current().MakeFolder(folder)) {
        std::fprintf(stderr, "mkfixtures: cannot create the folder %s\n", folder.c_str());
        return 1;
    }
    for (const Fixture& fixture : fixtures) {
        const Bytes bytes = fixture.make();
        const std::string path = folder + "/" + fixture.name;
        // The test for empty bytes comes first, so a failed encoding does not replace an earlier
        // fixture. Building the string from a range keeps zero bytes.
        if (bytes.empty() ||
            !plat::fs::WriteFileReplacing(plat::fs::Current(), path, std::string(bytes.begin(), bytes.end()))) {
            std::fprintf(stderr, "mkfixtures: cannot write %s\n", path.c_str());
            // The first failure ends the run; files written before it stay in the folder.
            return 1;
        }
        std::printf("%s\t%zu bytes\n", fixture.name, bytes.size());
    }
    return 0;
}
