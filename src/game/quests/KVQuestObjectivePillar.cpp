// The pillar that marks an objective in the world: its meshes filed into the frame's render
// list, their shader constants, and the fire on top once no critical task is open.

#include <algorithm>
#include <array>
#include <exception>
#include <memory>

#include "game/quests/KVQuestManager.h"
#include "game/quests/KVQuestObjective.h"
#include "game/quests/KVQuestTask.h"
#include "game/world/KVRenderList.h"
#include "game/world/KVWorldClock.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldDrawing.h"
#include "game/world/KVWorldGround.h"
#include "game/world/KVWorldView.h"
#include "platform/gfx9/D3DXMath.h"
#include "rv3/3d/mesh/RV3EntityMesh.h"
#include "rv3/3d/shader/RV3Shader.h"
#include "rv3/3d/shader/RV3ShaderManager.h"
#include "rv3/3d/shader/RV3ShaderParam.h"
#include "rv3/app/RV3App.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityManager.h"

namespace {

constexpr int32_t kPillarLayer = 23;
constexpr int32_t kPillarShadowLayer = 25;
constexpr float   kTopHeight = 13.63f;
constexpr float   kShaftBottom = 1.705f;
constexpr float   kShaftLength = 12.0f;
constexpr float   kSegmentGap = 0.15f;
constexpr float   kSegmentMeshHeight = 1.77f;
constexpr float   kCrownHeight = 14.285f;
constexpr float   kMarkerLift = 0.8f;
constexpr float   kMarkerScale = 12.0f;
constexpr float   kFireLift = 3.0f;

// Map point (u, v) at height h is the world point (v, h, u).
gfx9::D3DXMATRIX PillarMatrix(const RV3Vector& at, float ground, float height, float scaleXZ, float scaleY) {
    return gfx9::D3DXMATRIX(scaleXZ, 0.0f, 0.0f, 0.0f, 0.0f, scaleY, 0.0f, 0.0f, 0.0f, 0.0f, scaleXZ, 0.0f, at.y,
                            ground + height, at.x, 1.0f);
}

void DrawPillarItem(void* owner, RV3EntityMesh* mesh, RV3Shader* shader, const std::array<float, 3>&) {
    auto* item = static_cast<KVQuestObjective::PillarItem*>(owner);
    if (item && item->objective && mesh && shader) item->objective->SetPillarShaderConstants(*mesh, *shader, *item);
}

}  // namespace

void KVQuestObjective::DrawPillar(KVRenderList& list) {
    if (tasks.empty()) return;
    KVWorldContext* world = GetWorld();
    if (!world) return;
    KVWorldDrawing& drawing = world->Drawing();
    RV3EntityMesh* const base = drawing.GetQuestPillarMesh(0);
    RV3EntityMesh* const top = drawing.GetQuestPillarMesh(1);
    RV3EntityMesh* const segment = drawing.GetQuestPillarMesh(2);
    RV3EntityMesh* const marker = drawing.GetQuestPillarMesh(3);
    if (!base || !top || !segment) return;

    uint32_t complete = 0;
    bool     openCritical = false;
    for (const auto& task : tasks) {
        if (task->IsComplete())
            ++complete;
        else if (task->critical)
            openCritical = true;
    }
    const KVWorldView* view = drawing.GetWorldView();
    const std::array<float, 3> fades = view ? view->GetPillarFades() : std::array<float, 3>{1.0f, 1.0f, 0.0f};
    const float alpha = (fades[0] - 0.5f) * 2.0f * fades[1];
    const bool  discovered = IsDiscovered();
    const std::array<float, 4> bright{0.9f, 0.9f, 0.9f, alpha}, mid{0.3f, 0.3f, 0.3f, alpha}, dark{0.1f, 0.1f, 0.1f, alpha};
    const std::array<float, 4>& lit = discovered ? bright : dark;
    // The ground's height is asked at the map point; the world point's swap is the matrix's alone.
    const float ground = world->Ground().GetTerrainHeight(position.x, position.y);

    const auto submit = [&](RV3EntityMesh* mesh, const gfx9::D3DXMATRIX& matrix, const std::array<float, 4>& colour) {
        auto* shown = list.KeepData(std::make_unique<PillarItem>(PillarItem{this, matrix, colour, false}));
        list.AddRenderObject(kPillarLayer, 0, 0, &DrawPillarItem, shown, mesh, {}, 0);
        auto* shadow = list.KeepData(std::make_unique<PillarItem>(PillarItem{this, matrix, {0.0f, 0.0f, 0.0f, 0.0f}, true}));
        list.AddRenderObject(kPillarShadowLayer, 0, 0, &DrawPillarItem, shadow, mesh, {}, 0);
    };
    submit(base, PillarMatrix(position, ground, 0.0f, 1.0f, 1.0f), lit);
    submit(top, PillarMatrix(position, ground, kTopHeight, 1.0f, 1.0f), lit);
    const float n = static_cast<float>(tasks.size());
    const float length = kShaftLength / n - kSegmentGap;
    for (uint32_t i = 0; i < tasks.size(); ++i) {
        const std::array<float, 4>& colour = !discovered ? dark : i < complete ? bright : mid;
        submit(segment,
               PillarMatrix(position, ground, kShaftBottom + static_cast<float>(i) * (length + kSegmentGap), 1.0f,
                            length / kSegmentMeshHeight),
               colour);
    }
    if (hasCriticalTask && marker)
        submit(marker, PillarMatrix(position, ground, kCrownHeight + kMarkerLift, kMarkerScale, kMarkerScale), lit);

    if (openCritical) return;
    if (!fireParticles && !m_fireRefused) {
        // A fire that cannot be made is reported once and the pillar goes on without it.
        try {
            auto* entities = App() ? dynamic_cast<RV3EntityManager*>(App()->GetEntityManager()) : nullptr;
            if (entities) fireParticles = entities->CreateEntity("fireparticles", "questpillarfireparticles", kRV3ClassPSYS);
            if (auto* fire = dynamic_cast<RV3EntityMesh*>(fireParticles.get())) {
                const gfx9::D3DXMATRIX placed = PillarMatrix(position, ground, kCrownHeight + kFireLift, 1.0f, 1.0f);
                fire->SetWorldMatrix(&placed._11);
            }
        } catch (const std::exception& error) {
            m_fireRefused = true;
            if (manager) manager->ReportError(name, error);
        }
    }
    if (fireParticles && fades[2] > 0.5f) fireParticles->Think(world->Clock().GetFrameTime().realMs);
}

