// The once-a-frame choice of the patches to draw: the camera's footprint on
// the ground, the patches under it, and the 50 nearest when more qualify.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>

#include "rv3/2d/RV3StaticPoly.h"
#include "rv3/3d/RV3Camera.h"
#include "rv3/3d/terrain/RV3EntityTerrainPatch.h"
#include "rv3/3d/terrain/RV3EntityTerrainPatchType.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/resources/RV3TextureResource.h"

using gfx9::D3DXVECTOR3;

namespace {

// The lower screen corners aim at this height so the footprint reaches
// slightly past the camera's feet.
constexpr float kLowerPlane = 8.0f;
// A corner ray (nearly) parallel to the ground never meets it; it is given a
// point this far along its ground direction instead, far beyond any map but
// small enough that the polygon arithmetic stays finite. The clamp to the
// map then cuts the footprint back as it does for any distant point.
constexpr float kFarReach = 1.0e9f;

// Where the ray crosses the plane `height` below its origin (an upward ray is
// mirrored, so it still yields a point), as a map point.
RV3Vector PlanePoint(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, float height) {
    const float ground = std::sqrt(direction.x * direction.x + direction.z * direction.z);
    float t = 0.0f;
    if (height != 0.0f) {
        t = !RV3TerrainEngine::IsFlatRay(direction) ? std::fabs(height / direction.y) : kFarReach;
        if (t * ground > kFarReach) t = kFarReach / ground;
    }
    return RV3Vector(origin.z + t * direction.z, origin.x + t * direction.x);
}

bool IsFinite(const RV3Vector& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Patch index of a box edge, kept within the grid's 16-bit range.
int64_t GridIndex(float value) {
    if (std::isnan(value)) return 0;
    return static_cast<int64_t>(std::clamp(value, -1.0f, 65536.0f));
}

// The camera's footprint on the ground: the screen corners' rays (clip space,
// +y up) meet the ground (upper two) or the plane just above it (lower two).
// The box also takes in where the lower rays meet the ground itself.
void BuildFootprint(const RV3Camera& camera, RV3StaticPoly& footprint, RV3Bounds2D& box) {
    static constexpr float kCorners[4][2] = {{-1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, -1.0f}, {-1.0f, -1.0f}};
    RV3Vector groundPoints[2];
    for (uint32_t k = 0; k < 4; ++k) {
        D3DXVECTOR3 origin, direction;
        camera.Unproject(kCorners[k][0], kCorners[k][1], &origin, &direction);
        if (k < 2) {
            footprint.SetPoint(k, PlanePoint(origin, direction, origin.y));
        } else {
            footprint.SetPoint(k, PlanePoint(origin, direction, std::max(origin.y - kLowerPlane, 0.0f)));
            groundPoints[k - 2] = PlanePoint(origin, direction, origin.y);
        }
    }
    box = footprint.GetBounds();
    for (const RV3Vector& p : groundPoints) {
        box.minX = std::min(box.minX, p.x);
        box.maxX = std::max(box.maxX, p.x);
        box.minY = std::min(box.minY, p.y);
        box.maxY = std::max(box.maxY, p.y);
    }
}

// The new visible list while the pass fills it: at most 50 patches, and their
// squared distances to the camera so the farthest can give way.
class NearestPatches {
public:
    static constexpr uint32_t kCapacity = RV3TerrainEngine::kMaxVisiblePatches;

    // Takes a visible patch, in place of the farthest when full; a patch not
    // taken (or given up) loses its visible flag.
    void Offer(RV3EntityTerrainPatch* patch, float distanceSq) {
        if (m_count < kCapacity) {
            m_byDistance.emplace(distanceSq, m_count);
            Place(m_count++, patch);
            return;
        }
        // Of equal distances the last inserted is the one given up.
        const auto farthest = std::prev(m_byDistance.end());
        if (!(distanceSq < farthest->first)) {
            patch->visible = 0;
            return;
        }
        const uint32_t slot = farthest->second;
        m_byDistance.erase(farthest);
        m_byDistance.emplace(distanceSq, slot);
        m_slots[slot]->visible = 0;
        Place(slot, patch);
    }
    // Clears the flags of every patch taken.
    void Abandon() {
        for (uint32_t k = 0; k < m_count; ++k) m_slots[k]->visible = 0;
    }
    uint32_t Count() const { return m_count; }
    RV3EntityTerrainPatch* const* Slots() const { return m_slots; }

private:
    void Place(uint32_t slot, RV3EntityTerrainPatch* patch) {
        if (RV3EntityTerrainPatchType* type = patch->GetPatchType()) type->counter2 = 0;
        m_slots[slot] = patch;
    }

    RV3EntityTerrainPatch*         m_slots[kCapacity] = {};
    uint32_t                       m_count = 0;
    std::multimap<float, uint32_t> m_byDistance;
};

}  // namespace

int RV3TerrainEngine::BuildVisiblePatches(float frameMs) {
    if (camera) ChooseVisiblePatches();
    if (colourTexture) colourTexture->Cache();
    for (const auto& entry : textures)
        if (entry && entry->texture) entry->texture->Cache();
    cycleTime = std::fmod(cycleTime + frameMs / 1000.0f * 0.001f, 1.0f);
    return 1;
}

void RV3TerrainEngine::ChooseVisiblePatches() {
    const float patchU = static_cast<float>(samplesX - 1) * spacing;
    const float patchV = static_cast<float>(samplesY - 1) * spacing;
    RV3StaticPoly footprint(4);
    RV3Bounds2D box;
    BuildFootprint(*camera, footprint, box);
    const RV3Vector centroid = footprint.GetCentroid();

    // The limits use the sample counts, not the patch spans, so the box may
    // reach a little past the last patch; missing patches are skipped below.
    const float reachU = static_cast<float>(samplesX) * spacing, reachV = static_cast<float>(samplesY) * spacing;
    box.minX = std::max(box.minX, static_cast<float>(minColumn) * reachU);
    box.maxX = std::min(box.maxX, static_cast<float>(maxColumn + 1.0) * reachU);
    box.minY = std::max(box.minY, static_cast<float>(minRow) * reachV);
    box.maxY = std::min(box.maxY, static_cast<float>(maxRow + 1.0) * reachV);
    const int64_t firstColumn = std::max<int64_t>(GridIndex(std::floor(box.minX / patchU)), 0);
    const int64_t endColumn = GridIndex(std::ceil(box.maxX / patchU));
    const int64_t firstRow = std::max<int64_t>(GridIndex(std::floor(box.minY / patchV)), 0);
    const int64_t endRow = GridIndex(std::ceil(box.maxY / patchV));
    const float radius = patchU + std::max(box.maxY - box.minY, box.maxX - box.minX);
    const float radiusSq = radius * radius;

    for (uint32_t k = 0; k < visibleCount; ++k)
        if (visiblePatches[k]) visiblePatches[k]->visible = 0;

    const D3DXVECTOR3& eye = camera->GetPosition();
    const RV3Vector cameraGround(eye.z, eye.x);
    NearestPatches chosen;
    // A degenerate footprint (corners on one line) has no centre to measure from.
    const bool usable = IsFinite(centroid);
    for (int64_t row = firstRow; usable && row < endRow; ++row) {
        for (int64_t column = firstColumn; column < endColumn; ++column) {
            RV3EntityTerrainPatch* patch = GetPatch(static_cast<uint32_t>(column), static_cast<uint32_t>(row));
            if (!patch) continue;
            const float c = static_cast<float>(patch->column), r = static_cast<float>(patch->row);
            const RV3Vector centre((c + 0.5f) * patchU, (r + 0.5f) * patchV);
            if (patch->visible) {
                // The patches taken so far are not listed after all: their flags go with the pass.
                chosen.Abandon();
                RV3_THROW(RV3Exception,
                          FormatString("Error building terrain. Patch (%d, %d) should not be visible before "
                                       "visibilty check.",
                                       static_cast<int>(column), static_cast<int>(row)),
                          "3d\\RV3TerrainEngine");
            }
            if (radiusSq > centroid.DistanceSquared(centre)) {
                // The patch's square grown by 0.3 patch on every side.
                const RV3Vector grown[4] = {
                    {(c - 0.3f) * patchU, (r - 0.3f) * patchV},
                    {(c + 1.3f) * patchU, (r - 0.3f) * patchV},
                    {(c + 1.3f) * patchU, (r + 1.3f) * patchV},
                    {(c - 0.3f) * patchU, (r + 1.3f) * patchV},
                };
                patch->visible = footprint.IntersectsPoly(grown, 4) ? 1 : 0;
            }
            if (patch->visible) chosen.Offer(patch, cameraGround.DistanceSquared(centre));
        }
    }

    for (uint32_t k = 0; k < visibleCount; ++k)
        if (visiblePatches[k] && !visiblePatches[k]->visible) visiblePatches[k]->ReleaseBuffers();
    triangleTotal = 0;
    // A pass that lists nothing leaves the old list (flags clear) in place.
    if (chosen.Count() == 0) return;
    std::copy(chosen.Slots(), chosen.Slots() + kMaxVisiblePatches, std::begin(visiblePatches));
    visibleCount = chosen.Count();
}
