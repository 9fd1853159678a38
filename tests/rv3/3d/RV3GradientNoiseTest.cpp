#include "rv3/3d/RV3GradientNoise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "platform/CrtRand.h"

namespace {

// Noise tables drawn right after seeding the C runtime generator.
RV3GradientNoise SeededNoise(unsigned seed) {
    plat::crt::srand(seed);
    return RV3GradientNoise();
}

// The generator's sequence after srand(1) starts 41, 18467, 6334, 26500,
// 19169, 15724, 11478, 29358, 26962: per entry one draw for the 1D
// gradient, two for the 2D one, three for the 3D one. Entry 0 of the 2D
// table takes the 2nd and 3rd draws, entry 1 the 8th and 9th; a component is
// (draw % 512 - 256) / 256 before the pair is scaled to unit length.
TEST(noise_tables, GradientsFollowTheInterleavedDrawOrder) {
    const RV3GradientNoise noise = SeededNoise(1);
    struct Case {
        int    entry;
        double x, y;
    };
    const Case cases[] = {{0, -221, -66}, {1, -82, 82}};
    for (const Case& c : cases) {
        const double length = std::sqrt(c.x * c.x + c.y * c.y);
        EXPECT_DOUBLE_EQ(c.x / length, noise.Gradient2D(c.entry, 0)) << "entry " << c.entry;
        EXPECT_DOUBLE_EQ(c.y / length, noise.Gradient2D(c.entry, 1)) << "entry " << c.entry;
    }
}

TEST(noise_tables, PermutationIsShuffledAndRepeatedPastTheLattice) {
    const RV3GradientNoise noise = SeededNoise(7);
    std::vector<int> first;
    for (int i = 0; i < RV3GradientNoise::kSize; ++i)
        first.push_back(noise.Permutation(i));
    std::vector<int> sorted = first;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < RV3GradientNoise::kSize; ++i)
        ASSERT_EQ(i, sorted[i]);
    int fixedPoints = 0;
    for (int i = 0; i < RV3GradientNoise::kSize; ++i)
        fixedPoints += first[i] == i;
    EXPECT_LT(fixedPoints, 16);
    for (int i = 0; i < RV3GradientNoise::kSize + 2; ++i) {
        const int copy = RV3GradientNoise::kSize + i;
        EXPECT_EQ(noise.Permutation(i), noise.Permutation(copy)) << i;
        EXPECT_EQ(noise.Gradient2D(i, 0), noise.Gradient2D(copy, 0)) << i;
        EXPECT_EQ(noise.Gradient2D(i, 1), noise.Gradient2D(copy, 1)) << i;
        const double length = std::hypot(noise.Gradient2D(i, 0), noise.Gradient2D(i, 1));
        EXPECT_NEAR(1.0, length, 1e-12) << i;
    }
}

TEST(noise_tables, SameSeedGivesSameTablesAndOtherSeedsDiffer) {
    const RV3GradientNoise a = SeededNoise(7);
    const RV3GradientNoise b = SeededNoise(7);
    const RV3GradientNoise c = SeededNoise(8);
    bool differs = false;
    for (int i = 0; i < RV3GradientNoise::kTableSize; ++i) {
        ASSERT_EQ(a.Permutation(i), b.Permutation(i));
        ASSERT_EQ(a.Gradient2D(i, 0), b.Gradient2D(i, 0));
        differs = differs || a.Permutation(i) != c.Permutation(i);
    }
    EXPECT_TRUE(differs);
}

TEST(noise_values, LatticePointsAreZero) {
    const RV3GradientNoise noise = SeededNoise(7);
    const double points[][2] = {{0, 0}, {1, 0}, {17, 203}, {-1, -1}, {-300, 42}, {255, 256}, {5000, -5000}};
    for (const auto& p : points) {
        EXPECT_EQ(0.0, noise.Noise2D(p[0], p[1])) << p[0] << ", " << p[1];
        EXPECT_EQ(0.0, noise.Fractal2D(p[0], p[1], 2, 2, 4)) << p[0] << ", " << p[1];
    }
}

