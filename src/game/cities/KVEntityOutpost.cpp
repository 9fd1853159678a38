/*
 * Creates outposts and gives KVDailyCostBuilding their daily cost from the world's tuning, or 0
 * without a world.
 */
#include "game/cities/KVEntityOutpost.h"

#include "game/world/KVTuning.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldRules.h"
#include "rv3/app/RV3App.h"

std::unique_ptr<RV3EntityBase> KVEntityOutpostType::CreateInstance() {
    return std::make_unique<KVEntityOutpost>(dynamic_cast<RV3App*>(GetApp()), this);
}

float KVEntityOutpost::DailyCost() const {
    const KVWorldContext* game = GetWorld();
    return game ? game->Rules().GetTuning().outpostCostPerDay : 0.0f;
}

// No stage is tested, so even stage 0 answers kErrNone.
int32_t KVEntityOutpost::GetAbandonAvailability() const { return KVEntityCommandType::kErrNone; }
