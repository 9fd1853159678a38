#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>

#include "TerrainTestSupport.h"

namespace {

using gfx9::D3DXVECTOR3;

struct PatchVertex {
    uint32_t column, row, sampleColumn, sampleRow;
};

// Gives the patch a flat square at `height` over its whole span: two triangles
// of its four corners (world X = map y, Z = map x), as its ray test reads them.
void MakeFlatSquare(RV3EntityTerrainPatch& patch, float span, float height) {
    const float u0 = patch.column * span, u1 = u0 + span, v0 = patch.row * span, v1 = v0 + span;
    const float positions[12] = {v0, height, u0, v0, height, u1, v1, height, u0, v1, height, u1};
    auto map = std::make_unique<RV3VertexMap>();
    map->name = "position";
    map->id = 1;
    map->dimensions = 3;
    map->Allocate(4);
    map->SetValues(0, 0, positions, 12);
    patch.vertexMaps.push_back(std::move(map));
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    patch.indices = std::make_unique<uint16_t[]>(6);
    std::copy(indices, indices + 6, patch.indices.get());
    patch.indexCount = 6;
    patch.vertexCount = 4;
}

PatchVertex ToPatchVertex(const RV3TerrainEngine& engine, float u, float v) {
    PatchVertex out{};
    engine.WorldToPatchVertex(u, v, out.column, out.row, out.sampleColumn, out.sampleRow);
    return out;
}

}  // namespace

// With the default grid (65 samples, spacing 30: 1920 units a patch) the
// integer part of u / spacing splits into patch and sample; a negative
// coordinate wraps to an index no map has, unless it truncates to 0.
TEST(terrainPicking, WorldPointsSplitIntoPatchAndSample) {
    RV3TerrainEngine engine;
    struct Case {
        float    u;
        uint32_t column, sampleColumn;
    };
    const Case cases[] = {
        {0.0f, 0, 0},       {1919.9f, 0, 63}, {1920.0f, 1, 0},
        {3870.0f, 2, 1},    {-1.0f, 0, 0},    {-30.0f, 0xFFFFFFFFu / 64, 0xFFFFFFFFu % 64},
        {1.0e20f, 0x7FFFFFFFu / 64, 0x7FFFFFFFu % 64},
    };
    for (const Case& c : cases) {
        const PatchVertex along = ToPatchVertex(engine, c.u, 45.0f);
        EXPECT_EQ(along.column, c.column) << "u " << c.u;
        EXPECT_EQ(along.sampleColumn, c.sampleColumn) << "u " << c.u;
        EXPECT_EQ(along.row, 0u);
        EXPECT_EQ(along.sampleRow, 1u);
        const PatchVertex across = ToPatchVertex(engine, 45.0f, c.u);
        EXPECT_EQ(across.row, c.column) << "v " << c.u;
        EXPECT_EQ(across.sampleRow, c.sampleColumn) << "v " << c.u;
        uint32_t column = 0, row = 0;
        engine.WorldToPatch(c.u, c.u, column, row);
        EXPECT_EQ(column, c.column);
        EXPECT_EQ(row, c.column);
    }
    float u = 0, v = 0;
    engine.PatchVertexToWorld(1, 0, 0, 0, u, v);
    EXPECT_EQ(u, 1920.0f);
    EXPECT_EQ(v, 0.0f);
    engine.PatchVertexToWorld(2, 3, 5, 7, u, v);
    EXPECT_EQ(u, (2 * 64 + 5) * 30.0f);
    EXPECT_EQ(v, (3 * 64 + 7) * 30.0f);
}

// The fast march: a flat ray has no answer but (0, 0); a ray ending in its start
// cell answers its plane point at once; over flat ground at sample 0 (taken as 6)
// the first cell where the march height drops below 6 is the hit; leaving the grid
// ends the march at the plane point.
TEST(terrainPicking, TerrainHitPointMarchesOverSampleCells) {
    TerrainGrid grid(33);  // 960 units a patch
    for (uint32_t r = 0; r < 2; ++r)
        for (uint32_t c = 0; c < 2; ++c) grid.AddPatch(c, r, false);
    struct Case {
        const char* what;
        D3DXVECTOR3 origin, direction;
        float       u, v;
    };
    // From (u 15, v 45) at height 100.2, 9 units of u and 0 of v per unit of drop:
    // the plane y = 0.2 is met at u = 915; 30 cells, height drops 100.2 / 30 a
    // cell, below 6 first in cell 29 (100.2 - 29 * 3.34 = 3.34).
    const Case cases[] = {
        {"horizontal", {45, 100, 15}, {0, 0, 1}, 0.0f, 0.0f},
        {"nearly horizontal", {45, 100, 15}, {0, -1e-9f, 1}, 0.0f, 0.0f},
        {"same cell", {45, 100.2f, 15}, {0.01f, -1, 0.02f}, 17.0f, 46.0f},
        {"flat ground", {45, 100.2f, 15}, {0, -1, 9}, 29 * 30.0f + 15.0f, 45.0f},
        {"leaves the grid", {45, 100.2f, 1900}, {0, -0.1f, 1}, 2900.0f, 45.0f},
    };
    for (const Case& c : cases) {
        float u = -1.0f, v = -1.0f;
        grid.engine.TerrainHitPoint(c.origin, c.direction, u, v);
        EXPECT_NEAR(u, c.u, 1e-3f) << c.what;
        EXPECT_NEAR(v, c.v, 1e-3f) << c.what;
    }
}

