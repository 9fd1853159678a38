/*
 * Takes brigades out of groups, moves them between factions and removes them from the game.
 * OnContainerCaptured decides the fate of a brigade inside a captured place. CaptureBrigade either
 * hands the brigade over as it stands or, if it had surrendered, replaces it with a new one from
 * MakeSlaveBrigade and marks the old one for removal. Both it and DeleteFromGame detach a grouped
 * brigade first, so that neighbours are not left linked to it. Faction records are keyed by
 * brigade ID, so a brigade must be unfiled before its faction changes and filed again afterwards.
 */
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/brigades/KVFormations.h"
#include "game/cities/KVCity.h"
#include "game/commands/KVEntityCommand.h"
#include "game/factions/KVEntityFaction.h"
#include "game/units/KVEntityUnit.h"
#include "game/units/KVEntityUnitType.h"
#include "game/units/KVUnitAction.h"
#include "game/world/KVEntityTerrainProp.h"
#include "game/world/KVPlayEventWatcher.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldClock.h"
#include "game/world/KVWorldFactions.h"
#include "game/world/KVWorldLists.h"
#include "game/world/KVWorldMessages.h"
#include "game/world/KVWorldSelection.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityManager.h"

namespace {

// Opposite directions lie two apart: front 0 and back 2, previous 1 and next 3.
constexpr int32_t kCapFront = 0, kCapPrev = 1, kCapBack = 2, kCapNext = 3;
// A brigade's own formation sits in the local slot; the group slot serves layer 0 and the preview
// slot layer 1.
constexpr int32_t kCapLocalSlot = KVBrigade::FormationSlotLocalTarget;
constexpr int32_t kCapGroupSlot = KVBrigade::FormationSlotGroupTarget;
constexpr int32_t kCapPreviewSlot = KVBrigade::FormationSlotPreview;
// The front of an empty group, below any real one.
constexpr float kCapNoFront = -8999999488.0f;

const char* CapTypeName(const KVBrigade& brigade) {
    return brigade.GetBrigadeType() ? brigade.GetBrigadeType()->GetTypeName().c_str() : "";
}

// Moves the forward offsets of the slot of `from` and the members after it in the layer's visiting
// order: the group's frame moves back (along direction 2) by the amount.
void CapShiftGroup(KVBrigade* from, float amount, int32_t slot, int32_t layer) {
    int walked = 0;
    for (KVBrigade* at = from; at && walked < KVBrigade::kMaxGroupWalk; at = at->GetFollower(layer), ++walked) {
        // A dummy is passed over but the walk goes on behind it, so starting at a leader still
        // reaches its members.
        if (at->IsDummy()) continue;
        RV3Vector offset = at->GetGroupLinks().GetSlotOffset(slot);
        offset.y += amount;
        at->GetGroupLinks().SetSlotOffset(slot, offset);
    }
}

// Wipes all directions of one layer. Anything that still needs the links, such as SpliceOut or
// CollectGroup, has to run before it.
void CapClearLinks(KVBrigadeGroupLinks& links, int32_t layer) {
    for (int32_t dir = 0; dir < KVBrigadeGroupLinks::kDirections; ++dir) links.ClearLink(dir, layer);
}

// A group member stands alone again in layer 0: its own target takes its group formation when it
// has none, the group slot and its offsets go, and its units refit.
void CapStandAlone(KVBrigade& brigade) {
    KVBrigadeGroupLinks& links = brigade.GetGroupLinks();
    // The move must come before the group slot is emptied below, or the formation would be lost to
    // a brigade that has no other.
    if (!links.GetFormation(kCapLocalSlot)) links.MoveFormation(kCapLocalSlot, kCapGroupSlot);
    links.SetFormation(kCapGroupSlot, nullptr);
    links.SetSlotOffset(kCapLocalSlot, RV3Vector(0.0f, 0.0f));
    links.SetSlotOffset(kCapGroupSlot, RV3Vector(0.0f, 0.0f));
    brigade.AssignFormationSlots(true);
}

// Does nothing without a world or for a faction with no record. Adding the same brigade twice
// leaves one entry, as the ID is the key.
void CapFileUnder(KVWorldContext* world, int32_t faction, const KVBrigade& brigade, bool add) {
    KVEntityFaction* record = world ? world->Factions().GetFaction(faction) : nullptr;
    if (!record) return;
    if (!add) {
        record->GetBrigades().erase(brigade.GetID());
        return;
    }
    KVCmdObject::Ref self;
    const_cast<KVBrigade&>(brigade).GetTrackedSelf(self);
    record->GetBrigades()[brigade.GetID()] = KVBrigade::BrigadeRef(self);
}

bool CapIsDisbandable(const KVBrigade& brigade) {
    const KVBrigadeType* type = brigade.GetBrigadeType();
    return type && type->GetDefinition().disbandable;
}

bool CapIsCapturable(const KVBrigade& brigade) {
    const KVBrigadeType* type = brigade.GetBrigadeType();
    return type && type->IsCapturable();
}

void CapReportKilled(KVWorldContext* world, KVBrigade& brigade) {
    if (KVPlayEventWatcher* events = world ? world->Messages().GetPlayEventWatcher() : nullptr) events->NotifyKillSubTasks(brigade);
}

}  // namespace

