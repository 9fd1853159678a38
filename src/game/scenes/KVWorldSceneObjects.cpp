// The building and city lists of the frame's passes, the farms' crop plots
// over the season, and the frame's missiles batched into one buffer.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "game/cities/KVEntityFarm.h"
#include "game/app/settings/KVSettings.h"
#include "game/map/KVGroundCover.h"
#include "game/map/KVGroundCoverPatch.h"
#include "game/scenes/KVEntityWorldScene.h"
#include "game/strategymap/KVVectorMap.h"
#include "rv3/3d/RV3Camera.h"
#include "game/session/KVGame.h"
#include "game/units/KVEntityMissile.h"
#include "game/units/KVEntityMissileType.h"
#include "game/world/KVSessionConstants.h"
#include "game/world/KVWorldPatch.h"
#include "platform/gfx9/D3DXMath.h"
#include "platform/gfx9/Gfx9.h"
#include "rv3/3d/mesh/RV3EntityObjectMesh.h"
#include "rv3/3d/mesh/RV3EntityObjectMeshType.h"
#include "rv3/3d/mesh/RV3VertexMap.h"
#include "rv3/3d/shader/RV3Shader.h"
#include "rv3/3d/shader/RV3ShaderManager.h"
#include "rv3/3d/shader/RV3ShaderParam.h"
#include "rv3/3d/shader/RV3ShaderPass.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Profiler.h"
#include "rv3/resources/RV3DynamicIBResource.h"
#include "rv3/resources/RV3DynamicTextureResource.h"
#include "rv3/resources/RV3DynamicVBResource.h"

namespace {

// Draws four kinds of object for a frame: render-list entries through their callbacks, ground
// cover clusters, farm crop plots and missiles. The draw methods share the shader manager's
// parameter table: values common to a whole batch are set before the pass is applied, and values
// that differ per cluster or plot are then uploaded straight to the constants of the applied pass.
// The fade, season and harvest helpers are plain arithmetic on their arguments and decide which
// mesh layers a draw covers and how high they stand. Ground cover, crops and missiles also rebuild
// their world-view-projection from the current view-projection, so the caller must have set that
// first.
constexpr int32_t kObjViewProjParam = 3;
constexpr int32_t kObjWorldViewProjParam = 4;
constexpr int32_t kObjPositionParam = 6;
constexpr int32_t kObjAlphaParam = 9;
constexpr int32_t kObjLightDirParam = 14;
constexpr int32_t kObjTexClrParam = 19;
constexpr int32_t kObjCropLevelParam = 49;
// A farm's kind code.
constexpr int32_t kObjFarmKind = 9;
// Vertex-map ids of a missile mesh's position, normal and texture coordinates.
constexpr int32_t kObjPositionMap = 1, kObjNormalMap = 4, kObjTexCoordMap = 6;

// One interleaved vertex of the missile batch: eight floats without padding. It is copied byte for
// byte into the vertex buffer, so the member order is the layout the shader's vertex declaration
// reads.
struct ObjMissileVertex {
    float position[3];
    float normal[3];
    float uv[2];
};
// kMissileVertexBytes is also the stride given to SetStreamSource; if the two sizes differed, each
// vertex after the first would be read from the wrong offset.
static_assert(sizeof(ObjMissileVertex) == KVEntityWorldScene::kMissileVertexBytes);

// Packs the vector into the four floats a vector parameter takes, with w at 0.
void ObjSetLightDir(RV3ShaderManager& shaders, const gfx9::D3DXVECTOR3& light) {
    const float value[4] = {light.x, light.y, light.z, 0.0f};
    shaders.SetVectorParam(kObjLightDirParam, value);
}

// The pass follows the view of the pass that calls it: WorldViewProjMat is the transposed ViewProjMat.
void ObjFollowViewProjection(RV3ShaderManager& shaders) {
    float* viewProj = nullptr;
    // Without a readable view-projection the parameter is left as it was, and the caller draws
    // with whatever it held.
    if (shaders.EditMatrixParam(kObjViewProjParam, viewProj) != 1 || !viewProj) return;
    gfx9::D3DXMATRIX transposed;
    // The transpose goes into a local matrix, so the view-projection that other draws read stays
    // untouched.
    gfx9::D3DXMatrixTranspose(&transposed, reinterpret_cast<const gfx9::D3DXMATRIX*>(viewProj));
    shaders.SetMatrixParam(kObjWorldViewProjParam, reinterpret_cast<const float*>(&transposed));
}

// Leaves a line in the profiler naming the shader and the number of entries drawn. Text past 255
// characters is cut by snprintf, and a null shader gives an empty name.
void ObjTagDrawn(const RV3Shader* shader, std::size_t count) {
    char text[256];
    std::snprintf(text, sizeof text, "Shader: %s, Num: %d", shader ? shader->GetFileName().c_str() : "",
                  static_cast<int>(count));
    RV3Profiler::Instance().TagFrame(text);
}

// Changes a vector after the pass has been applied: the value is stored in the manager and then
// uploaded at once for pass 0, so the next draw sees it. With a null binding it is only stored.
// The pixel flag must name the table the binding was looked up in, because it picks the upload
// call.
void ObjSetVector(RV3ShaderManager& shaders, RV3Shader& shader, int32_t param, RV3ShaderConstantBinding* binding,
               const float value[4], bool pixel) {
    shaders.SetVectorParam(param, value);
    if (!binding) return;
    if (pixel)
        shader.UploadPixelConstant(0, binding);
    else
        shader.UploadVertexConstant(0, binding);
}

}  // namespace

