// Walled cities thinking (bench/README.md, "bench_cities").
//
// C = 50 or 200 plain cities on a lattice 48 apart over 64 x 64 world patches with one land region
// (the unit benchmark's field and foot soldiers): each a hexagon of radius 5 with whole walls,
// a turret on each of its 6 towers (the game's turret kind, range 5) and 8 building parts; a
// garrison brigade of 20 inside, supplied, at war with faction 2.
//   cities/rest/C      one "citythink" frame, every city's think after a 60 Hz frame of the game
//                      clock, nobody near.
//   cities/besieged/C  the same with half the cities ringed by 10 brigades of 10 spearmen each,
//                      2 to 4 beyond the walls, inside the turrets' reach.
// Counters: the mean and p99 of the frames (ms) and turret shots per second of game time.
//   floor/arithmetic   the supply, upkeep and recruit arithmetic of the city's tick over a plain
//                      array of 200 city records.
//   floor/turretscan   each turret's target choice (nearest three quarters of the range inside
//                      the arc) over a structure-of-arrays scan of every besieging unit's position.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "FrameTimes.h"
#include "game/cities/KVCity.h"
#include "game/cities/KVEntityBuildingType.h"
#include "game/cities/KVEntityTurret.h"
#include "game/cities/KVEntityTurretType.h"
#include "game/cities/PlainBuilding.h"
#include "game/units/UnitBattlefield.h"
#include "game/world/KVEntityDustParticles.h"
#include "rv3/entities/RV3EntityTypePrototype.h"
#include "game/world/KVTuning.h"
#include "game/world/KVWorldLists.h"
#include "platform/CrtRand.h"
#include "rv3/core/RV3Profiler.h"

