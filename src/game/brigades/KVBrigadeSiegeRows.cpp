// Siege rows: the brigades that besiege on one siege line stand side by
// side along the line as one row, linked left and right, behind the dummy
// that owns the line. A row position is the brigade's slot offset x, its
// centre's distance along the path from the path's start.

#include <algorithm>
#include <cmath>

#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVFormations.h"
#include "rv3/2d/RV3PathSegment.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"

// File-local helpers, named apart from those of the other brigade files a unity build joins.
namespace siegerow {

constexpr int32_t kFront = 0, kLeft = 1, kBack = 2, kRight = 3;

// The layer and formation slot a row is laid out in.
struct RowLayer {
    int32_t layer;
    int32_t slot;
};
RowLayer RowLayerFor(bool preview) { return preview ? RowLayer{1, 3} : RowLayer{0, 2}; }

KVBrigade* Neighbour(const KVBrigade* brigade, int32_t dir, int32_t layer) {
    return brigade->GetGroupLinks().GetLink(dir, layer);
}
// The end of the row in a direction; a row that loops ends after the walk's bound.
KVBrigade* EndOfRow(KVBrigade* brigade, int32_t dir, int32_t layer) {
    for (int walked = 0; walked < KVBrigade::kMaxGroupWalk; ++walked) {
        KVBrigade* next = Neighbour(brigade, dir, layer);
        if (!next) break;
        brigade = next;
    }
    return brigade;
}
KVBrigade* FirstOfRow(KVBrigade* brigade, int32_t layer) { return EndOfRow(brigade, kLeft, layer); }
KVBrigade* LastOfRow(KVBrigade* brigade, int32_t layer) { return EndOfRow(brigade, kRight, layer); }

float RowPosition(const KVBrigade* brigade, int32_t slot) { return brigade->GetGroupLinks().GetSlotOffset(slot).x; }
void SetRowPosition(KVBrigade* brigade, int32_t slot, float x) {
    RV3Vector offset = brigade->GetGroupLinks().GetSlotOffset(slot);
    offset.x = x;
    brigade->GetGroupLinks().SetSlotOffset(slot, offset);
}

// The row's formation of a member; `withType` words the loop mode's message.
KVEntityFormation& RowFormation(const KVBrigade* brigade, int32_t slot, bool withType) {
    KVEntityFormation* formation = brigade->GetGroupLinks().GetFormation(slot);
    if (formation) return *formation;
    if (withType) {
        const KVBrigadeType* type = brigade->GetBrigadeType();
        RV3_THROW(RV3Exception,
                  FormatString("Error arranging siege row. Brigade %d (%s) does not have a formation defined.",
                               static_cast<int>(brigade->GetID()), type ? type->GetTypeName().c_str() : ""),
                  "KVBrigade");
    }
    RV3_THROW(RV3Exception,
              FormatString("Error arranging siege row. Brigade %d does not have a formation defined.",
                           static_cast<int>(brigade->GetID())),
              "KVBrigade");
}

float HalfWidth(const KVBrigade* brigade, int32_t slot) {
    const KVEntityFormation* formation = brigade->GetGroupLinks().GetFormation(slot);
    return formation ? formation->GetWidth() / 2.0f : 0.0f;
}

// The formation is asked for the width; it may stay wider.
void Resize(KVEntityFormation& formation, float width) { formation.Arrange(width, 0); }

// The share of the room that the widths may take, never above 1; 1 when they take none.
float Scale(float room, float widths) { return widths > 0.0f ? std::min(room / widths, 1.0f) : 1.0f; }

// Takes the brigade out of its row (its neighbours join) and puts it beside another.
void MoveBeside(KVBrigade* brigade, KVBrigade* beside, int32_t dir, int32_t layer) {
    KVBrigadeGroupLinks& links = brigade->GetGroupLinks();
    links.SpliceOut(layer);
    for (int32_t d = 0; d < KVBrigadeGroupLinks::kDirections; ++d) links.ClearLink(d, layer);
    beside->GetGroupLinks().InsertLink(dir, layer, KVBrigadeGroupLinks::TrackedRef(brigade));
}

struct RowSums {
    float    widths  = 0.0f;
    float    minimum = 0.0f;
    uint32_t count   = 0;
};

RowSums SumRow(KVBrigade* from, int32_t dir, const RowLayer& row, bool withType) {
    RowSums sums;
    int     walked = 0;
    for (KVBrigade* r = from; r && walked < KVBrigade::kMaxGroupWalk; r = Neighbour(r, dir, row.layer), ++walked) {
        sums.widths += RowFormation(r, row.slot, withType).GetWidth();
        sums.minimum += r->GetMinimumRowWidth();
        ++sums.count;
    }
    return sums;
}

// Pushes the neighbours on one side of b clear of it, shrinking each by the
// scale first; the loop mode checks that each shrank as asked.
void SpreadFrom(KVBrigade* b, int32_t dir, const RowLayer& row, float scale, bool checkTarget) {
    const float sign   = dir == kRight ? 1.0f : -1.0f;
    float       cursor = RowPosition(b, row.slot) + sign * HalfWidth(b, row.slot);
    int         walked = 0;
    for (KVBrigade* r = Neighbour(b, dir, row.layer); r && walked < KVBrigade::kMaxGroupWalk;
         r = Neighbour(r, dir, row.layer), ++walked) {
        KVEntityFormation& formation = RowFormation(r, row.slot, checkTarget);
        if (scale < 1.0f) {
            Resize(formation, formation.GetWidth() * scale);
            if (checkTarget && formation.GetWidth() > formation.GetTargetWidth() + 0.02f)
                RV3_THROW(RV3Exception,
                          std::wstring(L"Error arranging siege row. Brigade width greater than target width."),
                          "KVBrigade");
        }
        const float hw    = formation.GetWidth() / 2.0f;
        const float place = cursor + sign * hw;
        const float x     = dir == kRight ? std::max(RowPosition(r, row.slot), place)
                                          : std::min(RowPosition(r, row.slot), place);
        SetRowPosition(r, row.slot, x);
        cursor = x + sign * hw;
    }
}

// A loop's row that runs off the path's start continues at its end: the
// brigades before 0 move round to the end of the row, in order.
void WrapRowStart(KVBrigade* b, int32_t layer, int32_t slot, float length) {
    int walked = 0;
    for (KVBrigade* r = FirstOfRow(b, layer); r && RowPosition(r, slot) < 0.0f && walked < KVBrigade::kMaxGroupWalk;
         ++walked) {
        const KVBrigadeGroupLinks& links = r->GetGroupLinks();
        if (links.HasLink(kLeft, layer) ||
            (links.HasLink(kFront, layer) && links.HasLink(kBack, layer) && links.HasLink(kRight, layer)))
            RV3_THROW(RV3Exception,
                      std::wstring(
                          L"When wrapping at the front of a group the brigade should be the first in the row."),
                      "KVBrigade");
        SetRowPosition(r, slot, std::fmod(RowPosition(r, slot), length) + length);
        KVBrigade* last = LastOfRow(r, layer);
        if (last == r) return;
        KVBrigade* next = Neighbour(r, kRight, layer);
        if (RowPosition(last, slot) > length)
            RV3_THROW(RV3Exception,
                      std::wstring(L"Should not be wrapping brigades around front and back in siege row."),
                      "KVBrigade");
        MoveBeside(r, last, kRight, layer);
        r = next;
    }
}

// The brigades past the end of a loop's path move round to its start.
void WrapRowEnd(KVBrigade* b, int32_t layer, int32_t slot, float length) {
    int walked = 0;
    for (KVBrigade* r = LastOfRow(b, layer); r && RowPosition(r, slot) > length && walked < KVBrigade::kMaxGroupWalk;
         ++walked) {
        if (r->GetGroupLinks().HasLink(kRight, layer))
            RV3_THROW(RV3Exception, std::wstring(L"Wrapped brigade must be last in row."), "KVBrigade");
        SetRowPosition(r, slot, std::fmod(RowPosition(r, slot), length));
        KVBrigade* first = FirstOfRow(r, layer);
        if (first == r) return;
        KVBrigade* next = Neighbour(r, kLeft, layer);
        MoveBeside(r, first, kLeft, layer);
        r = next;
    }
}

}  // namespace siegerow

