#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "TerrainTestSupport.h"
#include "rv3/3d/RV3Camera.h"
#include "rv3/3d/terrain/RV3HeightImage.h"
#include "rv3/app/RV3App.h"
#include "rv3/entities/RV3EntityManager.h"

namespace {

using Grid = std::vector<std::vector<int32_t>>;  // [j][i]

// An engine whose application has an entity manager that knows "terrainpatch", so
// the engine can make patches of its own. The engine goes first: the manager owns
// the types its patches point at.
class terrainEdit : public ::testing::Test {
protected:
    terrainEdit() {
        entities.Init(&app);
        app.SetEntityManager(&entities);
        entities.RegisterClass(&RV3EntityTerrainPatchPrototype::Instance(), "terrainpatch");
        engine.application = &app;
        Size(5, 8);
    }
    ~terrainEdit() override {
        engine.ClearGrid();
        app.SetEntityManager(nullptr);
    }

    void Size(uint32_t samples, uint32_t bits) {
        engine.samplesX = engine.samplesY = samples;
        engine.bitsPerSample = bits;
    }
    // A patch made by the engine with every sample set to fill.
    RV3EntityTerrainPatch& Patch(uint32_t column, uint32_t row, int32_t fill) {
        RV3EntityTerrainPatch* patch = engine.CreatePatch(column, row);
        EXPECT_TRUE(patch);
        for (uint32_t j = 0; j < engine.samplesY; ++j)
            for (uint32_t i = 0; i < engine.samplesX; ++i) patch->GetPatchType()->SetHeightSample(i, j, fill);
        return *patch;
    }
    Grid Heights(uint32_t column, uint32_t row) const {
        const RV3EntityTerrainPatchType* type = engine.GetPatch(column, row)->GetPatchType();
        Grid out(engine.samplesY, std::vector<int32_t>(engine.samplesX));
        for (uint32_t j = 0; j < engine.samplesY; ++j)
            for (uint32_t i = 0; i < engine.samplesX; ++i) out[j][i] = type->GetHeightSample(i, j);
        return out;
    }

    RV3App           app;
    RV3EntityManager entities;
    RV3TerrainEngine engine;
};

// The default 65 x 65 map of 16-bit samples: new patches hold the no-data value -32640.
TEST_F(terrainEdit, CreatePatchMakesAnEmptyPatchOfItsOwnTypeAndLinksIt) {
    Size(65, 16);
    RV3EntityTerrainPatch* first = engine.CreatePatch(0, 0);
    RV3EntityTerrainPatch* second = engine.CreatePatch(1, 0);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(engine.GetPatch(1, 0), second);
    EXPECT_EQ(second->neighbours[RV3EntityTerrainPatch::kPrevColumn], first);
    EXPECT_EQ(first->neighbours[RV3EntityTerrainPatch::kNextColumn], second);
    RV3EntityTerrainPatchType* type = second->GetPatchType();
    ASSERT_TRUE(type);
    EXPECT_NE(type, first->GetPatchType());
    EXPECT_EQ(type->engine, &engine);
    EXPECT_EQ(first->GetPatchType()->id, 1u);
    EXPECT_EQ(type->id, 2u);
    EXPECT_EQ(type->GetHeightSample(0, 0), -32640);
    EXPECT_EQ(type->GetHeightSample(64, 64), -32640);
    for (uint32_t k = 0; k < 65 * 65; ++k) ASSERT_EQ(type->splat[k], 0) << k;

    RV3HeightImage image;
    image.Allocate(16, 65, 65);
    std::memcpy(image.samples.get(), type->samples.get(), 65 * 65 * 2);
    EXPECT_EQ(image.Minimum(), INT32_MAX) << "a new patch is all no-data";

    Size(5, 8);
    RV3EntityTerrainPatch* small = engine.CreatePatch(3, 3);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->GetPatchType()->GetHeightSample(2, 2), 0);

    RV3TerrainEngine bare;
    EXPECT_EQ(bare.CreatePatch(0, 0), nullptr) << "no application, no entity manager";
}

