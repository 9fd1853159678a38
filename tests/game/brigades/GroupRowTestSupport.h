#pragma once
// Brigades of a small game laid out in group rows by hand: formations of a
// set width that take any width asked of them down to their smallest, slot
// offsets, links, and a siege path for a dummy to lead a row along.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "FormationTestSupport.h"
#include "rv3/2d/RV3LineSegment.h"

namespace kvgrouprowtest {

// A formation that takes any width asked of it, down to its smallest, and counts the asking.
struct ResizableFormation : KVEntityFormation {
    ResizableFormation(KVEntityFormationType* type, float width, float length, float minWidth)
        : KVEntityFormation(type), minWidth(minWidth) {
        m_width = width;
        m_targetWidth = width;
        m_length = length;
        m_rowspace = 1.0f;
    }
    float GetMinWidth() const override { return minWidth; }
    float GetHalfWidth() const override { return m_width / 2.0f; }
    void Arrange(float targetWidth, int32_t) override {
        asked.push_back(targetWidth);
        if (targetWidth <= 0.0f) return;
        m_targetWidth = targetWidth;
        m_width = std::max(targetWidth, minWidth);
    }
    void SetFrontOffset(float offset) { m_frontOffset = offset; }
    void AddPlace(const RV3Vector& offset, const RV3Vector& dir) { AddPosition(offset, dir, 0); }
    float              minWidth;
    std::vector<float> asked;
};

// A brigade whose record a test may set.
struct RowBrigade : kvformationtest::FormationBrigade {
    RowBrigade(RV3App* app, KVBrigadeType* type, uint32_t units)
        : KVWorldObject(app), FormationBrigade(app, type, units) {}
    // The brigade's own turn cost, not the standing mover's.
    float GetTurnCost(const RV3Vector& direction) const override { return KVBrigade::GetTurnCost(direction); }
    using KVBrigade::m_group;
    using KVBrigade::m_centre;
    using KVBrigade::m_orders;
    using KVBrigade::m_dir;
    using KVBrigade::m_goal;
    using KVBrigade::m_goalFacing;
    using KVBrigade::m_pos;
};

class GroupRows : public ::testing::Test {
public:
    RowBrigade& Add(uint32_t id, uint32_t units = 10) {
        return world.Add(new RowBrigade(&host.app, brigadeType.get(), units), id);
    }
    RowBrigade& B(uint32_t id) { return static_cast<RowBrigade&>(*world.Ref(id)); }
    // A dummy that leads a row along a straight siege path of the length.
    RowBrigade& AddSiegeLeader(uint32_t id, float length) {
        RowBrigade& leader = Add(id, 0);
        leader.SetDummy(true);
        auto line = std::make_unique<RV3LineSegment>();
        line->SetPoints(0.0f, 0.0f, length, 0.0f);
        leader.SetPathSegment(line.get());
        paths.push_back(std::move(line));
        return leader;
    }
    // Slot k's formation of a brigade, its offset at (x, y).
    ResizableFormation& Place(uint32_t id, int32_t slot, float x, float width, float minWidth = 0.0f,
                              float length = 1.0f, float y = 0.0f) {
        auto  formation = std::make_unique<ResizableFormation>(formationType.get(), width, length, minWidth);
        auto& kept      = *formation;
        B(id).GetGroupLinks().SetFormation(slot, std::move(formation));
        B(id).GetGroupLinks().SetSlotOffset(slot, {x, y});
        return kept;
    }
    ResizableFormation& F(uint32_t id, int32_t slot) {
        return static_cast<ResizableFormation&>(*B(id).GetGroupLinks().GetFormation(slot));
    }
    float X(uint32_t id, int32_t slot) { return B(id).GetGroupLinks().GetSlotOffset(slot).x; }
    float Y(uint32_t id, int32_t slot) { return B(id).GetGroupLinks().GetSlotOffset(slot).y; }
    void Link(uint32_t from, int32_t dir, uint32_t to, int32_t layer = 0) {
        kvworldtest::LinkBrigades(B(from), dir, B(to), layer);
    }
    // A row behind a head: head -back-> ids[0] -right-> ids[1] ...
    void Row(uint32_t head, const std::vector<uint32_t>& ids, int32_t layer = 0) {
        Link(head, 2, ids.front(), layer);
        for (std::size_t i = 1; i < ids.size(); ++i) Link(ids[i - 1], 3, ids[i], layer);
    }
    KVBrigade* Linked(uint32_t id, int32_t dir, int32_t layer = 0) { return B(id).GetGroupLinks().GetLink(dir, layer); }

    kvformationtest::FormationBrigadeType  brigadeType;
    std::unique_ptr<KVEntityFormationType> formationType = kvformationtest::MakeType<KVEntityFormationType>();
    kvworldtest::TestApp                   host;
    kvworldtest::TestWorld                 world{host.game};
    std::vector<std::unique_ptr<RV3LineSegment>> paths;
};

}  // namespace kvgrouprowtest
