// The brigade's full think under the game's brigade scheduler, over a synthetic session
// (bench/README.md, "bench_brigadethink").
//
// BM_BrigadeUpdate/N: one "brigadeupdate" frame, the scheduler's Update after the game's clock
// moved on one 16.67 ms frame, over N brigades (60 % idle, 30 % marching, 10 % just hit; the first
// 200 with 40 cached units each), each in the bin its own priority picks. The marchers walk under a
// move order with the brigade's own speed, movement target and steps; the others stand. Reported:
// mean and p99 of a frame, thinks and units through the unit pass per second, and how far east the
// marchers went on average while timed.
// BM_EveryFrame/N: the same brigades all drawn, so that every one thinks every frame.
// BM_HelperTick/N: the floor of the helpers the think calls, the loop of bench_brigadehelpers.
// BM_UnitRecordFloor/N: a plain loop over the same cached units' records, reading each position
// and writing the next, as many units a frame as the every-frame unit pass handles.
// BM_ThinkAllocations/kind: heap allocations per think of one brigade in steady state (kind 0
// idle, 1 marching, 2 in contact, 3 marching with units), counted by the replaced global operator new below.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <vector>

#include "BrigadeHelperTick.h"
#include "FrameTimes.h"
#include "game/brigades/FormationTestSupport.h"
#include "game/session/SyntheticSession.h"
#include "game/world/KVObjectScheduler.h"

namespace {

// Counted only while a measurement asks for it, so the library's own allocations stay out.
std::atomic<bool>     g_countAllocations{false};
std::atomic<uint64_t> g_allocations{0};

}  // namespace

