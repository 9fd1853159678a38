/*
 * Runs a single unit of a brigade: its mode, actions and animation states, its place on the
 * ground, its combat target and what blocks its way. SetMode finds the action, checks the states,
 * then swaps skeleton and action together and enters the unit as a performer of the new action. A
 * change of position goes through UpdateRegion and then UpdateCell, which keeps the unit in the
 * ring of its patch cell; IsMoveBlocked and RegisterHit start from that cell. Speed, faction and
 * captivity are read from the brigade, with a fallback for a unit that has none.
 */
#include "game/units/KVEntityUnit.h"

#include <algorithm>
#include <cmath>

#include "game/brigades/KVBrigade.h"
#include "game/nav/KVNavigationHost.h"
#include "game/units/KVUnitAction.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldClock.h"
#include "game/world/KVWorldGround.h"
#include "game/world/KVWorldLists.h"
#include "game/world/KVTuning.h"
#include "game/world/KVUnitCellSpiral.h"
#include "game/world/KVWorldPatch.h"
#include "platform/CrtRand.h"
#include "rv3/3d/mesh/RV3EntitySkeleton.h"
#include "rv3/3d/mesh/RV3EntitySkeletonType.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"

namespace {

bool IsCaptiveMode(int32_t mode) {
    return mode == KVUnitMode::Routing || mode == KVUnitMode::Slave || mode == KVUnitMode::SlavePack;
}

}  // namespace

KVEntityUnit::KVEntityUnit(RV3App* app, KVEntityUnitType* type)
    : KVWorldObject(app), RV3EntityBase(type), KVMobileObject(app) {
    SetCurrentSpeed(0.5f);
    SetPathPosition(0.0f);
    randomFactor = static_cast<float>(plat::crt::rand() % 2000 - 1000) / 1000.0f;
    if (!type) return;
    mode = type->defaultMode;
    KVUnitAction* idle = FindAction(type->GetMode(mode), KVUnitAction::Idle, "", -1, "");
    if (!idle)
        RV3_THROW(RV3Exception, FormatString("Error: Missing Idle Action (%s)", type->GetName().c_str()),
                  "KVEntityUnit");
    // The idle action has to be in place before SetMode, because -1 tells SetMode to keep the type
    // of the action already set. SetMode then enters the unit again with states and start times
    // filled in.
    currentAction = idle;
    currentAction->AddPerformer(*this);
    nextAction = currentAction;
    SetMode(mode, -1);
}

KVEntityUnit::~KVEntityUnit() {
    KVWorldContext* world = GetWorld();
    for (LinkedUnitEntry& linked : linkedUnits)
        if (KVEntityUnit* unit = linked.unit.Get(); unit && world) world->Lists().EraseUnit(*unit);
    appearance.lodMesh.reset();
    appearance.farMesh.reset();
    skeleton.reset();
    burning.smoke.reset();
    burning.fires.clear();
    // The cell ring, the target's attacker list and the action's performers all refer to this
    // unit, so each entry is withdrawn before the memory goes.
    if (cellLink.patch) cellLink.patch->RemoveUnitFromCell(cellLink.index, this);
    ClearCombatTarget();
    if (currentAction) currentAction->RemovePerformer(GetID());
    pendingSync.reset();
}

double KVEntityUnit::RealClock() const {
    const KVWorldContext* world = GetWorld();
    return world ? world->Clock().GetRealClock() : 0.0;
}

// At least a quarter above walking pace, so a unit can gain on a walking brigade. With walk 6, a
// brigade at 5 gives 7.5 and one at 12 gives 12.
float KVEntityUnit::GetMoveSpeed() const {
    const KVBrigade* owner = brigade.Get();
    return owner ? std::max(owner->GetCurrentSpeed(), 1.25f * owner->GetWalkSpeed()) : 0.0f;
}

bool KVEntityUnit::IsRunning() const {
    const KVBrigade* owner = brigade.Get();
    return owner && owner->IsRunningNow();
}

void KVEntityUnit::GetGroupPosition(RV3Vector& out) const {
    const KVBrigade* owner = brigade.Get();
    out = owner ? owner->GetPosition() : position;
}

// Stores the target for a unit that has a path or a search under way; this call starts no search
// itself, and 0 means the point was dropped.
int KVEntityUnit::MoveTo(const RV3Vector& point) {
    if (!CanMove()) return 0;
    targets.moveTarget = point;
    return 1;
}

