#include "game/routes/KVTradeRoute.h"

KVTradeRoute::KVTradeRoute(RV3App* app) : KVWorldObject(app), KVCmdObject(app) {}

KVTradeRoute::~KVTradeRoute() = default;
