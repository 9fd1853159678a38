#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldGround.h"
#include "game/world/KVTuning.h"
#include "game/world/KVCmdObject.h"
#include "game/world/KVWorldPatch.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/core/RV3Vector3D.h"

namespace {

// A patch's centre is its sample (16, 16); half its diagonal is the distance
// from there to a corner, in samples.
constexpr uint32_t kCentreSample = 16;
const float kHalfDiagonalSamples = std::sqrt(512.0f);
// World patches are keyed by 16-bit grid positions.
constexpr int64_t kLastGridIndex = 0xFFFF;

// Row first, so that keys sort as the walk goes: row by row, column by column.
uint32_t GridKey(uint32_t column, uint32_t row) { return (row << 16) | (column & 0xFFFFu); }

}  // namespace

void KVCmdObject::UpdateSightPatches(float p, float q, bool markForRefresh) {
    if (!KVTuning::Of(GetWorld()).fogOfWar) return;
    KVWorldContext* game = GetWorld();
    const RV3TerrainEngine* terrain = game ? game->Ground().GetTerrain() : nullptr;
    if (!terrain) return;

    const float halfDiagonal = kHalfDiagonalSamples * terrain->spacing;
    const float sight = GetSightRadius();
    const float reach = sight + halfDiagonal;
    const float reachSq = reach * reach;
    const bool contained = m_container.IsValid();
    const auto distanceSq = [&](uint32_t column, uint32_t row) {
        float x = 0.0f, z = 0.0f;
        terrain->PatchVertexToWorld(column, row, kCentreSample, kCentreSample, x, z);
        return (p - x) * (p - x) + (q - z) * (q - z);
    };
    const auto refresh = [&](KVWorldPatch* patch) {
        if (markForRefresh) game->Ground().QueueSightPatch(*patch);
    };

    // Leaving a patch takes it out of the list, so the pass walks a copy.
    for (KVWorldPatch* patch : std::vector<KVWorldPatch*>(m_worldPatches)) {
        if (!contained && sight > 0.0f && distanceSq(patch->gridX, patch->gridZ) <= reachSq) continue;
        patch->RemoveObserver(this);
        refresh(patch);
    }
    // An object that sees nothing would otherwise join the patch it stands in (a sight that is not
    // a number sees nothing).
    if (contained || !(sight > 0.0f)) return;

    const int64_t n = static_cast<int64_t>(std::min(std::ceil(sight / halfDiagonal), static_cast<float>(kLastGridIndex)));
    uint32_t px = 0, pz = 0;
    terrain->WorldToPatch(p, q, px, pz);
    const int64_t firstZ = std::max<int64_t>(0, int64_t{pz} - n), lastZ = std::min<int64_t>(int64_t{pz} + n, kLastGridIndex);
    const int64_t firstX = std::max<int64_t>(0, int64_t{px} - n), lastX = std::min<int64_t>(int64_t{px} + n, kLastGridIndex);

    // The patches held already, by grid key, so that each cell of the walk finds its own at once.
    std::vector<std::pair<uint32_t, KVWorldPatch*>> held;
    held.reserve(m_worldPatches.size());
    for (KVWorldPatch* patch : m_worldPatches) held.emplace_back(GridKey(patch->gridX, patch->gridZ), patch);
    std::sort(held.begin(), held.end());
    const auto visit = [&](uint32_t column, uint32_t row, KVWorldPatch* patch) {
        if (distanceSq(column, row) >= reachSq) return;
        const uint32_t key = GridKey(column, row);
        const auto found = std::lower_bound(held.begin(), held.end(), std::make_pair(key, static_cast<KVWorldPatch*>(nullptr)));
        if (found != held.end() && found->first == key) {
            refresh(found->second);
            return;
        }
        if (!patch) patch = game->Ground().GetWorldPatch(column, row);
        if (!patch) return;
        patch->AddObserver(this);
        refresh(patch);
    };

    // A square wider than the map walks the map's patches instead, so that a sight of any size
    // costs no more than the map has patches; they are taken in the order the walk takes them.
    const std::unordered_map<uint32_t, KVWorldPatch*>& all = game->Ground().GetAllWorldPatches();
    const uint64_t square = static_cast<uint64_t>(lastZ - firstZ + 1) * static_cast<uint64_t>(lastX - firstX + 1);
    if (square > all.size()) {
        std::vector<KVWorldPatch*> inside;
        for (const auto& entry : all) {
            KVWorldPatch* patch = entry.second;
            if (patch && patch->gridX >= firstX && patch->gridX <= lastX && patch->gridZ >= firstZ &&
                patch->gridZ <= lastZ)
                inside.push_back(patch);
        }
        std::sort(inside.begin(), inside.end(), [](const KVWorldPatch* a, const KVWorldPatch* b) {
            return GridKey(a->gridX, a->gridZ) < GridKey(b->gridX, b->gridZ);
        });
        for (KVWorldPatch* patch : inside) visit(patch->gridX, patch->gridZ, patch);
        return;
    }
    for (int64_t z = firstZ; z <= lastZ; ++z)
        for (int64_t x = firstX; x <= lastX; ++x) visit(static_cast<uint32_t>(x), static_cast<uint32_t>(z), nullptr);
}

void KVCmdObject::QueryObjectsInSquare(float halfSize, const RV3Vector& centre, std::vector<KVPathRegion*>& out) const {
    const KVWorldContext* game = GetWorld();
    if (!game) return;
    const float x0 = centre.x - halfSize, z0 = centre.y - halfSize;
    const float x1 = centre.x + halfSize, z1 = centre.y + halfSize;
    // Inside each line (a, b, c) where a x + b z + c >= 0.
    const RV3Vector3D sides[4] = {RV3Vector3D(1.0f, 0.0f, -x0), RV3Vector3D(0.0f, 1.0f, -z0),
                                  RV3Vector3D(-1.0f, 0.0f, x1), RV3Vector3D(0.0f, -1.0f, z1)};
    game->Ground().GetRegionTree(KVWorldGround::kOpenRegionTree).Query(x0, z0, x1, z1, sides, 4, out);
}

void KVCmdObject::SetTransferSourceRole(bool source) {
    if (m_transferSourceRole == source) return;
    m_transferSourceRole = source;
    for (KVWorldPatch* patch : m_worldPatches) patch->OnObserverRoleChanged(this);
}
