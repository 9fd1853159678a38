#pragma once
// A session built in code for the brigade helpers' tests and benchmark: a grid of square path
// regions over a grid of terrain patches (11.52 world units a side), land to the west, one
// column of shore regions and sea to the east; cities and forts on the land, chained by land
// trade routes along rows and columns, and one sea route between the two north-eastern cities;
// factions with the relations asked for; and brigades of a chosen mix standing on the land.
//
//   kvsynth::SyntheticSession session({.patches = 4, .factions = 3, .brigades = 1000});
//
// Places and routes belong to the factions in turn (place k to faction k mod factions); each
// brigade's home is the city of its faction nearest to it, and its list of nearby regions holds
// the regions that meet the square of half side radius + 12 around it.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "../brigades/BrigadeTickTestSupport.h"
#include "TestSession.h"
#include "game/cities/KVCity.h"
#include "game/cities/KVEntityBuilding.h"
#include "../cities/PlainBuilding.h"
#include "game/factions/KVEntityFaction.h"
#include "game/factions/KVEntityFactionType.h"
#include "game/nav/KVPathRegion.h"
#include "game/routes/KVTradeRoute.h"
#include "game/world/KVTradeRoutePiece.h"
#include "game/session/KVGame.h"
#include "game/world/KVWorldPatch.h"
#include "game/world/KVWorldPatchType.h"
#include "rv3/2d/RV3LineSegment.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/core/RV3PtrList.h"

