// Dragging brigades into group rows: which side of a target brigade's
// formation a dragged point is nearest, and linking the dragged brigade into
// the target's group there, with the offsets of the rows around it.

#include <algorithm>
#include <cmath>

#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVFormations.h"
#include "rv3/2d/RV3VectorOps.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"

using namespace rv3geom;

namespace formationdrag {

// In a slot offset x runs sideways and y forward. The y is that of the formation's front edge, so
// its rear lies at y minus the length.
RV3Vector Offset(const KVBrigade& brigade, int32_t kind) { return brigade.GetGroupLinks().GetSlotOffset(kind); }

// Which side of a footprint W wide and L deep the point at (U, V) from its
// centre lies on: beyond the diagonals in the facing direction, front or back.
int32_t SideOf(float u, float v, float w, float l) {
    // Points almost on an axis are settled first, which keeps a zero out of the division below;
    // the exact centre counts as front. For a footprint 10 wide and 4 deep the limit is 0.4: (4,
    // 2) gives 0.5 and is front, (4, 1) gives 0.25 and is next.
    if (std::fabs(u) < 0.001f) return v >= 0.0f ? KVBrigade::GroupLinkFront : KVBrigade::GroupLinkBack;
    if (std::fabs(v) < 0.001f) return u > 0.0f ? KVBrigade::GroupLinkNext : KVBrigade::GroupLinkPrev;
    if (std::fabs(v) / std::fabs(u) > l / w) return v > 0.0f ? KVBrigade::GroupLinkFront : KVBrigade::GroupLinkBack;
    return u > 0.0f ? KVBrigade::GroupLinkNext : KVBrigade::GroupLinkPrev;
}

}  // namespace formationdrag

// Measures how far the point is from the target's side or row and where along it a dragged brigade
// would go. The side and offset have the meaning that DragFormation expects. On false the three
// results are left unset.
bool KVBrigade::FindDropSlot(KVBrigade* target, int32_t kind, const RV3Vector& point, float& distance, float& offset,
                             int32_t& side) {
    int32_t layer = 0, used = kind;
    // Within one group the target is measured in the preview layer, where the links and offsets
    // may differ from those of layer 0.
    if (IsGrouped(0) && GetGroupLeader(0) == target->GetGroupLeader(0)) {
        layer = 1;
        used  = kPreviewSlot;
    }
    const KVEntityFormation* reference =
        used == kPreviewSlot ? target->GetPreviewFormation() : target->GetFinalTargetFormation();
    const float w = reference->GetWidth(), l = reference->GetLength();
    // Both sizes must be positive, as SideOf divides by the width and by the sideways distance.
    // The negated form also rejects values that are not numbers.
    if (!(w > 0.0f) || !(l > 0.0f)) return false;
    const float halfW = w / 2.0f, halfL = l / 2.0f;

    // In the preview layer the group is placed by its leader's own slot; else by a fixed frame.
    RV3Vector origin(0.0f, 0.0f), facing(0.0f, -1.0f);
    if (layer == 1) {
        const KVBrigade* leader = target->GetRowHead(1)->GetGroupLeader(1);
        const RV3Vector  at     = formationdrag::Offset(*leader, kPreviewSlot);
        origin = leader->GetFormationPosition(kind, 1, at.y, at.x);
        facing = leader->GetFormationFacing(kind, 1, at.y, at.x);
    }
    // Half a length back from the front edge is the middle of the footprint, so u and v below are
    // measured from the centre.
    const RV3Vector centre = target->GetFormationPosition(used, layer, -halfL, 0.0f, &origin, &facing);
    const RV3Vector ahead  = target->GetFormationFacing(used, layer, -halfL, 0.0f, &facing);
    const RV3Vector across = target->GetFormationSide(used, layer, -halfL, 0.0f, &facing);
    const RV3Vector d      = point - centre;
    const float     u = Dot(d, across), v = Dot(d, ahead);

    side = formationdrag::SideOf(u, v, w, l);
    if (side == GroupLinkPrev || side == GroupLinkNext) {
        const float a = std::fabs(std::fabs(u) - halfW);
        // Level with the footprint the sideways gap is the whole distance; ahead of or behind it,
        // the distance runs to the nearest corner.
        distance = -halfL <= v && v <= halfL ? a : std::sqrt((std::fabs(v) - halfL) * (std::fabs(v) - halfL) + a * a);
        // The offset counts back from the target's front edge and stops 0.25 short of its rear, so
        // the two still overlap in depth. With a length of 4, v = 1 gives -1, v = -3 is held at
        // -3.75, and v = 1.9 gives -0.1, which snaps to 0.
        offset   = std::min(0.0f, std::max(v - halfL, 0.25f - l));
        // A small step back snaps level with the target.
        if (offset > -0.25f) offset = 0.0f;
        return true;
    }
    // Front and back are measured to the edge of the whole row, which may be deeper than the
    // target.
    const KVGroupExtent row = target->GetRowHead(layer)->GetGroupExtent(used, layer, true);
    const float         ty  = formationdrag::Offset(*target, used).y;
    // Row edges are relative to the target's slot while v is relative to its centre, hence the
    // half length. With half length 2, slot y 0 and row back -6, a point at v = -5 is 5 - (6 - 2)
    // = 1 behind the row.
    float gap = v > 0.0f ? v - (halfL + std::fabs(row.front - ty)) : std::fabs(v) - (std::fabs(row.back - ty) - halfL);
    // A point inside the row's depth would give a negative gap; it counts as touching.
    gap = std::max(gap, 0.0f);
    if (-halfW <= u && u <= halfW) {
        distance = gap;
    } else {
        const float a = u < -halfW ? -halfW - u : u - halfW;
        distance = std::sqrt(a * a + gap * gap);
    }
    offset = std::fabs(u) < 0.25f ? 0.0f : u;
    return true;
}

