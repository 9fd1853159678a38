/*
 * Works out the ground a brigade's formation covers, keeps its places filled and judges whether
 * its target ground is open. A slot selects which formation and position are meant, such as the
 * current, local target, group target or preview one. Place numbers live in the units, so filling
 * a gap or finding a free place rewrites a unit's formation index without moving him, and both
 * need the units to be cached. The blocked result is kept on the group's leader. The standing
 * order methods throw when no order is set, so callers must make sure there is one.
 */
#include <memory>
#include <string>
#include <vector>

#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVFormationCircle.h"
#include "game/brigades/KVFormations.h"
#include "game/commands/KVEntityCommand.h"
#include "game/nav/KVNavigationHost.h"
#include "game/units/KVEntityUnit.h"
#include "game/units/KVUnitAction.h"
#include "rv3/2d/RV3StaticPoly.h"
#include "rv3/2d/RV3VectorOps.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"

namespace {

using namespace rv3geom;

// No action at all counts as not dying.
bool IsDyingAction(const KVUnitAction* action) {
    return action && (action->type == KVUnitAction::Dying || action->type == KVUnitAction::Dead);
}

// A unit that may leave its place to fill another: healthy, out of melee for a while, not dying.
bool CanFillPlace(const KVEntityUnit& unit) {
    // Health of exactly 10 is too low, while a contact timer of exactly 0.2 is enough. The next
    // action is checked too, so a unit already due to die is not sent to fill a place.
    return unit.health > 10.0f && unit.contact.timer >= 0.2f && !IsDyingAction(unit.currentAction) &&
           !IsDyingAction(unit.nextAction);
}

// The formation gives the shape and the slot gives the position and facing it is laid at; the
// caller must pass a pair that belongs together.
bool FormationCrossesBlockedGround(KVEntityFormation& formation, const KVNavigationHost& navigation, const KVBrigade& brigade,
                          int32_t slot) {
    const RV3Vector pos = brigade.GetFormationPosition(slot, 0, 0.0f, 0.0f);
    const RV3Vector dir = brigade.GetFormationFacing(slot, 0, 0.0f, 0.0f);
    return formation.IsFootprintBlocked(navigation, pos, dir);
}

}  // namespace

// Builds the rectangle the formation covers, widened by the margin on all four sides. With width
// 10, length 6 and margin 1, it reaches 6 to each side, 1 ahead of the reference point and 7
// behind it, so it measures 12 by 8. A slot out of range is read as the current one.
std::unique_ptr<RV3StaticPoly> KVBrigade::GetFormationPolygon(int32_t slot, float margin) const {
    if (slot < FormationSlotCurrent || slot > FormationSlotPreview) slot = FormationSlotCurrent;
    const int32_t actual = GetActualPosType(slot);
    // The preview formation is not kept among the group links, so it has its own getter.
    const KVEntityFormation* formation =
        actual == FormationSlotPreview ? GetPreviewFormation() : m_group.links.GetFormation(actual);
    const auto* circle = dynamic_cast<const KVEntityFormationCircleType*>(formation->GetFormationType());
    // The rectangle is drawn backwards from its front edge. A circle facing outwards is placed
    // about its middle, so the reference point is first moved half a length ahead.
    const float ahead = circle && circle->FacesOutwards() ? formation->GetLength() / 2.0f : 0.0f;
    const RV3Vector p = GetFormationPosition(slot, 0, ahead, 0.0f);
    const RV3Vector d = GetFormationFacing(slot, 0, ahead, 0.0f);
    const RV3Vector side = Left(d) * (formation->GetWidth() / 2.0f + margin);
    const RV3Vector front = d * margin, back = d * -(margin + formation->GetLength());
    auto polygon = std::make_unique<RV3StaticPoly>();
    // The corners must go round the rectangle in turn; swapping two neighbours would make its
    // edges cross.
    polygon->AddPoint(p - side + front);
    polygon->AddPoint(p + side + front);
    polygon->AddPoint(p + side + back);
    polygon->AddPoint(p - side + back);
    return polygon;
}

// Fills a gap with the nearest fit unit lying behind it along the direction, then treats the place
// he left as the next gap, until nobody qualifies. If places 0, 4 and 8 stand one behind another
// and 0 falls empty, the unit from 4 takes 0 and the unit from 8 takes 4. Every step moves the gap
// further against the direction, so the chain cannot come back to a place and must end.
void KVBrigade::ReinforceFormationPos(int32_t slot, uint32_t vacated, const RV3Vector& direction) {
    while (GetFlags() & kFlagUnitsCached) {
        const KVEntityFormation* formation = m_group.links.GetFormation(slot);
        if (!formation)
            RV3_THROW(RV3Exception, std::string("Cannot reinforce formation pos. Given formation pos is not defined."),
                      "KVBrigade");
        const RV3Vector gap = formation->GetPosition(vacated).offset;
        KVEntityUnit* chosen = nullptr;
        float nearest = 0.0f;
        for (const UnitEntry& entry : m_units) {
            KVEntityUnit* unit = entry.unit.Get();
            // The unit that left the gap may still be listed under this number and must not be
            // picked to fill it.
            if (!unit || !CanFillPlace(*unit) || unit->targets.formationIndex == static_cast<int32_t>(vacated)) continue;
            const RV3Vector place = formation->GetPosition(static_cast<uint32_t>(unit->targets.formationIndex)).offset;
            float distance = 0.0f;
            const RV3Vector towards = place.DirectionTo(gap, &distance);
            // 0.707 is the cosine of 45 degrees, so the direction must have unit length. For a gap
            // at (0, 0) and direction (0, 1), a unit at (1, -2) scores 0.894 and qualifies, while
            // one at (2, -1) scores 0.447 and does not.
            if (Dot(towards, direction) >= 0.707f && (!chosen || distance < nearest)) {
                chosen = unit;
                nearest = distance;
            }
        }
        if (!chosen) return;
        // Kept before the number is overwritten, as it is the next gap.
        const int32_t left = chosen->targets.formationIndex;
        chosen->targets.formationIndex = static_cast<int32_t>(vacated);
        vacated = static_cast<uint32_t>(left);
    }
}