namespace kvsynth {

inline constexpr uint32_t kSamples = 33;
inline constexpr float    kSpacing = 0.36f;
inline constexpr float    kPatchSide = 11.52f;

// A city or fort: a habitation with its own trade routes.
template <class Base>
struct Place : kvworldtest::TestKind<Base> {
    Place(RV3App* app, const RV3Vector& at, int32_t maxRoutes)
        : KVWorldObject(app), kvworldtest::TestKind<Base>(app), at(at), maxRoutes(maxRoutes) {}
    std::wstring GetKindName() const override { return L"place"; }
    RV3Vector GetPosition() const override { return at; }
    float GetFootprintRadius() const override { return radius; }
    int32_t GetMaxRoutes() const override { return maxRoutes; }
    int32_t ListRoutes(KVTradeRoute** out, int32_t max) override {
        int32_t count = 0;
        for (const auto& route : routes)
            if (route.IsValid() && count < max) out[count++] = route.Get();
        return count;
    }
    // The route between this place and the object of that ID.
    void GetRoute(RV3PtrListIterTypes::tracked_iterator<KVTradeRoute>& out, int32_t id) override {
        out.Reset();
        if (forgetsRoutes) return;
        for (const auto& route : routes)
            if (route.IsValid() && route->GetOtherEnd(this->GetID()) &&
                route->GetOtherEnd(this->GetID())->GetID() == static_cast<uint32_t>(id))
                out = route;
    }
    RV3Vector at;
    int32_t   maxRoutes;
    float     radius = 2.0f;
    bool      forgetsRoutes = false;  // lists its routes but cannot name the one to a place
    std::vector<RV3PtrListIterTypes::tracked_iterator<KVTradeRoute>> routes;
};

struct City : Place<KVCity> {
    City(RV3App* app, const RV3Vector& at) : KVWorldObject(app), Place<KVCity>(app, at, 32) {}
    // A city sees "constcityviewrange" far, which these sessions leave at 0; they see as far as any object.
    float GetSightRadius() const override { return 20.0f; }
    const std::string& GetName() const override { return name; }
    std::wstring GetDisplayName() const override { return L"city"; }
    int32_t AssignBrigadeNumber(KVBrigade&) override { return 0; }
    std::string name = "city";
};

struct Fort : Place<PlainBuilding> {
    Fort(RV3App* app, const RV3Vector& at) : KVWorldObject(app), Place<PlainBuilding>(app, at, 2) { radius = 1.0f; }
    bool IsKindOf(int code) const override { return code == kTypeFort || KVEntityBuilding::IsKindOf(code); }
    void SetPathRegion(KVPathRegion* region) { m_region = region; }
};

// A straight trade route between two places.
struct Route : kvworldtest::KindAnswers<KVTradeRoute> {
    Route(RV3App* app, KVCmdObject& from, KVCmdObject& to, bool water)
        : KVWorldObject(app), KindAnswers<KVTradeRoute>(app), from(&from), to(&to) {
        const RV3Vector a = from.GetPosition(), b = to.GetPosition();
        auto line = std::make_unique<RV3LineSegment>();
        line->SetPoints(a.x, a.y, b.x, b.y);
        m_length = std::sqrt(a.DistanceSquared(b));
        m_path = std::move(line);
        m_water = water;
    }
    RouteState GetState() const override { return RouteState::Active; }
    bool ReferencesObject(uint32_t) const override { return false; }
    void MarkForDeletion() override {}
    bool IsWinterBlocked() const override { return false; }
    bool IsRecentlyInterrupted() const override { return false; }
    KVCmdObject* GetOtherEnd(uint32_t id) override {
        if (id == from->GetID()) return to;
        if (id == to->GetID()) return from;
        return nullptr;
    }
    void SetLength(float length) { m_length = length; }
    KVCmdObject* from;  // not owned
    KVCmdObject* to;    // not owned
};

struct Spec {
    uint32_t patches = 2;           // patches a side
    uint32_t regionsPerPatch = 4;   // regions a patch side
    uint32_t seaColumns = 1;        // patch columns of sea in the east (the last land region column is shore)
    uint32_t cityRows = 2;          // cities a side on the land, forts between neighbours
    uint32_t factions = 2;
    int32_t  playerFaction = 0;
    // The status of every pair of distinct factions.
    KVEntityFaction::FactionRelation::Status relation = KVEntityFaction::FactionRelation::Status::Hostile;
    uint32_t brigades = 0;
    float    onPathShare = 0.3f;    // of the brigades, walking to a goal
    float    inContactShare = 0.1f; // of the brigades, just hit by an enemy brigade
    uint32_t cached = 0;            // brigades with unit entities
    uint32_t unitsPerCached = 40;
    // A null display with its shaders and resources (the shared buffers of drawn meshes).
    bool     display = false;
    // The factions are the game's own (KVEntityFaction, of plain faction types named as the test
    // factions are) instead of test factions with fixed totals.
    bool realFactions = false;
};

// A faction type of that name, read from no definition, whose factions are the game's.
struct PlainFactionType : KVEntityFactionType {
    PlainFactionType(RV3App* app, const std::string& name) : KVEntityFactionType(app, nullptr) {
        SetKey("faction", name);
    }
    std::unique_ptr<RV3EntityBase> CreateInstance() override { return std::make_unique<KVEntityFaction>(this); }
    // As the type's "canbuildtriremes" sets it.
    void SetBuildsTriremes(bool builds) { m_canBuildTriremes = builds; }
};

class SyntheticSession {
public:
    explicit SyntheticSession(const Spec& spec) : spec(spec) {
        app.SetEntityManager(&registry);
        game.DefineSchedulerBins();
        BuildTerrain();
        BuildRegions();
        for (uint32_t f = 0; f < spec.factions; ++f) {
            const std::string name = "faction" + std::to_string(f);
            if (!spec.realFactions) {
                app.AddFaction(name);
                continue;
            }
            factionTypes.push_back(std::make_unique<PlainFactionType>(&app, name));
            auto* faction = static_cast<KVEntityFaction*>(factionTypes.back()->CreateInstance().release());
            game.GetFactionTable().AddFaction(faction);
        }
        game.GetFactionTable().SetPlayerFactionIndex(spec.playerFaction);
        for (uint32_t a = 0; a < spec.factions; ++a)
            for (uint32_t b = a + 1; b < spec.factions; ++b) game.GetFactionRelation(a, b).status = spec.relation;
        BuildPlaces();
        BuildBrigades();
    }
    ~SyntheticSession() {
        game.GetBrigades().Clear();
        game.GetUnits().Clear();
        game.GetTradeRoutes().Clear();
        places.Clear();
    }
    SyntheticSession(const SyntheticSession&) = delete;
    SyntheticSession& operator=(const SyntheticSession&) = delete;