bool KVEntityUnit::CanMove() const { return GetPath() != nullptr || !GetPendingSearches().empty(); }

// When no way is found the unit is set straight onto its target, provided that point is free;
// otherwise it stays where it is.
void KVEntityUnit::OnPathFailed(KVPathSearch*) {
    const KVNavigationHost* host = GetNavigation();
    if (host && !host->IsPointBlocked(targets.moveTarget, pathRegion, GetMoverFlags())) SetPosition(targets.moveTarget);
}

bool KVEntityUnit::IsWaterUnit() const {
    const KVBrigade* owner = brigade.Get();
    return owner && owner->IsWaterUnit();
}

int32_t KVEntityUnit::GetMoveStyle() const {
    const KVUnitMode* current = GetCurrentMode();
    return current ? current->moveStyle : 0;
}

RV3Vector3D KVEntityUnit::GetPosition3D(int32_t, int32_t) { return RV3Vector3D(position.y, height, position.x); }

bool KVEntityUnit::IsMoving() const {
    const KVBrigade* owner = brigade.Get();
    return owner && owner->IsMoving();
}

void KVEntityUnit::CheckStates(uint32_t current, uint32_t next) const {
    const auto* skeletonType = skeleton ? static_cast<const RV3EntitySkeletonType*>(skeleton->GetType()) : nullptr;
    const auto  count = skeletonType ? static_cast<uint32_t>(skeletonType->GetStates().size()) : 0u;
    if (current < count && next < count) return;
    RV3_THROW(RV3Exception,
              FormatString("Error setting morph states. States exceed max. (%s, %s, Cur: %d, Next: %d, Num: %d)",
                           GetUnitType()->GetName().c_str(),
                           skeletonType ? skeletonType->GetTypeName().c_str() : "", static_cast<int>(current),
                           static_cast<int>(next), static_cast<int>(count)),
              "KVEntityUnit");
}

// An unknown mode is ignored, while a missing action or a state outside the skeleton's range
// throws. Those checks come before the first change, so such a throw leaves the old mode, skeleton
// and action in force.
void KVEntityUnit::SetMode(int32_t newMode, int32_t actionType) {
    KVEntityUnitType* type = GetUnitType();
    KVUnitMode*       target = type ? type->GetMode(newMode) : nullptr;
    if (!target) return;
    // The action is found before anything changes, so that a mode without it leaves the unit as it was.
    if (actionType == -1) {
        const KVUnitAction* basis = nextAction ? nextAction : currentAction;
        actionType = basis ? basis->type : -1;
    }
    KVUnitAction* action = FindAction(target, actionType, "", -1, "");
    if (!action)
        RV3_THROW(RV3Exception,
                  FormatString("Given unit action does not exist in new mode. Mode: %d, Action: %s, Unit Type: %s",
                               newMode, KVUnitAction::ActionTypeToString(actionType), type->GetName().c_str()),
                  "KVEntityUnit");
    const uint32_t first = action->firstState;
    // The second state is the one after the first, held at the action's last: states 4 to 9 give 4
    // and 5, a single state 4 gives 4 twice.
    const uint32_t next = std::min(first + 1, action->lastState);
    {
        // The state check runs against the skeleton the unit will have.
        const RV3EntitySkeletonType* skeletonType = target->skeletonType;
        const auto count = skeletonType ? static_cast<uint32_t>(skeletonType->GetStates().size()) : 0u;
        if (first >= count || next >= count)
            RV3_THROW(RV3Exception,
                      FormatString("Error setting morph states. States exceed max. (%s, %s, Cur: %d, Next: %d, Num: %d)",
                                   type->GetName().c_str(), skeletonType ? skeletonType->GetTypeName().c_str() : "",
                                   static_cast<int>(first), static_cast<int>(next), static_cast<int>(count)),
                      "KVEntityUnit");
    }

    // The textures are the mode's: loading them changes nothing of the unit.
    target->LoadTextures();
    if (skeleton && skeleton->GetType() != target->skeletonType) skeleton.reset();
    if (!skeleton && target->skeletonType) {
        target->skeletonType->AddInstance();
        skeleton.reset(static_cast<RV3EntitySkeleton*>(target->skeletonType->CreateInstance().release()));
    }
    if (skeleton) skeleton->SetMode(RV3EntitySkeleton::kModeStopped);
    mode = newMode;
    if (IsCaptiveMode(newMode)) {
        SetMoveBehaviour(0);
        ClearCombatTarget();
        stance.combatStance = false;
    }
    pendingSync.reset();
    animation.state = first;
    animation.nextState = next;
    animation.elapsed = animation.blend = 0.0f;
    // The unit must leave the old action's performers before currentAction is overwritten, or that
    // action would keep listing it.
    if (currentAction) currentAction->RemovePerformer(GetID());
    previousAction = nullptr;
    currentAction = nextAction = action;
    action->AddPerformer(*this);
    actionStartTime = RealClock();
    actionTypeStartTimes[static_cast<size_t>(action->type)] = actionStartTime;
}

