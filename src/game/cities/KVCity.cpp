/*
 * Sets up a city from its map record and answers questions about its ground: whether a point is
 * inside, where a brigade gets in or out, and where its walls and heading lie. LoadFromMap fills
 * position, region and wall ring, and ComputeRadius turns the ring into the radius
 * BuildNearbyRegionList later needs. FindEntrancePoint chooses between gate exits and region
 * edges; GetApproachPoint and GetExitPosition build on it, and IsExitInUse and SetExit take the
 * exit index. Ground points are RV3Vector pairs whose y holds the map's z.
 */
#include "game/cities/KVCity.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/brigades/KVBrigade.h"
#include "game/cities/KVEntityBuilding.h"
#include "game/cities/KVEntityBuildingType.h"
#include "game/nav/KVPathRegion.h"
#include "game/world/KVTuning.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldGround.h"
#include "game/world/KVWorldRules.h"
#include "platform/CrtRand.h"
#include "platform/DebugOutput.h"
#include "rv3/3d/RV3LineSegment3D.h"
#include "rv3/3d/mesh/RV3EntityLoftMesh.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityBase.h"
#include "rv3/sound/RV3SoundHandle3D.h"

namespace {

constexpr float kCityTwoPi = 6.2831855f;
constexpr float kCityPi = 3.1415927f;
// The game text category of names.
constexpr uint32_t kCityNameCategory = 2;
// Added to the first row and column of inclusive loops, so a list takes at most 65 by 65 patches.
constexpr uint32_t kCityMaxPatchSpan = 64;

// Takes one number from the generator and gives 0 to 0.999 in steps of 0.001; 1 is never reached.
float CityRandomUnit() { return static_cast<float>(plat::crt::rand() % 1000) / 1000.0f; }

gfx9::D3DXMATRIX CityVerticalRotation(float angle) {
    gfx9::D3DXMATRIX rotation;
    const gfx9::D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    gfx9::D3DXMatrixRotationAxis(&rotation, &up, angle);
    return rotation;
}

// A region a mover of the side may stand in.
bool CityRegionUsableFor(const KVPathRegion* region, bool water) {
    // Edges without a neighbour arrive here as null and count as unusable, so callers may pass the
    // neighbour unchecked.
    if (!region) return false;
    const uint32_t flags = region->GetFlags();
    if (flags & KVPathRegion::kBlocked) return false;
    if (!(flags & KVPathRegion::kTerrainMask)) return false;
    return (flags & (water ? KVPathRegion::kWater : KVPathRegion::kLand)) != 0;
}

}  // namespace

KVCity::KVCity(RV3App* app) : KVWorldObject(app), KVHabitation(app) {
    m_hitPoints = 1.0f;
    m_damageAge = 100.0f;
    const KVWorldContext* world = GetWorld();
    const float rebelDays = world ? world->Rules().GetTuning().cityRebelDays : 0.0f;
    // Falls between a tenth and just under the whole of cityRebelDays: a draw of 500 gives 0.1 +
    // 0.9 * 0.5 = 0.55 of it. The number is drawn even without a world, where the threshold is 0,
    // so the rotation below still gets the second draw.
    m_rebelThreshold = (0.1f + 0.9f * CityRandomUnit()) * rebelDays;
    const float angle = kCityTwoPi * CityRandomUnit();
    m_randomRotation = CityVerticalRotation(angle);
    m_randomRotationInverse = CityVerticalRotation(-angle);
}

KVCity::~KVCity() {
    m_buildings.clear();
    m_towerObjects.clear();
    // The turret slots hold tracked references, not owning pointers, so the turrets need this
    // explicit call while the city's members still exist.
    RemoveTurrets();
    m_wallLoft.reset();
    m_wallLoftBuilding.reset();
    m_activeTowerObject.reset();
    m_activeTowerDust.reset();
    m_wallDust.reset();
}

