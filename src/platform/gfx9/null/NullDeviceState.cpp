/*
 * Rebuilds the whole pipeline state from constant tables of state and value pairs. SetDefaults
 * zeroes each state array before laying its table over it, so a state missing from a table reads 0
 * instead of keeping its previous value. Values that depend on the device or the stage number are
 * written after the tables. Bound objects are released in the same pass, so no targets, buffers or
 * shaders are bound when it returns.
 */
#include "platform/gfx9/null/NullDeviceState.h"

namespace gfx9::null {

namespace {

// `state` is used directly as an array index, so it must lie below the size of the array its table
// fills.
struct StateDefault {
    uint32_t state;
    uint32_t value;
};

// Direct3D 9 defaults of the render states the layer knows; the others
// start at 0.
constexpr StateDefault kRenderStateDefaults[] = {
    {D3DRS_FILLMODE, D3DFILL_SOLID},
    {D3DRS_ZWRITEENABLE, 1},
    {D3DRS_SRCBLEND, D3DBLEND_ONE},
    {D3DRS_DESTBLEND, D3DBLEND_ZERO},
    {D3DRS_CULLMODE, D3DCULL_CCW},
    {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
    {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},
    {D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP},
    {D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP},
    {D3DRS_STENCILPASS, D3DSTENCILOP_KEEP},
    {D3DRS_STENCILFUNC, D3DCMP_ALWAYS},
    {D3DRS_STENCILMASK, 0xFFFFFFFF},
    {D3DRS_STENCILWRITEMASK, 0xFFFFFFFF},
    {D3DRS_TEXTUREFACTOR, 0xFFFFFFFF},
    {D3DRS_LIGHTING, 1},
    {D3DRS_BLENDFACTOR, 0xFFFFFFFF},
};

constexpr StateDefault kSamplerDefaults[] = {
    {D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP}, {D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP},
    {D3DSAMP_ADDRESSW, D3DTADDRESS_WRAP}, {D3DSAMP_MAGFILTER, D3DTEXF_POINT},
    {D3DSAMP_MINFILTER, D3DTEXF_POINT},   {D3DSAMP_MIPFILTER, D3DTEXF_NONE},
    {D3DSAMP_MAXANISOTROPY, 1},
};

constexpr StateDefault kStageDefaults[] = {
    {D3DTSS_COLORARG1, D3DTA_TEXTURE}, {D3DTSS_COLORARG2, D3DTA_CURRENT}, {D3DTSS_ALPHAARG1, D3DTA_TEXTURE},
    {D3DTSS_ALPHAARG2, D3DTA_CURRENT}, {D3DTSS_COLORARG0, D3DTA_CURRENT}, {D3DTSS_ALPHAARG0, D3DTA_CURRENT},
    {D3DTSS_RESULTARG, D3DTA_CURRENT},
};

}  // namespace

void NullDeviceState::SetDefaults(bool autoDepthStencil, const D3DVIEWPORT9& fullViewport) {
    renderStates.fill(0);
    for (const StateDefault& d : kRenderStateDefaults) renderStates[d.state] = d.value;
    renderStates[D3DRS_ZENABLE] = autoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE;

    for (auto& sampler : samplerStates) {
        sampler.fill(0);
        for (const StateDefault& d : kSamplerDefaults) sampler[d.state] = d.value;
    }
    for (uint32_t stage = 0; stage < MAX_TEXTURE_STAGES; ++stage) {
        auto& states = stageStates[stage];
        states.fill(0);
        for (const StateDefault& d : kStageDefaults) states[d.state] = d.value;
        // Stage 0 modulates the texture with the diffuse colour; the rest are off.
        states[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        // Alpha is not modulated like colour: stage 0 passes on ALPHAARG1, which the table has
        // just set to the texture.
        states[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        // Each stage starts with the coordinate set of its own number, so stage 2 gets 2.
        states[D3DTSS_TEXCOORDINDEX] = stage;
    }

    for (auto& texture : textures) texture.Reset();
    // Replacing the whole binding drops the buffer and zeroes its offset and stride together.
    for (auto& stream : streams) stream = StreamBinding{};
    indices.Reset();
    declaration.Reset();
    fvf = 0;
    vertexShader.Reset();
    pixelShader.Reset();
    for (auto& v : vsConstants) v.fill(0.0f);
    for (auto& v : psConstants) v.fill(0.0f);
    transforms.clear();
    for (auto& plane : clipPlanes) plane.fill(0.0f);
    viewport = fullViewport;
    // RECT holds edges, not sizes: a 640x480 viewport gives {0, 0, 640, 480}.
    scissor = RECT{0, 0, static_cast<int32_t>(fullViewport.Width), static_cast<int32_t>(fullViewport.Height)};
    for (auto& target : renderTargets) target.Reset();
    depthStencil.Reset();
    inScene = false;
}

}  // namespace gfx9::null
