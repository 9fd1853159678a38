/*
 * Converts pixels between stored formats and tight B, G, R, A bytes. Plain formats are driven by a
 * table of codecs, one row per format with a decode and an encode function for a single pixel;
 * block-compressed formats go through 4x4 blocks instead, and the public functions choose between
 * the two. DecodeLevel and EncodeLevel apply this slice by slice to one level of a MemImage, whose
 * Data call first writes out a fill that is still waiting.
 */
#include "platform/gfx9/ImagePixels.h"

#include <algorithm>
#include <cstring>

#include "platform/gfx9/BcDecoder.h"
#include "platform/gfx9/BcEncoder.h"

namespace gfx9 {

namespace {

// Channels as B, G, R, A bytes.
using Pixel = uint8_t[4];

// Repeats the value's bits downwards until 8 bits are filled, so 0 and the
// maximum map to 0 and 255 exactly.
uint32_t Widen(uint32_t value, uint32_t bits) {
    // Example with 3 bits and value 5 (101): 5 << 5 = 160, then 5 << 2 = 20 makes 180, then 5 >> 1
    // = 2 makes 182 (10110110). The shift is signed because the last step goes below zero. `bits`
    // must be 1 to 8: with 0 the shift would never shrink and the loop would not end.
    int32_t shift = 8 - static_cast<int32_t>(bits);
    uint32_t wide = value << shift;
    while (shift > 0) {
        shift -= static_cast<int32_t>(bits);
        wide |= shift >= 0 ? value << shift : value >> -shift;
    }
    return wide & 0xFF;
}

// Adding 127 before the division rounds to the nearest step: 128 in 5 bits is (3968 + 127) / 255 =
// 16. A value widened by Widen narrows back to itself, so decoding and encoding again does not
// drift.
uint32_t Narrow(uint32_t value, uint32_t bits) {
    const uint32_t max = (1u << bits) - 1;
    return (value * max + 127) / 255;
}

// Words are put together byte by byte, low byte first, so the result depends neither on the host's
// byte order nor on alignment.
uint32_t Get16(const uint8_t* p) { return p[0] | (p[1] << 8); }

void Put16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

// A packed 16-bit or 8-bit layout: bit position and width of each channel
// (width 0: absent).
struct Packing {
    uint32_t bShift, bBits, gShift, gBits, rShift, rBits, aShift, aBits;
};

// An absent channel must not reach Widen, which needs at least one bit. Missing colour reads as 0
// and missing alpha as 255, that is opaque.
void Unpack(uint32_t word, const Packing& k, uint8_t* px) {
    auto channel = [word](uint32_t shift, uint32_t bits, uint32_t absent) {
        return bits ? Widen((word >> shift) & ((1u << bits) - 1), bits) : absent;
    };
    px[0] = static_cast<uint8_t>(channel(k.bShift, k.bBits, 0));
    px[1] = static_cast<uint8_t>(channel(k.gShift, k.gBits, 0));
    px[2] = static_cast<uint8_t>(channel(k.rShift, k.rBits, 0));
    px[3] = static_cast<uint8_t>(channel(k.aShift, k.aBits, 255));
}

// Absent channels leave their bits at zero; the X1R5G5B5 and X4R4G4B4 encoders set the spare top
// bits themselves afterwards.
uint32_t Pack(const uint8_t* px, const Packing& k) {
    auto channel = [](uint32_t value, uint32_t shift, uint32_t bits) {
        return bits ? Narrow(value, bits) << shift : 0u;
    };
    return channel(px[0], k.bShift, k.bBits) | channel(px[1], k.gShift, k.gBits) |
           channel(px[2], k.rShift, k.rBits) | channel(px[3], k.aShift, k.aBits);
}

// Each row lists shift and width for blue, green, red and alpha. Pure red in R5G6B5 is 31 << 11 =
// 0xF800.
constexpr Packing kR5G6B5{0, 5, 5, 6, 11, 5, 0, 0};
constexpr Packing kX1R5G5B5{0, 5, 5, 5, 10, 5, 0, 0};
constexpr Packing kA1R5G5B5{0, 5, 5, 5, 10, 5, 15, 1};
constexpr Packing kA4R4G4B4{0, 4, 4, 4, 8, 4, 12, 4};
constexpr Packing kX4R4G4B4{0, 4, 4, 4, 8, 4, 0, 0};
constexpr Packing kR3G3B2{0, 2, 2, 3, 5, 3, 0, 0};

// The weights add up to 1000 and the 500 rounds, so white gives 255500 / 1000 = 255 and the cast
// cannot overflow.
uint8_t Luminance(const uint8_t* px) {
    return static_cast<uint8_t>((299u * px[2] + 587u * px[1] + 114u * px[0] + 500u) / 1000u);
}

// One pixel format. `bytes` is the step between pixels in a stored row; `decode` must set all four
// channels, and `encode` must write exactly `bytes` bytes, or it would spill into the next pixel.
struct PixelCodec {
    D3DFORMAT format;
    uint32_t bytes;
    bool alpha;
    void (*decode)(const uint8_t* in, uint8_t* px);
    void (*encode)(const uint8_t* px, uint8_t* out);
};

// The lambdas capture nothing, so they convert to plain function pointers and the table can be
// constexpr. A format added here is at once accepted by CanConvertPixels.
constexpr PixelCodec kCodecs[] = {
    {D3DFMT_A8R8G8B8, 4, true, [](const uint8_t* in, uint8_t* px) { std::memcpy(px, in, 4); },
     [](const uint8_t* px, uint8_t* out) { std::memcpy(out, px, 4); }},
    {D3DFMT_X8R8G8B8, 4, false,
     [](const uint8_t* in, uint8_t* px) {
         std::memcpy(px, in, 3);
         px[3] = 255;
     },
     [](const uint8_t* px, uint8_t* out) {
         std::memcpy(out, px, 3);
         // The unused byte becomes 255, so a reader that takes it for alpha sees an opaque pixel.
         out[3] = 255;
     }},
    {D3DFMT_R8G8B8, 3, false,
     [](const uint8_t* in, uint8_t* px) {
         std::memcpy(px, in, 3);
         px[3] = 255;
     },
     [](const uint8_t* px, uint8_t* out) { std::memcpy(out, px, 3); }},
    {D3DFMT_R5G6B5, 2, false, [](const uint8_t* in, uint8_t* px) { Unpack(Get16(in), kR5G6B5, px); },
     [](const uint8_t* px, uint8_t* out) { Put16(out, Pack(px, kR5G6B5)); }},
    {D3DFMT_X1R5G5B5, 2, false, [](const uint8_t* in, uint8_t* px) { Unpack(Get16(in), kX1R5G5B5, px); },
     [](const uint8_t* px, uint8_t* out) { Put16(out, Pack(px, kX1R5G5B5) | 0x8000); }},
    {D3DFMT_A1R5G5B5, 2, true, [](const uint8_t* in, uint8_t* px) { Unpack(Get16(in), kA1R5G5B5, px); },
     [](const uint8_t* px, uint8_t* out) { Put16(out, Pack(px, kA1R5G5B5)); }},
    {D3DFMT_A4R4G4B4, 2, true, [](const uint8_t* in, uint8_t* px) { Unpack(Get16(in), kA4R4G4B4, px); },
     [](const uint8_t* px, uint8_t* out) { Put16(out, Pack(px, kA4R4G4B4)); }},
    {D3DFMT_X4R4G4B4, 2, false, [](const uint8_t* in, uint8_t* px) { Unpack(Get16(in), kX4R4G4B4, px); },
     [](const uint8_t* px, uint8_t* out) { Put16(out, Pack(px, kX4R4G4B4) | 0xF000); }},
    {D3DFMT_R3G3B2, 1, false, [](const uint8_t* in, uint8_t* px) { Unpack(in[0], kR3G3B2, px); },
     [](const uint8_t* px, uint8_t* out) { out[0] = static_cast<uint8_t>(Pack(px, kR3G3B2)); }},
    {D3DFMT_A8, 1, true,
     [](const uint8_t* in, uint8_t* px) {
         px[0] = px[1] = px[2] = 0;
         px[3] = in[0];
     },
     [](const uint8_t* px, uint8_t* out) { out[0] = px[3]; }},
    {D3DFMT_L8, 1, false,
     [](const uint8_t* in, uint8_t* px) {
         px[0] = px[1] = px[2] = in[0];
         px[3] = 255;
     },
     [](const uint8_t* px, uint8_t* out) { out[0] = Luminance(px); }},
    {D3DFMT_A8L8, 2, true,
     [](const uint8_t* in, uint8_t* px) {
         px[0] = px[1] = px[2] = in[0];
         px[3] = in[1];
     },
     [](const uint8_t* px, uint8_t* out) {
         // Luminance comes first in memory and alpha second, the order in which the decoder above
         // reads them.
         out[0] = Luminance(px);
         out[1] = px[3];
     }},
};

// Block-compressed formats have no row here and give null, which is why the callers ask IsBcFormat
// separately.
const PixelCodec* FindCodec(D3DFORMAT format) {
    for (const PixelCodec& codec : kCodecs)
        if (codec.format == format) return &codec;
    return nullptr;
}

constexpr uint32_t kBlockSide = 4;

void DecodeBlocks(D3DFORMAT format, const uint8_t* source, uint32_t pitch, uint32_t width, uint32_t height,
                  uint8_t* bgra) {
    const uint32_t blockBytes = BcBlockBytes(format);
    uint8_t block[4 * kBcBlockPixels];
    for (uint32_t by = 0; by * kBlockSide < height; ++by) {
        const uint8_t* row = source + static_cast<std::size_t>(by) * pitch;
        for (uint32_t bx = 0; bx * kBlockSide < width; ++bx) {
            // The whole block is decoded to a local buffer first, since at the right and bottom
            // edges just part of it belongs to the image. For a width of 6, the second block
            // column copies w = 6 - 4 = 2 pixels per row.
            DecodeBcBlock(format, row + static_cast<std::size_t>(bx) * blockBytes, block);
            const uint32_t w = std::min(kBlockSide, width - bx * kBlockSide);
            const uint32_t h = std::min(kBlockSide, height - by * kBlockSide);
            for (uint32_t y = 0; y < h; ++y)
                std::memcpy(bgra + 4 * ((static_cast<std::size_t>(by * kBlockSide + y) * width) + bx * kBlockSide),
                            block + 4 * (y * kBlockSide), 4 * w);
        }
    }
}

// Writes whole blocks even at the edges, so `dest` needs room for the rounded-up size: a 6x6 image
// takes 2x2 blocks.
void EncodeBlocks(D3DFORMAT format, const uint8_t* bgra, uint32_t width, uint32_t height, uint8_t* dest,
                  uint32_t pitch) {
    const uint32_t blockBytes = BcBlockBytes(format);
    uint8_t block[4 * kBcBlockPixels];
    for (uint32_t by = 0; by * kBlockSide < height; ++by) {
        uint8_t* row = dest + static_cast<std::size_t>(by) * pitch;
        for (uint32_t bx = 0; bx * kBlockSide < width; ++bx) {
            for (uint32_t y = 0; y < kBlockSide; ++y)
                for (uint32_t x = 0; x < kBlockSide; ++x) {
                    // Clamping repeats the last column and row in a partly covered block. For a
                    // width of 6 the second block reads columns 4, 5, 5, 5.
                    const uint32_t sx = std::min(bx * kBlockSide + x, width - 1);
                    const uint32_t sy = std::min(by * kBlockSide + y, height - 1);
                    std::memcpy(block + 4 * (y * kBlockSide + x), bgra + 4 * (static_cast<std::size_t>(sy) * width + sx),
                                4);
                }
            EncodeBcBlock(format, block, row + static_cast<std::size_t>(bx) * blockBytes);
        }
    }
}

}  // namespace

bool CanConvertPixels(D3DFORMAT format) { return FindCodec(format) || IsBcFormat(format); }

bool FormatHasAlpha(D3DFORMAT format) {
    // Block formats are answered first; FindCodec does not know them and they would come out as
    // having no alpha.
    if (IsBcFormat(format)) return true;
    const PixelCodec* codec = FindCodec(format);
    return codec && codec->alpha;
}

// A format without a codec leaves `bgra` untouched and reports nothing, so callers test
// CanConvertPixels beforehand if they need to know.
void DecodePixels(D3DFORMAT format, const uint8_t* source, uint32_t pitch, uint32_t width, uint32_t height,
                  uint8_t* bgra) {
    if (IsBcFormat(format)) return DecodeBlocks(format, source, pitch, width, height, bgra);
    const PixelCodec* codec = FindCodec(format);
    if (!codec) return;
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* in = source + static_cast<std::size_t>(y) * pitch;
        uint8_t* out = bgra + static_cast<std::size_t>(y) * width * 4;
        for (uint32_t x = 0; x < width; ++x) codec->decode(in + x * codec->bytes, out + 4 * x);
    }
}

