// A battle around a city: the brigade's full think with supply sharing, flanking and the enemy
// watch (bench/README.md, "bench_battle").
//
// BM_BattleFrame/N: one "brigadeupdate" frame (the game's clock moved on 16.67 ms, then the
// brigade scheduler's Update) over two armies of N/2 brigades of 24 cached units each, every
// brigade drawn so that it thinks every frame. The armies stand in facing lines around a city of
// the synthetic session, each brigade within reach of the enemy brigade across and of its own
// neighbours, the front units of each side striking the front units across, cargo piles between
// the lines, each brigade ordered to attack the one across. Reported: mean and p99 of a frame, and
// the share of the frame that the brigades' supply sharing, flanking, enemy watch and order
// handlers take, each timed as a pass over every brigade.
// BM_SharedSuppliers/K: one brigade's UpdateSharedSuppliers among K objects on the two patches it
// observes (a quarter each: friendly brigades that share, friendly carts, enemy brigades, cargo
// piles in reach). Floors: BM_SquaredDistanceFloor/K scans the same K positions as a structure
// of arrays for those in reach; BM_GridQueryFloor/K asks a uniform grid of them for the cells
// around the brigade.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <vector>

#include "FrameTimes.h"
#include "game/brigades/FormationTestSupport.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/session/SyntheticSession.h"
#include "game/world/KVEntityCargoPile.h"
#include "game/world/KVObjectScheduler.h"
#include "game/world/KVTarget.h"
#include "game/world/KVTuning.h"
#include "game/world/KVWorldPatch.h"

namespace {

constexpr float    kFrameMs = 1000.0f / 60.0f;
constexpr uint32_t kUnitsPerBrigade = 24;
constexpr uint32_t kPatches = 16;

// The test kind of the brigade benches, with the upkeep and the orders the brigade's own.
struct BattleBrigade : kvticktest::TickBrigade {
    BattleBrigade(RV3App* app, KVBrigadeType* type) : KVWorldObject(app), TickBrigade(app, type) {}
    void UpdateUnitUpkeep(float days) override { KVBrigade::UpdateUnitUpkeep(days); }
    int32_t ExecuteCommand(KVEntityCommand*) override { return 1; }
    float GetFlankingValue() const override { return KVBrigade::GetFlankingValue(); }
};

// The order each brigade holds: attack, to be carried out from one unit away.
struct AttackOrder : kvworldtest::TestCommandType {
    AttackOrder() : TestCommandType(KVEntityCommandType::kAttack, "attack") { m_minTargetDistance = 1.0f; }
};

// The two armies around the city at the middle of the map.
struct Battle {
    explicit Battle(uint32_t count)
        : session({.patches = kPatches, .cityRows = 3, .factions = 2, .brigades = 0}) {
        kvsynth::SyntheticSession& s = session;
        s.game.MakePathRegionGraph();
        KVTuning tuning = s.game.GetTuning();
        tuning.brigadeTransferRate = 50.0f;
        tuning.unitSupplyConsumption = 0.5f;
        s.game.SetTuning(tuning);
        s.troops.SetConstant(KVBrigadeType::kWalkSpeed, 1.5f);
        s.troops.SetConstant(KVBrigadeType::kRunSpeed, 3.0f);
        s.troops.SetConstant(KVBrigadeType::kViewRange, 6.0f);
        s.troops.SetConstant(KVBrigadeType::kCargoCapacityPerUnit, 5.0f);
        s.game.GetCargoPileIndex().Rebuild();

        const RV3Vector centre = s.cities.empty() ? RV3Vector(40.0f, 90.0f) : s.cities[s.cities.size() / 2]->at;
        // Pairs of facing lines, 3 apart across, brigades 4.5 apart along; pairs of lines 9 apart,
        // alternately above and below the city.
        const uint32_t perArmy = count / 2;
        const uint32_t perLine = 24;
        for (uint32_t i = 0; i < perArmy; ++i) {
            const uint32_t line = i / perLine, place = i % perLine;
            const float side = (line % 2 == 0) ? 1.0f : -1.0f;
            const float y = centre.y + side * (8.0f + 9.0f * static_cast<float>(line / 2));
            const float x = centre.x + 4.5f * (static_cast<float>(place) - 0.5f * static_cast<float>(perLine - 1));
            BattleBrigade& own = Add(RV3Vector(x, y), 0);
            BattleBrigade& enemy = Add(RV3Vector(x, y + 3.0f * side), 1);
            Engage(own, enemy);
            foes.emplace_back(&own, &enemy);
            if (i % 8 == 0) AddPile(RV3Vector(x + 2.0f, y + 1.5f * side));
        }
        for (BattleBrigade* brigade : brigades) {
            brigade->StampTime();
            brigade->SetDrawState(2);
            brigade->UpdateSchedulerPriority();
        }
    }

