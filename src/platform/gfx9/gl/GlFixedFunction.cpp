/*
 * Expresses Direct3D 9 fixed-function state as uniform values for two constant shader texts, so a
 * state change never needs a new program. PixelSource builds its text from a head, one block per
 * stage and a closing call to rv3_SetColor; that function, rv3_clipMask and rv3_clipPlane have to
 * be declared ahead of these texts. Apply does the per-draw work: it looks up each stage operation
 * through CombineWeights and ArgWeights, then hands whole arrays to GlPrograms. The array layout
 * written there and the index arithmetic in the GLSL must change together.
 */
#include "platform/gfx9/gl/GlFixedFunction.h"

#include "platform/gfx9/D3DXMath.h"
#include "platform/gfx9/null/NullDeviceState.h"

namespace gfx9::gl {

namespace {

// Vectors stand on the left of the matrices, following Direct3D's row-vector convention. For
// pre-transformed input the viewport is undone: with X = 0 and Width = 640, p.x = 320 becomes 320
// / 640 * 2 - 1 = 0, and y is flipped so that the top row lands at +1. Multiplying by w = 1 / rhw
// cancels the later perspective divide while keeping perspective-correct interpolation; an rhw of
// 0 counts as w = 1. Disabled clip planes write distance 0, which clips nothing.
constexpr const char* kVertexSource = R"(#version 330 core
in vec4 rv3_position0;
in vec4 rv3_positiont0;
in vec4 rv3_color0;
in vec4 rv3_color1;
in vec4 rv3_texcoord0;
in vec4 rv3_texcoord1;
in vec4 rv3_texcoord2;
in vec4 rv3_texcoord3;
in vec4 rv3_texcoord4;
in vec4 rv3_texcoord5;
in vec4 rv3_texcoord6;
in vec4 rv3_texcoord7;
uniform mat4 rv3_ffWorld;
uniform mat4 rv3_ffViewProj;
uniform bool rv3_ffPretransformed;
uniform vec4 rv3_ffViewport;
uniform vec2 rv3_ffDepthRange;
uniform bool rv3_ffHasDiffuse;
uniform bool rv3_ffHasSpecular;
uniform int rv3_ffTexIndex[8];
out vec4 rv3_ffDiffuse;
out vec4 rv3_ffSpecular;
out vec2 rv3_ffUV[8];

void main() {
    rv3_ffDiffuse = rv3_ffHasDiffuse ? rv3_color0 : vec4(1.0);
    rv3_ffSpecular = rv3_ffHasSpecular ? rv3_color1 : vec4(0.0);
    vec4 sets[8] = vec4[8](rv3_texcoord0, rv3_texcoord1, rv3_texcoord2, rv3_texcoord3,
                           rv3_texcoord4, rv3_texcoord5, rv3_texcoord6, rv3_texcoord7);
    for (int i = 0; i < 8; ++i) rv3_ffUV[i] = sets[rv3_ffTexIndex[i]].xy;
    if (rv3_ffPretransformed) {
        // Screen pixels back to clip space, so that the viewport puts them
        // where they were given; user clip planes do not apply to them.
        vec4 p = rv3_positiont0;
        float w = p.w != 0.0 ? 1.0 / p.w : 1.0;
        float depth = rv3_ffDepthRange.y - rv3_ffDepthRange.x;
        vec3 ndc = vec3((p.x - rv3_ffViewport.x) / rv3_ffViewport.z * 2.0 - 1.0,
                        1.0 - (p.y - rv3_ffViewport.y) / rv3_ffViewport.w * 2.0,
                        depth != 0.0 ? (p.z - rv3_ffDepthRange.x) / depth : p.z);
        gl_Position = vec4(ndc * w, w);
        for (int i = 0; i < 6; ++i) gl_ClipDistance[i] = 0.0;
    } else {
        // Fixed-function clip planes are given in world space.
        vec4 world = rv3_position0 * rv3_ffWorld;
        gl_Position = world * rv3_ffViewProj;
        for (int i = 0; i < 6; ++i)
            gl_ClipDistance[i] = (rv3_clipMask & (1 << i)) != 0 ? dot(world, rv3_clipPlane[i]) : 0.0;
    }
}
)";

// Each stage combines twice (colour, then alpha), each combination reads two
// arguments. Operations and arguments are weights set from the stage states
// (see Apply), so the text is arithmetic without branches, which software
// rasterizers compile quickly:
//   argument = sum of weights x (diffuse, current, texture, factor, specular),
//              then complemented (1 - v) and alpha-replicated by weight;
//   result   = a1 (p1 + q f) + a2 (p2 - q f) + m a1 a2 + bias,
//              f = weights . (diffuse.a, texture.a, factor.a, current.a).
constexpr const char* kPixelHead = R"(#version 330 core
in vec4 rv3_ffDiffuse;
in vec4 rv3_ffSpecular;
in vec2 rv3_ffUV[8];
uniform sampler2D rv3_ffSampler0;
uniform sampler2D rv3_ffSampler1;
uniform sampler2D rv3_ffSampler2;
uniform sampler2D rv3_ffSampler3;
uniform sampler2D rv3_ffSampler4;
uniform sampler2D rv3_ffSampler5;
uniform sampler2D rv3_ffSampler6;
uniform sampler2D rv3_ffSampler7;
uniform vec4 rv3_ffArgSource[32];
uniform vec4 rv3_ffArgModifier[32];
uniform vec4 rv3_ffOp[16];
uniform vec4 rv3_ffOpFactor[16];
uniform float rv3_ffOpBias[16];
uniform int rv3_ffStageCount;
uniform bool rv3_ffTextured[8];
uniform vec4 rv3_ffTFactor;

vec4 rv3_ffArg(int j, vec4 current, vec4 tex) {
    vec4 w = rv3_ffArgSource[j];
    vec4 m = rv3_ffArgModifier[j];
    vec4 v = w.x * rv3_ffDiffuse + w.y * current + w.z * tex + w.w * rv3_ffTFactor + m.x * rv3_ffSpecular;
    v = mix(v, vec4(1.0) - v, m.y);
    return mix(v, vec4(v.a), m.z);
}

vec4 rv3_ffCombine(int i, vec4 current, vec4 tex) {
    vec4 a1 = rv3_ffArg(i * 2, current, tex);
    vec4 a2 = rv3_ffArg(i * 2 + 1, current, tex);
    vec4 k = rv3_ffOp[i];
    float f = dot(rv3_ffOpFactor[i], vec4(rv3_ffDiffuse.a, tex.a, rv3_ffTFactor.a, current.a));
    return a1 * (k.x + k.z * f) + a2 * (k.y - k.z * f) + k.w * a1 * a2 + vec4(rv3_ffOpBias[i]);
}

void main() {
    vec4 current = rv3_ffDiffuse;
)";

// One block per stage: the samplers of an array could not be picked by a
// loop index in GLSL 3.30.
std::string StageBlock(int stage) {
    // Stage 1, for example, emits combinations 2 (colour) and 3 (alpha). Both read the old
    // `current`, because it is assigned only once the two results are joined. The clamp belongs to
    // each stage: a MODULATE4X result above 1 saturates before the next stage reads it.
    const std::string s = std::to_string(stage);
    return "    if (rv3_ffStageCount > " + s + ") {\n        vec4 tex = rv3_ffTextured[" + s +
           "] ? texture(rv3_ffSampler" + s + ", rv3_ffUV[" + s + "]) : vec4(1.0);\n" +
           "        current = clamp(vec4(rv3_ffCombine(" + std::to_string(stage * 2) + ", current, tex).rgb, " +
           "rv3_ffCombine(" + std::to_string(stage * 2 + 1) + ", current, tex).a), 0.0, 1.0);\n    }\n";
}

// An operation as weights: p1, p2, q, m, bias and which alpha f is.
struct OpWeights {
    // Key that CombineWeights compares with the COLOROP or ALPHAOP stage state.
    uint32_t op;
    // The first four travel as one vec4 of rv3_ffOp in the order p1, p2, q, m, which the shader
    // reads as k.x to k.w; bias has its own array.
    GLfloat p1, p2, q, m, bias;
    // The number is also the component of rv3_ffOpFactor that gets weight 1, so its order must
    // match the dot product in rv3_ffCombine.
    int factor;  // -1 none, else 0 diffuse, 1 texture, 2 factor, 3 current
};

// SELECTARG1 must stay first, since CombineWeights falls back to kOps[0]. The blend rows give a1 f
// + a2 (1 - f): with f = 0.25, a1 = 0.8 and a2 = 0.4 the result is 0.2 + 0.3 = 0.5. DISABLE has no
// row and so takes the fallback.
constexpr OpWeights kOps[] = {
    {D3DTOP_SELECTARG1, 1, 0, 0, 0, 0, -1},        {D3DTOP_SELECTARG2, 0, 1, 0, 0, 0, -1},
    {D3DTOP_MODULATE, 0, 0, 0, 1, 0, -1},          {D3DTOP_MODULATE2X, 0, 0, 0, 2, 0, -1},
    {D3DTOP_MODULATE4X, 0, 0, 0, 4, 0, -1},        {D3DTOP_ADD, 1, 1, 0, 0, 0, -1},
    {D3DTOP_ADDSIGNED, 1, 1, 0, 0, -0.5f, -1},     {D3DTOP_BLENDDIFFUSEALPHA, 0, 1, 1, 0, 0, 0},
    {D3DTOP_BLENDTEXTUREALPHA, 0, 1, 1, 0, 0, 1},  {D3DTOP_BLENDFACTORALPHA, 0, 1, 1, 0, 0, 2},
    {D3DTOP_BLENDCURRENTALPHA, 0, 1, 1, 0, 0, 3},
};

// Argument selectors as weights of (diffuse, current, texture, factor) and
// of specular; TEMP is never written here and reads as zero, CONSTANT reads
// as the texture factor.
void ArgWeights(uint32_t arg, GLfloat source[4], GLfloat modifier[4]) {
    // The mask strips the modifier flags, so TEXTURE with COMPLEMENT still selects the texture:
    // source becomes (0, 0, 1, 0) and modifier (0, 1, 0, 0), which the shader turns into 1 - tex.
    const uint32_t selector = arg & D3DTA_SELECTMASK;
    // Clearing first makes an unmatched selector read as zero and gives modifier[3], which the
    // shader does not use, a defined value for the upload.
    for (int i = 0; i < 4; ++i) source[i] = modifier[i] = 0.0f;
    if (selector == D3DTA_DIFFUSE) source[0] = 1.0f;
    if (selector == D3DTA_CURRENT) source[1] = 1.0f;
    if (selector == D3DTA_TEXTURE) source[2] = 1.0f;
    if (selector == D3DTA_TFACTOR || selector == D3DTA_CONSTANT) source[3] = 1.0f;
    // Specular is the fifth source and has no room in the source vec4, so its weight travels in
    // the first modifier component.
    if (selector == D3DTA_SPECULAR) modifier[0] = 1.0f;
    modifier[1] = (arg & D3DTA_COMPLEMENT) ? 1.0f : 0.0f;
    modifier[2] = (arg & D3DTA_ALPHAREPLICATE) ? 1.0f : 0.0f;
}

// Fills the weights of one combination (`i` = stage * 2 + 0 colour, 1 alpha).
void CombineWeights(uint32_t op, uint32_t arg1, uint32_t arg2, uint32_t i, GLfloat* argSource,
                    GLfloat* argModifier, GLfloat* ops, GLfloat* factors, GLfloat* bias) {
    const OpWeights* weights = nullptr;
    for (const OpWeights& entry : kOps)
        if (entry.op == op) weights = &entry;
    // A disabled (or unknown) alpha operation under an enabled colour one
    // keeps the alpha it was given.
    if (!weights) {
        // SELECTARG1 on CURRENT has p1 = 1 and every other weight 0, so the combination returns
        // what the stage received. A colour operation that kOps lacks passes through in the same
        // way.
        weights = &kOps[0];
        arg1 = D3DTA_CURRENT;
    }
    // Each combination owns two consecutive vec4 slots, one per argument. For i = 3 the floats
    // start at 24 and 28, which are vec4 elements 6 and 7, the i * 2 and i * 2 + 1 that
    // rv3_ffCombine reads.
    ArgWeights(arg1, argSource + i * 8, argModifier + i * 8);
    ArgWeights(arg2, argSource + i * 8 + 4, argModifier + i * 8 + 4);
    const GLfloat k[4] = {weights->p1, weights->p2, weights->q, weights->m};
    for (int c = 0; c < 4; ++c) {
        ops[i * 4 + c] = k[c];
        // A factor of -1 equals no component, so all four weights are 0 and f vanishes from the
        // result.
        factors[i * 4 + c] = weights->factor == c ? 1.0f : 0.0f;
    }
    bias[i] = weights->bias;
}

// A transform missing from the state map counts as identity, the Direct3D default, so callers need
// no test of their own.
D3DMATRIX TransformOf(const null::NullDeviceState& state, uint32_t which) {
    auto it = state.transforms.find(which);
    if (it != state.transforms.end()) return it->second;
    D3DMATRIX identity{};
    identity._11 = identity._22 = identity._33 = identity._44 = 1.0f;
    return identity;
}

}  // namespace

