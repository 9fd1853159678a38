/*
 * Walks a brigade group through its links and lays out its rows. Members of a row are chained by
 * prev and next, while rows are chained by the front and back links of their leftmost members, so
 * a full walk starts at the leader and repeats GetFollower. Each walking loop stops after
 * kMaxGroupWalk steps, which keeps links that form a ring from hanging the game. The row methods
 * read widths and lengths from the layer's formation slot and store their results as that slot's
 * offsets, x across the row and y in depth.
 */
#include <algorithm>

#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVFormations.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldSelection.h"

namespace {

// Opposite directions lie two apart, as KVBrigadeGroupLinks::Opposite needs: prev 1 gives 3, and
// next 3 gives 5 mod 4 = 1.
constexpr int32_t kGroupFront = 0, kGroupPrev = 1, kGroupBack = 2, kGroupNext = 3;

// The formation slot that a group layer lays its rows out in.
int32_t GroupRowSlot(int32_t layer) { return layer + 2; }

// A member without a formation counts as zero wide, so it takes no room in its row.
float RowMemberWidth(const KVBrigade& brigade, int32_t slot) {
    const KVEntityFormation* formation = brigade.GetGroupLinks().GetFormation(slot);
    return formation ? formation->GetWidth() : 0.0f;
}

float RowMemberLength(const KVBrigade& brigade, int32_t slot) {
    const KVEntityFormation* formation = brigade.GetGroupLinks().GetFormation(slot);
    return formation ? formation->GetLength() : 0.0f;
}

// 0 either way, 1 set, 2 clear.
bool MemberStateMatches(int32_t wanted, bool state) { return wanted == 0 || (wanted == 1) == state; }

// Any other filter value accepts every brigade.
bool PassesMemberFilter(const KVBrigade& brigade, int32_t filter) {
    if (filter == KVBrigade::kSelectedMember) return brigade.IsSelected();
    if (filter == KVBrigade::kUnselectedMember) return !brigade.IsSelected();
    return true;
}

}  // namespace

// Goes left as far as it can, then one row forward, and repeats. With rows A B and C D, D walks to
// C, then to A. An ungrouped brigade is its own leader, so the result is never null.
KVBrigade* KVBrigade::GetGroupLeader(int32_t layer) const {
    if (KVBrigade* cached = m_group.links.CachedLeader(layer)) return cached;
    // The brigade walks itself only; nothing of it changes.
    KVBrigade* at = const_cast<KVBrigade*>(this);
    for (int walked = 0; walked < kMaxGroupWalk; ++walked) {
        const KVBrigadeGroupLinks& links = at->GetGroupLinks();
        if (KVBrigade* prev = links.GetLink(kGroupPrev, layer))
            at = prev;
        else if (KVBrigade* front = links.GetLink(kGroupFront, layer))
            at = front;
        else
            break;
    }
    // Only the brigade that asked stores the result; the members passed on the way keep their own
    // caches as they were.
    m_group.links.CacheLeader(layer, at);
    return at;
}

// Gives reading order: in rows A B and C D the walk is A, B, C, D, null. B has no next, so the
// step to C uses the back link of its row head A. With rowOnly the walk ends at B.
KVBrigade* KVBrigade::GetFollower(int32_t layer, bool rowOnly) const {
    if (KVBrigade* next = m_group.links.GetLink(kGroupNext, layer)) return next;
    if (rowOnly) return nullptr;
    return GetRowHead(layer)->GetGroupLinks().GetLink(kGroupBack, layer);
}

// Not the reverse of GetFollower: from the row head C it gives the brigade that C's front link
// names, the head A, and not B, the last of that row.
KVBrigade* KVBrigade::GetPredecessor(int32_t layer, bool rowOnly) const {
    if (KVBrigade* prev = m_group.links.GetLink(kGroupPrev, layer)) return prev;
    return rowOnly ? nullptr : m_group.links.GetLink(kGroupFront, layer);
}

KVBrigade* KVBrigade::GetRowHead(int32_t layer) const {
    KVBrigade* at = const_cast<KVBrigade*>(this);
    for (int walked = 0; walked < kMaxGroupWalk; ++walked) {
        KVBrigade* prev = at->GetGroupLinks().GetLink(kGroupPrev, layer);
        if (!prev) break;
        at = prev;
    }
    return at;
}

