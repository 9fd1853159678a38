#include "game/routes/KVTradeRoute.h"

KVTradeRoute::KVTradeRoute(RV3EntityHost* app, KVGame* game) : KVCmdObject(app, game) {}

KVTradeRoute::~KVTradeRoute() = default;
