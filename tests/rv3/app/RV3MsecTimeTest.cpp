#include "rv3/app/RV3MsecTime.h"

#include <gtest/gtest.h>

#include "platform/Clock.h"
#include "platform/null/ManualClock.h"

namespace {

TEST(msec_clock, NowReadsTheInstalledClock) {
    plat::ManualClock clock;
    clock.SetMsec(4'294'967'295u);
    plat::SetClock(&clock);
    const RV3MsecTime beforeWrap = RV3MsecTime::Now();
    clock.Advance(2);
    const RV3MsecTime afterWrap = RV3MsecTime::Now();
    plat::SetClock(nullptr);

    EXPECT_EQ(4'294'967'295u, static_cast<uint32_t>(beforeWrap));
    EXPECT_EQ(1u, static_cast<uint32_t>(afterWrap));
    // Differences are taken in unsigned 32 bits, so they survive the wrap.
    EXPECT_EQ(2u, static_cast<uint32_t>(afterWrap - beforeWrap));
}

TEST(msec_clock, SystemReadingsDoNotGoBackwards) {
    RV3MsecTime previous = RV3MsecTime::Now();
    for (int i = 0; i < 1000; ++i) {
        const RV3MsecTime now = RV3MsecTime::Now();
        // A wrap would show as a huge step forward, never a step back.
        ASSERT_LT(static_cast<uint32_t>(now - previous), 0x80000000u);
        previous = now;
    }
}

}  // namespace
