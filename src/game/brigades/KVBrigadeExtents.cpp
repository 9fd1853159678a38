// Group extents and the small formation queries over a group's offsets:
// the rectangle a group or row covers, the gaps between row neighbours,
// re-centring, fitting a dragged block into a siege row, the turn cost and
// the arrived flag.

#include <algorithm>
#include <cmath>

#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVFormations.h"
#include "game/commands/KVEntityCommand.h"
#include "rv3/2d/RV3PathSegment.h"
#include "rv3/2d/RV3StaticPoly.h"
#include "rv3/2d/RV3VectorOps.h"

using namespace rv3geom;

namespace groupextent {

constexpr float kNoExtent = 8999999488.0f;

// The formation a slot kind resolves to for a brigade, as GetActualPosType
// resolves it (the first of kinds k ... 2 that holds one; the preview slot
// as it is), or null where none does: the queries here answer for what
// exists and never fail for a missing formation.
const KVEntityFormation* ResolvedFormation(const KVBrigade& brigade, int32_t kind, int32_t* slotOut = nullptr) {
    const KVBrigadeGroupLinks& links = brigade.GetGroupLinks();
    const int32_t first = kind == KVBrigade::kPreviewSlot ? kind : std::clamp(kind, 0, 2);
    const int32_t last  = kind == KVBrigade::kPreviewSlot ? kind : 2;
    for (int32_t slot = first; slot <= last; ++slot) {
        if (const KVEntityFormation* formation = links.GetFormation(slot)) {
            if (slotOut) *slotOut = slot;
            return formation;
        }
    }
    return nullptr;
}

// The width of a brigade's formation for a slot kind, as the kind resolves
// for that brigade; 0 without one.
float ResolvedWidth(const KVBrigade& brigade, int32_t kind) {
    const KVEntityFormation* formation = ResolvedFormation(brigade, kind);
    return formation ? formation->GetWidth() : 0.0f;
}

// A member of a siege leader's preview row: its place and preview width.
struct RowBlock {
    float centre;
    float half;
};
RowBlock PreviewBlock(const KVBrigade& member) {
    return {member.GetGroupLinks().GetSlotOffset(3).x, member.GetPreviewFormation()->GetWidth() / 2.0f};
}

struct Interval {
    float lo;
    float hi;
};

constexpr int32_t kRowNext = KVBrigade::GroupLinkNext, kRowPrev = KVBrigade::GroupLinkPrev;
constexpr int     kWalkLimit = KVBrigade::kMaxGroupWalk;

// The free room of a siege preview row beside the run of touching blocks that holds the member:
// after it up to the next block or the row's end, before it down to the previous block or the
// row's start. Round a loop the room runs on past the row's other end, to the first gap there;
// found is false when the loop has none.
Interval RoomAfter(const KVBrigade& first, const KVBrigade* member, bool loop, float total, bool& found) {
    for (int walked = 0; walked < kWalkLimit && member->GetGroupLinks().HasLink(kRowNext, 1) &&
                         member->GetSlotGap(kRowNext, 3, 1) < 0.1f;
         ++walked)
        member = member->GetGroupLinks().GetLink(kRowNext, 1);
    const RowBlock here = PreviewBlock(*member);
    if (const KVBrigade* next = member->GetGroupLinks().GetLink(kRowNext, 1)) {
        const RowBlock there = PreviewBlock(*next);
        return {here.centre + here.half, there.centre - there.half};
    }
    if (!loop) return {here.centre + here.half, total};
    float lo = here.centre + here.half - total;
    found = false;
    int walked = 0;
    for (const KVBrigade* b = &first; b && walked < kWalkLimit;
         b = b->GetGroupLinks().GetLink(kRowNext, 1), ++walked) {
        const RowBlock block = PreviewBlock(*b);
        if (block.centre - block.half - lo > 0.1f) {
            found = true;
            return {lo, block.centre - block.half};
        }
        lo = block.centre + block.half;
    }
    return {0.0f, 0.0f};
}

Interval RoomBefore(const KVBrigade& first, const KVBrigade* member, bool loop, float total, bool& found) {
    for (int walked = 0; walked < kWalkLimit && member->GetGroupLinks().HasLink(kRowPrev, 1) &&
                         member->GetSlotGap(kRowPrev, 3, 1) < 0.1f;
         ++walked)
        member = member->GetGroupLinks().GetLink(kRowPrev, 1);
    const RowBlock here = PreviewBlock(*member);
    if (const KVBrigade* prev = member->GetGroupLinks().GetLink(kRowPrev, 1)) {
        const RowBlock there = PreviewBlock(*prev);
        return {there.centre + there.half, here.centre - here.half};
    }
    if (!loop) return {0.0f, here.centre - here.half};
    float hi = here.centre - here.half + total;
    found = false;
    int walked = 0;
    for (const KVBrigade* b = first.GetLastInDirection(kRowNext, 1, KVBrigade::kAnyMember);
         b && walked < kWalkLimit; b = b->GetGroupLinks().GetLink(kRowPrev, 1), ++walked) {
        const RowBlock block = PreviewBlock(*b);
        if (hi - (block.centre + block.half) > 0.1f) {
            found = true;
            return {block.centre + block.half, hi};
        }
        hi = block.centre - block.half;
    }
    return {0.0f, 0.0f};
}

}  // namespace groupextent

