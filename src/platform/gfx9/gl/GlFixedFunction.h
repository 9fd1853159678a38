#pragma once
// The fixed-function pipeline of Direct3D 9 as one GLSL program driven by
// uniforms (not a program per state combination). The vertex half takes
// positions through WORLD x VIEW x PROJECTION (or pre-transformed XYZRHW
// positions through the viewport), the diffuse colour (white without one)
// and the texture coordinate set each stage names. The pixel half runs the
// texture stages (the 12 operations DISABLE, SELECTARG1/2, MODULATE/2X/4X,
// ADD, ADDSIGNED, BLENDDIFFUSEALPHA, BLENDTEXTUREALPHA, BLENDFACTORALPHA,
// BLENDCURRENTALPHA on DIFFUSE, CURRENT, TEXTURE, TFACTOR, SPECULAR and
// CONSTANT, which reads as TFACTOR), then the alpha test. A stage without a
// 2D texture samples opaque white. Lighting is not emulated.

#include <array>
#include <string>

#include "platform/gfx9/gl/GlPrograms.h"

namespace gfx9::null {
struct NullDeviceState;
}

namespace gfx9::gl {

// What the current vertex input gives the fixed-function vertex half.
struct FixedVertexInput {
    bool pretransformed = false;  // XYZRHW positions (usage POSITIONT)
    bool diffuse = false;         // COLOR0
    bool specular = false;        // COLOR1
};

class GlFixedFunction {
public:
    // The GLSL texts of the two halves, without the prelude.
    static std::string VertexSource();
    static std::string PixelSource();

    // Sets the uniforms of the fixed halves of the current program from the
    // device state; `textured` says which stages have a 2D texture bound.
    static void Apply(GlPrograms& programs, GlProgram& program, const null::NullDeviceState& state,
                      const FixedVertexInput& input, const std::array<bool, MAX_TEXTURE_STAGES>& textured);
};

}  // namespace gfx9::gl
