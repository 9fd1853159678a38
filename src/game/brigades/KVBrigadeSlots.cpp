/*
 * Works out where a brigade stands, which way it faces and where its side points, for a preview, a
 * group target, its own target or its current place. The three GetFormation queries share one
 * scheme: a follower that defers to its group adds its slot offset to the forward and lateral it
 * was asked for and hands the question to its leader. Otherwise the answer comes from a drag path,
 * a walking path or a point with a facing. The remaining methods measure gaps and the way still to
 * go, and NudgeBy shifts the brigade through the same current-slot query.
 */
#include <algorithm>
#include <cmath>

#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVFormations.h"
#include "game/nav/KVNavigationHost.h"
#include "rv3/2d/RV3PathSegment.h"
#include "rv3/2d/RV3VectorOps.h"

namespace {

using namespace rv3geom;

bool IsZeroVector(const RV3Vector& v) { return v.x == 0.0f && v.y == 0.0f; }

// anchor + forward x facing + lateral x perp(facing).
RV3Vector PlaceInFormation(const RV3Vector& anchor, const RV3Vector& facing, float forward, float lateral) {
    // Facing is not normalised here, so forward and lateral are true distances only when it has
    // length 1.
    return anchor + forward * facing + lateral * Left(facing);
}

// Folding every number outside 1 to 3 into 0 sends unknown kinds to the default branch of the
// switches below.
int32_t NormalSlotKind(int32_t kind) { return kind >= 1 && kind <= 3 ? kind : 0; }

// Grouped in the layer without heading the group: it answers through its
// leader. A brigade with a live link and none in front or to the left heads
// its group, so a live front or left link alone makes a follower.
bool IsSlotFollower(const KVBrigade& brigade, int32_t layer) {
    const KVBrigadeGroupLinks& links = brigade.GetGroupLinks();
    return links.HasLink(0, layer) || links.HasLink(1, layer);
}

const RV3Vector& OffsetOf(const KVBrigade& brigade, int32_t slot) {
    return brigade.GetGroupLinks().GetSlotOffset(slot);
}

}  // namespace

// Without a goal facing the brigade keeps the facing it has at its goal, as its movement target
// gives it on the next think: the place, the facing and the side of its own target all follow
// that one facing, so the frame drawn for it lies over the units standing in it.
RV3Vector KVBrigade::OwnTargetFacing() const {
    if (!IsZeroVector(m_goalFacing)) return m_goalFacing;
    // A brigade without any direction gets (0, -1), as the preview does without a facing. A zero
    // vector here would collapse all forward and lateral offsets onto the goal.
    return IsZeroVector(m_dir) ? RV3Vector(0.0f, -1.0f) : m_dir;
}

// Offsets add up on the way to the leader: x goes to lateral, y to forward. A follower with offset
// (10, -5) asked for forward 2, lateral 1 asks its leader for forward -3, lateral 11.
RV3Vector KVBrigade::GetFormationPosition(int32_t kind, int32_t layer, float forward, float lateral,
                                          const RV3Vector* origin, const RV3Vector* facing) const {
    const bool follower = IsSlotFollower(*this, layer);
    switch (NormalSlotKind(kind)) {
    case FormationSlotPreview:
        if (follower) {
            const RV3Vector& o = OffsetOf(*this, FormationSlotPreview);
            // The origin and facing travel along, so the whole group is laid out from the leader's
            // previewed point.
            return GetGroupLeader(layer)->GetFormationPosition(FormationSlotPreview, layer, forward + o.y,
                                                               lateral + o.x, origin, facing);
        }
        // A drag path outranks the origin and facing passed in, which are dropped here.
        if (m_dragPath) return GetFormationPosition(FormationSlotLocalTarget, layer, forward, lateral);
        // Both are needed; with either one null the result is a default vector.
        if (origin && facing) return PlaceInFormation(*origin, *facing, forward, lateral);
        return {};
    case FormationSlotGroupTarget:
        if (follower) {
            const RV3Vector& o = OffsetOf(*this, FormationSlotGroupTarget);
            // The leader is asked for its own target, not for its group target: the offset is
            // measured from where the leader is to stand.
            return GetGroupLeader(layer)->GetFormationPosition(FormationSlotLocalTarget, layer, forward + o.y,
                                                               lateral + o.x);
        }
        return GetFormationPosition(FormationSlotLocalTarget, layer, forward, lateral);
    case FormationSlotLocalTarget:
        // With this flag set the target hangs on the leader's current place, so it moves as the
        // leader does and m_goal is not read.
        if (follower && m_group.targetFollowsLeader) {
            const RV3Vector& o = GetCurrentTargetOffset();
            return GetGroupLeader(layer)->GetFormationPosition(FormationSlotCurrent, layer, forward + o.y,
                                                               lateral + o.x);
        }
        if (m_dragPath) {
            // The line is the row: lateral runs along it, forward against its normal.
            RV3Vector p;
            m_dragPath->PositionAtDistance(lateral, p);
            if (forward == 0.0f) return p;
            RV3Vector n;
            m_dragPath->NormalAtDistance(lateral, n);
            return p - forward * n;
        }
        return PlaceInFormation(m_goal, OwnTargetFacing(), forward, lateral);
    default:
        // Until it has arrived, a follower answers from its own path or position, so it is not
        // drawn into its slot while still walking there.
        if (follower && m_group.arrived) {
            const RV3Vector& o = GetCurrentTargetOffset();
            return GetGroupLeader(layer)->GetFormationPosition(FormationSlotCurrent, layer, forward + o.y,
                                                               lateral + o.x);
        }
        if (m_dragPath) return GetFormationPosition(FormationSlotLocalTarget, layer, forward, lateral);
        if (const RV3PathSegment* path = GetPath()) {
            // Forward is measured along the path, so places bend with it: at path position 40,
            // forward 5 samples the path at 45.
            const float along = GetPathPosition() + forward;
            RV3Vector p;
            path->PositionAtDistance(along, p);
            if (lateral == 0.0f) return p;
            RV3Vector n;
            path->NormalAtDistance(along, n);
            return p + lateral * n;
        }
        return PlaceInFormation(m_pos, m_dir, forward, lateral);
    }
}