void KVCity::AddRecruits(float amount) {
    // With 5 natives the cap is 50, so 45 recruits plus 10 end at 50. A stock already over the
    // cap, as after the natives shrink, is cut down to it.
    m_availableRecruits = std::min(m_availableRecruits + amount, 10.0f * m_nativePopulation);
}

float KVCity::GetSupplyReach(const RV3Vector& point) const {
    const RV3Vector at = GetPosition();
    const float     d  = std::sqrt(at.DistanceSquared(point));
    // At 400 away this gives 0.1 + 500 / 1000 = 0.6; the max keeps the second term from going
    // negative past 900.
    return 0.1f + std::max(900.0f - d, 0.0f) / 1000.0f;
}

// Map form.

void KVCity::LoadFromMap(const KVMapFile::City& record, uint32_t) {
    SetScriptTag(record.scriptName);
    const RV3Language& language = GetLanguage(kLanguageKV);
    uint32_t index = 0;
    // The key must resolve to an index and that index must also have a text in the name category;
    // the index is read only if the first test succeeds.
    const bool named = language.TryGetIndex(record.nameKey, index) && language.HasPairString(index, kCityNameCategory);
    if (!named)
        RV3_THROW(RV3Exception, FormatString("Name string doesn't exist for city: %s", record.nameKey.c_str()),
                  "KVCity");
    m_nameIndex = static_cast<int32_t>(index);
    if (record.hasId) SetID(record.objectId);
    else AllocateID(KVEntityBuilding::kMapIdAndMask, KVEntityBuilding::kMapIdOrMask);
    m_position = RV3Vector(record.position.x, record.position.z);
    // Without a region the coastal flag keeps its member default, true, whatever the record says.
    if (record.hasRegion) {
        const KVWorldContext* world = GetWorld();
        m_region = world ? world->Ground().GetRegionById(static_cast<int32_t>(record.regionId)) : nullptr;
        SetCoastal(record.coastal);
    }
    m_secondPass = record.renderFlag1;
    m_styleBit2 = record.renderFlag2;
    m_mapId = record.mapId;
    m_wallMesh = record.highWall[0];
    m_towerMeshes = {record.highWall[1], record.highWall[2]};
    // Either name being filled replaces both, so the pair always comes from one source, the record
    // or the defaults.
    if (!record.turret.className.empty() || !record.turret.typeName.empty()) {
        m_turretClass = record.turret.className;
        m_turretType = record.turret.typeName;
    }
    m_outline.clear();
    m_outline.reserve(record.corners.size());
    for (const KVMapFile::CityCorner& corner : record.corners)
        m_outline.push_back({corner.dx, corner.dz, corner.height, corner.gate});
    // Has to follow the filling of the ring, which it measures.
    ComputeRadius();
}

void KVCity::AddBuildingPart(KVEntityBuilding& part, const BuildingRef& ref) {
    const KVEntityBuildingType* type = part.GetBuildingType();
    // A part without a type counts as housing too. The max turns a negative stage count into 0
    // before the unsigned cast, which would otherwise make it huge.
    if (!type || type->GetTradeNode() == KVEntityBuildingType::TradeNode::None)
        m_residentialCapacity += static_cast<uint32_t>(std::max(part.GetStageCount(), 0));
    m_buildings.push_back(ref);
}

// Geometry.

void KVCity::ComputeRadius() {
    float largest = 0.0f;
    // Compares squares and takes a single root at the end; an empty ring gives radius 0.
    for (const OutlinePoint& p : m_outline) largest = std::max(largest, p.dx * p.dx + p.dz * p.dz);
    m_radius = std::sqrt(largest);
}

