// The defense manager's target records: which objects it keeps, and the records on their points.
#include <memory>

#include "game/ai/KVAIGoalDefenseManager.h"
#include "game/ai/KVAIPointOfInterest.h"

KVAITargetRecord* KVAIPointOfInterest::GetTargetData(bool create) {
    if (auto* record = dynamic_cast<KVAITargetRecord*>(GetUserData(kTargetTag))) return record;
    if (!create) return nullptr;
    auto made = std::make_unique<KVAITargetRecord>(this);
    KVAITargetRecord* record = made.get();
    SetUserData(std::move(made));
    return record;
}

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

void KVAIGoal::ReleaseTargetData(uint32_t objectId) {
    if (const POIRef poi = FindPOI(objectId); poi.IsValid() && poi.Get())
        poi->userData.erase(KVAIPointOfInterest::kTargetTag);
    if (auto* manager = dynamic_cast<KVAIGoalDefenseManager*>(this)) manager->MarkTargetsDirty();
}

bool KVAIGoalDefenseManager::IsManagedTarget(const POIRef& poi) {
    return poi.IsValid() && poi.Get() && poi->HasObject();
}