// Takes the same branches as GetFormationPosition. Change the two together, or a unit's facing
// will belong to a different frame than its place.
RV3Vector KVBrigade::GetFormationFacing(int32_t kind, int32_t layer, float forward, float lateral,
                                        const RV3Vector* facing) const {
    const bool follower = IsSlotFollower(*this, layer);
    switch (NormalSlotKind(kind)) {
    case FormationSlotPreview:
        if (follower) {
            const RV3Vector& o = OffsetOf(*this, FormationSlotPreview);
            return GetGroupLeader(layer)->GetFormationFacing(FormationSlotPreview, layer, forward + o.y,
                                                             lateral + o.x, facing);
        }
        if (m_dragPath) return GetFormationFacing(FormationSlotLocalTarget, layer, forward, lateral);
        return facing ? *facing : RV3Vector(0.0f, -1.0f);
    case FormationSlotGroupTarget:
        if (follower) {
            const RV3Vector& o = OffsetOf(*this, FormationSlotGroupTarget);
            return GetGroupLeader(layer)->GetFormationFacing(FormationSlotLocalTarget, layer, forward + o.y,
                                                             lateral + o.x);
        }
        return GetFormationFacing(FormationSlotLocalTarget, layer, forward, lateral);
    case FormationSlotLocalTarget:
        if (follower && m_group.targetFollowsLeader) {
            const RV3Vector& o = GetCurrentTargetOffset();
            return GetGroupLeader(layer)->GetFormationFacing(FormationSlotCurrent, layer, forward + o.y,
                                                             lateral + o.x);
        }
        if (m_dragPath) {
            RV3Vector n;
            m_dragPath->NormalAtDistance(lateral, n);
            // Forward runs against the normal of the drag line in GetFormationPosition, so the
            // facing is the negated normal.
            return -n;
        }
        return OwnTargetFacing();
    default:
        if (follower && m_group.arrived) {
            const RV3Vector& o = GetCurrentTargetOffset();
            return GetGroupLeader(layer)->GetFormationFacing(FormationSlotCurrent, layer, forward + o.y,
                                                             lateral + o.x);
        }
        if (m_dragPath) return GetFormationFacing(FormationSlotLocalTarget, layer, forward, lateral);
        if (const RV3PathSegment* path = GetPath()) {
            RV3Vector t;
            path->SampleAtDistance(GetPathPosition() + forward, t);
            return t;
        }
        return m_dir;
    }
}

