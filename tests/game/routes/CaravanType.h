#pragma once
// The caravans' brigade kind of the route tests and the route benchmark.

#include <memory>

#include "../session/SyntheticSession.h"

namespace kvroutetest {

// Brigades of a few units standing in for a caravan's.
struct CaravanType : kvticktest::TickBrigadeType {
    explicit CaravanType(RV3App* app) : app(app) {
        SetConstant(Constant::kWalkSpeed, 1.0f);
        SetConstant(Constant::kRunSpeed, 2.0f);
    }
    std::unique_ptr<RV3EntityBase> CreateInstance() override {
        auto brigade = std::make_unique<kvticktest::TickBrigade>(app, this);
        brigade->SetUnitCount(4);
        return brigade;
    }
    RV3App* app;
};

}  // namespace kvroutetest