bool KVBrigade::IsGrouped(int32_t layer) const { return m_group.IsGrouped(layer); }

// True just for the leader of a group with at least one other member: something follows it, and
// nothing stands in front or to its left. An ungrouped brigade gives false.
bool KVBrigade::HasValidLinkAt(int32_t layer) const {
    const bool leads = m_group.links.HasLink(kGroupNext, layer) || m_group.links.HasLink(kGroupBack, layer);
    return leads && !m_group.links.HasLink(kGroupFront, layer) && !m_group.links.HasLink(kGroupPrev, layer);
}

bool KVBrigade::IsInSameGroup(const KVBrigade* other, int32_t layer) const {
    // An ungrouped brigade shares a group with no one, not even itself.
    return other && IsGrouped(layer) && GetGroupLeader(layer) == other->GetGroupLeader(layer);
}

// Stops before the first member that fails the filter instead of skipping it, so the result is the
// end of an unbroken run. The starting brigade is not tested and is returned if its first
// neighbour fails.
KVBrigade* KVBrigade::GetLastInDirection(int32_t dir, int32_t layer, int32_t filter) const {
    KVBrigade* at = const_cast<KVBrigade*>(this);
    int walked = 0;
    for (KVBrigade* next = at->GetGroupLinks().GetLink(dir, layer);
         next && PassesMemberFilter(*next, filter) && walked < kMaxGroupWalk;
         next = at->GetGroupLinks().GetLink(dir, layer), ++walked)
        at = next;
    return at;
}

bool KVBrigade::IsInFrontRow(int32_t layer) const {
    const KVBrigade* front = GetRowHead(layer)->GetGroupLinks().GetLink(kGroupFront, layer);
    // A dummy ahead does not count as a row in front.
    return !front || front->IsDummy();
}

bool KVBrigade::FindGroupMember(int32_t layer, int32_t selected, int32_t hovered, bool wantMatch,
                                bool includeDummies) const {
    int walked = 0;
    for (const KVBrigade* member = GetGroupLeader(layer); member && walked < kMaxGroupWalk;
         member = member->GetFollower(layer), ++walked) {
        if (member->IsDummy() && !includeDummies) continue;
        const bool matches = MemberStateMatches(selected, member->IsSelected()) && MemberStateMatches(hovered, member->IsHovered());
        // With wantMatch true this asks whether some member matches; with false, whether all do,
        // and the first mismatch answers false. A group with no member to test returns the
        // opposite of wantMatch.
        if (matches == wantMatch) return wantMatch;
    }
    return !wantMatch;
}

uint32_t KVBrigade::CountGroupMembers(int32_t layer, bool includeDummies) const {
    uint32_t count = 0;
    int      walked = 0;
    for (const KVBrigade* member = GetGroupLeader(layer); member && walked < kMaxGroupWalk;
         member = member->GetFollower(layer), ++walked)
        if (includeDummies || !member->IsDummy()) ++count;
    return count;
}

bool KVBrigade::IsGroupTargetBlocked() const { return GetGroupLeader(0)->m_group.targetBlocked; }

// Call it on the row head, as the walk only goes right from here. Widths 4 and 2 first get centres
// 2 and 5 with a total of 6; taking off half the total leaves -1 and 2, so the row is centred on
// 0.
void KVBrigade::CentreRow(int32_t layer) {
    const int32_t slot = GroupRowSlot(layer);
    float total = 0.0f;
    int   walked = 0;
    for (KVBrigade* b = this; b && walked < kMaxGroupWalk; b = b->GetFollower(layer, true), ++walked) {
        const float width = RowMemberWidth(*b, slot);
        RV3Vector offset = b->GetGroupLinks().GetSlotOffset(slot);
        offset.x = total + width / 2.0f;
        b->GetGroupLinks().SetSlotOffset(slot, offset);
        total += width;
    }
    // A second pass is needed because the total is known only once every width has been added.
    walked = 0;
    for (KVBrigade* b = this; b && walked < kMaxGroupWalk; b = b->GetFollower(layer, true), ++walked) {
        RV3Vector offset = b->GetGroupLinks().GetSlotOffset(slot);
        offset.x -= total / 2.0f;
        b->GetGroupLinks().SetSlotOffset(slot, offset);
    }
}

