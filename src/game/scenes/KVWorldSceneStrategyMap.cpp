// The strategy map as the world scene draws it when the camera is far out:
// the game's vector map on a plane fitted to the part of the map in view,
// over a tiled background plane that covers the whole view, with the
// selection squares and the miniatures of brigades, cities and buildings
// standing on it.

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "game/strategymap/KVVectorMap.h"
#include "game/scenes/KVEntityWorldScene.h"
#include "game/session/KVGame.h"
#include "platform/gfx9/D3DXMath.h"
#include "platform/gfx9/Gfx9.h"
#include "rv3/2d/RV3StaticPoly.h"
#include "rv3/3d/RV3Camera.h"
#include "rv3/3d/mesh/RV3EntityMesh.h"
#include "rv3/3d/mesh/RV3EntityMeshType.h"
#include "rv3/3d/shader/RV3ShaderManager.h"
#include "rv3/3d/shader/RV3ShaderParam.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Profiler.h"
#include "rv3/gui/RV3EntityGUIElementType.h"
#include "rv3/resources/RV3DynamicTextureResource.h"
#include "rv3/resources/RV3TextureResource.h"

namespace {

constexpr uint32_t kSlotStrategyMap = 42;
constexpr int32_t  kStrategyLightDirParam = 14;
constexpr int32_t  kStrategyCamPosParam = 31;
constexpr int      kStrategyLightTerm = 4;

// Scale (sx, 1, sz) then translation (tx, 0, tz), row vectors.
gfx9::D3DXMATRIX StrategyPlaneMatrix(float sx, float sz, float tx, float tz) {
    return gfx9::D3DXMATRIX(sx, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, sz, 0.0f, tx, 0.0f, tz, 1.0f);
}

// The plane's world matrix, and its transpose as "WorldMat" for the shader.
void PlaceStrategyPlane(RV3EntityMesh& plane, const gfx9::D3DXMATRIX& world) {
    plane.SetWorldMatrix(&world.m[0][0]);
    gfx9::D3DXMATRIX transposed;
    gfx9::D3DXMatrixTranspose(&transposed, &world);
    SetShaderMatrixParam("WorldMat", &transposed.m[0][0], plane.shaderParams);
}

void SetPlaneVector(RV3EntityMesh& plane, const char* name, float a, float b, float c, float d) {
    const float value[4] = {a, b, c, d};
    SetShaderVectorParam(name, value, plane.shaderParams);
}

}  // namespace

void KVEntityWorldScene::UpdateStrategyMapPlanes() {
    auto* plane = dynamic_cast<RV3EntityMesh*>(mapPlane.get());
    auto* background = dynamic_cast<RV3EntityMesh*>(mapBackgroundPlane.get());
    if (!plane || !background || !m_game) return;
    KVVectorMap& map = m_game->GetVectorMap();

    if (RV3EntityMeshType* type = plane->GetMeshType()) type->CacheResources(false, shaders[kSlotStrategyMap]);
    SetShaderTextureParam("TexClr", map.GetBackgroundTexture(), plane->shaderParams);
    SetShaderTextureParam("TexDetail", map.GetDetailTexture(), plane->shaderParams);
    SetShaderTextureParam("TexFog", map.GetFogTexture(), plane->shaderParams);
    SetShaderTextureParam("TexClr", map.GetTableTexture(), background->shaderParams);

    const std::unique_ptr<RV3StaticPoly> view = GetViewGroundPolygon(1.0f, 0.0f);
    if (!view || view->GetCount() != 4) return;
    std::array<float, 4> footprint = {view->GetPoint(0).x, view->GetPoint(0).y, view->GetPoint(0).x,
                                      view->GetPoint(0).y};
    for (uint32_t i = 1; i < 4; ++i) {
        const RV3Vector& p = view->GetPoint(i);
        footprint = {std::min(footprint[0], p.x), std::min(footprint[1], p.y), std::max(footprint[2], p.x),
                     std::max(footprint[3], p.y)};
    }
    SetStrategyMapFootprint(footprint);
    const std::array<float, 4>& R = map.GetViewRect();
    const float w = R[2] - R[0], h = R[3] - R[1];

    // The map and its border: the plane shrinks to the part of the view the bordered map covers.
    const float a = map.GetBackgroundSizeX(), b = map.GetBackgroundSizeY();
    const float c = map.GetBackgroundOffsetX(), d = map.GetBackgroundOffsetY();
    const float m = map.GetBorderSize(), k2 = map.GetDetailScale(), k3 = map.GetTableScale();
    const float W = std::min(w, a + 2.0f * m - std::max(0.0f, R[0] - (std::fabs(c) - m)));
    const float H = std::min(h, b + 2.0f * m - std::max(0.0f, R[1] - (std::fabs(d) - m)));
    const float P = std::max(R[0] + c, -m), Q = std::max(R[1] + d, -m);
    const float X = std::max(R[0], std::fabs(c) - m), Y = std::max(R[1], std::fabs(d) - m);
    const float S = std::max(a, b);

    // The plane's x axis runs along the map's second axis, its z axis along the first.
    PlaceStrategyPlane(*plane, StrategyPlaneMatrix(H, W, Y, X));
    SetPlaneVector(*plane, "BackgroundOffset", W / S, H / S, P / S, Q / S);
    SetPlaneVector(*plane, "DetailOffset", W / k2, H / k2, P / k2, Q / k2);
    SetPlaneVector(*plane, "Alpha", 1.0f, 1.0f, 1.0f, strategyBlend);

    PlaceStrategyPlane(*background, StrategyPlaneMatrix(h, w, R[1], R[0]));
    SetPlaneVector(*background, "Alpha", 1.0f, 1.0f, 1.0f, strategyBlend);
    // The interface's shader tints by the window tree's colour, which the world's planes have none of.
    SetPlaneVector(*background, "Tint", 1.0f, 1.0f, 1.0f, 1.0f);
    SetPlaneVector(*background, "TextureOffset", w / k3, h / k3, R[0] / k3, R[1] / k3);
}

