/*
 * Runs the scene frame by frame and checks what Think, CacheResources and their helpers change:
 * the camera, the strategy blend, the season, the mouse state and the device buffers. The camera
 * is the fixture's recorder, so the tests read back the steps and moves it was given, while other
 * inputs are set directly on the scene, the game or the null device. Some tests call
 * UpdateStrategyBlend or CacheResources alone, without Init, to look at one step apart from a
 * whole frame. The later groups cover the title menu, the scene's one command and the conditions
 * for toggling a selection.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "../world/GameTextTables.h"
#include "WorldSceneTestSupport.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/scenes/KVTitleSceneWindow.h"
#include "game/world/KVWorldPatch.h"
#include "rv3/3d/terrain/RV3EntityTerrainPatch.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/resources/RV3DynamicVBResource.h"
#include "rv3/resources/RV3SharedIBChunk.h"
#include "rv3/resources/RV3SharedVBChunk.h"

namespace worldscenetest {
namespace {

class world_scene_think : public WorldSceneTest {};

TEST_F(world_scene_think, APausedFrameStillMovesTheCamera) {
    KVEntityWorldScene& world = MakeScene();
    ASSERT_TRUE(world.Init());
    world.Think(0.0f);
    world.Think(20.0f);
    // The camera gets 33 in place of a frame time of 0, so it can still move while the game stands
    // still; a frame of 20 is passed on as it is.
    EXPECT_EQ(camera->updates, (std::vector<float>{33.0f, 20.0f}));
    // The clock has taken the frame before the camera steps.
    EXPECT_EQ(camera->clockAtUpdate, (std::vector<float>{0.0f, 20.0f}));
    // The last frame took 20 ms, and 1000 / 20 gives 50.
    EXPECT_FLOAT_EQ(world.framesPerSecond, 50.0f);
}

TEST_F(world_scene_think, TheStrategyBlendEasesTowardTheZoom) {
    KVEntityWorldScene& world = MakeScene();
    camera->zoom = 50.0f;
    // At 50 the target is 1/3; from 0 the first step moves at twice the difference, 2/3 a second.
    game->StepWorld(KVFrameStep::ClockOnly(100.0f));
    ASSERT_FLOAT_EQ(game->GetGameTime().GetRealFrameTime(), 100.0f);
    world.UpdateStrategyBlend();
    EXPECT_NEAR(world.strategyBlend, 2.0f / 3.0f * 0.1f, 1e-6f);
    // The clock is not stepped again, so every call sees the same 100 ms. The blend must end
    // exactly on the target, not merely close to it, hence EXPECT_EQ.
    for (int frame = 0; frame < 100; ++frame) world.UpdateStrategyBlend();
    EXPECT_EQ(world.strategyBlend, 1.0f / 3.0f);

    const struct {
        // The rows run in order on one scene, each starting from the blend the last one left. One
        // call has to reach the bound: from 1/3 to 0 at zoom 34, then from 0 to 1 at 61, where an
        // eased step of 100 ms would fall short. The detail blend stays at 1 up to zoom 150 and is
        // 0 at 230.
        float zoom, blend, detail;
    } bounds[] = {{34.0f, 0.0f, 1.0f}, {61.0f, 1.0f, 1.0f}, {150.0f, 1.0f, 1.0f}, {230.0f, 1.0f, 0.0f}};
    for (const auto& b : bounds) {
        SCOPED_TRACE(b.zoom);
        camera->zoom = b.zoom;
        world.UpdateStrategyBlend();
        EXPECT_EQ(world.strategyBlend, b.blend);
        EXPECT_EQ(world.strategyDetailBlend, b.detail);
    }
}

TEST_F(world_scene_think, TheLightFollowsTheYear) {
    KVEntityWorldScene& world = MakeScene();
    ASSERT_TRUE(world.Init());
    const struct {
        // The values fit (day - 45) / 90, wrapped into the range from 0 up to 4. Day 180 gives 135
        // / 90 = 1.5, day 0 gives -0.5 and wraps to 3.5, and day 405 gives 4, which wraps to 0 as
        // on day 45 of the first year.
        float day, light;
    } days[] = {{0.0f, 3.5f}, {45.0f, 0.0f}, {180.0f, 1.5f}, {360.0f + 45.0f, 0.0f}};
    for (const auto& d : days) {
        SCOPED_TRACE(d.day);
        game->SetGameDay(d.day);
        // A frame of no length is enough to carry the new day to the terrain.
        world.Think(0.0f);
        EXPECT_FLOAT_EQ(game->GetTerrain()->seasonPosition, d.light);
    }
}

TEST_F(world_scene_think, TheMouseIsOverTheWorldOnlyWhereNoWindowIs) {
    // The title menu reads its texts when it is made.
    kvworldtest::GameTextTables texts;
    KVEntityWorldScene& world = MakeScene();
    RV3EntityGUIWindow& items = AddItems({"Panel"}, {});
    ASSERT_TRUE(world.Init());
    // Without a screen the cursor rests at clip (0, 0), the scene's own point (0, 0).
    RV3EntityGUIWindow* panel = items.FindChild("Panel", kRV3ClassUNKN, false);
    // The rectangle starts at 0.5 on both axes, so the cursor at (0, 0) lies outside it. The next
    // one runs from -0.1 to 0.2 and covers the cursor.
    panel->SetRect(0.5f, 0.5f, 0.3f, 0.3f);
    world.Think(10.0f);
    EXPECT_TRUE(world.mouseOverWorld);
    panel->SetRect(-0.1f, -0.1f, 0.3f, 0.3f);
    world.Think(10.0f);
    EXPECT_FALSE(world.mouseOverWorld);
    // The panel moves away again, so that only the title window can account for the next result.
    panel->SetRect(0.5f, 0.5f, 0.3f, 0.3f);
    KVTitleSceneWindow* title = nullptr;
    {
        auto owned = std::make_unique<KVTitleSceneWindow>(&windowType);
        // The scene takes ownership below, so a plain pointer is kept to name the child for
        // RemoveChild. It is not used after that.
        title = owned.get();
        world.AddChild(std::move(owned), "Menu", 0.0f);
    }
    world.Think(10.0f);
    // The title window was given no rectangle, yet while it is a child of the scene the mouse does
    // not count as over the world.
    EXPECT_FALSE(world.mouseOverWorld);
    world.RemoveChild(title);
    world.Think(10.0f);
    EXPECT_TRUE(world.mouseOverWorld);
}

TEST_F(world_scene_think, ADeviceLossIsMadeGoodOnTheNextFrame) {
    game->SetBoundary(std::make_unique<RV3StaticPoly>(std::unique_ptr<RV3Vector[]>(new RV3Vector[4]{
                                                          {10, 10}, {20, 10}, {20, 20}, {10, 20}}),
                                                      4));
    KVEntityWorldScene& world = MakeScene();
    ASSERT_TRUE(world.Init());
    world.Think(10.0f);
    // The four corners of the boundary give eight vertices, two for each.
    ASSERT_EQ(world.GetBoundaryVertexCount(), 8u);
    ASSERT_FALSE(game->GetRegionIndex().GetWorldPatches().empty());
    // The flags are cleared and the building count is raised by hand, so that the checks below see
    // what OnLostDevice does and not what the first frame left.
    for (const auto& [key, patch] : game->GetRegionIndex().GetWorldPatches()) patch->queued = false;
    game->GetBuildings().GetStateArray(KVObjectIndex<KVEntityBuilding>::kViewCurrent).count = 1;

    world.OnLostDevice();
    for (const auto& [key, patch] : game->GetRegionIndex().GetWorldPatches()) EXPECT_TRUE(patch->queued);
    for (const auto& [key, patch] : game->GetTerrain()->patches) EXPECT_TRUE(patch->vertexBuffers.empty());
    EXPECT_EQ(game->GetBuildings().GetStateArray(KVObjectIndex<KVEntityBuilding>::kViewCurrent).count, 0u);

    // The device took the buffers and the shared chunks with it.
    world.markerVertexBuffer->Release();
    world.boundaryVB->Evict();
    world.boundaryIB->Evict();
    // An ordinary frame has to restore the buffers; the test calls nothing else to rebuild them.
    // The boundary must come back with the same eight vertices.
    world.Think(10.0f);
    EXPECT_TRUE(world.boundaryVB->IsCached());
    EXPECT_TRUE(world.boundaryIB->IsCached());
    EXPECT_TRUE(world.markerVertexBuffer->IsCached());
    EXPECT_EQ(world.GetBoundaryVertexCount(), 8u);
}

TEST_F(world_scene_think, CachingMakesTheDebugBufferOnlyInDebugMode) {
    KVEntityWorldScene& world = MakeScene();
    ASSERT_TRUE(world.Init());
    world.Think(10.0f);
    // FindResource passes over entries without references, so this also holds if an unused entry
    // of that name exists.
    EXPECT_FALSE(FindResource("Node Vertices"));
    for (const char* name : {"Path Dots", "Unit Shadow Dots", "Blood Decal", "Buff Icons", "Brigade Outline VB",
                             "Brigade Outline IB", "Boundary VB", "Boundary IB", "Shared Sprite Index Buf"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(FindResource(name));
    }
    app.SetDebug(1);
    // Debug mode is read on each call, so a scene that has already cached its buffers still gains
    // this one later.
    world.CacheResources();
    EXPECT_TRUE(FindResource("Node Vertices"));
}

TEST_F(world_scene_think, ABufferThatFailsStopsTheCallAndTheNextGoesOn) {
    KVEntityWorldScene& world = MakeScene();
    world.CacheResources();
    // The device lost the buffers; the first one cannot be made again at once.
    for (RV3DynamicVBResource* lost : {world.pathDotVertexBuffer, world.markerVertexBuffer, world.decalVertexBuffer})
        lost->Release();
    world.spriteIndexBuffer->Evict();
    // The failure applies to the next vertex buffer only, so the second CacheResources below can
    // succeed without any reset.
    gfx9::null::FailNext("CreateVertexBuffer", gfx9::D3DERR_OUTOFVIDEOMEMORY);
    world.CacheResources();
    EXPECT_FALSE(world.pathDotVertexBuffer->IsCached());
    EXPECT_FALSE(world.markerVertexBuffer->IsCached());
    // Only a vertex buffer was made to fail, so an index buffer that is still missing shows that
    // the call stopped at the failure instead of skipping past it.
    EXPECT_FALSE(world.spriteIndexBuffer->IsCached());
    world.CacheResources();
    for (RV3DynamicVBResource* back : {world.pathDotVertexBuffer, world.markerVertexBuffer, world.decalVertexBuffer})
        EXPECT_TRUE(back->IsCached());
    EXPECT_TRUE(world.spriteIndexBuffer->IsCached());
}

TEST_F(world_scene_think, TheSpriteIndicesJoinEachQuadsFourCorners) {
    KVEntityWorldScene& world = MakeScene();
    world.CacheResources();
    const struct {
        uint32_t quad;
        // Quad q starts at vertex 4 * q and fills six indices from 6 * q. For quad 1332 that is
        // vertex 5328 and index 7992, with the triangles 5328, 5329, 5330 and 5329, 5331, 5330,
        // which share an edge.
        uint16_t indices[6];
    } quads[] = {{0, {0, 1, 2, 1, 3, 2}}, {1332, {5328, 5329, 5330, 5329, 5331, 5330}}};
    for (const auto& q : quads) {
        SCOPED_TRACE(q.quad);
        for (int k = 0; k < 6; ++k) EXPECT_EQ(world.indexStaging[6 * q.quad + k], q.indices[k]);
    }
}

TEST_F(world_scene_think, ACityMiniatureOfAnotherTypeIsReplaced) {
    app.memoryFiles->Add(L"resources\\data\\globals.xnt",
                         "<globals>\n<cityminiature type=\"stringlist\">objectmesh, citymini</cityminiature>\n</globals>\n");
    game->LoadGlobals();
    KVEntityWorldScene& world = MakeScene();
    world.CacheResources();
    ASSERT_TRUE(world.cityMiniatureMeshes[0]);
    RV3EntityBase* first = world.cityMiniatureMeshes[0].get();
    world.CacheResources();
    // With unchanged globals a second call must keep the same mesh object, not make an equal one.
    EXPECT_EQ(world.cityMiniatureMeshes[0].get(), first);

    app.memoryFiles->Add(L"resources\\data\\globals.xnt",
                         "<globals>\n<cityminiature type=\"stringlist\">objectmesh, othermini</cityminiature>\n</globals>\n");
    // Reloading the globals changes only the wanted type; the mesh is replaced by the
    // CacheResources call that follows.
    game->LoadGlobals();
    world.CacheResources();
    ASSERT_TRUE(world.cityMiniatureMeshes[0]);
    // Compares the type name and not the address, because a new mesh could be placed where the old
    // one was freed.
    EXPECT_EQ(world.cityMiniatureMeshes[0]->GetType()->GetTypeName(), "othermini");
    EXPECT_FALSE(world.cityMiniatureMeshes[1]);
}

}  // namespace
}  // namespace worldscenetest

namespace worldscenetest {
namespace {

class world_scene_title : public WorldSceneTest {};

TEST_F(world_scene_title, TheTitleMenuOpensModalOverTheWorld) {
    kvworldtest::GameTextTables texts;
    auto* entities = dynamic_cast<RV3EntityManager*>(app.GetEntityManager());
    // The class and a type of the same name must both be known to the entity manager before
    // OpenTitleScene can make the window from them.
    entities->RegisterClass(&KVTitleSceneWindowPrototype::Instance(), "KVTitleSceneWindow");
    ASSERT_EQ(testsupport::LoadEntityMarkup(
                  *entities, "<entity><class>KVTitleSceneWindow</class><type>KVTitleSceneWindow</type></entity>", &app),
              "");
    // The scene needs a parent here, since the menu is looked for among the root's children, not
    // the scene's. The root owns the scene, so the fixture's own scene pointer stays empty.
    RV3EntityGUIWindow root(&windowType);
    root.AddChild(std::make_unique<KVEntityWorldScene>(&sceneType), "World", 0.0f);
    auto* world = dynamic_cast<KVEntityWorldScene*>(root.FindChild("World", kRV3ClassUNKN, false));
    ASSERT_TRUE(world);
    world->SetSize(4.0f / 3.0f, 1.0f);
    world->OpenTitleScene();
    auto* menu = dynamic_cast<KVTitleSceneWindow*>(root.FindChildByClass(typeid(KVTitleSceneWindow), false));
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->IsModal());
    // The menu takes on the size given to the scene above, so it covers the whole view.
    EXPECT_FLOAT_EQ(menu->GetWidth(), 4.0f / 3.0f);
    EXPECT_FLOAT_EQ(menu->GetHeight(), 1.0f);
    // Init was never called on this scene; the mouse check works without it.
    world->Think(10.0f);
    EXPECT_FALSE(world->mouseOverWorld);
}

}  // namespace
}  // namespace worldscenetest

namespace worldscenetest {
namespace {

// An object whose orders go to one fixed ground point.
struct Target : kvtest::FakeCmdObject {
    // In sight, so the player may select it.
    Target() { SetFogFlags(false, true); }
    // The two coordinates differ, so a swap of x and y on the way to the camera would show.
    void GetTargetPoint(RV3Vector& out, int32_t) const override { out = RV3Vector(42.0f, 24.0f); }
};

class world_scene_commands : public WorldSceneTest {};

TEST_F(world_scene_commands, CentringOnTheSelectionIsTheScenesOnlyCommand) {
    KVEntityWorldScene& world = MakeScene();
    kvworldtest::TestCommandType centre(KVEntityCommandType::kCenterCameraSelect, "CenterCameraSelect");
    kvworldtest::TestCommandType move(KVEntityCommandType::kMove, "move");
    std::unique_ptr<RV3EntityBase> centreCommand = centre.CreateInstance();
    std::unique_ptr<RV3EntityBase> moveCommand = move.CreateInstance();
    auto* centring = dynamic_cast<KVEntityCommand*>(centreCommand.get());
    auto* moving = dynamic_cast<KVEntityCommand*>(moveCommand.get());
    ASSERT_TRUE(centring && moving);

    // A result of 0 means that the command is not the scene's to handle, which covers both null
    // and a command of another type.
    EXPECT_EQ(world.IssueCommand(nullptr), 0);
    EXPECT_EQ(world.IssueCommand(moving), 0);
    // Without a selection the command is still the scene's, and nothing moves.
    EXPECT_EQ(world.IssueCommand(centring), 1);
    EXPECT_TRUE(camera->moves.empty());

    RV3PtrList<KVCmdObject> objects;
    game->SelectOnly(KVGame::CmdObjectRef(objects.PushBack(new Target())));
    EXPECT_EQ(world.IssueCommand(centring), 1);
    ASSERT_EQ(camera->moves.size(), 1u);
    EXPECT_EQ(camera->moves[0].point, RV3Vector(42.0f, 24.0f));
    // The list and its Target end with this test while the session lives on, so the selection is
    // emptied while the object still exists.
    game->GetSelection().SetSelection({}, false, false);
}

TEST_F(world_scene_commands, AToggleSelectionNeedsTheMouseOverTheWorld) {
    KVEntityWorldScene& world = MakeScene();
    // No frame runs in this test, so the value set by hand is not overwritten by Think.
    world.mouseOverWorld = false;
    EXPECT_FALSE(world.CanToggleSelect());
    world.mouseOverWorld = true;
    EXPECT_TRUE(world.CanToggleSelect());
    // Something selected that is no brigade refuses the toggle.
    RV3PtrList<KVCmdObject> objects;
    game->SelectOnly(KVGame::CmdObjectRef(objects.PushBack(new Target())));
    EXPECT_FALSE(world.CanToggleSelect());
    EXPECT_FALSE(world.CanSelectGroup());
    game->GetSelection().SetSelection({}, false, false);
}

}  // namespace
}  // namespace worldscenetest