// Removes this brigade from its group in the chosen layer and moves the remaining offsets to close
// up an edge it leaves. A dummy, an ungrouped brigade or one without a group formation throws
// before anything is changed.
void KVBrigade::DetachFromGroup(float& shift, bool adjust, bool layer1) {
    const int32_t layer = layer1 ? 1 : 0;
    const int32_t slot = layer1 ? kCapPreviewSlot : kCapGroupSlot;
    if (IsDummy()) RV3_THROW(RV3Exception, std::string("Cannot detach dummy brigade from group."), "KVBrigade");
    KVBrigade* leader = GetGroupLeader(layer);
    if (!IsGrouped(layer) || !leader->IsDummy())
        RV3_THROW(RV3Exception, std::string("Cannot detach brigade. It's not in a group."), "KVBrigade");
    const KVEntityFormation* own = m_group.links.GetFormation(kCapGroupSlot);
    if (!own)
        RV3_THROW(RV3Exception,
                  FormatString("Cannot detach brigade (%d, %s). Group formation not defined.", static_cast<int>(GetID()),
                               CapTypeName(*this)),
                  "KVBrigade");

    shift = 0.0f;
    const float depth = own->GetLength();
    const float width = own->GetWidth();
    const float myFront = m_group.links.GetSlotOffset(kCapGroupSlot).y;
    // Forward is positive, so a front at 0 with depth 10 puts the back at -10.
    const float myBack = myFront - depth;
    float smallestBack = 0.0f, largestFront = kCapNoFront;
    std::vector<KVBrigade*> members;
    // Collected while the links are whole. The extremes found here leave out this brigade, to show
    // whether it alone formed the group's front or back edge.
    leader->CollectGroup(members, layer, false);
    bool others = false;
    for (KVBrigade* member : members) {
        if (member == this) continue;
        const KVEntityFormation* formation = member->m_group.links.GetFormation(slot);
        const float front = member->m_group.links.GetSlotOffset(slot).y;
        others = true;
        largestFront = std::max(largestFront, front);
        smallestBack = std::min(smallestBack, front - (formation ? formation->GetLength() : 0.0f));
    }

    // When the leader has a path segment the remaining offsets stay as they are; only the links
    // and this brigade's own slots change.
    if (!leader->m_pathSegment) {
        // This brigade alone reached furthest back. With its back at -30 and the next at -20, all
        // offsets rise by 10. Its own offset rises too, which does no harm as the slot is reset
        // when it leaves layer 0.
        if (smallestBack > myBack) {
            const float t = others ? smallestBack - myBack : depth + 0.25f;
            CapShiftGroup(leader->GetFollower(layer), t, slot, layer);
        }
        // This brigade alone stood foremost. With its front at 0 and the next at -12, the others
        // rise by 12, so the foremost of them takes over the front at 0.
        if (largestFront < myFront) {
            const bool slotWasFree = IsGroupSlotFree();
            if (others) {
                KVBrigade* ahead = m_group.links.GetLink(kCapFront, layer);
                if (!ahead)
                    RV3_THROW(RV3Exception, std::string("Error detaching brigade. Cannot detach group leader."),
                              "KVBrigade");
                CapShiftGroup(ahead, myFront - largestFront, slot, layer);
            }
            // Tells the caller how far the front edge lay behind this brigade's, -12 in that case.
            // It stays 0 when the group slot was not free.
            if (slotWasFree) shift = others ? largestFront - myFront : -depth - 0.25f;
        }
        KVBrigade* left = m_group.links.GetLink(kCapPrev, layer);
        KVBrigade* right = m_group.links.GetLink(kCapNext, layer);
        // Both neighbours in the row move in by half the width. With a width of 20, x offsets of
        // -20 and 20 become -10 and 10. At the end of a row there is no gap to close.
        if (adjust && left && right) {
            RV3Vector l = left->m_group.links.GetSlotOffset(slot), r = right->m_group.links.GetSlotOffset(slot);
            l.x += width / 2.0f;
            r.x -= width / 2.0f;
            left->m_group.links.SetSlotOffset(slot, l);
            right->m_group.links.SetSlotOffset(slot, r);
        }
    }

    // The front, previous and next links were read above; after this step they no longer describe
    // the old place in the group.
    m_group.links.SpliceOut(layer);
    CapClearLinks(m_group.links, layer);
    // Leaving layer 1 resets only the preview offset, so the brigade's actual group in layer 0 is
    // untouched.
    if (layer1) {
        m_group.links.SetSlotOffset(kCapPreviewSlot, RV3Vector(0.0f, 0.0f));
        return;
    }
    m_group.links.SetLinksChanged(true);
    CapStandAlone(*this);
}

