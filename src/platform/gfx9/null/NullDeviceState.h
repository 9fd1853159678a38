#pragma once
// The pipeline state of a null gfx9 device: everything the Set* calls change,
// starting from the Direct3D 9 defaults and returned to them by Reset. The
// device holds every object bound here.

#include <array>
#include <cstdint>
#include <map>

#include "platform/gfx9/Gfx9.h"
#include "platform/gfx9/Gfx9Ref.h"

namespace gfx9::null {

constexpr uint32_t MAX_STREAMS = 16;
constexpr uint32_t MAX_RENDER_TARGETS = 4;
constexpr uint32_t MAX_CLIP_PLANES = 6;

struct StreamBinding {
    Held<VertexBuffer> buffer;
    uint32_t offset = 0;
    uint32_t stride = 0;
};

struct NullDeviceState {
    // Fills every field with the Direct3D 9 defaults; the depth test is on
    // when the device has an automatic depth-stencil surface.
    void SetDefaults(bool autoDepthStencil, const D3DVIEWPORT9& fullViewport);

    std::array<uint32_t, D3DRS_COUNT> renderStates{};
    std::array<std::array<uint32_t, D3DSAMP_COUNT>, MAX_SAMPLERS> samplerStates{};
    std::array<std::array<uint32_t, D3DTSS_COUNT>, MAX_TEXTURE_STAGES> stageStates{};
    std::array<Held<BaseTexture>, MAX_SAMPLERS> textures;
    std::array<StreamBinding, MAX_STREAMS> streams;
    Held<IndexBuffer> indices;
    Held<VertexDeclaration> declaration;
    uint32_t fvf = 0;
    Held<VertexShader> vertexShader;
    Held<PixelShader> pixelShader;
    std::array<std::array<float, 4>, MAX_VS_CONSTANTS_F> vsConstants{};
    std::array<std::array<float, 4>, MAX_PS_CONSTANTS_F> psConstants{};
    std::map<uint32_t, D3DMATRIX> transforms;  // absent: identity
    std::array<std::array<float, 4>, MAX_CLIP_PLANES> clipPlanes{};
    D3DVIEWPORT9 viewport{};
    RECT scissor{};
    std::array<Held<Surface>, MAX_RENDER_TARGETS> renderTargets;
    Held<Surface> depthStencil;
    bool inScene = false;
};

}  // namespace gfx9::null