    float RegionSide() const { return kPatchSide / static_cast<float>(spec.regionsPerPatch); }
    uint32_t RegionsPerSide() const { return spec.patches * spec.regionsPerPatch; }
    // The first region column of the sea; the one before it is shore.
    uint32_t SeaColumn() const { return (spec.patches - std::min(spec.seaColumns, spec.patches - 1)) * spec.regionsPerPatch; }
    KVPathRegion* RegionAt(uint32_t column, uint32_t row) const { return grid[row * RegionsPerSide() + column]; }
    KVPathRegion* RegionUnder(const RV3Vector& p) const {
        const auto index = [&](float v) {
            return std::min(RegionsPerSide() - 1, static_cast<uint32_t>(std::max(0.0f, v) / RegionSide()));
        };
        return RegionAt(index(p.x), index(p.y));
    }
    // The regions meeting the square of half side h around the point.
    std::vector<KVPathRegion*> RegionsNear(const RV3Vector& p, float h) const {
        std::vector<KVPathRegion*> out;
        const float side = RegionSide();
        const auto clampIndex = [&](float v) {
            return static_cast<uint32_t>(std::clamp(v / side, 0.0f, static_cast<float>(RegionsPerSide() - 1)));
        };
        for (uint32_t row = clampIndex(p.y - h); row <= clampIndex(p.y + h); ++row)
            for (uint32_t column = clampIndex(p.x - h); column <= clampIndex(p.x + h); ++column)
                out.push_back(RegionAt(column, row));
        return out;
    }
    // A brigade of the type at the point, of the faction, with its nearby regions.
    kvticktest::TickBrigade& AddBrigade(kvticktest::TickBrigadeType& type, const RV3Vector& at, int32_t faction) {
        auto& brigade = *new kvticktest::TickBrigade(&app, &type);
        brigade.SetOwnFaction(faction);
        brigade.Stand(at, RV3Vector(0.0f, 1.0f));
        brigade.SetRadius(2.0f);
        brigade.formation = {RV3Vector(at.x - 1, at.y - 1), RV3Vector(at.x + 1, at.y - 1), RV3Vector(at.x + 1, at.y + 1),
                             RV3Vector(at.x - 1, at.y + 1)};
        brigade.region = RegionUnder(at);
        brigade.nearbyRegions = RegionsNear(at, brigade.GetFootprintRadius() + 12.0f);
        brigade.AddCargo(KVCmdObject::kCargoSupplies, 50.0f);
        if (City* home = NearestCity(at, faction)) {
            KVCmdObject::Ref ref;
            home->GetTrackedSelf(ref);
            brigade.SetHome(ref);
        }
        brigades.push_back(&brigade);
        return brigade;
    }
    City* NearestCity(const RV3Vector& at, int32_t faction) const {
        City* best = nullptr;
        for (City* city : cities)
            if (city->GetOwnFactionIndex() == faction &&
                (!best || city->at.DistanceSquared(at) < best->at.DistanceSquared(at)))
                best = city;
        return best;
    }
    // A route between the places, of the first place's faction, listed by both and by the
    // world patches it crosses.
    Route& Connect(KVCmdObject& a, KVCmdObject& b, bool water) {
        auto* route = new Route(&app, a, b, water);
        route->SetOwnFaction(a.GetOwnFactionIndex());
        const auto ref = game.AddTradeRoute(route);
        game.RegisterCmdObject(KVCmdObject::Ref(ref));
        for (KVCmdObject* end : {&a, &b}) {
            if (auto* city = dynamic_cast<City*>(end)) city->routes.push_back(ref);
            if (auto* fort = dynamic_cast<Fort*>(end)) fort->routes.push_back(ref);
        }
        AddRoutePieces(ref);
        allRoutes.push_back(route);
        return *route;
    }