// A nearly flat ray's plane point lies hundreds of millions of units away; the
// march is clipped to the grid, so it ends (a march of that length in float steps
// of one spacing never ends) and answers the plane point. A flat ray is refused.
TEST(terrainPicking, PickRayOverTheGridEndsForNearlyFlatRays) {
    TerrainGrid grid(33);
    for (uint32_t r = 0; r < 2; ++r)
        for (uint32_t c = 0; c < 2; ++c) grid.AddPatch(c, r, false);

    const D3DXVECTOR3 origin(900.0f, 10000.2f, 100.0f);
    const D3DXVECTOR3 direction(0.0f, -1.0e-5f, 1.0f);
    const D3DXVECTOR3 hit = grid.engine.PickRay(origin, direction);
    EXPECT_NEAR(hit.x, 100.0f + 1.0e9f, 1.0e3f);
    EXPECT_EQ(hit.y, 900.0f);
    EXPECT_NEAR(hit.z, 0.2f, 1e-3f);

    const D3DXVECTOR3 flat = grid.engine.PickRay(origin, D3DXVECTOR3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(flat, D3DXVECTOR3(0.0f, 0.0f, 0.0f));

    RV3TerrainEngine empty;
    const D3DXVECTOR3 down = empty.PickRay(D3DXVECTOR3(10.0f, 50.2f, 20.0f), D3DXVECTOR3(1.0f, -1.0f, 2.0f));
    EXPECT_EQ(down.x, 20.0f + 100.0f);
    EXPECT_EQ(down.y, 10.0f + 50.0f);
    EXPECT_NEAR(down.z, 0.2f, 1e-5f);
}

// The exact march tests each patch the ground track steps on: it steps over a
// gap in the grid and meets the patch beyond; a hit below the plane y = 0.2
// gives the plane point instead.
TEST(terrainPicking, PickRayFindsThePatchBeyondAGapAndPrefersThePlaneBelowIt) {
    TerrainGrid grid(5);  // 120 units a patch
    MakeFlatSquare(grid.AddPatch(0, 0, false), 120.0f, 0.0f);
    MakeFlatSquare(grid.AddPatch(2, 0, false), 120.0f, 50.0f);
    MakeFlatSquare(grid.AddPatch(3, 0, false), 120.0f, 0.1f);
    struct Case {
        const char* what;
        D3DXVECTOR3 origin, direction, expected;
    };
    const Case cases[] = {
        // Meets y = 50 at u = 260, over patch 2; the line meets patch 0's
        // plane only far beyond patch 0.
        {"beyond the gap", {60, 100, 10}, {0, -1, 5}, {260, 60, 50}},
        // Patch 3 lies at 0.1: its hit (u 380.1) is below the plane point.
        {"below the plane", {60, 10.2f, 370}, {0, -1, 1}, {380, 60, 0.2f}},
        // Over the gap only: nothing to hit.
        {"gap only", {60, 10.2f, 150}, {0, -1, 1}, {160, 60, 0.2f}},
    };
    for (const Case& c : cases) {
        const D3DXVECTOR3 hit = grid.engine.PickRay(c.origin, c.direction);
        EXPECT_NEAR(hit.x, c.expected.x, 1e-3f) << c.what;
        EXPECT_NEAR(hit.y, c.expected.y, 1e-3f) << c.what;
        EXPECT_NEAR(hit.z, c.expected.z, 1e-3f) << c.what;
    }
}

// The coarse pick answers the fast march's ground point, and refuses a ray
// that can never come down to the ground, leaving the answer untouched.
TEST(terrainPicking, PickRayCoarseAnswersTheMarchedPointOrNothing) {
    TerrainGrid grid(33);
    for (uint32_t r = 0; r < 2; ++r)
        for (uint32_t c = 0; c < 2; ++c) grid.AddPatch(c, r, false);
    float uv[2] = {-1.0f, -1.0f};
    ASSERT_TRUE(grid.engine.PickRayCoarse(D3DXVECTOR3(45, 100.2f, 15), D3DXVECTOR3(0, -1, 9), uv));
    EXPECT_NEAR(uv[0], 29 * 30.0f + 15.0f, 1e-3f);
    EXPECT_NEAR(uv[1], 45.0f, 1e-3f);
    float flat[2] = {-1.0f, -1.0f};
    EXPECT_FALSE(grid.engine.PickRayCoarse(D3DXVECTOR3(45, 100, 15), D3DXVECTOR3(0, 0, 1), flat));
    EXPECT_EQ(flat[0], -1.0f);
    EXPECT_EQ(flat[1], -1.0f);
}
