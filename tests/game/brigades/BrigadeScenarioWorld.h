#pragma once
// Brigades that move by their own think: the orders world (the navigation fixture's open field,
// x 0-11, z 6-11) and north of it two flat patches with a river: a south bank (z 12-30), the
// river (z 30-32) of two water regions with a ford 2 wide between them (x 4-6), and a north bank
// (z 32-34). Brigades' move speed, movement target and formation fitting are the brigade's own;
// the world ticks a fixed step of the calendar at a time, path searches included, and every
// position is logged.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "OrdersTestSupport.h"
#include "game/map/KVPathRegion.h"
#include "game/map/KVPathRegionGraph.h"
#include "game/session/KVGameTime.h"
#include "game/world/KVSessionConstants.h"

namespace kvscenariotest {

using kvbrigadetest::RecordBrigade;
using kvbrigadetest::RecordType;

// A block of ten places a column spacing of 1 apart: narrowed, it takes fewer columns and more ranks
// (never under one column); its type makes the copies the narrowing takes.
struct BandFormation : KVEntityFormation {
    explicit BandFormation(KVEntityFormationType* type) : KVEntityFormation(type) {
        type->AddInstance();
        m_count = 10;
        m_colspace = m_rowspace = 1.0f;
    }
    float GetMinWidth() const override { return 1.0f; }
    float GetHalfWidth() const override { return m_width / 2.0f; }
    void Arrange(float targetWidth, int32_t) override {
        if (targetWidth <= 0.0f) return;
        m_targetWidth = targetWidth;
        const float columns = std::max(1.0f, std::floor(targetWidth));
        m_width = columns;
        m_length = std::ceil(static_cast<float>(m_count) / columns);
    }
    void Shape(float width) {
        m_width = m_targetWidth = width;
        m_length = std::ceil(static_cast<float>(m_count) / width);
    }
};
struct BandType : KVEntityFormationType {
    BandType() : KVEntityFormationType(nullptr, nullptr) {}
    std::unique_ptr<RV3EntityBase> CreateInstance() override { return std::make_unique<BandFormation>(this); }
};

// A record brigade that walks: its speed, its target and its formation narrowing are the brigade's.
struct WalkingBrigade : RecordBrigade {
    WalkingBrigade(RV3App* app, KVBrigadeType* type) : KVWorldObject(app), RecordBrigade(app, type) {}
    float GetMoveSpeed() const override { return KVBrigade::GetMoveSpeed(); }
    void UpdateMoveTarget() override { KVBrigade::UpdateMoveTarget(); }
    void RefitFormation(bool) override { ++refits; }
    // A brigade that searches its way goes by the path finder beyond 1 of its target.
    bool RequiresPathSearch(float distanceSquared) const override { return searches && distanceSquared > 1.0f; }
    // Forward along the facing, lateral to its right; a group member's own spot is its slot's place
    // off its head, which faces the way the head does.
    RV3Vector GetFormationOffset(int32_t kind, int32_t index, float forward, float lateral) const override {
        const KVBrigade* head = GetGroupLeader(0);
        if (!m_dummy && head != this) {
            const RV3Vector& slot = GetCurrentTargetOffset();
            return head->GetFormationOffset(kind, index, forward + slot.y, lateral + slot.x);
        }
        return RV3Vector(m_pos.x + forward * m_dir.x + lateral * m_dir.y, m_pos.y + forward * m_dir.y - lateral * m_dir.x);
    }
    RV3Vector GetFormationDirection(int32_t kind, const RV3Vector& point) const override {
        const KVBrigade* head = GetGroupLeader(0);
        return !m_dummy && head != this ? head->GetFormationDirection(kind, point) : m_dir;
    }
    RV3Vector Position() const { return m_pos; }
    void FaceSide(const RV3Vector& side) { m_side = m_goalFacing = side; }
    int  refits = 0;
    bool searches = false;
};

// Outlives the formations of its type.
struct BandHolder {
    BandType bandType;
};

struct ScenarioWorld : BandHolder, kvorderstest::OrdersWorld {
    static constexpr float kStepDays = 0.01f;
    static constexpr float kFordLeft = 4.0f, kFordRight = 6.0f;

    ScenarioWorld() {
        KVWorldPatch& near = AddPatch(0, 1, false);
        KVWorldPatch& far = AddPatch(0, 2, false);
        const uint32_t land = KVPathRegion::kLand, water = KVPathRegion::kWater;
        // The banks' river sides are cut where the ford and the two waters meet them.
        south = &Region(600, land, {{0, 12}, {11, 12}, {11, 30}, {kFordRight, 30}, {kFordLeft, 30}, {0, 30}}, near);
        far.pathRegions.push_back(south);
        westWater = &Region(601, water, {{0, 30}, {kFordLeft, 30}, {kFordLeft, 32}, {0, 32}}, far);
        ford = &Region(602, land, {{kFordLeft, 30}, {kFordRight, 30}, {kFordRight, 32}, {kFordLeft, 32}}, far);
        eastWater = &Region(603, water, {{kFordRight, 30}, {11, 30}, {11, 32}, {kFordRight, 32}}, far);
        north = &Region(604, land, {{0, 32}, {kFordLeft, 32}, {kFordRight, 32}, {11, 32}, {11, 34}, {0, 34}}, far);
        Join(*south, 2, *eastWater, 0);
        Join(*south, 3, *ford, 0);
        Join(*south, 4, *westWater, 0);
        Join(*westWater, 1, *ford, 3);
        Join(*ford, 1, *eastWater, 3);
        Join(*westWater, 2, *north, 0);
        Join(*ford, 2, *north, 1);
        Join(*eastWater, 2, *north, 2);
    }
    KVPathRegion& Region(int32_t id, uint32_t flags, const std::vector<std::pair<float, float>>& corners,
                         KVWorldPatch& patch) {
        std::vector<RV3Vector> outline;
        float x0 = 1e9f, z0 = 1e9f, x1 = -1e9f, z1 = -1e9f;
        for (const auto& [x, z] : corners) {
            outline.emplace_back(x, z);
            x0 = std::min(x0, x), z0 = std::min(z0, z), x1 = std::max(x1, x), z1 = std::max(z1, z);
        }
        KVPathRegion& region = AddRegion(id, flags, outline, patch);
        region.SetCentre(RV3Vector((x0 + x1) * 0.5f, (z0 + z1) * 0.5f));
        region.SetRadius(RV3Vector(x0, z0).Distance(RV3Vector(x1, z1)) * 0.5f);
        return region;
    }
    static void Join(KVPathRegion& a, uint32_t edgeOfA, KVPathRegion& b, uint32_t edgeOfB) {
        a.GetEdge(edgeOfA)->neighbour = &b;
        b.GetEdge(edgeOfB)->neighbour = &a;
    }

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
    // A band 2 wide (5 ranks) at the brigade's target and, with an offset, in its group's.
    std::unique_ptr<BandFormation> Band(float width) {
        auto band = std::make_unique<BandFormation>(&bandType);
        band->Shape(width);
        return band;
    }
    // One step: every brigade thinks once, in the order given, over that much of the calendar.
    void Tick(const std::vector<KVBrigade*>& brigades, float days = kStepDays) {
        game.GetGameTime().Update(days * KVSession::g_msecInDay);
        game.GetPathRegionGraph()->Think(days);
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

    KVPathRegion* south = nullptr;
    KVPathRegion* westWater = nullptr;
    KVPathRegion* ford = nullptr;
    KVPathRegion* eastWater = nullptr;
    KVPathRegion* north = nullptr;
};

}  // namespace kvscenariotest
