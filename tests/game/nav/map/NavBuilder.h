#pragma once
// A navigation map built in code from a character grid: each cell is one
// square path region, linked both ways to the cells beside it. Row 0 of the
// text is the top row (largest y). Cells:
//   '.' land   '~' water   's' shore (land and water)   'F' forest
//   'C' city   'R' restricted land   'E' end-only land   '#' blocked land
//   ' ' no region (a hole the map's edge runs round)
// The game gets terrain and world patches (11.52 units a side) so that its
// region lookups work, and its path finder with the game as host. Forest
// zones are numbered as the map loader numbers them.
//
// The records of a map description (tools/mapdesc, as mkmap reads it) build
// the same kind of map from its path regions and links, so a fixture that
// the map tools also take has one source.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/map/KVMapFile.h"
#include "game/nav/KVPathRegion.h"
#include "game/nav/KVPathRegionGraph.h"
#include "game/session/KVGame.h"
#include "game/world/KVWorldPatch.h"
#include "game/world/KVWorldPatchType.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/app/RV3App.h"

namespace kvtest {

inline uint32_t NavCellFlags(char c) {
    switch (c) {
        case '.': return KVPathRegion::kLand;
        case '~': return KVPathRegion::kWater;
        case 's': return KVPathRegion::kLand | KVPathRegion::kWater;
        case 'F': return KVPathRegion::kLand | KVPathRegion::kForest;
        case 'C': return KVPathRegion::kLand | KVPathRegion::kCity;
        case 'R': return KVPathRegion::kLand | KVPathRegion::kRestricted;
        case 'E': return KVPathRegion::kLand | KVPathRegion::kEndOnly;
        case '#': return KVPathRegion::kLand | KVPathRegion::kBlocked;
        default: return 0;
    }
}

struct NavMap {
    static constexpr uint32_t kSamples = 33;
    static constexpr float kSpacing = 0.36f;
    static constexpr float kPatchSize = (kSamples - 1) * kSpacing;

    // Types are declared before the game, whose terrain deletes the patches.
    std::vector<std::unique_ptr<KVWorldPatchType>> types;
    // Given an application, the game is the application's, so that world
    // objects made with it reach the map; it goes before the types do.
    RV3App* owner = nullptr;
    std::unique_ptr<KVGame> ownGame;
    KVGame& game;
    KVPathRegionGraph* graph = nullptr;
    float cell = 1.0f;
    uint32_t columns = 0, rows = 0;
    std::vector<KVPathRegion*> cells;  // by column + columns * row (row 0 at y 0); null for holes

    NavMap(const std::vector<std::string>& text, float cellSize = 1.0f, RV3App* app = nullptr)
        : owner(app), ownGame(app ? nullptr : std::make_unique<KVGame>(nullptr)), game(GameFor(app)), cell(cellSize) {
        graph = &game.MakePathRegionGraph();
        MakeTerrain();

        rows = static_cast<uint32_t>(text.size());
        columns = rows ? static_cast<uint32_t>(text[0].size()) : 0;
        const uint32_t patchColumns = static_cast<uint32_t>(std::ceil(columns * cell / kPatchSize));
        const uint32_t patchRows = static_cast<uint32_t>(std::ceil(rows * cell / kPatchSize));
        std::vector<KVWorldPatch*> patches;
        for (uint32_t pz = 0; pz < patchRows; ++pz)
            for (uint32_t px = 0; px < patchColumns; ++px) patches.push_back(&AddPatch(px, pz));

        cells.assign(columns * rows, nullptr);
        for (uint32_t r = 0; r < rows; ++r)
            for (uint32_t c = 0; c < columns; ++c) {
                const char kind = text[rows - 1 - r][c];
                if (kind == ' ') continue;
                const float x0 = c * cell, y0 = r * cell;
                auto region = std::make_unique<KVPathRegion>(graph, static_cast<int32_t>(1 + c + columns * r));
                region->SetFlags(NavCellFlags(kind));
                // A corner is computed the same way by every cell that has it, so
                // neighbours share their corners exactly, as a map file's regions do.
                const float x1 = (c + 1) * cell, y1 = (r + 1) * cell;
                region->SetOutline({RV3Vector(x0, y0), RV3Vector(x1, y0), RV3Vector(x1, y1), RV3Vector(x0, y1)});
                region->SetCentre(RV3Vector(x0 + cell * 0.5f, y0 + cell * 0.5f));
                region->SetRadius(cell * 0.7072f);
                KVPathRegion& made = game.GetRegionIndex().AddPathRegion(std::move(region));
                cells[c + columns * r] = &made;
                // Listed by every patch the cell overlaps.
                const uint32_t px0 = static_cast<uint32_t>(x0 / kPatchSize), pz0 = static_cast<uint32_t>(y0 / kPatchSize);
                const uint32_t px1 = std::min(patchColumns - 1, static_cast<uint32_t>((x0 + cell) / kPatchSize));
                const uint32_t pz1 = std::min(patchRows - 1, static_cast<uint32_t>((y0 + cell) / kPatchSize));
                for (uint32_t pz = pz0; pz <= pz1; ++pz)
                    for (uint32_t px = px0; px <= px1; ++px) patches[px + patchColumns * pz]->pathRegions.push_back(&made);
            }
        for (uint32_t r = 0; r < rows; ++r)
            for (uint32_t c = 0; c < columns; ++c) {
                KVPathRegion* here = At(c, r);
                if (!here) continue;
                if (KVPathRegion* right = At(c + 1, r)) {
                    here->GetEdge(1)->neighbour = right;
                    right->GetEdge(3)->neighbour = here;
                }
                if (KVPathRegion* up = At(c, r + 1)) {
                    here->GetEdge(2)->neighbour = up;
                    up->GetEdge(0)->neighbour = here;
                }
            }
        int32_t zone = 1;
        for (const auto& region : game.GetRegionIndex().GetPathRegions())
            if ((region->GetFlags() & KVPathRegion::kForest) && region->GetZone() == 0) region->AssignZone(zone++);
    }