// Gives the direction in which lateral grows, for the same slot kinds as the position query.
RV3Vector KVBrigade::GetFormationSide(int32_t kind, int32_t layer, float forward, float lateral,
                                      const RV3Vector* facing) const {
    const bool follower = IsSlotFollower(*this, layer);
    switch (NormalSlotKind(kind)) {
    case FormationSlotPreview:
        if (follower) {
            const RV3Vector& o = OffsetOf(*this, FormationSlotPreview);
            return GetGroupLeader(layer)->GetFormationSide(FormationSlotPreview, layer, forward + o.y, lateral + o.x,
                                                           facing);
        }
        if (m_dragPath) return GetFormationSide(FormationSlotLocalTarget, layer, forward, lateral);
        return facing ? Left(*facing) : RV3Vector(1.0f, 0.0f);
    case FormationSlotGroupTarget:
        if (follower) {
            const RV3Vector& o = OffsetOf(*this, FormationSlotGroupTarget);
            return GetGroupLeader(layer)->GetFormationSide(FormationSlotLocalTarget, layer, forward + o.y,
                                                           lateral + o.x);
        }
        return GetFormationSide(FormationSlotLocalTarget, layer, forward, lateral);
    case FormationSlotLocalTarget:
        if (follower && m_group.targetFollowsLeader) {
            const RV3Vector& o = OffsetOf(*this, FormationSlotLocalTarget);
            return GetGroupLeader(layer)->GetFormationSide(FormationSlotCurrent, layer, forward + o.y, lateral + o.x);
        }
        if (m_dragPath) {
            RV3Vector t;
            // Lateral runs along the drag line, so the side is the line's own direction at that
            // distance, not its normal.
            m_dragPath->SampleAtDistance(lateral, t);
            return t;
        }
        return Left(OwnTargetFacing());
    default:
        // A follower takes the side from its leader only while it has no formation in the current
        // slot and the leader has a drag path. In other cases its own drag path, walking path or
        // direction decides.
        if (!m_group.links.GetFormation(FormationSlotCurrent) && follower) {
            const KVBrigade* leader = GetGroupLeader(layer);
            if (leader->m_dragPath) {
                const RV3Vector& o = OffsetOf(*this, FormationSlotLocalTarget);
                return leader->GetFormationSide(FormationSlotCurrent, layer, forward + o.y, lateral + o.x);
            }
        }
        if (m_dragPath) return GetFormationSide(FormationSlotLocalTarget, layer, forward, lateral);
        if (const RV3PathSegment* path = GetPath()) {
            RV3Vector n;
            // The position query adds lateral times this same normal, so side and place agree
            // along the path.
            path->NormalAtDistance(GetPathPosition() + forward, n);
            return n;
        }
        return Left(m_dir);
    }
}

const RV3Vector& KVBrigade::GetCurrentTargetOffset() const {
    // The offset of the own target counts only when a formation is set for that slot; otherwise
    // the group target's offset is used.
    const int32_t slot = m_group.links.GetFormation(FormationSlotLocalTarget) ? FormationSlotLocalTarget
                                                                              : FormationSlotGroupTarget;
    return m_group.links.GetSlotOffset(slot);
}

// Measures between the edges of the two circles, not their centres: centres 100 apart with radii
// 30 and 20 give 50, and overlapping circles give 0.
float KVBrigade::DistanceToBrigade(const KVBrigade& other, bool groupWide) const {
    const auto gap = [&other](const KVBrigade& from) {
        return std::max(0.0f, from.m_centre.Distance(other.m_centre) - from.m_radius - other.m_radius);
    };
    float d = gap(*this);
    // Only a dummy looks beyond itself. Its followers count once they have arrived or stand within
    // about 2.2 of their goal (squared distance below 5), so members still on the march don't
    // shorten the result.
    if (groupWide && IsDummy()) {
        int walked = 0;
        // The cap on steps ends the walk even if the follower links should form a loop.
        for (const KVBrigade* m = GetFollower(0); m && walked < kMaxGroupWalk; m = m->GetFollower(0), ++walked)
            if (m->m_group.arrived || m->m_pos.DistanceSquared(m->m_goal) < 5.0f) d = std::min(d, gap(*m));
    }
    return d;
}

float KVBrigade::GetRemainingPathDistance() const {
    if (const RV3PathSegment* path = GetPath()) {
        RV3Vector end;
        path->GetEndPoint(end);
        // The path counts only if it ends within about 0.3 of the goal; otherwise its length says
        // nothing about the way left, and the straight distance is used. A path of 120 walked to
        // 45 leaves 75.
        if (end.DistanceSquared(m_goal) < 0.1f) return path->LengthToEnd() - GetPathPosition();
    }
    return m_pos.Distance(m_goal);
}

void KVBrigade::NudgeBy(const RV3Vector& offset) {
    if (IsZeroVector(offset)) return;
    // The offset is read in the formation's frame, y forward and x lateral, not in map axes. For
    // an arrived follower that frame is the leader's, with the slot offset added.
    const RV3Vector q = GetFormationPosition(FormationSlotCurrent, 0, offset.y, offset.x);
    const KVNavigationHost* navigation = GetNavigation();
    // The move is all or nothing: without navigation, or with the new point blocked, the position
    // stays as it was. Only the end point is tested, not the way to it.
    if (navigation && !navigation->IsPointBlocked(q, GetPathRegion(), GetMoverFlags())) m_pos = q;
}
