#include "game/cities/KVEntityBuilding.h"

#include "game/cities/KVEntityBuildingType.h"

KVEntityBuilding::KVEntityBuilding(RV3App* app) : KVWorldObject(app), KVHabitation(app) {}

KVEntityBuilding::~KVEntityBuilding() = default;

float KVEntityBuilding::GetTypeRadius() const {
    const KVEntityBuildingType* type = GetBuildingType();
    return type ? type->GetBlockRadius() : 0.0f;
}