// Draws one layer of the render list. The slot picks the layer, the shader and the light
// parameters; the mask then filters entries. A mask of 0 draws the whole layer, otherwise an entry
// needs at least one bit in common: mask 6 takes flags 4 and skips flags 1.
void KVEntityWorldScene::DrawCities(int slot, int passMask) {
    RV3ShaderManager* shaderManager = m_app ? m_app->GetShaderManager() : nullptr;
    // The slot indexes the shader array and the render list below, so it has to be range-checked
    // before either is touched.
    if (!shaderManager || slot < 0 || slot >= static_cast<int>(kShaderSlotCount)) return;
    RV3ProfileScope profile("KVEntityWorldScene::DrawCities", __LINE__);
    // Stays the zero vector when there is no game or terrain; the slots below then still set their
    // light parameter from it.
    gfx9::D3DXVECTOR3 light(0.0f, 0.0f, 0.0f);
    if (const RV3TerrainEngine* terrain = m_game ? m_game->GetTerrain() : nullptr)
        light = terrain->GetInterpolatedLight(4);
    switch (slot) {
    case 21:
    case 22:
    case 37: {  // shadow volumes
        // These slots take a direction computed from the light, whereas the later cases pass the
        // interpolated light on unchanged.
        gfx9::D3DXVECTOR3 direction;
        KVComputeLightDirection(direction, light);
        ObjSetLightDir(*shaderManager, direction);
        break;
    }
    case 27:
    case 33:
    case 36:
        // Only these three slots read the fog texture as well; slot 34 needs the light alone.
        if (m_game) SetShaderTextureParam("TexFog", m_game->GetVectorMap().GetFogTexture(), shaderManager->Params());
        ObjSetLightDir(*shaderManager, light);
        break;
    case 34: ObjSetLightDir(*shaderManager, light); break;
    default: break;
    }
    RV3Shader* shader = shaders[static_cast<std::size_t>(slot)];
    std::size_t drawn = 0;
    // The callbacks test the shader themselves.
    for (const KVRenderList::Entry& entry : m_renderList.GetLayer(slot)) {
        if (passMask != 0 && (entry.flags & static_cast<uint32_t>(passMask)) == 0) continue;
        if (entry.draw) entry.draw(entry.owner, entry.mesh, shader, entry.params);
        // Counts the entries that pass the mask, including those without a draw callback.
        ++drawn;
    }
    ObjTagDrawn(shader, drawn);
}

