#pragma once
// The code the shader stand-ins put into their code buffer and the device's
// CreateVertexShader / CreatePixelShader take back. Nothing here is run on
// the CPU: the GL backend compiles the GLSL text it carries, the null
// backend keeps assembly text as it was given.
//
// Layout (all numbers 32-bit little-endian):
//   offset  size  field
//   0       4     magic: the characters "GLSL" (GLSL source) or "ASM "
//                 (shader assembly text)
//   4       4     version token as Direct3D's own code starts:
//                 0xFFFE0000 | major << 8 | minor for a vertex shader,
//                 0xFFFF0000 | major << 8 | minor for a pixel shader
//   8       4     the flags the compiler or assembler was given
//   12      4     n, the length of the source text in bytes
//   16      n     the source text, unchanged
//   16 + n  1     a zero byte, so the text can go to C interfaces as it is
// The whole code is exactly 17 + n bytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace gfx9 {

enum class ShaderStage : uint8_t { Vertex, Pixel };

enum class ShaderLanguage : uint8_t { Glsl, Assembly };

struct D3DXShaderCode {
    ShaderLanguage language = ShaderLanguage::Glsl;
    ShaderStage stage = ShaderStage::Vertex;
    uint32_t major = 0;
    uint32_t minor = 0;
    uint32_t flags = 0;
    std::string source;

    // The version token of the header (stage, major and minor together).
    uint32_t VersionToken() const;
    // The bytes laid out as above.
    std::vector<uint8_t> Encode() const;
    // Reads code laid out as above; false (and `out` untouched) for anything
    // else: too short, unknown magic or version token, or a length that does
    // not match the size.
    static bool Decode(const void* code, std::size_t size, D3DXShaderCode& out);
};

}  // namespace gfx9