    BattleBrigade& Add(const RV3Vector& at, int32_t faction) {
        kvsynth::SyntheticSession& s = session;
        auto& brigade = *new BattleBrigade(&s.app, &s.troops);
        brigade.SetOwnFaction(faction);
        brigade.Stand(at, RV3Vector(0.0f, faction == 0 ? 1.0f : -1.0f));
        brigade.SetRadius(2.0f);
        brigade.formation = {RV3Vector(at.x - 2, at.y - 1), RV3Vector(at.x + 2, at.y - 1), RV3Vector(at.x + 2, at.y + 1),
                             RV3Vector(at.x - 2, at.y + 1)};
        brigade.region = s.RegionUnder(at);
        brigade.SetPathRegion(brigade.region);
        brigade.nearbyRegions = s.RegionsNear(at, brigade.GetFootprintRadius() + 12.0f);
        brigade.AddCargo(KVCmdObject::kCargoSupplies, 60.0f);
        if (kvsynth::City* home = s.NearestCity(at, faction)) {
            KVCmdObject::Ref ref;
            home->GetTrackedSelf(ref);
            brigade.SetHome(ref);
        }
        for (int32_t slot : {KVBrigade::FormationSlotCurrent, KVBrigade::FormationSlotLocalTarget}) {
            auto block = std::make_unique<kvformationtest::SizedFormation>(formationType.get(), 4.0f, 2.0f);
            for (uint32_t u = 0; u < kUnitsPerBrigade; ++u)
                block->AddPlace(0.5f * static_cast<float>(u % 8) - 1.75f, -0.5f * static_cast<float>(u / 8));
            brigade.GetGroupLinks().SetFormation(slot, std::move(block));
        }
        for (uint32_t u = 0; u < kUnitsPerBrigade; ++u) {
            KVEntityUnit& unit = brigade.AddCachedUnit(std::make_unique<KVEntityUnit>(&s.app));
            unit.position = RV3Vector(at.x - 1.75f + 0.5f * static_cast<float>(u % 8), at.y - 0.5f * static_cast<float>(u / 8));
            unit.targets.formationIndex = static_cast<int32_t>(u);
        }
        brigade.SetUnitCount(kUnitsPerBrigade);
        brigade.UpdateSightPatches(at.x, at.y, false);
        brigades.push_back(&brigade);
        s.brigades.push_back(&brigade);
        return brigade;
    }
    // The front eight units of each strike the front eight of the other.
    static void Engage(BattleBrigade& a, BattleBrigade& b) {
        auto strike = [](BattleBrigade& from, BattleBrigade& to) {
            auto attacker = from.Units().begin();
            auto victim = to.Units().begin();
            for (int k = 0; k < 8; ++k, ++attacker, ++victim) {
                KVEntityUnit* hitting = attacker->unit.Get();
                KVEntityUnit* struck = victim->unit.Get();
                hitting->combatTarget.unit = struck->TrackSelf();
                hitting->combatTarget.distance = 1.0f;
                struck->combatTarget.attackers.push_back(hitting->TrackSelf());
            }
        };
        strike(a, b);
        strike(b, a);
        a.AddAttacker(b, 0.0f);
        b.AddAttacker(a, 0.0f);
    }
    // Every brigade ordered to attack the one across; an order still held is replaced.
    void GiveOrders() {
        const auto order = [this](BattleBrigade& from, BattleBrigade& to) {
            KVCmdObject::Ref target;
            to.GetTrackedSelf(target);
            auto* command = new KVEntityCommand(&attackOrder);
            command->SetTarget(KVTarget(target));
            from.SetPendingCommand(command);
        };
        for (auto [own, enemy] : foes) {
            order(*own, *enemy);
            order(*enemy, *own);
        }
    }
    uint32_t CountOrders() const {
        uint32_t held = 0;
        for (const BattleBrigade* brigade : brigades) held += brigade->GetPendingCommand() != nullptr;
        return held;
    }
    void AddPile(const RV3Vector& at) {
        auto* pile = new KVEntityCargoPile(&pileType, &session.app);
        pile->SetPlacement(at, 0.0f);
        pile->SetAmount(40.0f);
        pile->AllocateID(KVWorldObject::kTransientIdAndMask, KVWorldObject::kTransientIdOrMask);
        session.game.GetCargoPileIndex().Insert(pile, true);
    }
    // A frame of the game's world step with its clock and the brigade scheduler's bins, the
    // rest of the world held still.
    void Frame() { session.game.StepWorld({.realMs = kFrameMs, .phases = KVFrameStep::kClock | KVFrameStep::kBrigades}); }
    // One pass of a section over every brigade, as the think would run it a frame later.
    template <class Section>
    double TimePass(Section section, int repetitions, bool freshOrders = false) {
        double total = 0.0;
        for (int r = 0; r < repetitions; ++r) {
            session.game.StepWorld(KVFrameStep::ClockOnly(kFrameMs));
            if (freshOrders) GiveOrders();
            const auto start = std::chrono::steady_clock::now();
            for (BattleBrigade* brigade : brigades) section(*brigade);
            total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            for (BattleBrigade* brigade : brigades) brigade->StampTime();
        }
        return total / repetitions;
    }

