#pragma once
// A place raiders go out from. Declared here is its kind; raid routes and
// the node's record of raids come with the trade and raid routes.

#include "game/world/KVCmdObject.h"

class KVRaidNode : public KVCmdObject {
public:
    explicit KVRaidNode(RV3App* app) : KVWorldObject(app), KVCmdObject(app) {}
    ~KVRaidNode() override = default;

    bool IsKindOf(int32_t code) const override { return code == kTypeRaidNode || KVCmdObject::IsKindOf(code); }
    int32_t GetObjectType() const override { return kTypeRaidNode; }
};