void KVBrigade::DisbandGroup(int32_t layer, std::vector<KVBrigade*>& out, bool reissue) {
    KVBrigade* leader = GetGroupLeader(layer);
    // A leader that is not a dummy means there is no group to break up, and the output list stays
    // as it was.
    if (!leader->IsDummy()) return;
    // The caller's list may already hold brigades; only those appended from this index on belong
    // to this group.
    const std::size_t first = out.size();
    leader->CollectGroup(out, layer, false);
    for (std::size_t i = first; i < out.size(); ++i) {
        KVBrigade* member = out[i];
        CapClearLinks(member->m_group.links, layer);
        if (layer == 0) {
            member->m_group.links.SetLinksChanged(true);
            CapStandAlone(*member);
        } else {
            member->m_group.links.SetSlotOffset(kCapPreviewSlot, RV3Vector(0.0f, 0.0f));
        }
    }
    // The leader has nothing left to lead and is marked for removal, unless it has a path segment.
    if (!leader->m_pathSegment) leader->m_pendingRemoval = true;
    CapClearLinks(leader->m_group.links, layer);
    if (layer == 0) leader->m_group.links.SetLinksChanged(true);
    KVEntityCommand* pending = leader->GetPendingCommand();
    if (!reissue || !pending) return;
    // The members carry on with the order the group was given, except the brigade this was called
    // on, which gets no command here.
    for (std::size_t i = first; i < out.size(); ++i)
        if (out[i]->GetID() != GetID()) out[i]->ExecuteCommand(pending);
}

// Returns a reference only when a surrendered brigade with men becomes a new slave brigade. In the
// other cases it is empty, including when this brigade itself changed hands.
KVBrigade::BrigadeRef KVBrigade::CaptureBrigade(int32_t faction, int32_t kind) {
    KVWorldContext* world = GetWorld();
    // Kind 3 leaves the brigade in its group; any other kind takes it out before its faction
    // changes.
    if (IsGrouped(0) && kind != 3) {
        float shift = 0.0f;
        DetachFromGroup(shift, GetGroupLeader(0)->m_pathSegment != nullptr, false);
    }
    const auto captureContents = [this, faction, kind] { CaptureContents(static_cast<uint32_t>(faction), kind); };

    if (m_captiveState != BrigadeCaptiveState::Surrendered) {
        const int32_t player = world ? world->Factions().GetPlayerFactionIndex() : -1;
        // Asked before the faction changes, since afterwards the player's loss of the brigade
        // could no longer be seen.
        const bool playerInvolved = GetFactionIndex() == player || faction == player;
        CapFileUnder(world, GetFactionIndex(), *this, false);
        // A capturable type, or a brigade returning to its own faction, passes to the new owner
        // outright and has no captor. Any other keeps its own faction and only records who holds
        // it.
        if ((m_brigadeType && m_brigadeType->IsCapturable()) || faction == GetOwnFactionIndex()) {
            SetOwnFaction(faction);
            SetCaptorFaction(-1);
        } else {
            SetCaptorFaction(faction);
        }
        // The index is asked for again, so the brigade is filed under the faction it answers to
        // now.
        CapFileUnder(world, GetFactionIndex(), *this, true);
        LeaveTaskForce();
        // Settled before the status items and facts are rebuilt, as both follow. A routing brigade
        // returns to normal under its new holder; other states stay.
        if (IsOfSubclass(KVBrigadeType::Subclass::Slave))
            m_captiveState = BrigadeCaptiveState::Slave;
        else if (m_captiveState == BrigadeCaptiveState::Routing)
            m_captiveState = BrigadeCaptiveState::Normal;
        RebuildStatusItems();
        SyncFacts();
        if (AreUnitsCached())
            for (UnitEntry& entry : m_units)
                if (KVEntityUnit* unit = entry.unit.Get()) unit->UpdateTeamColour();
        SetFlags(GetFlags() & ~kFlagInvulnerable);
        captureContents();
        ClearPath();
        if (playerInvolved) UpdateSightPatches(m_pos.x, m_pos.y, true);
        RefreshSelectionIf(IsSelected(), 0xff);
        return {};
    }

    // The quests count the enslaved while the brigade still has its faction and its men.
    if (world && faction == world->Factions().GetPlayerFactionIndex())
        if (KVPlayEventWatcher* events = world->Messages().GetPlayEventWatcher()) events->NotifyCaptureSlavesSubTasks(*this);
    LeaveTaskForce();
    // The contents are dealt with while this brigade still exists as their container, before its
    // men are moved and it is marked for removal.
    captureContents();
    BrigadeRef made;
    // With no men left there is nobody to enslave, so the reference stays empty and the old
    // brigade is still removed.
    if (m_unitCount > 0) made = MakeSlaveBrigade(faction);
    m_pendingRemoval = true;
    return made;
}

