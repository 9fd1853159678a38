#pragma once
// Formation types read from definitions written as markup, the places of a
// formation compared against a table, and brigades whose formation
// previews, refits and group walks a layout test can watch.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../../support/BrigadeTypeMarkup.h"
#include "../world/CmdObjectTestKinds.h"
#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/brigades/KVFormationBox.h"
#include "game/brigades/KVFormationCircle.h"
#include "game/brigades/KVFormationWedge.h"
#include "game/brigades/KVFormations.h"
#include "game/units/KVEntityUnit.h"
#include "game/world/KVWorldLists.h"
#include "rv3/2d/RV3PathSegment.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3ConfigNode.h"

namespace kvformationtest {

// The group link directions.
constexpr int32_t kFrontDir = 0, kPrevDir = 1, kBackDir = 2, kNextDir = 3;

// A formation type of the class built from its keys, e.g. "<minrows>4</minrows>".
template <class Type>
std::unique_ptr<Type> MakeType(const std::string& keys = {}) {
    RV3ConfigNode root(nullptr, std::string(), 0);
    const std::string text = "<entity><class>formation</class><type>test</type>" + keys + "</entity>";
    root.ParseText(text.c_str(), text.size());
    return std::make_unique<Type>(nullptr, root.Children().front().get());
}

template <class Formation>
std::unique_ptr<Formation> Make(KVEntityFormationType& type, uint32_t count) {
    std::unique_ptr<KVEntityFormation> made = type.CreateFormation(count);
    return std::unique_ptr<Formation>(static_cast<Formation*>(made.release()));
}

// The offsets of the places, in order, each to within 1e-4.
inline void ExpectOffsets(const KVEntityFormation& formation, const std::vector<std::pair<float, float>>& expected) {
    ASSERT_EQ(formation.GetPositions().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("place " + std::to_string(i));
        EXPECT_NEAR(formation.GetPositions()[i].offset.x, expected[i].first, 1e-4f);
        EXPECT_NEAR(formation.GetPositions()[i].offset.y, expected[i].second, 1e-4f);
    }
}

// A formation of a given width, length and front offset, without places:
// what row layouts and extents read.
struct SizedFormation : KVEntityFormation {
    SizedFormation(KVEntityFormationType* type, float width, float length, float frontOffset = 0.0f)
        : KVEntityFormation(type) {
        type->AddInstance();
        m_width = width;
        m_length = length;
        m_frontOffset = frontOffset;
    }
    float GetMinWidth() const override { return m_width; }
    float GetHalfWidth() const override { return m_width / 2.0f; }
    void Arrange(float, int32_t) override {}
    // A place at the offset (lateral x, forward y).
    void AddPlace(float x, float y) {
        AddPosition(RV3Vector(x, y), RV3Vector(0.0f, 1.0f), 0);
        m_count = static_cast<uint32_t>(m_positions.size());
    }
};

// A general's type read from its definition: its rank in a group's rows, its default formation and
// the formation types it lists by kind, which are the shelf's (none without a shelf). It has no name.
struct FormationBrigadeType : testsupport::BrigadeTypeMarkup {
    explicit FormationBrigadeType(float rank = -10.0f, FormationKind defaultKind = FormationKind::Line,
                                  testsupport::TypeShelf* shelf = nullptr)
        : BrigadeTypeMarkup("", shelf) {
        SetSubclass(Subclass::General);
        SetFlag("alwaysswarm", false);
        SetConstant(KVBrigadeType::kMeleeDamagePerDay, 1.0f);
        SetNumber("groupposrank", rank);
        SetDefinitionKey("defaultformation", FormationKindName(static_cast<int32_t>(defaultKind)));
    }
};

// A brigade whose refits and preview ends a layout test can watch.
struct FormationBrigade : kvworldtest::TestBrigade {
    FormationBrigade(RV3App* app, KVBrigadeType* type, uint32_t units)
        : KVWorldObject(app), TestBrigade(app, type, units) {}

    // The brigade's own footprint, not the test kind's fixed corners.
    std::unique_ptr<RV3StaticPoly> GetFormationPolygon(int32_t slot, float margin) const override {
        return KVBrigade::GetFormationPolygon(slot, margin);
    }
    void RefitFormation(bool) override { ++refits; }
    uint32_t GetEffectiveUnitCount() const override { return effectiveUnits ? effectiveUnits : m_unitCount; }
    void EndPreview(bool) override { ++previewEnds; }
    void MarkForRemoval() { m_pendingRemoval = true; }
    // The record's movement members as a test sets them.
    void Stand(const RV3Vector& pos, const RV3Vector& dir) {
        m_pos = pos;
        m_dir = dir;
    }
    void Aim(const RV3Vector& goal, const RV3Vector& facing = {}) {
        m_goal = goal;
        m_goalFacing = facing;
    }
    void Drag(std::unique_ptr<RV3PathSegment> line) { m_dragPath = std::move(line); }
    void Spread(const RV3Vector& centre, float radius) {
        m_centre = centre;
        m_radius = radius;
        NotePlaced();
    }
    void MarkTargetBlocked() { m_group.targetBlocked = true; }
    // Enters a unit of the game's list among its units, and marks the units cached.
    KVEntityUnit& AddUnit(std::unique_ptr<KVEntityUnit> made) {
        const UnitRef ref = GetWorld()->Lists().AddUnit(std::move(made));
        m_units.push_back({nullptr, ref});
        SetFlags(GetFlags() | kFlagUnitsCached);
        return *ref.Get();
    }
    void SetTargetFollowsLeader(bool follows) { m_group.targetFollowsLeader = follows; }

    int      refits = 0;
    int      previewEnds = 0;
    uint32_t effectiveUnits = 0;
};

}  // namespace kvformationtest
