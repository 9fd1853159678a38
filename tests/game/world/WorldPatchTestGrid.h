#pragma once
// The grid of world patches (core/WorldPatchGrid.h) in the game of a test
// application, for the tests whose objects stand on the session.

#include <cstdint>
#include <set>
#include <utility>

#include "CmdObjectTestKinds.h"
#include "core/WorldPatchGrid.h"
#include "game/session/KVGame.h"
#include "game/world/KVWorldPatch.h"

namespace kvworldtest {

class PatchGrid {
public:
    // Patches at columns first.first .. last.first and rows first.second ..
    // last.second, less the missing grid positions.
    PatchGrid(std::pair<uint32_t, uint32_t> first, std::pair<uint32_t, uint32_t> last,
              const std::set<std::pair<uint32_t, uint32_t>>& missing = {})
        : m_patches(app, game.GetRegionIndex(), first, last, missing) {}

    KVWorldPatch& At(uint32_t column, uint32_t row) { return m_patches.At(column, row); }

    TestApp  host;
    KVGame&  game = host.game;
    RV3App*  app = &host.app;

private:
    PatchSet m_patches;
};

}  // namespace kvworldtest
