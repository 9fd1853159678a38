// The alert lights' frame: 1,000 brigades spread over 20 map regions (a world patch each) raise
// their lights every tick, as the game's objects do while their condition holds (500 of the
// player's, hungry and under attack, raise the supply and the attack light; 500 enemies in sight
// raise the enemy light), then KVAlertManager::Update walks every record with its light's test.
// The records stand from an earlier frame, so each raise is the repeated raise of a pending
// alert. The floor walks 1,000 map entries with one test each.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "game/hud/KVAlertManager.h"
#include "game/map/KVMapRegion.h"
#include "game/scenes/KVEntityGameScene.h"
#include "game/session/KVGame.h"
#include "game/world/KVWorldPatch.h"
#include "game/world/KVWorldPatchType.h"
#include "game/session/TestSession.h"
#include "game/world/CmdObjectTestKinds.h"

namespace {

constexpr int kBrigades = 1000, kRegions = 20;
constexpr int32_t kPlayer = 1, kEnemy = 2;

struct BenchBrigade : kvworldtest::TestBrigade {
    BenchBrigade(RV3App* app, KVBrigadeType* type, KVWorldPatch* patch, RV3Vector point)
        : KVWorldObject(app), kvworldtest::TestBrigade(app, type) {
        m_worldPatch = patch;
        at = point;
    }
    bool IsInCombat(float) const override { return true; }
};

struct BenchScene : KVEntityGameScene {
    explicit BenchScene(KVGame* game) : KVEntityGameScene(nullptr, game) {}
};

class AlertWorld {
public:
    AlertWorld() {
        for (int r = 0; r < kRegions; ++r) {
            auto region = std::make_unique<KVMapRegion>();
            region->m_id = r + 1;
            KVMapRegion& added = game.GetRegionIndex().AddMapRegion(std::move(region));
            patches.push_back(std::make_unique<KVWorldPatch>(&patchType));
            patches.back()->mapRegion = &added;
        }
        scene = std::make_unique<BenchScene>(&game);
        alerts = &scene->GetAlertManager();
        for (int i = 0; i < kBrigades; ++i) {
            const int region = i % kRegions;
            auto* brigade = new BenchBrigade(&session, troops.get(), patches[region].get(),
                                             RV3Vector(11.52f * static_cast<float>(region) + static_cast<float>(i % 7),
                                                       static_cast<float>(i % 11)));
            const bool own = i % 2 == 0;
            brigade->SetOwnFaction(own ? kPlayer : kEnemy);
            brigade->SetFogFlags(false, true);
            brigade->SetSupplies(0.0f);
            world.Add(brigade, static_cast<uint32_t>(i + 1));
            objects.push_back(brigade);
        }
        Tick();  // the records stand from here on
    }
    ~AlertWorld() { scene.reset(); }

    // One tick of raises and one frame of the manager.
    void Tick() {
        Raises();
        alerts->Update();
    }
    void Raises() {
        for (KVCmdObject* object : objects) {
            if (object->GetOwnFactionIndex() == kPlayer) {
                alerts->AlertBuilding(*object);
                alerts->AlertUnitAttacked(*object);
            } else {
                alerts->AlertUnitVisible(*object);
            }
        }
    }
    std::size_t Records() const {
        std::size_t n = 0;
        for (uint32_t light = 0; light < KVAlertManager::kLightCount; ++light) n += alerts->GetAlerts(light).size();
        return n;
    }

private:
    kvtest::TestSession session{{.factions = {"neutral", "athens", "sparta"}, .playerFaction = kPlayer}};
    KVGame&             game = *session.game;
    KVWorldPatchType    patchType{nullptr, nullptr};
    std::vector<std::unique_ptr<KVWorldPatch>> patches;
    std::unique_ptr<KVBrigadeType> troops = kvworldtest::BrigadeTypeOf(KVBrigadeType::Subclass::None, 1.0f);
    kvworldtest::TestWorld       world{game};
    std::vector<KVCmdObject*>    objects;
    std::unique_ptr<BenchScene>  scene;

public:
    KVAlertManager* alerts = nullptr;
};

void AlertsFrame(benchmark::State& state) {
    AlertWorld world;
    for (auto _ : state) world.Tick();
    if (world.Records() != 1500) state.SkipWithError("the records did not stand");
    state.counters["records"] = static_cast<double>(world.Records());
}
BENCHMARK(AlertsFrame)->Unit(benchmark::kMicrosecond);

// The two halves of the frame alone: the tick's 1,500 raises, and the manager's pass.
void AlertsRaisesOnly(benchmark::State& state) {
    AlertWorld world;
    for (auto _ : state) world.Raises();
}
BENCHMARK(AlertsRaisesOnly)->Unit(benchmark::kMicrosecond);

void AlertsUpdateOnly(benchmark::State& state) {
    AlertWorld world;
    for (auto _ : state) world.alerts->Update();
    if (world.Records() != 1500) state.SkipWithError("the records did not stand");
}
BENCHMARK(AlertsUpdateOnly)->Unit(benchmark::kMicrosecond);

struct FloorRecord {
    float   lastRaisedDay = 0.0f;
    int32_t level = 0;
};

void MapWalkFloor(benchmark::State& state) {
    std::map<uint32_t, FloorRecord> records;
    for (uint32_t id = 1; id <= kBrigades; ++id) records[id] = {static_cast<float>(id % 5), static_cast<int32_t>(id % 4)};
    float day = 10.0f;
    for (auto _ : state) {
        int kept = 0;
        for (const auto& [id, record] : records) kept += day - record.lastRaisedDay > 6.0f ? 0 : 1;
        benchmark::DoNotOptimize(kept);
        benchmark::DoNotOptimize(day);
    }
}
BENCHMARK(MapWalkFloor)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
