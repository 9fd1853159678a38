/*
 * Creates shrines and passes the tuning's shrineIncomePerDay to KVDailyCostBuilding unchanged,
 * sign included, or 0 without a world.
 */
#include "game/cities/KVEntityShrine.h"

#include "game/world/KVTuning.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldRules.h"
#include "rv3/app/RV3App.h"

std::unique_ptr<RV3EntityBase> KVEntityShrineType::CreateInstance() {
    return std::make_unique<KVEntityShrine>(dynamic_cast<RV3App*>(GetApp()), this);
}

float KVEntityShrine::DailyCost() const {
    const KVWorldContext* game = GetWorld();
    return game ? game->Rules().GetTuning().shrineIncomePerDay : 0.0f;
}

// Stage 0 or below answers kErrUnknown; 0.1 already gives kErrNone.
int32_t KVEntityShrine::GetAbandonAvailability() const { return m_constructionStage <= 0.0f ? KVEntityCommandType::kErrUnknown : KVEntityCommandType::kErrNone; }