    // These outlive the brigades' formations and the piles.
    std::unique_ptr<KVEntityFormationType> formationType = kvformationtest::MakeType<KVEntityFormationType>();
    kvworldtest::TestPileType    pileType;
    AttackOrder                  attackOrder;
    kvsynth::SyntheticSession    session;
    std::vector<BattleBrigade*>  brigades;
    std::vector<std::pair<BattleBrigade*, BattleBrigade*>> foes;
};

void BM_BattleFrame(benchmark::State& state) {
    Battle battle(static_cast<uint32_t>(state.range(0)));
    battle.GiveOrders();
    for (int i = 0; i < 30; ++i) battle.Frame();
    const double mean = benchframes::TimeFrames(state, true, [&] { battle.Frame(); }).meanMs / 1000.0;
    state.counters["orders_held"] = battle.CountOrders();
    // The handlers over freshly given orders, as the first think after the player's order runs them.
    const double orders = battle.TimePass([](BattleBrigade& b) { b.UpdateOrders(); }, 20, true);
    const double sharing = battle.TimePass([](BattleBrigade& b) { b.UpdateSharedSuppliers(); }, 20);
    const double flanking = battle.TimePass([](BattleBrigade& b) { b.UpdateFlanking(); }, 20);
    const double enemy = battle.TimePass([](BattleBrigade& b) { b.UpdateEnemy(); }, 20);
    state.counters["sharing_%"] = 100.0 * sharing / mean;
    state.counters["flanking_%"] = 100.0 * flanking / mean;
    state.counters["enemy_%"] = 100.0 * enemy / mean;
    state.counters["orders_%"] = 100.0 * orders / mean;
    uint32_t flanked = 0;
    for (BattleBrigade* brigade : battle.brigades) flanked += brigade->KVBrigade::GetFlankingValue() > 0.0f;
    state.counters["flanked"] = flanked;
}
BENCHMARK(BM_BattleFrame)->Arg(200)->Arg(1000)->Iterations(300)->UseManualTime()->Unit(benchmark::kMillisecond);

// One brigade among K objects on its two patches.
struct Crowd {
    explicit Crowd(uint32_t count) : session({.patches = 2, .cityRows = 1, .factions = 2, .brigades = 0}) {
        kvsynth::SyntheticSession& s = session;
        KVTuning tuning = s.game.GetTuning();
        tuning.brigadeTransferRate = 50.0f;
        s.game.SetTuning(tuning);
        s.troops.SetConstant(KVBrigadeType::kCargoCapacityPerUnit, 5.0f);
        s.game.GetCargoPileIndex().Rebuild();
        self = &Make(s.troops, RV3Vector(10.0f, 10.0f), 0);
        uint32_t seed = 7;
        const auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
        };
        for (uint32_t i = 0; i < count; ++i) {
            const RV3Vector at(10.0f + 5.0f * next(), 10.0f + 5.0f * next());
            positions.push_back(at);
            switch (i % 4) {
            case 0: Make(s.troops, at, 0); break;
            case 1: Make(carts, at, 0); break;
            case 2: Make(s.troops, at, 1); break;
            default: {
                auto* pile = new KVEntityCargoPile(&pileType, &s.app);
                pile->SetPlacement(at, 0.0f);
                pile->SetAmount(1e6f);
                pile->AllocateID(KVWorldObject::kTransientIdAndMask, KVWorldObject::kTransientIdOrMask);
                s.game.GetCargoPileIndex().Insert(pile, true);
            }
            }
        }
    }
    ~Crowd() {
        for (auto& patch : patches) patch.reset();
    }
    kvticktest::TickBrigade& Make(KVBrigadeType& type, const RV3Vector& at, int32_t faction) {
        auto& brigade = *new BattleBrigade(&session.app, &type);
        brigade.SetOwnFaction(faction);
        brigade.Stand(at, RV3Vector(0.0f, 1.0f));
        brigade.SetRadius(2.0f);
        brigade.formation = {RV3Vector(at.x - 2, at.y - 1), RV3Vector(at.x + 2, at.y - 1), RV3Vector(at.x + 2, at.y + 1),
                             RV3Vector(at.x - 2, at.y + 1)};
        brigade.SetUnitCount(kUnitsPerBrigade);
        brigade.AddCargo(KVCmdObject::kCargoSupplies, 60.0f);
        for (auto& patch : patches) patch->AddObserver(&brigade);
        return brigade;
    }
    kvworldtest::TestPileType pileType;
    kvticktest::TickBrigadeType carts{KVBrigadeType::Subclass::Worker};
    kvsynth::SyntheticSession session;
    std::array<std::unique_ptr<KVWorldPatch>, 2> patches{std::make_unique<KVWorldPatch>(nullptr),
                                                         std::make_unique<KVWorldPatch>(nullptr)};
    kvticktest::TickBrigade* self = nullptr;
    std::vector<RV3Vector>   positions;
};