KVGroupExtent KVBrigade::GetGroupExtent(int32_t kind, int32_t layer, bool rowOnly) const {
    using groupextent::kNoExtent;
    KVGroupExtent extent{kNoExtent, -kNoExtent, -kNoExtent, kNoExtent};
    bool          counted = false;
    int           walked  = 0;
    for (const KVBrigade* b = this; b && walked < kMaxGroupWalk; b = b->GetFollower(layer, rowOnly), ++walked) {
        if (b->IsDummy()) continue;
        int32_t                  slot      = kind;
        const KVEntityFormation* formation = groupextent::ResolvedFormation(*b, kind, &slot);
        if (!formation) continue;
        const RV3Vector& offset = b->GetGroupLinks().GetSlotOffset(slot);
        extent.front = std::max(extent.front, offset.y - formation->GetFrontOffset());
        extent.back  = std::min(extent.back, offset.y - formation->GetLength() - formation->GetFrontOffset());
        extent.left  = std::min(extent.left, offset.x - formation->GetWidth() / 2.0f);
        extent.right = std::max(extent.right, offset.x + formation->GetWidth() / 2.0f);
        counted = true;
    }
    return counted ? extent : KVGroupExtent{};
}

float KVBrigade::GetSlotGap(int32_t direction, int32_t kind, int32_t layer) const {
    if (direction != GroupLinkPrev && direction != GroupLinkNext) return 0.0f;
    const KVBrigade* neighbour = m_group.links.GetLink(direction, layer);
    if (!neighbour) return 0.0f;
    const float apart =
        std::fabs(m_group.links.GetSlotOffset(kind).x - neighbour->GetGroupLinks().GetSlotOffset(kind).x);
    return apart -
           (groupextent::ResolvedWidth(*this, kind) / 2.0f + groupextent::ResolvedWidth(*neighbour, kind) / 2.0f);
}

bool KVBrigade::IsNeighbourClose(int32_t direction, int32_t layer, float* gapOut) const {
    float gap   = 0.0f;
    bool  close = false;
    if ((direction == GroupLinkPrev || direction == GroupLinkNext) && m_group.links.HasLink(direction, layer)) {
        gap   = GetSlotGap(direction, layer + 2, layer);
        close = gap < 2.0f;
    }
    if (gapOut) *gapOut = gap;
    return close;
}

float KVBrigade::CenterGroupOffsets(int32_t layer) {
    const int32_t       kind   = layer + 2;
    const KVGroupExtent extent = GetGroupExtent(kind, layer, false);
    const float         centre = (extent.left + extent.right) / 2.0f;
    int walked = 0;
    for (KVBrigade* b = GetFollower(layer, false); b && walked < kMaxGroupWalk; b = b->GetFollower(layer, false), ++walked) {
        RV3Vector offset = b->GetGroupLinks().GetSlotOffset(kind);
        offset.x -= centre;
        b->GetGroupLinks().SetSlotOffset(kind, offset);
    }
    return centre;
}

