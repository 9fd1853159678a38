#pragma once
// The creation of trade routes, which every commandable object takes alike:
// the clicks that lay a route's way points and end it on a route node, and
// the preview while the player aims it. The routes carry it out
// (routes/KVCmdObjectTradeRoutes.cpp); the world reaches it through
// KVWorldObjects::GetTradeRouteOrders, so the commandable object never names
// the route nodes.

#include <cstdint>

class KVCmdObject;
class KVCommandPreviewView;
class KVEntityCommand;

class KVTradeRouteOrders {
public:
    // A create-trade-route command given to the object (see KVCmdObject::ExecuteCommand): 1 when
    // taken, 0 when the route or the way point cannot be laid.
    virtual int32_t Execute(KVCmdObject& object, KVEntityCommand& command) = 0;
    // The preview of that command while the player aims it (see KVCmdObject::PreviewCommand); 1.
    virtual int32_t Preview(KVCmdObject& object, KVCommandPreviewView& view, KVEntityCommand& command,
                            float restTime) = 0;

protected:
    KVTradeRouteOrders() = default;
    KVTradeRouteOrders(const KVTradeRouteOrders&) = default;
    KVTradeRouteOrders& operator=(const KVTradeRouteOrders&) = default;
    ~KVTradeRouteOrders() = default;
};
