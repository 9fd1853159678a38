#pragma once
// The GLSL side of a GL device: shader objects compiled from the code the
// shader stand-ins hand out, programs linked lazily per (vertex shader,
// pixel shader) pair and cached, and the device-wide float4 register files
// (256 vertex, 224 pixel) that reach the programs.
//
// Registers are device state, as in Direct3D: they survive shader switches.
// Each register carries the serial number of its last write; a program
// sends, before a draw, the uniforms whose registers were written since it
// last sent them. A uniform takes its registers from the constant table of
// the shader that declares it (declaration order, as D3DX assigns them); a
// matrix receives its registers as columns, so a matrix set with
// SetMatrixTranspose(M) computes `v * M` with Direct3D's row-vector meaning.
//
// A missing shader (fixed function) is stood in for by the fixed-function
// program's half (GlFixedFunction).

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/gfx9/ConstantTable.h"
#include "platform/gfx9/D3DXShaderCode.h"
#include "platform/gfx9/Gfx9.h"
#include "platform/gfx9/gl/GlApi.h"

namespace gfx9::null {
struct NullDeviceState;
}

namespace gfx9::gl {

struct GlShader {
    GLuint name = 0;
    ShaderStage stage = ShaderStage::Vertex;
    std::vector<ShaderConstant> constants;
};

// The uniforms of the prelude and of the fixed-function program, which the
// device sets by name.
enum class Builtin : uint8_t {
    ClipPlane,
    ClipMask,
    AlphaFunc,
    AlphaRef,
    FfWorld,
    FfViewProj,
    FfPretransformed,
    FfViewport,
    FfDepthRange,
    FfHasDiffuse,
    FfHasSpecular,
    FfTexIndex,
    FfArgSource,
    FfArgModifier,
    FfOp,
    FfOpFactor,
    FfOpBias,
    FfStageCount,
    FfTextured,
    FfTFactor,
    Count
};

// A vertex input a program reads: rv3_<usage><index>.
struct GlAttribute {
    GLint location;
    uint8_t usage;
    uint8_t index;
};

// A uniform a program reads from a register file.
struct GlUniform {
    GLint location;
    GLenum type;
    uint32_t count;  // array elements sent
    ShaderStage stage;
    uint32_t firstRegister;
    uint32_t registerCount;
};

struct GlProgram {
    GLuint name = 0;
    bool linked = false;
    bool failureShown = false;
    std::string log;
    bool fixedVertex = false;  // the fixed-function program stands in for a side
    bool fixedPixel = false;
    std::vector<GlAttribute> attributes;
    std::vector<GlUniform> uniforms;
    GLint vsConst = -1, psConst = -1;  // the raw register arrays
    GLsizei vsConstSize = 0, psConstSize = 0;
    uint64_t sentSerial = 0;
    std::array<GLint, static_cast<std::size_t>(Builtin::Count)> builtins{};
    std::array<std::vector<uint32_t>, static_cast<std::size_t>(Builtin::Count)> builtinValues;
};

class GlPrograms {
public:
    GlPrograms();
    ~GlPrograms();
    GlPrograms(const GlPrograms&) = delete;
    GlPrograms& operator=(const GlPrograms&) = delete;

    // Compiles shader code for `stage`; false (and `error` says why) for
    // code that is not GLSL of that stage or that GL does not compile.
    bool Compile(const void* code, uint32_t size, ShaderStage stage, GlShader& out, std::string& error);
    // Keeps a compiled shader for the shader object made with it.
    void Adopt(const Unknown* owner, GlShader shader);
    // Drops the shader of an object that goes away, and every program using it.
    void Forget(const Unknown* owner);

    // The program for the shaders bound (null: the fixed-function half),
    // linked at the first call. Check `linked`.
    GlProgram& ProgramFor(const Unknown* vertexShader, const Unknown* pixelShader);
    // Makes the program current and sends the registers it has not seen.
    void Use(GlProgram& program, const null::NullDeviceState& state);
    // Notes a write of registers [first, first + count) of a stage.
    void Touch(ShaderStage stage, uint32_t first, uint32_t count);

    // Builtin uniforms of the current program, sent only when they change.
    void SetInts(GlProgram& program, Builtin builtin, const GLint* values, GLsizei count);
    void SetFloats(GlProgram& program, Builtin builtin, const GLfloat* values, GLsizei count, GLsizei width);
    // A Direct3D (row-major, row-vector) matrix, for `v * M` in GLSL.
    void SetMatrix(GlProgram& program, Builtin builtin, const D3DMATRIX& matrix);
    // The GL program in use now (0 after a forget).
    void ForgetCurrent() { current_ = 0; }

private:
    using Key = std::pair<const Unknown*, const Unknown*>;

    const GlShader* ShaderOf(const Unknown* owner) const;
    void Link(GlProgram& program, const GlShader& vertex, const GlShader& pixel);
    void ReadInterface(GlProgram& program, const GlShader& vertex, const GlShader& pixel);
    void SendUniform(const GlUniform& uniform, const null::NullDeviceState& state);
    uint64_t Latest(ShaderStage stage, uint32_t first, uint32_t count) const;
    bool Changed(GlProgram& program, Builtin builtin, const void* values, std::size_t bytes);

    std::map<const Unknown*, GlShader> shaders_;    // looked up, never listed
    std::map<Key, std::unique_ptr<GlProgram>> programs_;  // looked up, never listed
    GlShader fixedVertex_;
    GlShader fixedPixel_;
    std::array<uint64_t, MAX_VS_CONSTANTS_F> vsSerials_{};
    std::array<uint64_t, MAX_PS_CONSTANTS_F> psSerials_{};
    uint64_t serial_ = 0;
    GLuint current_ = 0;
};

}  // namespace gfx9::gl
