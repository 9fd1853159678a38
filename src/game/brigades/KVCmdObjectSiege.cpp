// Siege rows: each siege line of a place is held by a dummy brigade among its contents, the
// leader of the line, whose group links chain the besiegers standing along the line. Layer 0
// holds the real row, layer 1 the preview of a siege order; from the leader, direction 2 leads to
// the row's first brigade and direction 3 from each brigade to the next. A brigade's row position
// is the x of its slot offset in the layer's formation slot (2 for the row, 3 for the preview).
// The place's own queries of its lines ask its contents (world/KVCmdObjectContents.cpp), the
// room of a line its holder (defined here); the work on the besiegers is the brigades', defined
// here though the place declares it.

#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVFormations.h"
#include "game/world/KVCmdObject.h"
#include "rv3/2d/RV3PathSegment.h"
#include "rv3/core/RV3Exception.h"

namespace {

constexpr int32_t kFront = KVBrigade::GroupLinkFront, kPrev = KVBrigade::GroupLinkPrev,
                  kBack = KVBrigade::GroupLinkBack, kNext = KVBrigade::GroupLinkNext;
// A row is walked at most this far: links that loop must not hang the game.
constexpr int kMaxRowWalk = KVBrigade::kMaxGroupWalk;

int32_t RowSlot(int32_t layer) { return layer == 0 ? KVBrigade::FormationSlotGroupTarget : KVBrigade::FormationSlotPreview; }

float RowPosition(const KVBrigade* brigade, int32_t layer) {
    return brigade->GetGroupLinks().GetSlotOffset(RowSlot(layer)).x;
}

void SetRowPosition(KVBrigade* brigade, int32_t layer, float x) {
    brigade->GetGroupLinks().SetSlotOffset(RowSlot(layer), RV3Vector(x, 0.0f));
}

[[noreturn]] void Refuse(const wchar_t* message) {
    RV3_THROW(RV3Exception, std::wstring(message), "KVCmdObject");
}

// Links the new chain first..last into the leader's row of the layer, ordered by row position.
void SpliceIntoRow(KVBrigade* leader, KVBrigade* first, KVBrigade* last, float rowPosition, int32_t layer) {
    KVBrigade* head = leader->GetGroupLinks().GetLink(kBack, layer);
    if (!head) {
        leader->GetGroupLinks().SetLink(kBack, layer, KVBrigadeGroupLinks::TrackedRef(first));
        return;
    }
    KVBrigade* after = nullptr;
    KVBrigade* walk = head;
    for (int steps = 0; walk && RowPosition(walk, layer) <= rowPosition && steps < kMaxRowWalk; ++steps) {
        after = walk;
        walk = walk->GetGroupLinks().GetLink(kNext, layer);
    }
    if (!after) {
        // Before the row's head: the new chain takes over the head's link to the leader.
        first->GetGroupLinks().Unlink(kFront, layer, KVBrigadeGroupLinks::TrackedRef(head));
        first->GetGroupLinks().Unlink(kPrev, layer, KVBrigadeGroupLinks::TrackedRef(head));
        head->GetGroupLinks().SetLink(kPrev, layer, KVBrigadeGroupLinks::TrackedRef(last));
        return;
    }
    last->GetGroupLinks().Unlink(kNext, layer, KVBrigadeGroupLinks::TrackedRef(after));
    after->GetGroupLinks().SetLink(kNext, layer, KVBrigadeGroupLinks::TrackedRef(first));
}

}  // namespace

bool KVBrigade::SiegeLineHasRoom(const std::vector<KVBrigade*>& brigades) const {
    if (!HasSiegePath()) return false;
    float    widths = 0.0f;
    uint32_t count = 0;
    for (const KVBrigade* brigade : brigades) {
        if (brigade->GetGroupLeader(0) == this) continue;
        widths += brigade->GetMinimumRowWidth();
        ++count;
    }
    int steps = 0;
    for (const KVBrigade* in = GetGroupLinks().GetLink(kBack, 0); in && steps < kMaxRowWalk;
         in = in->GetGroupLinks().GetLink(kNext, 0), ++steps) {
        widths += in->GetMinimumRowWidth();
        ++count;
    }
    if (count == 1) return true;
    return GetPathSegment()->LengthToEnd() > widths + 0.1f;
}

bool KVCmdObject::AddToSiege(const std::vector<KVBrigade*>& brigades, KVBrigade* leader, float rowPosition,
                             bool preview) {
    if (!leader || !leader->HasSiegePath()) Refuse(L"Cannot siege city. Siege leader does not have a siege path.");
    if (brigades.empty()) Refuse(L"Error adding brigade to a siege. Brigade list is empty.");
    const int32_t layer = preview ? 1 : 0;
    if (leader->GetGroupLinks().HasLink(kBack, 0) &&
        leader->GetFactionIndex() != brigades.front()->GetFactionIndex())
        return false;
    if (!CanSiegeRowTake(brigades, leader)) return false;
    if (preview && !(leader->GetFlags() & KVBrigade::kFlagInPreviewList)) leader->BeginFormationPreview(true);

    for (KVBrigade* brigade : brigades) {
        KVBrigadeGroupLinks& links = brigade->GetGroupLinks();
        for (int32_t dir = 0; dir < KVBrigadeGroupLinks::kDirections; ++dir) links.ClearLink(dir, layer);
        if (layer == 0) links.SetLinksChanged(true);
        SetRowPosition(brigade, layer, 0.0f);
        brigade->PreviewFormation(FormationKind::Siege);
    }
    KVBrigade* previous = nullptr;
    for (KVBrigade* brigade : brigades) {
        if (previous) previous->GetGroupLinks().SetLink(kNext, layer, KVBrigadeGroupLinks::TrackedRef(brigade));
        SetRowPosition(brigade, layer, rowPosition);
        if (preview) brigade->GetPreviewFormation();
        previous = brigade;
    }
    SpliceIntoRow(leader, brigades.front(), brigades.back(), rowPosition, layer);

    if (!preview) {
        for (KVBrigade* brigade : brigades) {
            brigade->GetGroupLinks().MoveFormation(KVBrigade::FormationSlotGroupTarget, KVBrigade::FormationSlotPreview);
            brigade->EndPreview(true);
            brigade->RefitFormation(true);
        }
        // The line's dummy counts as held by the besiegers.
        leader->SetCaptorFaction(brigades.front()->GetFactionIndex());
    }
    if (leader->ArrangeSiegeRow(brigades.front(), leader->HasSiegeLoopOrder(), preview)) return true;
    if (preview) return false;
    Refuse(L"Unable to arrange siege row in normal mode.");
}