namespace {

using namespace kvbattletest;

constexpr uint32_t kTurretsPerCity = 6;
constexpr uint32_t kPartsPerCity = 8;
constexpr uint32_t kBesiegers = 10;
constexpr uint32_t kBesiegerUnits = 10;
constexpr float    kSpacing = 48.0f;
constexpr float    kWallRadius = 5.0f;
constexpr float    kRange = 5.0f;
constexpr float    kFrameMs = 1000.0f / 60.0f;
constexpr float    kPi = std::numbers::pi_v<float>;

// The wall loft (the test wall renamed as the cities name it), towers, gate, dust and turret.
std::string WallMarkup() {
    std::ifstream wall(std::string(KESTRION_TEST_DATA_DIR) + "/loft/wall.xnt", std::ios::binary);
    std::string   loft((std::istreambuf_iterator<char>(wall)), std::istreambuf_iterator<char>());
    loft.replace(loft.find("<type>wall</type>"), 17, "<type>WallWhiteTall</type>");
    return loft.substr(loft.find("<entity>")) +
           "<entity><class>objectmesh</class><type>WallTower02</type></entity>"
           "<entity><class>objectmesh</class><type>Gate01</type></entity>"
           "<entity><class>dustparticles</class><type>dustparticles</type><maxparticles>10</maxparticles></entity>";
}

std::string TurretMarkup() {
    return "<entity><class>missile</class><type>stone</type></entity>"
           "<entity><class>turret</class><type>smalltowerturret</type>"
           "<missileent type=\"stringlist\">missile, stone</missileent>"
           "<basemeshent type=\"stringlist\">objectmesh, soldierlod</basemeshent>"
           "<bowmeshent type=\"stringlist\">objectmesh, soldierlod</bowmeshent>"
           "<skeletonent type=\"stringlist\">skeleton, soldierbones</skeletonent></entity>";
}

struct PartType : KVEntityBuildingType {
    PartType() : KVEntityBuildingType(nullptr, nullptr) {
        m_stages.push_back(std::make_unique<KVBuildingStage>());
        SetKey("building", "house");
    }
    std::unique_ptr<RV3EntityBase> CreateInstance() override { return nullptr; }
};

// The field's entity types belong to an application of their own: the city's turrets are made
// again for the game's application, as the game's one application makes them.
struct BenchCity : KVCity {
    explicit BenchCity(RV3App* app) : KVWorldObject(app), KVCity(app) {}
    void MakeTurrets(KVEntityTurretType* type) {
        KVWorldContext* world = GetWorld();
        KVCmdObject::Ref self;
        GetTrackedSelf(self);
        for (std::size_t i = 0; i < m_turrets.size(); ++i) {
            if (m_turrets[i].IsValid()) world->Lists().RemoveTurret(m_turrets[i]);
            type->AddInstance();
            m_turrets[i] = world->Lists().AddTurret(std::make_unique<KVEntityTurret>(GetApp(), type));
            const gfx9::D3DXMATRIX& tower = m_towerTransforms[i];
            m_turrets[i]->Init(self, RV3Vector(tower(3, 2), tower(3, 0)), 0.0f, m_towerArcs[i], m_gateDirections[i]);
        }
    }
};

struct Siege {
    Siege(uint32_t cities, bool besieged) : soldiers(0.0f, 0.0f, 0.0f), field(64, 64) {
        plat::crt::srand(7);
        field.entities.RegisterClass(&RV3EntityTypePrototypeOf<KVEntityDustParticlesType>::Instance(), "dustparticles");
        EXPECT_EQ(field.Load(WallMarkup() + TurretMarkup()), "");
        turretType = static_cast<KVEntityTurretType*>(
            field.entities.FindEntityType("turret", "smalltowerturret", KVEntityTurretType::kClassId));
        field.grid.host.app.SetEntityManager(&field.entities);
        KVGame& game = field.grid.game;
        game.SetGamePhase(KVGame::GamePhase::Game);
        game.GetFactionRelation(2, 1).status = KVEntityFaction::FactionRelation::Status::Hostile;
        KVTuning tuning = game.GetTuning();
        tuning.cityCatapultRange = kRange;
        tuning.catapultUnitDamage = 0.0001f;  // nobody falls while measured
        tuning.cityGarrisonSize = 2.0f;
        tuning.unitSupplyConsumption = 0.01f;
        tuning.firingRatePerCityGarrisonUnit = 40.0f;
        tuning.wallDefenseVal = 10.0f;
        tuning.cityViewRange = 30.0f;
        game.SetTuning(tuning);

        uint32_t side = 1;
        while (side * side < cities) ++side;
        for (uint32_t c = 0; c < cities; ++c) {
            const RV3Vector at(40.0f + kSpacing * static_cast<float>(c % side),
                               40.0f + kSpacing * static_cast<float>(c / side));
            const uint32_t id = 0x100u + c;
            auto* city = new BenchCity(field.grid.app);
            field.world.Add(city, id);
            city->SetListRef(field.world.Ref(id));
            city->SetOwnFaction(1);
            city->SetPosition(at);
            std::vector<KVCity::OutlinePoint> ring;
            for (uint32_t k = 0; k < kTurretsPerCity; ++k) {
                const float angle = 2.0f * kPi * static_cast<float>(k) / kTurretsPerCity;
                ring.push_back({kWallRadius * std::cos(angle), kWallRadius * std::sin(angle), 0.0f, false});
            }
            city->SetOutline(ring);
            city->ComputeRadius();
            city->SetNativePopulation(20.0f);
            city->SetMaxPopulation(40);
            city->SetSupplies(5000.0f);
            city->SetWalls(1.0f);
            city->CacheEntrances();
            for (uint32_t p = 0; p < kPartsPerCity; ++p) {
                const uint32_t partId = 0x2000u + c * kPartsPerCity + p;  // below the IDs units take
                auto* part = new PlainBuilding(field.grid.app, &partType);
                field.world.Add(part, partId);
                part->SetOwnFaction(1);
                part->SetContainerRef(field.world.Ref(id));
                part->SetPlacement(at.x + 2.0f * std::cos(static_cast<float>(p)), at.y + 2.0f * std::sin(static_cast<float>(p)),
                                   0.0f, 0.0f);
                city->AddBuildingPart(*part, KVCity::BuildingRef(field.world.Ref(partId)));
            }
            // The garrison: a brigade of the city's side inside it (the siege step counts it).
            SoldierField::Side& garrison = field.AddBrigade(1, soldiers, "spearman", 20, 5, at, RV3Vector(1.0f, 0.0f));
            KVCmdObject::Ref inside;
            garrison.brigade->GetTrackedSelf(inside);
            city->AddContained(inside);
            city->BuildRenderCaches(0);
            city->MakeTurrets(turretType);
            city->StampTime();
            this->cities.push_back(city);
            if (!besieged || c % 2 != 0) continue;
            for (uint32_t b = 0; b < kBesiegers; ++b) {
                const float angle = 2.0f * kPi * (static_cast<float>(b) + 0.5f) / kBesiegers;
                const RV3Vector dir(std::cos(angle), std::sin(angle));
                const float out = kWallRadius + 2.0f + static_cast<float>(b % 3);
                SoldierField::Side& ranks =
                    field.AddBrigade(2, soldiers, "spearman", kBesiegerUnits, 5,
                                     RV3Vector(at.x + out * dir.x, at.y + out * dir.y), RV3Vector(-dir.x, -dir.y));
                for (KVEntityUnit* unit : ranks.units) units.push_back(unit);
            }
        }
        for (KVCity* city : this->cities)
            for (const auto& ref : city->GetTurrets())
                if (KVEntityTurret* turret = ref.Get()) turrets.push_back(turret);
    }
    ~Siege() { field.grid.game.GetTurrets().Clear(); }