TEST_F(terrainEdit, RemovePatchHandsThePatchBackUnlinkedAndForgotten) {
    RV3EntityTerrainPatch& left = Patch(0, 0, 0);
    RV3EntityTerrainPatch& right = Patch(1, 0, 0);
    engine.visiblePatches[0] = &left;
    engine.visiblePatches[1] = &right;
    engine.visibleCount = 2;
    engine.modifiedPatches = {&right, &left};

    std::unique_ptr<RV3EntityTerrainPatch> removed(engine.RemovePatch(1, 0));
    EXPECT_EQ(removed.get(), &right);
    EXPECT_EQ(engine.GetPatch(1, 0), nullptr);
    EXPECT_EQ(left.neighbours[RV3EntityTerrainPatch::kNextColumn], nullptr);
    EXPECT_EQ(engine.visibleCount, 1u);
    EXPECT_EQ(engine.visiblePatches[0], &left);
    EXPECT_EQ(engine.modifiedPatches, std::vector<RV3EntityTerrainPatch*>{&left});
    EXPECT_EQ(engine.RemovePatch(5, 5), nullptr);

    engine.ClearGrid();
    EXPECT_TRUE(engine.patches.empty());
    EXPECT_EQ(engine.visibleCount, 0u);
    EXPECT_TRUE(engine.modifiedPatches.empty());
}

// A 7 x 3 image placed at sample (3, 1) of patch (0, 0): that patch takes source columns 0-1
// into samples 3-4, the next patch (made on the way) columns 2-6 into samples 0-4.
TEST_F(terrainEdit, ImportHeightsRunsOnIntoTheNextPatchAndConvertsWidths) {
    struct Case {
        uint32_t engineBits, sourceBits;
        int32_t  value, stored;
    };
    const Case cases[] = {{16, 8, 200, 200}, {8, 16, -2, 254}, {16, 16, -300, -300}, {8, 8, 77, 77}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sourceBits) + " -> " + std::to_string(c.engineBits));
        engine.ClearGrid();
        Size(5, c.engineBits);
        Patch(0, 0, 1);
        const uint32_t bytes = c.sourceBits / 8;
        std::vector<uint8_t> source(7 * 3 * bytes);
        auto put = [&](uint32_t x, uint32_t y, int32_t v) {
            source[(y * 7 + x) * bytes] = static_cast<uint8_t>(v & 0xFF);
            if (bytes == 2) source[(y * 7 + x) * bytes + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
        };
        for (uint32_t y = 0; y < 3; ++y)
            for (uint32_t x = 0; x < 7; ++x) put(x, y, static_cast<int32_t>(10 * x + y));
        put(6, 2, c.value);
        engine.ImportHeights(0, 0, 3, 1, source.data(), c.sourceBits, 7, 3);

        const Grid first = Heights(0, 0);
        EXPECT_EQ(first[1][3], 0);
        EXPECT_EQ(first[3][4], 12);
        EXPECT_EQ(first[1][2], 1) << "left of the start sample stays";
        EXPECT_EQ(first[4][3], 1) << "below the image stays";
        ASSERT_TRUE(engine.GetPatch(1, 0));
        const Grid second = Heights(1, 0);
        EXPECT_EQ(second[1][0], 20);
        EXPECT_EQ(second[2][3], 51);
        EXPECT_EQ(second[3][4], c.stored);
        EXPECT_TRUE(engine.GetPatch(1, 0)->GetPatchType()->variance) << "touched types recompute their variance";
    }
}

// Spacing 30: a radius of 30 reaches only the centre sample (w = 1); the four beside it have w = 0.
TEST_F(terrainEdit, RaiseCircleClampsToTheSampleRange) {
    struct Case {
        uint32_t bits;
        int32_t  before, amount, after;
    };
    const Case cases[] = {
        {8, 200, 100, 255}, {8, 20, -50, 0}, {16, 200, 100, 300}, {16, 32000, 1000, 32767}, {16, -32640, 100, -32540},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bits) + "-bit " + std::to_string(c.before));
        engine.ClearGrid();
        Size(5, c.bits);
        Patch(0, 0, c.before);
        engine.RaiseCircle(60.0f, 60.0f, 30.0f, c.amount, false);
        Grid expected(5, std::vector<int32_t>(5, c.before));
        expected[2][2] = c.after;
        EXPECT_EQ(Heights(0, 0), expected);
    }
}

// Radius 60 around sample (2, 2): w = 0.75 beside the centre, 0.5 on the diagonals, 0 further out.
// new = ceil((1 - w) h + w (h + 10)) on h = 10.
TEST_F(terrainEdit, RaiseCircleFallsOffWithTheSquaredDistance) {
    Patch(0, 0, 10);
    engine.RaiseCircle(60.0f, 60.0f, 60.0f, 10, false);
    const Grid expected = {
        {10, 10, 10, 10, 10}, {10, 15, 18, 15, 10}, {10, 18, 20, 18, 10}, {10, 15, 18, 15, 10}, {10, 10, 10, 10, 10},
    };
    EXPECT_EQ(Heights(0, 0), expected);
}

