/*
 * Checks how the timer combines two sources, a high-resolution counter and a 32-bit millisecond
 * count, using a clock set by hand. The fixture installs that clock before a timer is built,
 * because a timer measures from the readings at its construction or last restart.
 */
#include "rv3/app/RV3Timer.h"

#include <gtest/gtest.h>

#include "platform/Clock.h"
#include "platform/null/ManualClock.h"

namespace {

class frame_clock : public testing::Test {
protected:
    void SetUp() override { plat::SetClock(&clock); }
    // The clock is a member of the fixture, so the global pointer to it must be reset before it is
    // destroyed.
    void TearDown() override { plat::SetClock(nullptr); }

    plat::ManualClock clock;
};

TEST_F(frame_clock, MeasuresAcrossTheWrapOfTheMillisecondCount) {
    // Frequency 0 stands for a machine without a counter, where the milliseconds alone must give
    // the result.
    for (int64_t frequency : {int64_t{0}, int64_t{10'000'000}}) {
        clock.SetFrequency(frequency);
        // Adding 596 passes 4294967296 and leaves the count at 300; the unsigned difference is
        // still 596.
        clock.SetMsec(4'294'967'000u);
        RV3Timer timer;
        clock.Advance(596);
        EXPECT_NEAR(0.596, timer.GetElapsedSeconds(), 1e-9) << "frequency " << frequency;
    }
}

TEST_F(frame_clock, TrustsTheCounterOnlyWhileItAgreesWithTheMilliseconds) {
    const struct {
        int64_t counterSeconds;  // counter's elapsed time; the millisecond clock says 1 s
        double  expected;
    } cases[] = {
        {1, 1.0},
        {50, 50.0},     // disagreement of 49 s: still the counter
        {100, 100.0},   // 99 s
        {101, 1.0},     // exactly 100 s: the millisecond figure
        {500, 1.0},     // a jump forward
        {-200, 1.0},    // a jump backward
    };
    for (const auto& c : cases) {
        // The timer takes its start at 1000 ms and counter 0, and the second pair of settings is
        // the end. For -200 the counter differs from the clock's 1 s by 201 s, so the milliseconds
        // win.
        clock.SetMsec(1000);
        clock.SetCounter(0);
        RV3Timer timer;
        clock.SetMsec(2000);
        clock.SetCounter(c.counterSeconds * 10'000'000);
        EXPECT_DOUBLE_EQ(c.expected, timer.GetElapsedSeconds()) << c.counterSeconds;
    }
}

TEST_F(frame_clock, CounterGivesSubMillisecondPrecision) {
    RV3Timer timer;
    // 2500 ticks at 10,000,000 per second are 0.00025 s, which the millisecond count alone would
    // show as 0.
    clock.SetCounter(clock.PerformanceCounter() + 2'500);  // 0.25 ms; the milliseconds stay put
    EXPECT_DOUBLE_EQ(0.00025, timer.GetElapsedSeconds());
}

TEST_F(frame_clock, RestartMeasuresFromTheNewStart) {
    RV3Timer timer;
    clock.Advance(5000);
    timer.Restart();
    clock.Advance(30);
    EXPECT_NEAR(0.030, timer.GetElapsedSeconds(), 1e-9);
}

TEST_F(frame_clock, CurrentSecondsIgnoreRestarts) {
    clock.SetMsec(2500);
    clock.SetCounter(70'000'000);
    RV3Timer withCounter;
    // A restart here would make the elapsed time 0, but the current time is still 70,000,000 /
    // 10,000,000 = 7 s.
    withCounter.Restart();
    EXPECT_DOUBLE_EQ(7.0, withCounter.GetCurrentSeconds());

    // A new timer is built after this change, and its 2.5 s come from the 2500 ms.
    clock.SetFrequency(0);
    RV3Timer withoutCounter;
    EXPECT_DOUBLE_EQ(2.5, withoutCounter.GetCurrentSeconds());
}

}  // namespace
