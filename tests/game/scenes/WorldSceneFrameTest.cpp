/*
 * Checks how the world scene lays out its panel borders, compass, mini-map and boundary band,
 * using a null graphics device whose call log stands in for a picture. Two fixtures extend a
 * shared scene fixture: one adds a window tree with border sprites, the other makes polygon
 * boundaries and reads mesh chunks back. The tests set input fields on the scene, game or camera,
 * call an update, build or draw method, and then read windows, recorded camera moves, buffers or
 * logged draws. The scene is made before its windows are added, and Init comes before the boundary
 * is drawn.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "WorldSceneTestSupport.h"
#include "platform/gfx9/CallLog.h"
#include "platform/gfx9/null/NullDevice.h"
#include "rv3/2d/RV3StaticPoly.h"
#include "rv3/3d/RV3Camera.h"
#include "rv3/3d/shader/RV3ShaderManager.h"
#include "rv3/3d/shader/RV3ShaderParam.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/gui/RV3EntityGUISprite.h"
#include "rv3/gui/RV3EntityGUISpriteType.h"
#include "rv3/resources/RV3SharedIBChunk.h"
#include "rv3/resources/RV3SharedVBChunk.h"

namespace worldscenetest {
namespace {

class world_scene_frame : public WorldSceneTest {
protected:
    // The sprites go before their type.
    ~world_scene_frame() override { scene.reset(); }
    // The scene with "Items" holding the borders as sprites and the rest as elements.
    RV3EntityGUIWindow& FrameItems() {
        MakeScene();
        RV3EntityGUIWindow& items = AddItems({"LeftPillar", "RightPillar", "FarLeftPillar", "FarRightPillar"},
                                             {"MiniMap", "MiniMapIcons", "GUIDetailsBackground", "GUICommandsBackground"});
        // The window tree takes ownership of each sprite, while every sprite keeps pointing at the
        // one spriteType in this fixture.
        for (const char* name : {"FrameBottom", "FrameTopLeft", "FrameTopRight"})
            items.AddChild(std::make_unique<RV3EntityGUISprite>(&spriteType), name, 0.0f);
        return items;
    }
    // A derived member is destroyed before anything in the base class, and the scene is held by
    // the base. Without the reset in the destructor body, the sprites would outlive this type.
    RV3EntityGUISpriteType spriteType{&app, nullptr};
};

TEST_F(world_scene_frame, TheTopBordersFollowThePanels) {
    const float W = 4.0f / 3.0f;
    // Bit 1 is the mini-map and bit 4 the commands panel; bits 1 and 2 each show the left pillar.
    // The left border appears with bit 1, and the right one with bit 4 unless all three bits are
    // set: then a single left border spans the full width W. For panels 4 the right border starts
    // at 1.1224 and is 0.2109 wide, so it ends at W, 1.3333.
    const struct Case {
        uint32_t panels;
        bool     left;
        float    leftWidth;
        bool     right;
        float    rightX, rightWidth;
    } cases[] = {
        {1, true, 0.23593749f, false, 0, 0},
        {4, false, 0, true, W - 0.196875f - 0.0140625f, 0.2109375f},
        {5, true, 0.23593749f, true, W - 0.196875f - 0.0140625f, 0.2109375f},
        {3, true, W - 0.196875f + 0.0140625f, false, 0, 0},
        {6, false, 0, true, 0.2078125f, W - 0.221875f - 0.0140625f},
        {7, true, W, false, 0, 0},
        {0, false, 0, false, 0, 0},
    };
    RV3EntityGUIWindow& items = FrameItems();
    // Both borders are looked up once, so the loop relies on UpdateGUI changing these windows in
    // place and not replacing them.
    RV3EntityGUIWindow* left = items.FindChild("FrameTopLeft", kRV3ClassUNKN, false);
    RV3EntityGUIWindow* right = items.FindChild("FrameTopRight", kRV3ClassUNKN, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panels);
        // The mini-map bit comes from the wanted panels, the others as the game scene set them.
        scene->panelsWanted = c.panels & 1;
        // panelFlags is input and output: UpdateGUI refreshes bit 1 and keeps bits 2 and 4, so it
        // must be set again on each pass. For panels 3, wanted is 1 and the flags start at 2, and
        // the update leaves 3.
        scene->panelFlags = c.panels & 6;
        scene->UpdateGUI();
        // Every later check of the pass depends on these flags, so a mismatch ends the test here.
        ASSERT_EQ(scene->panelFlags, c.panels);
        EXPECT_EQ(left->IsVisible(), c.left);
        EXPECT_EQ(right->IsVisible(), c.right);
        // Position and size are checked only for a border that is shown; what a hidden one keeps
        // is left open.
        if (c.left) {
            EXPECT_FLOAT_EQ(left->GetPos().y, 0.8f);
            EXPECT_NEAR(left->GetWidth(), c.leftWidth, 1e-5f);
        }
        if (c.right) {
            EXPECT_NEAR(right->GetPos().x, c.rightX, 1e-5f);
            EXPECT_NEAR(right->GetWidth(), c.rightWidth, 1e-5f);
            EXPECT_FLOAT_EQ(right->GetHeight(), 0.0125f);
        }
        EXPECT_EQ(items.FindChild("MiniMap", kRV3ClassUNKN, false)->IsVisible(), (c.panels & 1) != 0);
        EXPECT_EQ(items.FindChild("GUICommandsBackground", kRV3ClassUNKN, false)->IsVisible(), (c.panels & 4) != 0);
        EXPECT_EQ(items.FindChild("LeftPillar", kRV3ClassUNKN, false)->IsVisible(), (c.panels & 3) != 0);
    }
    // The worked values: the commands border at 1.1224, the combined left one 1.1505 wide.
    EXPECT_NEAR(W - 0.196875f - 0.0140625f, 1.1224f, 1e-4f);
    EXPECT_NEAR(W - 0.196875f + 0.0140625f, 1.1505f, 1e-4f);
}

TEST_F(world_scene_frame, NoAvailablePanelHidesTheMiniMapWhateverIsWanted) {
    RV3EntityGUIWindow& items = FrameItems();
    // An available mask of 0 overrides the wanted bit, so the flags stay 0 although the mini-map
    // is asked for.
    scene->panelsAvailable = 0;
    scene->panelsWanted = 1;
    scene->UpdateGUI();
    EXPECT_EQ(scene->panelFlags, 0u);
    EXPECT_FALSE(items.FindChild("MiniMap", kRV3ClassUNKN, false)->IsVisible());
    RV3EntityGUIWindow* bottom = items.FindChild("FrameBottom", kRV3ClassUNKN, false);
    EXPECT_TRUE(bottom->IsVisible());
    EXPECT_FLOAT_EQ(bottom->GetWidth(), 0.23593749f);
    // Only the wanted value changes here, yet the bottom border grows from 0.2359 to the full
    // 1.3333. Its width therefore follows what is wanted, even when nothing is available.
    scene->panelsWanted = 2;
    scene->UpdateGUI();
    EXPECT_FLOAT_EQ(bottom->GetWidth(), 4.0f / 3.0f);
}

TEST_F(world_scene_frame, TheSeasonWheelTurnsOnceAYear) {
    MakeScene();
    RV3EntityGUIWindow& items = AddItems({}, {"SeasonWheel"});
    // The raw pointer is kept for the checks below; the next statement hands ownership to the
    // window tree.
    auto* strip = new RV3EntityGUISprite(&spriteType);
    items.AddChild(std::unique_ptr<RV3EntityGUIWindow>(strip), "CompassStrip", 0.0f);
    // Position 2 must give half a turn, pi, which matches a full turn for every 4 units of season
    // position.
    game->GetTerrain()->seasonPosition = 2.0f;
    camera->view.SetDirection(gfx9::D3DXVECTOR3(0.0f, -0.5f, 1.0f));
    scene->UpdateCompass();
    EXPECT_FLOAT_EQ(items.FindChild("SeasonWheel", kRV3ClassUNKN, false)->GetRotation(), std::numbers::pi_v<float>);
    // A strip without a sprite is left as it is.
    ASSERT_FALSE(strip->GetMesh());
    EXPECT_FALSE(FindShaderParam("TextureOffset", strip->GetExtraShaderParams()));
}

TEST_F(world_scene_frame, TheMiniMapShowsTheDiscoveredAreaAtItsAspect) {
    MakeScene();
    // The area is given as left, low y, right, high y: a square of 100 by 100. The view adds 20 at
    // both y ends, giving 180 to 320, and is widened to 165.27 about x = 150, so it runs from
    // about 67.4 to 232.6.
    game->SetDiscoveredArea({100.0f, 200.0f, 200.0f, 300.0f});
    const std::array<float, 4> r = scene->GetMiniMapWorldRect();
    EXPECT_NEAR(r[2] - r[0], 165.27f, 0.01f);
    EXPECT_FLOAT_EQ(r[3] - r[1], 140.0f);
    EXPECT_FLOAT_EQ((r[0] + r[2]) / 2.0f, 150.0f);
    EXPECT_FLOAT_EQ(r[1], 180.0f);
    const std::array<float, 4> uv = scene->GetMiniMapUVRect();
    const std::array<float, 2> corner = KVEntityWorldScene::MapToMiniMapUV(r[0], r[1]);
    EXPECT_FLOAT_EQ(uv[0], corner[0]);
    // Sizes scale into texture space by the same factor whatever the position: 140 * 0.8470838 /
    // 1098.45 is about 0.108.
    EXPECT_FLOAT_EQ(uv[3] - uv[1], 140.0f * 0.8470838f / 1098.45f);
}

TEST_F(world_scene_frame, AClickInTheMiniMapsCentreJumpsToItsCentre) {
    MakeScene();
    RV3EntityGUIWindow& items = AddItems({}, {"MiniMap"});
    items.SetRect(0.0f, 0.0f, 4.0f / 3.0f, 1.0f);
    // Without a screen the cursor rests at clip (0, 0), which the scene's
    // tree (not under a root) takes as its own point (0, 0): the map is
    // placed with its centre there.
    RV3EntityGUIWindow* miniMap = items.FindChild("MiniMap", kRV3ClassUNKN, false);
    // The arguments are x, y, width and height: -1/3 plus half of 2/3 is 0, and -0.25 plus half of
    // 0.5 is 0, so the centre falls on the cursor. The jump must then go to the middle of the
    // discovered area, (150, 250).
    miniMap->SetRect(-1.0f / 3.0f, -0.25f, 2.0f / 3.0f, 0.5f);
    game->SetDiscoveredArea({100.0f, 200.0f, 200.0f, 300.0f});
    for (bool instant : {false, true}) {
        SCOPED_TRACE(instant);
        // Moves pile up in the camera's list, so it is emptied to make index 0 the move of this
        // pass.
        camera->moves.clear();
        scene->MiniMapJump(instant);
        ASSERT_EQ(camera->moves.size(), 1u);
        EXPECT_NEAR(camera->moves[0].point.x, 150.0f, 1e-3f);
        EXPECT_NEAR(camera->moves[0].point.y, 250.0f, 1e-3f);
        EXPECT_EQ(camera->moves[0].timed, !instant);
    }
}

class world_scene_boundary : public WorldSceneTest {
protected:
    // A regular polygon of n points round (500, 500), counter-clockwise.
    void SetBoundary(uint32_t n) {
        std::unique_ptr<RV3Vector[]> points(new RV3Vector[n]);
        for (uint32_t i = 0; i < n; ++i) {
            const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(n);
            points[i] = RV3Vector(500.0f + 300.0f * std::cos(a), 500.0f + 300.0f * std::sin(a));
        }
        game->SetBoundary(std::make_unique<RV3StaticPoly>(std::move(points), n));
    }
    // Copies the first count elements out of a vertex or index chunk; the casts pick whichever
    // kind it is. T must match the stored layout byte for byte, and count must not exceed what the
    // chunk holds. If the lock fails, the test is marked failed and the result stays zero-filled.
    template <class T>
    std::vector<T> Read(RV3Resource* chunk, std::size_t count) {
        std::vector<T> out(count);
        void* data = nullptr;
        bool locked = false;
        if (auto* vb = dynamic_cast<RV3SharedVBChunk*>(chunk)) locked = vb->Lock(data);
        if (auto* ib = dynamic_cast<RV3SharedIBChunk*>(chunk)) locked = ib->Lock(data);
        EXPECT_TRUE(locked && data);
        if (locked && data) std::memcpy(out.data(), data, count * sizeof(T));
        if (auto* vb = dynamic_cast<RV3SharedVBChunk*>(chunk)) vb->Unlock();
        if (auto* ib = dynamic_cast<RV3SharedIBChunk*>(chunk)) ib->Unlock();
        return out;
    }
    // The log counts from the device's start, so callers compare the totals before and after a
    // draw.
    std::size_t IndexedDraws() const {
        return gfx9::null::AsNullDevice(app.GetDevice())->Log().Count("DrawIndexedPrimitive");
    }
};

TEST_F(world_scene_boundary, ASquareGivesTwoRingsJoinedPointByPoint) {
    // The boundary is in place before Init, which builds the mesh itself; no separate build call
    // is made here.
    game->SetBoundary(std::make_unique<RV3StaticPoly>(
        std::unique_ptr<RV3Vector[]>(new RV3Vector[4]{{100, 100}, {200, 100}, {200, 200}, {100, 200}}), 4));
    KVEntityWorldScene& world = MakeScene();
    ASSERT_TRUE(world.Init());
    ASSERT_EQ(world.GetBoundaryVertexCount(), 8u);
    EXPECT_EQ(world.GetBoundaryTriangleCount(), 8u);
    struct Vertex {
        float    x, y, z;
        uint32_t colour;
        float    u, v;
    };
    // Vertices 0 to 3 are the boundary points and 4 to 7 the outer ring, so point i pairs with i +
    // 4. Point 1, (200, 100), becomes x = 100, z = 200; its partner lies 50 / sqrt(2), about
    // 35.36, away on both axes.
    const std::vector<Vertex> vertices = Read<Vertex>(world.boundaryVB, 8);
    // Map (a, b) is world (b, 0, a); the outer ring lies 50 further out along the corner's normal.
    EXPECT_FLOAT_EQ(vertices[1].x, 100.0f);
    EXPECT_FLOAT_EQ(vertices[1].z, 200.0f);
    EXPECT_EQ(vertices[1].colour, 0x0000FFFFu);
    const float out = 50.0f / std::sqrt(2.0f);
    EXPECT_NEAR(vertices[5].z, 200.0f + out, 1e-3f);
    EXPECT_NEAR(vertices[5].x, 100.0f - out, 1e-3f);
    // Each side is a quad of two triangles, so 4 sides need 24 indices. The last side must wrap
    // round to points 0 and 4 instead of running on to 4 and 8.
    const std::vector<uint16_t> indices = Read<uint16_t>(world.boundaryIB, 24);
    EXPECT_EQ(std::vector<uint16_t>(indices.begin(), indices.begin() + 6), (std::vector<uint16_t>{0, 4, 5, 0, 5, 1}));
    EXPECT_EQ(std::vector<uint16_t>(indices.end() - 6, indices.end()), (std::vector<uint16_t>{3, 7, 4, 3, 4, 0}));
}

TEST_F(world_scene_boundary, OnlyABandThatFitsBothChunksIsDrawn) {
    // A band needs 2 vertices and 6 indices per point: 166 points give 332 and 996, 167 give 334
    // and 1002 and are refused. The closing 166 shows that a refusal does not block a later build.
    const struct {
        uint32_t points;
        uint32_t vertices;
    } cases[] = {{166, 332}, {167, 0}, {250, 0}, {166, 332}};
    KVEntityWorldScene& world = MakeScene();
    ASSERT_TRUE(world.Init());
    auto* device = gfx9::null::AsNullDevice(app.GetDevice());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.points);
        SetBoundary(c.points);
        world.BuildBoundaryMesh();
        EXPECT_EQ(world.GetBoundaryVertexCount(), c.vertices);
        const std::size_t before = IndexedDraws();
        // The mark limits the loop below to calls logged by this one draw.
        const uint64_t mark = device->Log().Mark();
        world.DrawBoundary();
        EXPECT_EQ(IndexedDraws() - before, c.vertices ? 1u : 0u);
        for (const gfx9::CallRecord& draw : device->Log().Since(mark)) {
            if (draw.method != "DrawIndexedPrimitive") continue;
            // Vertices, first index, triangles: never past the band built.
            EXPECT_EQ(draw.args.at(3), std::to_string(c.vertices));
            EXPECT_EQ(draw.args.at(5), std::to_string(c.vertices));
        }
    }
}

TEST_F(world_scene_boundary, NoFogDrawsTheBandTransparent) {
    SetBoundary(4);
    KVEntityWorldScene& world = MakeScene();
    ASSERT_TRUE(world.Init());
    world.fogBlend = 0.0f;
    world.DrawBoundary();
    RV3ShaderParam* builtIn = app.GetShaderManager()->GetParam(9);
    // The parameter is fetched by index, so the name check catches a reordered list before its
    // values are read.
    ASSERT_TRUE(builtIn && builtIn->name == "Alpha");
    const float* alpha = builtIn->Values();
    EXPECT_EQ(alpha[3], 0.0f);
    // The mesh is not rebuilt between the draws, so the blend must be read at draw time. The alpha
    // pointer is also reused, which relies on the parameter keeping its values in the same
    // storage.
    world.fogBlend = 0.5f;
    world.DrawBoundary();
    EXPECT_EQ(alpha[3], 0.5f);
}

TEST_F(world_scene_boundary, NoBoundaryBuildsAndDrawsNothing) {
    KVEntityWorldScene& world = MakeScene();
    ASSERT_TRUE(world.Init());
    // Taken after Init, so only the explicit build and draw calls can change the count.
    const std::size_t before = IndexedDraws();
    world.BuildBoundaryMesh();
    world.DrawBoundary();
    EXPECT_EQ(world.GetBoundaryVertexCount(), 0u);
    EXPECT_EQ(IndexedDraws(), before);
}

}  // namespace
}  // namespace worldscenetest
