#pragma once
// Small terrain grids built in code: an engine with chosen grid values and
// patches whose types hold samples, splat and (optionally) no normals.

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "rv3/3d/RV3RenderHost.h"
#include "rv3/3d/terrain/RV3EntityTerrainPatch.h"
#include "rv3/3d/terrain/RV3EntityTerrainPatchType.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"

// count bytes counting up from first (wrapping at 256).
inline std::vector<uint8_t> Range(uint8_t first, uint32_t count) {
    std::vector<uint8_t> out;
    for (uint32_t n = 0; n < count; ++n) out.push_back(static_cast<uint8_t>(first + n));
    return out;
}

class RV3App;

// Types are declared before the engine so that the engine (which deletes its
// patches) goes first and every type outlives its patches.
struct TerrainGrid {
    using HeightFn = std::function<int32_t(uint32_t column, uint32_t row, uint32_t i, uint32_t j)>;
    using SplatFn = std::function<uint8_t(uint32_t column, uint32_t row, uint32_t i, uint32_t j)>;

    explicit TerrainGrid(uint32_t samples = 33, uint32_t bits = 16, RV3RenderHost* app = nullptr) : app(app) {
        engine.samplesX = samples;
        engine.samplesY = samples;
        engine.bitsPerSample = bits;
    }

    // A type with samples from height (0 when empty) and a splat array from splat (0 when empty).
    RV3EntityTerrainPatchType& MakeType(uint32_t column, uint32_t row, const HeightFn& height = {},
                                        const SplatFn& splat = {}) {
        auto type = std::make_unique<RV3EntityTerrainPatchType>(app, nullptr);
        type->engine = &engine;
        type->id = static_cast<uint32_t>(types.size() + 1);
        const uint32_t w = engine.samplesX, h = engine.samplesY, bytes = engine.bitsPerSample / 8;
        type->samples = std::make_unique<uint8_t[]>(w * h * bytes);
        type->splat = std::make_unique<uint8_t[]>(w * h + 1);
        std::memset(type->splat.get(), 0, w * h + 1);
        for (uint32_t j = 0; j < h; ++j)
            for (uint32_t i = 0; i < w; ++i) {
                const int32_t value = height ? height(column, row, i, j) : 0;
                uint8_t* at = type->samples.get() + (j * w + i) * bytes;
                at[0] = static_cast<uint8_t>(value & 0xFF);
                if (bytes == 2) at[1] = static_cast<uint8_t>((value >> 8) & 0xFF);
                if (splat) type->splat[j * w + i] = splat(column, row, i, j);
            }
        types.push_back(std::move(type));
        return *types.back();
    }

    // A patch of a new type, added to the engine (linking as asked).
    RV3EntityTerrainPatch& AddPatch(uint32_t column, uint32_t row, bool link, const HeightFn& height = {},
                                    const SplatFn& splat = {}) {
        RV3EntityTerrainPatchType& type = MakeType(column, row, height, splat);
        auto* patch = static_cast<RV3EntityTerrainPatch*>(type.CreateInstance().release());
        engine.AddPatch(column, row, patch, link);
        return *patch;
    }

    RV3RenderHost*                                          app;
    std::vector<std::unique_ptr<RV3EntityTerrainPatchType>> types;
    RV3TerrainEngine                                        engine;
};