// Starts from this brigade's own back link, so it has to be called on a row head to reach the rows
// behind.
void KVBrigade::ShiftRowsBehind(float amount, int32_t slot, int32_t fromSlot, int32_t layer) {
    int walked = 0;
    for (KVBrigade* b = m_group.links.GetLink(kGroupBack, layer); b && walked < kMaxGroupWalk;
         b = b->GetFollower(layer), ++walked) {
        KVBrigadeGroupLinks& links = b->GetGroupLinks();
        RV3Vector offset = links.GetSlotOffset(slot);
        // Replaces y instead of adding to it: with distinct slots, repeating the call gives the
        // same result. Amount -5 with a source y of -2 gives -7.
        offset.y = amount + links.GetSlotOffset(fromSlot).y;
        links.SetSlotOffset(slot, offset);
    }
}

void KVBrigade::StaggerRow(int32_t layer) {
    if (IsDummy()) return;
    const int32_t slot = GroupRowSlot(layer);
    // Works left to right, so each member is fitted against a neighbour whose own depth is already
    // settled.
    const KVBrigade* prev = this;
    int walked = 0;
    for (KVBrigade* cur = GetFollower(layer, true); cur && walked < kMaxGroupWalk;
         prev = cur, cur = cur->GetFollower(layer, true), ++walked) {
        const float prevFront = prev->GetGroupLinks().GetSlotOffset(slot).y;
        const float prevBack = prevFront - RowMemberLength(*prev, slot);
        const float length = RowMemberLength(*cur, slot);
        // The least depth two neighbours must share: a quarter of the member's length, but no more
        // than 0.3.
        const float reach = std::min(0.25f * length, 0.3f);
        RV3Vector offset = cur->GetGroupLinks().GetSlotOffset(slot);
        // An offset's y is the front edge, and the back edge is y minus length. Behind a neighbour
        // spanning 0 to -2, a member of length 2 at -4 is pulled up to -1.7, an overlap of 0.3.
        // One too far ahead is moved back until its rear overlaps the neighbour's front by the
        // same amount. A moved member never ends up ahead of 0.
        if (offset.y - reach < prevBack)
            offset.y = std::min(prevBack + reach, 0.0f);
        else if (offset.y - length > prevFront - reach)
            offset.y = std::min(prevFront - reach + length, 0.0f);
        cur->GetGroupLinks().SetSlotOffset(slot, offset);
    }
}

bool KVBrigade::IsRowSpanFree(float from, float to, int32_t layer) const {
    const int32_t slot = GroupRowSlot(layer);
    int walked = 0;
    for (const KVBrigade* b = GetRowHead(layer); b && walked < kMaxGroupWalk; b = b->GetFollower(layer, true), ++walked) {
        if (b->IsDummy()) continue;
        const float centre = b->GetGroupLinks().GetSlotOffset(slot).x;
        const float half = RowMemberWidth(*b, slot) / 2.0f;
        // Touching edges do not collide: a member centred at 2 with width 4 covers 0 to 4, and a
        // span from 4 to 6 is still free.
        if (from < centre + half && to > centre - half) return false;
    }
    return true;
}

KVBrigade::RowInsertPoint KVBrigade::FindRowInsertPoint(float x, int32_t layer) const {
    const int32_t slot = GroupRowSlot(layer);
    KVBrigade* head = GetRowHead(layer);
    if (x < head->GetGroupLinks().GetSlotOffset(slot).x) return {head, kGroupPrev};
    RowInsertPoint point{head, kGroupNext};
    int walked = 0;
    // Takes the last member whose centre is not right of x. With centres -1 and 2, x = 0 inserts
    // after the first, x = 2 after the second, and x = -3 has already returned the place before
    // the head.
    for (KVBrigade* b = head; b && walked < kMaxGroupWalk; b = b->GetFollower(layer, true), ++walked)
        if (!(b->GetGroupLinks().GetSlotOffset(slot).x > x)) point.brigade = b;
    return point;
}

void KVBrigade::SelectGroupLeader(int32_t layer) {
    KVWorldContext* world = GetWorld();
    KVBrigade* leader = GetGroupLeader(layer);
    if (!world || !leader) return;
    Ref ref;
    leader->GetTrackedSelf(ref);
    world->Selection().SelectOnly(ref);
}
