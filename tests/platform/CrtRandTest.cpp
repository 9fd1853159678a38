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

// What is only heard or shown draws from a sequence of its own: however often the sound of a run
// draws, the game's next draws stay those of its seed, and the sound's follow the same rule.
TEST(msvc_rand, TheShowSequenceLeavesTheGamesAsItWas) {
    plat::crt::srand(12345);
    plat::crt::showSrand(1);
    std::vector<int> shown;
    for (int i = 0; i < 4; ++i) shown.push_back(plat::crt::showRand());
    EXPECT_EQ((std::vector<int>{41, 18467, 6334, 26500}), shown);
    EXPECT_EQ((std::vector<int>{7584, 19164, 25795, 22125}), Draw(4));
}

// A scope that reseeds for a look of its own (a patch's scatter) gives the game its sequence back
// where it left it, on every way out.
TEST(msvc_rand, AKeptSequenceGoesOnAfterTheScopeThatReseeded) {
    plat::crt::srand(12345);
    Draw(2);
    const unsigned int before = plat::crt::state();
    const std::vector<int> next = [] {
        plat::crt::srand(plat::crt::state());
        return Draw(3);
    }();
    plat::crt::srand(before);
    {
        const plat::crt::KeptSequence kept;
        plat::crt::srand(7);
        Draw(50);
    }
    EXPECT_EQ(next, Draw(3));
    plat::crt::srand(before);
    try {
        const plat::crt::KeptSequence kept;
        plat::crt::srand(7);
        throw 1;
    } catch (int) {
    }
    EXPECT_EQ(next, Draw(3)) << "left by an exception";
}

}  // namespace
