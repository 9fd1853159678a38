#include "SyntheticMap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "rv3/3d/terrain/RV3EntityTerrainPatch.h"
#include "rv3/3d/terrain/RV3EntityTerrainPatchType.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/2d/RV3Geometry2D.h"

namespace terrainmap {
namespace {

constexpr int32_t kSandBelow = 100;
constexpr int32_t kRockAbove = 300;

// Hills of a few hundred units over the whole map, in raw sample units; the
// 8-bit form is scaled into 0..255.
int32_t HillHeightOf(float x, float y, uint32_t bits) {
    const double h = 200.0 + 150.0 * std::sin(x * 0.004) * std::cos(y * 0.005) + 40.0 * std::sin(x * 0.013 + y * 0.011);
    const int32_t value = static_cast<int32_t>(std::lround(h));
    return bits == 8 ? std::clamp(value * 255 / 400, 0, 255) : value;
}

// Where a path region is cut into pieces that share one ground (a ridge about a city), the
// pieces meet along edges that each names the other's way round; the ground runs on over such
// an edge, so it eases to the hills only at the outline of the ground as a whole.
struct ShapedArea {
    const GroundArea*                            area = nullptr;
    std::vector<std::pair<RV3Vector, RV3Vector>> banks;  // the edges the ground eases down to
};

bool IsSameHeightJoin(const GroundArea& area, const RV3Vector& from, const RV3Vector& to,
                      const std::vector<GroundArea>& grounds) {
    for (const GroundArea& other : grounds) {
        if (&other == &area || other.height != area.height) continue;
        const std::size_t n = other.outline.size();
        for (std::size_t k = 0; k < n; ++k)
            if (other.outline[k] == to && other.outline[(k + 1) % n] == from) return true;
    }
    return false;
}

std::vector<ShapedArea> ShapeAreas(const std::vector<GroundArea>& grounds) {
    std::vector<ShapedArea> shaped;
    for (const GroundArea& area : grounds) {
        if (area.outline.size() < 3) continue;
        ShapedArea made;
        made.area = &area;
        const std::size_t n = area.outline.size();
        for (std::size_t k = 0; k < n; ++k) {
            const RV3Vector& from = area.outline[k];
            const RV3Vector& to = area.outline[(k + 1) % n];
            if (!IsSameHeightJoin(area, from, to, grounds)) made.banks.emplace_back(from, to);
        }
        shaped.push_back(std::move(made));
    }
    return shaped;
}

// The sample at a map point with the ground areas over the hills.
int32_t ShapedSample(const SyntheticMapOptions& options, const std::vector<ShapedArea>& areas, float x, float y) {
    int32_t sample = HillSample(x, y, options.bits);
    const RV3Vector at(x, y);
    for (const ShapedArea& shapedArea : areas) {
        const GroundArea& area = *shapedArea.area;
        if (!PointInPoly(at, area.outline)) continue;
        float inside = std::numeric_limits<float>::max();
        for (const auto& [from, to] : shapedArea.banks) inside = std::min(inside, DistanceToSegment(at, from, to, nullptr));
        const float t = std::clamp(inside / kGroundBank, 0.0f, 1.0f);
        const float ease = t * t * (3.0f - 2.0f * t);
        const float target = area.height / options.heightScale;
        const float shaped = static_cast<float>(sample) + (target - static_cast<float>(sample)) * ease;
        const int32_t low = options.bits == 8 ? 0 : -32768, high = options.bits == 8 ? 255 : 32767;
        sample = std::clamp(static_cast<int32_t>(std::lround(shaped)), low, high);
    }
    return sample;
}

uint8_t TextureFor(int32_t height, uint32_t bits) {
    const int32_t scaled = bits == 8 ? height * 400 / 255 : height;
    if (scaled < kSandBelow) return 1;
    if (scaled > kRockAbove) return 2;
    return 0;
}

void AddTexture(RV3TerrainEngine& engine, const char* name, uint32_t tile, float scale) {
    auto texture = std::make_unique<RV3TerrainTexture>();
    texture->name = name;
    texture->tag = tile;
    texture->atlasTile = tile;
    texture->fileName = "resources\\images\\terrain\\terrainatlas.dds";  // one 4 x 2 atlas holds every tile
    texture->scale = scale;
    engine.textures.push_back(std::move(texture));
}

void AddHeightRule(RV3TerrainEngine& engine, int32_t value, uint32_t minHeight, uint32_t maxHeight) {
    auto rule = std::make_unique<RV3TerrainPaintRule>();
    rule->value = value;
    rule->enabled = true;
    rule->heightTest = true;
    rule->minHeight = minHeight;
    rule->maxHeight = maxHeight;
    engine.paintRules.push_back(std::move(rule));
}

void SetLightKeys(RV3TerrainEngine& engine) {
    // Spring, summer, autumn, winter: warmer and brighter, then paler and lower.
    const float tints[4][3] = {{1.0f, 0.98f, 0.9f}, {1.0f, 0.95f, 0.8f}, {1.0f, 0.85f, 0.7f}, {0.85f, 0.9f, 1.0f}};
    const float heights[4] = {0.6f, 0.8f, 0.5f, 0.35f};
    for (uint32_t k = 0; k < RV3TerrainEngine::kLightKeyCount; ++k) {
        RV3TerrainLightKey& key = engine.lightKeys[k];
        for (int c = 0; c < 3; ++c) {
            key.diffuse[c] = tints[k][c];
            key.ambient[c] = 0.5f * tints[k][c];
            key.specular[c] = 1.0f;
        }
        key.diffuseIntensity = 1.0f;
        key.ambientIntensity = 0.3f;
        key.specularIntensity = 0.2f;
        // The direction points towards the sun, as the ground's and the objects' shaders read it:
        // behind a camera at heading 0, which looks along +z, and to its side, so that the faces
        // the player first sees (soldiers, walls) are lit and the shadows fall away from the view.
        const float y = heights[k], xz = std::sqrt((1.0f - y * y) / 2.0f);
        key.direction[0] = xz;
        key.direction[1] = y;
        key.direction[2] = -xz;
        key.unused = 0.0f;
    }
}

}  // namespace

int32_t HillSample(float x, float y, uint32_t bits) { return HillHeightOf(x, y, bits); }

void BuildSyntheticTerrain(const SyntheticMapOptions& options, RV3TerrainEngine& engine, PatchTypeList& types) {
    engine.samplesX = engine.samplesY = options.samples;
    engine.bitsPerSample = options.bits;
    engine.spacing = options.spacing;
    engine.heightScale = options.heightScale;
    engine.minColumn = engine.minRow = 0xFFFFFFFFu;
    engine.maxColumn = engine.maxRow = 0;

    AddTexture(engine, "grass", 0, 2.0f);
    AddTexture(engine, "sand", 1, 3.0f);
    AddTexture(engine, "rock", 2, 1.5f);
    AddHeightRule(engine, 1, 0, kSandBelow - 1);
    AddHeightRule(engine, 2, kRockAbove + 1, 0xFFFFu);
    SetLightKeys(engine);

    const uint32_t w = options.samples, h = options.samples, bytes = options.bits / 8;
    const uint32_t span = options.samples - 1;
    const std::vector<ShapedArea> areas = ShapeAreas(options.grounds);
    std::vector<RV3EntityTerrainPatch*> made;
    for (uint32_t row = options.firstRow; row < options.firstRow + options.rows; ++row)
        for (uint32_t column = options.firstColumn; column < options.firstColumn + options.columns; ++column) {
            auto type = std::make_unique<RV3EntityTerrainPatchType>(nullptr, nullptr);
            type->engine = &engine;
            type->id = (row - options.firstRow) * options.columns + (column - options.firstColumn) + 1;
            type->samples = std::make_unique<uint8_t[]>(w * h * bytes);
            type->splat = std::make_unique<uint8_t[]>(w * h + 1);
            std::memset(type->splat.get(), 0, w * h + 1);
            for (uint32_t j = 0; j < h; ++j)
                for (uint32_t i = 0; i < w; ++i) {
                    const float x = options.spacing * static_cast<float>(column * span + i);
                    const float y = options.spacing * static_cast<float>(row * span + j);
                    const int32_t height = ShapedSample(options, areas, x, y);
                    type->SetHeightSample(i, j, height);
                    type->splat[j * w + i] = TextureFor(height, options.bits);
                }
            type->RebuildTextureList();
            auto* patch = static_cast<RV3EntityTerrainPatch*>(type->CreateInstance().release());
            types.push_back(std::move(type));
            engine.AddPatch(column, row, patch, true);
            made.push_back(patch);
        }

    // Normals and error bytes need every neighbour in place; splits then
    // cross borders, so all trees grow before any patch is written down.
    for (RV3EntityTerrainPatch* patch : made) {
        patch->GetPatchType()->ComputeNormals(patch);
        patch->GetPatchType()->ComputeVariance();
    }
    for (RV3EntityTerrainPatch* patch : made) patch->Reset(false);
    for (RV3EntityTerrainPatch* patch : made) patch->Tessellate();
    for (RV3EntityTerrainPatch* patch : made) patch->RebuildLists();
}

}  // namespace terrainmap
