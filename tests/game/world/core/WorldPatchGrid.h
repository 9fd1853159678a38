#pragma once
// World patches of 33 samples 0.36 apart (11.52 map units a side), linked to
// their neighbours by grid position, in the region index of a world; the
// grid on a world with no session (StandInWorld); and the test kinds that
// stand on patches: units, observers and trade routes.

#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "StandInWorld.h"
#include "WorldTestKinds.h"
#include "../../units/StandingMover.h"
#include "game/routes/KVTradeRoute.h"
#include "game/units/KVEntityUnit.h"
#include "game/world/KVRegionIndex.h"
#include "game/world/KVWorldPatch.h"
#include "game/world/KVWorldPatchType.h"
#include "rv3/2d/RV3PathSegment.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"

namespace kvworldtest {

inline constexpr float kPatchSide = 11.52f;

// The patches of a grid, made for the application whose world holds the
// region index; the patches go before their types.
class PatchSet {
public:
    // Patches at columns first.first .. last.first and rows first.second ..
    // last.second, less the missing grid positions.
    PatchSet(RV3App* app, KVRegionIndex& regions, std::pair<uint32_t, uint32_t> first,
             std::pair<uint32_t, uint32_t> last, const std::set<std::pair<uint32_t, uint32_t>>& missing)
        : m_app(app), m_regions(regions) {
        auto terrain = std::make_unique<RV3TerrainEngine>();
        terrain->samplesX = terrain->samplesY = 33;
        terrain->spacing = 0.36f;
        m_regions.SetTerrain(std::move(terrain));
        for (uint32_t row = first.second; row <= last.second; ++row)
            for (uint32_t column = first.first; column <= last.first; ++column)
                if (!missing.contains({column, row})) Add(column, row);
        for (const auto& patch : m_patches) {
            patch->west = m_regions.GetWorldPatch(patch->gridX - 1u, patch->gridZ);
            patch->east = m_regions.GetWorldPatch(patch->gridX + 1u, patch->gridZ);
            patch->north = m_regions.GetWorldPatch(patch->gridX, patch->gridZ - 1u);
            patch->south = m_regions.GetWorldPatch(patch->gridX, patch->gridZ + 1u);
        }
    }

    KVWorldPatch& At(uint32_t column, uint32_t row) { return *m_regions.GetWorldPatch(column, row); }

private:
    void Add(uint32_t column, uint32_t row) {
        auto type = std::make_unique<KVWorldPatchType>(m_app, nullptr);
        type->engine = m_regions.GetTerrain();
        m_patches.emplace_back(static_cast<KVWorldPatch*>(type->CreateInstance().release()));
        m_types.push_back(std::move(type));
        KVWorldPatch& patch = *m_patches.back();
        patch.gridX = static_cast<uint16_t>(column);
        patch.gridZ = static_cast<uint16_t>(row);
        m_regions.GetWorldPatches()[KVRegionIndex::WorldPatchKey(column, row)] = &patch;
    }

    RV3App*                                        m_app;  // not owned
    KVRegionIndex&                                 m_regions;
    std::vector<std::unique_ptr<KVWorldPatchType>> m_types;
    std::vector<std::unique_ptr<KVWorldPatch>>     m_patches;  // before their types go
};

// The grid on a world with no session.
class WorldPatchGrid {
public:
    WorldPatchGrid(std::pair<uint32_t, uint32_t> first, std::pair<uint32_t, uint32_t> last,
                   const std::set<std::pair<uint32_t, uint32_t>>& missing = {})
        : m_patches(app, world.Regions(), first, last, missing) {}

    KVWorldPatch& At(uint32_t column, uint32_t row) { return m_patches.At(column, row); }

    StandInWorld world;
    RV3App*      app = &world.app;

private:
    PatchSet m_patches;
};

struct TestUnit : StandingMover<KVEntityUnit> {
    TestUnit() : KVWorldObject(nullptr), StandingMover<KVEntityUnit>(nullptr) {}
};

// An object at a point of the map that sees as far as its radius; a brigade
// when asked to be one.
struct TestObserver : KindAnswers<KVCmdObject> {
    TestObserver(RV3App* app, int32_t faction, RV3Vector position, float sight, bool brigade = false)
        : KVWorldObject(app), KindAnswers<KVCmdObject>(app), position(position), sight(sight), brigade(brigade) {
        SetOwnFaction(faction);
    }
    bool IsKindOf(int code) const override { return (brigade && code == kTypeBrigade) || KVCmdObject::IsKindOf(code); }
    RV3Vector GetPosition() const override { return position; }
    float GetSightRadius() const override { return sight; }

    RV3Vector position;
    float     sight;
    bool      brigade;
};

// A route whose path a test lays and whose mesh builds it counts.
struct TestRoute : KindAnswers<KVTradeRoute> {
    explicit TestRoute(RV3App* app) : KVWorldObject(app), KindAnswers<KVTradeRoute>(app) {}
    bool IsWinterBlocked() const override { return winterBlocked; }
    bool IsRecentlyInterrupted() const override { return interrupted; }
    bool winterBlocked = false;
    bool interrupted = false;
    RouteState GetState() const override { return RouteState::Active; }
    bool ReferencesObject(uint32_t) const override { return false; }
    void MarkForDeletion() override {}
    KVCmdObject* GetOtherEnd(uint32_t) override { return nullptr; }
    void BuildRouteMesh() override { ++meshBuilds; }
    void SetPath(std::unique_ptr<RV3PathSegment> path) { m_path = std::move(path); }

    int meshBuilds = 0;
};

}  // namespace kvworldtest
