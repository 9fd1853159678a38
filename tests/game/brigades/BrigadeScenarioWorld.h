#pragma once
// Brigades that move by their own think on the navigation fixture's open field (x 0-11,
// z 6-11, flat for a brigade, which reads no heights): the orders world with brigades whose move
// speed, movement target and formation fitting are the brigade's own, ticked a fixed step of the
// calendar at a time with every position logged.

#include <cstdio>
#include <string>
#include <vector>

#include "OrdersTestSupport.h"
#include "game/session/KVGameTime.h"
#include "game/world/KVSessionConstants.h"

namespace kvscenariotest {

using kvbrigadetest::RecordBrigade;
using kvbrigadetest::RecordType;

// A record brigade that walks: its speed, its target and its formation narrowing are the brigade's.
struct WalkingBrigade : RecordBrigade {
    WalkingBrigade(RV3App* app, KVBrigadeType* type) : KVWorldObject(app), RecordBrigade(app, type) {}
    float GetMoveSpeed() const override { return KVBrigade::GetMoveSpeed(); }
    void UpdateMoveTarget() override { KVBrigade::UpdateMoveTarget(); }
    void RefitFormation(bool) override { ++refits; }
    RV3Vector Position() const { return m_pos; }
    void FaceSide(const RV3Vector& side) { m_side = m_goalFacing = side; }
    int refits = 0;
};

struct ScenarioWorld : kvorderstest::OrdersWorld {
    static constexpr float kStepDays = 0.01f;

    WalkingBrigade& Walker(KVBrigadeType& type, const RV3Vector& at, const RV3Vector& facing) {
        auto* brigade = new WalkingBrigade(&session, &type);  // the game's brigade list owns it
        brigade->AllocateID(KVWorldObject::kPlayIdAndMask, KVWorldObject::kPlayIdOrMask);
        brigade->SetUnitCount(10);
        brigade->PlaceAt(at);
        brigade->SetGoal(at);
        brigade->SetFacingDirect(facing);
        brigade->FaceSide(facing);
        brigade->UpdateRegion();
        return *brigade;
    }
    // One step: every brigade thinks once, in the order given, over kStepDays of the calendar.
    void Tick(const std::vector<KVBrigade*>& brigades) {
        game.GetGameTime().Update(kStepDays * KVSession::g_msecInDay);
        for (KVBrigade* brigade : brigades) brigade->Think();
        for (KVBrigade* brigade : brigades) brigade->StampTime();
    }
    static std::string Line(int tick, const KVBrigade& brigade) {
        RV3Vector at, facing;
        brigade.GetPosition2D(at);
        brigade.GetDirection(facing);
        char text[128];
        std::snprintf(text, sizeof text, "%d %u %.3f %.3f %.3f %.3f %d", tick, static_cast<unsigned>(brigade.GetID()),
                      at.x, at.y, facing.x, facing.y, brigade.HasArrived() ? 1 : 0);
        return text;
    }
};

}  // namespace kvscenariotest
