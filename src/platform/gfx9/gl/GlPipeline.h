#pragma once
// Direct3D's render, sampler and texture states applied to GL before a
// draw. The device's state is compared with what GL was last given, group
// by group, so only what changed since the last draw reaches GL. States
// without GL state of their own (alpha test, clip planes) go to the
// program's prelude uniforms instead.

#include <array>
#include <cstdint>
#include <optional>

#include "platform/gfx9/Gfx9.h"
#include "platform/gfx9/gl/GlApi.h"
#include "platform/gfx9/gl/GlLimits.h"
#include "platform/gfx9/null/NullDeviceState.h"

namespace gfx9::gl {

class GlImages;
class GlPrograms;
struct GlProgram;

class GlPipeline {
public:
    explicit GlPipeline(const GlLimits& limits);
    ~GlPipeline();
    GlPipeline(const GlPipeline&) = delete;
    GlPipeline& operator=(const GlPipeline&) = delete;

    // Depth, stencil, blending, culling, fill mode, scissor, viewport and
    // clip-distance switches.
    void ApplyStates(const null::NullDeviceState& state);
    // Textures and sampler states of every sampler; answers which of the
    // first stages have a 2D texture (what the fixed-function program samples).
    std::array<bool, MAX_TEXTURE_STAGES> ApplyTextures(const null::NullDeviceState& state, GlImages& images);
    // Alpha test and clip planes into the current program's prelude uniforms.
    void ApplyShaderStates(GlPrograms& programs, GlProgram& program, const null::NullDeviceState& state);
    // Clears set the scissor and write masks behind the pipeline's back:
    // they are set again at the next draw.
    void ForgetClearState() { applied_.reset(); }
    // A texture went away: no unit counts as holding it any more.
    void ForgetTexture(GLuint name);

private:
    struct Fixed {
        bool depthTest, depthWrite;
        GLenum depthFunc, polygonMode;
        bool cull;
        GLenum cullFace;
        bool blend;
        GLenum blendSrc, blendDst;
        uint32_t blendFactor;
        bool stencil;
        GLenum stencilFunc, stencilFail, stencilZFail, stencilPass;
        GLint stencilRef;
        GLuint stencilMask, stencilWriteMask;
        bool scissor;
        RECT scissorRect;
        D3DVIEWPORT9 viewport;
        uint32_t clipPlanes;
    };
    struct Unit {
        GLenum target = 0;
        GLuint name = 0;
    };

    static Fixed Desired(const null::NullDeviceState& state);
    void ApplySampler(uint32_t sampler, const std::array<uint32_t, D3DSAMP_COUNT>& states);

    const GlLimits& limits_;
    std::optional<Fixed> applied_;
    std::array<GLuint, MAX_SAMPLERS> samplers_{};
    std::array<std::optional<std::array<uint32_t, D3DSAMP_COUNT>>, MAX_SAMPLERS> appliedSamplers_;
    std::array<Unit, MAX_SAMPLERS> units_;
};

}  // namespace gfx9::gl