// Groups neighbouring layers of nearly equal fade so that each group takes one draw call. Bounds
// are inclusive: fades 1, 1, 0.5, 0.5 give the runs 0 to 1 at fade 1 and 2 to 3 at fade 0.5. The
// runs cover all layers in order, without gaps.
std::vector<KVEntityWorldScene::FadeRun> KVEntityWorldScene::FadeRuns(const std::vector<float>& fades) {
    std::vector<FadeRun> runs;
    // The code below reads the first element and size minus one, so it needs at least one fade.
    if (fades.empty()) return runs;
    FadeRun run{0, 0, fades[0]};
    for (uint32_t i = 1; i < fades.size(); ++i) {
        // The comparison is with the run's first fade, not with the neighbour, so a slow drift
        // cannot stretch a run: 1.0, 0.995, 0.985 splits before the third value, though each
        // single step is within 0.01 or close to it.
        if (std::fabs(fades[i] - run.fade) > 0.01f) {
            run.last = i - 1;
            runs.push_back(run);
            run = {i, i, fades[i]};
        }
    }
    // The loop stores a run only when the next one starts, so the final run is closed here.
    run.last = static_cast<uint32_t>(fades.size() - 1);
    runs.push_back(run);
    return runs;
}

// Returns ripening and harvest, each from 0 to 1. Ripening runs through the third quarter of the
// year and harvest through the fourth. With 360 days a quarter is 90: day 225 is 2.5 quarters and
// gives 0.5 and 0, day 315 is 3.5 quarters and gives 1 and 0.5. Both drop back to 0 when the year
// wraps.
std::array<float, 2> KVEntityWorldScene::CropSeason(float day, float daysInYear) {
    // Written as a negated comparison so that a NaN year length is turned away along with zero and
    // negative ones, before the division.
    if (!(daysInYear > 0.0f)) return {0.0f, 0.0f};
    const float quarter = daysInYear / 4.0f;
    // fmod keeps the sign of the day, so a negative day stays negative and both values clamp to 0.
    const float t = std::fmod(day, daysInYear);
    return {std::clamp(t / quarter - 2.0f, 0.0f, 1.0f), std::clamp(t / quarter - 3.0f, 0.0f, 1.0f)};
}

// Spreads a farm's harvest over its plots one after another, each taking an equal share. With four
// plots and harvest 0.6 the share is 0.25: plots 0 and 1 are finished, plot 2 is at (0.6 - 0.5) /
// 0.25 = 0.4 and plot 3 has not begun.
float KVEntityWorldScene::CropPlotHarvest(float harvest, uint32_t plot, uint32_t plots) {
    if (plots == 0) return 0.0f;
    const float k = 1.0f / static_cast<float>(plots);
    // The cap at 0.99 matters to DrawCrops, which multiplies by the layer count and takes the
    // floor: four layers give 3.96 and so layer 3. A full 1 would give layer 4, which does not
    // exist.
    return std::min(std::clamp((harvest - static_cast<float>(plot) * k) / k, 0.0f, 1.0f), 0.99f);
}

void KVEntityWorldScene::DrawGroundCover2(RV3Shader* shaderOverride, int passMask) {
    DrawGroundCoverGroups(GetVisibleGroundCover(), shaderOverride, passMask);
}

