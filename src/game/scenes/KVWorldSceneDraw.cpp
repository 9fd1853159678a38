// The world scene's frame passes: the off-screen textures (shadow map and
// screen shadow mask, water reflection and refraction, the ground overlays)
// and the frame on screen, with the small passes of their own (particles,
// water, buff icons). The per-kind draws they call live in the area files.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "game/app/settings/KVSettings.h"
#include "game/camera/CameraLogic.h"
#include "game/nav/KVPathRegion.h"
#include "game/strategymap/KVVectorMap.h"
#include "game/routes/KVTradeRoute.h"
#include "game/scenes/KVEntityWorldScene.h"
#include "game/session/KVGame.h"
#include "game/world/KVEntityBuff.h"
#include "game/world/KVWorldPatch.h"
#include "game/world/KVSessionConstants.h"
#include "game/world/KVYearQuarterRamp.h"
#include "platform/gfx9/D3DXMath.h"
#include "platform/gfx9/Gfx9.h"
#include "rv3/2d/RV3StaticPoly.h"
#include "rv3/3d/RV3Camera.h"
#include "rv3/3d/mesh/RV3EntityMesh.h"
#include "rv3/3d/mesh/RV3EntityMeshType.h"
#include "rv3/3d/mesh/RV3EntityParticleSystemType.h"
#include "rv3/3d/shader/RV3Shader.h"
#include "rv3/3d/shader/RV3ShaderManager.h"
#include "rv3/3d/shader/RV3ShaderPass.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Profiler.h"
#include "rv3/resources/RV3DynamicTextureResource.h"
#include "rv3/resources/RV3DynamicVBResource.h"
#include "rv3/resources/RV3RenderTextureResource.h"
#include "rv3/resources/RV3SharedIBChunk.h"
#include "rv3/resources/RV3SharedVBChunk.h"
#include "rv3/resources/RV3SurfaceResource.h"

using gfx9::D3DXMATRIX;
using gfx9::D3DXPLANE;
using gfx9::D3DXVECTOR3;

namespace {

// Indexed shader parameters of the passes.
constexpr int32_t kViewMat = 1;
constexpr int32_t kProjMat = 2;
// The passes hand this one over as view * projection without transposing it, while the next index
// gets the transposed matrix. Swapping the two conventions would garble every vertex.
constexpr int32_t kViewProjMat = 3;
constexpr int32_t kWorldViewProjMat = 4;
constexpr int32_t kAlpha = 9;
constexpr int32_t kTint = 10;
constexpr int32_t kAmbient = 11;
constexpr int32_t kDiffuse = 12;
constexpr int32_t kSpecular = 13;
constexpr int32_t kLightDir = 14;
constexpr int32_t kTexClr = 19;
constexpr int32_t kCamPos = 31;
constexpr int32_t kWinterBlend = 57;
// Holds the overlay camera's transposed matrix. The overlay pass also writes it to
// kWorldViewProjMat, but later draws overwrite that index, while this one still holds the overlay
// camera when the terrain is drawn on screen.
constexpr int32_t kOverlayMat = 58;

// Indexes into the scene's shaders array. A slot may be empty, which is why most draws test it
// through Selects first.
constexpr uint32_t kSlotGroundCoverShadows = 11;
constexpr uint32_t kSlotCrops = 12;
constexpr uint32_t kSlotTerrain = 13;
constexpr uint32_t kSlotWater = 14;
constexpr uint32_t kSlotTerrainReflect = 16;
constexpr uint32_t kSlotTerrainRefract = 17;
constexpr uint32_t kSlotShadowVolumePlane = 26;
constexpr uint32_t kSlotBuffs = 46;
constexpr uint32_t kSlotRoads = 47;

// Terrain draw modes the passes ask for.
constexpr uint32_t kTerrainPlain = 0;
// Chosen for the on-screen terrain when the terrain shader setting is Low; otherwise that draw
// uses the plain mode.
constexpr uint32_t kTerrainBlended = 2;
constexpr uint32_t kTerrainRefracted = 5;
constexpr uint32_t kTerrainReflected = 7;

// The water plane the reflection mirrors in, and the one refraction clips at.
constexpr float kReflectionHeight = 0.11f;
// Slightly above the reflection plane. Reflection keeps what lies above 0.11 and refraction what
// lies below 0.12, so a strip 0.01 high appears in both images and no gap opens at the shoreline.
constexpr float kRefractionHeight = 0.12f;
// How far the light's eye stands from the ground it looks at. The projection is orthographic and
// fitted in light space, so this does not change the size of the shadows.
constexpr float kLightDistance = 50.0f;
constexpr float kShadowBoundsRow = 0.9f;
// The ground corners are bounded at height 0 and again at this height, so that tall casters fall
// inside the light's box.
constexpr float kShadowCasterHeight = 10.0f;
// Widens the light's box to the left and right only; its height and depth stay tight.
constexpr float kShadowBoundsSideMargin = 3.0f;
constexpr float kOverlayCameraBack = 5.0f;

// Shared by the look-at matrices, which need a viewing direction that is not parallel to it: a
// straight vertical look has no defined right axis.
const D3DXVECTOR3 kUp(0.0f, 1.0f, 0.0f);

// The D3DX matrices here multiply row vectors, so view comes before projection in a product.
// Shader parameters that expect the other layout get their matrix through this.
D3DXMATRIX Transposed(const D3DXMATRIX& m) {
    D3DXMATRIX out;
    gfx9::D3DXMatrixTranspose(&out, &m);
    return out;
}

// Planes do not transform like points: they need the inverse transpose of the matrix that moves
// the points. A matrix that cannot be inverted counts as the identity, which leaves the plane as
// it was.
D3DXMATRIX InverseTranspose(const D3DXMATRIX& m) {
    D3DXMATRIX inverse;
    if (!gfx9::D3DXMatrixInverse(&inverse, nullptr, &m)) gfx9::D3DXMatrixIdentity(&inverse);
    return Transposed(inverse);
}

// Points into the matrix itself. A temporary such as Transposed(P) lives until the end of the full
// call expression, so the pointer may be used inside that call but must not be stored.
const float* Values(const D3DXMATRIX& m) { return &m.m[0][0]; }

// False for an empty slot as well as for a shader that selects no method, so callers can test and
// dereference in one step. It also performs the selection, so it belongs right before the draw.
bool Selects(RV3Shader* shader) { return shader && shader->SelectMethod() == 1; }

// A plane through the point with the normal, carried by a view and then a
// projection into clip space, where the device's user clip planes live.
D3DXPLANE ClipSpacePlane(float height, float normalY, const D3DXMATRIX& view, const D3DXMATRIX& projection) {
    // The device keeps the side where the plane equation is not negative, so normalY 1 keeps what
    // is above the height and -1 what is below. At height 0.12 with normal -1, a point at y 0.05
    // gives 0.07 and stays, while one at y 0.20 gives -0.08 and is cut.
    const D3DXVECTOR3 point(0.0f, height, 0.0f), normal(0.0f, normalY, 0.0f);
    D3DXPLANE plane;
    gfx9::D3DXPlaneFromPointNormal(&plane, &point, &normal);
    const D3DXMATRIX viewIT = InverseTranspose(view), projectionIT = InverseTranspose(projection);
    // View first, then projection, the order in which the vertices go through them.
    gfx9::D3DXPlaneTransform(&plane, &plane, &viewIT);
    gfx9::D3DXPlaneTransform(&plane, &plane, &projectionIT);
    return plane;
}

// Parameters are four floats wide; w is zero unless the caller gives one.
void SetVector(RV3ShaderManager& shaders, int32_t index, const D3DXVECTOR3& v, float w = 0.0f) {
    const float value[4] = {v.x, v.y, v.z, w};
    shaders.SetVectorParam(index, value);
}

// Goes by name into the manager's own parameter set, for parameters that have no index among the
// constants above.
void SetNamedMatrix(RV3ShaderManager& shaders, const char* name, const D3DXMATRIX& m) {
    SetShaderMatrixParam(name, Values(m), shaders.Params());
}

void SetNamedTexture(RV3ShaderManager& shaders, const char* name, RV3TextureResource* texture) {
    SetShaderTextureParam(name, texture, shaders.Params());
}

// Makes a render texture the target; false (nothing changed) when it is missing or refuses.
bool BeginTarget(RV3RenderTextureResource* target) { return target && target->Begin(0); }

}  // namespace