TEST_F(terrainEdit, BrushesMakeMissingPatchesAndWriteSharedVerticesInEveryPatch) {
    Size(5, 16);
    engine.RaiseCircle(60.0f, 60.0f, 30.0f, 100, false);
    ASSERT_TRUE(engine.GetPatch(0, 0));
    EXPECT_EQ(Heights(0, 0)[2][2], -32540);

    // Map x 120 is sample 0 of column 1 and sample 4 of column 0.
    Patch(1, 0, 0);
    engine.SetHeightCircle(120.0f, 60.0f, 30.0f, 77, false);
    EXPECT_EQ(Heights(1, 0)[2][0], 77);
    EXPECT_EQ(Heights(0, 0)[2][4], 77);
    EXPECT_EQ(Heights(1, 0)[2][1], 0);
}

// The record lists each touched patch once and the types of it and all its neighbours,
// diagonals included.
TEST_F(terrainEdit, RecordingBrushesKeepTheModifiedPatchesAndTheirNeighboursTypes) {
    RV3EntityTerrainPatch& a = Patch(0, 0, 0);
    RV3EntityTerrainPatch& b = Patch(1, 0, 0);
    RV3EntityTerrainPatch& c = Patch(0, 1, 0);
    RV3EntityTerrainPatch& d = Patch(1, 1, 0);
    Patch(3, 3, 0);

    engine.SetHeightCircle(60.0f, 60.0f, 45.0f, 5, false);
    EXPECT_TRUE(engine.modifiedPatches.empty());
    engine.SetHeightCircle(60.0f, 60.0f, 45.0f, 5, true);
    EXPECT_EQ(engine.modifiedPatches, std::vector<RV3EntityTerrainPatch*>{&a});
    const std::set<RV3EntityTerrainPatchType*> all = {a.GetPatchType(), b.GetPatchType(), c.GetPatchType(),
                                                      d.GetPatchType()};
    EXPECT_EQ(engine.modifiedTypes, all);

    engine.modifiedPatches.clear();
    engine.modifiedTypes.clear();
    engine.RaiseCircle(240.0f, 60.0f, 45.0f, 1, true);  // across the border of columns 1 and 2
    RV3EntityTerrainPatch* made = engine.GetPatch(2, 0);
    ASSERT_TRUE(made);
    EXPECT_EQ(engine.modifiedPatches, (std::vector<RV3EntityTerrainPatch*>{&b, made}));
}

// Kernel width 3 weighs the 3 x 3 square by (1 2 1) x (1 2 1) / 16. The centre (w = 1) becomes
// ceil(90 * 4 / 16) = 23; (1, 2) at w = 0.75 sees the old 90 at weight 2: ceil(0.75 * 11.25) = 9;
// the diagonal (1, 1) at w = 0.5: ceil(0.5 * 90 / 16) = 3.
TEST_F(terrainEdit, SmoothCircleAveragesTheOldHeightsUnderTheKernel) {
    RV3EntityTerrainPatch& patch = Patch(0, 0, 0);
    patch.GetPatchType()->SetHeightSample(2, 2, 90);
    engine.SmoothCircle(60.0f, 60.0f, 60.0f, 3, false);
    const Grid expected = {
        {0, 0, 0, 0, 0}, {0, 3, 9, 3, 0}, {0, 9, 23, 9, 0}, {0, 3, 9, 3, 0}, {0, 0, 0, 0, 0},
    };
    EXPECT_EQ(Heights(0, 0), expected);
}

// From sample (0, 2) at height 0 to (4, 2) at 120: the row under the segment takes the line's
// heights; with half width 60 the rows beside it (d = 30, w = 0.5) go half way from 50.
TEST_F(terrainEdit, RampBetweenBlendsTowardTheLineBetweenTheEnds) {
    for (const float halfWidth : {30.0f, 60.0f}) {
        SCOPED_TRACE(halfWidth);
        engine.ClearGrid();
        RV3EntityTerrainPatch& patch = Patch(0, 0, 50);
        Patch(1, 0, 50);
        patch.GetPatchType()->SetHeightSample(0, 2, 0);
        patch.SetHeight(4, 2, 120);  // map x 120 is read from the next patch
        engine.RampBetween(0.0f, 60.0f, 120.0f, 60.0f, halfWidth, false);
        Grid expected(5, std::vector<int32_t>(5, 50));
        expected[2] = {0, 30, 60, 90, 120};
        if (halfWidth == 60.0f) expected[1] = expected[3] = {25, 40, 55, 70, 85};
        EXPECT_EQ(Heights(0, 0), expected);
    }
}