// Nests the work by type, mesh variant, group, cluster and fade run, so that shader, texture and
// vertex streams change as seldom as possible. A shader override replaces the choice by style for
// all types, while the pass mask narrows down types and clusters.
void KVEntityWorldScene::DrawGroundCoverGroups(const GroundCoverLayers& layers, RV3Shader* shaderOverride,
                                               int passMask) {
    gfx9::Device* device = m_app ? m_app->GetDevice() : nullptr;
    RV3ShaderManager* shaderManager = m_app ? m_app->GetShaderManager() : nullptr;
    const RV3Camera* camera = ViewCamera();
    if (!device || !shaderManager || !m_game || !camera) return;
    const auto& types = m_game->GetGroundCoverTypes();
    // Fades the cover out as the strategy map blends in: a blend of 0.25 gives 0.5, and 0.5 gives
    // 0.
    const float mapFade = 1.0f - 2.0f * strategyBlend;
    const float lodBias = m_game->GetSettings() ? m_game->GetSettings()->GroundCoverLODBias : 0.0f;
    const gfx9::D3DXVECTOR3& eye = camera->GetPosition();
    RV3ProfileScope profile("KVEntityWorldScene::DrawGroundCover2", __LINE__);

    ObjFollowViewProjection(*shaderManager);
    // Wind and animation time are the same for all clusters, so they are set once, ahead of the
    // first Apply.
    SetShaderVectorParam("wind", waveOffset.data(), shaderManager->Params());
    const RV3TerrainEngine* terrain = m_game->GetTerrain();
    const float animation[4] = {terrain ? terrain->cycleTime : 0.0f, 0.0f, 0.0f, 0.0f};
    SetShaderVectorParam("AniTime", animation, shaderManager->Params());

    // The shader whose pass is currently applied. The bindings below belong to it and are looked
    // up again only when it changes.
    RV3Shader* previous = nullptr;
    RV3ShaderConstantBinding* positionBinding = nullptr;
    RV3ShaderConstantBinding* alphaBinding = nullptr;
    RV3ShaderTextureBinding* textureBinding = nullptr;
    bool alphaInPixelTable = false;
    // The layers and the type table are indexed together, so the loop stops at the shorter of the
    // two limits.
    for (uint32_t t = 0; t < kGroundCoverTypeCount && t < types.size(); ++t) {
        if (layers[t].empty() || !types[t]) continue;
        const KVGroundCover& type = *types[t];
        if ((passMask & kPassShadowMap) && !type.CastsShadows()) continue;
        RV3Shader* shader = shaderOverride;
        if (!shader) {
            const uint32_t slot = type.GetShaderStyle() == KVGroundCover::kTrees   ? 10
                                  : type.GetShaderStyle() == KVGroundCover::kCrops ? 12
                                                                                   : kSlotGroundCover;
            shader = shaders[slot];
        }
        if (!shader) continue;
        if (shader != previous) {
            // Cleared before the attempt: if setup fails, the next type with this shader tries
            // again instead of drawing with bindings left from another one.
            previous = nullptr;
            if (shader->SelectMethod() != 1 || shader->SetVertexDeclaration() != 1 || shader->Passes().empty() ||
                shader->Passes()[0]->Apply() != 1)
                continue;
            previous = shader;
            positionBinding = shader->FindParamBinding(0, kObjPositionParam);
            textureBinding = shader->FindTextureParamBinding(0, kObjTexClrParam);
            // Shaders differ in where they keep alpha. If the name is not among the shader's own
            // parameters, it is sought in the pixel table, and the flag travels on to ObjSetVector
            // so that the upload goes to the same table.
            alphaInPixelTable = !shader->UsesParam("Alpha");
            alphaBinding = alphaInPixelTable ? shader->FindPixelParamBinding(0, kObjAlphaParam)
                                             : shader->FindParamBinding(0, kObjAlphaParam);
        }
        // Tested for each type, not just after a shader change, because a reused shader may lack a
        // binding too.
        if (!positionBinding || !textureBinding || !alphaBinding) continue;
        shaderManager->SetTextureParam(kObjTexClrParam, type.GetColourTexture());
        // Types sharing a shader do not apply the pass again, so the new texture has to be bound
        // directly.
        shader->BindTexture(0, textureBinding);

        const auto& cache = type.GetMeshCache();
        for (uint32_t v = 0; v < cache.size(); ++v) {
            auto* mesh = cache[v] ? dynamic_cast<RV3EntityObjectMesh*>(cache[v]->entity.get()) : nullptr;
            const RV3EntityObjectMeshType* meshType = mesh ? mesh->GetObjectMeshType() : nullptr;
            if (!meshType) continue;
            const int32_t n = cache[v]->size;
            // A mesh without layers counts as one, which gives it one fade value and the layer
            // range 0 to 0.
            const auto frames = static_cast<uint32_t>(std::max<std::size_t>(meshType->layers.size(), 1));
            // Streams are bound at the first visible run, so a variant with nothing to show costs
            // no binding. The binding then serves all clusters of this variant.
            bool streamsBound = false;
            KVWorldPatch* patch = nullptr;
            // Remembers the last patch looked up, since neighbouring clusters often share one. The
            // value -1 matches no real column or row, which forces the first lookup.
            int32_t patchColumn = -1, patchRow = -1;
            for (KVGroundCoverGroup* group : layers[t]) {
                if (!group) continue;
                for (KVGroundCoverPatch& cluster : group->instances) {
                    if (cluster.meshIndex != v) continue;
                    // Reflection draws only clusters carrying flag 0x20, and refraction below only
                    // those with 0x40.
                    if ((passMask & kPassReflection) && !(cluster.flags & 0x20)) continue;
                    if ((passMask & kPassRefraction) && !(cluster.flags & 0x40)) continue;
                    // The centre is stored with z first: element 1 is x and element 0 is z, here
                    // and in the position constant further down.
                    const std::array<float, 2> centre = cluster.GetCentre(types);
                    // Height is measured from zero, not from the terrain. A positive bias shortens
                    // the distance, so detail is kept farther out; the floor at 0 stops it from
                    // going negative close by.
                    const float distance =
                        std::max(std::hypot(eye.x - centre[1], eye.y, eye.z - centre[0]) - lodBias, 0.0f);
                    std::vector<float> fades(frames);
                    for (uint32_t i = 0; i < frames; ++i) fades[i] = type.GetFadeFactor(static_cast<int32_t>(i), distance);
                    bool constantsSet = false;
                    for (const FadeRun& run : FadeRuns(fades)) {
                        // Faded-out runs are skipped before any state is set, so a fully faded
                        // cluster needs neither a patch nor bones.
                        if (!(run.fade > 0.0f)) continue;
                        if (!streamsBound) {
                            mesh->BindStreams(shader);
                            streamsBound = true;
                        }
                        // Bones and position belong to the whole cluster, so they are uploaded
                        // once and shared by its remaining runs.
                        if (!constantsSet) {
                            const int32_t column = cluster.cellX / KVGroundCoverPatch::kPatchCells;
                            const int32_t row = cluster.cellZ / KVGroundCoverPatch::kPatchCells;
                            if (column != patchColumn || row != patchRow) {
                                patch = m_game->GetWorldPatch(static_cast<uint32_t>(column), static_cast<uint32_t>(row));
                                patchColumn = column;
                                patchRow = row;
                            }
                            // Without its patch the cluster keeps the constants it has.
                            if (patch) {
                                cluster.UpdateBones(patch, n);
                                // The count is in registers of four floats, and a mesh of size n
                                // uses n * n of them from register 0: size 4 fills 16. UpdateBones
                                // has to run first, as it lays out the data uploaded here.
                                device->SetVertexShaderConstantF(0, cluster.bones.data(), static_cast<uint32_t>(n * n));
                            }
                            const float position[4] = {centre[1], 0.0f, centre[0], 1.0f};
                            ObjSetVector(*shaderManager, *shader, kObjPositionParam, positionBinding, position, false);
                            constantsSet = true;
                        }
                        // The second component is no alpha: it tells the shader whether the type
                        // casts shadows.
                        const float alpha[4] = {run.fade * mapFade, type.CastsShadows() ? 1.0f : 0.0f, 0.0f, 0.0f};
                        ObjSetVector(*shaderManager, *shader, kObjAlphaParam, alphaBinding, alpha, alphaInPixelTable);
                        const uint32_t last = std::min(run.last, frames - 1);
                        mesh->SetLayerRange(std::min(run.first, last), last);
                        mesh->DrawGeometry(shader, 0);
                    }
                }
            }
        }
    }
}

