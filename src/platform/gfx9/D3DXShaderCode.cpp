/*
 * Packs a shader's source text with its stage, version and flags into one flat run of bytes, and
 * unpacks it again. Encode writes a 16-byte header, the text and a closing zero byte; Decode
 * checks that framing before it rebuilds the struct. Both share the magic table and the token
 * constants.
 */
#include "platform/gfx9/D3DXShaderCode.h"

#include <cstring>
#include <utility>

#include "base/RV3LittleEndian.h"

namespace gfx9 {

namespace {

constexpr std::size_t kHeaderBytes = 16;
constexpr uint32_t kVertexTokenHigh = 0xFFFE0000u;
constexpr uint32_t kPixelTokenHigh = 0xFFFF0000u;

struct LanguageMagic {
    ShaderLanguage language;
    char magic[4];
};

constexpr LanguageMagic kMagics[] = {
    {ShaderLanguage::Glsl, {'G', 'L', 'S', 'L'}},
    {ShaderLanguage::Assembly, {'A', 'S', 'M', ' '}},
};

// Builds the value from single bytes, so neither the buffer's alignment nor the machine's byte
// order matters.
uint32_t GetU32(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) |
           (static_cast<uint32_t>(at[2]) << 16) | (static_cast<uint32_t>(at[3]) << 24);
}

}  // namespace

uint32_t D3DXShaderCode::VersionToken() const {
    const uint32_t high = stage == ShaderStage::Vertex ? kVertexTokenHigh : kPixelTokenHigh;
    // The masks keep each number inside its own byte, away from the stage half: vertex 2.0 gives
    // 0xFFFE0200, pixel 1.4 gives 0xFFFF0104.
    return high | ((major & 0xFF) << 8) | (minor & 0xFF);
}

std::vector<uint8_t> D3DXShaderCode::Encode() const {
    std::vector<uint8_t> out;
    out.reserve(kHeaderBytes + source.size() + 1);
    for (const LanguageMagic& entry : kMagics)
        if (entry.language == language) out.insert(out.end(), entry.magic, entry.magic + 4);
    AppendU32LE(out, VersionToken());
    AppendU32LE(out, flags);
    AppendU32LE(out, static_cast<uint32_t>(source.size()));
    out.insert(out.end(), source.begin(), source.end());
    out.push_back(0);
    return out;
}

bool D3DXShaderCode::Decode(const void* code, std::size_t size, D3DXShaderCode& out) {
    if (!code || size < kHeaderBytes + 1) return false;
    const auto* bytes = static_cast<const uint8_t*>(code);

    const LanguageMagic* magic = nullptr;
    for (const LanguageMagic& entry : kMagics)
        if (std::memcmp(bytes, entry.magic, 4) == 0) magic = &entry;
    if (!magic) return false;

    const uint32_t token = GetU32(bytes + 4);
    const uint32_t high = token & 0xFFFF0000u;
    if (high != kVertexTokenHigh && high != kPixelTokenHigh) return false;

    const uint32_t length = GetU32(bytes + 12);
    // The size has to match exactly: a 5-byte text needs 22 bytes. The first check ensures at
    // least 17, so the subtraction cannot wrap.
    if (length != size - kHeaderBytes - 1 || bytes[size - 1] != 0) return false;

    D3DXShaderCode read;
    read.language = magic->language;
    read.stage = high == kVertexTokenHigh ? ShaderStage::Vertex : ShaderStage::Pixel;
    read.major = (token >> 8) & 0xFF;
    read.minor = token & 0xFF;
    read.flags = GetU32(bytes + 8);
    read.source.assign(reinterpret_cast<const char*>(bytes + kHeaderBytes), length);
    out = std::move(read);
    return true;
}

}  // namespace gfx9
