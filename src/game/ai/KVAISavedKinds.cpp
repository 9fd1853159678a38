#include "game/ai/KVAISavedKinds.h"

#include "game/ai/KVAIGoal.h"
#include "game/ai/KVAIGoalManageMigrants.h"
#include "game/ai/KVAIGoalManageSheep.h"
#include "game/ai/KVAIGoalRout.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

// The fields of Kind, for a goal of that class; a goal of another class under the same key (a
// stand-in of a test) keeps to the base part.
template <class Kind>
KVAIGoal::SavedKindFields FieldsOf() {
    return {[](const KVAIGoal& goal, RV3XMLTree& element) {
                if (const auto* kind = dynamic_cast<const Kind*>(&goal)) kind->SaveFields(element);
            },
            [](KVAIGoal& goal, const RV3XMLTree& element) {
                if (auto* kind = dynamic_cast<Kind*>(&goal)) kind->LoadFields(element);
            }};
}

template <class Kind>
KVAIGoal* Make(KVEntityFaction& faction) {
    return new Kind(&faction);
}

// A saved rout goal is made empty and filled by its reader.
KVAIGoal* MakeRout(KVEntityFaction& faction) { return new KVAIGoalRout(&faction, KVAIGoal::GoalRef()); }

}  // namespace

void KVRegisterSavedGoalKinds() {
    KVAIGoal::RegisterSavedKind("rout", &MakeRout, FieldsOf<KVAIGoalRout>());
    KVAIGoal::RegisterSavedKind("managemigrants", &Make<KVAIGoalManageMigrants>, FieldsOf<KVAIGoalManageMigrants>());
    KVAIGoal::RegisterSavedKind("managesheep", &Make<KVAIGoalManageSheep>, FieldsOf<KVAIGoalManageSheep>());
}