// Draws the plots of the farms in view, all with the one ground cover type the tuning names. Each
// plot takes up to three draws, because its layers may be already cut, just being cut or still
// standing, and each state needs its own height.
void KVEntityWorldScene::DrawCrops(RV3Shader* shader) {
    gfx9::Device* device = m_app ? m_app->GetDevice() : nullptr;
    RV3ShaderManager* shaderManager = m_app ? m_app->GetShaderManager() : nullptr;
    const RV3Camera* camera = ViewCamera();
    if (!device || !shaderManager || !m_game || !camera) return;
    const auto& types = m_game->GetGroundCoverTypes();
    const int32_t denseCrops = m_game->GetTuning().denseCropsIndex;
    // An index outside the table means there is no crop type, and nothing is drawn.
    if (denseCrops < 0 || static_cast<std::size_t>(denseCrops) >= types.size()) return;
    const KVGroundCover& cropType = *types[static_cast<std::size_t>(denseCrops)];
    if (!shader || shader->SelectMethod() != 1) return;
    // Any of these may be null; ObjSetVector then stores the value without uploading it.
    RV3ShaderConstantBinding* positionBinding = shader->FindParamBinding(0, kObjPositionParam);
    RV3ShaderConstantBinding* alphaBinding = shader->FindParamBinding(0, kObjAlphaParam);
    RV3ShaderConstantBinding* levelBinding = shader->FindPixelParamBinding(0, kObjCropLevelParam);

    const std::array<float, 2> season = CropSeason(m_game->GetGameDay(), m_game->GetTuning().daysInYear);
    const float ripening = season[0], harvest = season[1];
    const float mapFade = 1.0f - 2.0f * strategyBlend;

    ObjFollowViewProjection(*shaderManager);
    SetShaderVectorParam("wind", waveOffset.data(), shaderManager->Params());
    const RV3TerrainEngine* terrain = m_game->GetTerrain();
    const float animation[4] = {terrain ? terrain->cycleTime : 0.0f, 0.0f, 0.0f, 0.0f};
    SetShaderVectorParam("AniTime", animation, shaderManager->Params());
    shaderManager->SetTextureParam(kObjTexClrParam, cropType.GetColourTexture());
    shader->SetVertexDeclaration();
    if (shader->Passes().empty() || shader->Passes()[0]->Apply() != 1) return;

    const gfx9::D3DXVECTOR3& eye = camera->GetPosition();
    auto& viewed = m_game->GetBuildings().GetStateArray(KVObjectIndex<KVEntityBuilding>::kViewCurrent);
    for (uint32_t b = 0; b < viewed.count; ++b) {
        KVEntityBuilding* building = viewed.items[b];
        // The downcast below is unchecked and rests on this kind test.
        if (!building || !building->IsKindOf(kObjFarmKind)) continue;
        auto& farm = static_cast<KVEntityFarm&>(*building);
        const std::vector<KVCropPlot>& plots = farm.GetPlots();
        const auto m = static_cast<uint32_t>(plots.size());
        // Reset for each farm; -1 equals no variant, so the first plot drawn binds its streams.
        int32_t boundMesh = -1;
        for (uint32_t j = 0; j < m; ++j) {
            const KVCropPlot& plot = plots[j];
            const float distance = std::hypot(eye.x - plot.x, eye.y, eye.z - plot.z);
            const float e = cropType.GetFadeFactor(0, distance);
            // Also drops plots whose variant has no entry in the mesh cache, which is indexed
            // next.
            if (!(e > 0.0f) || plot.variant >= cropType.GetMeshCache().size()) continue;
            const KVGroundCoverMesh& level = *cropType.GetMeshCache()[plot.variant];
            auto* mesh = dynamic_cast<RV3EntityObjectMesh*>(level.entity.get());
            const RV3EntityObjectMeshType* meshType = mesh ? mesh->GetObjectMeshType() : nullptr;
            if (!meshType) continue;
            if (boundMesh != plot.variant) {
                mesh->BindStreams(shader);
                boundMesh = plot.variant;
            }
            if (KVWorldPatch* patch = m_game->GetWorldPatch(plot.cellX / KVGroundCoverPatch::kPatchCells,
                                                            plot.cellZ / KVGroundCoverPatch::kPatchCells)) {
                // A plot keeps no bones of its own: they are laid out over the terrain it stands on.
                KVGroundCoverPatch cluster;
                cluster.meshIndex = plot.variant;
                cluster.cellX = static_cast<uint16_t>(plot.cellX);
                cluster.cellZ = static_cast<uint16_t>(plot.cellZ);
                cluster.UpdateBones(patch, level.size);
                device->SetVertexShaderConstantF(0, cluster.bones.data(),
                                                 static_cast<uint32_t>(level.size * level.size));
            }
            const float position[4] = {plot.x, 0.0f, plot.z, 1.0f};
            ObjSetVector(*shaderManager, *shader, kObjPositionParam, positionBinding, position, false);
            const float alpha[4] = {e * mapFade, 0.0f, 0.0f, 0.0f};
            ObjSetVector(*shaderManager, *shader, kObjAlphaParam, alphaBinding, alpha, false);

            const float level_ = plot.growth, burnt = plot.burnt;
            // The burnt value handed to the shader stops at 0.75, while the heights below use the
            // uncapped one: a plot burnt to 1 has height 0 but still passes 0.75.
            const float h = std::min(burnt, 0.75f);
            const float g = CropPlotHarvest(harvest, j, m);
            const auto f = static_cast<uint32_t>(meshType->layers.size());
            // Turns the plot's harvest into layers: the whole part is the number already cut, the
            // fraction how far the next one is. With 4 layers and harvest 0.6 this is 2.4, so
            // layers 0 and 1 are cut, layer 2 stands at 0.6 of its height and layer 3 is
            // untouched.
            const float u = static_cast<float>(f) * g;
            const auto p = static_cast<uint32_t>(std::floor(u));
            // The three draws of a plot differ only in height and layer range; the other three
            // components stay the same.
            auto draw = [&](float standing, uint32_t first, uint32_t last) {
                const float value[4] = {standing, h, ripening, e * mapFade};
                ObjSetVector(*shaderManager, *shader, kObjCropLevelParam, levelBinding, value, true);
                mesh->SetLayerRange(first, last);
                mesh->DrawGeometry(shader, 0);
            };
            // Both tests guard unsigned arithmetic as well as empty ranges: without them f - 1
            // could wrap for a mesh without layers, and p - 1 would wrap while nothing is cut.
            if (p + 1 < f) draw((1.0f - burnt) * level_, p + 1, f - 1);  // still standing
            if (p > 0) draw(0.0f, 0, p - 1);                            // harvested
            draw((1.0f - (u - static_cast<float>(p))) * level_ * (1.0f - burnt), p, p);  // being harvested
        }
    }
}

