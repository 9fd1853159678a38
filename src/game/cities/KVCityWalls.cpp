// The city's wall: tower places, wall pieces and exits worked out once from
// the ring, and the loft, towers and dust that follow the wall level.

#include <algorithm>
#include <cmath>

#include "game/cities/KVCity.h"
#include "game/cities/KVEntityBuilding.h"
#include "game/cities/KVEntityTurret.h"
#include "game/cities/KVEntityTurretType.h"
#include "game/nav/KVPathRegion.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldDrawing.h"
#include "game/world/KVWorldGround.h"
#include "game/world/KVWorldLists.h"
#include "platform/DebugOutput.h"
#include "rv3/3d/RV3PathSegment3D.h"
#include "rv3/3d/mesh/RV3EntityLoftMesh.h"
#include "rv3/3d/mesh/RV3EntityMesh.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityBase.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityManagerServices.h"

namespace {

constexpr float kWallPi = 3.1415927f;
constexpr float kWallTenDegrees = 0.17453294f;
// Both the length used to count the pieces of an edge and the spacing between their centres.
constexpr float kWallPieceWidth = 0.88f;
constexpr float kWallMaxPiecesPerEdge = 256.0f;
// The wall grows in visible steps of this length. SetWallLevel also uses the literal 4 as its
// inverse, so the two must change together.
constexpr float kWallStep = 0.25f;
// How far outside a gate the path region is looked up.
constexpr float kWallGateProbe = 0.75f;
constexpr float kWallExitBeyondEdge = 0.2f;
constexpr float kWallExitWithoutEdge = 1.5f;
const char* const kWallDustClass = "dustparticles";

// Two coinciding points give a zero vector instead of a division by zero.
RV3Vector WallUnit(const RV3Vector& v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    return length > 0.0f ? RV3Vector(v.x / length, v.y / length) : RV3Vector(0.0f, 0.0f);
}

// A rotation about the vertical by the angle, then the map point at the height.
gfx9::D3DXMATRIX WallPlaced(float angle, const RV3Vector& at, float height) {
    gfx9::D3DXMATRIX m;
    const gfx9::D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    gfx9::D3DXMatrixRotationAxis(&m, &up, angle);
    // Map x is stored in column 2 and map y in column 0, with the height in column 1. Code that
    // reads a position back from such a matrix has to undo the swap, as MakeTurret does.
    m(3, 0) = at.y;
    m(3, 1) = height;
    m(3, 2) = at.x;
    return m;
}

gfx9::D3DXMATRIX WallRotation(float angle) { return WallPlaced(angle, RV3Vector(0.0f, 0.0f), 0.0f); }

// The cast yields null for a null entity or one that is not a mesh, and the call then does
// nothing, so callers need not test what WallMake returned.
void WallPlaceEntity(RV3EntityBase* entity, const gfx9::D3DXMATRIX& transform) {
    if (auto* mesh = dynamic_cast<RV3EntityMesh*>(entity)) mesh->SetWorldMatrix(&transform.m[0][0]);
}

// Gives null when there is no app or entity manager, so callers must be ready for an empty result.
std::unique_ptr<RV3EntityBase> WallMake(RV3App* app, const KVMapFile::EntityRef& ref, uint32_t classId) {
    RV3EntityManagerServices* entities = app ? app->GetEntityManager() : nullptr;
    return entities ? entities->CreateEntity(ref.className, ref.typeName, classId) : nullptr;
}

}  // namespace