void KVCity::BuildNearbyRegionList() {
    if (!m_region) {
        plat::DebugOutput(FormatString("Could not find region to build nearby region list for city %s\n",
                                       GetScriptTag().c_str()));
        return;
    }
    const KVWorldContext* world = GetWorld();
    const float half = m_radius + 10.0f;
    // NaN or infinity has no meaningful patch cell, so such a city stops here and keeps the lists
    // it had.
    if (!world || !std::isfinite(half) || !std::isfinite(m_position.x) || !std::isfinite(m_position.y)) return;
    // The world patches the square around the city reaches into, row by row.
    uint32_t firstColumn = 0, firstRow = 0, lastColumn = 0, lastRow = 0;
    int32_t  cell = 0;
    world->Ground().GetPatchCell(m_position.x - half, m_position.y - half, firstColumn, firstRow, cell, 16);
    world->Ground().GetPatchCell(m_position.x + half, m_position.y + half, lastColumn, lastRow, cell, 16);
    // A ring read from a damaged map may reach absurdly far; no city spans more patches than this.
    lastColumn = std::min(lastColumn, firstColumn + kCityMaxPatchSpan);
    lastRow = std::min(lastRow, firstRow + kCityMaxPatchSpan);
    // The regions around the walls: catapults besieging from them and raid nodes
    // aiming at the city look there.
    m_nearbyRegions.clear();
    QueryObjectsInSquare(half, m_position, m_nearbyRegions);
    m_nearbyPatches.clear();
    for (uint32_t row = firstRow; row <= lastRow; ++row)
        for (uint32_t column = firstColumn; column <= lastColumn; ++column)
            if (KVWorldPatch* patch = world->Ground().GetWorldPatch(column, row)) m_nearbyPatches.push_back(patch);
}

bool KVCity::ContainsPoint(const RV3Vector& point, float margin) const {
    // The region decides alone when there is one; the margin then has no effect.
    if (m_region) return m_region->Contains(point);
    const std::size_t n = m_outline.size();
    if (n < 3) return false;
    auto corner = [&](std::size_t i) {
        const OutlinePoint& p = m_outline[i];
        RV3Vector at(m_position.x + p.dx, m_position.y + p.dz);
        // Pushes each corner along its ray from the centre, not square to the walls: offset (3, 4)
        // with margin 5 becomes (6, 8). A corner at the centre has no ray and stays put.
        if (margin != 0.0f) {
            const float length = std::sqrt(p.dx * p.dx + p.dz * p.dz);
            if (length > 0.0f) {
                at.x += p.dx / length * margin;
                at.y += p.dz / length * margin;
            }
        }
        return at;
    };
    bool inside = false;
    RV3Vector previous = corner(n - 1);
    for (std::size_t i = 0; i < n; ++i) {
        const RV3Vector current = corner(i);
        // Counts the upper end of an edge but not the lower, so a corner level with the point,
        // shared by a rising pair of edges, is crossed once. Level edges never span, which keeps
        // the division below from dividing by zero.
        const bool spans = (current.y < point.y && point.y <= previous.y) ||
                           (previous.y < point.y && point.y <= current.y);
        if (spans &&
            point.x > current.x + (point.y - current.y) / (previous.y - current.y) * (previous.x - current.x))
            inside = !inside;
        previous = current;
    }
    return inside;
}

