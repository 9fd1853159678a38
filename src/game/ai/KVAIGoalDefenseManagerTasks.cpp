// The defense manager's tasks: the goals that work them, kept, cancelled or made, and the base
// each is worked from.
#include "game/ai/KVAIGoalDefenseManager.h"
#include "game/ai/KVAIPointOfInterest.h"
#include "game/world/KVCmdObject.h"
#include "game/world/KVWorldObject.h"

bool KVAIGoalDefenseManager::IsPooledTask(const KVCmdObject* object, ManagedTask task) {
    if (task == kTaskRaid || task == kTaskBlockade) return true;
    return task == kTaskCapture && object && object->IsKindOf(KVWorldObject::kTypeCity);
}

int KVAIGoalDefenseManager::StepManagedTask(const POIRef& poi) {
    KVAITargetRecord* record = poi->GetTargetData(false);
    if (!record || !poi->HasObject()) return 2;
    return 1;
}

KVAIGoal* KVAIGoalDefenseManager::MakeOffenseGoal(const CmdObjectRef&, int32_t, const CmdObjectRef&) { return nullptr; }