    // The path regions and links of a map description; cells stay empty.
    explicit NavMap(const KVMapFile::Contents& contents)
        : ownGame(std::make_unique<KVGame>(nullptr)), game(*ownGame) {
        graph = &game.MakePathRegionGraph();
        MakeTerrain();
        float width = 0.0f, height = 0.0f;
        for (const KVMapFile::PathRegion& record : contents.pathRegions)
            for (const KVMapFile::Point& p : record.outline) {
                width = std::max(width, p.x);
                height = std::max(height, p.z);
            }
        const uint32_t patchColumns = std::max(1u, static_cast<uint32_t>(std::ceil(width / kPatchSize)));
        const uint32_t patchRows = std::max(1u, static_cast<uint32_t>(std::ceil(height / kPatchSize)));
        std::vector<KVWorldPatch*> patches;
        for (uint32_t pz = 0; pz < patchRows; ++pz)
            for (uint32_t px = 0; px < patchColumns; ++px) patches.push_back(&AddPatch(px, pz));
        for (const KVMapFile::PathRegion& record : contents.pathRegions) {
            auto region = std::make_unique<KVPathRegion>(graph, static_cast<int32_t>(record.id));
            region->SetFlags(record.flags);
            std::vector<RV3Vector> outline;
            float x0 = width, y0 = height, x1 = 0.0f, y1 = 0.0f;
            for (const KVMapFile::Point& p : record.outline) {
                outline.emplace_back(p.x, p.z);
                x0 = std::min(x0, p.x), y0 = std::min(y0, p.z), x1 = std::max(x1, p.x), y1 = std::max(y1, p.z);
            }
            region->SetOutline(outline);
            region->SetCentre(RV3Vector(record.centre.x, record.centre.z));
            region->SetRadius(record.radius);
            KVPathRegion& made = game.GetRegionIndex().AddPathRegion(std::move(region));
            const auto patchOf = [](float v, uint32_t count) {
                return std::min(count - 1, static_cast<uint32_t>(std::max(0.0f, v) / kPatchSize));
            };
            for (uint32_t pz = patchOf(y0, patchRows); pz <= patchOf(y1, patchRows); ++pz)
                for (uint32_t px = patchOf(x0, patchColumns); px <= patchOf(x1, patchColumns); ++px)
                    patches[px + patchColumns * pz]->pathRegions.push_back(&made);
        }
        for (const KVMapFile::Link& link : contents.links) {
            KVPathRegion* a = game.GetRegionIndex().GetRegionById(static_cast<int32_t>(link.regionA));
            KVPathRegion* b = game.GetRegionIndex().GetRegionById(static_cast<int32_t>(link.regionB));
            if (a && b) a->GetEdge(link.edge)->neighbour = b;
        }
        game.GetRegionIndex().NumberForestZones();
    }

    NavMap(const NavMap&) = delete;
    NavMap& operator=(const NavMap&) = delete;
    ~NavMap() {
        if (owner) owner->AdoptGame(nullptr);
    }

    KVGame& GameFor(RV3App* app) {
        if (!app) return *ownGame;
        app->AdoptGame(std::make_unique<KVGame>(app));
        return *static_cast<KVGame*>(app->GetGame());
    }

    // The cell's region (column from the left, row from the bottom), or null.
    KVPathRegion* At(uint32_t column, uint32_t row) const {
        return column < columns && row < rows ? cells[column + columns * row] : nullptr;
    }
    // The centre of a cell.
    RV3Vector Centre(uint32_t column, uint32_t row) const {
        return RV3Vector((column + 0.5f) * cell, (row + 0.5f) * cell);
    }

    void MakeTerrain() {
        auto terrain = std::make_unique<RV3TerrainEngine>();
        terrain->samplesX = terrain->samplesY = kSamples;
        terrain->spacing = kSpacing;
        terrain->heightScale = 1.0f;
        terrain->bitsPerSample = 16;
        game.GetRegionIndex().SetTerrain(std::move(terrain));
    }

    KVWorldPatch& AddPatch(uint32_t column, uint32_t row) {
        auto type = std::make_unique<KVWorldPatchType>(nullptr, nullptr);
        type->engine = game.GetTerrain();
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
};

}  // namespace kvtest