void BM_SharedSuppliers(benchmark::State& state) {
    Crowd crowd(static_cast<uint32_t>(state.range(0)));
    crowd.session.game.StepWorld(KVFrameStep::ClockOnly(kFrameMs));
    for (auto _ : state) {
        crowd.self->UpdateSharedSuppliers();
        benchmark::ClobberMemory();
    }
    state.counters["objects"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_SharedSuppliers)->Arg(8)->Arg(32)->Arg(128)->Unit(benchmark::kMicrosecond);

// The same positions as two arrays, scanned for those within reach of the brigade.
void BM_SquaredDistanceFloor(benchmark::State& state) {
    Crowd crowd(static_cast<uint32_t>(state.range(0)));
    std::vector<float> xs, ys;
    for (const RV3Vector& p : crowd.positions) {
        xs.push_back(p.x);
        ys.push_back(p.y);
    }
    const float cx = 10.0f, cy = 10.0f, reach = 6.0f * 6.0f;
    for (auto _ : state) {
        uint32_t within = 0;
        for (size_t i = 0; i < xs.size(); ++i) {
            const float dx = xs[i] - cx, dy = ys[i] - cy;
            within += dx * dx + dy * dy < reach;
        }
        benchmark::DoNotOptimize(within);
    }
}
BENCHMARK(BM_SquaredDistanceFloor)->Arg(8)->Arg(32)->Arg(128)->Unit(benchmark::kMicrosecond);

// A uniform grid of 4-wide cells over the same positions, asked for the 3 x 3 cells around the brigade.
void BM_GridQueryFloor(benchmark::State& state) {
    Crowd crowd(static_cast<uint32_t>(state.range(0)));
    constexpr float cell = 4.0f;
    std::unordered_map<int64_t, std::vector<uint32_t>> grid;
    const auto key = [](int32_t i, int32_t j) { return (static_cast<int64_t>(i) << 32) ^ static_cast<uint32_t>(j); };
    for (uint32_t k = 0; k < crowd.positions.size(); ++k)
        grid[key(static_cast<int32_t>(std::floor(crowd.positions[k].x / cell)),
                 static_cast<int32_t>(std::floor(crowd.positions[k].y / cell)))]
            .push_back(k);
    const int32_t ci = static_cast<int32_t>(10.0f / cell), cj = ci;
    for (auto _ : state) {
        uint32_t found = 0;
        for (int32_t i = ci - 1; i <= ci + 1; ++i)
            for (int32_t j = cj - 1; j <= cj + 1; ++j)
                if (auto it = grid.find(key(i, j)); it != grid.end()) found += static_cast<uint32_t>(it->second.size());
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_GridQueryFloor)->Arg(8)->Arg(32)->Arg(128)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
