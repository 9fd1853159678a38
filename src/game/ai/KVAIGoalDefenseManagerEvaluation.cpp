// The defense manager's evaluation of its targets: threat, exposure, garrisons and the task each
// target calls for.
#include "game/ai/KVAIGoalDefenseManager.h"
#include "game/ai/KVAIPointOfInterest.h"

int KVAIGoalDefenseManager::EvaluateTarget(const POIRef& poi) {
    KVAITargetRecord* record = poi->GetTargetData(true);
    if (!record) return 2;
    record->task = kTaskNone;
    return 1;
}

int KVAIGoalDefenseManager::EvaluateRaidNode(const POIRef& poi) {
    KVAITargetRecord* record = poi->GetTargetData(false);
    if (!record) return 2;
    record->task = kTaskNone;
    return 1;
}
