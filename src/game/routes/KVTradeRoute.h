#pragma once
// A trade route between two route nodes. Declared here are the state and the
// end lookup that supply questions read; the route's behaviour comes with
// the trade routes.

#include <cstdint>

#include "game/world/KVCmdObject.h"

class KVTradeRoute : public KVCmdObject {
public:
    enum class RouteState : int32_t { Active = 3 };

    explicit KVTradeRoute(RV3App* app);
    ~KVTradeRoute() override;

    bool IsKindOf(int32_t code) const override { return code == kTypeTradeRoute || code == kTypeAny; }
    int32_t GetObjectType() const override { return kTypeTradeRoute; }

    virtual RouteState GetState() const = 0;
    // The object at the end of the route that is not the one with this ID.
    virtual KVCmdObject* GetOtherEnd(uint32_t id) = 0;
};
