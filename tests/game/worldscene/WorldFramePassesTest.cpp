// The world scene's frame passes on the null device: the order of the
// render-target switches, clip planes, clears, shaders and draws for the
// settings sets, the blend gates, the matrices of the off-screen passes, the
// water's choice of regions and its winter blend, the buff icons, the
// debug text and the stream record after direct device calls.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <map>
#include <string>
#include <vector>

#include "../scenes/WorldSceneTestSupport.h"
#include "game/app/settings/KVSettings.h"
#include "game/nav/KVPathRegion.h"
#include "game/world/KVEntityBuff.h"
#include "game/world/KVEntityBuffType.h"
#include "game/world/KVSessionConstants.h"
#include "platform/gfx9/CallLog.h"
#include "platform/gfx9/D3DXMath.h"
#include "platform/gfx9/Gfx9.h"
#include "platform/gfx9/null/NullDevice.h"
#include "rv3/2d/RV3StaticPoly.h"
#include "rv3/3d/mesh/RV3EntityMesh.h"
#include "rv3/3d/mesh/RV3EntityPrimitiveMeshType.h"
#include "rv3/3d/shader/RV3Shader.h"
#include "rv3/3d/shader/RV3ShaderManager.h"
#include "rv3/3d/shader/RV3ShaderParam.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/resources/RV3DynamicTextureResource.h"
#include "rv3/resources/RV3DynamicVBResource.h"
#include "rv3/resources/RV3SharedIBChunk.h"

namespace worldscenetest {
namespace {

using gfx9::D3DXMATRIX;
using gfx9::D3DXVECTOR3;

// Every slot's file becomes a shader with one position stream and one empty
// pass: each file gets a vertex declaration of its own, which names the
// shader in the device's log.
constexpr const char* kStreamShader =
    "<shader><method><vertexstream>"
    "<vertexelement type=\"stringlist\">position,position,float3</vertexelement>"
    "</vertexstream><pass></pass></method></shader>";

struct SettingsSet {
    const char* name;
    bool        shadowMap, reflections, refractions, shadowVolumes;
};

class world_frame_passes : public WorldSceneTest {
protected:
    world_frame_passes() {
        for (const auto& entry :
             std::filesystem::directory_iterator(std::filesystem::path(KESTRION_TEST_DATA_DIR) / "shaders" / "world"))
            app.memoryFiles->Add(L"resources\\shaders\\" + entry.path().filename().wstring(), kStreamShader);
    }

    void Apply(const SettingsSet& set) {
        KVSettings& s = app.settings;
        s.ShadowMap = set.shadowMap;
        s.ShadowVolumes = set.shadowVolumes;
        s.TerrainReflections = s.CityReflections = s.UnitReflections = s.GroundCoverReflections = set.reflections;
        s.TerrainRefractions = s.CityRefractions = s.UnitRefractions = s.GroundCoverRefractions = set.refractions;
    }

    // An initialised scene over the test map, its camera 20 above the map
    // looking down and ahead, one think done; the screen quad is a real plane.
    KVEntityWorldScene& Ready(const SettingsSet& set) {
        Apply(set);
        KVEntityWorldScene& world = MakeScene();
        EXPECT_TRUE(world.Init());
        auto* entities = dynamic_cast<RV3EntityManager*>(app.GetEntityManager());
        entities->RegisterClass(&RV3EntityPrimitiveMeshPrototype::Instance(), "engineprimitive");
        EXPECT_EQ(testsupport::LoadEntityMarkup(
                      *entities, "<entity><class>engineprimitive</class><type>quad</type></entity>", &app),
                  "");
        world.shadowPlane = entities->CreateEntity("engineprimitive", "quad", kRV3ClassUNKN);
        PlaceCamera({100.0f, 20.0f, 175.0f}, {0.0f, -1.0f, 0.5f});
        world.Think(33.0f);
        return world;
    }

    void PlaceCamera(const D3DXVECTOR3& eye, const D3DXVECTOR3& direction) {
        camera->view.SetPosition(eye);
        camera->view.SetDirection(direction);
        camera->view.SetAspectRatio(4.0f / 3.0f);
        camera->view.SetFieldOfView(0.8f);
        camera->view.SetNearPartA(0.5f);
        const D3DXVECTOR3 up(0, 1, 0);
        camera->view.UpdateMatrices(&up);
        game->GetTerrain()->camera = &camera->view;
    }

