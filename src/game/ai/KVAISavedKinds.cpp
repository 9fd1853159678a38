#include "game/ai/KVAISavedKinds.h"

#include "game/ai/KVAIGoal.h"
#include "game/ai/KVAIGoalDefend.h"
#include "game/ai/KVAIGoalDefenseManager.h"
#include "game/ai/KVAIGoalManageMigrants.h"
#include "game/ai/KVAIGoalManageSheep.h"
#include "game/ai/KVAIGoalOffense.h"
#include "game/ai/KVAIGoalRaid.h"
#include "game/ai/KVAIGoalRout.h"
#include "game/ai/KVAIPointOfInterest.h"
#include "game/ai/KVAISession.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

// The fields of Kind, for a goal of that class; a goal of another class under the same key (a
// stand-in of a test) keeps to the base part.
template <class Kind>
KVAIGoal::SavedKindFields FieldsOf() {
    return {[](const KVAIGoal& goal, RV3XMLTree& element) {
                if (const auto* kind = dynamic_cast<const Kind*>(&goal)) kind->SaveFields(element);
            },
            [](KVAIGoal& goal, const RV3XMLTree& element, const KVAISavedLookups&) {
                if (auto* kind = dynamic_cast<Kind*>(&goal)) kind->LoadFields(element);
            }};
}

// The offense goal reads its combat goal through the lookups, and links to its faction's defense
// manager as the game's loader asks.
KVAIGoal::SavedKindFields OffenseFields() {
    return {[](const KVAIGoal& goal, RV3XMLTree& element) {
                if (const auto* kind = dynamic_cast<const KVAIGoalOffense*>(&goal)) kind->SaveFields(element);
            },
            [](KVAIGoal& goal, const RV3XMLTree& element, const KVAISavedLookups& lookups) {
                if (auto* kind = dynamic_cast<KVAIGoalOffense*>(&goal)) kind->LoadFields(element, lookups, true);
            }};
}

// The raid goal reads its node through the lookups and links to the defense manager as well.
KVAIGoal::SavedKindFields RaidFields() {
    return {[](const KVAIGoal& goal, RV3XMLTree& element) {
                if (const auto* kind = dynamic_cast<const KVAIGoalRaid*>(&goal)) kind->SaveFields(element);
            },
            [](KVAIGoal& goal, const RV3XMLTree& element, const KVAISavedLookups& lookups) {
                if (auto* kind = dynamic_cast<KVAIGoalRaid*>(&goal)) kind->LoadFields(element, lookups, true);
            }};
}

KVAIGoal* MakeRaid(KVEntityFaction& faction) { return new KVAIGoalRaid(&faction, KVAIGoal::GoalRef()); }

// The defend goal reads its combat goals through the lookups.
KVAIGoal::SavedKindFields DefendFields() {
    return {[](const KVAIGoal& goal, RV3XMLTree& element) {
                if (const auto* kind = dynamic_cast<const KVAIGoalDefend*>(&goal)) kind->SaveFields(element);
            },
            [](KVAIGoal& goal, const RV3XMLTree& element, const KVAISavedLookups& lookups) {
                if (auto* kind = dynamic_cast<KVAIGoalDefend*>(&goal)) kind->LoadFields(element, lookups);
            }};
}

KVAIGoal* MakeDefend(KVEntityFaction& faction) { return new KVAIGoalDefend(&faction, KVAIGoal::GoalRef()); }

KVAIGoal* MakeOffense(KVEntityFaction& faction) { return new KVAIGoalOffense(&faction, KVAIGoal::GoalRef()); }

template <class Kind>
KVAIGoal* Make(KVEntityFaction& faction) {
    return new Kind(&faction);
}

// A saved rout goal is made empty and filled by its reader.
KVAIGoal* MakeRout(KVEntityFaction& faction) { return new KVAIGoalRout(&faction, KVAIGoal::GoalRef()); }

}  // namespace

void KVRegisterSavedGoalKinds(KVAISession& ai) {
    ai.RegisterSavedKind("rout", &MakeRout, FieldsOf<KVAIGoalRout>());
    ai.RegisterSavedKind("managemigrants", &Make<KVAIGoalManageMigrants>, FieldsOf<KVAIGoalManageMigrants>());
    ai.RegisterSavedKind("managesheep", &Make<KVAIGoalManageSheep>, FieldsOf<KVAIGoalManageSheep>());
    ai.RegisterSavedKind("offense", &MakeOffense, OffenseFields());
    ai.RegisterSavedKind("raid", &MakeRaid, RaidFields());
    ai.RegisterSavedKind("defensemanager", &Make<KVAIGoalDefenseManager>, FieldsOf<KVAIGoalDefenseManager>());
    ai.RegisterSavedKind("defend", &MakeDefend, DefendFields());
}
