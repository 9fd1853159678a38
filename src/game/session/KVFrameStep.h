#pragma once
// What one frame's world step is given (KVGame::StepWorld): the frame's real
// milliseconds, the phases it runs, and the interface's work that must fall
// between two of them.

#include <cstdint>

struct KVFrameStep;

// The interface's share of a frame, run by the step at the points where it
// reads what the phase before it left and feeds the phase after it. Each does
// nothing unless overridden.
class KVWorldStepHooks {
public:
    virtual ~KVWorldStepHooks() = default;
    // Before the clock advances.
    virtual void BeforeClock(const KVFrameStep&) {}
    // After the scripts, before the path searches: the camera and what follows it.
    virtual void AfterScripts(const KVFrameStep&) {}
    // After the path searches, before the brigades: the views, and the player's commands.
    virtual void AfterPaths(const KVFrameStep&) {}
    // After the brigades, before the dying units: the tags and the news.
    virtual void AfterBrigades(const KVFrameStep&) {}
    // After the piles and props, before the fog.
    virtual void BeforeFog(const KVFrameStep&) {}
};

struct KVFrameStep {
    // The phases of the step, in the order it runs them.
    enum Phase : uint32_t {
        kClock = 1u << 0,          // the game time ("KVGameTime::Update")
        kScripts = 1u << 1,        // "scriptmanthink"
        kPaths = 1u << 2,          // "paththink"
        kBrigades = 1u << 3,       // the scheduler's bins, "brigadeupdate"
        kDyingUnits = 1u << 4,
        kBloodDecals = 1u << 5,
        kMissiles = 1u << 6,
        kTradeRoutes = 1u << 7,
        kCities = 1u << 8,         // "citythink"
        kBuildings = 1u << 9,      // "buildingthink"
        kPilesAndProps = 1u << 10,
        kFog = 1u << 11,           // "fogupdate", "vectormapupdate", "fogpatches"
        kCollisions = 1u << 12,
        kAutoSave = 1u << 13,
    };
    static constexpr uint32_t kAllPhases = (1u << 14) - 1;

    // The frame's milliseconds as they passed; the clock scales them.
    float realMs = 0.0f;
    // The phases to run; those left out hold their part of the world still.
    uint32_t phases = kAllPhases;
    // Not owned; null runs the world alone.
    KVWorldStepHooks* hooks = nullptr;

    bool Runs(Phase phase) const { return (phases & phase) != 0; }
    // A step of the clock alone: the world's objects are held still.
    static KVFrameStep ClockOnly(float realMs) { return {.realMs = realMs, .phases = kClock}; }
};
