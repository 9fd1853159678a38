// Ground points to patch and sample indices and back, and where camera rays
// meet the terrain.
#include <algorithm>
#include <cmath>
#include <limits>

#include "rv3/3d/terrain/RV3EntityTerrainPatch.h"
#include "rv3/3d/terrain/RV3EntityTerrainPatchType.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"

using gfx9::D3DXVECTOR3;

namespace {

// Both ray operations aim at this plane when nothing is hit.
constexpr float kPlaneHeight = 0.2f;

// The integer part of x, saturated to the 32-bit range (NaN gives 0), so
// points far off the map give far-off indices instead of undefined ones.
int64_t IntegerPart(double x) {
    if (std::isnan(x)) return 0;
    constexpr double lo = std::numeric_limits<int32_t>::min();
    constexpr double hi = std::numeric_limits<int32_t>::max();
    return static_cast<int64_t>(std::trunc(std::clamp(x, lo, hi)));
}

// Sample index along one axis as unsigned 32-bit arithmetic: a negative
// index wraps to a very large one.
uint32_t SampleIndex(double coordinate, float spacing) {
    return static_cast<uint32_t>(IntegerPart(coordinate / spacing));
}

}  // namespace

bool RV3TerrainEngine::IsFlatRay(const D3DXVECTOR3& d) {
    // A height change below this fraction of the length never meets the plane in reach.
    constexpr float kFlatRay = 1.0e-6f;
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    return !(std::fabs(d.y) >= kFlatRay * length) || length == 0.0f;
}

RV3EntityTerrainPatch* RV3TerrainEngine::FindGridPatch(uint32_t column, uint32_t row) const {
    if (column > 0xFFFFu || row > 0xFFFFu) return nullptr;
    return GetPatch(column, row);
}

void RV3TerrainEngine::WorldToPatchVertex(float u, float v, uint32_t& column, uint32_t& row, uint32_t& sampleColumn,
                                          uint32_t& sampleRow) const {
    const uint32_t i = SampleIndex(u, spacing);
    const uint32_t j = SampleIndex(v, spacing);
    column = i / (samplesX - 1);
    sampleColumn = i % (samplesX - 1);
    row = j / (samplesY - 1);
    sampleRow = j % (samplesY - 1);
}

void RV3TerrainEngine::WorldToPatch(float u, float v, uint32_t& column, uint32_t& row) const {
    uint32_t sampleColumn = 0, sampleRow = 0;
    WorldToPatchVertex(u, v, column, row, sampleColumn, sampleRow);
}

void RV3TerrainEngine::PatchVertexToWorld(uint32_t column, uint32_t row, uint32_t sampleColumn, uint32_t sampleRow,
                                          float& u, float& v) const {
    u = static_cast<float>(column * (samplesX - 1) + sampleColumn) * spacing;
    v = static_cast<float>(row * (samplesY - 1) + sampleRow) * spacing;
}

