#include "platform/CrtRand.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

std::vector<int> Draw(int count) {
    std::vector<int> values;
    for (int i = 0; i < count; ++i) values.push_back(plat::crt::rand());
    return values;
}

TEST(msvc_rand, FollowsTheMsvcSequenceForKnownSeeds) {
    const struct {
        unsigned int     seed;
        std::vector<int> expected;
    } cases[] = {
        {1, {41, 18467, 6334, 26500, 19169, 15724}},
        {0, {38, 7719, 21238, 2437}},
        {0xFFFFFFFFu, {35, 29739, 3374, 11141}},
        {12345, {7584, 19164, 25795, 22125}},
    };
    for (const auto& c : cases) {
        plat::crt::srand(c.seed);
        EXPECT_EQ(c.expected, Draw(static_cast<int>(c.expected.size()))) << "seed " << c.seed;
    }
}

// A state read part-way and given back to srand goes on with the very draws that followed it.
TEST(msvc_rand, TheStateReadBackContinuesTheSequence) {
    plat::crt::srand(12345);
    Draw(3);
    const unsigned int midway = plat::crt::state();
    const std::vector<int> after = Draw(5);
    Draw(17);
    plat::crt::srand(midway);
    EXPECT_EQ(Draw(5), after);
}

TEST(msvc_rand, DrawsStayWithinFifteenBits) {
    plat::crt::srand(7);
    for (int value : Draw(10000)) {
        ASSERT_GE(value, 0);
        ASSERT_LE(value, 32767);
    }
}

TEST(msvc_rand, EachThreadHasItsOwnSequenceStartingAsSeedOne) {
    plat::crt::srand(0);
    plat::crt::rand();

    std::vector<int> fresh;
    std::thread worker([&] {
        fresh = Draw(4);
        plat::crt::srand(99);  // must not reach the main thread's state
        Draw(10);
    });
    worker.join();

    EXPECT_EQ((std::vector<int>{41, 18467, 6334, 26500}), fresh);
    EXPECT_EQ((std::vector<int>{7719, 21238, 2437}), Draw(3));
}

}  // namespace
