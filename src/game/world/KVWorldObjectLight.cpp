/*
 * Works out the light the terrain gives an object and eases the object's colour towards it.
 * SampleTerrainLight only reads: it builds a target colour from the patch and its terrain engine,
 * and takes the season bit for alpha through the game's ground, rules and clock. BlendTerrainLight
 * moves a colour the caller holds towards such a target, at a pace set by the object's calendar
 * stamp. The two share no target, so the caller carries it from one to the other.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldClock.h"
#include "game/world/KVWorldGround.h"
#include "game/world/KVWorldRules.h"
#include "game/world/KVTuning.h"
#include "game/world/KVWorldObject.h"
#include "game/world/KVWorldPatch.h"
#include "rv3/3d/terrain/RV3EntityTerrainPatchType.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"

namespace {

// Light keys' terms: diffuse colour, ambient colour, direction.
constexpr int kDiffuseTerm = 1;
constexpr int kAmbientTerm = 2;
constexpr int kDirectionTerm = 4;
constexpr float kDiffuseShare = 0.8f;
constexpr float kShadedAlpha = 0.75f;
// The season-shade mask has a byte per unit cell and a bit per eighth of the year.
constexpr uint32_t kShadeCellsPerSide = 16;
constexpr float kShadeParts = 8.0f;

// The sample whose normal lights a point: its cell's corner along one axis,
// held on the patch's samples so that a point beside the patch reads its edge.
uint32_t LightSample(float coordinate, uint32_t patchIndex, uint32_t samples, float spacing) {
    // A patch of n samples spans n - 1 spacings. With 33 samples 0.36 apart, patch 2 starts at 32
    // * 2 * 0.36 = 23.04, so coordinate 24 gives 0.96 / 0.36 = 2.67 and sample 2.
    const float origin = static_cast<float>(samples - 1) * static_cast<float>(patchIndex) * spacing;
    const float sample = std::floor((coordinate - origin) / spacing);
    // The negated test also catches NaN, which must not reach the cast to unsigned below.
    if (!(sample >= 0.0f)) return 0;
    return static_cast<uint32_t>(std::min(sample, static_cast<float>(samples - 1)));
}

}  // namespace

RV3Color KVWorldObject::SampleTerrainLight(const RV3Vector& position, const KVWorldPatch* patch) const {
    const RV3TerrainEngine* terrain = patch ? patch->GetEngine() : nullptr;
    if (!terrain) return RV3Color(1.0f, 1.0f, 1.0f, 1.0f);
    const gfx9::D3DXVECTOR3 diffuse = terrain->GetInterpolatedLight(kDiffuseTerm);
    const gfx9::D3DXVECTOR3 ambient = terrain->GetInterpolatedLight(kAmbientTerm);
    const gfx9::D3DXVECTOR3 direction = terrain->GetInterpolatedLight(kDirectionTerm);

    const uint32_t column = LightSample(position.x, patch->gridX, terrain->samplesX, terrain->spacing);
    const uint32_t row = LightSample(position.y, patch->gridZ, terrain->samplesY, terrain->spacing);
    const RV3EntityTerrainPatchType* type = patch->GetPatchType();
    const gfx9::D3DXVECTOR3 normal = type ? type->GetNormalOrUp(column, row) : gfx9::D3DXVECTOR3(0.0f, 1.0f, 0.0f);
    const float facing = normal.x * direction.x + normal.y * direction.y + normal.z * direction.z;
    const float lambert = std::clamp(facing, 0.0f, 1.0f);

    float alpha = 1.0f;
    KVWorldContext* game = GetWorld();
    if (!patch->seasonShadeMask.empty() && game) {
        uint32_t patchColumn = 0, patchRow = 0;
        int32_t cell = 0;
        game->Ground().GetPatchCell(position.x, position.y, patchColumn, patchRow, cell, kShadeCellsPerSide);
        const float year = game->Rules().GetTuning().daysInYear;
        // In a year of 360 days, day 450 is day 90 of its year: 90 / 360 * 8 = 2, so bit 2
        // decides. A negative day gives a negative part and a year of 0 gives NaN; the range test
        // below turns both away and alpha stays 1.
        const float part = std::floor(std::fmod(game->Clock().GetGameDay(), year) / year * kShadeParts);
        // A mask smaller than the cells of a full patch shades none of the cells it lacks.
        const bool inMask = cell >= 0 && static_cast<size_t>(cell) < patch->seasonShadeMask.size();
        if (inMask && part >= 0.0f && part < kShadeParts &&
            (patch->seasonShadeMask[static_cast<size_t>(cell)] >> static_cast<uint32_t>(part)) & 1u)
            alpha = kShadedAlpha;
    }
    return RV3Color(ambient.x + kDiffuseShare * lambert * diffuse.x, ambient.y + kDiffuseShare * lambert * diffuse.y,
                    ambient.z + kDiffuseShare * lambert * diffuse.z, alpha);
}

bool KVWorldObject::BlendTerrainLight(RV3Color& current, const RV3Color& target, bool immediate) const {
    if (immediate) {
        current = target;
        return false;
    }
    // Call this before the object's time is stamped anew, or the age is near zero and the colour
    // hardly moves. An age of 0.05 days gives a step of 0.1.
    const float step = 2.0f * GetFrameAge();
    const std::array<float*, 4> from = {&current.red, &current.green, &current.blue, &current.alpha};
    const std::array<float, 4> to = {target.red, target.green, target.blue, target.alpha};
    bool differed = false;
    for (size_t i = 0; i < from.size(); ++i) {
        float& value = *from[i];
        if (value < to[i]) {
            // The target caps the step: 0.5 moving by 0.1 towards 0.55 stops at 0.55. That last
            // step still reports a difference; the next call reports none.
            value = std::min(value + step, to[i]);
            differed = true;
        } else if (value > to[i]) {
            value = std::max(value - step, to[i]);
            differed = true;
        }
    }
    return differed;
}
