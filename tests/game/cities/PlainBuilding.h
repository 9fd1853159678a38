#pragma once
// A building whose stage effects, area buffs and notices do nothing, for the
// tests of other parts that need a building to stand somewhere.

#include <memory>

#include "game/cities/KVEntityBuilding.h"
#include "game/cities/KVEntityBuildingType.h"
#include "rv3/app/RV3App.h"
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

// A building type kind whose buildings are plain ones of the application it was read for.
struct PlainBuildingKind : KVEntityBuildingType {
    using KVEntityBuildingType::KVEntityBuildingType;
    std::unique_ptr<RV3EntityBase> CreateInstance() override {
        return std::make_unique<PlainBuilding>(dynamic_cast<RV3App*>(GetApp()), this);
    }
};
