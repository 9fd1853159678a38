#pragma once
// The D3DX shader compiler and assembler as this layer offers them, for the
// shader passes of the engine. Nothing is translated: the code buffer keeps
// the source text (layout in D3DXShaderCode.h) and the device's
// CreateVertexShader / CreatePixelShader takes it from there.
//
// - D3DXCompileShader accepts GLSL only (a #version line first); its stage
//   comes from a vs_/ps_ profile, else from what the text writes (see
//   D3DXShaderSource). The entry point is not used: GLSL starts at main.
//   The constant table lists the uniforms with their registers. HLSL and
//   anything else fail with D3DXERR_INVALIDDATA and an error text.
// - D3DXAssembleShader keeps shader assembly text whose first word is
//   vs_x_y, ps_x_y, vs.x.y or ps.x.y, so the register-constant path can run
//   on the null backend; the real backend cannot run assembly and refuses it.
// Error texts end in a zero byte that the buffer's size counts. Both record
// each call, with the profile and flags they were given, in D3DXShaderLog.

#include <cstdint>

#include "platform/gfx9/CallLog.h"
#include "platform/gfx9/ConstantTable.h"
#include "platform/gfx9/D3DXBuffer.h"
#include "platform/gfx9/Gfx9Types.h"

namespace gfx9 {

// Include handlers are not offered; callers pass null.
class D3DXInclude;

// One preprocessor definition; a list ends with a null Name. Only an empty
// list (or none) is accepted.
struct D3DXMACRO {
    const char* Name;
    const char* Definition;
};

constexpr uint32_t D3DXSHADER_USE_LEGACY_D3DX9_31_DLL = 0x00010000;

// Compiles `source` for `profile` into `shader` and `constantTable` (either
// may be null when not wanted); on failure `errorMessages` (when not null)
// receives the error text. A null profile counts as empty.
HRESULT D3DXCompileShader(const char* source, uint32_t sourceLength, const D3DXMACRO* defines,
                          D3DXInclude* include, const char* functionName, const char* profile, uint32_t flags,
                          D3DXBuffer** shader, D3DXBuffer** errorMessages, ConstantTable** constantTable);
// Assembles `source` into `shader`; on failure `errorMessages` (when not
// null) receives the error text.
HRESULT D3DXAssembleShader(const char* source, uint32_t sourceLength, const D3DXMACRO* defines,
                           D3DXInclude* include, uint32_t flags, D3DXBuffer** shader, D3DXBuffer** errorMessages);

// The record of compile and assemble calls of the process (main thread only,
// like the shader code that makes them).
CallLog& D3DXShaderLog();

}  // namespace gfx9