// Kept out of line: inlined into its callers, the compiler pairs the malloc with their deletes and
// warns of a mismatch that is not there.
__attribute__((noinline)) void* operator new(std::size_t size) {
    if (g_countAllocations.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
__attribute__((noinline)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete[](void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr float    kFrameMs = 1000.0f / 60.0f;
constexpr uint32_t kCached = 200;
constexpr uint32_t kUnitsPerCached = 40;
constexpr uint32_t kPatches = 8;

uint64_t g_thinks = 0;
uint64_t g_unitsThought = 0;

// The test kind, counting its thinks and the units its unit pass walks.
struct CountedBrigade : kvticktest::TickBrigade {
    CountedBrigade(RV3App* app, KVBrigadeType* type) : KVWorldObject(app), TickBrigade(app, type) {}
    void Think() override {
        ++g_thinks;
        if (AreUnitsCached() && !GetContainer().IsValid()) g_unitsThought += Units().size();
        KVBrigade::Think();
    }
    // The unit upkeep and the defeat are answered by the test kind, which records each call in a
    // list that grows as the thinks go on; these answer without a record, so that the counts of
    // BM_ThinkAllocations are the think's own.
    void UpdateUnitUpkeep(float) override {}
    void OnDefeated(int32_t, const KVCmdObject::Ref&) override {}
};

// A counted brigade that moves as a brigade does: its speed from its type, its movement target
// and its steps on the ground are the brigade's own, in a straight line to its goal.
struct MarchingBrigade : CountedBrigade {
    MarchingBrigade(RV3App* app, KVBrigadeType* type) : KVWorldObject(app), CountedBrigade(app, type) {}
    float GetMoveSpeed() const override { return KVBrigade::GetMoveSpeed(); }
    bool IsRunning() const override { return KVBrigade::IsRunning(); }
    void GetPosition2D(RV3Vector& out) const override { KVBrigade::GetPosition2D(out); }
    void GetDirection(RV3Vector& out) const override { KVBrigade::GetDirection(out); }
    void GetMoveTarget(RV3Vector& out) const override { KVBrigade::GetMoveTarget(out); }
    void GetGroupPosition(RV3Vector& out) const override { KVBrigade::GetGroupPosition(out); }
    RV3Vector GetPosition() const override { return KVBrigade::GetPosition(); }
    int MoveTo(const RV3Vector& point) override { return KVBrigade::MoveTo(point); }
    bool CanMove() const override { return KVBrigade::CanMove(); }
    float GetTurnCost(const RV3Vector& direction) const override { return KVBrigade::GetTurnCost(direction); }
    int32_t GetMoveStyle() const override { return KVBrigade::GetMoveStyle(); }
    void UpdateMoveTarget() override { KVBrigade::UpdateMoveTarget(); }
    KVPathRegion* GetPathRegion() const override { return KVBrigade::GetPathRegion(); }
    void SetPathRegion(KVPathRegion* to) override { KVBrigade::SetPathRegion(to); }
};

// The synthetic session's mix, made of counted brigades: the first 30 % march east, the next 10 %
// were hit just now by the brigade before them, the rest stand; the first 200 have units.
struct Field {
    explicit Field(uint32_t count)
        : session({.patches = kPatches, .cityRows = 4, .factions = 3, .brigades = 0}) {
        kvsynth::SyntheticSession& s = session;
        const float landWidth = s.RegionSide() * static_cast<float>(s.SeaColumn() - 1);
        const float depth = kvsynth::kPatchSide * static_cast<float>(kPatches);
        uint32_t seed = 12345;
        const auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<float>(seed >> 8) / 16777216.0f;
        };
        const uint32_t walking = count * 3 / 10, fighting = count / 10;
        // The path finder is the brigades' way to the ground: without it no step is taken.
        s.game.MakePathRegionGraph();
        // A foot soldier's pace: the marchers stay on their way through every timed frame.
        s.troops.SetConstant(KVBrigadeType::kWalkSpeed, 1.5f);
        s.troops.SetConstant(KVBrigadeType::kRunSpeed, 3.0f);
        for (uint32_t b = 0; b < count; ++b) {
            const RV3Vector at(0.5f + next() * (landWidth - 1.0f), 0.5f + next() * (depth - 1.0f));
            const auto faction = static_cast<int32_t>(b % 3);
            auto& brigade = b < walking ? *new MarchingBrigade(&s.app, &s.troops) : *new CountedBrigade(&s.app, &s.troops);
            brigade.SetOwnFaction(faction);
            brigade.Stand(at, RV3Vector(0.0f, 1.0f));
            brigade.SetRadius(2.0f);
            brigade.region = s.RegionUnder(at);
            brigade.SetPathRegion(brigade.region);
            brigade.nearbyRegions = s.RegionsNear(at, brigade.GetFootprintRadius() + 12.0f);
            brigade.AddCargo(KVCmdObject::kCargoSupplies, 50.0f);
            if (kvsynth::City* home = s.NearestCity(at, faction)) {
                KVCmdObject::Ref ref;
                home->GetTrackedSelf(ref);
                brigade.SetHome(ref);
            }
            // A block 4 wide and 2 deep, a place for each unit, where it stands and where it goes.
            const uint32_t units = b < kCached ? kUnitsPerCached : 20;
            for (int32_t slot : {KVBrigade::FormationSlotCurrent, KVBrigade::FormationSlotLocalTarget}) {
                auto block = std::make_unique<kvformationtest::SizedFormation>(formationType.get(), 4.0f, 2.0f);
                for (uint32_t u = 0; u < units; ++u)
                    block->AddPlace(0.5f * static_cast<float>(u % 8) - 1.75f, -0.5f * static_cast<float>(u / 8));
                brigade.GetGroupLinks().SetFormation(slot, std::move(block));
            }
            if (b < walking) {
                // Marching east under a move order, as a player's order sends it.
                auto order = std::make_unique<KVEntityCommand>(&moveType);
                order->SetTarget(KVTarget(RV3Vector(landWidth, at.y)));
                brigade.SetPendingCommand(order.release());
                brigade.UpdateSpeeds();
            }
            else if (b < walking + fighting && b > 0) {
                brigade.SetCombatTimer(1, 0.05f);
                brigade.AddAttacker(*brigades.back(), s.game.GetGameDay());
            }
            if (b < kCached)
                for (uint32_t u = 0; u < kUnitsPerCached; ++u) {
                    KVEntityUnit& unit = brigade.AddCachedUnit(std::make_unique<KVEntityUnit>(&s.app));
                    unit.position = RV3Vector(at.x + 0.1f * static_cast<float>(u % 8), at.y + 0.1f * static_cast<float>(u / 8));
                    unit.targets.formationIndex = static_cast<int32_t>(u);
                }
            brigade.SetUnitCount(units);
            brigades.push_back(&brigade);
            s.brigades.push_back(&brigade);
        }
        for (CountedBrigade* brigade : brigades) {
            brigade->StampTime();
            brigade->UpdateSchedulerPriority();
        }
    }
    void DrawAll() {
        for (CountedBrigade* brigade : brigades) {
            brigade->SetDrawState(2);
            brigade->UpdateSchedulerPriority();
        }
    }
    // The marchers' mean position east, which shows that they do walk.
    float MarchersEast() const {
        float sum = 0.0f;
        uint32_t marchers = 0;
        for (CountedBrigade* brigade : brigades)
            if (dynamic_cast<MarchingBrigade*>(brigade)) {
                RV3Vector at;
                brigade->GetPosition2D(at);
                sum += at.x;
                ++marchers;
            }
        return marchers ? sum / static_cast<float>(marchers) : 0.0f;
    }
    // A frame of the game's world step with its clock and the brigade scheduler's bins, the
    // rest of the world held still.
    void Frame() { session.game.StepWorld({.realMs = kFrameMs, .phases = KVFrameStep::kClock | KVFrameStep::kBrigades}); }

    // Both outlive the brigades' orders and formations.
    kvworldtest::TestCommandType moveType{KVEntityCommandType::kMove, "move"};
    std::unique_ptr<KVEntityFormationType> formationType = kvformationtest::MakeType<KVEntityFormationType>();
    kvsynth::SyntheticSession    session;
    std::vector<CountedBrigade*> brigades;
};

// Frames timed one by one: warm-up frames first, so that every bin has run a pass.
void RunFrames(benchmark::State& state, Field& field) {
    for (int i = 0; i < 120; ++i) field.Frame();
    g_thinks = g_unitsThought = 0;
    const float eastBefore = field.MarchersEast();
    const benchframes::FrameSummary timed = benchframes::TimeFrames(state, true, [&] { field.Frame(); });
    const double total = timed.totalSeconds;
    const auto n = timed.frames;
    state.counters["max_ms"] = timed.maxMs;
    state.counters["marched"] = field.MarchersEast() - eastBefore;
    state.counters["thinks/s"] = static_cast<double>(g_thinks) / total;
    state.counters["thinks/frame"] = static_cast<double>(g_thinks) / static_cast<double>(n);
    state.counters["units/s"] = static_cast<double>(g_unitsThought) / total;
    state.counters["ns/think"] = total * 1e9 / static_cast<double>(std::max<uint64_t>(1, g_thinks));
}

void BM_BrigadeUpdate(benchmark::State& state) {
    Field field(static_cast<uint32_t>(state.range(0)));
    RunFrames(state, field);
}
BENCHMARK(BM_BrigadeUpdate)->Arg(500)->Arg(1000)->Arg(2000)->Iterations(1200)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_EveryFrame(benchmark::State& state) {
    Field field(static_cast<uint32_t>(state.range(0)));
    field.DrawAll();
    RunFrames(state, field);
}
BENCHMARK(BM_EveryFrame)->Arg(500)->Arg(1000)->Arg(2000)->Iterations(300)->UseManualTime()->Unit(benchmark::kMillisecond);

// The helper tick of bench_brigadehelpers over the same brigades.
void BM_HelperTick(benchmark::State& state) {
    Field field(static_cast<uint32_t>(state.range(0)));
    kvsynth::SyntheticSession& session = field.session;
    session.game.GetFactionRelation(0, 1).status = KVEntityFaction::FactionRelation::Status::Truce;
    uint32_t tick = 0;
    for (auto _ : state) {
        session.game.StepWorld(KVFrameStep::ClockOnly(kFrameMs));
        benchhelpers::RunHelperTick(field.brigades, tick);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(field.brigades.size()));
}
BENCHMARK(BM_HelperTick)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

// Every cached unit's record: its position read and the next one written, no decisions.
void BM_UnitRecordFloor(benchmark::State& state) {
    Field field(static_cast<uint32_t>(state.range(0)));
    std::vector<KVEntityUnit*> units;
    for (CountedBrigade* brigade : field.brigades)
        for (auto& entry : brigade->Units())
            if (KVEntityUnit* unit = entry.unit.Get()) units.push_back(unit);
    float step = 0.001f;
    for (auto _ : state) {
        for (CountedBrigade* brigade : field.brigades)
            for (auto& entry : brigade->Units()) {
                KVEntityUnit* unit = entry.unit.Get();
                const RV3Vector at = unit->position;
                unit->position = RV3Vector(at.x + step, at.y);
            }
        step = -step;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(units.size()));
    state.counters["units"] = static_cast<double>(units.size());
}
BENCHMARK(BM_UnitRecordFloor)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMicrosecond);

// Allocations per think of one brigade of the kind, after the whole field ran a second of frames.
void BM_ThinkAllocations(benchmark::State& state) {
    Field field(1000);
    for (int i = 0; i < 60; ++i) field.Frame();
    // 0: idle (past the walking and fighting brigades, without units); 1: marching; 2: in contact;
    // 3: marching with 40 cached units.
    const uint32_t pick[] = {900, 250, 350, 100};
    CountedBrigade& brigade = *field.brigades[pick[state.range(0)]];
    const auto thinkOnce = [&] {
        field.session.game.StepWorld(KVFrameStep::ClockOnly(kFrameMs));
        brigade.Think();
        brigade.StampTime();
    };
    for (int i = 0; i < 60; ++i) thinkOnce();
    uint64_t thinks = 0;
    g_allocations = 0;
    for (auto _ : state) {
        g_countAllocations = true;
        thinkOnce();
        g_countAllocations = false;
        ++thinks;
    }
    state.counters["allocs/think"] = static_cast<double>(g_allocations.load()) / static_cast<double>(thinks);
}
BENCHMARK(BM_ThinkAllocations)->DenseRange(0, 3)->Iterations(2000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
