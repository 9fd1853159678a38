// The trade routes the visible patches cross: marked in view while a visible
// patch crosses them, dropped the frame none does or the map shows no patches.

#include <gtest/gtest.h>

#include <memory>
#include <numbers>
#include <vector>

#include "../world/WorldPatchTestGrid.h"
#include "game/routes/KVTradeRoute.h"
#include "game/world/KVTradeRoutePiece.h"
#include "game/scenes/KVEntityWorldScene.h"
#include "platform/gfx9/D3DXMath.h"
#include "rv3/3d/RV3Camera.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"

namespace {

using kvworldtest::PatchGrid;
using kvworldtest::TestRoute;

// One scene runs through all the frames, so each frame starts from the draw states the one before
// left behind. That is what shows a route being dropped, not merely never marked.
TEST(WorldSceneRoutesTest, RoutesStayInViewWhileAVisiblePatchCrossesThem) {
    PatchGrid grid{{0, 0}, {1, 0}};
    RV3Camera camera(nullptr);
    camera.SetPosition({10.0f, 20.0f, 30.0f});
    camera.SetDirection({0.0f, -1.0f, 0.0f});
    camera.SetFieldOfView(std::numbers::pi_v<float> / 2.0f);
    const gfx9::D3DXVECTOR3 up{0.0f, 0.0f, 1.0f};
    camera.UpdateMatrices(&up);
    RV3TerrainEngine& terrain = *grid.game.GetTerrain();
    terrain.camera = &camera;

    // The list holds the routes while refs keeps separate references to them, so that a route can
    // be erased later while the scene still has it listed.
    RV3PtrList<KVTradeRoute>            routes;
    std::vector<KVWorldPatch::RouteRef> refs;
    for (int i = 0; i < 2; ++i) refs.emplace_back(routes.PushBack(new TestRoute(grid.app)));
    // A piece ties one route to one patch and belongs to the patch. The scene can reach a route
    // only through the pieces of the patches on show.
    auto cross = [&](KVWorldPatch& patch, int route) {
        auto piece = std::make_unique<KVTradeRoutePiece>();
        piece->route = refs[static_cast<std::size_t>(route)];
        piece->patch = &patch;
        patch.routePieces.push_back(std::move(piece));
    };
    cross(grid.At(0, 0), 0);
    cross(grid.At(1, 0), 1);
    // Fills the terrain's visible patches by hand in place of a real visibility pass. Resetting
    // the count is enough to empty the set; older pointers beyond it stay in the array.
    auto show = [&](const std::vector<KVWorldPatch*>& patches) {
        terrain.visibleCount = 0;
        for (KVWorldPatch* patch : patches) terrain.visiblePatches[terrain.visibleCount++] = patch;
    };

    KVEntityWorldScene scene(nullptr, &grid.game);
    struct Frame {
        const char*                          what;
        std::vector<KVWorldPatch*>           patches;
        float                                blend;
        int                                  first, second;  // draw states
        uint32_t                             inView;
    };
    // Draw state 2 means in view and 0 means dropped. The third frame keeps patch (0, 0) visible,
    // yet blend 1 takes its route out; at 0.5 routes are marked again.
    const Frame frames[] = {
        {"both patches", {&grid.At(0, 0), &grid.At(1, 0)}, 0.0f, 2, 2, 2},
        {"one patch left", {&grid.At(0, 0)}, 0.0f, 2, 0, 1},
        {"the full strategy map", {&grid.At(0, 0)}, 1.0f, 0, 0, 0},
        {"back in the 3-D view", {&grid.At(1, 0)}, 0.5f, 0, 2, 1},
    };
    for (const Frame& frame : frames) {
        show(frame.patches);
        scene.SetStrategyMapBlend(frame.blend);
        scene.MakeVisibleLists(0.0f);
        EXPECT_EQ(frame.first, refs[0]->GetDrawState()) << frame.what;
        EXPECT_EQ(frame.second, refs[1]->GetDrawState()) << frame.what;
        EXPECT_EQ(frame.inView, scene.CountVisibleRoutes()) << frame.what;
    }
    // A route that dies while listed is passed over.
    routes.Erase(refs[1]);
    show({});
    scene.MakeVisibleLists(0.0f);
    EXPECT_EQ(0u, scene.CountVisibleRoutes());
}

}  // namespace
