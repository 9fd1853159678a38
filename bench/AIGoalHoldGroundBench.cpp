// The hold-ground goal's assessment on the synthetic land of the brigade tests:
//
// - aigoals/holdground/assess/N: one assessment (the group's strength and supply, every point
//   of interest weighed as a threat, a shelter or a friend to join, and the choice of mode) of a
//   task force of one brigade whose goal keeps N points of interest, the brigades of three
//   factions scattered over the land; fitted against N (linear).

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <memory>

#include "game/ai/AITestKinds.h"
#include "game/session/SyntheticSession.h"
#include "game/world/CmdObjectTestKinds.h"
#include "game/ai/KVAIGoal.h"
#include "game/ai/KVAIGoalHoldGround.h"
#include "game/ai/KVAIPlanManager.h"
#include "game/ai/KVAIPointOfInterest.h"
#include "game/factions/KVFactionTaskForce.h"
#include "game/world/KVWorldRules.h"

namespace {

// Faction 1's task force of one brigade in the middle of the land, and a point of interest for
// each of the session's other brigades.
struct AssessWorld {
    explicit AssessWorld(uint32_t points) : session({.patches = 4, .factions = 3, .brigades = points}) {
        session.game.MakePathRegionGraph();
        std::array<float, 10> threat{};
        threat.fill(1.0f);
        session.game.SetBrigadeThreatTable(threat);
        session.game.SetGamePhase(KVWorldRules::GamePhase::Game);
        faction.SetIndex(1);
        faction.SetPlanManager(&plans);
        faction.SetAISession(&session.game.GetAISession());
        kvticktest::TickBrigade& own = session.AddBrigade(session.troops, {20.3f, 20.3f}, 1);
        own.SetUnitCount(20);
        force = faction.MakeTaskForce(L"", 0.0f, 0.0f);
        force->AddBrigade(&own, 0);
        goal = new KVAIGoalHoldGround(&faction, KVAIGoal::GoalRef(), force);
        goal->UpdateGroup();
        for (kvticktest::TickBrigade* brigade : session.brigades)
            if (brigade != &own) goal->AddObjectPOI(KVCmdObject::Ref(brigade->Self()), false);
    }
    ~AssessWorld() {
        faction.GetGoals().Clear();
        faction.GetTaskForces().Clear();
        plans.Clear();
    }

    kvsynth::SyntheticSession    session;
    KVAIPlanManager              plans{&session.app};
    kvworldtest::TestFactionType type{"athens"};
    kvworldtest::TestFaction     faction{&type};
    KVAIGoal::TaskForceRef       force;
    KVAIGoalHoldGround*          goal = nullptr;
};

void HoldGroundAssess(benchmark::State& state) {
    const auto points = static_cast<uint32_t>(state.range(0));
    AssessWorld world(points);
    for (auto _ : state) {
        world.goal->SetMode(KVAIGoalHoldGround::kHold);
        world.goal->AssessSituation();
        benchmark::DoNotOptimize(world.goal->GetEnemyThreat());
    }
    state.SetComplexityN(static_cast<int64_t>(points));
}
BENCHMARK(HoldGroundAssess)->Name("aigoals/holdground/assess")->Arg(100)->Arg(1000)->Arg(10000)->Complexity(benchmark::oN);

}  // namespace