    gfx9::null::NullDevice& Null() { return *gfx9::null::AsNullDevice(app.GetDevice()); }

    std::string SurfaceName(const std::string& label) {
        const std::pair<const char*, RV3RenderTextureResource*> targets[] = {
            {"shadow map", scene->shadowMaps[0]}, {"shadow mask", scene->shadowMaps[1]},
            {"blur", scene->shadowMaps[2]},       {"reflection", scene->reflectionTexture},
            {"refraction", scene->refractionTexture}, {"markers overlay", scene->overlayTexture1},
            {"decals overlay", scene->overlayTexture2}};
        for (const auto& [name, texture] : targets)
            if (texture && texture->GetRenderTexture() && label == Null().LabelOf(texture->GetRenderTexture()) + ".level0")
                return name;
        return label;
    }

    std::string ShaderName(const std::string& label) {
        for (RV3Shader* shader : scene->shaders)
            if (shader && shader->GetVertexDeclaration() && label == Null().LabelOf(shader->GetVertexDeclaration()))
                return shader->GetFileName().substr(shader->GetFileName().find_last_of("\\/") + 1);
        return label;
    }

    // One frame's passes as lines: targets, clip planes, clears, shaders,
    // and runs of draws counted.
    std::string Frame() {
        gfx9::CallLog& log = app.GetDevice()->Log();
        log.SetEnabled(true);
        const uint64_t mark = log.Mark();
        scene->DrawTextures();
        scene->DrawScreen();
        std::vector<std::string> lines;
        int draws = 0;
        const auto flush = [&] {
            if (draws) lines.push_back("draw x" + std::to_string(draws));
            draws = 0;
        };
        for (const gfx9::CallRecord& r : log.Since(mark)) {
            if (r.method.rfind("Draw", 0) == 0) {
                ++draws;
                continue;
            }
            std::string line;
            if (r.method == "SetRenderTarget")
                line = "target " + SurfaceName(r.args[1]);
            else if (r.method == "SetClipPlane")
                line = "clip plane";
            else if (r.method == "SetRenderState" && r.args[0].find("CLIPPLANEENABLE") != std::string::npos)
                line = "clipping " + r.args[1];
            else if (r.method == "Clear")
                line = "clear " + r.args[1];
            else if (r.method == "SetVertexDeclaration")
                line = "shader " + ShaderName(r.args[0]);
            else
                continue;
            flush();
            lines.push_back(line);
        }
        flush();
        std::string text;
        for (const std::string& line : lines) text += line + "\n";
        return text;
    }
};

// One region of water with that many vertices (16 bytes each) and a square outline around (u, v).
std::unique_ptr<KVPathRegion> WaterRegion(int32_t id, float u, float v, std::size_t vertices) {
    auto region = std::make_unique<KVPathRegion>(nullptr, id);
    region->SetOutline({{u - 1, v - 1}, {u + 1, v - 1}, {u + 1, v + 1}, {u - 1, v + 1}});
    region->SetWaterMesh(std::vector<KVPathRegion::WaterRecord>(vertices));
    return region;
}

TEST_F(world_frame_passes, EachSettingsSetDrawsItsPassesInOrder) {
    const std::string shadowPasses =
        "target shadow map\nclear TARGET|ZBUFFER|STENCIL\n"
        "target shadow mask\nclear TARGET|ZBUFFER|STENCIL\nshader TerrainShadowMap.shd\ndraw x11\n"
        "target blur\nclear TARGET|ZBUFFER|STENCIL\nshader BlurH.shd\ndraw x1\n"
        "target shadow mask\nclear TARGET|ZBUFFER|STENCIL\nshader BlurV.shd\ndraw x1\n";
    const std::string waterPasses =
        "target reflection\nclear TARGET|ZBUFFER|STENCIL\nclip plane\nclipping 1\nshader Terrain Reflect.shd\ndraw x11\n"
        "clipping 0\n"
        "target refraction\nclear TARGET|ZBUFFER|STENCIL\nclip plane\nclipping 1\n"
        "shader Terrain Refract Bump.shd\ndraw x11\nclipping 0\n";
    // The ground overlays are drawn every frame (empty here: nothing is selected, no route is in view, but
    // each overlay's roads pass readies its shader), then laid on the terrain.
    const std::string overlays = "target markers overlay\nclear TARGET\nshader Roads.shd\n"
                                 "target decals overlay\nclear TARGET\nshader Roads.shd\n";
    const struct Case {
        SettingsSet set;
        std::string frame;
    } cases[] = {
        {{"all off", false, false, false, false},
         overlays + "shader Terrain Blend Bump.shd\ndraw x11\nshader water low.shd\ndraw x1\n"},
        {{"shadow maps", true, false, false, false},
         shadowPasses + overlays +
             "shader Terrain Blend Bump.shd\ndraw x11\nshader TerrainShadowOverlay.shd\ndraw x1\nshader water low.shd\ndraw x1\n"},
        {{"reflections and refractions", false, true, true, false},
         waterPasses + overlays + "shader Terrain Blend Bump.shd\ndraw x11\nshader water high.shd\ndraw x1\n"},
        {{"everything", true, true, true, true},
         shadowPasses + waterPasses + overlays +
             "shader Terrain Blend Bump.shd\ndraw x11\nshader TerrainShadowOverlay.shd\ndraw x1\nshader water high.shd\n"
             "draw x1\nshader ShadowVolumePlane.shd\ndraw x1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set.name);
        KVEntityWorldScene& world = Ready(c.set);
        const auto lake = WaterRegion(1, 175.0f, 100.0f, 6);
        world.regionsInView = {lake.get()};
        EXPECT_EQ(c.frame, Frame());
    }
}

// The cities, props, units and ground cover drawn after the water darken by "FXMap" as their
// shadow mask: it holds this frame's blurred mask, and without shadow maps a lit texel, never
// the water's refraction image that the water's pass left there (they drew near black).
TEST_F(world_frame_passes, TheObjectsAfterTheWaterReadTheShadowMaskOrALitOne) {
    app.settings.WaterShader = KVSettings::WaterShader::High;
    for (const bool shadowMap : {false, true}) {
        SCOPED_TRACE(shadowMap ? "shadow maps" : "no shadow maps");
        KVEntityWorldScene& world = Ready({"water", shadowMap, true, true, false});
        const auto lake = WaterRegion(1, 175.0f, 100.0f, 6);
        world.regionsInView = {lake.get()};
        Frame();
        auto* mask = dynamic_cast<RV3ShaderTextureParam*>(FindShaderParam("FXMap", app.GetShaderManager()->Params()));
        ASSERT_NE(mask, nullptr);
        ASSERT_NE(mask->texture, nullptr);
        EXPECT_NE(mask->texture, world.refractionTexture);
        if (shadowMap) {
            EXPECT_EQ(mask->texture, world.shadowMaps[1]);
            continue;
        }
        ASSERT_EQ(mask->texture, world.litShadowMask);
        auto* texel = static_cast<gfx9::Texture*>(mask->texture->GetTexture());
        ASSERT_NE(texel, nullptr);
        gfx9::D3DLOCKED_RECT locked{};
        ASSERT_EQ(texel->LockRect(0, &locked, nullptr, gfx9::D3DLOCK_READONLY), gfx9::D3D_OK);
        EXPECT_EQ(*static_cast<const uint32_t*>(locked.pBits), 0xFFFFFFFFu);
        texel->UnlockRect(0);
    }
}

TEST_F(world_frame_passes, TheStrategyBlendGatesTheScreenPasses) {
    const struct Case {
        float       blend;
        const char* frame;
    } cases[] = {
        // Below a quarter: shadow darkening, the water of the region the frame found, volumes, then the
        // depth cleared for the fading-in map.
        {0.1f, "shader Terrain Blend Bump.shd\ndraw x11\nshader TerrainShadowOverlay.shd\ndraw x1\nshader water high.shd\n"
               "draw x1\nshader ShadowVolumePlane.shd\ndraw x1\nclear ZBUFFER|STENCIL\n"},
        // Between a quarter and three quarters: no shadow passes, the depth cleared for the map.
        {0.5f, "shader Terrain Blend Bump.shd\ndraw x11\nshader water high.shd\ndraw x1\nclear ZBUFFER|STENCIL\n"},
        // The map over the whole view: nothing of the 3-D view and no clear; the volumes' darkening returns.
        {1.0f, "shader ShadowVolumePlane.shd\ndraw x1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blend);
        KVEntityWorldScene& world = Ready({"everything", true, true, true, true});
        world.strategyBlend = c.blend;
        const std::string frame = Frame();
        const std::size_t screen = c.blend < 1.0f ? frame.find("shader Terrain Blend Bump.shd") : 0;
        ASSERT_NE(screen, std::string::npos) << frame;
        EXPECT_EQ(c.frame, frame.substr(screen));
        // At full blend the off-screen passes do nothing at all.
        EXPECT_EQ(c.blend >= 1.0f, frame.find("target") == std::string::npos) << frame;
    }
}

// The miniatures' shadows darken the map themselves, marking the stencil only so that overlaps
// darken once: the marks are cleared before the screen's shadow pass, which would darken the same
// pixels a second time. With no shadow filed there is nothing to clear.
TEST_F(world_frame_passes, TheMiniatureShadowsMarksAreGoneBeforeTheScreensShadowPass) {
    const auto drawNothing = [](void*, RV3EntityMesh*, RV3Shader*, const std::array<float, 3>&) {};
    for (const bool filed : {false, true}) {
        SCOPED_TRACE(filed ? "a shadow filed" : "none filed");
        KVEntityWorldScene& world = Ready({"everything", true, true, true, true});
        world.strategyBlend = 1.0f;
        world.strategyDetailBlend = 1.0f;
        if (filed)
            world.GetRenderList().AddRenderObject(KVEntityWorldScene::kSlotMiniatureShadows, 0, 0, drawNothing, &world,
                                                  nullptr, {}, 0);
        const std::string frame = Frame();
        const std::size_t clear = frame.find("clear STENCIL\n");
        const std::size_t resolve = frame.find("shader ShadowVolumePlane.shd");
        ASSERT_NE(resolve, std::string::npos) << frame;
        if (filed)
            EXPECT_LT(clear, resolve) << frame;
        else
            EXPECT_EQ(clear, std::string::npos) << frame;
    }
}

TEST_F(world_frame_passes, TheOffScreenMatricesMatchHandValues) {
    // Light view: from (10, 30, 60) at (10, 0, 20); x = up x look = -x, y = look x x.
    const D3DXMATRIX light = KVEntityWorldScene::ShadowLightView({10, 0, 20}, {0, 0.6f, 0.8f});
    const D3DXMATRIX lightWant(-1, 0, 0, 0, 0, 0.8f, -0.6f, 0, 0, -0.6f, -0.8f, 0, 10, 12, 66, 1);
    for (unsigned r = 0; r < 4; ++r)
        for (unsigned k = 0; k < 4; ++k) EXPECT_NEAR(lightWant(r, k), light(r, k), 1e-5f) << r << "," << k;

    // A camera 10 up looking straight down with a 90-degree view: the ground
    // from row 0.9 down spans x -10..10 and z -10..9 (map v and u). A light
    // along -z makes the light view a move by 50 along z, so the box is
    // x -13..13 (3 either side), y 0..10 (the caster height), z 40..59.
    KVEntityWorldScene& world = MakeScene();
    camera->view.SetPosition({0, 10, 0});
    camera->view.SetDirection({0, -1, 0});
    camera->view.SetAspectRatio(1.0f);
    camera->view.SetFieldOfView(std::numbers::pi_v<float> / 2.0f);
    const D3DXVECTOR3 north(0, 0, 1);
    camera->view.UpdateMatrices(&north);
    game->GetTerrain()->camera = &camera->view;
    const D3DXMATRIX along = KVEntityWorldScene::ShadowLightView({0, 0, 0}, {0, 0, -1});
    D3DXMATRIX box;
    gfx9::D3DXMatrixOrthoOffCenterLH(&box, -13, 13, 0, 10, 40, 59);
    const D3DXMATRIX projection = world.ShadowLightProjection(along);
    for (unsigned r = 0; r < 4; ++r)
        for (unsigned k = 0; k < 4; ++k) EXPECT_NEAR(box(r, k), projection(r, k), 1e-4f) << r << "," << k;

    // The reflection's clip plane, met by the clip-space position of a
    // world point drawn through the mirrored view, reads the point's height
    // above the water plane: points above it stay, those below go.
    camera->view.SetPosition({3, 7, -2});
    camera->view.SetDirection({0.2f, -0.5f, 1});
    camera->view.SetAspectRatio(4.0f / 3.0f);
    camera->view.SetNearPartA(0.5f);
    const D3DXVECTOR3 up(0, 1, 0);
    camera->view.UpdateMatrices(&up);
    const D3DXMATRIX& V = camera->view.GetViewMatrix();
    const D3DXMATRIX& P = camera->view.GetProjectionMatrix();
    const gfx9::D3DXPLANE clip = KVEntityWorldScene::ReflectionClipPlane(V, P);
    const D3DXMATRIX through = KVEntityWorldScene::ReflectionView(V) * P;
    for (const D3DXVECTOR3& w : {D3DXVECTOR3(1, 0.5f, 2), D3DXVECTOR3(3, -1, 4), D3DXVECTOR3(0, 0.11f, 7)}) {
        float h[4];
        for (unsigned k = 0; k < 4; ++k) h[k] = w.x * through(0, k) + w.y * through(1, k) + w.z * through(2, k) + through(3, k);
        EXPECT_NEAR(w.y - 0.11f, clip.a * h[0] + clip.b * h[1] + clip.c * h[2] + clip.d * h[3], 1e-4f) << w.y;
    }

    // The overlay camera stands 5 behind the game camera: the eye is 5 ahead of it, on its axis.
    const D3DXMATRIX overlay = KVEntityWorldScene::OverlayCameraView(camera->view);
    D3DXVECTOR3 eye;
    gfx9::D3DXVec3TransformCoord(&eye, &camera->view.GetPosition(), &overlay);
    EXPECT_NEAR(0.0f, eye.x, 1e-5f);
    EXPECT_NEAR(0.0f, eye.y, 1e-5f);
    EXPECT_NEAR(5.0f, eye.z, 1e-5f);
}

TEST_F(world_frame_passes, WaterKeepsTheNearestRegionsWithinTheVertexLimit) {
    using Pick = KVEntityWorldScene::WaterPick;
    const struct Case {
        const char*                             what;
        std::vector<std::pair<float, uint32_t>> regions;  // distance, vertices, in the order found
        std::vector<float>                      kept;     // distances, nearest first
    } cases[] = {
        {"a nearer newcomer pushes the farthest out", {{10, 8000}, {30, 8000}, {20, 8000}}, {10, 20}},
        {"only as many go as make room", {{10, 8000}, {50, 8000}, {40, 3000}, {20, 5000}}, {10, 20, 40}},
        {"a farther newcomer is dropped", {{10, 15000}, {30, 6000}}, {10}},
        {"an equally near newcomer pushes nothing out", {{10, 15000}, {10, 6000}}, {10}},
        {"one short of the limit fits", {{5, 19999}}, {5}},
        {"a region of 20,000 is never drawn", {{5, 20000}, {7, 12}}, {7}},
    };
    for (const Case& c : cases) {
        std::vector<Pick> in;
        for (const auto& [distance, vertices] : c.regions) in.push_back({distance, nullptr, vertices});
        std::vector<float> kept;
        for (const Pick& pick : KVEntityWorldScene::PickWaterRegions(in)) kept.push_back(pick.distance);
        EXPECT_EQ(c.kept, kept) << c.what;
    }

    const std::pair<float, float> winter[] = {{0, 1}, {2.5f, 0.5f}, {5, 0}, {85, 0}, {87.5f, 0.5f}, {90, 1}, {362.5f, 0.5f}};
    for (const auto& [day, blend] : winter) EXPECT_FLOAT_EQ(blend, KVEntityWorldScene::WaterWinterBlend(day, 360.0f)) << day;
}

TEST_F(world_frame_passes, TheWaterIsOneDrawOfEveryKeptVertex) {
    KVEntityWorldScene& world = Ready({"all off", false, false, false, false});
    // Two regions and a gap in the list: all nine vertices go in one draw.
    const auto far = WaterRegion(1, 40.0f, 0.0f, 6), nearer = WaterRegion(2, 10.0f, 0.0f, 3);
    const auto dry = WaterRegion(3, 5.0f, 0.0f, 0);
    world.regionsInView = {far.get(), nullptr, dry.get(), nearer.get()};
    gfx9::CallLog& log = app.GetDevice()->Log();
    log.SetEnabled(true);
    const uint64_t mark = log.Mark();
    world.DrawWater();
    const auto draws = log.Since(mark);
    std::vector<std::string> drawn;
    for (const auto& r : draws)
        if (r.method == "DrawPrimitive") drawn.push_back(gfx9::CallLog::Line(r));
    ASSERT_EQ(1u, drawn.size());
    EXPECT_NE(std::string::npos, drawn[0].find(", 3)")) << drawn[0];  // nine vertices, three triangles
}

TEST_F(world_frame_passes, BuffIconsGrowWithTheZoomBetweenTheirBounds) {
    const struct Case {
        float zoom, blend, factor;
    } cases[] = {
        {10, 0, 0.4f}, {30, 0, 900.0f / 1400.0f}, {50, 0, 1.0f},                 // near: 1400, 0.4 .. 1
        {50, 0.9f, 0.6f}, {70, 0.9f, 4900.0f / 6000.0f}, {100, 0.9f, 1.25f},     // far: 6000, 0.6 .. 1.25
        {37.4f, 0.49f, 37.4f * 37.4f / 1400.0f}, {37.4f, 0.5f, 0.6f},            // the table turns at a half
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(c.factor, KVEntityWorldScene::BuffIconSizeFactor(c.zoom, c.blend)) << c.zoom << " " << c.blend;
}

TEST_F(world_frame_passes, BuffIconsGoInOneDrawOfAtMost500Quads) {
    KVEntityWorldScene& world = Ready({"all off", false, false, false, false});
    KVEntityBuffType type(&app, nullptr);
    KVEntityBuff shown(&type), faded(&type);
    shown.Think(1000.0f);  // faded in
    ASSERT_GT(shown.GetStrength(), 0.0f);
    ASSERT_EQ(0.0f, faded.GetStrength());
    gfx9::CallLog& log = app.GetDevice()->Log();
    log.SetEnabled(true);
    const struct Case {
        int   shownCount, fadedCount;
        float blend;
        int   quads;  // in the one indexed draw; 0: no draw
    } cases[] = {
        {3, 2, 0.0f, 3},      // icons at strength 0 are skipped
        {600, 0, 0.0f, 500},  // further requests past 500 are dropped
        {0, 4, 0.0f, 0},      // nothing to draw: no draw
        {3, 0, 0.5f, 0},      // between the 3-D view and the map: none
        {3, 0, 0.9f, 3},
    };
    // The sprite indices start at their chunk's first index.
    const std::string first = std::to_string(world.spriteIndexBuffer->GetOffset());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shownCount);
        world.buffIcons.clear();
        for (int i = 0; i < c.shownCount; ++i) world.buffIcons.push_back({&shown, {100, 1, 180}, 1.0f, 1.0f});
        for (int i = 0; i < c.fadedCount; ++i) world.buffIcons.push_back({&faded, {100, 1, 180}, 1.0f, 1.0f});
        world.strategyBlend = c.blend;
        const uint64_t mark = log.Mark();
        world.DrawScreen();
        std::vector<std::string> draws;
        for (const auto& r : log.Since(mark))
            // The icons' draw starts at the sprite chunk; the terrain's patches draw from their own.
            if (r.method == "DrawIndexedPrimitive" && gfx9::CallLog::Line(r).find(", " + first + ", ") != std::string::npos)
                draws.push_back(gfx9::CallLog::Line(r));
        if (c.quads == 0) {
            EXPECT_TRUE(draws.empty()) << (draws.empty() ? "" : draws[0]);
            continue;
        }
        ASSERT_EQ(1u, draws.size());
        EXPECT_EQ("DrawIndexedPrimitive(TRIANGLELIST, 0, 0, " + std::to_string(4 * c.quads) + ", " + first + ", " +
                      std::to_string(2 * c.quads) + ") = 0",
                  draws[0]);
    }
}

TEST_F(world_frame_passes, ADirectDrawLeavesTheNextBufferDrawItsStream) {
    KVEntityWorldScene& world = Ready({"all off", false, false, false, false});
    const auto lake = WaterRegion(1, 175.0f, 100.0f, 6);
    world.regionsInView = {lake.get()};
    gfx9::Device* device = app.GetDevice();
    gfx9::CallLog& log = device->Log();
    log.SetEnabled(true);
    world.DrawWater();
    const float line[2][4] = {{0, 0, 0, 0}, {1, 1, 1, 0}};
    for (bool forget : {false, true}) {
        SCOPED_TRACE(forget);
        // A debug layer's line from user memory: D3D9 unbinds stream 0 afterwards.
        device->SetFVF(0x42);
        device->DrawPrimitiveUP(gfx9::D3DPT_LINELIST, 1, line, 16);
        if (forget) world.ForgetDirectStreamState();
        const uint64_t mark = log.Mark();
        world.DrawWater();
        std::size_t binds = 0;
        for (const auto& r : log.Since(mark)) binds += r.method == "SetStreamSource";
        // Without the reset the record still vouches for the old binding and the draw goes without it.
        EXPECT_EQ(forget ? 1u : 0u, binds);
    }
}

}  // namespace
}  // namespace worldscenetest