// Rebuilds the wall's fixed geometry from the outline. Tower transforms, rotations, arcs and gate
// directions get one entry per corner and share the outline's index; wall pieces and exits have
// counts of their own. It must run before a wall level that needs towers is set, or UpdateTowers
// throws.
void KVCity::CacheEntrances() {
    m_towerTransforms.clear();
    m_towerRotations.clear();
    m_towerArcs.clear();
    m_gateDirections.clear();
    m_exits.clear();
    m_wallPieceTransforms.clear();
    m_wallPieceRotations.clear();
    const std::size_t n = m_outline.size();
    if (n == 0) return;
    const KVWorldContext* world = GetWorld();
    // Outline corners are offsets from the city's position; this turns them into map points.
    auto at = [&](std::size_t i) {
        return RV3Vector(m_position.x + m_outline[i].dx, m_position.y + m_outline[i].dz);
    };
    for (std::size_t i = 0; i < n; ++i) {
        // The ring is closed, so the first corner follows the last one.
        const std::size_t prevIndex = i == 0 ? n - 1 : i - 1;
        const std::size_t nextIndex = (i + 1) % n;
        const RV3Vector p = at(i), prev = at(prevIndex), next = at(nextIndex);
        const RV3Vector d1 = WallUnit(RV3Vector(p.x - prev.x, p.y - prev.y));
        const RV3Vector d2 = WallUnit(RV3Vector(p.x - next.x, p.y - next.y));
        // Perpendicular to the averaged direction of the two edges, which makes it the bisector of
        // the corner. For a corner at (1, 1) with neighbours (1, -1) and (-1, 1) it is about
        // (-0.71, -0.71).
        RV3Vector normal = WallUnit(RV3Vector(d2.y - d1.y, d1.x - d2.x));
        // Turned round if it points away from the city's centre, so from here on it points inward
        // whichever way the ring runs.
        if (normal.x * m_outline[i].dx + normal.y * m_outline[i].dz > 0.0f) normal = RV3Vector(-normal.x, -normal.y);

        // Adding half a turn makes the tower face outward.
        const float heading = std::atan2(normal.y, normal.x) + kWallPi;
        m_towerTransforms.push_back(WallPlaced(heading, p, m_outline[i].height));
        // The negated angle undoes the rotation part of the transform.
        m_towerRotations.push_back(WallRotation(-heading));
        // Stored for each corner, gate or not, because the turrets take their outward direction
        // from here.
        m_gateDirections.emplace_back(-normal.x, -normal.y);
        // Rounding can push the product slightly past 1 in size, where acos gives no number.
        const float cosine = std::clamp(d1.x * normal.x + d1.y * normal.y, -1.0f, 1.0f);
        // The angle between the incoming edge and the inward normal is half of the open angle
        // outside the corner. A square corner gives 135 degrees, a straight wall 90, and ten
        // degrees are added to each.
        m_towerArcs.push_back(std::acos(cosine) + kWallTenDegrees);
        if (m_outline[i].gate) CacheGateExit(p, normal, world);

        // The wall pieces of the edge that ends at this corner, centred on it.
        const RV3Vector edge(p.x - prev.x, p.y - prev.y);
        const float length = std::sqrt(edge.x * edge.x + edge.y * edge.y);
        const RV3Vector u = WallUnit(edge);
        // A damaged map's ring may hold edges of no finite length, or absurdly long ones.
        const float pieces = std::floor(length / kWallPieceWidth + 0.25f);
        // An extra piece is added once three quarters of its width would fit: a length of 4.2
        // gives floor(4.77 + 0.25) = 5. A length that is not a number fails the comparison and
        // gives none, and the cap applies before the cast because a huge float does not convert to
        // int.
        const int count = pieces > 0.0f ? static_cast<int>(std::min(pieces, kWallMaxPiecesPerEdge)) : 0;
        // Centres the row on the edge. For 5 pieces on a length of 4.2 the first centre is at 2.1
        // - 2 * 0.88 = 0.34 and the last at 3.86, equally far from both ends.
        const float start = length / 2.0f - static_cast<float>(count - 1) / 2.0f * kWallPieceWidth;
        const float angle = std::atan2(u.y, u.x);
        for (int k = 0; k < count; ++k) {
            const float along = start + static_cast<float>(k) * kWallPieceWidth;
            const float f = length > 0.0f ? along / length : 0.0f;
            // Pieces follow a straight slope between the heights of the two corners.
            const float height = m_outline[prevIndex].height + (m_outline[i].height - m_outline[prevIndex].height) * f;
            m_wallPieceTransforms.push_back(WallPlaced(angle, RV3Vector(prev.x + u.x * along, prev.y + u.y * along), height));
            m_wallPieceRotations.push_back(WallRotation(-angle));
        }
    }
}

