#pragma once
// A static object of the map (a tree, a rock, a ruin). Declared here is its
// kind; its mesh, collision and drawing come with the terrain props.

#include "game/world/KVWorldObject.h"

class KVEntityTerrainProp : public KVWorldObject {
public:
    explicit KVEntityTerrainProp(RV3App* app) : KVWorldObject(app) {}
    ~KVEntityTerrainProp() override = default;

    bool IsKindOf(int code) const override { return code == kTypeTerrainProp || KVWorldObject::IsKindOf(code); }
    int GetObjectType() const override { return kTypeTerrainProp; }
};
