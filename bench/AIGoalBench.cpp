// The combat goal on the synthetic land of the brigade tests, N own brigades against N
// enemies standing on the land (no path region graph: every route answers at once, as
// failed, so a pair is blocked and costs its update only what the goal itself does):
//
// - ai/combat/update/N: one update of the pair scoring (N = 10, 50, 200: 100 to 40,000
//   pairs), the state the goal spends most updates in; each update scores one pair, whatever
//   the number of pairs, so the time stays flat (fitted O(1)). The candidate lists are
//   emptied between rounds, outside the timing.
// - ai/combat/replan/N: a whole re-plan, from the re-plan state back to watching, for N
//   agents against 4 enemies; the counter "updates" is the number of updates it took, which
//   grows with the pairs (fitted against 4 N).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <list>
#include <memory>

#include "game/ai/AITestKinds.h"
#include "game/brigades/BrigadeTickTestSupport.h"
#include "game/session/SyntheticSession.h"
#include "game/world/CmdObjectTestKinds.h"
#include "game/ai/KVAIGoal.h"
#include "game/ai/KVAIGoalCombat.h"
#include "game/ai/KVAIPlanManager.h"
#include "game/ai/KVAIPointOfInterest.h"
#include "game/factions/KVFactionTaskForce.h"

namespace {

// A fight of agents against enemies, each side in a block of rows on the land.
struct Battle {
    Battle(int64_t agents, int64_t enemies) {
        faction.SetIndex(1);
        faction.SetPlanManager(&plans);
        faction.SetAISession(&session.game.GetAISession());
        auto* parent = new kvaitest::KindGoal(&faction, KVAIGoal::kGoalDefend);
        army = faction.MakeTaskForce(L"", 0.0f, 0.0f);
        std::list<KVAIGoalCombat::BrigadeRef> foes;
        for (int64_t i = 0; i < agents; ++i) army->AddBrigade(&Place(i, 2.0f, 1), 0);
        for (int64_t i = 0; i < enemies; ++i) foes.push_back(Place(i, 18.0f, 2).Self());
        army->SetGoal(parent->GetSelf());
        fight = new KVAIGoalCombat(&faction, parent->GetSelf(), army, foes);
    }
    ~Battle() { faction.GetTaskForces().Clear(); }
    kvticktest::TickBrigade& Place(int64_t i, float x0, int32_t side) {
        const float x = x0 + static_cast<float>(i % 12), y = 2.0f + static_cast<float>(i / 12) * 2.0f;
        kvticktest::TickBrigade& brigade = session.AddBrigade(session.troops, RV3Vector(x, y), side);
        brigade.SetMorale(1.0f);
        brigade.SetUnitCount(10);
        return brigade;
    }

    kvsynth::SyntheticSession    session{{.patches = 4, .factions = 3, .playerFaction = 0}};
    KVAIPlanManager              plans{&session.app};
    kvworldtest::TestFactionType type{"athens"};
    kvworldtest::TestFaction     faction{&type};
    KVAIGoal::TaskForceRef       army;
    KVAIGoalCombat*              fight = nullptr;  // the faction's
};

void BM_CombatUpdate(benchmark::State& state) {
    Battle battle(state.range(0), state.range(0));
    KVAIGoalCombat& fight = *battle.fight;
    // Every agent has its record and every pair a route, as the path checks leave them.
    for (const KVAIGoal::POIRef& agent : battle.army->GetAgents(0)) {
        KVAIGoalCombat::AgentData(agent, true);
        for (const KVAIGoal::POIRef& enemy : fight.GetEnemies()) agent->FindRoute(enemy, false)->cost = 5.0f;
    }
    fight.RebuildSweeps();
    fight.SetState(KVAIGoalCombat::kPause);
    fight.Update(0.0f);  // the cursors at their starts, pair scoring next
    for (auto _ : state) {
        fight.Update(0.0f);
        if (fight.GetState() != KVAIGoalCombat::kPairScoring) {
            state.PauseTiming();
            for (KVAIPointOfInterest& poi : fight.GetPOIs()) {
                if (auto* agent = KVAIGoalCombat::AgentData(poi.self, false)) agent->candidates.clear();
                if (auto* enemy = KVAIGoalCombat::EnemyData(poi.self, false)) enemy->candidates.clear();
            }
            fight.SetState(KVAIGoalCombat::kPairScoring);
            state.ResumeTiming();
        }
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_CombatUpdate)
    ->Name("ai/combat/update")
    ->Arg(10)
    ->Arg(50)
    ->Arg(200)
    ->Complexity(benchmark::o1)
    ->Unit(benchmark::kNanosecond);

void BM_CombatReplan(benchmark::State& state) {
    Battle battle(state.range(0), 4);
    KVAIGoalCombat& fight = *battle.fight;
    int64_t updates = 0, rounds = 0;
    for (auto _ : state) {
        fight.ResetState();
        int64_t taken = 0;
        while (taken < 1000000) {
            fight.Update(0.0f);
            ++taken;
            if (fight.GetState() == KVAIGoalCombat::kWatch) break;
        }
        updates += taken;
        ++rounds;
    }
    state.counters["updates"] = benchmark::Counter(static_cast<double>(updates) / static_cast<double>(rounds ? rounds : 1));
    state.SetComplexityN(state.range(0) * 4);
}
BENCHMARK(BM_CombatReplan)
    ->Name("ai/combat/replan")
    ->Arg(10)
    ->Arg(50)
    ->Arg(200)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
