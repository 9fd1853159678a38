#pragma once
// Brigades that move by their own think: the orders world (the navigation fixture's open field,
// x 0-11, z 6-11) and north of it the regions of tests/data/maps/brigade-scenario.xml, made into
// a map file by mkmap and read back as the game reads one: a south bank (z 12-30), the river
// (z 30-32) of two water regions with a ford 2 wide between them (x 4-6), a north bank
// (z 32-34), and east of the south bank a walled-city stand-in and a shore. Brigades' move speed,
// movement target and formation fitting are the brigade's own; the world ticks a fixed step of the
// calendar at a time, path searches included, and every position is logged.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "OrdersTestSupport.h"
#include "../map/MadeMap.h"
#include "../session/WorldRun.h"
#include "game/map/KVMapFile.h"
#include "game/nav/KVPathRegion.h"
#include "game/nav/KVPathRegionGraph.h"
#include "game/session/KVGameTime.h"
#include "game/world/KVSessionConstants.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/files/RV3Buffer.h"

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
    static constexpr float kFordLeft = 4.0f, kFordRight = 6.0f;  // as the map has it

    ScenarioWorld() {
        const KVMapFile::Contents& map = ScenarioMap();
        // World patches 11.52 a side: the regions list themselves on every patch their bounds meet.
        constexpr float kPatch = 11.52f;
        KVWorldPatch* patches[2][3] = {};
        const auto patchAt = [&](uint32_t column, uint32_t row) -> KVWorldPatch& {
            KVWorldPatch*& patch = patches[column][row];
            if (!patch) patch = &AddPatch(column, row, false);
            return *patch;
        };
        for (const KVMapFile::PathRegion& record : map.pathRegions) {
            std::vector<RV3Vector> outline;
            float x0 = 1e9f, z0 = 1e9f, x1 = -1e9f, z1 = -1e9f;
            for (const KVMapFile::Point& p : record.outline) {
                outline.emplace_back(p.x, p.z);
                x0 = std::min(x0, p.x), z0 = std::min(z0, p.z), x1 = std::max(x1, p.x), z1 = std::max(z1, p.z);
            }
            auto region = std::make_unique<KVPathRegion>(nullptr, static_cast<int32_t>(record.id));
            region->SetFlags(record.flags);
            region->SetOutline(outline);
            region->SetCentre(RV3Vector(record.centre.x, record.centre.z));
            region->SetRadius(record.radius);
            KVPathRegion& added = game.GetRegionIndex().AddPathRegion(std::move(region));
            for (auto row = static_cast<uint32_t>(z0 / kPatch); row <= static_cast<uint32_t>(z1 / kPatch) && row < 3; ++row)
                for (auto column = static_cast<uint32_t>(x0 / kPatch); column <= static_cast<uint32_t>(x1 / kPatch) && column < 2;
                     ++column) {
                    // Row 0 is the orders world's own patch; nothing of the map reaches into it.
                    if (row > 0) patchAt(column, row).pathRegions.push_back(&added);
                }
        }
        KVRegionIndex& index = game.GetRegionIndex();
        for (const KVMapFile::Link& link : map.links)
            index.GetRegionById(static_cast<int32_t>(link.regionA))->GetEdge(link.edge)->neighbour =
                index.GetRegionById(static_cast<int32_t>(link.regionB));
        south = index.GetRegionById(600);
        westWater = index.GetRegionById(601);
        ford = index.GetRegionById(602);
        eastWater = index.GetRegionById(603);
        north = index.GetRegionById(604);
        city = index.GetRegionById(605);
        shore = index.GetRegionById(606);
    }

    // The scenario map, made once per test process by mkmap from its description and read back.
    static const KVMapFile::Contents& ScenarioMap() {
        static const KVMapFile::Contents contents = ReadMadeMap("brigade-scenario");
        return contents;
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
    // One frame of the game's step over that much of the calendar, with its clock and path
    // searches; the scheduler's bins held still, every brigade thinks once in their place, in the
    // order given, and then is stamped.
    void TickBinsHeld(const std::vector<KVBrigade*>& brigades, float days = kStepDays) {
        kvtest::StepHooks hooks;
        hooks.atBrigades = [&] {
            for (KVBrigade* brigade : brigades) brigade->Think();
            for (KVBrigade* brigade : brigades) brigade->StampTime();
        };
        kvtest::Run(game, 1, days * game.GetTuning().msecInDay, &hooks, KVFrameStep::kClock | KVFrameStep::kPaths);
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
    KVPathRegion* city = nullptr;
    KVPathRegion* shore = nullptr;
};

}  // namespace kvscenariotest