bool KVCity::FindEntrancePoint(const RV3Vector& point, RV3Vector& position, RV3Vector& direction,
                               int32_t& exitIndex, bool water, bool forceEdges) const {
    // Gates serve only whole walls; a ring still being built is entered over the region's edges
    // like an open city.
    if (!forceEdges && m_walls >= 1.0f && !water) {
        if (m_exits.empty()) return false;
        std::size_t best = 0;
        float bestDistance = std::numeric_limits<float>::infinity();
        for (std::size_t i = 0; i < m_exits.size(); ++i) {
            const float d = m_exits[i].position.DistanceSquared(point);
            if (d < bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
        position = m_exits[best].position;
        direction = m_exits[best].direction;
        exitIndex = static_cast<int32_t>(best);
        return true;
    }

    if (!m_region) return false;
    const KVWorldContext* world = GetWorld();
    const KVPathRegionEdge* bestEdge = nullptr;
    float bestDistance = std::numeric_limits<float>::infinity();
    const uint32_t edges = m_region->GetCount();
    for (uint32_t i = 0; i < edges; ++i) {
        const KVPathRegionEdge& edge = *m_region->GetEdge(i);
        if (!CityRegionUsableFor(edge.neighbour, water)) continue;
        const RV3Vector& start = edge.GetStartPoint();
        const RV3Vector closest = edge.GetClosestPoint(point, 0.0f);
        // The distance along the edge from its start to the point nearest the target.
        float t = std::sqrt(start.DistanceSquared(closest));
        // Keeps half a unit from an end that touches other ground: on an edge of length 10, 0.2
        // becomes 0.5 and 9.8 becomes 9.5. On one of length 0.6 with both ends touching, 0.2
        // becomes 0.5 and then the middle, 0.3.
        if (t < 0.5f && edge.StartTouchesOther(water, true)) t = std::min(0.5f, edge.length);
        if (edge.length - 0.5f < t && edge.EndTouchesOther(water, true))
            t = std::max(edge.length - 0.5f, edge.length * 0.5f);
        // Steps half a unit off the edge at right angles: for direction (1, 0) the offset is (0,
        // -0.5), the same side the returned direction faces.
        const RV3Vector candidate(start.x + t * edge.direction.x + 0.5f * edge.direction.y,
                                  start.y + t * edge.direction.y - 0.5f * edge.direction.x);
        const KVPathRegion* at = edge.neighbour->Contains(candidate)
                                     ? edge.neighbour
                                     : (world ? world->Ground().FindPathRegionAt(candidate) : nullptr);
        // Another region than the neighbour will do if the side can use it and it is no city
        // ground. The usable test comes first because it rejects null, which the flag read after
        // it could not take.
        const bool accepted =
            at == edge.neighbour || (CityRegionUsableFor(at, water) && !(at->GetFlags() & KVPathRegion::kCity));
        if (!accepted) continue;
        const float d = candidate.DistanceSquared(point);
        if (d < bestDistance) {
            bestDistance = d;
            // Written only for an accepted candidate, while direction and index wait until after
            // the loop, so a failed search leaves all three outputs untouched.
            position = candidate;
            bestEdge = &edge;
        }
    }
    if (!bestEdge) return false;
    direction = RV3Vector(bestEdge->direction.y, -bestEdge->direction.x);
    exitIndex = 0;
    return true;
}

RV3Vector KVCity::GetApproachPoint(const RV3Vector& point, bool water) const {
    RV3Vector position, direction;
    int32_t   exitIndex = 0;
    FindEntrancePoint(point, position, direction, exitIndex, water, false);
    return RV3Vector(position.x - m_position.x, position.y - m_position.y);
}

KVCmdObject::ExitPosition KVCity::GetExitPosition(const RV3Vector& toward, bool water) {
    ExitPosition exit;
    if (!FindEntrancePoint(toward, exit.point, exit.direction, exit.gate, water, false))
        RV3_THROW(RV3Exception,
                  FormatString("Could not find exit for city %s and target (%.2f, %.2f)", GetScriptTag().c_str(),
                               static_cast<double>(toward.x), static_cast<double>(toward.y)),
                  "KVCity");
    // Gate exits and region edges get the same width.
    exit.width = kGateExitWidth;
    return exit;
}

bool KVCity::IsExitInUse(int32_t index) {
    // Tested before the index, because an open city hands out exit 0 even when it has no exits to
    // look up.
    if (m_walls <= 0.0f) return false;
    if (index < 0 || static_cast<std::size_t>(index) >= m_exits.size())
        RV3_THROW(RV3Exception,
                  FormatString("Error checking exit status. Index exceeds number of entrances. %d %d / %d",
                               static_cast<int>(GetID()), static_cast<int>(index), static_cast<int>(m_exits.size())),
                  "KVCity");
    // A reference into the exit list, so the reset below empties the stored slot and later calls
    // answer at once.
    BrigadeRef& brigade = m_exits[static_cast<std::size_t>(index)].brigade;
    if (!brigade.IsValid()) return false;
    if (brigade->IsExitingFrom(GetID())) return true;
    brigade = BrigadeRef();
    return false;
}

void KVCity::SetExit(int32_t gate, const BrigadeRef& brigade) {
    // An open city is left over its region's edges, exit 0 whether it has gates or not, and no
    // one waits at them (IsExitInUse answers false): a city without gates has nothing to record.
    if (m_walls <= 0.0f && (gate < 0 || static_cast<std::size_t>(gate) >= m_exits.size())) return;
    if (gate < 0 || static_cast<std::size_t>(gate) >= m_exits.size())
        RV3_THROW(RV3Exception,
                  FormatString("Error checking exit status. Index exceeds number of entrances. %d %d / %d",
                               static_cast<int>(GetID()), static_cast<int>(gate), static_cast<int>(m_exits.size())),
                  "KVCity");
    m_exits[static_cast<std::size_t>(gate)].brigade = brigade;
}

RV3Vector3D KVCity::GetNearestWallPoint(const RV3Vector& point) const {
    // Until the walls are whole the answer is the city's centre at height 0.
    if (m_walls < 1.0f || m_outline.empty()) return RV3Vector3D(m_position.x, m_position.y, 0.0f);
    std::size_t best = 0;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (std::size_t i = 0; i < m_outline.size(); ++i) {
        const RV3Vector at(m_position.x + m_outline[i].dx, m_position.y + m_outline[i].dz);
        const float d = at.DistanceSquared(point);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    const RV3Vector wall(m_position.x + m_outline[best].dx, m_position.y + m_outline[best].dz);
    const RV3Vector toward = wall.DirectionTo(point);
    // The nearest corner, not the nearest point along a wall, moved 0.1 toward the asker and
    // raised 0.6: ground height 2 gives 2.6. Height comes last here, unlike in GetPosition3D.
    return RV3Vector3D(wall.x + 0.1f * toward.x, wall.y + 0.1f * toward.y, m_outline[best].height + 0.6f);
}

void KVCity::BuildWallPath(RV3EntityLoftMesh& loft) const {
    const std::size_t n = m_outline.size();
    for (std::size_t i = 0; i < n; ++i) {
        const OutlinePoint& a = m_outline[i];
        // The remainder joins the last corner back to the first, closing the ring: four corners
        // give 0-1, 1-2, 2-3 and 3-0.
        const OutlinePoint& b = m_outline[(i + 1) % n];
        auto segment = std::make_unique<RV3LineSegment3D>();
        segment->SetPoints(m_position.x + a.dx, m_position.y + a.dz, a.height, m_position.x + b.dx,
                           m_position.y + b.dz, b.height);
        loft.AppendPathSegment(std::move(segment));
    }
}

float KVCity::GetHeading() const {
    for (std::size_t i = 0; i < m_outline.size(); ++i) {
        if (!m_outline[i].gate) continue;
        // Gate directions are looked up by corner number, not by gate count. Before they are
        // cached the list is too short, and the result is infinity as for a city without a gate.
        if (i >= m_gateDirections.size()) break;
        const RV3Vector& d = m_gateDirections[i];
        // Adding half a turn reverses the stored direction: (1, 0) gives 0 + pi.
        return std::atan2(d.y, d.x) + kCityPi;
    }
    return std::numeric_limits<float>::infinity();
}

// The map's z goes first, height in the middle and x last; sounds placed by PositionSound rely on
// this order.
RV3Vector3D KVCity::GetPosition3D(int32_t, int32_t) { return RV3Vector3D(m_position.y, 2.0f, m_position.x); }

int KVCity::PositionSound(RV3SoundHandle3D& sound) {
    sound.SetPosition(GetPosition3D(0, 0));
    return 1;
}