void KVEntityWorldScene::DrawStrategyMap() {
    RV3ProfileScope section("KVEntityWorldScene::DrawStrategyMap", __LINE__);
    RV3ShaderManager* shaderManager = m_app ? m_app->GetShaderManager() : nullptr;
    // The interface's shared shader, which its elements load; without its file the plane is not drawn.
    RV3Shader* interfaceShader =
        shaderManager ? shaderManager->FindShader(RV3EntityGUIElementType::kDefaultShaderName) : nullptr;
    if (auto* background = dynamic_cast<RV3EntityMesh*>(mapBackgroundPlane.get()); background && interfaceShader) {
        // The interface's own quads never ask for the table's vertex stream, so the table builds it.
        if (RV3EntityMeshType* type = background->GetMeshType()) type->CacheResources(false, interfaceShader);
        background->DrawWithShader(interfaceShader, -1);
    }
    // The painted map is opaque: the layers go over it, or nothing of them would show.
    if (auto* plane = dynamic_cast<RV3EntityMesh*>(mapPlane.get()))
        plane->DrawWithShader(shaders[kSlotStrategyMap], -1);
    if (m_game && strategyBlend >= 0.5f) m_game->GetVectorMap().RenderMap();
    if (strategyDetailBlend <= 0.0f) return;

    const RV3TerrainEngine* terrain = m_game ? m_game->GetTerrain() : nullptr;
    const gfx9::D3DXVECTOR3 light = terrain ? terrain->GetInterpolatedLight(kStrategyLightTerm) : gfx9::D3DXVECTOR3();
    if (shaderManager) {
        const float lightDir[4] = {light.x, light.y, light.z, 0.0f};
        shaderManager->SetVectorParam(kStrategyLightDirParam, lightDir);
        if (const RV3Camera* camera = ViewCamera()) {
            const gfx9::D3DXVECTOR3& eye = camera->GetPosition();
            const float camPos[4] = {eye.x, eye.y, eye.z, 0.0f};
            shaderManager->SetVectorParam(kStrategyCamPosParam, camPos);
        }
    }
    DrawTerrainOverlay(true);

    RV3ProfileScope miniatures("drawminiatures", __LINE__);
    const auto& standing = m_renderList.GetLayer(kSlotMiniatures);
    const auto& shadows = m_renderList.GetLayer(kSlotMiniatureShadows);
    RV3Profiler::Instance().TagFrame("Num: " + std::to_string(standing.size() + shadows.size()));
    const auto drawLayer = [](const std::vector<KVRenderList::Entry>& entries, RV3Shader* shader) {
        for (const KVRenderList::Entry& entry : entries)
            if (entry.draw) entry.draw(entry.owner, entry.mesh, shader, entry.params);
    };
    drawLayer(standing, shaders[kSlotMiniatures]);
    if (shaderManager) {
        gfx9::D3DXVECTOR3 direction;
        KVComputeLightDirection(direction, light);
        const float lightDir[4] = {direction.x, direction.y, direction.z, 0.0f};
        shaderManager->SetVectorParam(kStrategyLightDirParam, lightDir);
    }
    drawLayer(shadows, shaders[kSlotMiniatureShadows]);
    // The miniatures' shadows show themselves and mark the stencil only so that each pixel darkens
    // once: left marked, the screen's shadow pass that follows with "ShadowVolumes" on would darken
    // them a second time.
    if (!shadows.empty())
        if (gfx9::Device* device = m_app ? m_app->GetDevice() : nullptr)
            device->Clear(0, nullptr, gfx9::D3DCLEAR_STENCIL, 0, 1.0f, 0);
    drawLayer(m_renderList.GetLayer(kSlotPillarShadows), shaders[kSlotPillarShadows]);
}
