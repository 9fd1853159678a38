#pragma once
// Helpers of the image tests: the fixture files of tests/data/images, what
// their pictures hold (see the README there), colours compared within a
// tolerance, and .dds headers built field by field for malformed-file cases.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/gfx9/Gfx9Types.h"

namespace imagetest {

using gfx9::D3DCOLOR;
using gfx9::D3DFORMAT;

inline std::vector<uint8_t> ReadFixture(const std::string& name) {
    std::ifstream in(std::string(KESTRION_TEST_DATA_DIR) + "/images/" + name, std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_FALSE(bytes.empty()) << "missing fixture " << name;
    return bytes;
}

// The "quadrants" picture at (x, y) of a width x height image.
inline D3DCOLOR QuadrantColour(uint32_t x, uint32_t y, uint32_t width, uint32_t height) {
    if (x >= width / 8 && x < width / 4 && y >= height / 8 && y < height / 4) return 0xFF000000;
    const bool right = x >= width / 2, bottom = y >= height / 2;
    return !bottom ? (right ? 0xFF00FF00 : 0xFFFF0000) : (right ? 0x80FFFFFF : 0xFF0000FF);
}

// The "blocks" picture (dxt1_6x10.dds) at (x, y) of an image `width` wide.
inline D3DCOLOR BlockPictureColour(uint32_t x, uint32_t y, uint32_t width) {
    const D3DCOLOR colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFFFF00FF, 0xFF00FFFF};
    return colours[((y / 4) * ((width + 3) / 4) + x / 4) % 6];
}

struct Probe {
    uint32_t x, y;
};

// One point well inside each region of the quadrants picture (the marker,
// then red, green, blue and white), away from block edges.
inline std::vector<Probe> QuadrantProbes(uint32_t width, uint32_t height) {
    return {{width * 3 / 16, height * 3 / 16},
            {width * 3 / 8, height * 3 / 8},
            {width * 3 / 4, height / 4},
            {width / 4, height * 3 / 4},
            {width * 3 / 4, height * 3 / 4}};
}

// A colour as a format keeps it, before rounding to the format's bits:
// luminance formats hold grey, A8 only alpha, formats without alpha read
// it as opaque.
inline D3DCOLOR AsFormatKeepsIt(D3DCOLOR colour, D3DFORMAT format) {
    const uint32_t a = colour >> 24, r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
    const uint32_t grey = (299 * r + 587 * g + 114 * b + 500) / 1000;
    switch (format) {
    case gfx9::D3DFMT_L8:
        return gfx9::D3DCOLOR_ARGB(255, grey, grey, grey);
    case gfx9::D3DFMT_A8L8:
        return gfx9::D3DCOLOR_ARGB(a, grey, grey, grey);
    case gfx9::D3DFMT_A8:
        return gfx9::D3DCOLOR_ARGB(a, 0, 0, 0);
    case gfx9::D3DFMT_A8R8G8B8:
    case gfx9::D3DFMT_A4R4G4B4:
    case gfx9::D3DFMT_DXT3:
    case gfx9::D3DFMT_DXT5:
        return colour;
    case gfx9::D3DFMT_A1R5G5B5:
        return (colour & 0xFFFFFF) | (a >= 128 ? 0xFF000000 : 0);
    default:
        return colour | 0xFF000000;
    }
}

// Every channel of `actual` within `tolerance` of `expected`.
inline ::testing::AssertionResult ColourNear(D3DCOLOR actual, D3DCOLOR expected, int tolerance) {
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = static_cast<int>((actual >> shift) & 0xFF), e = static_cast<int>((expected >> shift) & 0xFF);
        if (std::abs(a - e) > tolerance) {
            char text[64];
            std::snprintf(text, sizeof text, "0x%08X, expected 0x%08X", actual, expected);
            return ::testing::AssertionFailure() << text;
        }
    }
    return ::testing::AssertionSuccess();
}

// The header fields of a .dds file the tests vary.
struct DdsHeader {
    uint32_t headerSize = 124;
    uint32_t width = 8, height = 8, depth = 0, levels = 1;
    uint32_t pfSize = 32, pfFlags = 0x4, fourCC = gfx9::D3DFMT_DXT1, bits = 0;
    uint32_t red = 0, green = 0, blue = 0, alpha = 0;
    uint32_t caps2 = 0;
};

// A file with that header followed by `dataBytes` bytes counting up from 0.
inline std::vector<uint8_t> DdsFile(const DdsHeader& h, std::size_t dataBytes) {
    std::vector<uint8_t> out;
    auto put = [&out](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    put(gfx9::MAKEFOURCC('D', 'D', 'S', ' '));
    put(h.headerSize);
    put(0x1007);
    put(h.height);
    put(h.width);
    put(0);
    put(h.depth);
    put(h.levels);
    for (int i = 0; i < 11; ++i) put(0);
    for (uint32_t v : {h.pfSize, h.pfFlags, h.fourCC, h.bits, h.red, h.green, h.blue, h.alpha}) put(v);
    put(0x1000);
    put(h.caps2);
    for (int i = 0; i < 3; ++i) put(0);
    for (std::size_t i = 0; i < dataBytes; ++i) out.push_back(static_cast<uint8_t>(i));
    return out;
}

}  // namespace imagetest