// ---- Helpers --------------------------------------------------------------------------------------------

void KVEntityWorldScene::ForgetDirectStreamState() {
    // Call this after drawing that may have bound a vertex buffer without the manager's knowledge.
    // The record would otherwise still name the old buffer, and the next mesh draw could skip a
    // binding it needs.
    RV3ShaderManager* manager = m_app ? m_app->GetShaderManager() : nullptr;
    if (!manager) return;
    // The mesh draw sets its declaration on every draw; only the stream
    // record vouches for a binding it may skip.
    std::vector<int32_t>& streams = manager->StreamBuffers();
    // Zero matches no bound buffer, so the next draw sets stream 0 again.
    if (!streams.empty()) streams[0] = 0;
}

// Draws the shared plane over the current target. The caller sets the textures, tint or alpha the
// shader reads beforehand; the view-projection is replaced for this one draw and put back at the
// end. With scale 1 a plane corner at 0.5 lands at 2 * 0.5 = 1, the edge of clip space.
void KVEntityWorldScene::DrawScreenQuad(RV3Shader* shader, float scale) {
    auto* mesh = dynamic_cast<RV3EntityMesh*>(shadowPlane.get());
    RV3ShaderManager* manager = m_app ? m_app->GetShaderManager() : nullptr;
    if (!mesh || !manager || !Selects(shader)) return;
    // The plane's streams are laid out for each shader it is drawn with: the first draw with a
    // shader prepares them, and a plane that cannot take the shader draws nothing.
    RV3EntityMeshType* type = mesh->GetMeshType();
    if (!type || (!type->IsShaderPrepared(shader->GetId()) && type->CacheResources(false, shader) != 1)) return;
    // EditMatrixParam gives a pointer to the manager's live values. They are copied out because
    // the SetMatrixParam below overwrites that storage.
    float* viewProj = nullptr;
    if (manager->EditMatrixParam(kViewProjMat, viewProj) != 1 || !viewProj) return;
    float saved[16];
    std::memcpy(saved, viewProj, sizeof(saved));
    const D3DXMATRIX quadScale(2.0f * scale, 0, 0, 0, 0, 2.0f * scale, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    manager->SetMatrixParam(kViewProjMat, Values(quadScale));
    // The horizontal plane turned to face the screen.
    const float facing[16] = {1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1};
    // Swaps y and z: a plane point (0.5, 0, 0.5) becomes (0.5, 0.5, 0), and the scale then takes
    // it to (1, 1, 0).
    mesh->SetWorldMatrix(facing);
    mesh->DrawWithShader(shader, -1);
    // The passes around this call set the matrix once and count on it staying the same.
    manager->SetMatrixParam(kViewProjMat, saved);
}

// ---- DrawTextures ----------------------------------------------------------------------------------------

void KVEntityWorldScene::DrawTextures() {
    // Renders the images DrawScreen samples, so it has to run before it in a frame. The passes are
    // ordered: the shadow mask comes first because the reflected and refracted cities read it, and
    // each pass sets its own matrices in the manager, replacing those of the pass before.
    RV3EntityGUIScene::DrawTextures();
    // A blend of 1 is the strategy map alone. None of these textures is sampled then, so they keep
    // their last contents.
    if (strategyBlend >= 1.0f) return;
    RV3ShaderManager* manager = m_app ? m_app->GetShaderManager() : nullptr;
    gfx9::Device*     device = m_app ? m_app->GetDevice() : nullptr;
    RV3TerrainEngine* terrain = m_game ? m_game->GetTerrain() : nullptr;
    const RV3Camera*  camera = ViewCamera();
    const KVSettings* settings = m_game ? m_game->GetSettings() : nullptr;
    if (!manager || !device || !terrain || !camera || !settings) return;
    RV3ProfileScope frame("KVEntityWorldScene::DrawTextures", __LINE__);
    const D3DXMATRIX& V = camera->GetViewMatrix();
    const D3DXMATRIX& P = camera->GetProjectionMatrix();
    const D3DXMATRIX  VP = V * P;

    {
        RV3ProfileScope section("rendershadowmaps", __LINE__);
        // Cleared before the attempt, so any way out of the pass that leaves the mask unfinished
        // makes BindShadowMask fall back to the lit one.
        shadowMaskDrawn = false;
        const bool mapsExist = shadowMaps[0] && shadowMaps[1] && shadowMaps[2];
        if (settings->ShadowMap && mapsExist && BeginTarget(shadowMaps[0])) {
            float centre[2];
            GetViewCentreMapPos(centre);
            // Map coordinates are swapped against the world axes: map position (10, 20) is world x
            // 20, z 10.
            const D3DXVECTOR3 target(centre[1], 0.0f, centre[0]);
            D3DXVECTOR3 light;
            KVComputeLightDirection(light, terrain->GetInterpolatedLight(4));
            SetVector(*manager, kLightDir, light);
            // The projection is fitted to the view, so the view must be built first and passed in.
            const D3DXMATRIX lightView = ShadowLightView(target, light);
            const D3DXMATRIX lightViewProj = lightView * ShadowLightProjection(lightView);
            manager->SetMatrixParam(kViewProjMat, Values(lightViewProj));
            const D3DXMATRIX lightWVP = Transposed(lightViewProj);
            manager->SetMatrixParam(kWorldViewProjMat, Values(lightWVP));
            // Also stored by name, because kWorldViewProjMat switches to the camera for the mask
            // below while the terrain still needs the light's matrix to look up the shadow map.
            SetNamedMatrix(*manager, "LightWVPMat", lightWVP);
            SetNamedTexture(*manager, "ShadowMap", shadowMaps[0]);
            // Only ground cover and units are drawn into the shadow map, each under its own draw
            // flag.
            if (drawFlags & kDrawGroundCover) DrawGroundCover2(shaders[kSlotGroundCoverShadows], 4);
            if (drawFlags & kDrawUnits) DrawUnitShadowMap();
            // The map must stop being the target before the mask pass samples it.
            shadowMaps[0]->End();

            RV3ProfileScope blurring("blurringshadows", __LINE__);
            if (BeginTarget(shadowMaps[1])) {
                // From here on the camera's matrix applies: the terrain is drawn as seen on
                // screen, which turns the light's depth map into a mask in screen space.
                manager->SetMatrixParam(kWorldViewProjMat, Values(Transposed(VP)));
                if (Selects(shaders[kSlotTerrainShadowMap]))
                    terrain->DrawWithShader(shaders[kSlotTerrainShadowMap], kTerrainPlain);
                shadowMaps[1]->End();
            }
            // Both blur passes keep the mask at the whole target's resolution, as the readers take it.
            if (BeginTarget(shadowMaps[2])) {
                // The blur goes back and forth between two textures, since a texture cannot be
                // sampled while it is the target: sideways from map 1 into map 2, then vertically
                // from map 2 back into map 1.
                manager->SetTextureParam(kTexClr, shadowMaps[1]);
                DrawScreenQuad(shaders[kSlotBlurH], 1.0f);
                shadowMaps[2]->End();
            }
            if (BeginTarget(shadowMaps[1])) {
                manager->SetTextureParam(kTexClr, shadowMaps[2]);
                DrawScreenQuad(shaders[kSlotBlurV], 1.0f);
                shadowMaps[1]->End();
                // Set only once the last blur pass has run, since map 1 is what BindShadowMask
                // hands out.
                shadowMaskDrawn = true;
            }
        }
        // The reflected and refracted cities below read it too.
        BindShadowMask();
    }

    {
        RV3ProfileScope section("renderreflections", __LINE__);
        // With all four reflection settings off, the target is not even begun.
        const bool any = settings->TerrainReflections || settings->CityReflections || settings->UnitReflections ||
                         settings->GroundCoverReflections;
        if (any && BeginTarget(reflectionTexture)) {
            // Takes the plain camera view, because ReflectionClipPlane mirrors it itself. Passing
            // RV would mirror it twice.
            const D3DXPLANE  clip = ReflectionClipPlane(V, P);
            const D3DXMATRIX RV = ReflectionView(V);
            const D3DXMATRIX RVP = RV * P;
            const D3DXMATRIX RVt = Transposed(RV);
            manager->SetMatrixParam(kViewMat, Values(RVt));
            SetNamedMatrix(*manager, "WorldViewMat", RVt);
            manager->SetMatrixParam(kViewProjMat, Values(RVP));
            manager->SetMatrixParam(kWorldViewProjMat, Values(Transposed(RVP)));
            // Keeps only geometry above the water. Without the clip, ground below the surface
            // would be mirrored up in front of the reflected scene.
            device->SetClipPlane(0, &clip.a);
            device->SetRenderState(gfx9::D3DRS_CLIPPLANEENABLE, 1);
            // Drawn as the refraction is, batch by batch: the shader draw sets no slot textures,
            // tiles or repeats, so the reflected ground could not tell sand and rock from grass.
            if (settings->TerrainReflections) terrain->Draw(shaders[kSlotTerrainReflect], kTerrainReflected);
            if (settings->UnitReflections) DrawUnits(2);
            if (settings->CityReflections) {
                // The second argument tells the city draw which image it is for: 1 here, 2 in the
                // refraction and 0 on screen. DrawGroundCover2 follows the same numbering and
                // takes 4 for the shadow map.
                DrawCities(34, 1);
                DrawCities(27, 1);
            }
            if (settings->GroundCoverReflections) DrawGroundCover2(shaders[kSlotGroundCover], 1);
            // The clip plane is device state and outlasts the target, so it has to be switched off
            // or it would cut into everything drawn later.
            device->SetRenderState(gfx9::D3DRS_CLIPPLANEENABLE, 0);
            reflectionTexture->End();
        }
    }

    {
        RV3ProfileScope section("renderrefactions", __LINE__);
        const bool any = settings->TerrainRefractions || settings->CityRefractions || settings->UnitRefractions ||
                         settings->GroundCoverRefractions;
        if (any && BeginTarget(refractionTexture)) {
            // Normal pointing down: the refraction shows what lies under the surface, and drops
            // land and buildings above it.
            const D3DXPLANE clip = ClipSpacePlane(kRefractionHeight, -1.0f, V, P);
            // The reflection pass left its mirrored matrices here, so the camera's are set again.
            manager->SetMatrixParam(kViewProjMat, Values(VP));
            manager->SetMatrixParam(kWorldViewProjMat, Values(Transposed(VP)));
            SetLights(terrain->GetInterpolatedLight(1), terrain->GetInterpolatedLight(2),
                      terrain->GetInterpolatedLight(3), terrain->GetInterpolatedLight(4), camera->GetPosition());
            device->SetClipPlane(0, &clip.a);
            device->SetRenderState(gfx9::D3DRS_CLIPPLANEENABLE, 1);
            if (settings->TerrainRefractions) terrain->Draw(shaders[kSlotTerrainRefract], kTerrainRefracted);
            if (settings->UnitRefractions) DrawUnits(3);
            if (settings->CityRefractions) {
                DrawCities(33, 2);
                DrawCities(27, 2);
            }
            if (settings->GroundCoverRefractions) DrawGroundCover2(shaders[kSlotGroundCover], 2);
            device->SetRenderState(gfx9::D3DRS_CLIPPLANEENABLE, 0);
            refractionTexture->End();
        }
    }

    {
        RV3ProfileScope section("renderoverlays", __LINE__);
        RV3RenderTextureResource* overlay1 = overlayTexture1;
        RV3RenderTextureResource* overlay2 = overlayTexture2;
        // Both overlays share one camera and are set up together; if either is missing, neither is
        // drawn.
        if (overlay1 && overlay2) {
            // Uses the pulled-back camera, so the overlays cover more ground than the screen
            // shows, with a margin around its edges.
            const D3DXMATRIX M = OverlayCameraView(*camera) * P;
            manager->SetMatrixParam(kViewProjMat, Values(M));
            const D3DXMATRIX Mt = Transposed(M);
            manager->SetMatrixParam(kWorldViewProjMat, Values(Mt));
            // Read later by index when the terrain projects the overlays onto itself.
            manager->SetMatrixParam(kOverlayMat, Values(Mt));
            if (BeginTarget(overlay1)) {
                DrawTerrainOverlay(false);
                overlay1->End();
            }
            if (BeginTarget(overlay2)) {
                // The argument names the route layer to leave out, so this draws the routes whose
                // layer flag is false.
                DrawTradeRoutes(true);
                DrawDecalOverlay();
                overlay2->End();
            }
        }
    }
}

// ---- The matrices of the off-screen passes ---------------------------------------------------------------

D3DXMATRIX KVEntityWorldScene::ShadowLightView(const D3DXVECTOR3& target, const D3DXVECTOR3& light) {
    // The light vector points from the ground towards the light. Target (10, 0, 20) with light
    // (0.6, 0.8, 0) puts the eye at (40, 40, 20).
    const D3DXVECTOR3 eye = target + light * kLightDistance;
    D3DXMATRIX view;
    gfx9::D3DXMatrixLookAtLH(&view, &eye, &target, &kUp);
    return view;
}

// Fits an orthographic box around the visible ground as the light sees it, so that the shadow
// map's resolution goes to what is on screen. The given view must be the one the shadow map is
// drawn with, since the bounds are measured in its space.
D3DXMATRIX KVEntityWorldScene::ShadowLightProjection(const D3DXMATRIX& lightView) const {
    const std::unique_ptr<RV3StaticPoly> ground = GetViewGroundPolygon(kShadowBoundsRow, 0.0f);
    D3DXVECTOR3 low(0, 0, 0), high(0, 0, 0);
    bool first = true;
    // At most four corners are read, even from a polygon with more.
    for (uint32_t i = 0; i < ground->GetCount() && i < 4; ++i) {
        const RV3Vector& p = ground->GetPoints()[i];
        for (float height : {0.0f, kShadowCasterHeight}) {
            // The same swap of axes as for the view centre: map y is world x, and map x is world
            // z.
            const D3DXVECTOR3 world(p.y, height, p.x);
            D3DXVECTOR3 v;
            gfx9::D3DXVec3TransformCoord(&v, &world, &lightView);
            // The first point seeds both bounds. Starting from zero would always stretch the box
            // to the light space origin, however far off it lies.
            if (first) {
                low = high = v;
                first = false;
            }
            low = {std::min(low.x, v.x), std::min(low.y, v.y), std::min(low.z, v.z)};
            high = {std::max(high.x, v.x), std::max(high.y, v.y), std::max(high.z, v.z)};
        }
    }
    D3DXMATRIX projection;
    // Bounds from -12 to 20 across become -15 to 23. The margin lets casters just beside the view
    // still throw a shadow into it.
    gfx9::D3DXMatrixOrthoOffCenterLH(&projection, low.x - kShadowBoundsSideMargin, high.x + kShadowBoundsSideMargin,
                                     low.y, high.y, low.z, high.z);
    return projection;
}

// Mirrors the world in the water plane first and views it second, hence reflect * view. A point at
// height 1.11 goes to 2 * 0.11 - 1.11 = -0.89. Mirroring reverses the winding of triangles on
// screen, which matters to any culling state.
D3DXMATRIX KVEntityWorldScene::ReflectionView(const D3DXMATRIX& view) {
    const D3DXVECTOR3 point(0.0f, kReflectionHeight, 0.0f);
    D3DXPLANE water;
    gfx9::D3DXPlaneFromPointNormal(&water, &point, &kUp);
    D3DXMATRIX reflect;
    gfx9::D3DXMatrixReflect(&reflect, &water);
    return reflect * view;
}

// Expects the plain camera view. The plane goes through the same mirrored view as the geometry,
// which keeps the two in one space.
D3DXPLANE KVEntityWorldScene::ReflectionClipPlane(const D3DXMATRIX& view, const D3DXMATRIX& projection) {
    return ClipSpacePlane(kReflectionHeight, 1.0f, ReflectionView(view), projection);
}

// Moves the camera straight back along its line of sight without turning it. The direction is
// normalized first so that the distance is exact: a camera at (0, 20, 0) looking along (0, -0.8,
// 0.6) gets its eye at (0, 24, -3).
D3DXMATRIX KVEntityWorldScene::OverlayCameraView(const RV3Camera& camera) {
    D3DXVECTOR3 look;
    gfx9::D3DXVec3Normalize(&look, &camera.GetDirection());
    const D3DXVECTOR3 eye = camera.GetPosition() - look * kOverlayCameraBack;
    const D3DXVECTOR3 at = eye + look;
    D3DXMATRIX view;
    gfx9::D3DXMatrixLookAtLH(&view, &eye, &at, &kUp);
    return view;
}

// Decides what "FXMap" holds for shaders that read shadows: the blurred mask if this frame has
// one, otherwise a white texel that darkens nothing. Call it again after another pass has put its
// own image in "FXMap".
void KVEntityWorldScene::BindShadowMask() {
    RV3ShaderManager* manager = m_app ? m_app->GetShaderManager() : nullptr;
    if (!manager) return;
    if (shadowMaskDrawn) {
        SetNamedTexture(*manager, "FXMap", shadowMaps[1]);
        return;
    }
    // Lost with the device, which lets go of it: written again once it is made again.
    if (litShadowMask && !litShadowMask->IsCached()) litShadowMaskWritten = false;
    // Written once and then reused, so the lock is not repeated every frame.
    if (litShadowMask && !litShadowMaskWritten) {
        RV3LockedSurface texel;
        if (litShadowMask->LockRect(0, texel, 0, nullptr) && texel.bits) {
            const uint32_t lit = 0xFFFFFFFFu;
            // Copies four bytes, one texel, which is all this texture has to hold.
            std::memcpy(texel.bits, &lit, sizeof lit);
            // Follows the result of the unlock, so a failed write is tried again on the next call.
            litShadowMaskWritten = litShadowMask->UnlockRect(0);
        }
    }
    SetNamedTexture(*manager, "FXMap", litShadowMask);
}

// The terms arrive in the terrain's order, which is not the order of the parameters: 1 is diffuse,
// 2 ambient, 3 specular and 4 the light direction. The w of each is zero.
void KVEntityWorldScene::SetLights(const D3DXVECTOR3& term1, const D3DXVECTOR3& term2, const D3DXVECTOR3& term3,
                                   const D3DXVECTOR3& term4, const D3DXVECTOR3& eye) {
    RV3ShaderManager* manager = m_app ? m_app->GetShaderManager() : nullptr;
    if (!manager) return;
    SetVector(*manager, kLightDir, term4);
    SetVector(*manager, kAmbient, term2);
    SetVector(*manager, kDiffuse, term1);
    SetVector(*manager, kSpecular, term3);
    SetVector(*manager, kCamPos, eye);
}

// ---- DrawScreen ------------------------------------------------------------------------------------------

void KVEntityWorldScene::DrawScreen() {
    // Draws the frame from back to front under strategyBlend, where 0 is the world alone and 1 the
    // strategy map alone. Detail leaves in steps as the blend grows: shadows and missiles end at
    // 0.25, cities, units and ground cover at 0.5, and the terrain and water at 1.
    RV3ShaderManager* manager = m_app ? m_app->GetShaderManager() : nullptr;
    gfx9::Device*     device = m_app ? m_app->GetDevice() : nullptr;
    RV3TerrainEngine* terrain = m_game ? m_game->GetTerrain() : nullptr;
    const RV3Camera*  camera = ViewCamera();
    const KVSettings* settings = m_game ? m_game->GetSettings() : nullptr;
    if (!manager || !device || !terrain || !camera || !settings) return;
    RV3ProfileScope frame("KVEntityWorldScene::DrawScreen", __LINE__);
    const D3DXMATRIX& V = camera->GetViewMatrix();
    const D3DXMATRIX& P = camera->GetProjectionMatrix();
    const D3DXMATRIX  VP = V * P;
    const D3DXMATRIX  Vt = Transposed(V);
    // The off-screen passes left their own matrices in the manager, so the camera's are put back
    // before anything is drawn.
    manager->SetMatrixParam(kViewMat, Values(Vt));
    manager->SetMatrixParam(kProjMat, Values(Transposed(P)));
    SetNamedMatrix(*manager, "WorldViewMat", Vt);
    SetNamedMatrix(*manager, "ViewProjMat", VP);
    SetNamedMatrix(*manager, "WorldViewProjMat", Transposed(VP));

    const bool shadowVolumes = settings->ShadowVolumes;
    if (strategyBlend < 1.0f) {
        SetLights(terrain->GetInterpolatedLight(1), terrain->GetInterpolatedLight(2), terrain->GetInterpolatedLight(3),
                  terrain->GetInterpolatedLight(4), camera->GetPosition());
        // The terrain samples the overlays drawn in DrawTextures, so they must be bound before its
        // draw.
        SetNamedTexture(*manager, "TexOverlay", overlayTexture1);
        SetNamedTexture(*manager, "TexDecals", overlayTexture2);
        SetNamedTexture(*manager, "TexFog", m_game->GetVectorMap().GetFogTexture());
        {
            RV3ProfileScope section("drawterrain", __LINE__);
            const bool blended = settings->TerrainShader == KVSettings::TerrainShader::Low;
            terrain->Draw(shaders[kSlotTerrain], blended ? kTerrainBlended : kTerrainPlain);
        }
        if (settings->ShadowMap && strategyBlend < 0.25f) {
            // The fourth component follows the blend: 0 at blend 0, 0.4 at 0.1, and close to 1
            // just under the 0.25 limit.
            const float alpha[4] = {1.0f, 1.0f, 1.0f, 4.0f * strategyBlend};
            manager->SetVectorParam(kAlpha, alpha);
            DrawScreenQuad(shaders[kSlotTerrainShadowOverlay], 1.0f);
        }
        if (drawFlags & kDrawWater) {
            RV3ProfileScope section("drawwater", __LINE__);
            // Only the high water shader reads the two images; refraction goes to "FXMap" and
            // reflection to "FXMap2".
            if (settings->WaterShader == KVSettings::WaterShader::High) {
                SetNamedTexture(*manager, "FXMap", refractionTexture);
                SetNamedTexture(*manager, "FXMap2", reflectionTexture);
            }
            DrawWater();
        }
        // The water's images leave "FXMap": the cities, units and ground cover read the mask there.
        BindShadowMask();
        if (strategyBlend < 0.5f) {
            if (drawFlags & kDrawCities) {
                RV3ProfileScope section("drawcitiesbuildings", __LINE__);
                DrawCities(33, 0);
                DrawCities(36, 0);
                DrawCities(27, 0);
            }
            if (drawFlags & kDrawUnits) {
                RV3ProfileScope section("drawunits", __LINE__);
                // The unit draw takes 0 and 1 on screen, 2 for the reflection and 3 for the
                // refraction.
                DrawUnits(0);
                DrawUnits(1);
            }
            if (drawFlags & kDrawGroundCover) {
                RV3ProfileScope section("drawgroundcover", __LINE__);
                DrawGroundCover2(nullptr, 0);
                DrawCrops(shaders[kSlotCrops]);
            }
            DrawOverlays();
            // The draws above may have bound buffers of their own, and mesh draws follow.
            ForgetDirectStreamState();
        }
        if (strategyBlend < 0.25f) DrawMissiles(shaders[kSlotMissiles]);
        if ((drawFlags & kDrawCities) && strategyBlend < 0.25f && shadowVolumes) {
            DrawCities(22, 0);
            DrawCities(21, 0);
            DrawCities(37, 0);
        }
    }
    if (shadowVolumes && strategyBlend < 0.25f) {
        // The darkening fades out towards the map: alpha 0.4 at blend 0, 0.2 at 0.125, and 0 at
        // 0.25, where the condition also ends.
        const float tint[4] = {0.0f, 0.0f, 0.0f, (1.0f - 4.0f * strategyBlend) * 0.4f};
        manager->SetVectorParam(kTint, tint);
        DrawScreenQuad(shaders[kSlotShadowVolumePlane], 1.0f);
    }
    if (strategyBlend < 1.0f && (drawFlags & kDrawParticles)) DrawParticles(false);
    if (strategyBlend > 0.0f) {
        // Clears depth and stencil but keeps the colour, so the map is laid over the world already
        // drawn and is not hidden by its depth. At blend 1 no world was drawn, so nothing needs
        // clearing.
        if (strategyBlend < 1.0f)
            device->Clear(0, nullptr, gfx9::D3DCLEAR_ZBUFFER | gfx9::D3DCLEAR_STENCIL, 0, 1.0f, 0);
        DrawStrategyMap();
        ForgetDirectStreamState();
        DrawParticles(true);
    }
    if (shadowVolumes && strategyBlend > 0.75f) {
        // The mirror image of the fade above, for the map side. Blend 0.9 gives 0.15 * 4 * 0.4 =
        // 0.24, further scaled by strategyDetailBlend; a result of zero skips the draw.
        const float a = std::clamp((strategyBlend - 0.75f) * 4.0f * 0.4f * strategyDetailBlend, 0.0f, 1.0f);
        if (a > 0.0f) {
            const float tint[4] = {0.0f, 0.0f, 0.0f, a};
            manager->SetVectorParam(kTint, tint);
            DrawScreenQuad(shaders[kSlotShadowVolumePlane], 1.0f);
        }
    }
    // Between these limits the icons' alpha would be zero, so they are not built at all.
    if ((drawFlags & kDrawBuffs) && (strategyBlend < 0.25f || strategyBlend > 0.75f)) DrawBuffIcons();
    // Comes last so that the text lies over everything else in the scene.
    if (m_app->GetDebug() && !m_app->IsInterfaceHidden()) {
        DrawDebugText();
        ForgetDirectStreamState();
    }
}

// ---- Particles -------------------------------------------------------------------------------------------

void KVEntityWorldScene::DrawParticles(bool layer) {
    RV3ShaderManager* manager = m_app ? m_app->GetShaderManager() : nullptr;
    RV3TerrainEngine* terrain = m_game ? m_game->GetTerrain() : nullptr;
    if (!manager || !terrain) return;
    // The particles take the terrain's colours the other way round from the passes.
    SetVector(*manager, kAmbient, terrain->GetInterpolatedLight(1));
    // A call with layer set ends after these two colours and draws nothing.
    SetVector(*manager, kDiffuse, terrain->GetInterpolatedLight(2));
    // The particle types know no layer of their own: all of them are the 3-D view's.
    if (layer) return;
    // The list may hold types of other classes; the cast skips them.
    for (RV3EntityBaseType* type : particleTypes)
        if (auto* particles = dynamic_cast<RV3EntityParticleSystemType*>(type)) particles->DrawParticles(nullptr, -1);
    ForgetDirectStreamState();
}

// ---- Water -----------------------------------------------------------------------------------------------

std::vector<KVEntityWorldScene::WaterPick> KVEntityWorldScene::PickWaterRegions(const std::vector<WaterPick>& inOrder) {
    // Chooses which regions fit into the vertex buffer, preferring near ones. The map is sorted by
    // distance, so its last entry is the farthest region kept so far. The total must stay strictly
    // below the limit: with a limit of 1000, 600 and 400 vertices do not fit together.
    std::multimap<float, WaterPick> kept;
    uint32_t total = 0;
    for (const WaterPick& pick : inOrder) {
        const uint32_t count = pick.vertices;
        if (total + count >= kWaterVertexLimit) {
            // A nearer region pushes out the farthest ones while it does not fit.
            while (!kept.empty() && total + count >= kWaterVertexLimit) {
                // Say the limit is 1000 and the kept regions are 600 vertices at distance 5 and
                // 300 at distance 9. A new region of 500 at distance 2 first removes the one at 9,
                // leaving 1100, then the one at 5, and ends up alone.
                auto farthest = std::prev(kept.end());
                // Equal distance does not push out, so the region that came first in the input
                // stays.
                if (farthest->first <= pick.distance) break;
                total -= farthest->second.vertices;
                kept.erase(farthest);
            }
        }
        // Tested again because the loop may have stopped at a nearer region before enough room was
        // free.
        if (total + count < kWaterVertexLimit) {
            kept.emplace(pick.distance, pick);
            total += count;
        }
    }
    // The result runs from nearest to farthest, not in the order of the input.
    std::vector<WaterPick> out;
    out.reserve(kept.size());
    for (const auto& [distance, pick] : kept) out.push_back(pick);
    return out;
}

// The complement of the quarter ramp: where the ramp is 1 the blend is 0, and the other way round.
float KVEntityWorldScene::WaterWinterBlend(float day, float daysInYear) {
    return 1.0f - YearQuarterRamp(day, daysInYear);
}

// Gathers the water meshes of the regions in view, packs those that fit into one vertex buffer and
// draws them with a single call. Every early return leaves the water out for this frame.
void KVEntityWorldScene::DrawWater() {
    RV3ShaderManager* manager = m_app ? m_app->GetShaderManager() : nullptr;
    gfx9::Device*     device = m_app ? m_app->GetDevice() : nullptr;
    const RV3Camera*  camera = ViewCamera();
    const CameraLogic* logic = GetCameraLogic();
    if (!manager || !device || !camera || !lineVB) return;
    // Distances are measured from the camera's map position, or from the map origin without camera
    // logic.
    const RV3Vector focus = logic ? logic->GetMapPosition() : RV3Vector{};
    std::vector<WaterPick> candidates;
    for (const KVPathRegion* region : regionsInView) {
        if (!region || region->GetWaterMesh().empty()) continue;
        RV3Vector closest;
        candidates.push_back({region->DistanceToOutline(focus, closest), region,
                              static_cast<uint32_t>(region->GetWaterMesh().size())});
    }
    // Keeps the copies below within the buffer, whose size is not checked again.
    const std::vector<WaterPick> kept = PickWaterRegions(candidates);
    if (kept.empty()) return;
    // The buffer may not be cached yet, or may have been released; it is made here when needed.
    if (!lineVB->IsCached() && lineVB->Cache() != 1) return;
    void* data = nullptr;
    if (!lineVB->Lock(data) || !data) return;
    uint32_t total = 0;
    auto* out = static_cast<uint8_t*>(data);
    for (const WaterPick& pick : kept) {
        const auto& mesh = pick.region->GetWaterMesh();
        // Offsets are counted in vertices and turned into bytes here, so mesh elements must be
        // exactly kWaterVertexBytes wide. After a mesh of 300 vertices the next starts at 300 *
        // kWaterVertexBytes.
        std::memcpy(out + static_cast<std::size_t>(total) * kWaterVertexBytes, mesh.data(), mesh.size() * kWaterVertexBytes);
        total += static_cast<uint32_t>(mesh.size());
    }
    // Must happen before the draw, since the device cannot read a locked buffer.
    lineVB->Unlock();

    RV3Shader* water = shaders[kSlotWater];
    if (!Selects(water)) return;
    manager->SetMatrixParam(kWorldViewProjMat, Values(Transposed(camera->GetViewProjectionMatrix())));
    const float day = m_game ? m_game->GetGameTime().GetDay() : 0.0f;
    const KVWorldRules* rules = m_game;
    const float winter[4] = {WaterWinterBlend(day, KVTuning::Of(rules).daysInYear), 0.0f, 0.0f, 0.0f};
    manager->SetVectorParam(kWinterBlend, winter);
    const RV3TerrainEngine* terrain = m_game ? m_game->GetTerrain() : nullptr;
    // The water animation runs on the terrain's cycle time in x; without a terrain it stands at 0.
    const float time[4] = {terrain ? terrain->cycleTime : 0.0f, 0.0f, 0.0f, 0.0f};
    SetShaderVectorParam("AniTime", time, manager->Params());
    manager->SetParams(water->Params());
    if (!lineVB->SetStreamSource(0, kWaterVertexBytes) || water->SetVertexDeclaration() != 1) return;
    if (water->Passes().empty() || water->Passes()[0]->Apply() != 1) return;
    // The meshes are plain triangle lists, so one call covers them all: 300 and 90 vertices make
    // 130 triangles.
    device->DrawPrimitive(gfx9::D3DPT_TRIANGLELIST, 0, total / 3);
    water->Passes()[0]->End();
}

// ---- Buff icons ------------------------------------------------------------------------------------------

float KVEntityWorldScene::BuffIconSizeFactor(float zoom, float blend) {
    // Each side of the blend has its own divisor and limits, so the size changes abruptly at 0.5,
    // where DrawBuffIcons is not called.
    const bool near = blend < 0.5f;
    const float k1 = near ? 1400.0f : 6000.0f, k2 = near ? 0.4f : 0.6f, k3 = near ? 1.0f : 1.25f;
    // Grows with the square of the zoom between two limits. On the near side zoom 10 gives 0.07
    // and is raised to 0.4, zoom 28 gives 0.56, and zoom 50 gives 1.79 and is cut to 1.0.
    return std::min(k3, std::max(k2, zoom * zoom / k1));
}

// Draws the visible routes whose layer flag differs from skipLayer, into whatever target is
// current. The caller sets the target and the camera matrices first.
void KVEntityWorldScene::DrawTradeRoutes(bool skipLayer) {
    gfx9::Device* device = m_app ? m_app->GetDevice() : nullptr;
    RV3ShaderManager* manager = m_app ? m_app->GetShaderManager() : nullptr;
    RV3Shader* roads = shaders[kSlotRoads];
    if (!device || !manager || !Selects(roads) || roads->SetVertexDeclaration() != 1) return;
    manager->SetParams(roads->Params());
    manager->SetTextureParam(kTexClr, routeTexture);
    // Routes of one fade share the tint set for the first of them.
    bool tinted = false;
    // The value alone cannot tell "nothing set yet" from a first route whose alpha is 0, hence the
    // separate flag.
    float lastAlpha = 0.0f;
    for (const KVWorldPatch::RouteRef& ref : GetVisibleRoutes()) {
        const KVTradeRoute* route = ref.Get();
        // HasRouteMesh has to be asked before the lines below, which take the first stream and use
        // the index chunk without a check of their own.
        if (!route || !route->HasRouteMesh() || route->GetRouteLayer() == skipLayer) continue;
        RV3SharedIBChunk* indices = route->GetRouteIndexChunk();
        const RV3SharedVBChunk* vertices = route->GetRouteStreams().front().chunk;
        // A route whose buffers are not loaded is left out for this frame; nothing is loaded here.
        if (!vertices || !vertices->IsCached() || !indices->IsCached()) continue;
        if (roads->SetStreamSources(route->GetRouteStreams(), RV3Shader::kPlainStreams) != 1 || !indices->SetIndices())
            continue;
        // Only neighbours in the list share a tint: alphas 1, 1, 0.5, 1 set it three times.
        if (!tinted || route->GetRouteAlpha() != lastAlpha) {
            lastAlpha = route->GetRouteAlpha();
            tinted = true;
            const float tint[4] = {lastAlpha, 0.0f, 0.0f, 0.0f};
            manager->SetVectorParam(kTint, tint);
        }
        for (const auto& pass : roads->Passes()) {
            // A pass that fails to apply is skipped without End, which belongs only to a pass that
            // was started.
            if (pass->Apply() != 1) continue;
            // The index chunk is part of a shared buffer, so drawing starts at its offset. The
            // base vertex is 0, so the indices count from the start of the bound streams.
            device->DrawIndexedPrimitive(gfx9::D3DPT_TRIANGLELIST, 0, 0, route->GetRouteVertexCount(),
                                         static_cast<uint32_t>(indices->GetOffset()), route->GetRouteTriangleCount());
            pass->End();
        }
    }
}

// Builds one batch of billboards in a shared pool in memory, copies the used part into the vertex
// buffer and draws it with the shared sprite indices.
void KVEntityWorldScene::DrawBuffIcons() {
    RV3ShaderManager* manager = m_app ? m_app->GetShaderManager() : nullptr;
    gfx9::Device*     device = m_app ? m_app->GetDevice() : nullptr;
    const RV3Camera*  camera = ViewCamera();
    const CameraLogic* logic = GetCameraLogic();
    RV3Shader*        shader = shaders[kSlotBuffs];
    if (!manager || !device || !camera || !logic || !buffIconVertexBuffer || !spriteIndexBuffer) return;
    if (!buffIconVertexBuffer->IsCached() || !spriteIndexBuffer->IsCached() || !Selects(shader)) return;

    // Icons fade out towards the middle of the transition from both sides: alpha is 0.6 at blend
    // 0.1 and 0.6 * strategyDetailBlend at 0.9.
    float alpha = 0.0f;
    if (strategyBlend < 0.25f)
        alpha = 1.0f - 4.0f * strategyBlend;
    else if (strategyBlend > 0.75f)
        alpha = (strategyBlend - 0.75f) * 4.0f * strategyDetailBlend;
    const RV3Vector& heading = logic->GetDirection();
    // (-h2, 0, -h1) x (0, 1, 0).
    float right[3] = {heading.x, 0.0f, -heading.y};
    // The up axis stays vertical, so icons turn with the camera's heading but do not tilt with its
    // pitch.
    float up[3] = {0.0f, 1.0f, 0.0f};
    // On the map both axes are five times longer. The sideways offset below is multiplied by the
    // right axis and grows with them.
    if (strategyBlend > 0.75f)
        for (int i = 0; i < 3; ++i) right[i] *= 5.0f, up[i] *= 5.0f;
    const float s = BuffIconSizeFactor(logic->GetZoom(), strategyBlend);

    // The pool is shared, so its contents hold only until the next user fills it; they are copied
    // out before this method ends.
    auto& pool = KVEntityBuff::IconPool();
    KVBuffIconVertex* cursor = pool.data();
    // Counts free quads, not vertices. AddBillboard gets both cursor and remaining and has to keep
    // them in step, since the quad count below comes from remaining alone.
    int remaining = static_cast<int>(kMaxBuffIcons);
    for (const BuffIconRequest& request : buffIcons) {
        if (remaining <= 0) break;
        if (!request.buff || request.buff->GetStrength() <= 0.0f) continue;
        // Shifts an icon sideways from its anchor so that several stand in a row. A scale of 2
        // with factor 0.5 and size 1 moves it by 2 * 0.4 * 0.5 = 0.4 along the right axis, and a
        // negative scale moves it the other way.
        const float along = request.scale * 0.4f * s * request.size;
        const float centre[3] = {request.position[0] + right[0] * along, request.position[1] + right[1] * along,
                                 request.position[2] + right[2] * along};
        request.buff->AddBillboard(centre, right, up, alpha, s * request.size, cursor, remaining);
    }
    const uint32_t quads = kMaxBuffIcons - static_cast<uint32_t>(remaining);
    // Leaves before the buffer is locked and before a draw call with no triangles.
    if (quads == 0) return;
    manager->SetMatrixParam(kWorldViewProjMat, Values(Transposed(camera->GetViewProjectionMatrix())));
    manager->SetParams(shader->Params());
    void* data = nullptr;
    if (!buffIconVertexBuffer->Lock(data) || !data) return;
    // Copies only the quads built this frame, four vertices each; the rest of the buffer keeps old
    // data that the draw does not reach.
    std::memcpy(data, pool.data(), static_cast<std::size_t>(quads) * 4 * kBuffIconVertexBytes);
    buffIconVertexBuffer->Unlock();
    if (!spriteIndexBuffer->SetIndices() || !buffIconVertexBuffer->SetStreamSource(0, kBuffIconVertexBytes)) return;
    shader->SetVertexDeclaration();
    for (const auto& pass : shader->Passes()) {
        if (pass->Apply() != 1) continue;
        // Each quad has four vertices and two triangles, so three icons draw 12 vertices and 6
        // triangles. The sprite indices start at their chunk's offset in the shared index buffer.
        device->DrawIndexedPrimitive(gfx9::D3DPT_TRIANGLELIST, 0, 0, 4 * quads,
                                     static_cast<uint32_t>(spriteIndexBuffer->GetOffset()), 2 * quads);
        pass->End();
    }
}
