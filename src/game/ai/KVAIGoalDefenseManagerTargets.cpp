// The defense manager's target records: which objects it keeps, and the records on their points.
#include <algorithm>
#include <memory>
#include <vector>

#include "game/ai/KVAIGoalDefenseManager.h"
#include "game/ai/KVAIPointOfInterest.h"
#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/cities/KVCity.h"
#include "game/factions/KVEntityFaction.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldFactions.h"
#include "game/world/KVWorldObjects.h"

// With create false this is a plain lookup that may answer null. With create true a missing record
// is made, and its raw pointer is taken before the move because the unique_ptr no longer holds it
// afterwards.
KVAITargetRecord* KVAIPointOfInterest::GetTargetData(bool create) {
    if (targetData || !create) return targetData;
    auto made = std::make_unique<KVAITargetRecord>(this);
    KVAITargetRecord* record = made.get();
    SetUserData(std::move(made));
    return record;
}

// The shortcut pointer is cleared before the tagged entry is erased, so targetData never points at
// an erased record.
void KVAIPointOfInterest::DropTargetData() {
    targetData = nullptr;
    userData.erase(kTargetTag);
}

// Finds or makes the record on an object's point, and answers null for an invalid or empty
// reference. The dirty flag is set just when a record is made, so repeated lookups do not mark the
// targets as changed.
KVAIGoalDefenseManager::POITargetData* KVAIGoalDefenseManager::GetTargetData(const CmdObjectRef& object) {
    if (!object.IsValid() || !object.Get()) return nullptr;
    const POIRef poi = AddObjectPOI(object, false);
    if (KVAITargetRecord* record = poi->GetTargetData(false)) return record;
    auto made = std::make_unique<KVAITargetRecord>(poi.Get());
    KVAITargetRecord* record = made.get();
    poi->SetUserData(std::move(made));
    m_targetsDirty = true;
    return record;
}

// Any goal can be asked to do this. The cast finds out whether this one is the defense manager,
// which is marked dirty even when no point was found for the ID.
void KVAIGoal::ReleaseTargetData(uint32_t objectId) {
    if (const POIRef poi = FindPOI(objectId); poi.IsValid() && poi.Get())
        poi->DropTargetData();
    if (auto* manager = dynamic_cast<KVAIGoalDefenseManager*>(this)) manager->MarkTargetsDirty();
}

// Drops every record and then builds a new set: own cities, own trade routes and the raid nodes
// that belong to the faction. Dropping comes first because GetTargetData hands back a record that
// still exists, with its old task and assignment. Without a world just the cities get records.
void KVAIGoalDefenseManager::ReleaseAllTargets() {
    for (KVAIPointOfInterest& poi : m_pois) poi.DropTargetData();
    m_targetsDirty = true;
    for (const KVEntityFaction::CityRef& city : m_faction->GetCities())
        if (city.IsValid() && city.Get()) GetTargetData(CmdObjectRef(city));
    KVWorldContext* world = GetWorld();
    if (!world) return;
    // The routes first, then the raid nodes, each kind in object ID order so that the points
    // come out the same on every run.
    std::vector<KVWorldObject*> routes, nodes;
    for (const auto& [id, object] : world->Objects().GetObjectIds()) {
        if (!object) continue;
        if (object->IsKindOf(KVWorldObject::kTypeTradeRoute)) routes.push_back(object);
        else if (object->IsKindOf(KVWorldObject::kTypeRaidNode)) nodes.push_back(object);
    }
    const auto byId = [](const KVWorldObject* a, const KVWorldObject* b) { return a->GetID() < b->GetID(); };
    std::sort(routes.begin(), routes.end(), byId);
    std::sort(nodes.begin(), nodes.end(), byId);
    const int32_t own = m_faction->GetIndex();
    for (KVWorldObject* route : routes) {
        auto* object = dynamic_cast<KVCmdObject*>(route);
        if (object && object->GetFactionIndex() == own) GetTargetData(world->Objects().FindCmdObject(object->GetID()));
    }
    for (KVWorldObject* node : nodes) {
        auto* object = dynamic_cast<KVCmdObject*>(node);
        if (object && object->BelongsToFaction(own)) GetTargetData(world->Objects().FindCmdObject(object->GetID()));
    }
}

// A null type is allowed: it skips the subclass test and leaves the answer to the captive state.
bool KVAIGoalDefenseManager::IsManagedBrigade(const KVBrigadeType* type, int32_t captive) {
    using Subclass = KVBrigadeType::Subclass;
    if (type && (type->GetSubclass() == Subclass::Sheep || type->GetSubclass() == Subclass::Escort ||
                 type->GetSubclass() == Subclass::Worker))
        return true;
    const auto state = static_cast<KVBrigade::BrigadeCaptiveState>(captive);
    return state == KVBrigade::BrigadeCaptiveState::Surrendered || state == KVBrigade::BrigadeCaptiveState::Slave;
}

// The order of tests matters. A brigade is judged by type and captive state alone, whatever its
// faction, and a raid node is refused before ownership is looked at.
bool KVAIGoalDefenseManager::IsManagedTarget(const POIRef& poi) {
    if (!poi.IsValid() || !poi.Get() || !poi->HasObject()) return false;
    KVCmdObject& object = *poi->object;
    if (const KVBrigade* brigade = poi->GetBrigade())
        return IsManagedBrigade(brigade->GetBrigadeType(), static_cast<int32_t>(brigade->GetCaptiveState()));
    if (object.IsKindOf(KVWorldObject::kTypeRaidNode)) return false;
    const int32_t own = m_faction->GetIndex();
    if (object.GetFactionIndex() == own) return true;
    const auto* city = object.IsKindOf(KVWorldObject::kTypeCity) ? dynamic_cast<const KVCity*>(&object) : nullptr;
    if (!city) return object.BelongsToFaction(own);
    // The captor rule is about who holds a captured city: a city nobody captured passes it, so
    // that the player's and the unowned cities can be taken at all.
    const int32_t captor = city->GetCaptorFaction();
    // With own index 3, a captor of -1 or 3 passes here, while a captor of 5 passes only if
    // factions 5 and 3 are allied. This return also keeps a negative captor out of the unsigned
    // cast below.
    if (captor < 0 || captor == own) return true;
    KVWorldContext* world = GetWorld();
    if (!world) return false;
    return world->Factions().AreAllied(static_cast<uint32_t>(captor), static_cast<uint32_t>(own));
}
