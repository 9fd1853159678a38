#pragma once
// A mover for the navigation tests and benchmarks: it stands where MoveTo
// puts it and answers as its owner sets it up.

#include <cstdint>
#include <vector>

#include "game/nav/KVPathSearch.h"
#include "game/units/KVMobileObject.h"
#include "rv3/2d/RV3VectorOps.h"
#include "rv3/app/RV3App.h"

namespace kvtest {

// A mover that stands where MoveTo puts it and answers as a test sets it up;
// like a unit it never asks for a search while the straight way is free.
struct TestMover : KVMobileObject {
    explicit TestMover(RV3App* app) : KVWorldObject(app), KVMobileObject(app) {}

    float GetMoveSpeed() const override { return wantedSpeed; }
    bool IsRunning() const override { return running; }
    void GetPosition2D(RV3Vector& out) const override { out = position; }
    void GetDirection(RV3Vector& out) const override { out = facing; }
    void GetMoveTarget(RV3Vector& out) const override { out = target; }
    void GetGroupPosition(RV3Vector& out) const override { out = position; }
    int MoveTo(const RV3Vector& point) override {
        position = point;
        return 1;
    }
    bool CanMove() const override { return canMove; }
    float GetTurnCost(const RV3Vector& direction) const override { return 0.1f * (1.0f - rv3geom::Dot(direction, facing)); }
    bool IsWaterUnit() const override { return false; }
    int32_t GetMoveStyle() const override { return style; }
    bool RequiresPathSearch(float) const override { return requiresSearch; }
    void OnPathFailed(KVPathSearch* search) override { failures.push_back(search->goal); }

    void Queue(KVPathSearch* search) { m_pendingSearches.push_back(search); }

    RV3Vector              position;
    RV3Vector              target;
    RV3Vector              facing{0.0f, 1.0f};
    float                  wantedSpeed = 60.0f;
    bool                   running = false;
    bool                   canMove = true;
    bool                   requiresSearch = false;
    int32_t                style = 0;
    std::vector<RV3Vector> failures;
};

}  // namespace kvtest
