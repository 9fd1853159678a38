#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "TerrainTestSupport.h"
#include "rv3/3d/RV3Camera.h"
#include "rv3/3d/shader/RV3Shader.h"
#include "rv3/core/RV3Exception.h"

namespace {

using gfx9::D3DXVECTOR3;
using Cell = std::pair<uint32_t, uint32_t>;  // column, row

// A camera at ground point (u, v), `height` above the ground, looking straight down
// (camera x is map y, camera z is map x).
void LookDown(RV3Camera& camera, float u, float v, float height) {
    camera.SetPosition(D3DXVECTOR3(v, height, u));
    camera.SetDirection(D3DXVECTOR3(0.0f, -1.0f, 0.0f));
    const D3DXVECTOR3 up(0.0f, 0.0f, 1.0f);
    camera.UpdateMatrices(&up);
}

std::set<Cell> Listed(const RV3TerrainEngine& engine) {
    std::set<Cell> cells;
    for (uint32_t k = 0; k < engine.visibleCount; ++k)
        cells.insert({engine.visiblePatches[k]->column, engine.visiblePatches[k]->row});
    return cells;
}

std::set<Cell> Flagged(const RV3TerrainEngine& engine) {
    std::set<Cell> cells;
    for (const auto& entry : engine.patches)
        if (entry.second->visible) cells.insert({entry.second->column, entry.second->row});
    return cells;
}

// columns x rows patches of samples x samples, spacing 30.
void FillVisibilityGrid(TerrainGrid& grid, uint32_t columns, uint32_t rows) {
    for (uint32_t r = 0; r < rows; ++r)
        for (uint32_t c = 0; c < columns; ++c) grid.AddPatch(c, r, false);
}

}  // namespace

// Over the middle of a 3 x 3 map of 33 x 33 patches (960 units a side): a low
// camera sees only inside the centre patch; a higher one reaches into every
// neighbour's square grown by 0.3 patch.
TEST(terrainVisibility, CameraLookingDownListsThePatchesUnderItsFootprint) {
    struct Case {
        float          height;
        std::set<Cell> expected;
    };
    std::set<Cell> all;
    for (uint32_t r = 0; r < 3; ++r)
        for (uint32_t c = 0; c < 3; ++c) all.insert({c, r});
    const Case cases[] = {{200.0f, {{1, 1}}}, {2000.0f, all}};
    for (const Case& c : cases) {
        TerrainGrid grid(33);
        FillVisibilityGrid(grid, 3, 3);
        RV3Camera camera(nullptr);
        LookDown(camera, 1440.0f, 1440.0f, c.height);
        grid.engine.camera = &camera;
        for (auto& type : grid.types) type->counter2 = 7;

        EXPECT_EQ(grid.engine.BuildVisiblePatches(16.0f), 1);
        EXPECT_EQ(Listed(grid.engine), c.expected) << "height " << c.height;
        EXPECT_EQ(Flagged(grid.engine), c.expected) << "height " << c.height;
        EXPECT_EQ(grid.engine.GetPatch(1, 1)->GetPatchType()->counter2, 0);
        EXPECT_EQ(grid.engine.triangleTotal, 0u);
    }
}

// Sixty candidates, all under the footprint: the fifty nearest to the camera's
// ground position stay, whatever order the scan met them in.
TEST(terrainVisibility, MoreThanFiftyCandidatesKeepTheFiftyNearest) {
    TerrainGrid grid(5);  // patches of 120 units
    FillVisibilityGrid(grid, 10, 6);
    RV3Camera camera(nullptr);
    const float u = 10.0f, v = 15.0f;
    LookDown(camera, u, v, 5000.0f);
    grid.engine.camera = &camera;

    std::vector<std::pair<float, Cell>> byDistance;
    for (uint32_t r = 0; r < 6; ++r)
        for (uint32_t c = 0; c < 10; ++c) {
            const float du = (c + 0.5f) * 120.0f - u, dv = (r + 0.5f) * 120.0f - v;
            byDistance.push_back({du * du + dv * dv, {c, r}});
        }
    std::sort(byDistance.begin(), byDistance.end());
    ASSERT_LT(byDistance[49].first, byDistance[50].first);
    std::set<Cell> nearest;
    for (int k = 0; k < 50; ++k) nearest.insert(byDistance[k].second);

    grid.engine.BuildVisiblePatches(0.0f);
    EXPECT_EQ(grid.engine.visibleCount, 50u);
    EXPECT_EQ(Listed(grid.engine), nearest);
    EXPECT_EQ(Flagged(grid.engine), nearest);
}