TEST(noise_values, RepeatsEvery256CellsInBothAxes) {
    const RV3GradientNoise noise = SeededNoise(7);
    const double points[][2] = {{0.25, 0.75}, {10.5, 3.125}, {-7.375, 100.625}, {199.0625, 0.5}};
    bool nonZero = false;
    for (const auto& p : points) {
        const double value = noise.Noise2D(p[0], p[1]);
        nonZero = nonZero || value != 0.0;
        EXPECT_DOUBLE_EQ(value, noise.Noise2D(p[0] + 256, p[1])) << p[0] << ", " << p[1];
        EXPECT_DOUBLE_EQ(value, noise.Noise2D(p[0], p[1] - 256)) << p[0] << ", " << p[1];
        EXPECT_DOUBLE_EQ(value, noise.Noise2D(p[0] + 512, p[1] + 768)) << p[0] << ", " << p[1];
    }
    EXPECT_TRUE(nonZero);
}

// Coordinates beyond the int range come from a map's noise scale: they must
// keep the period rather than convert out of range, and non-finite ones must
// not pick a table entry outside the tables.
TEST(noise_values, FarCoordinatesKeepThePeriodAndNonFiniteOnesStayInTheTables) {
    const RV3GradientNoise noise = SeededNoise(7);
    const double far = 1e12;  // a multiple of 256, with room for the fractions below
    EXPECT_DOUBLE_EQ(noise.Noise2D(0.5, 0.25), noise.Noise2D(far + 0.5, 0.25));
    EXPECT_DOUBLE_EQ(noise.Noise2D(0.75, 0.5), noise.Noise2D(0.75, 3 * far + 0.5));
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(std::isnan(noise.Noise2D(inf, 0.5)));
    EXPECT_TRUE(std::isnan(noise.Noise2D(0.5, std::nan(""))));
}

// Half way along a cell edge the fade is 1/2 and the other axis contributes
// nothing, so the value is the mean of the two corner gradients' dot products.
// Lattice cell 0 is where x + 4096 truncates to a multiple of 256.
TEST(noise_values, EdgeMidpointsBlendTheirTwoCornerGradients) {
    const RV3GradientNoise noise = SeededNoise(7);
    const auto corner = [&](int cx, int cy) { return noise.Permutation(noise.Permutation(cx) + cy); };
    const double alongX = (noise.Gradient2D(corner(0, 0), 0) * 0.5 + noise.Gradient2D(corner(1, 0), 0) * -0.5) / 2;
    const double alongY = (noise.Gradient2D(corner(0, 0), 1) * 0.5 + noise.Gradient2D(corner(0, 1), 1) * -0.5) / 2;
    EXPECT_DOUBLE_EQ(alongX, noise.Noise2D(0.5, 0));
    EXPECT_DOUBLE_EQ(alongY, noise.Noise2D(0, 0.5));
}

TEST(noise_values, FractalSumsOctavesWeightedByAlphaAndScaledByBeta) {
    const RV3GradientNoise noise = SeededNoise(7);
    const double x = 3.25, y = 1.75;  // exact through the beta steps
    const double expected = noise.Noise2D(x, y) + noise.Noise2D(3 * x, 3 * y) / 2 + noise.Noise2D(9 * x, 9 * y) / 4;
    EXPECT_DOUBLE_EQ(expected, noise.Fractal2D(x, y, 2, 3, 3));
    EXPECT_DOUBLE_EQ(noise.Noise2D(x, y), noise.Fractal2D(x, y, 2, 2, 1));
    EXPECT_EQ(0.0, noise.Fractal2D(x, y, 2, 2, 0));
    EXPECT_EQ(0.0, noise.Fractal2D(x, y, 2, 2, -3));
}

// The process-wide tables are built once, at the first call, from whatever
// the generator holds then. Other tests in this program may already have built
// them, so this runs in a child process that starts with none.
TEST(noise_process_DeathTest, FirstCallFixesTablesFromTheSeedThenAndNoOctavesBuildNothing) {
    EXPECT_EXIT(
        {
            plat::crt::srand(99);
            const bool zeroOctaves = FractalNoise2D(0.3, 0.7, 2, 2, 0) == 0.0;
            const RV3GradientNoise expected = SeededNoise(7);
            plat::crt::srand(7);
            const double first = GradientNoise2D(0.3, 0.7);
            plat::crt::srand(12345);
            const bool same = first == expected.Noise2D(0.3, 0.7) &&
                              GradientNoise2D(0.3, 0.7) == first &&
                              GradientNoise2D(41.2, 9.9) == expected.Noise2D(41.2, 9.9) &&
                              FractalNoise2D(5.1, 2.2, 2, 2, 4) == expected.Fractal2D(5.1, 2.2, 2, 2, 4);
            std::exit(zeroOctaves && same ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
