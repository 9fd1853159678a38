#pragma once
// The leg state of a square spiral over grid cells: legs of 1, 1, 2, 2, 3,
// 3, ... cells going east, south, west, north, east, ... The cell walks of
// the world patches share it.

#include <cstdint>

struct KVSpiralLeg {
    static constexpr int32_t kColumnStep[] = {1, 0, -1, 0};
    static constexpr int32_t kRowStep[] = {0, 1, 0, -1};

    // Moves (column, row) one cell in the leg's direction and counts the step.
    constexpr void Step(int32_t& column, int32_t& row) {
        column += kColumnStep[direction];
        row += kRowStep[direction];
        ++steps;
    }
    // Turns clockwise onto the next leg once this one is walked. Without a
    // branch: the turns come at irregular steps, which a branch would mispredict.
    constexpr void TurnIfDue() {
        const uint32_t turn = steps > counter / 2 ? 1u : 0u;
        counter += turn;
        direction = (direction + turn) % 4;
        steps *= 1u - turn;
    }

    uint32_t counter = 0;    // legs turned so far
    uint32_t steps = 0;      // steps taken in the current leg
    uint32_t direction = 0;  // 0 east, 1 south, 2 west, 3 north
};