bool KVBrigade::HasSiegePath() const { return m_pathSegment != nullptr; }

bool KVBrigade::LeadsSiege() const { return m_dummy && HasSiegePath(); }

float KVBrigade::GetMinimumRowWidth() const {
    return 1.2f * static_cast<float>(std::max<uint32_t>(m_unitCount / 20, 1));
}

bool KVBrigade::ArrangeSiegeRow(KVBrigade* brigade, bool loopMode, bool preview) {
    if (!m_pathSegment)
        RV3_THROW(RV3Exception, std::wstring(L"Error arranging siege row. Siege path not defined."), "KVBrigade");
    // No brigade to arrange the row around: nothing fits.
    if (!brigade) return false;
    const siegerow::RowLayer row    = siegerow::RowLayerFor(preview);
    const float    length = m_pathSegment->LengthToEnd();
    KVBrigade*     b      = brigade;

    if (loopMode) {
        KVBrigade* start = siegerow::Neighbour(this, GroupLinkNext, row.layer);
        if (!start) start = siegerow::Neighbour(siegerow::FirstOfRow(this, row.layer), GroupLinkBack, row.layer);
        const siegerow::RowSums all = siegerow::SumRow(start, GroupLinkNext, row, true);
        KVEntityFormation& own = siegerow::RowFormation(b, row.slot, true);
        if (length < all.minimum) {
            if (all.count != 1) return false;
            siegerow::Resize(own, length);
        }
        const float scale = siegerow::Scale(length, all.widths);
        siegerow::Resize(own, own.GetWidth() * scale);
        siegerow::SpreadFrom(b, GroupLinkNext, row, scale, true);
        siegerow::SpreadFrom(b, GroupLinkPrev, row, scale, true);
        siegerow::WrapRowStart(b, row.layer, row.slot, length);
        siegerow::WrapRowEnd(b, row.layer, row.slot, length);
        return true;
    }

    const uint32_t members = GetGroupLeader(row.layer)->CountGroupMembers(row.layer, false);
    const siegerow::RowSums right =
        siegerow::SumRow(siegerow::Neighbour(b, GroupLinkNext, row.layer), GroupLinkNext, row, false);
    const siegerow::RowSums left =
        siegerow::SumRow(siegerow::Neighbour(b, GroupLinkPrev, row.layer), GroupLinkPrev, row, false);
    KVEntityFormation& own = siegerow::RowFormation(b, row.slot, false);
    if (length < left.minimum + right.minimum + b->GetMinimumRowWidth()) {
        if (members != 1) return false;
        siegerow::SetRowPosition(b, row.slot, length / 2.0f);
        siegerow::Resize(own, length);
        return true;
    }
    siegerow::Resize(own, std::min(own.GetWidth(), length - left.minimum - right.minimum));
    const float hw = own.GetWidth() / 2.0f;
    const float x =
        std::min(length - right.minimum - hw, std::max(left.minimum + hw, siegerow::RowPosition(b, row.slot)));
    siegerow::SetRowPosition(b, row.slot, x);
    siegerow::SpreadFrom(b, GroupLinkNext, row, siegerow::Scale(length - x - hw, right.widths), false);
    siegerow::SpreadFrom(b, GroupLinkPrev, row, siegerow::Scale(x - hw, left.widths), false);

    float cursor = length;
    for (KVBrigade* r = siegerow::LastOfRow(b, row.layer); r; r = siegerow::Neighbour(r, GroupLinkPrev, row.layer)) {
        const float half = siegerow::HalfWidth(r, row.slot);
        siegerow::SetRowPosition(r, row.slot, std::min(siegerow::RowPosition(r, row.slot), cursor - half));
        cursor = siegerow::RowPosition(r, row.slot) - half;
    }
    cursor = 0.0f;
    for (KVBrigade* r = siegerow::FirstOfRow(b, row.layer); r; r = siegerow::Neighbour(r, GroupLinkNext, row.layer)) {
        const float half = siegerow::HalfWidth(r, row.slot);
        siegerow::SetRowPosition(r, row.slot, std::max(siegerow::RowPosition(r, row.slot), cursor + half));
        cursor = siegerow::RowPosition(r, row.slot) + half;
    }
    return !(cursor > length + 0.1f);
}

void KVBrigade::PushBrigades(int32_t direction, float gap, bool preview) {
    if (direction != GroupLinkPrev && direction != GroupLinkNext)
        RV3_THROW(RV3Exception, std::wstring(L"Push brigades only supports left/right directions."), "KVBrigade");
    const siegerow::RowLayer row  = siegerow::RowLayerFor(preview);
    const float    sign = direction == GroupLinkNext ? 1.0f : -1.0f;
    float          edge = siegerow::RowPosition(this, row.slot) + sign * (gap + siegerow::HalfWidth(this, row.slot));
    for (KVBrigade* r = siegerow::Neighbour(this, direction, row.layer); r;
         r = siegerow::Neighbour(r, direction, row.layer)) {
        const float hw = siegerow::HalfWidth(r, row.slot);
        // A neighbour that only touches the edge is still set, and the walk goes on.
        if (sign * (siegerow::RowPosition(r, row.slot) - sign * hw) > sign * edge) break;
        siegerow::SetRowPosition(r, row.slot, edge + sign * hw);
        edge = siegerow::RowPosition(r, row.slot) + sign * hw;
    }
}
