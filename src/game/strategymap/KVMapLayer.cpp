/*
 * Holds what the strategy map's layers share: reading their attributes, fading with the camera
 * distance, and issuing draws. A derived layer reads its own attributes after this constructor has
 * read the common ones. When drawing, it calls SetViewParams, binds its vertices, and then calls
 * DrawPasses, which relies on that stream and format being set.
 */
#include "game/strategymap/KVMapLayer.h"

#include <algorithm>

#include "game/strategymap/KVVectorMap.h"
#include "platform/gfx9/D3DXMath.h"
#include "rv3/3d/shader/RV3Shader.h"
#include "rv3/3d/shader/RV3ShaderManager.h"
#include "rv3/3d/shader/RV3ShaderParam.h"
#include "rv3/3d/shader/RV3ShaderPass.h"
#include "rv3/app/RV3App.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/resources/RV3ResourceManager.h"
#include "rv3/types/RV3ValueKind.h"
#include "rv3/xml/RV3Color.h"

namespace {

constexpr int32_t kViewProjParam = 3;
constexpr int32_t kTransposedViewProjParam = 4;

}  // namespace

KVMapLayer::KVMapLayer(KVVectorMap& map, RV3ConfigNode& node, Kind kind) : m_map(map), m_kind(kind) {
    ReadAttribute(node, "id", m_id);
    ReadAttribute(node, "kestrion:minviewdist", m_minViewDistance);
    ReadAttribute(node, "kestrion:maxviewdist", m_maxViewDistance);
}

KVMapLayer::~KVMapLayer() = default;

// With a minimum of 50, a distance of 45 gives 1 - 5 / 12.5 = 0.6; with a maximum of 500, 550
// gives 1 - 50 / 125 = 0.6. Beyond the fade the value goes negative, so IsDrawnAt has to rule
// those distances out first.
float KVMapLayer::GetOpacity() const {
    const float d = m_map.GetViewDistance();
    float opacity = 1.0f;
    if (d < m_minViewDistance)
        opacity = 1.0f - (m_minViewDistance - d) / (0.25f * m_minViewDistance);
    else if (d > m_maxViewDistance)
        opacity = 1.0f - (d - m_maxViewDistance) / (0.25f * m_maxViewDistance);
    // The map's blend scales the result: nothing shows up to 0.5, 0.75 gives half, and 1 gives the
    // full value.
    return opacity * std::max(0.0f, 2.0f * (m_map.GetStrategyMapBlend() - 0.5f));
}

bool KVMapLayer::IsDrawnAt(float distance) const {
    // These are the distances where the fade reaches 0: 37.5 and 625 with the default band.
    return distance > 0.75f * m_minViewDistance && distance < 1.25f * m_maxViewDistance;
}

void KVMapLayer::ReadAttribute(const RV3ConfigNode& node, const char* name, float& value) {
    // Reading into a copy keeps the caller's default intact whatever a failed read leaves behind.
    float read = value;
    if (node.GetAttributeAsData(name, &read, RV3ValueFloat)) value = read;
}

void KVMapLayer::ReadAttribute(const RV3ConfigNode& node, const char* name, bool& value) {
    bool read = value;
    if (node.GetAttributeAsData(name, &read, RV3ValueBool)) value = read;
}

void KVMapLayer::ReadAttribute(const RV3ConfigNode& node, const char* name, std::string& value) {
    const std::string text = node.GetAttribute(name);
    if (!text.empty()) value = text;
}

// An absent attribute reads as the empty text, which is opaque black: the default.
void KVMapLayer::ReadColour(const RV3ConfigNode& node, const char* name, std::array<float, 4>& value) {
    RV3Color colour;
    colour.Parse(node.GetAttribute(name));
    value = {colour.red, colour.green, colour.blue, colour.alpha};
}

void KVMapLayer::SetViewParams(float opacity) const {
    RV3ShaderManager* shaders = m_map.GetApp() ? m_map.GetApp()->GetShaderManager() : nullptr;
    if (!shaders) return;
    // The transpose is taken from the view-projection as it stands now, so that must be set before
    // this call.
    if (RV3ShaderParam* viewProj = shaders->GetParam(kViewProjParam); viewProj && viewProj->Values()) {
        gfx9::D3DXMATRIX transposed;
        const gfx9::D3DXMATRIX matrix(viewProj->Values());
        gfx9::D3DXMatrixTranspose(&transposed, &matrix);
        shaders->SetMatrixParam(kTransposedViewProjParam, &transposed._11);
    }
    const float alpha[4] = {opacity, opacity, opacity, opacity};
    SetShaderVectorParam("Alpha", alpha, shaders->Params());
}

void KVMapLayer::DrawPasses(RV3Shader& shader, uint32_t primitiveType, uint32_t primitives) {
    gfx9::Device* device = RV3ResourceManager::CurrentDevice();
    if (!device || primitives == 0) return;
    // Each pass is applied before its draw and ended after it, so a shader with two passes draws
    // the same primitives twice.
    for (const auto& pass : shader.Passes()) {
        pass->Apply();
        device->DrawPrimitive(static_cast<gfx9::D3DPRIMITIVETYPE>(primitiveType), 0, primitives);
        pass->End();
    }
}
