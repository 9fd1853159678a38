/*
 * Turns the device's Direct3D state into GL calls before a draw and keeps a shadow of what GL was
 * last given, so that an unchanged group costs a comparison only. Desired translates render states
 * into plain GL values and ApplyStates sends the differences; ApplyTextures does the same for
 * samplers and texture units, getting the textures from GlImages on the way. ApplyShaderStates
 * writes uniforms through GlPrograms, so its program must be current by then. The shadow holds
 * only while code that changes the same GL state elsewhere reports it through ForgetClearState or
 * ForgetTexture.
 */
#include "platform/gfx9/gl/GlPipeline.h"

#include <algorithm>
#include <cstring>

#include "platform/gfx9/gl/GlImages.h"
#include "platform/gfx9/gl/GlPrograms.h"
#include "platform/gfx9/null/NullImageOwner.h"

namespace gfx9::gl {

namespace {

// Direct3D enumerations (from 1) to GL, with the value a stray number takes.
template <std::size_t N>
GLenum Lookup(const GLenum (&table)[N], uint32_t value, GLenum otherwise) {
    // Entry 0 of a table stands for the Direct3D value 1, so D3DCMP_LESS (2) reads kCompare[1],
    // GL_LESS. The value 0 and anything past the end take `otherwise`, which keeps the index in
    // range.
    return value >= 1 && value <= N ? table[value - 1] : otherwise;
}

constexpr GLenum kCompare[] = {GL_NEVER,   GL_LESS,     GL_EQUAL,  GL_LEQUAL,
                               GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
// Direct3D's saturating INCRSAT and DECRSAT come fourth and fifth and are GL's plain GL_INCR and
// GL_DECR; Direct3D's own INCR and DECR wrap, hence the _WRAP pair at the end.
constexpr GLenum kStencilOps[] = {GL_KEEP, GL_ZERO,   GL_REPLACE,   GL_INCR,
                                  GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
constexpr GLenum kFillModes[] = {GL_POINT, GL_LINE, GL_FILL};
// Serves source and destination alike. The last two entries read the constant colour that
// ApplyStates sets with glBlendColor.
constexpr GLenum kBlend[] = {
    GL_ZERO,      GL_ONE,       GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR, GL_SRC_ALPHA,
    GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR,
    GL_SRC_ALPHA_SATURATE,
    GL_SRC_ALPHA,            // BOTHSRCALPHA (the destination follows below)
    GL_ONE_MINUS_SRC_ALPHA,  // BOTHINVSRCALPHA
    GL_CONSTANT_COLOR, GL_ONE_MINUS_CONSTANT_COLOR,
};

// The table is built per call because its last entry, for mirror-once, depends on the context:
// without the extension that mode falls back to a plain clamp.
GLenum AddressMode(uint32_t mode, const GlLimits& limits) {
    const GLenum mirrorOnce = limits.mirrorClampToEdge ? GL_MIRROR_CLAMP_TO_EDGE : GL_CLAMP_TO_EDGE;
    const GLenum table[] = {GL_REPEAT, GL_MIRRORED_REPEAT, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_BORDER, mirrorOnce};
    return Lookup(table, mode, GL_REPEAT);
}

// MINFILTER and MIPFILTER make GL's one minifying filter.
GLenum MinFilter(uint32_t min, uint32_t mip) {
    // D3DTEXF_ANISOTROPIC is above D3DTEXF_LINEAR and so counts as linear here; the degree of
    // anisotropy is a sampler parameter of its own, set in ApplySampler.
    const bool linear = min >= D3DTEXF_LINEAR;
    if (mip == D3DTEXF_NONE) return linear ? GL_LINEAR : GL_NEAREST;
    if (mip == D3DTEXF_POINT) return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    // In GL's names the first word is the filter inside a level and the last the one between
    // levels: min POINT with mip LINEAR gives GL_NEAREST_MIPMAP_LINEAR.
    return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
}

// A D3DCOLOR holds alpha in its top byte, then red, green and blue: 0x80FF0000 becomes 1, 0, 0 and
// about 0.502.
void ColorOf(D3DCOLOR color, GLfloat out[4]) {
    out[0] = ((color >> 16) & 0xFF) / 255.0f;
    out[1] = ((color >> 8) & 0xFF) / 255.0f;
    out[2] = (color & 0xFF) / 255.0f;
    out[3] = (color >> 24) / 255.0f;
}

void Switch(GLenum capability, bool on) { (on ? glEnable : glDisable)(capability); }

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

bool SameViewport(const D3DVIEWPORT9& a, const D3DVIEWPORT9& b) {
    return a.X == b.X && a.Y == b.Y && a.Width == b.Width && a.Height == b.Height && a.MinZ == b.MinZ &&
           a.MaxZ == b.MaxZ;
}

}  // namespace

GlPipeline::GlPipeline(const GlLimits& limits) : limits_(limits) {
    glGenSamplers(static_cast<GLsizei>(samplers_.size()), samplers_.data());
    // Unit s keeps sampler object s for the pipeline's whole life, so later changes only touch the
    // object's parameters. A bound sampler object overrides the texture's own filter and wrap
    // settings, which lets two units read one texture differently.
    for (uint32_t s = 0; s < MAX_SAMPLERS; ++s) glBindSampler(s, samplers_[s]);
}

GlPipeline::~GlPipeline() { glDeleteSamplers(static_cast<GLsizei>(samplers_.size()), samplers_.data()); }

// Only translates and makes no GL call, so ApplyStates can compare the result with the last one
// field by field.
GlPipeline::Fixed GlPipeline::Desired(const null::NullDeviceState& state) {
    const auto& rs = state.renderStates;
    Fixed f{};
    // Any value but D3DZB_FALSE turns the test on, so D3DZB_USEW behaves like D3DZB_TRUE.
    f.depthTest = rs[D3DRS_ZENABLE] != D3DZB_FALSE;
    f.depthWrite = rs[D3DRS_ZWRITEENABLE] != 0;
    f.depthFunc = Lookup(kCompare, rs[D3DRS_ZFUNC], GL_LEQUAL);
    f.polygonMode = Lookup(kFillModes, rs[D3DRS_FILLMODE], GL_FILL);
    // GL sees the winding Direct3D sees (rows of the framebuffer are rows of
    // the image), and Direct3D's front faces are the clockwise ones.
    f.cull = rs[D3DRS_CULLMODE] == D3DCULL_CW || rs[D3DRS_CULLMODE] == D3DCULL_CCW;
    // ApplyStates declares clockwise faces to be the front ones, so culling CW drops GL_FRONT.
    // With culling off this yields GL_BACK, which has no effect.
    f.cullFace = rs[D3DRS_CULLMODE] == D3DCULL_CW ? GL_FRONT : GL_BACK;
    f.blend = rs[D3DRS_ALPHABLENDENABLE] != 0;
    f.blendSrc = Lookup(kBlend, rs[D3DRS_SRCBLEND], GL_ONE);
    f.blendDst = Lookup(kBlend, rs[D3DRS_DESTBLEND], GL_ZERO);
    // The two BOTH modes are set on the source side but decide both factors, so D3DRS_DESTBLEND is
    // overruled: BOTHSRCALPHA with a destination of ONE still blends with GL_SRC_ALPHA and
    // GL_ONE_MINUS_SRC_ALPHA. This has to follow the lookup of blendDst.
    if (rs[D3DRS_SRCBLEND] == D3DBLEND_BOTHSRCALPHA) f.blendDst = GL_ONE_MINUS_SRC_ALPHA;
    if (rs[D3DRS_SRCBLEND] == D3DBLEND_BOTHINVSRCALPHA) f.blendDst = GL_SRC_ALPHA;
    f.blendFactor = rs[D3DRS_BLENDFACTOR];
    f.stencil = rs[D3DRS_STENCILENABLE] != 0;
    f.stencilFunc = Lookup(kCompare, rs[D3DRS_STENCILFUNC], GL_ALWAYS);
    f.stencilFail = Lookup(kStencilOps, rs[D3DRS_STENCILFAIL], GL_KEEP);
    f.stencilZFail = Lookup(kStencilOps, rs[D3DRS_STENCILZFAIL], GL_KEEP);
    f.stencilPass = Lookup(kStencilOps, rs[D3DRS_STENCILPASS], GL_KEEP);
    // Only the low eight bits count: 0x1FF is sent as 0xFF.
    f.stencilRef = static_cast<GLint>(rs[D3DRS_STENCILREF] & 0xFF);
    f.stencilMask = rs[D3DRS_STENCILMASK];
    f.stencilWriteMask = rs[D3DRS_STENCILWRITEMASK];
    f.scissor = rs[D3DRS_SCISSORTESTENABLE] != 0;
    f.scissorRect = state.scissor;
    f.viewport = state.viewport;
    f.clipPlanes = rs[D3DRS_CLIPPLANEENABLE] & ((1u << null::MAX_CLIP_PLANES) - 1);
    return f;
}

void GlPipeline::ApplyStates(const null::NullDeviceState& state) {
    const Fixed want = Desired(state);
    // With nothing applied yet, or after ForgetClearState, every group is sent. `was` then refers
    // to `want` merely to have something valid to refer to, since the empty optional must not be
    // read.
    const bool all = !applied_;
    const Fixed& was = all ? want : *applied_;

    if (all || want.depthTest != was.depthTest) Switch(GL_DEPTH_TEST, want.depthTest);
    if (all || want.depthFunc != was.depthFunc) glDepthFunc(want.depthFunc);
    if (all || want.depthWrite != was.depthWrite) glDepthMask(want.depthWrite ? GL_TRUE : GL_FALSE);
    if (all || want.polygonMode != was.polygonMode) glPolygonMode(GL_FRONT_AND_BACK, want.polygonMode);
    if (all || want.cull != was.cull) Switch(GL_CULL_FACE, want.cull);
    // A value that never varies has no field in Fixed and is sent only on a full pass, as is the
    // colour mask at the end.
    if (all) glFrontFace(GL_CW);
    if (all || want.cullFace != was.cullFace) glCullFace(want.cullFace);
    if (all || want.blend != was.blend) Switch(GL_BLEND, want.blend);
    if (all || want.blendSrc != was.blendSrc || want.blendDst != was.blendDst)
        glBlendFunc(want.blendSrc, want.blendDst);
    if (all || want.blendFactor != was.blendFactor) {
        GLfloat c[4];
        ColorOf(want.blendFactor, c);
        glBlendColor(c[0], c[1], c[2], c[3]);
    }
    if (all || want.stencil != was.stencil) Switch(GL_STENCIL_TEST, want.stencil);
    // GL takes function, reference and mask in one call, so a change of any of them sends all
    // three.
    if (all || want.stencilFunc != was.stencilFunc || want.stencilRef != was.stencilRef ||
        want.stencilMask != was.stencilMask)
        glStencilFuncSeparate(GL_FRONT_AND_BACK, want.stencilFunc, want.stencilRef, want.stencilMask);
    if (all || want.stencilFail != was.stencilFail || want.stencilZFail != was.stencilZFail ||
        want.stencilPass != was.stencilPass)
        glStencilOpSeparate(GL_FRONT_AND_BACK, want.stencilFail, want.stencilZFail, want.stencilPass);
    if (all || want.stencilWriteMask != was.stencilWriteMask) glStencilMask(want.stencilWriteMask);
    if (all || want.scissor != was.scissor) Switch(GL_SCISSOR_TEST, want.scissor);
    if (all || !SameRect(want.scissorRect, was.scissorRect)) {
        const RECT& r = want.scissorRect;
        // glScissor rejects a negative size and would leave the old rectangle in force. A
        // rectangle with left 30 and right 10 gives -20, raised to 0: an empty box that lets
        // nothing through.
        glScissor(r.left, r.top, std::max(r.right - r.left, 0), std::max(r.bottom - r.top, 0));
    }
    if (all || !SameViewport(want.viewport, was.viewport)) {
        const D3DVIEWPORT9& vp = want.viewport;
        // Upper-left clip origin: the viewport is given in the image's own rows.
        glViewport(static_cast<GLint>(vp.X), static_cast<GLint>(vp.Y), static_cast<GLsizei>(vp.Width),
                   static_cast<GLsizei>(vp.Height));
        glDepthRange(vp.MinZ, vp.MaxZ);
    }
    // These switches make GL clip by the distances a shader writes. ApplyShaderStates gives the
    // shader the same mask, cut to the same number of planes, and the two must stay equal.
    for (uint32_t plane = 0; plane < null::MAX_CLIP_PLANES; ++plane) {
        const uint32_t bit = 1u << plane;
        if (all || (want.clipPlanes & bit) != (was.clipPlanes & bit))
            Switch(GL_CLIP_DISTANCE0 + plane, (want.clipPlanes & bit) != 0);
    }
    if (all) glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    applied_ = want;
}

// Sends the whole group whenever one state of the sampler differs; the comparison is made in
// ApplyTextures.
void GlPipeline::ApplySampler(uint32_t sampler, const std::array<uint32_t, D3DSAMP_COUNT>& s) {
    const GLuint name = samplers_[sampler];
    glSamplerParameteri(name, GL_TEXTURE_WRAP_S, static_cast<GLint>(AddressMode(s[D3DSAMP_ADDRESSU], limits_)));
    glSamplerParameteri(name, GL_TEXTURE_WRAP_T, static_cast<GLint>(AddressMode(s[D3DSAMP_ADDRESSV], limits_)));
    glSamplerParameteri(name, GL_TEXTURE_WRAP_R, static_cast<GLint>(AddressMode(s[D3DSAMP_ADDRESSW], limits_)));
    GLfloat border[4];
    ColorOf(s[D3DSAMP_BORDERCOLOR], border);
    glSamplerParameterfv(name, GL_TEXTURE_BORDER_COLOR, border);
    glSamplerParameteri(name, GL_TEXTURE_MIN_FILTER,
                        static_cast<GLint>(MinFilter(s[D3DSAMP_MINFILTER], s[D3DSAMP_MIPFILTER])));
    glSamplerParameteri(name, GL_TEXTURE_MAG_FILTER, s[D3DSAMP_MAGFILTER] >= D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
    float bias = 0.0f;
    // The state word holds the bits of a float, not a number to convert: 0x3F800000 means a bias
    // of 1.0, where a cast would give 1065353216.
    std::memcpy(&bias, &s[D3DSAMP_MIPMAPLODBIAS], sizeof bias);
    glSamplerParameterf(name, GL_TEXTURE_LOD_BIAS, bias);
    if (limits_.maxAnisotropy > 1.0f) {
        const bool anisotropic =
            s[D3DSAMP_MINFILTER] == D3DTEXF_ANISOTROPIC || s[D3DSAMP_MAGFILTER] == D3DTEXF_ANISOTROPIC;
        // A state of 0 is raised to 1, and 16 on a context that allows 8 becomes 8. The check
        // above guarantees an upper bound over 1, as std::clamp needs. Without anisotropic
        // filtering 1 is sent, which undoes an earlier larger value.
        const float amount =
            anisotropic ? std::clamp(static_cast<float>(s[D3DSAMP_MAXANISOTROPY]), 1.0f, limits_.maxAnisotropy) : 1.0f;
        glSamplerParameterf(name, GL_TEXTURE_MAX_ANISOTROPY_EXT, amount);
    }
    // Textures that have an sRGB twin are stored as it and read raw unless
    // the sampler asks for the conversion.
    if (limits_.srgbDecode)
        glSamplerParameteri(name, GL_TEXTURE_SRGB_DECODE_EXT,
                            s[D3DSAMP_SRGBTEXTURE] ? GL_DECODE_EXT : GL_SKIP_DECODE_EXT);
}

std::array<bool, MAX_TEXTURE_STAGES> GlPipeline::ApplyTextures(const null::NullDeviceState& state,
                                                                GlImages& images) {
    std::array<bool, MAX_TEXTURE_STAGES> textured{};
    for (uint32_t s = 0; s < MAX_SAMPLERS; ++s) {
        // An entry that was never sent is an empty optional, which differs from any state, so the
        // first call sets up every sampler.
        if (appliedSamplers_[s] != state.samplerStates[s]) {
            ApplySampler(s, state.samplerStates[s]);
            appliedSamplers_[s] = state.samplerStates[s];
        }
        BaseTexture* texture = state.textures[s].Get();
        auto* owner = dynamic_cast<null::NullImageOwner*>(texture);
        // Mirror may create and fill the texture on the scratch unit. It therefore runs before
        // this unit is made active, and no code below assumes which unit is active. No texture, or
        // one that is not a NullImageOwner, leaves the unit empty.
        GlImage* image = owner ? &images.Mirror(owner->Store(), texture->GetType()) : nullptr;
        Unit& unit = units_[s];
        const Unit want = image ? Unit{image->target, image->name} : Unit{};
        if (want.target != unit.target || want.name != unit.name) {
            glActiveTexture(GL_TEXTURE0 + s);
            // A GL unit has one binding per target. When a cube map follows a 2D texture, or
            // nothing follows it, the old target has to be cleared or the 2D texture would stay
            // bound beside the new one.
            if (unit.name && unit.target != want.target) glBindTexture(unit.target, 0);
            if (want.name) glBindTexture(want.target, want.name);
            unit = want;
        }
        if (!image) continue;
        if (s < MAX_TEXTURE_STAGES) textured[s] = image->target == GL_TEXTURE_2D;
        // MAXMIPLEVEL names the largest level to use: GL's base level.
        const uint32_t base = std::min(state.samplerStates[s][D3DSAMP_MAXMIPLEVEL], image->levels - 1);
        if (base != image->baseLevel) {
            // The binding may have been unchanged above, in which case this unit is not yet the
            // active one.
            glActiveTexture(GL_TEXTURE0 + s);
            glTexParameteri(image->target, GL_TEXTURE_BASE_LEVEL, static_cast<GLint>(base));
            image->baseLevel = base;
        }
    }
    return textured;
}

void GlPipeline::ApplyShaderStates(GlPrograms& programs, GlProgram& program, const null::NullDeviceState& state) {
    const auto& rs = state.renderStates;
    // A disabled alpha test becomes the comparison that always passes, so the shader needs no
    // separate switch. The reference below is sent in its 0 to 255 range, not scaled to 1.
    const uint32_t alphaTest = rs[D3DRS_ALPHATESTENABLE] ? rs[D3DRS_ALPHAFUNC] : uint32_t{D3DCMP_ALWAYS};
    const GLint alphaFunc = static_cast<GLint>(alphaTest);
    const GLfloat alphaRef = static_cast<GLfloat>(rs[D3DRS_ALPHAREF] & 0xFF);
    programs.SetInts(program, Builtin::AlphaFunc, &alphaFunc, 1);
    programs.SetFloats(program, Builtin::AlphaRef, &alphaRef, 1, 1);
    const GLint clipMask = static_cast<GLint>(rs[D3DRS_CLIPPLANEENABLE] & ((1u << null::MAX_CLIP_PLANES) - 1));
    programs.SetInts(program, Builtin::ClipMask, &clipMask, 1);
    programs.SetFloats(program, Builtin::ClipPlane, state.clipPlanes[0].data(), null::MAX_CLIP_PLANES, 4);
}

// GL hands out names of deleted textures again. Were the old name left here, a new texture that
// received it would look already bound and its glBindTexture would be skipped.
void GlPipeline::ForgetTexture(GLuint name) {
    for (Unit& unit : units_)
        if (unit.name == name) unit = Unit{};
}

}  // namespace gfx9::gl