void KVEntityUnit::SetFlags(uint32_t flags) {
    // The comparison has to precede the base call, which replaces the old flags. The exclusive or
    // leaves the bits that differ, and a change of the hidden bit is reported to the action.
    const bool hiddenChanged = ((flags ^ GetFlags()) & kFlagHidden) != 0;
    KVWorldObject::SetFlags(flags);
    if (hiddenChanged) NoteSyncState();
}

void KVEntityUnit::NoteSyncState() const {
    if (currentAction) currentAction->NoteSyncState(*this);
}

// Place, fade, lighting and health are taken from a source of any type; mode, action and animation
// follow when both units share a type, because actions and states belong to the type's modes.
void KVEntityUnit::CopyStateFrom(KVEntityUnit& source) {
    position = source.position;
    height = source.height;
    direction = source.direction;
    carriedOverValue = source.carriedOverValue;
    randomFactor = source.randomFactor;
    fading.fadeState = source.fading.fadeState;
    fading.fade = source.fading.fade;
    terrainLighting.previous = source.terrainLighting.previous;
    terrainLighting.current = source.terrainLighting.current;
    terrainLighting.blending = source.terrainLighting.blending;
    // Health can fall to the source's but not rise: 40 against 70 stays 40, 70 against 40 becomes
    // 40.
    health = std::min(health, source.health);
    UpdateRegion();
    UpdateCell();
    if (!GetUnitType() || GetUnitType() != source.GetUnitType()) return;
    // SetMode comes first because it installs its own action and states, which the lines below
    // replace with the source's.
    if (mode != source.mode) SetMode(source.mode, -1);
    if (currentAction) currentAction->RemovePerformer(GetID());
    currentAction = source.currentAction;
    nextAction = source.nextAction;
    previousAction = source.previousAction;
    if (currentAction) currentAction->AddPerformer(*this);
    CheckStates(source.animation.state, source.animation.nextState);
    animation.state = source.animation.state;
    animation.nextState = source.animation.nextState;
    animation.duration = source.animation.duration;
    animation.blend = source.animation.blend;
    animation.elapsed = source.animation.elapsed;
    NoteSyncState();
}

void KVEntityUnit::CombatTarget::ResetWay() {
    distance = 0.0f;
    offset = RV3Vector(0, 0);
    wayBlocked = false;
}

// Keeps both sides in step: a unit with a target stands in that target's attackers list. The entry
// with the old target goes first, so choosing the same target again leaves one entry and not two.
// A null unit with a brigade keeps just the brigade as target.
void KVEntityUnit::SetCombatTarget(KVEntityUnit* unit, KVBrigade* brigadeOfTarget) {
    if (KVEntityUnit* old = combatTarget.unit.Get()) {
        const uint32_t id = GetID();
        auto&          list = old->combatTarget.attackers;
        const auto     at = std::find_if(list.begin(), list.end(), [id](const UnitRef& ref) {
            return ref.IsValid() && ref->GetID() == id;
        });
        if (at != list.end()) list.erase(at);
    }
    combatTarget.unit = unit ? unit->TrackSelf() : UnitRef();
    combatTarget.brigade.Reset();
    if (brigadeOfTarget) {
        KVCmdObject::Ref tracked;
        brigadeOfTarget->GetTrackedSelf(tracked);
        combatTarget.brigade = BrigadeRef(tracked);
    }
    combatTarget.ResetWay();
    if (KVEntityUnit* target = combatTarget.unit.Get()) target->combatTarget.attackers.push_back(TrackSelf());
}

