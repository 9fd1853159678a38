/*
 * Moves circular objects towards their attractors in small steps while closed region edges and
 * other objects push on them. Step runs Relax on each unpinned object and marks the system settled
 * once none moves. The objects live in m_objects under their IDs; the optional grid holds only
 * IDs, filed by position, so adding, removing and renumbering touch both. Region lookups and
 * terrain heights come from the host through the manager, and both may be absent.
 */
#include "game/nav/KVCollisionSystem.h"

#include <cmath>
#include <cstdio>
#include <numbers>

#include "game/nav/KVCollisionManager.h"
#include "game/nav/KVNavigationHost.h"
#include "game/nav/KVPathRegion.h"
#include "rv3/2d/RV3Geometry2D.h"
#include "rv3/2d/RV3VectorOps.h"
#include "rv3/core/RV3Exception.h"

using namespace rv3geom;

namespace {

constexpr float kNoWall = 9.0e9f;
constexpr float kWallPush = 10.0f;
constexpr float kSoftWeight = 1.2f;
constexpr float kHardWeight = 5.0f;
// The longest move of one step at factor 1, in map units; Relax scales it down for weaker forces.
constexpr float kMaxStep = 0.1f;
constexpr uint32_t kCircleSegments = 16;
constexpr uint32_t kPinnedColour = 0xFF0000FFu;
constexpr uint32_t kFreeColour = 0xFFFF0000u;
constexpr uint32_t kAttractorColour = 0xFF00FFFFu;

// The soft threshold: 1 / (1 + e^x), the exponential in double precision.
float Logistic(float x) { return static_cast<float>(1.0 / (1.0 + std::exp(static_cast<double>(x)))); }

// Whether a region lets collision objects through its edge.
bool IsOpen(const KVPathRegion* behind) {
    // A region that is both land and water passes, a water-only one does not, and forest makes no
    // difference. No region behind the edge counts as closed.
    return behind && !behind->IsBlocked() && !(behind->GetFlags() & KVPathRegion::kCity) &&
           (behind->GetFlags() & KVPathRegion::kLand);
}

}  // namespace

KVCollisionSystem::KVCollisionSystem(KVCollisionManager* manager) : m_manager(manager) {}

KVCollisionObject& KVCollisionSystem::AddObject(int32_t id, const RV3Vector& position, KVPathRegion* region,
                                                float radius, bool soft, bool pinned) {
    // Without this check emplace would keep the old object silently while the grid listed the ID a
    // second time.
    if (m_objects.count(id))
        RV3_THROW(RV3Exception, "Object ID already found in collision system.", "KVCollisionManager");
    KVCollisionObject object;
    object.id = id;
    object.position = position;
    object.region = region;
    object.radius = radius;
    object.soft = soft;
    object.pinned = pinned;
    // Filed before it is added, so a position outside the grid changes nothing.
    if (HasGrid()) {
        const uint32_t cell = GetCellIndex(position);
        KVCollisionObject& added = m_objects.emplace(id, std::move(object)).first->second;
        m_cells[cell].push_back(id);
        return added;
    }
    return m_objects.emplace(id, std::move(object)).first->second;
}

void KVCollisionSystem::RemoveObject(int32_t id) {
    const auto found = m_objects.find(id);
    if (found == m_objects.end()) return;
    // The grid entry goes first, because finding it needs the ID and position of the object erased
    // next.
    if (HasGrid()) GridRemove(found->second);
    m_objects.erase(found);
}

KVCollisionObject* KVCollisionSystem::FindObject(int32_t id) {
    const auto found = m_objects.find(id);
    return found == m_objects.end() ? nullptr : &found->second;
}

void KVCollisionSystem::Renumber() {
    // Objects with IDs 3, 7 and 12 become 0, 1 and 2. They are moved into a new map, so pointers
    // and references obtained earlier from FindObject or AddObject must not be used afterwards.
    ObjectMap renumbered;
    int32_t next = 0;
    for (auto& [id, object] : m_objects) {
        object.id = next;
        renumbered.emplace(next++, std::move(object));
    }
    m_objects = std::move(renumbered);
    if (!HasGrid()) return;
    // The cells still list the old IDs, so they are emptied and filled again from the renumbered
    // objects.
    for (auto& cell : m_cells) cell.clear();
    for (const auto& [id, object] : m_objects) m_cells[GetCellIndex(object.position)].push_back(id);
}

void KVCollisionSystem::Step(float factor) {
    bool moved = false;
    // Objects move in place one after another, so a later object already reacts to the new
    // positions of the earlier ones. The order of the map therefore affects the result.
    for (auto& [id, object] : m_objects)
        if (!object.pinned && Relax(object, factor)) moved = true;
    // A system that is empty or holds only pinned objects settles on its first step. The manager
    // steps relaxing systems only, so a settled one rests until its state is set back.
    if (!moved) state = kSettled;
}

