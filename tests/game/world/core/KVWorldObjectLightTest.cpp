/*
 * Checks the terrain light a KVWorldObject samples at a point and how a colour is blended toward a
 * target over time. The fixture sets up two neighbouring patches and one light key, which the
 * sampling tests share and adjust before each call. Sampling yields ambient plus diffuse light in
 * the colour and the season's shade in alpha; blending then works on plain colours and the
 * object's own elapsed time.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>

#include "ScopedValue.h"
#include "WorldPatchGrid.h"
#include "game/world/KVSessionConstants.h"
#include "rv3/3d/terrain/RV3EntityTerrainPatchType.h"

namespace {

using kvworldtest::WorldPatchGrid;

// Samples along one side of a patch: 11.52 / 0.36 gives 32 steps, hence 33 samples.
constexpr uint32_t kSamples = 33;

void ExpectColour(const RV3Color& actual, const RV3Color& expected, const char* what) {
    EXPECT_NEAR(actual.red, expected.red, 1e-5f) << what;
    EXPECT_NEAR(actual.green, expected.green, 1e-5f) << what;
    EXPECT_NEAR(actual.blue, expected.blue, 1e-5f) << what;
    EXPECT_NEAR(actual.alpha, expected.alpha, 1e-5f) << what;
}

// Patches (0, 0) and (1, 0), 11.52 units a side; the season's single light
// key has diffuse (1, 0.5, 0.25) and ambient (0.1, 0.2, 0.3) at intensity 1.
class worldTerrainLightTest : public ::testing::Test {
protected:
    worldTerrainLightTest() {
        RV3TerrainLightKey& key = grid.world.GetTerrain()->lightKeys[0];
        const float diffuse[3] = {1.0f, 0.5f, 0.25f}, ambient[3] = {0.1f, 0.2f, 0.3f};
        std::copy(std::begin(diffuse), std::end(diffuse), key.diffuse);
        std::copy(std::begin(ambient), std::end(ambient), key.ambient);
        key.diffuseIntensity = key.ambientIntensity = 1.0f;
    }
    void SetLightDirection(float x, float y, float z) {
        float* direction = grid.world.GetTerrain()->lightKeys[0].direction;
        direction[0] = x;
        direction[1] = y;
        direction[2] = z;
    }

    WorldPatchGrid     grid{{0, 0}, {1, 0}};
    // Built from the grid's app, so it must stay declared after the grid.
    KVWorldObject      object{grid.app};
};

TEST_F(worldTerrainLightTest, TheLightIsTheAmbientPlusTheDiffuseByHowTheSamplesNormalFacesTheLight) {
    // Patch (1, 0) has normals (0, 0.5, 0) but at sample (3, 2), whose normal is (1, 0.5, 0).
    RV3EntityTerrainPatchType& type = *grid.At(1, 0).GetPatchType();
    // The array starts zeroed and the loop sets only the first and third byte of each normal.
    // There 127 stands for 0 and 254 for 1.
    type.normals = std::make_unique<uint8_t[]>(kSamples * kSamples * 3);
    for (uint32_t i = 0; i < kSamples * kSamples; ++i) {
        type.normals[3 * i] = 127;
        type.normals[3 * i + 2] = 127;
    }
    // Row 2, column 3 is sample 2 * 33 + 3 = 69, three bytes each, so its first byte is at 207.
    type.normals[3 * (2 * kSamples + 3)] = 254;
    // Half a step past the sample on both axes, which keeps float rounding from picking a
    // neighbour.
    const RV3Vector atSample(11.52f + 3.5f * 0.36f, 2.5f * 0.36f);

    // Facing the light fully adds 0.8 of the diffuse: red 0.1 + 0.8 * 1 = 0.9, green 0.2 + 0.8 *
    // 0.5 = 0.6, blue 0.3 + 0.8 * 0.25 = 0.5. At a slant of 0.5 the share is 0.4, and a light from
    // below adds nothing rather than subtracting.
    const RV3Color full(0.9f, 0.6f, 0.5f, 1.0f), ambient(0.1f, 0.2f, 0.3f, 1.0f);
    struct Case {
        const char*         what;
        RV3Vector           position;
        const KVWorldPatch* patch;
        gfx9::D3DXVECTOR3   direction;
        RV3Color            expected;
    };
    const Case cases[] = {
        {"no patch", RV3Vector(1.0f, 1.0f), nullptr, {0, 1, 0}, RV3Color(1, 1, 1, 1)},
        {"no normals: up, lit from above", RV3Vector(1.0f, 1.0f), &grid.At(0, 0), {0, 1, 0}, full},
        {"lit at a slant", RV3Vector(1.0f, 1.0f), &grid.At(0, 0), {0, 0.5f, 0}, RV3Color(0.5f, 0.4f, 0.4f, 1.0f)},
        {"lit from below: ambient alone", RV3Vector(1.0f, 1.0f), &grid.At(0, 0), {0, -1, 0}, ambient},
        {"the sample facing the light", atSample, &grid.At(1, 0), {1, 0, 0}, full},
        {"the next sample", RV3Vector(atSample.x + 0.36f, atSample.y), &grid.At(1, 0), {1, 0, 0}, ambient},
        {"a point past the patch reads its edge", RV3Vector(40.0f, 40.0f), &grid.At(1, 0), {1, 0, 0}, ambient},
    };
    for (const Case& c : cases) {
        SetLightDirection(c.direction.x, c.direction.y, c.direction.z);
        ExpectColour(object.SampleTerrainLight(c.position, c.patch), c.expected, c.what);
    }
}

TEST_F(worldTerrainLightTest, TheSeasonShadeMaskDarkensItsCellsInTheEighthsOfTheYearItMarks) {
    SetLightDirection(0.0f, 1.0f, 0.0f);
    // Unit cell 3 of patch (0, 0) is shaded in the second eighth of the year;
    // patch (1, 0) carries the 8 x 8 mask of a patch of 17 samples, all shaded.
    grid.At(0, 0).seasonShadeMask.assign(256, 0);
    // Bit 1 marks the second eighth. Day 50 of 360 falls there, as 50 * 8 / 360 is about 1.1; day
    // 100 gives about 2.2, the third.
    grid.At(0, 0).seasonShadeMask[3] = 0x02;
    grid.At(1, 0).seasonShadeMask.assign(64, 0xFF);
    // Points at cell centres, 16 cells of 0.72 to a row. The second is cell 12 * 16 + 3 = 195,
    // past the 64 entries of the small mask, so it stays unshaded.
    const RV3Vector cell3(3.5f * 0.72f, 0.5f * 0.72f), cell195(3.5f * 0.72f, 12.5f * 0.72f);
    struct Case {
        const char* what;
        RV3Vector   position;
        uint32_t    patch;
        float       day, daysInYear, alpha;
    };
    const Case cases[] = {
        {"first eighth", cell3, 0, 0.0f, 360.0f, 1.0f},
        {"second eighth", cell3, 0, 50.0f, 360.0f, 0.75f},
        {"second eighth of the next year", cell3, 0, 410.0f, 360.0f, 0.75f},
        {"third eighth", cell3, 0, 100.0f, 360.0f, 1.0f},
        {"a year of no days", cell3, 0, 50.0f, 0.0f, 1.0f},
        {"a cell the small mask holds", RV3Vector(11.52f + cell3.x, cell3.y), 1, 0.0f, 360.0f, 0.75f},
        {"a cell beyond the small mask", RV3Vector(11.52f + cell195.x, cell195.y), 1, 0.0f, 360.0f, 1.0f},
    };
    for (const Case& c : cases) {
        grid.world.SetGameDay(c.day);
        grid.world.EditTuning().daysInYear = c.daysInYear;
        // Exact comparison works because 0.75 and 1 have exact float values.
        EXPECT_EQ(object.SampleTerrainLight(c.position, &grid.At(c.patch, 0)).alpha, c.alpha) << c.what;
    }
}

TEST_F(worldTerrainLightTest, BlendingStepsEachComponentTwiceTheCalendarDaysTowardTheTarget) {
    const RV3Color start(0.0f, 1.0f, 0.5f, 1.0f), target(0.1f, 0.5f, 0.5f, 0.3f);
    RV3Color colour = start;
    // Starts the object's clock now, so the first blend sees no elapsed time and must leave the
    // colour alone.
    object.StampTime();
    EXPECT_TRUE(object.BlendTerrainLight(colour, target, false)) << "no time, but the colours differ";
    ExpectColour(colour, start, "no time");

    grid.world.AgeBy(object, 0.1f);
    // An age of 0.1 allows a step of 0.2: green goes from 1 to 0.8 and alpha likewise, while red
    // needs only 0.1 and stops at its target. The result is true because green and alpha still
    // have some way to go.
    EXPECT_TRUE(object.BlendTerrainLight(colour, target, false));
    ExpectColour(colour, RV3Color(0.1f, 0.8f, 0.5f, 0.8f), "a step of 0.2, never past the target");

    // The immediate flag jumps to the target whatever the elapsed time, so nothing remains and the
    // result is false.
    EXPECT_FALSE(object.BlendTerrainLight(colour, target, true));
    ExpectColour(colour, target, "immediate");
    EXPECT_FALSE(object.BlendTerrainLight(colour, target, false)) << "nothing left to blend";
}

}  // namespace