    // One frame: the game clock moves on, then every city thinks. The shots fired in it.
    uint32_t Frame() {
        field.grid.game.StepWorld(KVFrameStep::ClockOnly(kFrameMs));
        std::vector<float> before;
        before.reserve(turrets.size());
        for (KVEntityTurret* turret : turrets) before.push_back(turret->lastFireDay);
        {
            RV3ProfileScope section("citythink", __LINE__);
            for (KVCity* city : cities) {
                city->Think();
                city->StampTime();
            }
        }
        uint32_t shots = 0;
        for (std::size_t i = 0; i < turrets.size(); ++i) shots += turrets[i]->lastFireDay != before[i] ? 1u : 0u;
        return shots;
    }

    // The types outlive the field, whose units and buildings tell their types as they go.
    SoldierType                  soldiers;
    PartType                     partType;
    SoldierField                 field;
    KVEntityTurretType*          turretType = nullptr;  // the field's
    std::vector<KVCity*>         cities;  // the world's
    std::vector<KVEntityTurret*> turrets;
    std::vector<KVEntityUnit*>   units;
};

void Frames(benchmark::State& state, bool besieged) {
    Siege siege(static_cast<uint32_t>(state.range(0)), besieged);
    // 0.6 game days: the turrets have made their first search (every half day) and hold targets.
    for (int i = 0; i < 360; ++i) siege.Frame();
    uint64_t shots = 0;
    const benchframes::FrameSummary timed = benchframes::TimeFrames(state, false, [&] { shots += siege.Frame(); });
    const double gameSeconds = static_cast<double>(timed.frames) * kFrameMs / 1000.0;
    state.counters["shots_per_s"] = static_cast<double>(shots) / gameSeconds;
    state.counters["turrets"] = static_cast<double>(siege.turrets.size());
    uint32_t aimed = 0;
    for (KVEntityTurret* turret : siege.turrets) aimed += turret->GetTarget() ? 1u : 0u;
    state.counters["targets"] = aimed;
    state.counters["units"] = static_cast<double>(siege.units.size());
}

void BM_Rest(benchmark::State& state) { Frames(state, false); }
void BM_Besieged(benchmark::State& state) { Frames(state, true); }

// The city record as the arithmetic of its tick reads it.
struct CityRecord {
    float supplies, natives, recruits, garrison, maxPopulation, residents, upkeep;
};

void BM_Arithmetic(benchmark::State& state) {
    std::vector<CityRecord> cities(200);
    for (std::size_t i = 0; i < cities.size(); ++i)
        cities[i] = {5000.0f, 20.0f + static_cast<float>(i % 7), 10.0f, 20.0f, 40.0f, 0.0f, 0.0f};
    const float days = kFrameMs / KVTuning().msecInDay;
    for (auto _ : state) {
        for (CityRecord& c : cities) {
            const float capacity = std::max(50.0f, std::ceil(c.garrison * 2.0f / 50.0f) * 50.0f);
            c.upkeep = c.garrison * 0.01f;
            c.supplies = std::min(std::max(c.supplies - c.upkeep * days, 0.0f), capacity * 100.0f);
            c.recruits = std::min(c.recruits + 0.05f * c.natives * days, 10.0f * c.natives);
            c.residents = c.maxPopulation > 0.0f ? std::min(c.natives / c.maxPopulation, 1.0f) * 8.0f : 0.0f;
        }
        benchmark::DoNotOptimize(cities.data());
        benchmark::ClobberMemory();
    }
}

void BM_TurretScan(benchmark::State& state) {
    Siege siege(200, true);
    std::vector<float> xs, zs;
    for (KVEntityUnit* unit : siege.units) {
        xs.push_back(unit->position.x);
        zs.push_back(unit->position.y);
    }
    std::size_t chosen = 0;
    for (auto _ : state) {
        for (KVEntityTurret* turret : siege.turrets) {
            const float tx = turret->position.x, tz = turret->position.y;
            const float fx = turret->facing.x, fz = turret->facing.y, arc = turret->arcCos;
            float       best = 1e30f;
            std::size_t pick = xs.size();
            for (std::size_t i = 0; i < xs.size(); ++i) {
                const float dx = xs[i] - tx, dz = zs[i] - tz;
                const float d2 = dx * dx + dz * dz;
                if (d2 >= kRange * kRange || d2 == 0.0f) continue;
                const float d = std::sqrt(d2);
                if ((dx * fx + dz * fz) < arc * d) continue;
                const float off = std::fabs(d - 0.75f * kRange);
                if (off < best) {
                    best = off;
                    pick = i;
                }
            }
            chosen += pick;
        }
        benchmark::DoNotOptimize(chosen);
    }
}

}  // namespace

BENCHMARK(BM_Rest)->Name("cities/rest")->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(600);
BENCHMARK(BM_Besieged)->Name("cities/besieged")->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(600);
BENCHMARK(BM_Arithmetic)->Name("floor/arithmetic")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TurretScan)->Name("floor/turretscan")->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