int KVQuestObjective::SetPillarShaderConstants(RV3EntityMesh& mesh, RV3Shader& shader, const PillarItem& item) const {
    RV3App* const     app = App();
    RV3ShaderManager* shaders = app ? app->GetShaderManager() : nullptr;
    std::array<float, 4> sceneDiffuse{}, sceneColour{};
    bool                 restoreDiffuse = false, restoreColour = false;
    if (shaders) {
        RV3ShaderParamList& globals = shaders->Params();
        if (shader.UsesParam("ObjLightDir"))
            if (RV3ShaderParam* light = FindShaderParam("LightDir", globals); light && light->ValueCount() >= 3) {
                const float* l = light->Values();
                const float value[4] = {l[0], l[1], l[2], light->ValueCount() >= 4 ? l[3] : 0.0f};
                SetShaderVectorParam("ObjLightDir", value, globals);
            }
        gfx9::D3DXMATRIX transposed;
        gfx9::D3DXMatrixTranspose(&transposed, &item.world);
        SetShaderMatrixParam("WorldMat", &transposed._11, globals);
        const KVWorldContext* world = GetWorld();
        const KVWorldView*    view = world ? world->Drawing().GetWorldView() : nullptr;
        const float tint[4] = {view && view->GetHighlightedObjective() == this ? 0.3f : 0.0f, 0.0f, 0.0f, 0.0f};
        SetShaderVectorParam("Tint", tint, globals);
        // The miniatures drawn after the pillar light themselves with the scene's "Diffuse":
        // the pillar's colour is lent for its own draw only.
        if (RV3ShaderParam* diffuse = FindShaderParam("Diffuse", globals); diffuse && diffuse->ValueCount() >= 4) {
            std::copy_n(diffuse->Values(), 4, sceneDiffuse.begin());
            restoreDiffuse = true;
        }
        SetShaderVectorParam("Diffuse", item.colour.data(), globals);
        // The miniatures' shader tints each miniature by its colour and fades it by its alpha: the
        // pillar lends its own shade (grey, dimmer for a dark part, full from a bright one's) and
        // fade for its draw, so it fades in with the map untinted and no miniature's colour is
        // taken by the next pillar, nor the pillar's by the next miniature.
        if (RV3ShaderParam* colour = FindShaderParam("FactionColour", globals); colour && colour->ValueCount() >= 4) {
            std::copy_n(colour->Values(), 4, sceneColour.begin());
            restoreColour = true;
        }
        const float lent[4] = {std::min(item.colour[0] * 2.5f, 1.0f), std::min(item.colour[1] * 2.5f, 1.0f),
                               std::min(item.colour[2] * 2.5f, 1.0f), item.colour[3]};
        SetShaderVectorParam("FactionColour", lent, globals);
    }
    gfx9::D3DXMATRIX identity;
    gfx9::D3DXMatrixIdentity(&identity);
    mesh.SetWorldMatrix(item.shadow ? &identity._11 : &item.world._11);
    const int drawn = mesh.DrawWithShader(&shader, -1);
    if (restoreDiffuse) SetShaderVectorParam("Diffuse", sceneDiffuse.data(), shaders->Params());
    if (restoreColour) SetShaderVectorParam("FactionColour", sceneColour.data(), shaders->Params());
    return drawn;
}