bool KVCollisionSystem::Relax(KVCollisionObject& object, float factor) {
    RV3Vector attraction, walls, soft, hard;
    for (const auto& [key, attractor] : object.attractors) {
        float d = 0.0f;
        const RV3Vector u = object.position.DirectionTo(attractor.point, &d);
        // With radii 1 and 3, a distance of 3 gives the exponent -5 and a weight of 0.993, a
        // distance of 2 gives 0 and 0.5, and a distance of 1 gives 5 and 0.007. The pull thus
        // fades as the object arrives instead of stopping abruptly.
        const float w = Logistic(10.0f * (attractor.outerRadius - d) / (attractor.outerRadius - attractor.innerRadius) - 5.0f);
        attraction = attraction + u * w;
    }

    float nearestWall = kNoWall;
    if (const KVPathRegion* region = object.region)
        for (uint32_t i = 0; i < region->GetCount(); ++i) {
            const KVPathRegionEdge& edge = *region->GetEdge(i);
            if (IsOpen(edge.neighbour)) continue;
            // On the last edge i + 1 equals the count, so this relies on GetPoint wrapping round
            // to point 0.
            const float d = DistanceToSegment(object.position, region->GetPoint(i), region->GetPoint(i + 1), nullptr);
            if (d < nearestWall) nearestWall = d;
            // The push follows the edge's normal rather than the line from the nearest point,
            // which would have no direction at distance 0. It falls from 10 on the edge to 5 at
            // half the object's radius and about 0.07 just inside the full radius; beyond that the
            // edge does not push.
            const RV3Vector n = Left(edge.direction);
            if (d == 0.0f)
                walls = walls + n * kWallPush;
            else if (d < object.radius)
                walls = walls + n * (kWallPush * Logistic(10.0f * d / object.radius - 5.0f));
        }

    for (const auto& [otherId, other] : m_objects) {
        if (&other == &object) continue;
        float d = 0.0f;
        // Pointing from the other object to this one; zero when they coincide.
        const RV3Vector v = other.position.DirectionTo(object.position, &d);
        // The weight depends on the distance relative to both radii: two objects of radius 1 get
        // 0.993 when almost coinciding, 0.5 at distance 1 and 0.007 when they just touch at 2.
        // There is no cut-off, but beyond contact the push soon becomes negligible.
        const float w = Logistic(10.0f * d / (object.radius + other.radius) - 5.0f);
        if (other.soft)
            soft = soft + v * (w * kSoftWeight);
        else
            hard = hard + v * (w * kHardWeight);
    }

    RV3Vector sum = attraction + soft + walls;
    sum = sum + hard * Dot(sum, hard);
    const float strength = Length(sum);
    // Forces this weak count as rest, which lets the system settle. Written as a negation, the
    // test also stops a NaN strength before it reaches the position.
    if (!(strength > 0.01f)) return false;
    // A strength of 0.5 gives the exponent 0 and a step of 0.05, while a strength of 1 already
    // gives 0.0993. Strong forces therefore change the direction but hardly lengthen the step
    // beyond that.
    const float s = kMaxStep * Logistic(10.0f * (1.0f - strength) - 5.0f);
    object.position = object.position + sum / strength * (s * factor);

    if (object.region && 1.2f * s * factor <= nearestWall) return true;
    if (object.region && object.region->Contains(object.position)) return true;
    const KVNavigationHost* host = m_manager ? m_manager->GetHost() : nullptr;
    // Without a host the region becomes null. The object then feels no walls, and each later move
    // that gets this far asks for its region again.
    object.region = host ? host->FindPathRegionAt(object.position) : nullptr;
    return true;
}