std::string GlFixedFunction::VertexSource() { return kVertexSource; }

// The last line closes the main() that kPixelHead opens. The GLSL arrays are sized for eight
// stages (8, 16 and 32 elements), so MAX_TEXTURE_STAGES cannot grow without changing both shader
// texts.
std::string GlFixedFunction::PixelSource() {
    std::string text = kPixelHead;
    for (int stage = 0; stage < static_cast<int>(MAX_TEXTURE_STAGES); ++stage) text += StageBlock(stage);
    text += "    rv3_SetColor(current);\n}\n";
    return text;
}

void GlFixedFunction::Apply(GlPrograms& programs, GlProgram& program, const null::NullDeviceState& state,
                            const FixedVertexInput& input, const std::array<bool, MAX_TEXTURE_STAGES>& textured) {
    // The halves are tested separately: a program may have just one fixed half, and only that
    // half's uniforms are set.
    if (program.fixedVertex) {
        programs.SetMatrix(program, Builtin::FfWorld, TransformOf(state, D3DTS_WORLD));
        const D3DMATRIX view = TransformOf(state, D3DTS_VIEW);
        const D3DMATRIX projection = TransformOf(state, D3DTS_PROJECTION);
        // View comes before projection because vectors multiply from the left. World stays a
        // separate uniform, as the shader needs the world-space position for the clip planes.
        programs.SetMatrix(program, Builtin::FfViewProj, D3DXMATRIX(view) * D3DXMATRIX(projection));
        const D3DVIEWPORT9& vp = state.viewport;
        const GLfloat viewport[4] = {static_cast<GLfloat>(vp.X), static_cast<GLfloat>(vp.Y),
                                     static_cast<GLfloat>(vp.Width), static_cast<GLfloat>(vp.Height)};
        programs.SetFloats(program, Builtin::FfViewport, viewport, 1, 4);
        const GLfloat depthRange[2] = {vp.MinZ, vp.MaxZ};
        programs.SetFloats(program, Builtin::FfDepthRange, depthRange, 1, 2);
        const GLint flags[3] = {input.pretransformed, input.diffuse, input.specular};
        programs.SetInts(program, Builtin::FfPretransformed, &flags[0], 1);
        programs.SetInts(program, Builtin::FfHasDiffuse, &flags[1], 1);
        programs.SetInts(program, Builtin::FfHasSpecular, &flags[2], 1);
        // The mask with 7 keeps the index inside the shader's eight coordinate sets and drops the
        // flags in the upper bits: 0x00010002 gives set 2.
        GLint texIndex[MAX_TEXTURE_STAGES];
        for (uint32_t stage = 0; stage < MAX_TEXTURE_STAGES; ++stage)
            texIndex[stage] = static_cast<GLint>(state.stageStates[stage][D3DTSS_TEXCOORDINDEX] & 7);
        programs.SetInts(program, Builtin::FfTexIndex, texIndex, MAX_TEXTURE_STAGES);
    }
    if (program.fixedPixel) {
        constexpr uint32_t kCombines = MAX_TEXTURE_STAGES * 2;
        // With eight stages there are 16 combinations: 128 floats for each argument array, that is
        // 32 vec4, and 64 floats for each operation array, that is 16 vec4.
        GLfloat argSource[kCombines * 8], argModifier[kCombines * 8], ops[kCombines * 4], factors[kCombines * 4];
        GLfloat bias[kCombines];
        // The maximum doubles as the mark for "no disabled stage found yet", so a later DISABLE
        // cannot move the count. With stages 0 and 1 enabled and stage 2 disabled, the count is 2.
        GLint stageCount = MAX_TEXTURE_STAGES;
        GLint texturedStages[MAX_TEXTURE_STAGES];
        // The loop runs on past the last enabled stage, so that no uninitialised floats are
        // uploaded; the shader skips those stages by the count.
        for (uint32_t stage = 0; stage < MAX_TEXTURE_STAGES; ++stage) {
            const auto& s = state.stageStates[stage];
            // The first disabled colour operation ends the stages.
            if (s[D3DTSS_COLOROP] == D3DTOP_DISABLE && stageCount == static_cast<GLint>(MAX_TEXTURE_STAGES))
                stageCount = static_cast<GLint>(stage);
            CombineWeights(s[D3DTSS_COLOROP], s[D3DTSS_COLORARG1], s[D3DTSS_COLORARG2], stage * 2, argSource,
                           argModifier, ops, factors, bias);
            CombineWeights(s[D3DTSS_ALPHAOP], s[D3DTSS_ALPHAARG1], s[D3DTSS_ALPHAARG2], stage * 2 + 1, argSource,
                           argModifier, ops, factors, bias);
            texturedStages[stage] = textured[stage] ? 1 : 0;
        }
        programs.SetFloats(program, Builtin::FfArgSource, argSource, kCombines * 2, 4);
        programs.SetFloats(program, Builtin::FfArgModifier, argModifier, kCombines * 2, 4);
        programs.SetFloats(program, Builtin::FfOp, ops, kCombines, 4);
        programs.SetFloats(program, Builtin::FfOpFactor, factors, kCombines, 4);
        programs.SetFloats(program, Builtin::FfOpBias, bias, kCombines, 1);
        programs.SetInts(program, Builtin::FfStageCount, &stageCount, 1);
        programs.SetInts(program, Builtin::FfTextured, texturedStages, MAX_TEXTURE_STAGES);
        // D3DCOLOR is packed as 0xAARRGGBB, so 0x80FF0000 becomes (1, 0, 0, 0.502) in the shader's
        // RGBA order.
        const D3DCOLOR factor = state.renderStates[D3DRS_TEXTUREFACTOR];
        const GLfloat tfactor[4] = {((factor >> 16) & 0xFF) / 255.0f, ((factor >> 8) & 0xFF) / 255.0f,
                                    (factor & 0xFF) / 255.0f, (factor >> 24) / 255.0f};
        programs.SetFloats(program, Builtin::FfTFactor, tfactor, 1, 4);
    }
}

}  // namespace gfx9::gl
