/*
 * Pins the byte layout that D3DXShaderCode::Encode writes and shows that Decode takes back exactly
 * that layout. One small pixel shader serves both tests: the first compares its encoded bytes and
 * decodes them again, the second spoils them in one way at a time and expects a refusal.
 */
#include "platform/gfx9/D3DXShaderCode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace gfx9 {
namespace {

// The flags value sets a bit in the third byte, so a wrong byte order would show up in the encoded
// header.
D3DXShaderCode PixelAssembly() {
    D3DXShaderCode code;
    code.language = ShaderLanguage::Assembly;
    code.stage = ShaderStage::Pixel;
    code.major = 1;
    code.minor = 4;
    code.flags = 0x10000;
    code.source = "ps.1.4\nmov r0, c0\n";
    return code;
}

TEST(D3DXShaderCodeTest, LaysOutHeaderSourceAndTerminator) {
    const std::vector<uint8_t> bytes = PixelAssembly().Encode();
    // Four little-endian words: the magic, the version token 0xFFFF0104 for pixel 1.4, the flags,
    // and the source length. The length of 18 leaves out the terminating zero, which is why the
    // total below adds 1.
    const std::vector<uint8_t> header = {'A', 'S', 'M', ' ', 0x04, 0x01, 0xFF, 0xFF,
                                         0x00, 0x00, 0x01, 0x00, 18,   0,    0,    0};
    ASSERT_EQ(bytes.size(), 16u + 18u + 1u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 16), header);
    EXPECT_EQ(bytes.back(), 0);

    D3DXShaderCode back;
    ASSERT_TRUE(D3DXShaderCode::Decode(bytes.data(), bytes.size(), back));
    EXPECT_EQ(back.language, ShaderLanguage::Assembly);
    EXPECT_EQ(back.stage, ShaderStage::Pixel);
    EXPECT_EQ(back.major, 1u);
    EXPECT_EQ(back.minor, 4u);
    EXPECT_EQ(back.flags, 0x10000u);
    EXPECT_EQ(back.source, "ps.1.4\nmov r0, c0\n");
}

TEST(D3DXShaderCodeTest, RejectsCodeItDidNotWrite) {
    using Damage = std::function<void(std::vector<uint8_t>&)>;
    // The total must equal 16 + length + 1. The intact code has 35 bytes; a length of 200 would
    // need 217 and a length of 2 only 19, so both are refused.
    const Damage damages[] = {
        [](std::vector<uint8_t>& b) { b.resize(16); },                  // no room for the terminator
        [](std::vector<uint8_t>& b) { b.clear(); },                     // nothing at all
        [](std::vector<uint8_t>& b) { b[0] = 'X'; },                    // unknown magic
        [](std::vector<uint8_t>& b) { b[7] = 0xFE; b[6] = 0xFD; },      // not a version token
        [](std::vector<uint8_t>& b) { b[12] = 200; },                   // length past the end
        [](std::vector<uint8_t>& b) { b[12] = 2; },                     // length short of the end
        [](std::vector<uint8_t>& b) { b[12] = 0xFF; b[15] = 0xFF; },    // length that wraps
        [](std::vector<uint8_t>& b) { b.back() = 'x'; },                // no terminator
        [](std::vector<uint8_t>& b) { b.push_back(0); },                // trailing bytes
    };
    for (std::size_t i = 0; i < std::size(damages); ++i) {
        std::vector<uint8_t> bytes = PixelAssembly().Encode();
        damages[i](bytes);
        D3DXShaderCode out;
        // A marker that must survive: a failed Decode leaves the caller's source as it was.
        out.source = "untouched";
        EXPECT_FALSE(D3DXShaderCode::Decode(bytes.data(), bytes.size(), out)) << "damage " << i;
        EXPECT_EQ(out.source, "untouched") << "damage " << i;
    }
    D3DXShaderCode out;
    EXPECT_FALSE(D3DXShaderCode::Decode(nullptr, 40, out));
}

}  // namespace
}  // namespace gfx9
