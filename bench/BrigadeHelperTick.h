#pragma once
// One tick of the helpers a brigade's think calls between orders, over a list of brigades: the
// status buffs, crowding, the front check, the region neighbours, a position step, the move speed,
// the engagement distance to the next brigade of the list, the morale step and the update level for
// every brigade, the truce watch for a tenth, the hostile-route scan for a quarter and the path home
// for a fiftieth, each stamped as the scheduler stamps it. bench_brigadehelpers times it and
// bench_brigadethink sets it beside the full think as a floor.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "game/brigades/KVBrigade.h"

namespace benchhelpers {

// `tick` counts the ticks run: the step goes out on even ticks and back on odd ones, so the
// brigades stay where they stand.
template <class Brigade>
void RunHelperTick(const std::vector<Brigade*>& brigades, uint32_t& tick) {
    uint32_t index = 0;
    const size_t count = brigades.size();
    const float step = (++tick % 2 == 0) ? 0.01f : -0.01f;
    float speeds = 0.0f;
    for (Brigade* brigade : brigades) {
        brigade->UpdateStatus();
        brigade->UpdateCrowding();
        brigade->UpdateFrontHeld();
        brigade->UpdateRegionNeighbours();
        const RV3Vector at = brigade->GetPosition();
        brigade->SetPosition(RV3Vector(at.x + step, at.y));
        // The test kind stands still as a mover; the brigade's own speed is the one the think asks.
        speeds += brigade->KVBrigade::GetMoveSpeed();
        speeds += brigade->GetEngageDistance(brigades[(index + 1) % count], nullptr);
        brigade->UpdateMorale();
        brigade->UpdateSchedulerPriority();
        if (index % 10 == 0) brigade->UpdateTruceViolation();
        if (index % 4 == 0) brigade->InterruptHostileTradeRoutes();
        if (index % 50 == 0) brigade->CreatePathHome();
        brigade->StampTime();
        ++index;
    }
    benchmark::DoNotOptimize(speeds);
    benchmark::ClobberMemory();
}

}  // namespace benchhelpers
