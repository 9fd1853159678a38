// The AI's share of a frame after the world's step, as the game runs it there: the plan
// manager's scoring, the shared pools of the defense managers, and every faction's think with
// its goals, on a generated session:
//
// - ai/frame/F: F computer factions (and the player's), each with its defense manager and ten
//   task forces of one brigade (which its think hands to hold-ground goals), among 100 × F
//   brigades of every faction on the land; one frame of 1/30 s of game time per iteration.
//   Reported: mean and p99 of a frame.
//
// The brigades stand still: their own thinks belong to the brigade benchmarks.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "FrameTimes.h"
#include "game/ai/AITestKinds.h"
#include "game/ai/KVAISession.h"
#include "game/session/SyntheticSession.h"
#include "game/ai/KVAIGoalDefenseManager.h"
#include "game/ai/KVAIPlanManager.h"
#include "game/factions/KVEntityFaction.h"
#include "game/factions/KVFactionTaskForce.h"
#include "game/session/KVGameScenario.h"
#include "game/world/KVTuning.h"
#include "game/world/KVWorldRules.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

constexpr float kFrameMsAF = 1000.0f / 30.0f;
constexpr uint32_t kForcesPerFactionAF = 10;

struct FrameWorldAF {
    explicit FrameWorldAF(uint32_t computers)
        : session({.patches = 6,
                   .cityRows = 3,
                   .factions = computers + 1,
                   .playerFaction = 0,
                   .brigades = 100 * computers,
                   .realFactions = true}) {
        std::array<float, 10> threat{};
        threat.fill(1.0f);
        threat[0] = 0.0f;
        session.game.SetBrigadeThreatTable(threat);
        session.game.SetGamePhase(KVWorldRules::GamePhase::Game);
        session.game.MakePathRegionGraph();
        for (kvsynth::City* city : session.cities) city->SetPathRegion(session.RegionUnder(city->at));
        for (kvsynth::Fort* fort : session.forts) {
            // Its door stands inside a region, off the region edge the fort sits on.
            fort->SetPlacement(fort->at.x, fort->at.y + 0.5f, 0.0f, 0.0f);
            fort->RecomputeEntrance();
        }
        std::string document = "<scenario>";
        for (uint32_t index = 1; index <= computers; ++index) {
            KVEntityFaction* faction = session.game.GetFactionTable().GetFactions().at(index);
            faction->SetPlanManager(&plans);
            session.game.GetAISession().Join(*faction);
            document += "<aigoal goaltype='defensemanager' faction='faction" + std::to_string(index) + "'/>";
        }
        document += "</scenario>";
        RV3XMLTree tree;
        tree.LoadTextFromMemory(document);
        MakeScenarioSerializer(session.game).ReadXML(tree);
        // Ten of each computer faction's brigades in task forces of their own.
        std::array<uint32_t, 64> made{};
        for (kvticktest::TickBrigade* brigade : session.brigades) {
            const int32_t owner = brigade->GetOwnFactionIndex();
            if (owner < 1 || owner > static_cast<int32_t>(computers) || made[owner] >= kForcesPerFactionAF) continue;
            KVEntityFaction* faction = session.game.GetFactionTable().GetFactions().at(owner);
            const RV3Vector at = brigade->GetPosition();
            faction->MakeTaskForce(L"", at.x, at.y)->AddBrigade(brigade, 0);
            ++made[owner];
        }
    }
    ~FrameWorldAF() {
        for (KVEntityFaction* faction : session.game.GetFactions())
            if (faction) {
                faction->GetGoals().Clear();
                faction->GetTaskForces().Clear();
            }
        plans.Clear();
    }
    void Frame() {
        plans.Update();
        session.game.GetAISession().Pools().Think(session.game, kFrameMsAF);
        for (KVEntityFaction* faction : session.game.GetFactions())
            if (faction) faction->Think(kFrameMsAF);
        const float msecInDay = session.game.GetTuning().msecInDay;
        day += msecInDay > 0.0f ? kFrameMsAF / msecInDay : 0.0f;
        session.game.SetGameDay(day);
    }

    kvsynth::SyntheticSession session;
    KVAIPlanManager           plans{&session.app};
    float                     day = 0.0f;
};

void AIFrame(benchmark::State& state) {
    FrameWorldAF world(static_cast<uint32_t>(state.range(0)));
    // The goals are made and their first plans asked for before the timing starts.
    for (int frame = 0; frame < 30; ++frame) world.Frame();
    const benchframes::FrameSummary summary = benchframes::TimeFrames(state, false, [&] { world.Frame(); });
    std::size_t goals = 0;
    for (KVEntityFaction* faction : world.session.game.GetFactions())
        if (faction) goals += faction->GetGoals().Size();
    state.counters["goals"] = static_cast<double>(goals);
    state.counters["mean_ms"] = summary.meanMs;
    state.counters["p99_ms"] = summary.p99Ms;
}
BENCHMARK(AIFrame)->Name("ai/frame")->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
