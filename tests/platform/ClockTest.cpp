/*
 * Checks the platform clock against real time, then with a ManualClock installed through
 * plat::SetClock, and last on a ManualClock used directly. SetClock returns the clock installed
 * before, null for the built-in one. The choice is shared by the whole program, so the test that
 * installs a clock takes it out again before it ends.
 */
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/null/ManualClock.h"

namespace {

TEST(platform_clock, SystemCountsRunForwardTogetherAtTenMegahertz) {
    ASSERT_EQ(nullptr, plat::SetClock(nullptr));
    EXPECT_EQ(10'000'000, plat::PerformanceFrequency());

    const uint32_t msBefore      = plat::MsecNow();
    const int64_t  counterBefore = plat::PerformanceCounter();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const uint32_t msAfter      = plat::MsecNow();
    const int64_t  counterAfter = plat::PerformanceCounter();

    // Only lower bounds: a loaded machine may sleep far longer.
    EXPECT_GE(static_cast<uint32_t>(msAfter - msBefore), 20u);
    EXPECT_GE(counterAfter - counterBefore, 20 * 10'000);
    // Both read one monotonic clock, so the counter in milliseconds matches
    // the wrapping count.
    const uint32_t counterAsMs = static_cast<uint32_t>(static_cast<uint64_t>(counterAfter / 10'000));
    // Adding 2 shifts an allowed difference of -2 to +2 into 0 to 4; a difference of -3 would wrap
    // to a huge unsigned value and fail.
    EXPECT_LE(static_cast<uint32_t>(counterAsMs - msAfter + 2), 4u);
}

TEST(platform_clock, InstalledClockServesEveryReadingUntilRemoved) {
    plat::ManualClock manual;
    manual.SetMsec(1234);
    manual.SetCounter(777);
    manual.SetFrequency(1000);

    ASSERT_EQ(nullptr, plat::SetClock(&manual));
    EXPECT_EQ(1234u, plat::MsecNow());
    EXPECT_EQ(777, plat::PerformanceCounter());
    EXPECT_EQ(1000, plat::PerformanceFrequency());
    EXPECT_EQ(&manual, plat::SetClock(nullptr));

    EXPECT_EQ(10'000'000, plat::PerformanceFrequency());
}

TEST(platform_clock, ManualClockAdvancesBothCountsAndWrapsMilliseconds) {
    plat::ManualClock manual;
    manual.SetMsec(4'294'967'000u);
    manual.SetCounter(5);
    manual.Advance(596);
    // 4,294,967,000 + 596 = 4,294,967,596, which less 2^32 leaves 300; the 64-bit counter goes on
    // without wrapping.
    EXPECT_EQ(300u, manual.MsecNow());
    EXPECT_EQ(5 + 596 * 10'000, manual.PerformanceCounter());

    manual.SetFrequency(0);
    EXPECT_EQ(0, manual.PerformanceFrequency());
}

}  // namespace