// Links this brigade into the target's group on the given side and sets its slot offset. For front
// and back the offset shifts it sideways from the target, for the two flanks it shifts it in
// depth. Through moved the caller learns how far the front insertion has displaced the layout; it
// stays 0 for the other sides.
void KVBrigade::DragFormation(KVBrigade* target, int32_t side, float offset, int32_t layer, float& moved) {
    const int32_t            kind = layer == 1 ? kPreviewSlot : 2;
    const KVEntityFormation* q    = layer == 1 ? GetPreviewFormation() : GetFinalTargetFormation();
    const RV3Vector          t    = formationdrag::Offset(*target, kind);
    const float              a    = t.x + offset;
    const float              from = a - q->GetWidth() / 2.0f, to = a + q->GetWidth() / 2.0f;
    const KVBrigadeGroupLinks::BrigadeRef self = KVBrigadeGroupLinks::TrackedRef(this);
    const auto place = [&](float x, float y) { m_group.links.SetSlotOffset(kind, {x, y}); };

    // Out of its old place first; its old neighbours close up.
    m_group.links.SpliceOut(layer);
    // Wiped in every direction of this layer, so that the insertion below starts from a brigade
    // without neighbours. Links in the other layer stay.
    for (int32_t dir = 0; dir < KVBrigadeGroupLinks::kDirections; ++dir) m_group.links.ClearLink(dir, layer);
    // The preview layer does not mark the links as changed.
    if (layer == 0) m_group.links.SetLinksChanged(true);
    moved = 0.0f;

    if (side == GroupLinkFront) {
        KVBrigade* head  = target->GetRowHead(layer);
        KVBrigade* ahead = head->GetGroupLinks().GetLink(GroupLinkFront, layer);
        // A new row is opened when there is none ahead or the one ahead has no room for this
        // width; otherwise the brigade joins the row ahead.
        if (head->IsInFrontRow(layer) || !ahead || !ahead->IsRowSpanFree(from, to, layer)) {
            head->GetGroupLinks().InsertLink(GroupLinkFront, layer, self);
            // The new row takes over the target's y, and the rows behind it make way by its length
            // plus a gap of 0.25: a length of 4 moves them back 4.25.
            place(a, t.y);
            ShiftRowsBehind(-q->GetLength() - 0.25f, kind, kind, layer);
            if (IsInFrontRow(layer)) moved = q->GetLength() + 0.25f;
            return;
        }
        const RowInsertPoint at = ahead->FindRowInsertPoint(a, layer);
        if (!at.brigade) return;
        KVBrigade*          rowHead = at.brigade->GetRowHead(layer);
        // The row is measured before the insertion, so that its depth does not include the
        // newcomer.
        const KVGroupExtent row     = rowHead->GetGroupExtent(kind, layer, true);
        const float         depth   = std::fabs(row.back - row.front);
        at.brigade->GetGroupLinks().InsertLink(at.side, layer, self);
        // This puts the rear edge at minus the row's depth. A length of 3 in a row 5 deep gives y
        // = -2 and moved = 2; a length of 5 in a row 3 deep gives y = 2, moved = 0 and pushes the
        // rows behind back by 2.
        place(a, q->GetLength() - depth);
        moved = std::max(0.0f, depth - q->GetLength());
        if (q->GetLength() > depth) GetRowHead(layer)->ShiftRowsBehind(depth - q->GetLength(), kind, kind, layer);
        return;
    }

    if (side == GroupLinkBack) {
        KVBrigade* head   = target->GetRowHead(layer);
        KVBrigade* behind = head->GetGroupLinks().GetLink(GroupLinkBack, layer);
        if (!behind || !behind->IsRowSpanFree(from, to, layer)) {
            // Read before linking, since the new row starts 0.25 behind the back edge that the
            // target's row has now.
            const KVGroupExtent row = head->GetGroupExtent(kind, layer, true);
            head->GetGroupLinks().InsertLink(GroupLinkBack, layer, self);
            place(a, row.back - 0.25f);
            ShiftRowsBehind(-q->GetLength() - 0.25f, kind, kind, layer);
            return;
        }
        const RowInsertPoint at = behind->FindRowInsertPoint(a, layer);
        if (!at.brigade) return;
        const KVGroupExtent row = at.brigade->GetGroupExtent(kind, layer, true);
        at.brigade->GetGroupLinks().InsertLink(at.side, layer, self);
        // Lines up with the front of the row it joins; if it reaches deeper than that row, the
        // rows behind give way by the difference.
        place(a, row.front);
        const float depth = std::fabs(row.back - row.front);
        if (q->GetLength() > depth) GetRowHead(layer)->ShiftRowsBehind(depth - q->GetLength(), kind, kind, layer);
        return;
    }

    if (side != GroupLinkPrev && side != GroupLinkNext) return;
    KVBrigade*          rowHead = target->GetRowHead(layer);
    const KVGroupExtent row     = rowHead->GetGroupExtent(kind, layer, true);
    // Has to be asked before the insertion, after which the neighbour on that side is this brigade
    // itself. With a close neighbour the brigade is centred on the target's edge, and the pushes
    // below make the room.
    const float         h       = target->IsNeighbourClose(side, layer) ? 0.0f : q->GetWidth() / 2.0f;
    target->GetGroupLinks().InsertLink(side, layer, self);
    const KVEntityFormation* own   = target->GetGroupLinks().GetFormation(kind);
    const float              halfT = own ? own->GetWidth() / 2.0f : 0.0f;
    // For a target at x = 0 that is 10 wide and a brigade 6 wide, the next side gives 5 + 3 = 8,
    // or 5 when a neighbour stands close.
    place(side == GroupLinkPrev ? t.x - halfT - h : t.x + halfT + h, t.y + offset);
    PushBrigades(GroupLinkNext, 0.0f, layer == 1);
    PushBrigades(GroupLinkPrev, 0.0f, layer == 1);
    const float rear = formationdrag::Offset(*this, kind).y - q->GetLength();
    // Rows behind move if the newcomer sticks out past the old back edge: with y = -1 and length 5
    // its rear is -6, so a row ending at -4 sends them back by 2.
    if (row.back > rear) GetRowHead(layer)->ShiftRowsBehind(rear - row.back, kind, kind, layer);
}

