#pragma once
// A small navigation map built in code: a terrain of patches of 33 samples
// 0.36 apart (11.52 world units a side), world patches listing path regions,
// and the regions themselves. Patch (0, 0) holds, by band of z:
//   z 0-1: a strip of 52 linked land regions 0.2 wide (ids 100-151);
//   z 2-3: a chain of linked regions 1 wide, one of each flag kind (ids 200-207);
//   z 4-5: a land region (id 300, x 0-2) whose right edge has no neighbour,
//          and a land region behind it (id 301, x 2-3);
//   z 6-11: an open land field (id 400, x 0-11) without neighbours.
// Heights of patch (0, 0): sample (i, j) = 3i + 5j, height scale 0.5.

#include <cstdint>
#include <memory>
#include <vector>

#include "game/nav/KVPathRegion.h"
#include "TestSession.h"
#include "game/session/KVGame.h"
#include "game/world/KVWorldPatch.h"
#include "game/world/KVWorldPatchType.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"

namespace kvtest {

inline constexpr uint32_t kNavSamples = 33;
inline constexpr float kNavSpacing = 0.36f;
inline constexpr float kNavHeightScale = 0.5f;
inline constexpr uint32_t kStripCount = 52;
// The flag words of the chain at z 2-3, region j at x j to j + 1.
inline constexpr uint32_t kChainFlags[] = {0x01, 0x02, 0x03, 0x00, 0x83, 0x07, 0x13, 0x43};

struct NavigationWorld {
    // Types are declared before the session, whose game's terrain deletes the patches.
    std::vector<std::unique_ptr<KVWorldPatchType>> types;
    TestSession session;
    KVGame& game = *session.game;
    std::vector<KVPathRegion*> strip, chain;
    KVPathRegion* deadEnd = nullptr;
    KVPathRegion* behindDeadEnd = nullptr;
    KVPathRegion* field = nullptr;

    // The world lives in a session set up as the caller asks (a plain one by default).
    explicit NavigationWorld(const SessionSpec& spec = {}) : session(spec) {
        auto terrain = std::make_unique<RV3TerrainEngine>();
        terrain->samplesX = terrain->samplesY = kNavSamples;
        terrain->spacing = kNavSpacing;
        terrain->heightScale = kNavHeightScale;
        terrain->bitsPerSample = 16;
        game.GetRegionIndex().SetTerrain(std::move(terrain));

        KVWorldPatch& home = AddPatch(0, 0, true);
        for (uint32_t k = 0; k < kStripCount; ++k) {
            const float x0 = 0.2f * static_cast<float>(k), x1 = 0.2f * static_cast<float>(k + 1);
            strip.push_back(&AddRegion(100 + static_cast<int32_t>(k), 0x01, Square(x0, 0.0f, x1, 1.0f), home));
            if (k > 0) LinkSideBySide(*strip[k - 1], *strip[k]);
        }
        for (uint32_t j = 0; j < std::size(kChainFlags); ++j) {
            const float x0 = static_cast<float>(j);
            chain.push_back(&AddRegion(200 + static_cast<int32_t>(j), kChainFlags[j], Square(x0, 2.0f, x0 + 1.0f, 3.0f), home));
            if (j > 0) LinkSideBySide(*chain[j - 1], *chain[j]);
        }
        deadEnd = &AddRegion(300, 0x01, Square(0.0f, 4.0f, 2.0f, 5.0f), home);
        behindDeadEnd = &AddRegion(301, 0x01, Square(2.0f, 4.0f, 3.0f, 5.0f), home);
        field = &AddRegion(400, 0x01, Square(0.0f, 6.0f, 11.0f, 11.0f), home);
    }

    // Corners counter-clockwise from (x0, z0): edges bottom, right, top, left.
    static std::vector<RV3Vector> Square(float x0, float z0, float x1, float z1) {
        return {RV3Vector(x0, z0), RV3Vector(x1, z0), RV3Vector(x1, z1), RV3Vector(x0, z1)};
    }

    // A world patch of a new type, in the terrain's grid and the game's patch
    // map; with heights, sample (i, j) = 3i + 5j.
    KVWorldPatch& AddPatch(uint32_t column, uint32_t row, bool heights) {
        auto type = std::make_unique<KVWorldPatchType>(nullptr, nullptr);
        type->engine = game.GetTerrain();
        if (heights) {
            type->samples = std::make_unique<uint8_t[]>(kNavSamples * kNavSamples * 2);
            for (uint32_t j = 0; j < kNavSamples; ++j)
                for (uint32_t i = 0; i < kNavSamples; ++i) type->SetHeightSample(i, j, static_cast<int32_t>(3 * i + 5 * j));
        }
        auto* patch = static_cast<KVWorldPatch*>(type->CreateInstance().release());
        types.push_back(std::move(type));
        patch->gridX = static_cast<uint16_t>(column);
        patch->gridZ = static_cast<uint16_t>(row);
        patch->column = column;
        patch->row = row;
        game.GetTerrain()->AddPatch(column, row, patch, false);
        game.GetRegionIndex().GetWorldPatches()[KVGame::WorldPatchKey(column, row)] = patch;
        return *patch;
    }

    // A region registered with the game and listed by the patch; centre and
    // radius from its outline's box.
    KVPathRegion& AddRegion(int32_t id, uint32_t flags, const std::vector<RV3Vector>& outline, KVWorldPatch& patch) {
        auto region = std::make_unique<KVPathRegion>(nullptr, id);
        region->SetFlags(flags);
        region->SetOutline(outline);
        const RV3Vector& low = outline[0];
        const RV3Vector& high = outline[2];
        region->SetCentre(RV3Vector((low.x + high.x) * 0.5f, (low.y + high.y) * 0.5f));
        region->SetRadius(low.Distance(high) * 0.5f);
        KVPathRegion& added = game.GetRegionIndex().AddPathRegion(std::move(region));
        patch.pathRegions.push_back(&added);
        return added;
    }

    // Joins the right edge of `left` and the left edge of `right`, both ways.
    static void LinkSideBySide(KVPathRegion& left, KVPathRegion& right) {
        left.GetEdge(1)->neighbour = &right;
        right.GetEdge(3)->neighbour = &left;
    }
};

}  // namespace kvtest