void KVEntityUnit::ClearCombatTarget() {
    if (KVEntityUnit* old = combatTarget.unit.Get()) {
        const uint32_t id = GetID();
        // While this unit is being deleted its own entry already reads as empty.
        old->combatTarget.attackers.remove_if([id](const UnitRef& ref) { return !ref.IsValid() || ref->GetID() == id; });
    }
    combatTarget.unit.Reset();
    combatTarget.brigade.Reset();
    combatTarget.ResetWay();
}

float KVEntityUnit::GameDay() const {
    const KVWorldContext* world = GetWorld();
    return world ? world->Clock().GetGameDay() : 0.0f;
}

void KVEntityUnit::SetPosition(const RV3Vector& point) {
    position = point;
    positionChanged = true;
    UpdateRegion();
    UpdateCell();
}

// Takes the region from the parent unit if there is one, else from the brigade's container, else
// from the ground at the position. The last case searches again when the cached region no longer
// contains the point. A container without a region or a point outside every region throws; a
// parent's region is taken as it is, null included.
void KVEntityUnit::UpdateRegion() {
    KVPathRegion* const previous = pathRegion;
    KVWorldContext*     world = GetWorld();
    const char*         typeName = GetUnitType() ? GetUnitType()->GetName().c_str() : "";
    if (const KVEntityUnit* parent = parentUnit.Get()) {
        pathRegion = parent->pathRegion;
    } else if (const KVBrigade* owner = brigade.Get(); owner && owner->GetContainer().IsValid()) {
        KVCmdObject* container = owner->GetContainer().Get();
        const auto*  mover = dynamic_cast<const KVMobileObject*>(container);
        pathRegion = mover ? mover->GetPathRegion() : container->GetHeldRegion();
        if (!pathRegion)
            RV3_THROW(RV3Exception,
                      FormatString("Error setting unit region. ID: %d, %s, Container: %d, %s", static_cast<int>(GetID()),
                                   typeName, static_cast<int>(container->GetID()), ""),
                      "KVEntityUnit");
    } else if (!pathRegion || !pathRegion->Contains(position)) {
        pathRegion = world ? world->Ground().FindPathRegionAt(position) : nullptr;
        if (!pathRegion)
            RV3_THROW(RV3Exception,
                      FormatString("Error setting unit region. ID: %d, %s, (%.2f, %.2f)", static_cast<int>(GetID()),
                                   typeName, static_cast<double>(position.x), static_cast<double>(position.y)),
                      "KVEntityUnit");
    }
    if (pathRegion != previous) {
        if (previous) previous->Touch();
        if (pathRegion) pathRegion->Touch();
    }
}

// A unit is put in a cell if it has a brigade, the brigade is in no container and the unit is not
// hidden. Otherwise it is taken out and the link is cleared, so a second call finds nothing to
// remove.
void KVEntityUnit::UpdateCell() {
    const KVBrigade* owner = brigade.Get();
    const bool placeable = owner && !owner->GetContainer().IsValid() && (GetFlags() & kFlagHidden) == 0;
    if (!placeable) {
        if (cellLink.patch) cellLink.patch->RemoveUnitFromCell(cellLink.index, this);
        cellLink.patch = nullptr;
        return;
    }
    KVWorldContext* world = GetWorld();
    if (!world) return;
    uint32_t column = 0, row = 0;
    int32_t  cell = 0;
    world->Ground().GetPatchCell(position.x, position.y, column, row, cell, KVWorldPatch::kUnitCellsPerSide);
    KVWorldPatch* patch = world->Ground().GetWorldPatch(column, row);
    const auto    index = static_cast<uint32_t>(cell);
    if (patch == cellLink.patch && index == cellLink.index && cellLink.patch) return;
    // The old entry is removed while cellLink still names the old cell. Nothing here stores the
    // new patch and index, so that is left to AddUnitToCell, and a position without a patch leaves
    // the unit in no cell.
    if (cellLink.patch) cellLink.patch->RemoveUnitFromCell(cellLink.index, this);
    cellLink.patch = nullptr;
    if (patch) patch->AddUnitToCell(index, this);
    if (pathRegion) pathRegion->Touch();
    terrainLighting.current = SampleTerrainLight(position, cellLink.patch);
    terrainLighting.blending = true;
    terrainLighting.sampleDay = world->Clock().GetGameDay();
}

