#include <gtest/gtest.h>

#include <vector>

#include "game/world/KVPathSamples.h"

namespace {

std::vector<float> Walk(float start, float end, float step) {
    std::vector<float> seen;
    KVForEachPathSample(start, end, step, [&](float d) {
        seen.push_back(d);
        return seen.size() < 100;
    });
    return seen;
}

// Past 2^24 steps a float no longer moves when the step is added (here the floats lie 8 apart
// and the step is 3): a walk that stepped would never reach its end there.
TEST(PathSamplesTest, AWalkFarAlongAPathEnds) {
    const float far = 67108864.0f;
    const std::vector<float> seen = Walk(far, far + 30.0f, 3.0f);
    ASSERT_EQ(seen.size(), 10u);
    EXPECT_EQ(seen.front(), far);
    EXPECT_LT(seen.back(), far + 30.0f);
    for (std::size_t k = 1; k < seen.size(); ++k) EXPECT_GE(seen[k], seen[k - 1]) << k;
    EXPECT_EQ(Walk(0.0f, 10.0f, 3.0f), (std::vector<float>{0.0f, 3.0f, 6.0f, 9.0f}));
}

TEST(PathSamplesTest, AWalkIsBoundedAndEmptyForRangesThatAreNone) {
    EXPECT_EQ(KVPathSampleCount(0.0f, 1e30f, 3.0f), kMaxPathSamples);
    const struct {
        float start, end, step;
    } none[] = {{5.0f, 5.0f, 1.0f}, {5.0f, 1.0f, 1.0f}, {0.0f, 10.0f, 0.0f}, {0.0f, 10.0f, -1.0f},
                {0.0f, __builtin_nanf(""), 1.0f}, {__builtin_nanf(""), 10.0f, 1.0f}, {-__builtin_inff(), 0.0f, 1.0f}};
    for (const auto& c : none) EXPECT_EQ(KVPathSampleCount(c.start, c.end, c.step), 0) << c.start << " " << c.end;
    EXPECT_EQ(Walk(0.0f, 1e30f, 3.0f).size(), 100u) << "the visitor stops the walk";
}

}  // namespace