// Finds where units leave through a gate by probing the path region just outside it. A gate with
// no region there gets no exit, so m_exits can be shorter than the number of gates and must not be
// indexed by gate.
void KVCity::CacheGateExit(const RV3Vector& gate, const RV3Vector& inward, const KVWorldContext* world) {
    const RV3Vector outside(gate.x - kWallGateProbe * inward.x, gate.y - kWallGateProbe * inward.y);
    KVPathRegion* region = world ? world->Ground().FindPathRegionAt(outside) : nullptr;
    const std::string& name = GetScriptTag();
    if (!region) {
        plat::DebugOutput(FormatString("Could not find adjacent region to city gate (%s)\n", name.c_str()));
        return;
    }
    const uint32_t flags = region->GetFlags();
    // This check and the next only write to the debug output; the exit is still recorded.
    if (flags & KVPathRegion::kCity)
        plat::DebugOutput(
            FormatString("Error caching city (%s) entrances. Entrance is inside city region.", name.c_str()));
    if ((flags & KVPathRegion::kBlocked) || !(flags & KVPathRegion::kLand))
        plat::DebugOutput(FormatString("Error caching city (%s) entrances. Region (%d) is blocked or water.",
                                       name.c_str(), static_cast<int>(region->GetId())));
    Exit exit;
    RV3Vector crossing;
    if (const KVPathRegionEdge* edge = region->FindCrossedEdge(gate, outside, crossing)) {
        // The exit is set slightly past the crossing point, so it lies beyond the region's edge
        // and not on it.
        exit.position = RV3Vector(crossing.x - kWallExitBeyondEdge * inward.x, crossing.y - kWallExitBeyondEdge * inward.y);
        // A quarter turn of the edge's own direction, so which side it points to depends on the
        // way the edge runs.
        exit.direction = RV3Vector(-edge->direction.y, edge->direction.x);
    } else {
        // With no edge crossed, the exit is placed straight out from the gate at a fixed distance.
        exit.position = RV3Vector(gate.x - kWallExitWithoutEdge * inward.x, gate.y - kWallExitWithoutEdge * inward.y);
        exit.direction = RV3Vector(-inward.x, -inward.y);
        plat::DebugOutput(FormatString("City (%s) entrance does not intersect region edge\n", name.c_str()));
    }
    m_exits.push_back(exit);
}

// Does its work once and returns 1 at once while m_cached is set.
int32_t KVCity::BuildRenderCaches(int32_t) {
    if (m_cached) return 1;
    if (m_towerObjects.size() != m_outline.size()) {
        m_towerObjects.clear();
        m_towerObjects.resize(m_outline.size());
    }
    // Must come before the mesh loops, since this call creates the turrets they go through. True
    // puts the turrets at full height immediately.
    SetWallLevel(true);
    // The parts are contained, so their own cache release leaves their meshes to the city.
    const KVWorldContext* world = GetWorld();
    RV3Shader* shader = world ? world->Drawing().GetBuildingShader() : nullptr;
    for (const BuildingRef& ref : m_buildings)
        if (KVEntityBuilding* part = ref.Get()) part->CreateMeshes(shader);
    for (const TurretRef& ref : m_turrets)
        if (KVEntityTurret* turret = ref.Get()) turret->CreateMeshes(shader);
    m_cached = true;
    return 1;
}

// A loft of another mesh than the wall's is made again; a new one takes the ring as its path.
bool KVCity::EnsureWallLoft(std::unique_ptr<RV3EntityLoftMesh>& loft) {
    if (loft && IsOfType(*loft, m_wallMesh)) return true;
    loft.reset();
    // Ownership moves to the loft only after the cast has succeeded. On failure the made entity is
    // destroyed with its pointer, and the loft stays empty.
    std::unique_ptr<RV3EntityBase> made = WallMake(GetApp(), m_wallMesh, kRV3ClassLFTM);
    auto* mesh = dynamic_cast<RV3EntityLoftMesh*>(made.get());
    if (!mesh) return false;
    made.release();
    loft.reset(mesh);
    BuildWallPath(*mesh);
    return true;
}