void KVCollisionSystem::DrawDebug(KVDebugVertex* lines, uint32_t& lineCount, uint32_t capacity) const {
    const KVNavigationHost* host = m_manager ? m_manager->GetHost() : nullptr;
    // The map's y goes first and its x third, with the height between them.
    const auto vertex = [](const RV3Vector& p, float height, uint32_t colour) {
        return KVDebugVertex{p.y, height, p.x, colour};
    };
    for (const auto& [id, object] : m_objects) {
        // Capacity counts lines, each of two vertices, so the array needs room for 2 * capacity. A
        // circle is drawn whole or not at all: with 90 lines used of 100, 16 more do not fit and
        // drawing ends.
        if (lineCount + kCircleSegments > capacity) return;
        // The small lift keeps the lines off the ground surface they would otherwise coincide
        // with.
        const float height = (host ? host->GetNavigationHeight(object.position) : 0.0f) + 0.01f;
        const uint32_t colour = object.pinned ? kPinnedColour : kFreeColour;
        for (uint32_t k = 0; k < kCircleSegments; ++k) {
            // Sixteen steps of pi / 8 close the circle, the last segment ending at 2 pi.
            const float a0 = static_cast<float>(k) * std::numbers::pi_v<float> / 8.0f;
            const float a1 = static_cast<float>(k + 1) * std::numbers::pi_v<float> / 8.0f;
            const RV3Vector p0(object.position.x + object.radius * std::cos(a0), object.position.y + object.radius * std::sin(a0));
            const RV3Vector p1(object.position.x + object.radius * std::cos(a1), object.position.y + object.radius * std::sin(a1));
            lines[2 * lineCount] = vertex(p0, height, colour);
            lines[2 * lineCount + 1] = vertex(p1, height, colour);
            ++lineCount;
        }
        for (const auto& [key, attractor] : object.attractors) {
            if (lineCount + 1 > capacity) return;
            const RV3Vector target(attractor.point.x + object.radius, attractor.point.y);
            lines[2 * lineCount] = vertex(object.position, height, kAttractorColour);
            lines[2 * lineCount + 1] = vertex(target, height, kAttractorColour);
            ++lineCount;
        }
    }
}

void KVCollisionSystem::SetGrid(const RV3Vector& centre, float cellSize, float gridSize) {
    if (cellSize > gridSize) RV3_THROW(RV3Exception, "Cellsize cannot be greater than grid size.", "KVCollisionManager");
    const uint32_t n = static_cast<uint32_t>(std::ceil(gridSize / cellSize));
    // The centre falls in the middle of cell n / 2, an integer division, on both axes. A size of
    // 10 with cells of 4 gives n = 3 and an offset of 6, so the grid runs from 6 below the centre
    // to 6 above it.
    const float offset = cellSize * (static_cast<float>(n / 2) + 0.5f);
    const RV3Vector origin(centre.x - offset, centre.y - offset);
    // Every object is placed before anything changes, so a refusal leaves the old grid.
    std::vector<std::vector<int32_t>> cells(static_cast<std::size_t>(n) * n);
    const float oldSize = m_cellSize;
    const uint32_t oldN = m_cellsPerSide;
    const RV3Vector oldOrigin = m_origin;
    // GetCellIndex reads these members, so they have to hold the new grid before the objects are
    // filed. An object outside it makes the call throw, and the handler puts the old values back;
    // m_cells is replaced only after all have found a place.
    m_cellSize = cellSize;
    m_cellsPerSide = n;
    m_origin = origin;
    try {
        for (const auto& [id, object] : m_objects) cells[GetCellIndex(object.position)].push_back(id);
    } catch (...) {
        m_cellSize = oldSize;
        m_cellsPerSide = oldN;
        m_origin = oldOrigin;
        throw;
    }
    m_cells = std::move(cells);
}

uint32_t KVCollisionSystem::GetCellIndex(const RV3Vector& position) const {
    // Going through int64_t keeps negative values defined: a quotient of -2.5 becomes -2, then
    // 4294967294 as unsigned, and fails the range check below without a separate test for
    // negatives.
    const uint32_t column = static_cast<uint32_t>(static_cast<int64_t>((position.x - m_origin.x) / m_cellSize));
    const uint32_t row = static_cast<uint32_t>(static_cast<int64_t>((position.y - m_origin.y) / m_cellSize));
    // Cells are stored row by row: column 1 of row 2 in a grid of 3 per side is index 7.
    if (column < m_cellsPerSide && row < m_cellsPerSide) return column + m_cellsPerSide * row;
    const float extent = static_cast<float>(m_cellsPerSide) * m_cellSize;
    char text[160];
    std::snprintf(text, sizeof text, "Pos (%.1f, %.1f) exceeds grid (%.1f, %.1f)-(%.1f, %.1f)", position.x, position.y,
                  m_origin.x, m_origin.y, m_origin.x + extent, m_origin.y + extent);
    RV3_THROW(RV3Exception, text, "KVCollisionManager");
}

void KVCollisionSystem::GridInsert(KVCollisionObject& object) {
    if (!HasGrid()) RV3_THROW(RV3Exception, "Collision object grid not defined.", "KVCollisionManager");
    // Nothing checks whether the ID is already filed, so a second call would list it twice.
    m_cells[GetCellIndex(object.position)].push_back(object.id);
}

void KVCollisionSystem::GridRemove(const KVCollisionObject& object) {
    if (!HasGrid()) RV3_THROW(RV3Exception, "Collision object grid not defined.", "KVCollisionManager");
    std::vector<int32_t>& cell = m_cells[GetCellIndex(object.position)];
    for (auto it = cell.begin(); it != cell.end(); ++it)
        if (*it == object.id) {
            // Erasing invalidates the iterator, so the search ends with the first match.
            cell.erase(it);
            return;
        }
}