// A disc of radius 2 whose 4 x 4 square starts at sample (1, 1): centre (3, 3). Samples are counted
// across the grid, so sample column 4 is column 0 of the next patch and row 4 lies in row 1 (missing).
TEST_F(terrainEdit, PaintSplatCircleFillsTheDiscAcrossPatches) {
    RV3EntityTerrainPatch& left = Patch(0, 0, 0);
    RV3EntityTerrainPatch& right = Patch(1, 0, 0);
    engine.PaintSplatCircle(0, 0, 1, 1, 2, 7);
    auto painted = [](const RV3EntityTerrainPatch& patch) {
        std::vector<std::pair<uint32_t, uint32_t>> out;
        for (uint32_t j = 0; j < 5; ++j)
            for (uint32_t i = 0; i < 5; ++i)
                if (patch.GetPatchType()->GetSplat(i, j) == 7) out.emplace_back(i, j);
        return out;
    };
    EXPECT_EQ(painted(left), (std::vector<std::pair<uint32_t, uint32_t>>{{3, 1}, {2, 2}, {3, 2}, {1, 3}, {2, 3}, {3, 3}}));
    EXPECT_EQ(painted(right), (std::vector<std::pair<uint32_t, uint32_t>>{{0, 2}, {0, 3}}));
    EXPECT_EQ(left.GetPatchType()->textures, (std::vector<uint8_t>{0, 7}));
    EXPECT_EQ(right.GetPatchType()->textures, (std::vector<uint8_t>{0, 7}));
}

TEST_F(terrainEdit, FillSplatAndPatchFlagsTouchOnlyTheRectangle) {
    for (uint32_t row = 0; row < 2; ++row)
        for (uint32_t column = 0; column < 3; ++column) Patch(column, row, 0);
    for (auto& [key, patch] : engine.patches) patch->batches.resize(1);

    const uint32_t rect[4] = {1, 0, 2, 0};
    engine.FillSplat(5, rect);
    engine.SetPatchFlags(9, 0, 1, 1, 1);
    for (auto& [key, patch] : engine.patches) {
        SCOPED_TRACE(std::to_string(patch->column) + "," + std::to_string(patch->row));
        const bool filled = patch->row == 0 && patch->column >= 1;
        EXPECT_EQ(patch->GetPatchType()->GetSplat(4, 4), filled ? 5 : 0);
        EXPECT_EQ(patch->GetPatchType()->usedTextures.count(5), filled ? 1u : 0u);
        EXPECT_EQ(patch->batches.empty(), filled);
        EXPECT_EQ(patch->GetPatchType()->flags, patch->row == 1 && patch->column <= 1 ? 9 : 0);
    }

    engine.FillSplat(3, nullptr);
    for (auto& [key, patch] : engine.patches) {
        EXPECT_EQ(patch->GetPatchType()->GetSplat(0, 0), 3);
        EXPECT_EQ(patch->GetPatchType()->textures, std::vector<uint8_t>{3});
    }
}

// Rules run in table order, disabled ones not at all: the band rule only reaches map y 0.
TEST_F(terrainEdit, ApplyPaintRulesRunsTheEnabledRulesOverOneOrEveryPatch) {
    auto rule = [&](int32_t value, bool enabled, bool band) {
        auto r = std::make_unique<RV3TerrainPaintRule>();
        r->value = value;
        r->enabled = enabled;
        r->bandTest = band;
        engine.paintRules.push_back(std::move(r));
    };
    rule(4, true, false);
    rule(6, true, true);
    rule(9, false, false);
    RV3EntityTerrainPatch& top = Patch(0, 0, 0);
    RV3EntityTerrainPatch& below = Patch(0, 1, 0);
    RV3EntityTerrainPatch& other = Patch(1, 1, 0);

    engine.ApplyPaintRules(&below);
    EXPECT_EQ(below.GetPatchType()->GetSplat(2, 2), 4);
    EXPECT_EQ(top.GetPatchType()->GetSplat(2, 2), 0);

    engine.ApplyPaintRules(nullptr);
    EXPECT_EQ(top.GetPatchType()->GetSplat(3, 0), 6);
    EXPECT_EQ(top.GetPatchType()->GetSplat(3, 1), 4);
    EXPECT_EQ(other.GetPatchType()->GetSplat(0, 0), 4);
    EXPECT_EQ(top.GetPatchType()->textures, (std::vector<uint8_t>{4, 6}));
}

