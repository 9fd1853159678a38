#include "game/routes/KVTradeRoute.h"

#include "rv3/2d/RV3PathSegment.h"

KVTradeRoute::KVTradeRoute(RV3App* app) : KVWorldObject(app), KVCmdObject(app) {}

KVTradeRoute::~KVTradeRoute() = default;
