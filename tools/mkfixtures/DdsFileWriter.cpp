/*
 * Turns an image in memory into the bytes of a .dds file. The image's format is looked up in a
 * table that supplies the pixel format part of the header; the remaining fields follow from the
 * image's size and level count and from the kind asked for. The header is written strictly in file
 * order, one little-endian word at a time, and the pixel data is appended unconverted.
 */
#include "DdsFileWriter.h"

namespace mkfixtures {

namespace {

constexpr uint32_t kPfAlphaPixels = 0x1, kPfAlpha = 0x2, kPfFourCC = 0x4, kPfRgb = 0x40, kPfLuminance = 0x20000;

// The pixel format fields of the header for one format. Compressed formats set only the FourCC;
// the others give a bit count and channel masks.
struct Layout {
    gfx9::D3DFORMAT format;
    uint32_t flags, fourCC, bits, red, green, blue, alpha;
};

// The D3DFMT_DXT values are themselves the FourCC codes, so they serve in both columns. Luminance
// formats keep their grey mask in the red field.
constexpr Layout kLayouts[] = {
    {gfx9::D3DFMT_DXT1, kPfFourCC, gfx9::D3DFMT_DXT1, 0, 0, 0, 0, 0},
    {gfx9::D3DFMT_DXT3, kPfFourCC, gfx9::D3DFMT_DXT3, 0, 0, 0, 0, 0},
    {gfx9::D3DFMT_DXT5, kPfFourCC, gfx9::D3DFMT_DXT5, 0, 0, 0, 0, 0},
    {gfx9::D3DFMT_A8R8G8B8, kPfRgb | kPfAlphaPixels, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000},
    {gfx9::D3DFMT_X8R8G8B8, kPfRgb, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0},
    {gfx9::D3DFMT_R8G8B8, kPfRgb, 0, 24, 0xFF0000, 0xFF00, 0xFF, 0},
    {gfx9::D3DFMT_R5G6B5, kPfRgb, 0, 16, 0xF800, 0x7E0, 0x1F, 0},
    {gfx9::D3DFMT_A1R5G5B5, kPfRgb | kPfAlphaPixels, 0, 16, 0x7C00, 0x3E0, 0x1F, 0x8000},
    {gfx9::D3DFMT_X1R5G5B5, kPfRgb, 0, 16, 0x7C00, 0x3E0, 0x1F, 0},
    {gfx9::D3DFMT_A4R4G4B4, kPfRgb | kPfAlphaPixels, 0, 16, 0xF00, 0xF0, 0xF, 0xF000},
    {gfx9::D3DFMT_L8, kPfLuminance, 0, 8, 0xFF, 0, 0, 0},
    {gfx9::D3DFMT_A8L8, kPfLuminance | kPfAlphaPixels, 0, 16, 0xFF, 0, 0, 0xFF00},
    {gfx9::D3DFMT_A8, kPfAlpha, 0, 8, 0, 0, 0, 0xFF},
};

// Appends the lowest byte first, whatever the byte order of the machine.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

std::vector<uint8_t> EncodeDds(const gfx9::MemImage& image, DdsKind kind) {
    const Layout* layout = nullptr;
    for (const Layout& l : kLayouts)
        if (l.format == image.Format()) layout = &l;
    if (!layout) return {};

    const bool compressed = layout->flags & kPfFourCC;
    const bool mipmapped = image.Levels() > 1;
    uint32_t flags = 0x1 | 0x2 | 0x4 | 0x1000;  // caps, height, width, pixel format
    flags |= compressed ? 0x80000 : 0x8;        // linear size or pitch
    if (mipmapped) flags |= 0x20000;
    if (kind == DdsKind::Volume) flags |= 0x800000;
    uint32_t caps = 0x1000;  // texture
    if (mipmapped) caps |= 0x400000 | 0x8;
    // Cubes and volumes are marked complex (0x8) even with a single level.
    if (kind != DdsKind::Texture) caps |= 0x8;
    // A cube declares all six faces (0xFC00), so its image must have six. Without mipmaps it gets
    // caps 0x1008 and caps2 0xFE00.
    const uint32_t caps2 = kind == DdsKind::Cube ? 0x200 | 0xFC00 : kind == DdsKind::Volume ? 0x200000 : 0;

    std::vector<uint8_t> out;
    Put32(out, gfx9::MAKEFOURCC('D', 'D', 'S', ' '));
    // The header's own size, which leaves out the four magic bytes before it; together they make
    // 128.
    Put32(out, 124);
    Put32(out, flags);
    Put32(out, image.Height());
    Put32(out, image.Width());
    // Matches the flag chosen above: the byte size of the whole top level when compressed,
    // otherwise the bytes of one row.
    Put32(out, compressed ? image.SlicePitch(0) : image.RowPitch(0));
    Put32(out, kind == DdsKind::Volume ? image.Depth() : 0);
    Put32(out, image.Levels());
    for (int i = 0; i < 11; ++i) Put32(out, 0);
    Put32(out, 32);
    Put32(out, layout->flags);
    Put32(out, layout->fourCC);
    Put32(out, layout->bits);
    Put32(out, layout->red);
    Put32(out, layout->green);
    Put32(out, layout->blue);
    Put32(out, layout->alpha);
    Put32(out, caps);
    Put32(out, caps2);
    for (int i = 0; i < 3; ++i) Put32(out, 0);

    // Each face is followed by its whole chain of levels before the next face starts, the order
    // the DDS format lays down.
    for (uint32_t face = 0; face < image.Faces(); ++face)
        for (uint32_t level = 0; level < image.Levels(); ++level) {
            const uint8_t* data = image.Data(face, level);
            out.insert(out.end(), data, data + image.LevelBytes(level));
        }
    return out;
}

}  // namespace mkfixtures
