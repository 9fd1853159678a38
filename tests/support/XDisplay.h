#pragma once
// An X display for the tests that open windows: the one DISPLAY names, else
// an Xvfb started for this program and stopped when it ends. Tests that need
// a window skip when there is neither.

namespace wintest {

// True when DISPLAY names a usable server (started on first call if needed).
bool HaveXDisplay();

}  // namespace wintest

// Skips the current test when no X display can be had.
#define REQUIRE_X_DISPLAY() \
    if (!wintest::HaveXDisplay()) GTEST_SKIP() << "no X display and no Xvfb here"