// Padding bytes between the end of a row and the next `pitch` step are left as they are for the
// plain formats.
void EncodePixels(D3DFORMAT format, const uint8_t* bgra, uint32_t width, uint32_t height, uint8_t* dest,
                  uint32_t pitch) {
    if (width == 0 || height == 0) return;
    if (IsBcFormat(format)) return EncodeBlocks(format, bgra, width, height, dest, pitch);
    const PixelCodec* codec = FindCodec(format);
    if (!codec) return;
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* in = bgra + static_cast<std::size_t>(y) * width * 4;
        uint8_t* out = dest + static_cast<std::size_t>(y) * pitch;
        for (uint32_t x = 0; x < width; ++x) codec->encode(in + 4 * x, out + x * codec->bytes);
    }
}

ImageBgra DecodeLevel(const MemImage& image, uint32_t face, uint32_t level, uint32_t maxSlices) {
    const uint32_t width = image.Width(level), height = image.Height(level);
    // A limit of 0 is taken as 1, so the result has at least one slice to hold.
    const uint32_t slices = std::min(image.Depth(level), std::max(maxSlices, 1u));
    ImageBgra out(width, height, slices);
    for (uint32_t z = 0; z < slices; ++z)
        DecodePixels(image.Format(), image.Data(face, level) + static_cast<std::size_t>(z) * image.SlicePitch(level),
                     image.RowPitch(level), width, height, out.Slice(z));
    return out;
}

// Pixels of another width or height are dropped without a report, and slices beyond the source's
// depth keep their content. The image's dirty boxes are not changed here.
void EncodeLevel(const ImageBgra& pixels, MemImage& image, uint32_t face, uint32_t level) {
    const uint32_t width = image.Width(level), height = image.Height(level);
    if (pixels.Width() != width || pixels.Height() != height) return;
    const uint32_t slices = std::min(image.Depth(level), pixels.Depth());
    // Data settles a waiting fill before the new pixels go in; written later, that fill would
    // cover them.
    for (uint32_t z = 0; z < slices; ++z)
        EncodePixels(image.Format(), pixels.Slice(z), width, height,
                     image.Data(face, level) + static_cast<std::size_t>(z) * image.SlicePitch(level),
                     image.RowPitch(level));
}

}  // namespace gfx9
