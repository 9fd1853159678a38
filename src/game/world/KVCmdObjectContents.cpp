// Contents and containment of a commandable object.
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <cmath>

#include "game/world/KVObjectWatcher.h"
#include "game/world/KVSelectionRefresh.h"
#include "game/world/KVCmdObject.h"
#include "game/world/KVRenderList.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldDrawing.h"
#include "rv3/3d/mesh/RV3EntityMesh.h"

namespace {

using TroopRole = KVCmdObject::TroopRole;

// The live, non-dummy troop behind a contents entry, or null.
KVCmdObject* ListedTroop(const KVCmdObject::Ref& entry) {
    // A listed troop passes three tests: the reference still leads to an object of the brigade
    // kind, it has a troop role, and it is no dummy. Portraits, marker counts, brigade counts and
    // the sorted list all rest on this one filter.
    KVCmdObject* object = entry.Get();
    if (!object || !object->IsKindOf(KVCmdObject::kTypeBrigade)) return nullptr;
    return object->GetTroopRole() != TroopRole::None && !object->IsDummy() ? object : nullptr;
}

bool IsTroop(const KVCmdObject* object) { return object && object->GetTroopRole() != TroopRole::None; }

bool IsGeneral(const KVCmdObject& troop) { return troop.GetTroopRole() == TroopRole::General; }

// Troops that count as ordinary: neither generals nor escorts, unless those
// are asked for too.
KVCmdObject* CountedTroop(const KVCmdObject::Ref& entry, bool includeGeneralsAndEscorts) {
    KVCmdObject* troop = ListedTroop(entry);
    if (!troop || includeGeneralsAndEscorts) return troop;
    const TroopRole role = troop->GetTroopRole();
    if (role == TroopRole::General || role == TroopRole::Escort) return nullptr;
    return troop;
}

uint32_t ContainerOrder(const KVCmdObject::Ref& entry) {
    // Expired entries and objects without a troop role give 0, the lowest order there is.
    const KVCmdObject* object = entry.Get();
    return IsTroop(object) ? object->GetContainerOrder() : 0u;
}

// The markers never exceed twelve: others give way first, then combatants,
// then generals; a class that is present keeps at least one marker.
uint32_t CapMarkers(uint32_t count, uint32_t othersSum) {
    return std::min(count, othersSum < 12u ? 12u - othersSum : 1u);
}

}  // namespace

// Turns the contents into marker counts. The three caps must run in this order, since each uses
// the counts already cut: 3 generals, 10 combatants and 5 others become 1 other (13 leaves no
// room), then 8 combatants (12 - 4), then 3 generals, 12 in all. It has to run after m_contents
// changes, or the drawn markers no longer match.
void KVCmdObject::CountContents() {
    uint32_t generals = 0, combatants = 0, others = 0;
    for (const Ref& entry : m_contents) {
        KVCmdObject* troop = ListedTroop(entry);
        if (!troop) continue;
        // A brigade that itself holds a general is shown as a general, ahead of the combatant
        // test.
        if (IsGeneral(*troop) || troop->ContainsGeneral())
            ++generals;
        else if (troop->IsCombatant())
            ++combatants;
        else
            ++others;
    }
    others = CapMarkers(others, generals + combatants);
    combatants = CapMarkers(combatants, others + generals);
    generals = CapMarkers(generals, combatants + others);
    // AddContentsMarkers reads these by position: generals, combatants, others.
    m_contentCounts = {generals, combatants, others};
}

// Looks one level deep only: a general inside a contained brigade is not found from here, which is
// why CountContents also asks each troop this question.
bool KVCmdObject::ContainsGeneral() const {
    return std::any_of(m_contents.begin(), m_contents.end(), [](const Ref& entry) {
        const KVCmdObject* troop = entry.Get();
        return IsTroop(troop) && troop->IsKindOf(kTypeBrigade) && IsGeneral(*troop);
    });
}

bool KVCmdObject::IsPortraitListed(const Ref& object) const { return ListedTroop(object) != nullptr; }

bool KVCmdObject::HasLiveContents() const {
    return std::any_of(m_contents.begin(), m_contents.end(), [](const Ref& entry) {
        const KVCmdObject* troop = entry.Get();
        return IsTroop(troop) && troop->IsKindOf(kTypeBrigade) && troop->IsCombatant() && !IsGeneral(*troop) &&
               troop->GetUnitCount() != 0;
    });
}

uint32_t KVCmdObject::CountContainedBrigades(bool includeGeneralsAndEscorts) const {
    uint32_t count = 0;
    for (const Ref& entry : m_contents)
        if (CountedTroop(entry, includeGeneralsAndEscorts)) ++count;
    return count;
}

