#include "game/cities/KVEntityBuilding.h"

KVEntityBuilding::KVEntityBuilding(RV3EntityHost* app, KVGame* game) : KVHabitation(app, game) {}

KVEntityBuilding::~KVEntityBuilding() = default;
