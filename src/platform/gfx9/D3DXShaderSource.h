#pragma once
// What the shader stand-ins read from a source text: whether it is GLSL (the
// first thing after blanks and comments is a #version line), the version
// word that begins shader assembly, the stage a GLSL text is written for,
// and the uniforms GLSL declares at the top level with the registers they
// take. The object looks at the caller's text and must not outlive it.
//
// Uniforms take float4 registers in declaration order, the way the D3DX
// compiler lays out constants: one per scalar or vector, one per column of a
// matrix (matCxR has C columns), times the array length. Samplers take
// sampler units instead: the unit of their layout binding when there is one,
// else the next unit in declaration order. Only plainly typed uniforms have
// a register layout; structures, uniform blocks, double types and array
// sizes other than a number are refused, and so is a name declared twice.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx9/ConstantTable.h"
#include "platform/gfx9/D3DXShaderCode.h"

namespace gfx9 {

class D3DXShaderSource {
public:
    // A leading UTF-8 byte-order mark is not part of the text.
    explicit D3DXShaderSource(std::string_view text);

    // The text looked at.
    std::string_view Text() const { return text_; }
    // Whether the text is GLSL: a #version line before anything but blanks
    // and comments.
    bool IsGlsl() const;
    // The stage and numbers of a version word: "vs_2_0", "ps_1_4", "vs.1.1".
    static bool ParseVersionWord(std::string_view word, ShaderStage& stage, uint32_t& major, uint32_t& minor);
    // The version word that shader assembly starts with, after blanks and
    // comments; false when the text starts with anything else.
    bool ReadAssemblyVersion(ShaderStage& stage, uint32_t& major, uint32_t& minor) const;
    // The stage GLSL text is written for, told by what it writes: the
    // position (gl_Position, rv3_SetPosition) or the fragment (rv3_SetColor,
    // gl_FragColor, discard ...). False when it shows neither or both.
    bool GuessGlslStage(ShaderStage& stage) const;
    // The top-level uniforms, in declaration order, registers assigned. On a
    // declaration without a register layout: false, and `error` says why and
    // where ("line 4: error: ...").
    bool ReadGlslUniforms(std::vector<ShaderConstant>& constants, std::string& error) const;

private:
    std::string_view text_;
};

}  // namespace gfx9