uint32_t KVCmdObject::CountContainedUnits(bool includeGeneralsAndEscorts) const {
    uint32_t units = 0;
    for (const Ref& entry : m_contents)
        if (const KVCmdObject* troop = CountedTroop(entry, includeGeneralsAndEscorts))
            units += troop->GetUnitCount();
    return units;
}

void KVCmdObject::GetContainedBrigades(std::list<Ref>& out) const {
    out.clear();
    for (const Ref& entry : m_contents) {
        if (!ListedTroop(entry)) continue;
        const uint32_t order = ContainerOrder(entry);
        // Inserting before the first entry of lower order sorts from high to low and keeps equals
        // in contents order: orders 2, 5, 2 come out as 5, the first 2, the second 2.
        auto position = std::find_if(out.begin(), out.end(),
                                     [order](const Ref& listed) { return ContainerOrder(listed) < order; });
        out.insert(position, entry);
    }
}

void KVCmdObject::AddContained(const Ref& object) {
    KVCmdObject* added = object.Get();
    if (!added) return;
    // The object must leave its old holder first, because RemoveContained clears m_container,
    // which the next line sets to this object. Adding an object that is already inside therefore
    // moves it to the end instead of listing it twice.
    if (KVCmdObject* previous = added->m_container.Get()) previous->RemoveContained(added->GetID());
    GetTrackedSelf(added->m_container);
    added->OnStandingChanged();
    m_contents.push_back(object);
    added->SetFogFlags(m_hidden, m_discovered);
    NotifyContainersEntered(*added);
    CountContents();
    ScanSurroundings();
    if (added->m_selected || m_selected) RefreshSelection(*this, KVSelectionRefresh::kRefreshAll);
}

// Removes the entries with this ID and also sweeps out entries whose object is gone. Watchers and
// counts are updated even when nothing matched.
void KVCmdObject::RemoveContained(uint32_t id) {
    for (auto it = m_contents.begin(); it != m_contents.end();) {
        KVCmdObject* object = it->Get();
        if (object && object->GetID() != id) {
            ++it;
            continue;
        }
        if (object) {
            RefreshSelectionIf(object->m_selected, KVSelectionRefresh::kRefreshAll);
            object->m_container.Reset();
            object->OnStandingChanged();
        }
        it = m_contents.erase(it);
    }
    NotifyContainersLeft();
    CountContents();
    RefreshSelectionIf(m_selected, KVSelectionRefresh::kRefreshAll);
}

void KVCmdObject::NotifyContainersEntered(KVCmdObject& entered) {
    KVCmdObject* holder = this;
    // The walk goes up from this object through its holders, so watchers of an outer container
    // hear of the entry too; the depth limit ends it even if containers formed a ring.
    for (int depth = 0; holder && depth < kMaxContainerDepth; ++depth, holder = holder->m_container.Get())
        for (KVObjectWatcher* watcher : holder->m_containerWatchers) watcher->OnBrigadeEntered(entered);
}

void KVCmdObject::NotifyContainersLeft() {
    KVCmdObject* holder = this;
    for (int depth = 0; holder && depth < kMaxContainerDepth; ++depth, holder = holder->m_container.Get())
        for (KVObjectWatcher* watcher : holder->m_containerWatchers) watcher->Evaluate();
}

void KVCmdObject::EvaluateGarrisonWatchers() {
    // By index: a watcher that completes may be followed by others joining.
    for (size_t i = 0; i < m_garrisonWatchers.size(); ++i) m_garrisonWatchers[i]->Evaluate();
}

float KVCmdObject::GetContentsMarkerRadius() const {
    const uint32_t markers = m_contentCounts[0] + m_contentCounts[1] + m_contentCounts[2];
    // Markers stand 0.6 apart: one gives 0.312, three give 1.512, and with none the negative
    // result is raised to 0.
    return std::max(0.0f, 0.6f * static_cast<float>(markers) - 0.288f);
}

KVCmdObject::Ref KVCmdObject::GetCommonContainer(const std::list<Ref>& objects) {
    if (objects.empty() || !objects.front().IsValid()) return Ref();
    // The first object's container is the candidate, and a single object that is outside, gone or
    // held elsewhere empties it. An empty result thus means there is no shared container.
    Ref candidate = objects.front()->m_container;
    for (const Ref& entry : objects) {
        if (!candidate.IsValid()) break;
        const KVCmdObject* object = entry.Get();
        const KVCmdObject* container = object ? object->m_container.Get() : nullptr;
        if (!container || container->GetID() != candidate->GetID()) candidate.Reset();
    }
    return candidate;
}