KVBrigade::BrigadeRef KVBrigade::MakeSlaveBrigade(int32_t faction) {
    RV3App* app = GetApp();
    auto* entities = app ? dynamic_cast<RV3EntityManager*>(app->GetEntityManager()) : nullptr;
    std::unique_ptr<RV3EntityBase> entity =
        entities ? entities->CreateEntity("brigade", "slaves", RV3MakeId("BRGD")) : nullptr;
    // The cast comes before the release, so an entity of the wrong kind is still freed when this
    // throws. A null entity takes the same path.
    auto* slaves = dynamic_cast<KVBrigade*>(entity.get());
    if (!slaves) RV3_THROW(RV3Exception, std::string("Error creating slave brigade. Entity not found."), "KVBrigade");
    // The game's brigade list owns the new brigade from its construction on.
    entity.release();
    slaves->AllocateID(0xffff, kPlayIdOrMask);
    auto* unitType = dynamic_cast<KVEntityUnitType*>(entities->FindEntityType("unit", "slaveunit", RV3MakeId("UNIT")));
    std::vector<UnitEntry*> made;
    for (uint32_t i = 0; i < m_unitCount; ++i) made.push_back(&slaves->AddUnitEntry(unitType, false));
    // Units are copied only when this brigade has them cached; otherwise the new brigade gets just
    // the same number of entries.
    if (AreUnitsCached()) {
        slaves->SetCached();
        auto old = m_units.begin();
        // Pairs new units with the old ones still present, in order. If the old entries are A, an
        // empty one and C, the first new unit copies A, the second C, and the third keeps its
        // fresh state.
        for (UnitEntry& entry : slaves->m_units) {
            while (old != m_units.end() && !old->unit.IsValid()) ++old;
            KVEntityUnit* unit = entry.unit.Get();
            if (!unit) continue;
            if (old != m_units.end()) {
                unit->CopyStateFrom(*old->unit.Get());
                ++old;
            }
            // Set after the copy and for every unit, also those that had no one to copy from.
            unit->SetMode(KVUnitMode::Slave, KVUnitAction::SurrenderIdle);
        }
        if (KVWorldContext* world = GetWorld()) slaves->m_cachedDay = world->Clock().GetGameDay();
    }
    // Only now, as the copying above reads the old units.
    ReleaseUnits();
    // The position is taken over before the region is updated from it.
    slaves->m_pos = m_pos;
    slaves->m_centre = m_centre;
    slaves->m_dir = m_dir;
    slaves->UpdateRegion();
    slaves->UpdateRegionNeighbours();
    if (slaves->m_brigadeType) slaves->SetFormationType(slaves->m_brigadeType->GetDefaultFormation());
    slaves->m_captiveState = BrigadeCaptiveState::Slave;
    slaves->m_condition.morale = 0.0f;
    slaves->SyncFacts();
    slaves->m_condition.rebellionTimer = 0.0f;
    // The new faction owns the slaves outright, so there is no captor to record.
    slaves->SetOwnFaction(faction);
    slaves->SetCaptorFaction(-1);
    slaves->RebuildStatusItems();
    slaves->UpdateSpeeds();
    slaves->UpdateSchedulerPriority();
    CapFileUnder(GetWorld(), faction, *slaves, true);
    return slaves->m_selfRef;
}