void RV3TerrainEngine::TerrainHitPoint(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, float& u,
                                       float& v) const {
    u = v = 0.0f;
    if (IsFlatRay(direction)) return;
    const float t = std::fabs((origin.y - kPlaneHeight) / direction.y);
    const D3DXVECTOR3 end = origin + direction * t;
    u = end.z;
    v = end.x;

    const int64_t su = IntegerPart(origin.z / spacing), sv = IntegerPart(origin.x / spacing);
    const int64_t eu = IntegerPart(end.z / spacing), ev = IntegerPart(end.x / spacing);
    const float fu = std::fmod(end.z, spacing), fv = std::fmod(end.x, spacing);
    const int64_t n = std::max(std::llabs(eu - su), std::llabs(ev - sv));
    if (n == 0) return;
    // Cell position in 8.8 fixed point.
    const int64_t du = (eu - su) * 256 / n, dv = (ev - sv) * 256 / n;
    const float drop = origin.y / static_cast<float>(n);
    float h = origin.y;
    int64_t cellU = su * 256, cellV = sv * 256;
    const uint32_t spanU = samplesX - 1, spanV = samplesY - 1;
    RV3EntityTerrainPatch* patch = nullptr;
    uint32_t patchColumn = 0, patchRow = 0;
    for (int64_t step = 0; step < n; ++step) {
        const uint32_t cu = static_cast<uint32_t>(cellU >> 8), cv = static_cast<uint32_t>(cellV >> 8);
        const uint32_t column = cu / spanU, sampleColumn = cu % spanU;
        const uint32_t row = cv / spanV, sampleRow = cv % spanV;
        if (!patch || column != patchColumn || row != patchRow) {
            patch = FindGridPatch(column, row);
            patchColumn = column;
            patchRow = row;
        }
        // The march leaves the grid: nothing further can be hit.
        if (!patch) return;
        const RV3EntityTerrainPatchType* type = patch->GetPatchType();
        const int32_t sample = std::max(type ? type->GetHeightSample(sampleColumn, sampleRow) : -1, 6);
        if (std::trunc(h) < heightScale * static_cast<float>(sample)) {
            u = static_cast<float>(column * spanU + sampleColumn) * spacing + fu;
            v = static_cast<float>(row * spanV + sampleRow) * spacing + fv;
            return;
        }
        h -= drop;
        cellU += du;
        cellV += dv;
    }
}

D3DXVECTOR3 RV3TerrainEngine::PickRay(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction) const {
    // A ray parallel to the ground has no plane point to march to (and would
    // march without end); it answers like TerrainHitPoint does.
    if (IsFlatRay(direction)) return D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    const float t = std::fabs((origin.y - kPlaneHeight) / direction.y);
    const D3DXVECTOR3 end = origin + direction * t;
    const D3DXVECTOR3 planePoint(end.z, end.x, end.y);
    const D3DXVECTOR3 toEnd = end - origin;
    const double length = std::sqrt(double(toEnd.x) * toEnd.x + double(toEnd.y) * toEnd.y + double(toEnd.z) * toEnd.z);
    if (!(length > 0.0) || patches.empty()) return planePoint;

    // Step k stands at origin + k * spacing along the ground track, for every
    // k with k * spacing < length. Only steps inside the grid's box can meet a
    // patch, so the march is clipped to that box: a nearly flat ray otherwise
    // takes millions of steps over empty ground.
    const double stepU = (double(end.z) - origin.z) / length * spacing;
    const double stepV = (double(end.x) - origin.x) / length * spacing;
    double first = 0.0;
    double last = std::ceil(length / spacing) - 1.0;
    const auto clip = [&first, &last](double start, double step, double lo, double hi) {
        if (step == 0.0) {
            if (start < lo || start > hi) last = -1.0;
            return;
        }
        double a = (lo - start) / step, b = (hi - start) / step;
        if (a > b) std::swap(a, b);
        first = std::max(first, std::ceil(a));
        last = std::min(last, std::floor(b));
    };
    // Points within one spacing below the box still truncate into its first column or row.
    const double spanU = double(samplesX - 1) * spacing, spanV = double(samplesY - 1) * spacing;
    clip(origin.z, stepU, minColumn * spanU - spacing, (double(maxColumn) + 1.0) * spanU);
    clip(origin.x, stepV, minRow * spanV - spacing, (double(maxRow) + 1.0) * spanV);

    RV3EntityTerrainPatch* current = nullptr;
    for (double k = first; k <= last; k += 1.0) {
        const double u = origin.z + k * stepU, v = origin.x + k * stepV;
        const uint32_t column = SampleIndex(u, spacing) / (samplesX - 1);
        const uint32_t row = SampleIndex(v, spacing) / (samplesY - 1);
        if (current && current->column == column && current->row == row) continue;
        current = FindGridPatch(column, row);
        D3DXVECTOR3 hit;
        if (current && current->IntersectRay(origin, direction, hit)) return end.y > hit.z ? planePoint : hit;
    }
    return planePoint;
}