KVCmdObject::Ref KVCmdObject::GetSelectionContainer(const std::list<Ref>& objects) {
    if (objects.empty()) return Ref();
    KVCmdObject* leader = nullptr;
    if (KVCmdObject* first = objects.front().Get(); IsTroop(first) && first->IsKindOf(kTypeBrigade)) {
        // The group leader counts only if every object is a brigade troop with this same leader;
        // the first mismatch sets it back to null.
        leader = first->GetGroupLeaderObject();
        for (const Ref& entry : objects) {
            KVCmdObject* troop = entry.Get();
            if (!IsTroop(troop) || !troop->IsKindOf(kTypeBrigade) || troop->GetGroupLeaderObject() != leader) {
                leader = nullptr;
                break;
            }
        }
    }
    // A dummy leader stands for its group unless it leads a siege. Otherwise the common container
    // is tried, and the first object itself is the last resort.
    if (leader && leader->IsDummy() && !leader->LeadsSiege()) {
        Ref result;
        leader->GetTrackedSelf(result);
        return result;
    }
    Ref common = GetCommonContainer(objects);
    if (common.IsValid()) return common;
    return objects.front();
}

void KVCmdObject::AddContentsMarkers(KVRenderList& list, const std::array<float, 16>& worldTransform,
                                     const std::array<float, 16>& displayTransform, float alpha) {
    const KVWorldContext* world = GetWorld();
    RV3EntityMesh* mesh = world ? world->Drawing().GetMiniatureBaseMesh() : nullptr;
    if (!mesh) return;
    // The alpha goes through a byte, as the colour the mesh is drawn with does.
    const auto byte = static_cast<uint8_t>(static_cast<int32_t>(std::ceil(alpha * 255.0f)));
    // The alpha is rounded up to a whole step of 255: 0.5 becomes 127.5, then 128, and is drawn as
    // about 0.502. It should lie between 0 and 1 to fit the byte.
    const float shownAlpha = static_cast<float>(byte) / 255.0f;
    // Markers of different objects are staggered by their IDs.
    float offset = static_cast<float>(GetID() % 10000) / 10000.0f * 0.2f;
    const std::array<std::array<float, 3>, 3> colours = {{{0.4f, 0.4f, 0.4f},
                                                          {0.0f, 0.0f, 0.0f},
                                                          {1.0f, 234.0f / 255.0f, 119.0f / 255.0f}}};
    // Others first, then combatants, then generals.
    const std::array<uint32_t, 3> counts = {m_contentCounts[2], m_contentCounts[1], m_contentCounts[0]};
    for (size_t kind = 0; kind < counts.size(); ++kind) {
        for (uint32_t i = 0; i < counts[kind]; ++i) {
            ResourceChipRecord record;
            record.chipMatrix = worldTransform;
            // Element 13 carries the place in the row: ID 2500 starts at 0.05 and each further
            // marker adds 0.6. The offset is not set back between the classes, so they form one
            // continuous row.
            record.chipMatrix[13] = offset;
            record.worldMatrix = displayTransform;
            record.colour = {colours[kind][0], colours[kind][1], colours[kind][2], shownAlpha};
            record.object = this;
            for (int32_t layer : {23, 24}) {
                // The list is given its own copy for each layer, because the local record ends
                // with this loop pass. The copy points back to this object, which must outlive the
                // drawing.
                ResourceChipRecord* kept = list.KeepData(std::make_unique<ResourceChipRecord>(record));
                list.AddRenderObject(layer, 0, mesh->GetVertexBufferId(), &KVCmdObject::DrawResourceChip, kept, mesh,
                                     {0.0f, 0.0f, 0.0f}, 0, nullptr);
            }
            offset += 0.6f;
        }
    }
}

KVBrigade* KVCmdObject::FindSiegeBrigade(int32_t side) {
    for (const Ref& entry : m_contents)
        if (KVCmdObject* object = entry.Get())
            if (KVBrigade* holder = object->AsSiegeLineHolder(side)) return holder;
    return nullptr;
}

bool KVCmdObject::CanSiegeRowTake(const std::vector<KVBrigade*>& brigades, KVBrigade* leader) const {
    // Needed because an object that holds no siege line can answer null below, which would equal a
    // null leader.
    if (!leader) return false;
    for (const Ref& entry : m_contents)
        if (KVCmdObject* object = entry.Get())
            if (object->AsSiegeLineHolder(0) == leader || object->AsSiegeLineHolder(1) == leader)
                return object->SiegeLineHasRoom(brigades);
    return false;
}

bool KVCmdObject::IsSiegeLeader(uint32_t id) const {
    for (const Ref& entry : m_contents) {
        const KVCmdObject* object = entry.Get();
        if (IsTroop(object) && object->HasSiegePath() && object->GetID() == id) return true;
    }
    return false;
}

int32_t KVCmdObject::GetSiegeFactionIndex(int32_t defaultIndex) const {
    for (const Ref& entry : m_contents) {
        const KVCmdObject* object = entry.Get();
        if (!IsTroop(object)) continue;
        // The first troop with an answer wins; the optional keeps "no siege row" apart from a
        // faction index.
        if (const std::optional<int32_t> faction = object->GetSiegeRowFaction()) return *faction;
    }
    return defaultIndex;
}
