#pragma once
// A synthetic terrain made in code: rolling hills over a grid of patches,
// three textures splatted by height, matching paint rules, four seasonal light
// keys, and every patch tessellated as the map file stores it. Everything
// follows from the options, so two runs give the same bytes.

#include <cstdint>
#include <memory>
#include <vector>

#include "rv3/3d/terrain/RV3EntityTerrainPatchType.h"
#include "rv3/core/RV3Vector.h"

class RV3TerrainEngine;

namespace terrainmap {

// The patch types a built terrain made; they must outlive the engine's patches.
using PatchTypeList = std::vector<std::unique_ptr<RV3EntityTerrainPatchType>>;

// An area whose ground the builder sets to a height: flat inside, easing
// back to the hills' own ground over kGroundBank units inside its outline,
// so the outline itself keeps the hills' height. A lake is an area set below
// the water; a ridge one set above the hills. Areas of one height that meet
// along an edge (each naming it the other's way round) are one ground, with no
// bank between them.
struct GroundArea {
    std::vector<RV3Vector> outline;  // map points, X Z as the description gives them
    float                  height = 0.0f;  // world units (samples times the height scale)
};
constexpr float kGroundBank = 8.0f;

struct SyntheticMapOptions {
    uint32_t columns = 3;
    uint32_t rows = 3;
    uint32_t firstColumn = 0;  // grid place of the first patch
    uint32_t firstRow = 0;
    uint32_t samples = 33;  // per patch side
    uint32_t bits = 16;     // 8 or 16
    float    spacing = 30.0f;
    float    heightScale = 1.0f;
    std::vector<GroundArea> grounds;  // applied in order, a later area over an earlier
};

// The hills' own height sample at a map point, before any ground area.
int32_t HillSample(float x, float y, uint32_t bits);

// Fills an empty engine (grid values, tables, patches) and the types its patches use.
void BuildSyntheticTerrain(const SyntheticMapOptions& options, RV3TerrainEngine& engine, PatchTypeList& types);

}  // namespace terrainmap