    Spec                                              spec;
    // The statuses the helpers set: "rebellion" and "truceviolator".
    kvworldtest::TestBuffType                         rebellionStatus{26, 1.0f};
    kvworldtest::TestBuffType                         violatorStatus{34, 1.0f};
    // Types are declared before the session, whose game's terrain deletes the patches.
    std::vector<std::unique_ptr<KVWorldPatchType>>    patchTypes;
    kvworldtest::CommandRegistry                      registry;
    // Before the session: the game deletes its factions before their types go.
    std::vector<std::unique_ptr<KVEntityFactionType>> factionTypes;
    kvtest::TestSession                               app{{.display = spec.display, .worldEvents = true}};
    KVGame&                                           game = *app.game;
    kvticktest::TickBrigadeType                   troops;
    kvticktest::TickBrigadeType                   ships;
    std::vector<KVPathRegion*>                        grid;  // row-major, row = z
    RV3PtrList<KVCmdObject>                           places;
    std::vector<City*>                                cities;
    std::vector<Fort*>                                forts;
    std::vector<Route*>                               allRoutes;
    std::vector<kvticktest::TickBrigade*>         brigades;

private:
    void BuildTerrain() {
        auto terrain = std::make_unique<RV3TerrainEngine>();
        terrain->samplesX = terrain->samplesY = kSamples;
        terrain->spacing = kSpacing;
        terrain->heightScale = 0.5f;
        terrain->bitsPerSample = 16;
        game.GetRegionIndex().SetTerrain(std::move(terrain));
        for (uint32_t row = 0; row < spec.patches; ++row)
            for (uint32_t column = 0; column < spec.patches; ++column) {
                auto type = std::make_unique<KVWorldPatchType>(nullptr, nullptr);
                type->engine = game.GetTerrain();
                auto* patch = static_cast<KVWorldPatch*>(type->CreateInstance().release());
                patchTypes.push_back(std::move(type));
                patch->gridX = static_cast<uint16_t>(column);
                patch->gridZ = static_cast<uint16_t>(row);
                patch->column = column;
                patch->row = row;
                game.GetTerrain()->AddPatch(column, row, patch, false);
                game.GetRegionIndex().GetWorldPatches()[KVGame::WorldPatchKey(column, row)] = patch;
            }
        for (uint32_t row = 0; row < spec.patches; ++row)
            for (uint32_t column = 0; column < spec.patches; ++column) {
                KVWorldPatch* patch = Patch(column, row);
                patch->west = column > 0 ? Patch(column - 1, row) : nullptr;
                patch->east = column + 1 < spec.patches ? Patch(column + 1, row) : nullptr;
                patch->north = row > 0 ? Patch(column, row - 1) : nullptr;
                patch->south = row + 1 < spec.patches ? Patch(column, row + 1) : nullptr;
            }
    }
    KVWorldPatch* Patch(uint32_t column, uint32_t row) const {
        return game.GetWorldPatch(column, row);
    }
    void BuildRegions() {
        const uint32_t n = RegionsPerSide();
        const float side = RegionSide();
        for (uint32_t row = 0; row < n; ++row)
            for (uint32_t column = 0; column < n; ++column) {
                const uint32_t flags = column >= SeaColumn()         ? KVPathRegion::kWater
                                       : column + 1 == SeaColumn()   ? KVPathRegion::kLand | KVPathRegion::kWater
                                                                     : KVPathRegion::kLand;
                const float x0 = side * static_cast<float>(column), z0 = side * static_cast<float>(row);
                auto region = std::make_unique<KVPathRegion>(nullptr, static_cast<int32_t>(1000 + row * n + column));
                region->SetFlags(flags);
                region->SetOutline({RV3Vector(x0, z0), RV3Vector(x0 + side, z0), RV3Vector(x0 + side, z0 + side),
                                    RV3Vector(x0, z0 + side)});
                region->SetCentre(RV3Vector(x0 + side / 2.0f, z0 + side / 2.0f));
                region->SetRadius(side * 0.7072f);
                KVPathRegion& added = game.GetRegionIndex().AddPathRegion(std::move(region));
                Patch(column / spec.regionsPerPatch, row / spec.regionsPerPatch)->pathRegions.push_back(&added);
                grid.push_back(&added);
            }
        for (uint32_t row = 0; row < n; ++row)
            for (uint32_t column = 0; column < n; ++column) {
                KVPathRegion& here = *RegionAt(column, row);
                if (column + 1 < n) {
                    here.GetEdge(1)->neighbour = RegionAt(column + 1, row);
                    RegionAt(column + 1, row)->GetEdge(3)->neighbour = &here;
                }
                if (row + 1 < n) {
                    here.GetEdge(2)->neighbour = RegionAt(column, row + 1);
                    RegionAt(column, row + 1)->GetEdge(0)->neighbour = &here;
                }
            }
    }
public:
    // Registers the place with the game and lists it in the region under it.
    template <class T>
    T& AddPlace(T* place, int32_t faction) {
        place->AllocateID(KVWorldObject::kPlayIdAndMask, KVWorldObject::kPlayIdOrMask);
        place->SetOwnFaction(faction);
        auto* link = places.PushBack(place);
        const KVCmdObject::Ref ref(link);
        game.RegisterCmdObject(ref);
        KVPathRegion* region = RegionUnder(place->at);
        if (place->IsKindOf(KVWorldObject::kTypeCity)) region->SetCity(KVPathRegion::ObjectRef(ref));
        else region->AddBuilding(KVPathRegion::ObjectRef(ref));
        return *place;
    }

private:
    // Cities on a lattice over the land, a fort between each two neighbours in a row or column,
    // each joined to both by a land route; the two north-eastern cities also by sea.
    void BuildPlaces() {
        const uint32_t k = std::max(1u, spec.cityRows);
        const float landWidth = RegionSide() * static_cast<float>(SeaColumn());
        const float depth = kPatchSide * static_cast<float>(spec.patches);
        const auto at = [&](float i, float j) {
            return RV3Vector((i + 0.5f) * landWidth / static_cast<float>(k), (j + 0.5f) * depth / static_cast<float>(k));
        };
        std::vector<City*> lattice;
        uint32_t placed = 0;
        for (uint32_t j = 0; j < k; ++j)
            for (uint32_t i = 0; i < k; ++i) {
                City& city = AddPlace(new City(&app, at(static_cast<float>(i), static_cast<float>(j))),
                                      static_cast<int32_t>(placed++ % spec.factions));
                cities.push_back(&city);
                lattice.push_back(&city);
            }
        const auto join = [&](City& a, City& b, float i, float j) {
            Fort& fort = AddPlace(new Fort(&app, at(i, j)), a.GetOwnFactionIndex());
            forts.push_back(&fort);
            Connect(a, fort, false);
            Connect(fort, b, false);
        };
        for (uint32_t j = 0; j < k; ++j)
            for (uint32_t i = 0; i < k; ++i) {
                City& here = *lattice[j * k + i];
                if (i + 1 < k) join(here, *lattice[j * k + i + 1], static_cast<float>(i) + 0.5f, static_cast<float>(j));
                if (j + 1 < k) join(here, *lattice[(j + 1) * k + i], static_cast<float>(i), static_cast<float>(j) + 0.5f);
            }
        if (k > 1) Connect(*lattice[k - 1], *lattice[2 * k - 1], true);
    }
    // Pieces of the route in the patches its line crosses, 3 apart along it.
    void AddRoutePieces(const RV3PtrListIterTypes::tracked_iterator<KVTradeRoute>& route) {
        const float length = route->GetLength();
        KVWorldPatch* current = nullptr;
        float start = 0.0f;
        for (float d = 0.0f;; d += 1.0f) {
            const float at = std::min(d, length);
            RV3Vector point;
            route->GetPath()->GetPointAtDistance(at, point);
            uint32_t column = 0, row = 0;
            int32_t cell = 0;
            game.GetPatchCell(point.x, point.y, column, row, cell, 16);
            KVWorldPatch* patch = game.GetWorldPatch(column, row);
            if (patch != current || at >= length) {
                if (current) {
                    auto piece = std::make_unique<KVTradeRoutePiece>();
                    piece->route = route;
                    piece->patch = current;
                    piece->start = start;
                    piece->end = at >= length ? length + 0.001f : at;
                    current->routePieces.push_back(std::move(piece));
                }
                current = patch;
                start = at;
            }
            if (at >= length) break;
        }
    }
    // Brigades on the land in a deterministic scatter, factions in turn; the first onPathShare
    // walk east, the next inContactShare were hit just now by the brigade before them.
    void BuildBrigades() {
        const float landWidth = RegionSide() * static_cast<float>(SeaColumn() > 0 ? SeaColumn() - 1 : 0);
        const float depth = kPatchSide * static_cast<float>(spec.patches);
        uint32_t state = 12345;
        const auto next = [&state] {
            state = state * 1664525u + 1013904223u;
            return static_cast<float>(state >> 8) / 16777216.0f;
        };
        const uint32_t walking = static_cast<uint32_t>(spec.onPathShare * static_cast<float>(spec.brigades));
        const uint32_t fighting = static_cast<uint32_t>(spec.inContactShare * static_cast<float>(spec.brigades));
        for (uint32_t b = 0; b < spec.brigades; ++b) {
            const RV3Vector at(0.5f + next() * (landWidth - 1.0f), 0.5f + next() * (depth - 1.0f));
            auto& brigade = AddBrigade(troops, at, static_cast<int32_t>(b % spec.factions));
            if (b < walking) brigade.Walk(RV3Vector(landWidth, at.y));
            else if (b < walking + fighting && b > 0) {
                brigade.SetCombatTimer(1, 0.05f);
                brigade.AddAttacker(*brigades[b - 1], game.GetGameDay());
            }
            if (b < spec.cached)
                for (uint32_t u = 0; u < spec.unitsPerCached; ++u) {
                    KVEntityUnit& unit = brigade.AddCachedUnit(std::make_unique<KVEntityUnit>(&app));
                    unit.position = RV3Vector(at.x + 0.1f * static_cast<float>(u % 8), at.y + 0.1f * static_cast<float>(u / 8));
                    unit.targets.formationIndex = static_cast<int32_t>(u);
                }
            brigade.SetUnitCount(b < spec.cached ? spec.unitsPerCached : 20);
        }
    }
};

}  // namespace kvsynth