void KVEntityUnit::RefreshTerrainLight(bool immediate) {
    terrainLighting.current = SampleTerrainLight(position, cellLink.patch);
    terrainLighting.sampleDay = GameDay();
    if (immediate) {
        terrainLighting.previous = terrainLighting.current;
        terrainLighting.blending = false;
    } else {
        terrainLighting.blending = true;
    }
}

// offset[0] runs along the side axis, the facing turned a quarter, and offset[1] along the facing.
// Facing (1, 0) has side (0, 1), so at (10, 10) an offset of (0.2, 0.5) gives (10.5, 10.2).
// Without a mode the centre is the point itself.
void KVEntityUnit::GetShapeCentre(RV3Vector& out, int32_t shape, const RV3Vector& at, const RV3Vector& facing) const {
    const KVUnitMode* current = GetCurrentMode();
    out = at;
    if (!current) return;
    const KVUnitBlockShape& s = current->blockShapes[shape == 1 ? 1 : 0];
    const RV3Vector side(-facing.y, facing.x);
    out = RV3Vector(at.x + s.offset[0] * side.x + s.offset[1] * facing.x,
                    at.y + s.offset[0] * side.y + s.offset[1] * facing.y);
}

namespace {

float UnitDot(const RV3Vector& a, const RV3Vector& b) { return a.x * b.x + a.y * b.y; }
RV3Vector UnitSub(const RV3Vector& a, const RV3Vector& b) { return RV3Vector(a.x - b.x, a.y - b.y); }
RV3Vector UnitAdd(const RV3Vector& a, const RV3Vector& b) { return RV3Vector(a.x + b.x, a.y + b.y); }
RV3Vector UnitScale(const RV3Vector& a, float k) { return RV3Vector(a.x * k, a.y * k); }
float UnitLength(const RV3Vector& a) { return std::sqrt(UnitDot(a, a)); }

// The point of the segment a-b nearest to p.
RV3Vector ClosestOnSegment(const RV3Vector& p, const RV3Vector& a, const RV3Vector& b) {
    const RV3Vector ab = UnitSub(b, a);
    const float     lengthSquared = UnitDot(ab, ab);
    if (lengthSquared <= 0.0f) return a;
    // t is the place of the nearest point along the segment, held to its ends. For a (0, 0), b (4,
    // 0) and p (5, 3) it is 20 / 16 = 1.25, clamped to 1, so the nearest point is b.
    const float t = std::clamp(UnitDot(UnitSub(p, a), ab) / lengthSquared, 0.0f, 1.0f);
    return UnitAdd(a, UnitScale(ab, t));
}

float PointSegmentDistance(const RV3Vector& p, const RV3Vector& a, const RV3Vector& b) {
    return UnitLength(UnitSub(p, ClosestOnSegment(p, a, b)));
}

float UnitCross(const RV3Vector& a, const RV3Vector& b) { return a.x * b.y - a.y * b.x; }

// Solves a0 + t * da = b0 + u * db with cross products; t and u both within 0 to 1 mean a
// crossing. For (0, 0)-(4, 0) and (2, -1)-(2, 1) the denominator is 8 and both t and u are 4 / 8 =
// 0.5, so the distance is 0.
float UnitSegmentDistance(const RV3Vector& a0, const RV3Vector& a1, const RV3Vector& b0, const RV3Vector& b1) {
    const RV3Vector da = UnitSub(a1, a0), db = UnitSub(b1, b0);
    const float     denominator = UnitCross(da, db);
    if (denominator != 0.0f) {
        const float t = UnitCross(UnitSub(b0, a0), db) / denominator;
        const float u = UnitCross(UnitSub(b0, a0), da) / denominator;
        if (t >= 0.0f && t <= 1.0f && u >= 0.0f && u <= 1.0f) return 0.0f;  // they cross
    }
    // Segments that do not cross, parallel ones included, are nearest at an end of one of them, so
    // the four end distances suffice.
    return std::min({PointSegmentDistance(a0, b0, b1), PointSegmentDistance(a1, b0, b1),
                     PointSegmentDistance(b0, a0, a1), PointSegmentDistance(b1, a0, a1)});
}

}  // namespace