// 5 -> 3 samples a side: output k takes source trunc(k * 4 / 2), the last the last.
TEST_F(terrainEdit, ResampleGridResizesTheTypesOfThisGridAndMarksPatchesDirty) {
    RV3EntityTerrainPatch& patch = Patch(0, 0, 0);
    RV3EntityTerrainPatchType& type = *patch.GetPatchType();
    for (uint32_t j = 0; j < 5; ++j)
        for (uint32_t i = 0; i < 5; ++i) {
            type.SetHeightSample(i, j, static_cast<int32_t>(10 * i + j));
            type.SetSplat(i, j, static_cast<uint8_t>(i));
        }
    patch.dirty = 0;
    engine.ResampleGrid(3, 3);
    EXPECT_EQ(engine.samplesX, 3u);
    EXPECT_EQ(Heights(0, 0), (Grid{{0, 20, 40}, {2, 22, 42}, {4, 24, 44}}));
    EXPECT_EQ(type.GetSplat(1, 1), 2);
    EXPECT_EQ(patch.dirty, 1);
}

// Types a map loader made are not known to any entity manager; growing the grid
// must still resize them, or every read at the new size runs past their arrays.
TEST(terrainEdit_resample, GridPatchesOutsideTheEntityManagerAreResizedOnce) {
    TerrainGrid grid(3, 16);
    RV3EntityTerrainPatch& patch = grid.AddPatch(
        0, 0, false, [](uint32_t, uint32_t, uint32_t i, uint32_t j) { return static_cast<int32_t>(100 * j + i); },
        [](uint32_t, uint32_t, uint32_t i, uint32_t) { return static_cast<uint8_t>(i + 1); });
    grid.engine.ResampleGrid(5, 5);
    const RV3EntityTerrainPatchType& type = *patch.GetPatchType();
    // Output k takes source trunc(k * 2 / 4), the last the last.
    const int32_t expected[5] = {0, 0, 1, 1, 2};
    for (uint32_t j = 0; j < 5; ++j)
        for (uint32_t i = 0; i < 5; ++i) {
            EXPECT_EQ(type.GetHeightSample(i, j), 100 * expected[j] + expected[i]) << i << ", " << j;
            EXPECT_EQ(type.GetSplat(i, j), expected[i] + 1) << i << ", " << j;
        }
    ASSERT_NE(type.variance, nullptr);
    EXPECT_EQ(patch.dirty, 1);
}

// Four 3 x 3 patches into one 5 x 5 block sharing the middle row and column; the missing
// quadrant keeps the fill byte 5; later quadrants overwrite the shared edges.
TEST_F(terrainEdit, MergeNeighbourSamplesBuildsOneBlockOfFourPatches) {
    Size(3, 8);
    Patch(0, 0, 1);
    Patch(1, 0, 2);
    Patch(0, 1, 3);
    RV3EntityTerrainPatchType target(&app, nullptr);
    engine.MergeNeighbourSamples(0, 0, target);
    ASSERT_TRUE(target.samples && target.splat);
    const std::vector<uint8_t> expected = {
        1, 1, 2, 2, 2,  //
        1, 1, 2, 2, 2,  //
        3, 3, 3, 2, 2,  //
        3, 3, 3, 5, 5,  //
        3, 3, 3, 5, 5,
    };
    EXPECT_EQ(std::vector<uint8_t>(target.samples.get(), target.samples.get() + 25), expected);
    EXPECT_EQ(std::vector<uint8_t>(target.splat.get(), target.splat.get() + 26), std::vector<uint8_t>(26, 0));
}

TEST_F(terrainEdit, HeightAndNormalQueriesAnswerFromThePatchUnderThePoint) {
    RV3EntityTerrainPatch& patch = Patch(1, 0, 0);
    RV3EntityTerrainPatchType& type = *patch.GetPatchType();
    type.SetHeightSample(2, 3, 42);
    EXPECT_EQ(engine.GetHeightAt(120.0f + 65.0f, 95.0f), 42);
    EXPECT_EQ(engine.GetHeightAt(60.0f, 60.0f), 0) << "no patch there";

    gfx9::D3DXVECTOR3 normal(9.0f, 9.0f, 9.0f);
    engine.GetNormalAt(185.0f, 95.0f, normal);
    EXPECT_EQ(normal.x, 9.0f) << "a type without normals leaves the argument";
    type.normals = std::make_unique<uint8_t[]>(25 * 3);
    const uint8_t packed[3] = {254, 0, 127};
    std::memcpy(type.normals.get() + (3 * 5 + 2) * 3, packed, 3);
    engine.GetNormalAt(185.0f, 95.0f, normal);
    EXPECT_FLOAT_EQ(normal.x, 1.0f);
    EXPECT_FLOAT_EQ(normal.y, 0.5f);
    EXPECT_FLOAT_EQ(normal.z, 0.0f);
}