// A pass that lists nothing keeps the previous list, its patches' flags cleared
// and their buffers released, so the next pass over the map starts clean. A camera whose corner rays run
// parallel to the ground (a zero field of view looking at the horizon) is such a
// pass too: its rays get a far point instead of an infinite or NaN one, whose
// patch range would be undefined.
TEST(terrainVisibility, FootprintOffTheMapKeepsTheOldListWithFlagsCleared) {
    const auto lookFarAway = [](RV3Camera& camera) { LookDown(camera, 50000.0f, 50000.0f, 500.0f); };
    const auto lookAtHorizon = [](RV3Camera& camera) {
        camera.SetPosition(D3DXVECTOR3(1440.0f, 100.0f, 1440.0f));
        camera.SetDirection(D3DXVECTOR3(0.0f, 0.0f, 1.0f));
        camera.SetFieldOfView(0.0f);
        const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
        camera.UpdateMatrices(&up);
    };
    for (const auto& elsewhere : {+lookFarAway, +lookAtHorizon}) {
        TerrainGrid grid(33);
        FillVisibilityGrid(grid, 3, 3);
        RV3Camera camera(nullptr);
        LookDown(camera, 1440.0f, 1440.0f, 200.0f);
        grid.engine.camera = &camera;
        grid.engine.BuildVisiblePatches(0.0f);
        ASSERT_EQ(Listed(grid.engine), (std::set<Cell>{{1, 1}}));
        // A patch that stays listed keeps its device buffers from frame to frame.
        RV3Shader prepared;
        RV3EntityTerrainPatch& centre = *grid.engine.GetPatch(1, 1);
        centre.preparedShaders.insert(&prepared);
        grid.engine.BuildVisiblePatches(0.0f);
        EXPECT_TRUE(centre.IsPreparedFor(&prepared));

        elsewhere(camera);
        EXPECT_EQ(grid.engine.BuildVisiblePatches(0.0f), 1);
        EXPECT_EQ(Listed(grid.engine), (std::set<Cell>{{1, 1}}));
        EXPECT_TRUE(Flagged(grid.engine).empty());
        EXPECT_FALSE(centre.IsPreparedFor(&prepared));  // released with the flag

        RV3Camera back(nullptr);
        LookDown(back, 1440.0f, 1440.0f, 200.0f);
        grid.engine.camera = &back;
        grid.engine.BuildVisiblePatches(0.0f);
        EXPECT_EQ(Flagged(grid.engine), (std::set<Cell>{{1, 1}}));
    }
}

// A patch already flagged visible outside the list ends the pass with the
// exception; the list stays, and no patch taken by the broken pass stays flagged.
TEST(terrainVisibility, PatchFlaggedBeforeThePassRaisesAndLeavesTheListAlone) {
    TerrainGrid grid(33);
    FillVisibilityGrid(grid, 3, 3);
    RV3Camera camera(nullptr);
    LookDown(camera, 1440.0f, 1440.0f, 200.0f);
    grid.engine.camera = &camera;
    grid.engine.BuildVisiblePatches(0.0f);

    LookDown(camera, 1440.0f, 1440.0f, 2000.0f);
    grid.engine.GetPatch(2, 2)->visible = 1;
    try {
        grid.engine.BuildVisiblePatches(0.0f);
        FAIL() << "no exception";
    } catch (const RV3Exception& e) {
        EXPECT_STREQ(e.what(), "Error building terrain. Patch (2, 2) should not be visible before visibilty check.");
    }
    EXPECT_EQ(Listed(grid.engine), (std::set<Cell>{{1, 1}}));
    EXPECT_EQ(Flagged(grid.engine), (std::set<Cell>{{2, 2}}));
}

// The cycle clock runs 0 to 1 in a million milliseconds of frame time and wraps;
// it runs with or without a camera.
TEST(terrainVisibility, CycleTimeAdvancesByFrameTimeAndWraps) {
    struct Case {
        float start, frameMs, expected;
    };
    const Case cases[] = {{0.0f, 16.7f, 0.0000167f}, {0.99999f, 16.7f, 0.0000067f}, {0.5f, 500000.0f, 0.0f}};
    for (const Case& c : cases) {
        RV3TerrainEngine engine;
        engine.cycleTime = c.start;
        EXPECT_EQ(engine.BuildVisiblePatches(c.frameMs), 1);
        EXPECT_NEAR(engine.cycleTime, c.expected, 2e-7f) << c.start << " + " << c.frameMs;
    }
}
