#pragma once
// A field of world patches with one land region over all of them, listed by every patch so that the
// navigation lookups find it, and brigades of foot soldiers drawn up in ranks on it: factions 1 and
// 2 are at war. Each brigade answers its units as a test brigade does, and walks where it is
// sent; the field's tick is a frame of the game's world step with the brigades' unit pass in it
// (every unit thinks and is stamped, brigade by brigade), which also flies the archers' arrows.
// The skirmish test and the unit benchmark share it.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "UnitTypeFixture.h"
#include "../session/WorldRun.h"
#include "../world/WorldPatchTestGrid.h"
#include "../../support/BrigadeTypeMarkup.h"
#include "game/brigades/KVFormations.h"
#include "game/nav/KVPathRegion.h"
#include "game/world/KVSessionConstants.h"

namespace kvbattletest {

using namespace kvunittest;
using namespace kvworldtest;

// Foot soldiers on the test skeleton: a spearman and an archer, neither with a linked unit; in the
// combat stance they walk and run as out of it. The archer's shots fly as arrows.
inline std::string FootSoldier(const char* type) {
    const std::string missile = std::string(type) == "archer" ? "<missileent type=\"stringlist\">missile, arrow</missileent>" : "";
    return std::string("<entity><class>unit</class><type>") + type + "</type>" + missile +
           "<mode><id>foot</id><skeleton type=\"stringlist\">skeleton, soldierbones</skeleton>"
           "<blockshape><stance>normal</stance><radius type=\"float\">0.25</radius></blockshape>"
           "<blockshape><stance>combat</stance><radius type=\"float\">0.25</radius></blockshape>"
           "<action><actiontype>WalkCombat</actiontype><sameas type=\"stringlist\">Walk</sameas></action>"
           "<action><actiontype>RunCombat</actiontype><sameas type=\"stringlist\">Run</sameas></action>"
           "</mode></entity>";
}

// Ranks of `columns` places `spacing` apart, the front rank at the brigade's place and the others
// behind it, centred across.
struct Ranks : KVEntityFormation {
    Ranks(uint32_t count, uint32_t columns, float spacing) : KVEntityFormation(&Type()) {
        Type().AddInstance();
        m_colspace = m_rowspace = spacing;
        for (uint32_t i = 0; i < count; ++i) {
            FormationPos place;
            const float across = static_cast<float>(i % columns) - 0.5f * static_cast<float>(columns - 1);
            place.offset = RV3Vector(across * spacing, -static_cast<float>(i / columns) * spacing);
            place.rank = i / columns;
            place.row = i % columns;
            m_positions.push_back(place);
        }
    }
    float GetMinWidth() const override { return m_colspace; }
    float GetHalfWidth() const override { return 0.0f; }
    void Arrange(float, int32_t) override {}
    static KVEntityFormationType& Type() {
        static KVEntityFormationType type(nullptr, nullptr);
        return type;
    }
};

// A brigade type of workers of 100 hit points with the melee damage a day and the missiles it is
// given, read from its definition.
struct SoldierType : testsupport::BrigadeTypeMarkup {
    SoldierType(float meleePerDay, float missileDamage, float missileRange) {
        SetSubclass(KVBrigadeType::Subclass::Worker);
        SetFlag("alwaysswarm", false);
        SetConstant(KVBrigadeType::kHitPoints, 100.0f);
        SetConstant(KVBrigadeType::kMeleeDamagePerDay, meleePerDay);
        SetConstant(KVBrigadeType::kMissileDamagePerThrow, missileDamage);
        SetConstant(KVBrigadeType::kMissileRange, missileRange);
    }
};

class SoldierField : public UnitTypes {
public:
    // Patches (0, 0) to (columns - 1, rows - 1).
    SoldierField(uint32_t columns, uint32_t rows) : grid{{0, 0}, {columns - 1, rows - 1}} {
        EXPECT_EQ(Load(SoldierFile() + FootSoldier("spearman") + FootSoldier("archer")), "");
        // The archers' arrows are made by the game's application, so that they fly in its world.
        arrows.Init(grid.app);
        RegisterEngineEntityClasses(arrows);
        RegisterGameEntityClasses(arrows);
        grid.app->SetEntityManager(&arrows);
        EXPECT_EQ(testsupport::LoadEntityMarkup(arrows,
                                                "<entity><class>objectmesh</class><type>soldierlod</type></entity>"
                                                "<entity><class>missile</class><type>arrow</type>"
                                                "<mesh type=\"stringlist\">objectmesh, soldierlod</mesh></entity>",
                                                grid.app),
                  "");
        for (const char* name : {"neutral", "athens", "sparta"}) {
            factionTypes.push_back(std::make_unique<TestFactionType>(name));
            grid.game.GetFactionTable().AddFaction(new TestFaction(factionTypes.back().get()));
        }
        grid.game.GetFactionRelation(1, 2).status = KVEntityFaction::FactionRelation::Status::Hostile;
        const float width = static_cast<float>(columns) * kPatchSide, depth = static_cast<float>(rows) * kPatchSide;
        ground.SetOutline({{0, 0}, {width, 0}, {width, depth}, {0, depth}});
        ground.SetCentre({0.5f * width, 0.5f * depth});
        ground.SetFlags(KVPathRegion::kLand);
        for (uint32_t row = 0; row < rows; ++row)
            for (uint32_t column = 0; column < columns; ++column) grid.At(column, row).pathRegions.push_back(&ground);
        grid.game.StepWorld(KVFrameStep::ClockOnly(10000.0f));
    }
    ~SoldierField() {
        grid.game.GetMissiles().Clear();
        units.Clear();
    }

