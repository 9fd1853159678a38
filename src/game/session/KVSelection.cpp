/*
 * Keeps the lists of selected and highlighted objects in step with the select and hover state held
 * by the objects themselves. Entries are tracked references that can go dead, so walks test them
 * first, and several drop dead ones as they pass. SetSelection filters its candidates down to one
 * kind and one faction, taken from the front entry or else from the first candidate that passes
 * the visibility test, and hands whole groups to ApplyPendingSelection. Highlighting applies no
 * such filter.
 */
#include "game/session/KVSelection.h"

#include <vector>

#include "game/brigades/KVBrigade.h"
#include "game/session/KVSessionView.h"
#include "game/world/KVCmdObject.h"
#include "game/world/KVSelectionRefresh.h"
#include "game/world/KVWorldFactions.h"
#include "game/world/KVWorldObjects.h"
#include "rv3/app/RV3Game.h"

namespace {

using CmdObjectRef = KVSelection::CmdObjectRef;

// The group layer brigades form their groups in.
constexpr int32_t kGroupLayer = 0;

bool IsOfKind(const CmdObjectRef& entry, int kind) { return entry.IsValid() && entry->IsKindOf(kind); }

KVBrigade* AsBrigade(KVCmdObject* object) {
    return object && object->IsKindOf(KVWorldObject::kTypeBrigade) ? dynamic_cast<KVBrigade*>(object) : nullptr;
}

// A group whose leader is a dummy the map did not place on a path is
// selected and deselected as one.
bool LedByFreeDummy(KVBrigade& leader) { return leader.IsDummy() && !leader.GetPathSegment(); }

// Counts the live entries of the kind, dropping the dead ones.
uint32_t CountLive(std::list<CmdObjectRef>& entries, int kind) {
    uint32_t count = 0;
    for (auto it = entries.begin(); it != entries.end();) {
        if (!it->IsValid()) {
            it = entries.erase(it);
            continue;
        }
        if ((*it)->IsKindOf(kind)) ++count;
        ++it;
    }
    return count;
}

}  // namespace

std::vector<KVCmdObject*> KVSelection::GetLiveEntries() const {
    std::vector<KVCmdObject*> out;
    for (const CmdObjectRef& ref : m_selection)
        if (KVCmdObject* object = ref.Get()) out.push_back(object);
    return out;
}

std::vector<KVBrigade*> KVSelection::GetLiveBrigades() const {
    std::vector<KVBrigade*> out;
    for (const CmdObjectRef& ref : m_selection)
        if (auto* brigade = dynamic_cast<KVBrigade*>(ref.Get())) out.push_back(brigade);
    return out;
}

KVCmdObject* KVSelection::GetPrimarySelection(int kind) { return TrackPrimarySelection(kind).Get(); }

KVSelection::CmdObjectRef KVSelection::TrackPrimarySelection(int kind) const {
    // Only the front entry counts: when it is dead or of another kind the answer is an empty
    // reference, even if a later entry would match.
    if (m_selection.empty() || !IsOfKind(m_selection.front(), kind)) return CmdObjectRef();
    return m_selection.front();
}

// First makes sure that the entries are brigades grouped under one leader, then that the followers
// walked are selected too. With leader A and followers B and C, a selection of A, B and C answers
// A, while A and B alone answer null at C. A dead entry also answers null.
KVBrigade* KVSelection::GetSelectedGroupLeader(int32_t layer) {
    KVBrigade* leader = nullptr;
    for (const CmdObjectRef& entry : m_selection) {
        KVBrigade* brigade = AsBrigade(entry.Get());
        if (!brigade || !brigade->IsGrouped(layer)) return nullptr;
        KVBrigade* own = brigade->GetGroupLeader(layer);
        if (leader && own != leader) return nullptr;
        leader = own;
    }
    if (!leader) return nullptr;
    int walked = 0;
    for (KVBrigade* follower = leader->GetFollower(layer); follower && walked < KVBrigade::kMaxGroupWalk;
         follower = follower->GetFollower(layer), ++walked)
        if (!follower->IsSelected()) return nullptr;
    return leader;
}

uint32_t KVSelection::CountSelected(int kind) { return CountLive(m_selection, kind); }

void KVSelection::ClearSelection() {
    for (const CmdObjectRef& entry : m_selection)
        if (KVCmdObject* object = entry.Get()) object->Deselect();
    m_selection.clear();
}

