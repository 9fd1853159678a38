#pragma once
// A synthetic terrain made in code: rolling hills over a grid of patches,
// three textures splatted by height, matching paint rules, four seasonal light
// keys, and every patch tessellated as the map file stores it. Everything
// follows from the options, so two runs give the same bytes.

#include <cstdint>
#include <memory>
#include <vector>

#include "rv3/3d/terrain/RV3EntityTerrainPatchType.h"

class RV3TerrainEngine;

namespace terrainmap {

// The patch types a built terrain made; they must outlive the engine's patches.
using PatchTypeList = std::vector<std::unique_ptr<RV3EntityTerrainPatchType>>;

struct SyntheticMapOptions {
    uint32_t columns = 3;
    uint32_t rows = 3;
    uint32_t firstColumn = 0;  // grid place of the first patch
    uint32_t firstRow = 0;
    uint32_t samples = 33;  // per patch side
    uint32_t bits = 16;     // 8 or 16
    float    spacing = 30.0f;
    float    heightScale = 1.0f;
};

// Fills an empty engine (grid values, tables, patches) and the types its patches use.
void BuildSyntheticTerrain(const SyntheticMapOptions& options, RV3TerrainEngine& engine, PatchTypeList& types);

}  // namespace terrainmap