// Patch (1, 2) spans map x 120..240 and map y 240..360; its world corners are (map y, 0, map x).
TEST_F(terrainEdit, VisibleBoundsTransformTheVisiblePatchCorners) {
    gfx9::D3DXMATRIX identity;
    gfx9::D3DXMatrixIdentity(&identity);
    gfx9::D3DXVECTOR3 low, high;
    engine.GetVisibleBounds(identity, low, high);
    EXPECT_EQ(low.x, 1e10f);
    EXPECT_EQ(high.z, -1e10f);

    engine.visiblePatches[0] = &Patch(1, 2, 0);
    engine.visibleCount = 1;
    const gfx9::D3DXMATRIX lift(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 5, 0, 1);
    engine.GetVisibleBounds(lift, low, high);
    EXPECT_EQ(low, gfx9::D3DXVECTOR3(240.0f, 5.0f, 120.0f));
    EXPECT_EQ(high, gfx9::D3DXVECTOR3(360.0f, 5.0f, 240.0f));
}

TEST_F(terrainEdit, LoadHeightFileReadsBigEndianSamplesOfA1201Square) {
    const std::string path = std::string(KESTRION_TEST_HOME) + "/terrain_edit_n00e000.hgt";
    {
        std::ofstream file(path, std::ios::binary);
        const uint8_t bytes[] = {0x01, 0x02, 0xFF, 0xFE, 0x80, 0x00};
        file.write(reinterpret_cast<const char*>(bytes), sizeof bytes);
    }
    RV3HeightImage image;
    ASSERT_TRUE(engine.LoadHeightFile(path, image));
    EXPECT_EQ(image.width, 1201);
    EXPECT_EQ(image.height, 1201);
    EXPECT_EQ(image.bitsPerSample, 16);
    EXPECT_EQ(image.Get(0, 0), 0x0102);
    EXPECT_EQ(image.Get(1, 0), -2);
    EXPECT_EQ(image.Get(2, 0), -32768);
    EXPECT_EQ(image.Get(1200, 1200), 0) << "a short file leaves the rest empty";
    EXPECT_FALSE(engine.LoadHeightFile(path + ".missing", image));
}

// A camera low over the middle of a 3 x 3 map lists the centre patch. With tessellation the
// flat one-texture patch becomes its two root triangles.
TEST(terrainEdit_visibility, TessellatingPassRebuildsTheListedPatchesAndCountsTriangles) {
    for (const bool tessellate : {false, true}) {
        SCOPED_TRACE(tessellate);
        TerrainGrid grid(33);
        for (uint32_t r = 0; r < 3; ++r)
            for (uint32_t c = 0; c < 3; ++c) grid.AddPatch(c, r, true);
        RV3Camera camera(nullptr);
        camera.SetPosition(gfx9::D3DXVECTOR3(1440.0f, 200.0f, 1440.0f));
        camera.SetDirection(gfx9::D3DXVECTOR3(0.0f, -1.0f, 0.0f));
        const gfx9::D3DXVECTOR3 up(0.0f, 0.0f, 1.0f);
        camera.UpdateMatrices(&up);
        grid.engine.camera = &camera;
        grid.engine.triangleTotal = 99;

        EXPECT_EQ(grid.engine.BuildVisiblePatchesAndTessellate(tessellate), 1);
        ASSERT_EQ(grid.engine.visibleCount, 1u);
        RV3EntityTerrainPatch* centre = grid.engine.GetPatch(1, 1);
        EXPECT_EQ(grid.engine.visiblePatches[0], centre);
        EXPECT_EQ(grid.engine.cycleTime, 0.0f);
        EXPECT_EQ(centre->dirty, tessellate ? 0 : 1);
        EXPECT_EQ(centre->indexCount, tessellate ? 6u : 0u);
        EXPECT_EQ(grid.engine.triangleTotal, tessellate ? 2u : 0u);
    }
}

}  // namespace
