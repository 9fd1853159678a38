#pragma once
// World patches of 33 samples 0.36 apart (11.52 map units a side) in a game
// of a test application, linked to their neighbours by grid position, and
// the test kinds that stand on them: units, observers and trade routes.

#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "CmdObjectTestKinds.h"
#include "game/routes/KVTradeRoute.h"
#include "game/units/KVEntityUnit.h"
#include "../units/StandingMover.h"
#include "game/world/KVWorldPatch.h"
#include "game/world/KVWorldPatchType.h"
#include "rv3/2d/RV3PathSegment.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"

namespace kvworldtest {

inline constexpr float kPatchSide = 11.52f;

class PatchGrid {
public:
    // Patches at columns first.first .. last.first and rows first.second ..
    // last.second, less the missing grid positions.
    PatchGrid(std::pair<uint32_t, uint32_t> first, std::pair<uint32_t, uint32_t> last,
              const std::set<std::pair<uint32_t, uint32_t>>& missing = {}) {
        auto terrain = std::make_unique<RV3TerrainEngine>();
        terrain->samplesX = terrain->samplesY = 33;
        terrain->spacing = 0.36f;
        game.GetRegionIndex().SetTerrain(std::move(terrain));
        for (uint32_t row = first.second; row <= last.second; ++row)
            for (uint32_t column = first.first; column <= last.first; ++column)
                if (!missing.contains({column, row})) Add(column, row);
        for (const auto& patch : m_patches) {
            patch->west = game.GetWorldPatch(patch->gridX - 1u, patch->gridZ);
            patch->east = game.GetWorldPatch(patch->gridX + 1u, patch->gridZ);
            patch->north = game.GetWorldPatch(patch->gridX, patch->gridZ - 1u);
            patch->south = game.GetWorldPatch(patch->gridX, patch->gridZ + 1u);
        }
    }

    KVWorldPatch& At(uint32_t column, uint32_t row) { return *game.GetWorldPatch(column, row); }

    TestApp  host;
    KVGame&  game = host.game;
    RV3App*  app = &host.app;

private:
    void Add(uint32_t column, uint32_t row) {
        auto type = std::make_unique<KVWorldPatchType>(app, nullptr);
        type->engine = game.GetTerrain();
        m_patches.emplace_back(static_cast<KVWorldPatch*>(type->CreateInstance().release()));
        m_types.push_back(std::move(type));
        KVWorldPatch& patch = *m_patches.back();
        patch.gridX = static_cast<uint16_t>(column);
        patch.gridZ = static_cast<uint16_t>(row);
        game.GetRegionIndex().GetWorldPatches()[KVGame::WorldPatchKey(column, row)] = &patch;
    }

    std::vector<std::unique_ptr<KVWorldPatchType>> m_types;
    std::vector<std::unique_ptr<KVWorldPatch>>     m_patches;  // before their types go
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