// Treats a shape as a circle, or with a length above 0 as a capsule: a segment centred on the
// shape along the facing, widened by the radius. Both radii are taken off the distance, so
// negative means overlap; two circles of radius 0.25 with centres 0.4 apart give -0.1. This unit
// is measured at the given place, the other where it stands.
float KVEntityUnit::GetContactGap(int32_t shape, const RV3Vector& at, const RV3Vector& facing,
                                  const KVEntityUnit& other, int32_t otherShape) const {
    const KVUnitMode* mine = GetCurrentMode();
    const KVUnitMode* theirs = other.GetCurrentMode();
    const KVUnitBlockShape ownShape = mine ? mine->blockShapes[shape == 1 ? 1 : 0] : KVUnitBlockShape();
    const KVUnitBlockShape otherBlock = theirs ? theirs->blockShapes[otherShape == 1 ? 1 : 0] : KVUnitBlockShape();
    RV3Vector a, b;
    GetShapeCentre(a, shape, at, facing);
    other.GetShapeCentre(b, otherShape, other.position, other.direction);
    const float     radii = ownShape.radius + otherBlock.radius;
    const RV3Vector ha = UnitScale(facing, ownShape.length * 0.5f);
    const RV3Vector hb = UnitScale(other.direction, otherBlock.length * 0.5f);
    const bool      capsuleA = ownShape.length > 0.0f, capsuleB = otherBlock.length > 0.0f;
    float           distance = 0.0f;
    if (!capsuleA && !capsuleB) distance = UnitLength(UnitSub(a, b));
    else if (!capsuleA) distance = PointSegmentDistance(a, UnitSub(b, hb), UnitAdd(b, hb));
    else if (!capsuleB) distance = PointSegmentDistance(b, UnitSub(a, ha), UnitAdd(a, ha));
    else distance = UnitSegmentDistance(UnitSub(a, ha), UnitAdd(a, ha), UnitSub(b, hb), UnitAdd(b, hb));
    return distance - radii;
}

float KVEntityUnit::GetBlockWeight() const {
    const KVUnitMode* current = GetCurrentMode();
    if (!current) return 1.0f;
    const KVBrigade* owner = brigade.Get();
    // Without a brigade the speeds 6 and 12 stand in, which puts the limits below at 1.8 for
    // walking and 9.6 for running.
    const float walk = owner ? owner->GetWalkSpeed() : 6.0f;
    const float run = owner ? owner->GetRunSpeed() : 12.0f;
    const float speed = GetCurrentSpeed();
    if (speed >= 0.8f * run) return current->blockWeight[2];
    if (speed > 0.3f * walk) return current->blockWeight[1];
    return current->blockWeight[0];
}

// Tries the unit's shape at the end of the step against units in the cells around it and sets step
// to 0 on contact; otherwise step is left as it was. The search size passed is 5, or 11 for a
// ship.
bool KVEntityUnit::IsMoveBlocked(const RV3Vector& from, float& step, const RV3Vector& facing, bool blockFriends) const {
    const KVBrigade* owner = brigade.Get();
    const int32_t    faction = owner ? owner->GetFactionIndex() : -1;
    // A phalangite standing, walking, running or shuffling counts as relaxed and uses its first
    // shape even in combat stance.
    auto relaxedOf = [](const KVEntityUnit& unit) {
        const int32_t type = unit.currentAction ? unit.currentAction->type : -1;
        return unit.GetMoveStyle() == KVUnitMode::StylePhalangite &&
               (type == KVUnitAction::Idle || type == KVUnitAction::Walk || type == KVUnitAction::Run ||
                type == KVUnitAction::Shuffle);
    };
    const bool     relaxed = relaxedOf(*this);
    const uint32_t limit = GetMoveStyle() == KVUnitMode::StyleShip ? 5 : 2;
    KVUnitCellSpiral spiral(cellLink.patch, cellLink.index, KVWorldPatch::kUnitCellsPerSide);
    const RV3Vector  target = UnitAdd(from, UnitScale(facing, step));
    const bool blocked = spiral.ForEachUnit(2 * limit + 1, [&](KVEntityUnit* c) {
        if (c == this) return false;
        if (const KVEntityUnit* parent = c->parentUnit.Get(); parent && parent->GetID() == GetID()) return false;
        if ((c->GetFlags() & kFlagHidden) != 0) return false;
        const int32_t cType = c->currentAction ? c->currentAction->type : -1;
        // Dead and surrendered units do not obstruct; a dying one is still tested.
        if (cType == KVUnitAction::Dead || cType == KVUnitAction::SurrenderIdle) return false;
        // Faction is judged by the parent where there is one, and a unit without a brigade counts
        // as a friend.
        const KVEntityUnit* counted = c->parentUnit.Get() ? c->parentUnit.Get() : c;
        const KVBrigade*    cBrigade = counted->brigade.Get();
        const bool          isFriend = !cBrigade || cBrigade->GetFactionIndex() == faction;
        if (!(c->GetBlockWeight() > 0.0f) || (isFriend && !blockFriends)) return false;
        RV3Vector toward = UnitSub(c->position, position);
        const float length = UnitLength(toward);
        if (length > 0.0f) toward = UnitScale(toward, 1.0f / length);
        // 0.707 is the cosine of 45 degrees, so units further than that off the facing are
        // ignored. A unit at exactly the same point gives a zero vector and does not block, which
        // lets the two part.
        if (UnitDot(toward, facing) < 0.707f) return false;
        const bool cRelaxed = relaxedOf(*c);
        // The second shape is used in combat stance, except by a relaxed phalangite or by a
        // phalangite towards a friend; so an attacking phalangite is tested with it against
        // enemies and with the first shape against its own side.
        const int32_t ownShape =
            stance.combatStance && !relaxed && (!isFriend || GetMoveStyle() != KVUnitMode::StylePhalangite) ? 1 : 0;
        const int32_t otherShape =
            c->stance.combatStance && !cRelaxed && (!isFriend || c->GetMoveStyle() != KVUnitMode::StylePhalangite) ? 1 : 0;
        return GetContactGap(ownShape, target, facing, *c, otherShape) < 0.0f;
    });
    if (blocked) step = 0.0f;
    return blocked;
}

