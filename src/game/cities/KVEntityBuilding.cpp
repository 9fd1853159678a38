#include "game/cities/KVEntityBuilding.h"

KVEntityBuilding::KVEntityBuilding(RV3App* app) : KVWorldObject(app), KVHabitation(app) {}

KVEntityBuilding::~KVEntityBuilding() = default;