    struct Side {
        TestBrigade*               brigade = nullptr;
        std::unique_ptr<Ranks>     ranks;
        std::vector<KVEntityUnit*> units;
        bool                       marching = false;
        RV3Vector                  destination;
    };
    static constexpr float kWalkSpeed = 6.0f;

    // A brigade of the faction and type, `count` units of the unit type in ranks of `columns`
    // 0.6 apart, its front rank centred on `at`, facing `facing`; every unit on its place.
    Side& AddBrigade(int32_t faction, KVBrigadeType& type, const char* unitType, uint32_t count, uint32_t columns,
                     RV3Vector at, RV3Vector facing) {
        sides.push_back(std::make_unique<Side>());
        Side& side = *sides.back();
        side.ranks = std::make_unique<Ranks>(count, columns, 0.6f);
        auto* brigade = new TestBrigade(grid.app, &type, count);
        brigade->SetOwnFaction(faction);
        brigade->current = brigade->target = side.ranks.get();
        brigade->at = at;
        brigade->facing = facing;
        brigade->remainingPath = 0.0f;
        brigade->SetSpeeds(kWalkSpeed, 2.0f * kWalkSpeed, false);
        const uint32_t id = 0x50000u + static_cast<uint32_t>(sides.size());
        world.Add(brigade, id);
        side.brigade = brigade;
        const KVEntityUnit::BrigadeRef ref(world.Ref(id));
        for (uint32_t i = 0; i < count; ++i) {
            KVEntityUnit& unit = Make(unitType, grid.app);
            unit.brigade = ref;
            unit.targets.formationIndex = static_cast<int32_t>(i);
            const RV3Vector slot = side.ranks->GetPositions()[i].offset;
            unit.position = brigade->GetFormationOffset(0, static_cast<int32_t>(i), slot.y, slot.x);
            unit.direction = facing;
            unit.pathRegion = &ground;
            unit.health = 100.0f;
            unit.UpdateCell();
            unit.moveBehaviourTime = grid.game.GetRealClock();
            unit.blocking.settled = true;
            unit.StampTime();
            side.units.push_back(&unit);
        }
        brigade->members = side.units;
        return side;
    }
    // Each brigade fights the other: engaged with it, the other its only neighbour.
    static void Engage(Side& a, Side& b) {
        a.brigade->engagedEnemy = b.brigade;
        b.brigade->engagedEnemy = a.brigade;
        a.brigade->nearby.push_back(b.brigade);
        b.brigade->nearby.push_back(a.brigade);
    }

    // The brigade walks to the point, its front rank's middle arriving there, as a brigade on a
    // path does: its place moves on at walking speed each frame, its units' target frame stands
    // at the point and the path left is the distance to it.
    static void MarchTo(Side& side, RV3Vector destination) {
        side.destination = destination;
        side.marching = true;
    }
    static void March(Side& side, float days) {
        TestBrigade& brigade = *side.brigade;
        const float  step = kWalkSpeed * days;
        float        left = 0.0f;
        const RV3Vector way = brigade.at.DirectionTo(side.destination, &left);
        if (left <= step) {
            brigade.at = side.destination;
            side.marching = brigade.moving = brigade.targetMoving = false;
            left = 0.0f;
        } else {
            brigade.at = RV3Vector(brigade.at.x + step * way.x, brigade.at.y + step * way.y);
            brigade.moving = brigade.targetMoving = true;
            left -= step;
        }
        brigade.remainingPath = left;
        brigade.targetShift = RV3Vector(side.destination.x - brigade.at.x, side.destination.y - brigade.at.y);
    }

    // One frame of the program: the application's think (a new frame number, the game's think),
    // then the game's world step, in which, where the brigades' bins would think them, the
    // marching brigades move on by the frame and every brigade's units think and are stamped.
    void Tick(float frameMs) {
        grid.app->Think(frameMs);
        kvtest::Run(grid.game, 1, frameMs, &m_units);
    }

    std::vector<std::unique_ptr<TestFactionType>> factionTypes;
    KVPathRegion                                  ground;
    // The missile types of the game's application; before the grid, so that its missiles go first.
    RV3EntityManager                              arrows;
    PatchGrid                                     grid;
    std::vector<std::unique_ptr<Side>>            sides;  // the formations outlive their brigades
    TestWorld                                     world{grid.game};
    // The missiles' IDs as the units' pass left them, before the step flies them.
    std::set<uint32_t>                            launched;

private:
    // The test brigades are not the game's, so the step's bins leave them: they march and their
    // units think here, after the bins.
    struct UnitPass : KVWorldStepHooks {
        explicit UnitPass(SoldierField& field) : field(field) {}
        void AfterBrigades(const KVFrameStep&) override {
            const float days = field.grid.game.GetFrameTime().gameDays;
            for (const auto& side : field.sides)
                if (side->marching) March(*side, days);
            for (const auto& side : field.sides)
                for (KVEntityUnit* unit : side->units) {
                    unit->Think();
                    unit->StampTime();
                }
            for (auto it = field.grid.game.GetMissiles().Begin(); it.IsValid(); ++it) field.launched.insert(it->GetID());
        }
        SoldierField& field;
    };
    UnitPass m_units{*this};
};

}  // namespace kvbattletest