// The time is noted on a change alone, so repeated calls with the same flag do not restart
// GetBlockedAge, which counts days since the last change in either direction.
void KVEntityUnit::SetBlocked(bool flag) {
    if (flag == blocking.blocked) return;
    blocking.blocked = flag;
    blocking.blockedTime = GameDay();
}

float KVEntityUnit::GetBlockedAge() const { return GameDay() - blocking.blockedTime; }

bool KVEntityUnit::CanFight() const {
    const KVBrigade* owner = brigade.Get();
    if (!owner || !owner->GetBrigadeType()) return false;
    const KVBrigadeType& type = *owner->GetBrigadeType();
    if (!(type.GetMeleeAttack() > 0.0f || type.GetRangedAttack() > 0.0f)) return false;
    using State = KVBrigade::BrigadeCaptiveState;
    const State state = owner->GetCaptiveState();
    return state != State::Routing && state != State::Surrendered && state != State::Slave;
}

// Spreads a hit over the units in the cell ring of the one struck; with a null next link the unit
// takes it alone. The brigade records the attacker once per hit.
void KVEntityUnit::RegisterHit(float hitValue, const RV3Vector& push, KVWorldObject* attacker) {
    if (KVBrigade* owner = brigade.Get()) owner->RecordAttacker(attacker, GameDay());
    // The hit becomes a negative age in days: 500 with msecInDay at 10000 gives -0.05. std::min
    // below keeps the lower value, so a smaller hit value does not replace a larger one.
    const float t = -hitValue / KVTuning::Of(GetWorld()).msecInDay;
    const bool  fromBrigade = attacker && attacker->IsKindOf(kTypeBrigade);
    KVEntityUnit* unit = this;
    do {
        if (fromBrigade) unit->contact.hitAgeFromBrigades = std::min(unit->contact.hitAgeFromBrigades, t);
        else unit->contact.hitAgeFromOthers = std::min(unit->contact.hitAgeFromOthers, t);
        // Pushes add up and are scaled back to length 1: (1, 0) and (0, 1) give (0.707, 0.707).
        // Opposite pushes can cancel to zero, which is left unscaled to avoid the division.
        unit->contact.pushDirection = UnitAdd(unit->contact.pushDirection, push);
        const float length = UnitLength(unit->contact.pushDirection);
        if (length != 0.0f) unit->contact.pushDirection = UnitScale(unit->contact.pushDirection, 1.0f / length);
        unit = unit->cellLink.next;
    } while (unit && unit != this);
}

// The next action counts as well, so a unit about to die is already included.
bool KVEntityUnit::HasSpecialAction() const {
    for (const KVUnitAction* action : {currentAction, nextAction})
        if (action && (action->type == KVUnitAction::Dying || action->type == KVUnitAction::Dead)) return true;
    return false;
}
