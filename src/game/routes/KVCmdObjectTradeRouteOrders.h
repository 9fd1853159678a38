#pragma once
// The routes' creation of trade routes from commandable objects, which the
// session hands the world (KVWorldObjects::GetTradeRouteOrders).

#include "game/world/KVTradeRouteOrders.h"

class KVCmdObjectTradeRouteOrders final : public KVTradeRouteOrders {
public:
    int32_t Execute(KVCmdObject& object, KVEntityCommand& command) override;
    int32_t Preview(KVCmdObject& object, KVCommandPreviewView& view, KVEntityCommand& command,
                    float restTime) override;
};
