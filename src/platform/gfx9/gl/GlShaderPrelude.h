#pragma once
// The text the GL backend puts into every shader it compiles, right after
// the #version line (and any #extension lines that follow it), so that the
// project's GLSL reaches Direct3D's state through names of its own:
//
// vertex shaders
//   uniform vec4 rv3_vsConst[256];  the vertex constant registers, as
//                                   SetVertexShaderConstantF leaves them
//   uniform vec4 rv3_clipPlane[6];  user clip planes (clip space for shaders,
//   uniform int rv3_clipMask;       world space for the fixed-function
//                                   program) and D3DRS_CLIPPLANEENABLE
//   void rv3_SetPosition(vec4 p)    writes gl_Position and gl_ClipDistance
// pixel shaders
//   uniform vec4 rv3_psConst[224];  the pixel constant registers
//   uniform int rv3_alphaFunc;      the D3DCMP function of the alpha test
//                                   (D3DCMP_ALWAYS while the test is off)
//   uniform float rv3_alphaRef;     D3DRS_ALPHAREF, 0 to 255
//   void rv3_SetColor(vec4 c)       applies the alpha test (discard) and
//                                   writes colour output 0
//
// Vertex inputs are not declared here: each shader declares the ones it
// reads, with the type it wants, as rv3_<usage><index> (rv3_position0,
// rv3_texcoord1, rv3_color0 ...). A #line directive after the prelude keeps
// the line numbers of compiler messages those of the shader's own text.

#include <string>
#include <string_view>

#include "platform/gfx9/D3DXShaderCode.h"

namespace gfx9::gl {

// The shader text with the prelude of its stage inserted.
std::string WithPrelude(std::string_view source, ShaderStage stage);

}  // namespace gfx9::gl