// Gives the unit the lowest place no other unit holds. His own number is not counted as held, so
// he may keep it or move to a lower one, and it may even be out of range beforehand. When the
// result is false his number is unchanged.
bool KVBrigade::FindFreeFormationPos(int32_t slot, const UnitRef& unit) {
    if (!(GetFlags() & kFlagUnitsCached)) return false;
    KVEntityUnit* wanting = unit.Get();
    if (!wanting)
        RV3_THROW(RV3Exception,
                  FormatString("Error finding free formation pos. Unit not valid. (Brigade: %d, %s)",
                               static_cast<int>(GetID()), m_brigadeType ? m_brigadeType->GetTypeName().c_str() : ""),
                  "KVBrigade");
    const KVEntityFormation* formation = m_group.links.GetFormation(slot);
    if (!formation)
        RV3_THROW(RV3Exception, std::string("Cannot find free formation pos. Given formation pos is not defined."),
                  "KVBrigade");
    std::vector<bool> held(formation->GetPositions().size(), false);
    for (const UnitEntry& entry : m_units) {
        const KVEntityUnit* other = entry.unit.Get();
        if (!other || other->GetID() == wanting->GetID()) continue;
        if (other->targets.formationIndex < 0 || static_cast<std::size_t>(other->targets.formationIndex) >= held.size())
            RV3_THROW(RV3Exception, std::string("Formation index exceeds number of positions."), "KVBrigade");
        held[static_cast<std::size_t>(other->targets.formationIndex)] = true;
    }
    // With four places and the others holding 0, 1 and 3, the unit gets 2.
    for (std::size_t i = 0; i < held.size(); ++i) {
        if (held[i]) continue;
        wanting->targets.formationIndex = static_cast<int32_t>(i);
        return true;
    }
    return false;
}

// Judges the target ground for the whole group and stores the answer on its leader, whichever
// member it is called on. On a siege path, or without navigation data, the ground counts as open.
void KVBrigade::UpdateFormationBlocked() {
    KVBrigade* leader = GetGroupLeader(0);
    const KVNavigationHost* navigation = GetNavigation();
    bool blocked = false;
    if (leader->HasSiegePath() || !navigation) {
        blocked = false;
    } else if (leader->IsDummy()) {
        // A dummy leader is not tested himself; his followers are, each at its group target, and
        // one blocked member is enough. The counter bounds the walk along the follower chain.
        int walked = 0;
        for (KVBrigade* member = leader->GetFollower(0); member && !blocked && walked < kMaxGroupWalk;
             member = member->GetFollower(0), ++walked) {
            if (member->GetContainer().IsValid() && member->m_orders.containerExit) continue;
            blocked = FormationCrossesBlockedGround(*member->GetFinalTargetFormation(), *navigation, *member,
                                           FormationSlotGroupTarget);
        }
    } else if (leader->GetUnitCount() != 1 && !(leader->GetContainer().IsValid() && !leader->m_orders.containerExit)) {
        // A real leader is tested alone, at his local target, and his followers are not looked at.
        // A leader with a single unit is not tested either.
        blocked = FormationCrossesBlockedGround(*leader->GetFinalTargetFormation(), *navigation, *leader,
                                       FormationSlotLocalTarget);
    }
    leader->m_group.targetBlocked = blocked;
}

// Tells whether the brigade's present goal already agrees with its standing order. A move order is
// compared by goal point and facing, other orders through the pending command.
bool KVBrigade::CheckStandingOrderFormation() const {
    if (!m_orders.standingOrder)
        RV3_THROW(RV3Exception, std::string("Cannot check standing order formation. Standing order not defined."),
                  "KVBrigade");
    if (m_orders.standingOrder->GetCommandKind() == KVEntityCommandType::kMove) {
        // The limit is on the squared distance, so the goal may lie about 0.3 from the ordered
        // point.
        if (!(m_goal.DistanceSquared(m_orders.standingOrder->GetTarget().GetPosition()) < 0.1f)) return false;
        // An order that carries no direction falls back to the goal's own facing, so the facing
        // test below then agrees.
        KVEntityCommand::VariableData fallback{};
        fallback.point[0] = m_goalFacing.x;
        fallback.point[1] = m_goalFacing.y;
        const KVEntityCommand::VariableData dir =
            m_orders.standingOrder->GetVariableOrThrow(KVEntityCommandType::kDir, &fallback);
        // For unit vectors this allows a turn of about 8 degrees.
        return Dot(m_goalFacing, RV3Vector(dir.point[0], dir.point[1])) > 0.99f;
    }
    // The pending command must be of another kind but aimed at the same target; with none pending
    // the answer is false.
    const KVEntityCommand* pending = GetPendingCommand();
    return pending && pending->GetCommandKind() != m_orders.standingOrder->GetCommandKind() &&
           pending->GetTargetId() == m_orders.standingOrder->GetTargetId();
}

void KVBrigade::ImplementStandingOrderFormation() {
    if (!m_orders.standingOrder)
        RV3_THROW(RV3Exception, std::string("Cannot implement standing order formation. Standing order not defined."),
                  "KVBrigade");
    // Only a plain pointer is handed over; m_orders is not cleared here.
    ExecuteCommand(m_orders.standingOrder.get());
}
