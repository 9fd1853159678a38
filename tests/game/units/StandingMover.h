#pragma once
// What a unit or brigade of a test about something else answers as a mover:
// it stands where it is, wants to go nowhere and never asks for a path. The
// world object is a virtual base, so the application goes to it directly.

#include "game/units/KVMobileObject.h"

template <class Base>
struct StandingMover : Base {
    template <class... Args>
    explicit StandingMover(RV3App* app, Args... args) : KVWorldObject(app), Base(app, args...) {}

    float GetMoveSpeed() const override { return 0.0f; }
    bool IsRunning() const override { return false; }
    void GetPosition2D(RV3Vector& out) const override { out = this->GetPosition(); }
    void GetDirection(RV3Vector& out) const override { out = RV3Vector(0.0f, 1.0f); }
    void GetMoveTarget(RV3Vector& out) const override { out = this->GetPosition(); }
    void GetGroupPosition(RV3Vector& out) const override { out = this->GetPosition(); }
    int MoveTo(const RV3Vector&) override { return 0; }
    bool CanMove() const override { return false; }
    float GetTurnCost(const RV3Vector&) const override { return 0.0f; }
    bool IsWaterUnit() const override { return false; }
    int32_t GetMoveStyle() const override { return 0; }
    bool RequiresPathSearch(float) const override { return false; }
};
