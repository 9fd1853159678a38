/*
 * Edits the neighbour links and formation slots of a single brigade, reaching into the neighbours'
 * own link objects to keep both ends in step. SetLink is the base step that writes both sides;
 * Unlink hands a link over from one brigade to another, and InsertLink combines the two to put a
 * brigade between neighbours. SpliceOut does the reverse and closes the gap. Changes to layer 0
 * made by these calls raise m_linksChanged on the owner.
 */
#include "game/brigades/KVBrigadeGroupLinks.h"

#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVFormations.h"

KVBrigadeGroupLinks::KVBrigadeGroupLinks(KVBrigade* owner) : m_owner(owner) {}

// The header only forward-declares KVEntityFormation, so the destructor is defined here, where
// unique_ptr can see the whole type it has to delete.
KVBrigadeGroupLinks::~KVBrigadeGroupLinks() {
    for (auto& formation : m_formations) formation.reset();
}

KVBrigadeGroupLinks::BrigadeRef KVBrigadeGroupLinks::TrackedRef(KVBrigade* brigade) {
    KVCmdObject::Ref self;
    if (brigade && brigade->GetWorld()) brigade->GetTrackedSelf(self);
    return BrigadeRef(self);
}

// Clears the owner's side only. Neighbours that still link to this brigade keep their links;
// SpliceOut is what joins them to each other.
void KVBrigadeGroupLinks::Reset() {
    for (int32_t layer = 0; layer < kLayers; ++layer)
        for (int32_t dir = 0; dir < kDirections; ++dir) m_links[Index(dir, layer)].Reset();
    m_slotOffsets.fill(RV3Vector());
    for (auto& formation : m_formations) formation.reset();
    m_linksChanged = false;
    m_groupFlag = false;
}

void KVBrigadeGroupLinks::SetFormation(int32_t slot, std::unique_ptr<KVEntityFormation> formation) {
    m_formations.at(static_cast<std::size_t>(slot)) = std::move(formation);
}

void KVBrigadeGroupLinks::CopyFormation(int32_t to, int32_t from) {
    auto& target = m_formations.at(static_cast<std::size_t>(to));
    target.reset();
    if (KVEntityFormation* source = GetFormation(from)) target = source->CloneFormation();
}

void KVBrigadeGroupLinks::MoveFormation(int32_t to, int32_t from) {
    // Without this check the reset below would destroy the formation before it could be moved.
    if (to == from) return;
    auto& target = m_formations.at(static_cast<std::size_t>(to));
    target.reset();
    target = std::move(m_formations.at(static_cast<std::size_t>(from)));
}

// Leaves m_linksChanged alone, so a caller that needs the flag raises it itself, as Unlink does.
void KVBrigadeGroupLinks::ClearLink(int32_t dir, int32_t layer) { m_links.at(Index(dir, layer)).Reset(); }

void KVBrigadeGroupLinks::SetLinkOneSided(int32_t dir, int32_t layer, const BrigadeRef& ref) {
    m_links.at(Index(dir, layer)) = ref;
    if (layer == 0) m_linksChanged = true;
}

void KVBrigadeGroupLinks::SetLink(int32_t dir, int32_t layer, const BrigadeRef& ref) {
    // A copy: ref may be one of the links this call rewrites.
    const BrigadeRef target = ref;
    m_links.at(Index(dir, layer)) = target;
    KVBrigade* other = target.Get();
    // If the owner is outside a game, OwnerRef is empty and so is the link written back here.
    if (other) other->GetGroupLinks().m_links.at(Index(Opposite(dir), layer)) = OwnerRef();
    if (layer == 0) {
        m_linksChanged = true;
        if (other) other->GetGroupLinks().m_linksChanged = true;
    }
}

void KVBrigadeGroupLinks::Unlink(int32_t dir, int32_t layer, const BrigadeRef& ref) {
    KVBrigade* from = ref.Get();
    if (!from) return;
    KVBrigadeGroupLinks& theirs = from->GetGroupLinks();
    const BrigadeRef beyond = theirs.GetLinkRef(dir, layer);
    // With nothing beyond, the owner's own link in this direction stays as it was.
    if (!beyond.IsValid()) return;
    SetLink(dir, layer, beyond);
    theirs.ClearLink(dir, layer);
    if (layer == 0) {
        // ClearLink raised no flag for the brigade that lost its link, so it is raised here.
        theirs.m_linksChanged = true;
        m_linksChanged = true;
    }
}

void KVBrigadeGroupLinks::InsertLink(int32_t dir, int32_t layer, const BrigadeRef& ref) {
    KVBrigade* inserted = ref.Get();
    if (!inserted) return;
    const BrigadeRef self = OwnerRef();
    KVBrigadeGroupLinks& theirs = inserted->GetGroupLinks();
    constexpr int32_t kLeft = 1;
    // Front and back links are read from a row's leftmost member (see GetFollower), so a brigade
    // that becomes the new left end has to take both over from the owner.
    if (dir == kLeft && KVBrigade::IsGroupChainEnd(m_owner, layer)) {
        theirs.Unlink(0, layer, self);
        theirs.Unlink(2, layer, self);
    } else {
        // With A next to C, inserting B at A's right first makes B and C neighbours and empties
        // A's right link; SetLink below then joins A and B, giving A, B, C.
        theirs.Unlink(dir, layer, self);
    }
    SetLink(dir, layer, ref);
    if (layer == 0) m_linksChanged = true;
}

void KVBrigadeGroupLinks::SpliceOut(int32_t layer) {
    const BrigadeRef n0 = GetLinkRef(0, layer), n1 = GetLinkRef(1, layer);
    const BrigadeRef n2 = GetLinkRef(2, layer), n3 = GetLinkRef(3, layer);
    // The right neighbour inherits the front and back links, as it may now head the row. Empty
    // ones are not passed on, since they would wipe links it already has.
    if (KVBrigade* right = n3.Get()) {
        if (n0.IsValid()) right->GetGroupLinks().SetLink(0, layer, n0);
        if (n2.IsValid()) right->GetGroupLinks().SetLink(2, layer, n2);
    } else {
        // With no one to the right, the rows in front and behind are joined directly. An empty n0
        // or n2 is written too, which ends the chain on that side.
        if (KVBrigade* front = n0.Get()) front->GetGroupLinks().SetLinkOneSided(2, layer, n2);
        if (KVBrigade* behind = n2.Get()) behind->GetGroupLinks().SetLinkOneSided(0, layer, n0);
    }
    if (KVBrigade* right = n3.Get()) right->GetGroupLinks().SetLinkOneSided(1, layer, n1);
    if (KVBrigade* left = n1.Get()) left->GetGroupLinks().SetLinkOneSided(3, layer, n3);
    if (layer == 0) m_linksChanged = true;
}