// Gathers the visible missiles in memory, moved to their world positions, then uploads them and
// issues one draw per shader pass. A missile that cannot be used or does not fit is left out
// whole.
void KVEntityWorldScene::DrawMissiles(RV3Shader* shader) {
    gfx9::Device* device = m_app ? m_app->GetDevice() : nullptr;
    RV3ShaderManager* shaderManager = m_app ? m_app->GetShaderManager() : nullptr;
    if (!device || !shaderManager || !missileVB || !missileIB || !m_game) return;
    RV3ProfileScope profile("KVEntityWorldScene::DrawMissiles", __LINE__);
    std::vector<ObjMissileVertex> vertices;
    std::vector<uint16_t> indices;
    // One vertex and index less than the buffers hold stays free, as the
    // batch has always left it.
    constexpr uint32_t kRoom = kMissileVertices - 1;
    for (const KVEntityMissile& missile : std::as_const(*m_game).GetMissiles()) {
        if (missile.state == KVEntityMissile::kStruck) continue;
        // A missile is shown only while the world patch it is over is visible.
        if (!missile.worldPatch || !missile.worldPatch->visible) continue;
        const KVEntityMissileType* type = missile.GetMissileType();
        auto* meshType = type ? dynamic_cast<RV3EntityObjectMeshType*>(type->meshType) : nullptr;
        if (!meshType || !meshType->indices) continue;
        RV3VertexMap* positions = FindVertexMap(meshType->vertexMaps, kObjPositionMap);
        RV3VertexMap* normals = FindVertexMap(meshType->vertexMaps, kObjNormalMap);
        RV3VertexMap* uvs = FindVertexMap(meshType->vertexMaps, kObjTexCoordMap);
        if (!positions || !normals || !uvs || !positions->HasData() || !normals->HasData() || !uvs->HasData()) continue;
        // A negative count becomes 0 here; cast directly to unsigned it would turn into a huge
        // one.
        const auto count = static_cast<uint32_t>(std::max(meshType->vertexCount, 0));
        const uint32_t indexCount = meshType->IndexCount();
        // The first vertex and index of this missile in the batch. The vertex offset is needed
        // again to shift its indices and to find the vertices to transform.
        const auto v = static_cast<uint32_t>(vertices.size()), i = static_cast<uint32_t>(indices.size());
        // Comparing with the room left keeps both totals below kRoom, so these unsigned
        // subtractions cannot wrap. A missile that is too large is passed over, and a smaller one
        // later may still fit.
        if (count >= kRoom - v || indexCount >= kRoom - i) continue;
        // Maps shorter than the vertex count would be read past their end.
        if (positions->count < static_cast<int32_t>(count) || normals->count < static_cast<int32_t>(count) ||
            uvs->count < static_cast<int32_t>(count) || positions->dimensions < 3 || normals->dimensions < 3 ||
            uvs->dimensions < 2 || !meshType->IndicesInRange())
            continue;
        // Memory is reserved only once a missile qualifies, so frames without any allocate
        // nothing.
        if (vertices.capacity() == 0) {
            vertices.reserve(kMissileVertices);
            indices.reserve(kMissileIndices);
        }
        for (uint32_t k = 0; k < count; ++k) {
            ObjMissileVertex& out = vertices.emplace_back();
            // The step is the map's own number of components, so a map with more than are needed
            // is read correctly and its extra components dropped.
            std::memcpy(out.position, positions->FloatData() + k * positions->dimensions, sizeof out.position);
            std::memcpy(out.normal, normals->FloatData() + k * normals->dimensions, sizeof out.normal);
            std::memcpy(out.uv, uvs->FloatData() + k * uvs->dimensions, sizeof out.uv);
        }
        // The mesh's indices count from its own first vertex, so the offset is added: index 2 of a
        // missile starting at vertex 100 becomes 102.
        for (uint32_t k = 0; k < indexCount; ++k) indices.push_back(static_cast<uint16_t>(meshType->indices[k] + v));
        // Only the positions move: the missiles' shading ignores their turn.
        gfx9::D3DXVec3TransformCoordArray(reinterpret_cast<gfx9::D3DXVECTOR3*>(vertices[v].position),
                                          sizeof(ObjMissileVertex),
                                          reinterpret_cast<const gfx9::D3DXVECTOR3*>(vertices[v].position),
                                          sizeof(ObjMissileVertex),
                                          reinterpret_cast<const gfx9::D3DXMATRIX*>(missile.drawMatrix.data()), count);
    }
    if (vertices.empty() || indices.empty()) return;
    void* data = nullptr;
    if (!missileVB->Lock(data) || !data) return;
    std::memcpy(data, vertices.data(), vertices.size() * sizeof(ObjMissileVertex));
    missileVB->Unlock();
    // Cleared so that the null test after the second lock cannot pass on the vertex buffer's old
    // pointer.
    data = nullptr;
    if (!missileIB->Lock(data) || !data) return;
    std::memcpy(data, indices.data(), indices.size() * sizeof(uint16_t));
    missileIB->Unlock();

    // Tested only after the upload, so the buffers are filled even when there is no usable shader
    // to draw them.
    if (!shader || shader->SelectMethod() != 1) return;
    shaderManager->SetTextureParam(kObjTexClrParam, missileTexture);
    ObjFollowViewProjection(*shaderManager);
    shader->SetVertexDeclaration();
    if (!missileVB->SetStreamSource(0, kMissileVertexBytes) || !missileIB->SetIndices()) return;
    for (const auto& pass : shader->Passes()) {
        if (pass->Apply() != 1) continue;
        // The base vertex is 0 because the indices were already shifted. Three indices make a
        // triangle, so 36 of them give a count of 12.
        device->DrawIndexedPrimitive(gfx9::D3DPT_TRIANGLELIST, 0, 0, static_cast<uint32_t>(vertices.size()), 0,
                                     static_cast<uint32_t>(indices.size() / 3));
        // Pairs with a successful Apply; a pass that failed was skipped above and is not ended.
        pass->End();
    }
}