void KVSelection::DeselectObject(KVCmdObject* object) {
    if (!object) return;
    const uint32_t id = object->GetID();
    for (auto it = m_selection.begin(); it != m_selection.end();) {
        if (!it->IsValid()) {
            it = m_selection.erase(it);
            continue;
        }
        if ((*it)->GetID() == id) {
            m_selection.erase(it);
            break;
        }
        ++it;
    }
    // Runs even when no entry was found, so the object's own state is cleared in any case.
    object->Deselect();
}

namespace {

// Brigades waiting to be selected or deselected together once the
// candidates have been looked at.
struct PendingBrigades {
    std::vector<KVBrigade*> toSelect;
    std::vector<KVBrigade*> toDeselect;
};

}  // namespace

// Whole groups are collected first and changed after the candidates, so a
// group's members are judged by the state the click found.
void KVSelection::SetSelection(const std::list<CmdObjectRef>& candidates, bool additive, bool groupSelect) {
    if (KVSessionView* view = KVSessionView::Of(m_game.GetGameScene())) view->EnterSelectMode();
    // Cleared before the kind and faction are read below, so a plain click starts with neither
    // fixed, whereas an additive one is bound to those of a live front entry.
    if (!additive) ClearSelection();
    if (candidates.empty()) {
        m_refresh.AddBits(KVSelectionRefresh::kRefreshAll);
        return;
    }

    const KVCmdObject* first = m_selection.empty() ? nullptr : m_selection.front().Get();
    int kind = first ? first->GetObjectType() : KVWorldObject::kTypeAny;
    bool hasFaction = first != nullptr;
    int32_t faction = first ? first->GetFactionIndex() : -1;

    PendingBrigades pending;
    for (const CmdObjectRef& candidate : candidates) {
        KVCmdObject* object = candidate.Get();
        if (!object) continue;
        // Objects of the player's faction pass even when hidden; others must be discovered and not
        // hidden.
        if (!m_world.Factions().IsPlayerFaction(object->GetFactionIndex()) && (object->IsHidden() || !object->IsDiscovered()))
            continue;
        // The first candidate to get here with no kind fixed sets it for the rest. A building sets
        // the general building kind rather than its own type.
        if (kind == KVWorldObject::kTypeAny)
            kind = object->IsKindOf(KVWorldObject::kTypeBuilding) ? KVWorldObject::kTypeBuilding
                                                                   : object->GetObjectType();
        else if (!object->IsKindOf(kind))
            continue;
        if (!hasFaction) {
            faction = object->GetFactionIndex();
            hasFaction = true;
        } else if (object->GetFactionIndex() != faction) {
            continue;
        }

        if (kind == KVWorldObject::kTypeBrigade) {
            KVBrigade* brigade = AsBrigade(object);
            KVBrigade* leader = brigade ? brigade->GetGroupLeader(kGroupLayer) : nullptr;
            if (leader && (groupSelect || brigade->IsDummy()) && LedByFreeDummy(*leader)) {
                // The leader's state decides for the whole group. In an additive call with the
                // leader and B selected and C not, the leader and B are queued to be deselected;
                // with only B selected, the leader and C are queued to be selected. As nothing
                // changes yet, a second candidate of the group taking this path reaches the same
                // decision instead of reversing it.
                const bool toggleOff = additive && leader->IsSelected();
                int walked = 0;
                for (KVBrigade* member = leader; member && walked < KVBrigade::kMaxGroupWalk;
                     member = member->GetFollower(kGroupLayer), ++walked) {
                    if (toggleOff && member->IsSelected()) pending.toDeselect.push_back(member);
                    if (!toggleOff && !member->IsSelected()) pending.toSelect.push_back(member);
                }
            } else if (!object->IsSelected()) {
                object->Select();
                m_selection.push_back(candidate);
            } else if (additive) {
                DeselectObject(object);
            }
        } else if (m_selection.empty() && !object->IsSelected()) {
            // Objects other than brigades are selected singly: one is taken only while the list is
            // empty, so adding a second has no effect.
            object->Select();
            m_selection.push_back(candidate);
        }
    }
    ApplyPendingSelection(pending.toSelect, pending.toDeselect);

    // Brings a free dummy leader's state into line with its members. The change is queued because
    // applying it here would alter the list being walked. Several members may queue the same
    // leader; ApplyPendingSelection skips the repeats.
    for (const CmdObjectRef& entry : m_selection) {
        KVBrigade* brigade = AsBrigade(entry.Get());
        if (!brigade) continue;
        KVBrigade* leader = brigade->GetGroupLeader(kGroupLayer);
        if (!leader || !LedByFreeDummy(*leader)) continue;
        const bool whole = leader->FindGroupMember(kGroupLayer, KVBrigade::kSelectedMember, KVBrigade::kAnyMember,
                                                   false, leader->IsSelected());
        if (leader->IsSelected() && !whole) pending.toDeselect.push_back(leader);
        if (!leader->IsSelected() && whole) pending.toSelect.push_back(leader);
    }
    ApplyPendingSelection(pending.toSelect, pending.toDeselect);
    m_refresh.AddBits(KVSelectionRefresh::kRefreshAll);
}

