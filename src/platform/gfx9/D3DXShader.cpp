/*
 * Turns GLSL or shader assembly text into an encoded code buffer without translating it: the text
 * is checked, its stage and version are determined, and it is stored with them. Both entry points
 * clear their outputs, run a helper that fills a D3DXShaderCode or an error text, log the outcome
 * in one shared call log, and only then create buffers. GLSL also has its uniforms read and
 * measured against the stage's registers, and they become the constant table. HLSL and macro
 * definitions are refused with an error text.
 */
#include "platform/gfx9/D3DXShader.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/gfx9/CallArgs.h"
#include "platform/gfx9/D3DXShaderCode.h"
#include "platform/gfx9/D3DXShaderSource.h"
#include "platform/gfx9/Gfx9.h"

namespace gfx9 {

namespace {

// The shader model a GLSL text is said to have when its profile names none:
// what both backends report in their capabilities.
constexpr uint32_t kGlslMajor = 3;
constexpr uint32_t kGlslMinor = 0;

// These texts reach the caller through the error buffer. They carry no line end, because Refuse
// adds it.
constexpr const char* kHlslRefused =
    "error: HLSL is not supported by this build; a shader must be GLSL that begins with a #version line";
constexpr const char* kAssemblyRefused = "error: shader assembly is not supported by this build";
constexpr const char* kNotAssembly =
    "error: not shader assembly; the text must begin with vs_x_y, ps_x_y, vs.x.y or ps.x.y";
constexpr const char* kGlslNotAssembled = "error: GLSL is compiled with D3DXCompileShader, not assembled";
constexpr const char* kNoStage =
    "error: cannot tell whether the GLSL is a vertex or a pixel shader; give a vs_ or ps_ profile, or write "
    "through rv3_SetPosition or rv3_SetColor";
constexpr const char* kNoSource = "error: no source text";
constexpr const char* kNoMacros = "error: macro definitions are not supported by this build";

// Writes flags for the log: the one flag known by name comes first and what remains follows in
// hexadecimal, joined by a bar. Unnamed bits therefore still show up in the log.
std::string FlagsText(uint32_t flags) {
    if (flags == 0) return "0";
    std::string text;
    if (flags & D3DXSHADER_USE_LEGACY_D3DX9_31_DLL) text = "USE_LEGACY_D3DX9_31_DLL";
    const uint32_t rest = flags & ~D3DXSHADER_USE_LEGACY_D3DX9_31_DLL;
    if (rest) text += (text.empty() ? "" : "|") + args::Hex(rest);
    return text;
}

// Quotes the text so that an empty string shows as a pair of quotes and stays distinct from a null
// pointer.
std::string OrNull(const char* text) { return text ? std::string("\"") + text + "\"" : "NULL"; }

// A D3DX macro list ends with an entry whose Name is null, so a list holding just that terminator
// counts as having no macros.
bool HasMacros(const D3DXMACRO* defines) { return defines && defines->Name; }

// Hands out the error text (with a line end, as compilers write them) and
// answers the failure code.
HRESULT Refuse(HRESULT hr, const std::string& text, D3DXBuffer** errorMessages) {
    // The text is dropped when the caller passes no place for it; the result code is answered
    // either way.
    if (errorMessages) *errorMessages = D3DXBuffer::FromText(text + "\n");
    return hr;
}

D3DXBuffer* CodeBuffer(const D3DXShaderCode& code) {
    const std::vector<uint8_t> bytes = code.Encode();
    auto* buffer = new D3DXBuffer(static_cast<uint32_t>(bytes.size()));
    std::memcpy(buffer->GetBufferPointer(), bytes.data(), bytes.size());
    return buffer;
}

uint32_t RegisterFileSize(ShaderStage stage) {
    return stage == ShaderStage::Vertex ? MAX_VS_CONSTANTS_F : MAX_PS_CONSTANTS_F;
}

// Whether the uniforms fit the stage's float4 register file; when not, the
// error text names what they need and the limit.
bool FitsRegisterFile(const std::vector<ShaderConstant>& constants, ShaderStage stage, std::string& error) {
    uint32_t used = 0;
    for (const ShaderConstant& constant : constants)
        if (constant.set == RegisterSet::Float4) used = std::max(used, constant.registerIndex + constant.registerCount);
    if (used <= RegisterFileSize(stage)) return true;
    error = "error: the uniforms need " + std::to_string(used) + " constant registers; a " +
            (stage == ShaderStage::Vertex ? "vertex" : "pixel") + " shader has " +
            std::to_string(RegisterFileSize(stage));
    return false;
}

// Sets the error and hands back the code, so that a check can fail in a single return statement.
HRESULT Failure(std::string& error, std::string text, HRESULT hr) {
    error = std::move(text);
    return hr;
}

// The inputs of one compilation, borrowed from the caller and valid only during the call. defines
// and profile may be null.
struct CompileRequest {
    std::string_view text;
    const D3DXMACRO* defines;
    const char* profile;
    uint32_t flags;
};

// Compiles GLSL into its code and constants; answers the failure code (and
// sets `error`) or D3D_OK.
HRESULT CompileGlsl(const CompileRequest& request, D3DXShaderCode& code, std::vector<ShaderConstant>& constants,
                    std::string& error) {
    if (request.text.empty()) return Failure(error, kNoSource, D3DERR_INVALIDCALL);
    if (HasMacros(request.defines)) return Failure(error, kNoMacros, E_NOTIMPL);
    // Reached only with text that is not empty and has no macros, so each kind of refusal keeps
    // its own result code.
    const D3DXShaderSource source(request.text);
    if (!source.IsGlsl()) return Failure(error, kHlslRefused, D3DXERR_INVALIDDATA);

    // The default version goes in before the stage is looked for, because GuessGlslStage is handed
    // only the stage to fill in.
    code.language = ShaderLanguage::Glsl;
    code.major = kGlslMajor;
    code.minor = kGlslMinor;
    code.flags = request.flags;
    // A string_view must not be built from a null pointer, so a missing profile becomes empty
    // text.
    const std::string_view profile = request.profile ? request.profile : "";
    // The profile takes precedence; the source is examined for its stage only when the profile
    // does not parse.
    const bool staged = D3DXShaderSource::ParseVersionWord(profile, code.stage, code.major, code.minor) ||
                        source.GuessGlslStage(code.stage);
    if (!staged) return Failure(error, kNoStage, D3DXERR_INVALIDDATA);
    // The reader fills in error itself, so this failure does not go through Failure.
    if (!source.ReadGlslUniforms(constants, error)) return D3DXERR_INVALIDDATA;
    // Has to follow the stage detection, since the register limit depends on the stage.
    if (!FitsRegisterFile(constants, code.stage, error)) return D3DXERR_INVALIDDATA;
    // Copied so that the code owns its text and does not depend on the caller's memory.
    code.source = std::string(source.Text());
    return D3D_OK;
}

HRESULT AssembleText(std::string_view text, const D3DXMACRO* defines, uint32_t flags, D3DXShaderCode& code,
                     std::string& error) {
    if (text.empty()) return Failure(error, kNoSource, D3DERR_INVALIDCALL);
    if (HasMacros(defines)) return Failure(error, kNoMacros, E_NOTIMPL);
    // Tested before the text is examined, so on the real backend even GLSL passed here gets the
    // general assembly refusal instead of the hint to use D3DXCompileShader.
    if (CurrentBackend() == Backend::Real) return Failure(error, kAssemblyRefused, D3DXERR_INVALIDDATA);
    const D3DXShaderSource source(text);
    // Only the version line is interpreted here; the instructions are stored as they are. When it
    // cannot be read, the message depends on whether the text is GLSL.
    if (!source.ReadAssemblyVersion(code.stage, code.major, code.minor))
        return Failure(error, source.IsGlsl() ? kGlslNotAssembled : kNotAssembly, D3DXERR_INVALIDDATA);
    code.language = ShaderLanguage::Assembly;
    code.flags = flags;
    code.source = std::string(source.Text());
    return D3D_OK;
}

// A null source gives an empty view whatever the length says, which the helpers report as missing
// source text. Otherwise length decides where the text ends, so no terminating zero is needed.
std::string_view SourceText(const char* source, uint32_t length) {
    return source ? std::string_view(source, length) : std::string_view();
}

}  // namespace

// The include handler is ignored and functionName serves only the log. Each of the three outputs
// may be null when the caller does not want it.
HRESULT D3DXCompileShader(const char* source, uint32_t sourceLength, const D3DXMACRO* defines,
                          D3DXInclude* /*include*/, const char* functionName, const char* profile, uint32_t flags,
                          D3DXBuffer** shader, D3DXBuffer** errorMessages, ConstantTable** constantTable) {
    // Cleared before anything can fail, so that after a refusal the caller finds null here and not
    // a stale pointer it might release.
    if (shader) *shader = nullptr;
    if (errorMessages) *errorMessages = nullptr;
    if (constantTable) *constantTable = nullptr;

    D3DXShaderCode code;
    std::vector<ShaderConstant> constants;
    std::string error;
    const HRESULT hr =
        CompileGlsl({SourceText(source, sourceLength), defines, profile, flags}, code, constants, error);
    // Logged before the failure branch so that refused shaders are recorded as well.
    D3DXShaderLog().Add("D3DXCompileShader",
                        {OrNull(functionName), OrNull(profile), FlagsText(flags), args::Num(sourceLength)}, hr);
    if (FAILED(hr)) return Refuse(hr, error, errorMessages);

    if (shader) *shader = CodeBuffer(code);
    // The constants are moved into the table, so they must not be used after this line.
    if (constantTable) *constantTable = new ConstantTable(code.stage, std::move(constants));
    return D3D_OK;
}

// Follows the same steps as D3DXCompileShader but yields no constant table, as uniforms are not
// read from assembly.
HRESULT D3DXAssembleShader(const char* source, uint32_t sourceLength, const D3DXMACRO* defines,
                           D3DXInclude* /*include*/, uint32_t flags, D3DXBuffer** shader,
                           D3DXBuffer** errorMessages) {
    if (shader) *shader = nullptr;
    if (errorMessages) *errorMessages = nullptr;

    D3DXShaderCode code;
    std::string error;
    const HRESULT hr = AssembleText(SourceText(source, sourceLength), defines, flags, code, error);
    D3DXShaderLog().Add("D3DXAssembleShader", {FlagsText(flags), args::Num(sourceLength)}, hr);
    if (FAILED(hr)) return Refuse(hr, error, errorMessages);

    if (shader) *shader = CodeBuffer(code);
    return D3D_OK;
}

// The log is created on the first call and lives until the program ends. Both entry points add to
// this same object, so their entries stand in call order.
CallLog& D3DXShaderLog() {
    static CallLog log;
    return log;
}

}  // namespace gfx9