// Undoes every tie the brigade has to the world: selection, container, task force, home city,
// group, camp and finally the brigade list. A null brigade is ignored.
void KVBrigade::DeleteFromGame(RV3App*, KVBrigade* brigade) {
    if (!brigade) return;
    const uint32_t id = brigade->GetID();
    KVWorldContext* world = brigade->GetWorld();
    if (world) world->Selection().ForgetSelected(id);
    if (KVCmdObject* container = brigade->GetContainer().Get()) container->RemoveContained(id);
    brigade->LeaveTaskForce();
    // Whatever way it went (merged, routed, enslaved, disbanded), the home city stops counting it.
    if (auto* home = dynamic_cast<KVCity*>(brigade->m_home.Get())) home->RemoveHomeBrigade(id);
    KVBrigadeGroupLinks& links = brigade->m_group.links;
    if (brigade->IsDummy()) {
        // The brigade behind a dummy leader is set free by clearing both ends of the link. If it
        // is still grouped and not itself being removed, more than one member was left, so a
        // larger group must be disbanded before its leader is deleted.
        if (KVBrigade* row = links.GetLink(kCapBack, 0)) {
            CapStandAlone(*row);
            row->m_group.links.ClearLink(kCapFront, 0);
            links.ClearLink(kCapBack, 0);
            row->m_group.links.SetLinksChanged(true);
            if (row->IsGrouped(0) && !row->m_pendingRemoval)
                RV3_THROW(RV3Exception,
                          std::string("Error deleting leader of one brigade group. Remaining brigade is still in a group."),
                          "KVBrigade");
        }
    } else if (brigade->IsGrouped(0)) {
        // The shift is required by the call but not used here.
        float shift = 0.0f;
        brigade->DetachFromGroup(shift, brigade->GetGroupLeader(0)->m_pathSegment != nullptr, false);
    }
    if (KVEntityTerrainProp* camp = brigade->m_orders.campProp.Get()) camp->SetFadeState(KVEntityTerrainProp::kFadingOutHidden);
    brigade->m_orders.campProp.Reset();
    // Has to stay last: the list owns the brigade, so nothing should use it after this.
    if (world && brigade->m_selfRef.IsValid()) world->Lists().EraseBrigade(brigade->m_selfRef);
}

// Mode 3 captures every brigade; otherwise siege dummies stay, other dummies and (unless the capture
// is quiet) slaves leave, capturable brigades and the captor's own are captured and the rest defeated.
void KVBrigade::OnContainerCaptured(KVCmdObject& container, int32_t faction, int32_t mode, bool quiet) {
    KVWorldContext* world = container.GetWorld();
    if (mode == 3) {
        // Reported before the capture, while the brigade still belongs to the side that loses it.
        if (!CapIsDisbandable(*this)) CapReportKilled(world, *this);
        Capture(faction, 3);
    } else if (HasSiegePath()) {
        // The siege lines stay with the place.
    } else if (IsDummy()) {
        // Marked here in any case, since DisbandGroup does not mark a leader that has a path
        // segment. The members stay in the container; only the dummy is taken out.
        SetPendingRemoval();
        std::vector<KVBrigade*> members;
        DisbandGroup(0, members, false);
        container.RemoveContained(GetID());
    } else if (GetCaptiveState() == BrigadeCaptiveState::Slave && !quiet) {
        SetPendingRemoval();
        container.RemoveContained(GetID());
    } else if (CapIsCapturable(*this)) {
        // A capturable brigade counts as killed for the play events although it lives on under the
        // captor.
        CapReportKilled(world, *this);
        Capture(faction, 0);
    } else if (GetFactionIndex() != faction || CapIsDisbandable(*this)) {
        // A brigade of the captor's own faction also comes here if its type is disbandable.
        // OnDefeated receives the container as the object involved.
        Ref self;
        container.GetTrackedSelf(self);
        OnDefeated(1, self);
    } else {
        // What remains is the captor's own brigade of a type that is neither capturable nor
        // disbandable; no kill is reported for it.
        Capture(faction, 0);
    }
}
