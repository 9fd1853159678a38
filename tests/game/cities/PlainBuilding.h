#pragma once
// A building whose stage effects, area buffs and notices do nothing, for the
// tests of other parts that need a building to stand somewhere.

#include "game/cities/KVEntityBuilding.h"
#include "rv3/xml/RV3XMLTree.h"

struct PlainBuilding : KVEntityBuilding {
    // The world object is a virtual base: the most-derived kind passes it the application too.
    explicit PlainBuilding(RV3App* app, KVEntityBuildingType* type = nullptr)
        : KVWorldObject(app), KVEntityBuilding(app, type) {}
    RV3XMLTree* MakeMessage(RV3XMLTree* output, int32_t, KVCmdObject*) override { return output; }

protected:
    void UpdateParticles() override {}
    void UpdateAreaBuffs() override {}
    void UpdateShrineBuffs() override {}
};