// Turns m_walls into what is seen: nothing at 0, the whole ring from 1 up, and in between a
// finished stretch, one step under construction and dust. Runs on each tick and while the render
// caches are built, so it reuses the objects it already has.
void KVCity::SetWallLevel(bool loading) {
    if (m_outline.empty()) return;
    const std::size_t corners = m_outline.size();
    m_activeTowerProgress = 0.0f;
    std::size_t built = 0;
    if (m_walls <= 0.0f) {
        m_wallLoft.reset();
        m_wallDust.reset();
    } else if (m_walls < 1.0f) {
        if (EnsureWallLoft(m_wallLoft)) {
            // The piece under construction shows the same ring over its own stretch.
            EnsureWallLoft(m_wallLoftBuilding);
            const float length = m_wallLoft->GetPathLength();
            // With a path of 40 and a level of 0.26, b is 10.4 and q is 10.25. The finished loft
            // ends at 10.25, the step being built covers 10.25 to 10.5 and is 0.6 done, and the
            // dust goes to 10.375.
            const float b = length * m_walls;
            const float q = std::floor(4.0f * b) / 4.0f;
            m_wallStepFraction = std::fmod(b, kWallStep) * 4.0f;
            m_wallLoft->SetRange(0.0f, q);
            // The last step is cut off at the end of the path.
            if (m_wallLoftBuilding) m_wallLoftBuilding->SetRange(q, std::min(q + kWallStep, length));
            if (const RV3PathSegment3D* path = m_wallLoft->GetPath()) {
                if (const RV3PathSegment3D* segment = path->FindAtDistance(q)) {
                    // A segment of index 2 gives 3, so towers 0 to 2 stand and tower 3 is the one
                    // being raised.
                    built = static_cast<std::size_t>(path->IndexOf(segment)) + 1;
                    // Measured from b and not from the rounded q, so the active tower's progress
                    // moves smoothly. A segment without length counts as done.
                    m_activeTowerProgress = segment->GetLength() > 0.0f
                                                ? std::clamp((b - segment->GetStartDistance()) / segment->GetLength(),
                                                             0.0f, 1.0f)
                                                : 1.0f;
                }
                if (!m_wallDust) m_wallDust = WallMake(GetApp(), {kWallDustClass, kWallDustClass}, kRV3ClassPSYS);
                RV3Vector3D point;
                if (m_wallDust && path->PointAtDistance(q + kWallStep / 2.0f, point))
                    WallPlaceEntity(m_wallDust.get(), WallPlaced(0.0f, RV3Vector(point.x, point.y), point.z));
            }
        }
    } else {
        if (EnsureWallLoft(m_wallLoft)) m_wallLoft->SetFullRange();
        m_wallDust.reset();
        built = corners;
    }
    built = std::min(built, corners);
    // Towers come first: for a whole wall this call throws if the tower transforms are missing,
    // and UpdateTurretSlots then reads them without a check of its own.
    UpdateTowers(built);
    UpdateTurretSlots(loading);
}

// Makes the towers below the built count stand, drops the rest and shows the next one as under
// construction. Needs at least one corner, which SetWallLevel ensures by returning early;
// otherwise corners - 1 would wrap round.
void KVCity::UpdateTowers(std::size_t built) {
    const std::size_t corners = m_outline.size();
    m_towerObjects.resize(corners);
    for (std::size_t i = 0; i < corners; ++i) {
        std::unique_ptr<RV3EntityBase>& tower = m_towerObjects[i];
        if (i >= built) {
            tower.reset();
            continue;
        }
        if (i >= m_towerTransforms.size())
            RV3_THROW(RV3Exception,
                      FormatString("Wall level set before city was cached. (%s, Tower: %d)", GetScriptTag().c_str(),
                                   static_cast<int>(i)),
                      "KVCity");
        // Entry 1 is the gate's mesh, entry 0 the plain tower's.
        const EntityRef& mesh = m_towerMeshes[m_outline[i].gate ? 1 : 0];
        // A tower whose mesh no longer matches is dropped here and made again below; a matching
        // one is kept from tick to tick.
        if (tower && !IsOfType(*tower, mesh)) tower.reset();
        if (!tower) tower = WallMake(GetApp(), mesh, kRV3ClassMESH);
        WallPlaceEntity(tower.get(), m_towerTransforms[i]);
    }

    m_activeTowerIndex = static_cast<uint32_t>(std::min(built, corners - 1));
    // With no wall or a whole one the progress is 0, so no tower is shown as being raised.
    if (built < corners && m_activeTowerProgress > 0.0f) {
        if (m_activeTowerIndex >= m_towerTransforms.size())
            RV3_THROW(RV3Exception,
                      FormatString("Wall level set before city was cached. (%s, Active Tower: %d)",
                                   GetScriptTag().c_str(), static_cast<int>(m_activeTowerIndex)),
                      "KVCity");
        const EntityRef& mesh = m_towerMeshes[m_outline[m_activeTowerIndex].gate ? 1 : 0];
        if (m_activeTowerObject && !IsOfType(*m_activeTowerObject, mesh)) m_activeTowerObject.reset();
        if (!m_activeTowerObject) m_activeTowerObject = WallMake(GetApp(), mesh, kRV3ClassMESH);
        if (!m_activeTowerDust) m_activeTowerDust = WallMake(GetApp(), {kWallDustClass, kWallDustClass}, kRV3ClassPSYS);
        WallPlaceEntity(m_activeTowerObject.get(), m_towerTransforms[m_activeTowerIndex]);
        WallPlaceEntity(m_activeTowerDust.get(), m_towerTransforms[m_activeTowerIndex]);
    } else {
        m_activeTowerObject.reset();
        m_activeTowerDust.reset();
    }
}