// Tests the state again for each brigade, since one may be queued more than once and must not be
// listed twice. Both lists are emptied at the end, which lets SetSelection use them for a second
// round.
void KVSelection::ApplyPendingSelection(std::vector<KVBrigade*>& toSelect, std::vector<KVBrigade*>& toDeselect) {
    for (KVBrigade* brigade : toSelect) {
        if (brigade->IsSelected()) continue;
        CmdObjectRef self;
        brigade->GetTrackedSelf(self);
        brigade->Select();
        m_selection.push_back(self);
    }
    for (KVBrigade* brigade : toDeselect)
        if (brigade->IsSelected()) DeselectObject(brigade);
    toSelect.clear();
    toDeselect.clear();
}

// Replaces the selection. An unknown id returns before anything is cleared; a found object still
// has to pass SetSelection's filters, and the selection ends up empty if it does not.
void KVSelection::SelectObject(uint32_t id) {
    CmdObjectRef object = m_world.Objects().FindCmdObject(id);
    if (!object.IsValid()) return;
    SetSelection({object}, false, false);
}

uint32_t KVSelection::CountHighlighted(int kind) { return CountLive(m_highlight, kind); }

KVSelection::CmdObjectRef KVSelection::TrackFirstHighlighted(int kind) {
    for (auto it = m_highlight.begin(); it != m_highlight.end();) {
        if (!it->IsValid()) {
            it = m_highlight.erase(it);
            continue;
        }
        if ((*it)->IsKindOf(kind)) return *it;
        ++it;
    }
    return CmdObjectRef();
}

KVCmdObject* KVSelection::GetFirstHighlighted(int kind) { return TrackFirstHighlighted(kind).Get(); }

void KVSelection::ClearHighlighted(int kind) {
    for (auto it = m_highlight.begin(); it != m_highlight.end();) {
        KVCmdObject* object = it->Get();
        // Only live objects of another kind are kept; dead entries go whatever kind was asked for.
        if (object && !object->IsKindOf(kind)) {
            ++it;
            continue;
        }
        if (object) object->ClearHover();
        it = m_highlight.erase(it);
    }
}

void KVSelection::UnhighlightObject(KVCmdObject* object) {
    if (!object) return;
    const uint32_t id = object->GetID();
    for (auto it = m_highlight.begin(); it != m_highlight.end(); ++it) {
        if (it->IsValid() && (*it)->GetID() == id) {
            m_highlight.erase(it);
            break;
        }
    }
    object->ClearHover();
}

int KVSelection::Highlight(const CmdObjectRef& object, bool additive) {
    if (!object.IsValid()) return 0;
    // Clearing comes before SetHover, so an object that was highlighted already ends up hovered
    // and listed once.
    if (!additive) ClearHighlighted(KVWorldObject::kTypeAny);
    object->SetHover();
    m_highlight.push_back(object);
    return 1;
}

int KVSelection::HighlightBrigade(const CmdObjectRef& object, bool additive, int32_t hoverValue) {
    if (!object.IsValid()) return 0;
    if (Highlight(object, additive) != 1) return 0;
    KVBrigade* brigade = AsBrigade(object.Get());
    if (!brigade) return 0;
    brigade->SetHoverValue(hoverValue);
    return 1;
}

int KVSelection::Highlight(const KVCmdObject& object, bool additive) {
    CmdObjectRef ref;
    object.GetTrackedSelf(ref);
    return Highlight(ref, additive);
}

int KVSelection::HighlightBrigade(const KVBrigade& brigade, bool additive, int32_t hoverValue) {
    CmdObjectRef ref;
    brigade.GetTrackedSelf(ref);
    return HighlightBrigade(ref, additive, hoverValue);
}

void KVSelection::Forget(uint32_t id) {
    // Validity is tested first because a dead entry has no object to ask for its ID. Neither
    // Deselect nor ClearHover is called.
    const auto isObject = [id](const CmdObjectRef& entry) { return !entry.IsValid() || entry->GetID() == id; };
    m_selection.remove_if(isObject);
    m_highlight.remove_if(isObject);
}

// Empties the lists without telling the objects, unlike ClearSelection and ClearHighlighted.
void KVSelection::Reset() {
    m_selection.clear();
    m_highlight.clear();
}
