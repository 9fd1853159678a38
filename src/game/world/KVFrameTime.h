#pragma once
// One frame's time, each value in the unit its name gives: what the world's
// clock advanced by in the frame it last stepped.

#include <cstdint>

struct KVFrameTime {
    // The clock's steps since the session's clock was made; the first step is 1.
    uint32_t frame = 0;
    // Milliseconds as they passed, also while paused.
    float realMs = 0.0f;
    // Milliseconds at the time rate: the game time the frame advanced, 0 while paused.
    float gameMs = 0.0f;
    // gameMs in calendar days.
    float gameDays = 0.0f;
};