// A turret stands on each tower of a whole wall, gates excepted; it rises
// out of its tower by the frame age a tick, or stands at once while loading.
void KVCity::UpdateTurretSlots(bool loading) {
    const std::size_t corners = m_outline.size();
    // A changed corner count makes the old slots meaningless, so all turrets go before the slots
    // are resized.
    if (m_turrets.size() != corners) {
        RemoveTurrets();
        m_turrets.resize(corners);
    }
    KVWorldContext* world = GetWorld();
    for (std::size_t i = 0; i < corners; ++i) {
        TurretRef& slot = m_turrets[i];
        // As soon as the wall falls below whole, all its turrets are removed; they are made anew
        // when it is complete again.
        if (m_walls < 1.0f) {
            if (slot.IsValid() && world) world->Lists().RemoveTurret(slot);
            slot = TurretRef();
            continue;
        }
        if (m_outline[i].gate) continue;
        if (!slot.IsValid()) slot = MakeTurret(i);
        KVEntityTurret* turret = slot.Get();
        if (!turret) continue;
        const float towerHeight = m_towerTransforms[i](3, 1);
        const float base = turret->GetBaseHeight();
        // Each tick moves the base by at most the frame age and stops at the tower's height: from
        // 1.0 towards 3.0 with a frame age of 0.1 it goes to 1.1.
        if (loading) turret->SetBaseHeight(towerHeight);
        else if (base < towerHeight) turret->SetBaseHeight(std::min(base + GetFrameAge(), towerHeight));
        else if (base > towerHeight) turret->SetBaseHeight(std::max(base - GetFrameAge(), towerHeight));
        turret->shown = true;
    }
}

// Creates the turret, hands it to the world's list and then sets it up for its corner. The corner
// must have its cached transform, arc and direction. An entity that cannot be made, or a failed
// Init, throws.
KVCity::TurretRef KVCity::MakeTurret(std::size_t corner) {
    KVWorldContext* world = GetWorld();
    std::unique_ptr<RV3EntityBase> made =
        WallMake(GetApp(), {m_turretClass, m_turretType}, KVEntityTurretType::kClassId);
    auto* turret = dynamic_cast<KVEntityTurret*>(made.get());
    if (!turret)
        RV3_THROW(RV3Exception,
                  FormatString("Turret entity not found: %s, %s", m_turretType.c_str(), m_turretClass.c_str()),
                  "KVCity");
    // The cast pointer takes over the same object, so the first owner has to let go before the
    // second is formed.
    made.release();
    std::unique_ptr<KVEntityTurret> owned(turret);
    // Without a world there is no list to hold the turret; it is destroyed here and the slot stays
    // empty.
    if (!world) return TurretRef();
    TurretRef slot = world->Lists().AddTurret(std::move(owned));
    KVCmdObject::Ref self;
    GetTrackedSelf(self);
    const gfx9::D3DXMATRIX& tower = m_towerTransforms[corner];
    // Column 2 holds map x and column 0 map y, the reverse of the swap in WallPlaced. Init reports
    // success with 1.
    if (turret->Init(self, RV3Vector(tower(3, 2), tower(3, 0)), 0.0f, m_towerArcs[corner], m_gateDirections[corner]) !=
        1)
        RV3_THROW(RV3Exception, std::string("Error initiating city turret."), "KVCity");
    return slot;
}

// Empties the slots but keeps their number; UpdateTurretSlots resizes them afterwards.
void KVCity::RemoveTurrets() {
    KVWorldContext* world = GetWorld();
    for (TurretRef& turret : m_turrets) {
        if (turret.IsValid() && world) world->Lists().RemoveTurret(turret);
        turret = TurretRef();
    }
}

// Class and type name must both match. An entity without a type matches nothing, which makes
// callers build it again.
bool KVCity::IsOfType(const RV3EntityBase& entity, const EntityRef& ref) {
    const RV3EntityBaseType* type = entity.GetType();
    return type && type->GetKey().className == ref.className && type->GetKey().typeName == ref.typeName;
}