float KVBrigade::FitPreviewInRow(float x, float width) const {
    if (!m_pathSegment) return x;
    const float total = m_pathSegment->LengthToEnd();
    const KVEntityCommand* pending = GetPendingCommand();
    const bool loop = pending && pending->HasVariable(KVEntityCommandType::kSiegeLineLoop);

    KVBrigade* first = m_group.links.GetLink(GroupLinkBack, 1);
    if (!first) {
        if (loop) return x;
        if (total <= width) return total / 2.0f;
        return std::clamp(x, width / 2.0f, total - width / 2.0f);
    }

    const RowInsertPoint near = first->FindRowInsertPoint(x, 1);
    const KVBrigade*     member = near.brigade ? near.brigade : first;
    bool found = true;
    const groupextent::Interval room = x >= groupextent::PreviewBlock(*member).centre
                                           ? groupextent::RoomAfter(*first, member, loop, total, found)
                                           : groupextent::RoomBefore(*first, member, loop, total, found);

    // Once round a loop without room anywhere: the dragged place itself.
    float result = x;
    if (found) {
        result = room.hi - room.lo < width ? (room.lo + room.hi) / 2.0f
                                           : std::clamp(x, room.lo + width / 2.0f, room.hi - width / 2.0f);
    }
    if (!loop && width < total) result = std::clamp(result, width / 2.0f, total - width / 2.0f);
    if (!(total > 0.0f)) return result;
    return result > 0.0f ? std::fmod(result, total) : total - std::fmod(-result, total);
}

float KVBrigade::GetTurnCost(const RV3Vector& direction) const {
    float depth = 0.0f;
    if (m_dummy) {
        const KVGroupExtent extent = GetGroupExtent(1, 0, false);
        depth = std::fabs(extent.back - extent.front);
    } else {
        depth = GetFormation()->GetLength();
    }
    if (m_orders.containerExit) return 0.0f;
    const float dot = Dot(m_dir, direction);
    return dot > 0.0f ? (depth + 1.0f) * (1.0f - dot) : depth + 1.0f;
}

void KVBrigade::UpdateArrived() {
    const float      d2     = m_pos.DistanceSquared(m_goal);
    const KVBrigade* leader = GetGroupLeader(0);
    const bool       inside = GetContainer().IsValid();
    if (leader == this) {
        m_group.arrived = inside || d2 < 0.25f;
    } else if (inside && (leader->GetPendingCommand() || !leader->GetContainer().IsValid())) {
        m_group.arrived = false;
    } else if (m_group.arrived) {
        // Hysteresis: an arrived follower stays so until it strays 2 from its goal.
        m_group.arrived = d2 < 4.0f;
    } else {
        m_group.arrived = m_group.mayArrive && d2 < 0.25f;
    }
    UpdateFormationBlocked();
}

bool KVBrigade::FormationContainsPoint(int32_t kind, const RV3Vector& point) const {
    if (kind == kPreviewSlot || kind < 0 || kind >= KVBrigadeGroupLinks::kSlots || !m_group.links.GetFormation(kind))
        return false;
    const std::unique_ptr<RV3StaticPoly> polygon = GetFormationPolygon(kind, 0.0f);
    return polygon && polygon->Contains(point);
}

int32_t KVBrigade::GetFormationKind() const {
    return !IsDummy() && IsGrouped(0) ? FormationSlotGroupTarget : FormationSlotLocalTarget;
}

bool KVBrigade::HitTestFormation(const RV3Vector& point, int32_t kind, float margin, float& distance) const {
    if (kind < FormationSlotCurrent || kind >= kPreviewSlot) return false;
    // A slot without a formation answers through the next one, as the polygon does; none at all: no footprint.
    if (!groupextent::ResolvedFormation(*this, kind)) return false;
    const std::unique_ptr<RV3StaticPoly> polygon = GetFormationPolygon(kind, margin);
    if (!polygon || polygon->GetCount() == 0 || !polygon->Contains(point)) return false;
    RV3Vector middle(0.0f, 0.0f);
    for (uint32_t i = 0; i < polygon->GetCount(); ++i) middle = middle + polygon->GetPoint(i);
    middle = middle * (1.0f / static_cast<float>(polygon->GetCount()));
    distance = point.Distance(middle);
    return true;
}