// Moves the brigades on one side of the start, not the start itself; a null start moves nothing.
void KVBrigade::ShiftRowSideways(KVBrigade* start, int32_t direction, float amount, int32_t layer) {
    if (direction != GroupLinkPrev && direction != GroupLinkNext)
        RV3_THROW(RV3Exception, std::wstring(L"Push brigades only supports left/right directions."), "KVBrigade");
    const int32_t kind  = layer + 2;
    // Next lies towards positive x and prev towards negative, so a positive amount draws either
    // side towards the start and a negative one pushes it away.
    const float   shift = direction == GroupLinkNext ? -amount : amount;
    int walked = 0;
    // The cap on steps ends the walk even if the links form a ring.
    for (KVBrigade* b = start ? start->GetGroupLinks().GetLink(direction, layer) : nullptr; b && walked < kMaxGroupWalk;
         b = b->GetGroupLinks().GetLink(direction, layer), ++walked) {
        // The gap as it stood: the walk ends at the first brigade with room beyond it.
        const bool roomBeyond =
            b->GetGroupLinks().HasLink(direction, layer) && b->GetSlotGap(direction, 2, layer) > 0.25f;
        RV3Vector  offset     = b->GetGroupLinks().GetSlotOffset(kind);
        offset.x += shift;
        b->GetGroupLinks().SetSlotOffset(kind, offset);
        // The brigade with room beyond has already been shifted at this point; those past the gap
        // keep their places.
        if (roomBeyond) break;
    }
}
