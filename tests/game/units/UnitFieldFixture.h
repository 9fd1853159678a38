#pragma once
// Two hostile brigades of carts (or soldiers) on the patches (0, 0) to (2, 2), with brigade types a
// test can give hit points, melee damage, a subclass and a missile range; the units stand at
// their formation places in the middle patch.

#include <memory>
#include <string>
#include <vector>

#include "OnePlaceFormation.h"
#include "UnitTypeFixture.h"
#include "../world/WorldPatchTestGrid.h"
#include "../../support/BrigadeTypeMarkup.h"
#include "game/brigades/KVFormations.h"
#include "game/nav/KVPathRegion.h"
#include "game/world/KVTuning.h"

namespace kvticktest {

using namespace kvunittest;
using namespace kvworldtest;

using TickPlace = OnePlace;

// A brigade type of 100 hit points dealing 50 melee damage a day, read from its definition.
struct FighterType : testsupport::BrigadeTypeMarkup {
    FighterType() {
        SetFlag("alwaysswarm", false);
        Set(50.0f, KVBrigadeType::Subclass::Worker);
        SetHitPoints(100.0f);
    }
    void Set(float meleePerDay, KVBrigadeType::Subclass subclass = KVBrigadeType::Subclass::Worker) {
        SetSubclass(subclass);
        SetConstant(KVBrigadeType::kMeleeDamagePerDay, meleePerDay);
    }
    void SetHitPoints(float hitPoints) { SetConstant(KVBrigadeType::kHitPoints, hitPoints); }
    void SetMissiles(float damagePerThrow, float range, float defence = 0.0f) {
        SetConstant(KVBrigadeType::kMissileDamagePerThrow, damagePerThrow);
        SetConstant(KVBrigadeType::kMissileRange, range);
        SetConstant(KVBrigadeType::kMissileDefence, defence);
    }
};

// Carts (melee range 0.3, angle 0.94) of two hostile brigades, factions 1 and 2, on the patches
// (0, 0) to (2, 2); the unit in the middle patch. The clocks have run 10 seconds.
struct UnitField : UnitTypes {
    UnitField() {
        EXPECT_EQ(Load(SoldierFile()), "");
        for (const char* name : {"neutral", "athens", "sparta"}) {
            factionTypes.push_back(std::make_unique<TestFactionType>(name));
            grid.game.GetFactionTable().AddFaction(new TestFaction(factionTypes.back().get()));
        }
        grid.game.GetFactionRelation(1, 2).status = KVEntityFaction::FactionRelation::Status::Hostile;
        for (int32_t faction : {1, 2}) {
            auto* brigade = new TestBrigade(grid.app, types[faction - 1].get());
            brigade->SetOwnFaction(faction);
            brigade->current = brigade->target = &places[faction - 1];
            brigade->at = RV3Vector(1.5f * kPatchSide, 1.5f * kPatchSide);  // the units stand at their places
            const uint32_t id = 0x50000u + static_cast<uint32_t>(faction);
            world.Add(brigade, id);
            refs.push_back(KVEntityUnit::BrigadeRef(world.Ref(id)));
        }
        grid.game.StepWorld(KVFrameStep::ClockOnly(10000.0f));
        ground.SetOutline({{kPatchSide, kPatchSide}, {2 * kPatchSide, kPatchSide}, {2 * kPatchSide, 2 * kPatchSide},
                           {kPatchSide, 2 * kPatchSide}});
        ground.SetCentre({1.5f * kPatchSide, 1.5f * kPatchSide});
        ground.SetFlags(KVPathRegion::kLand);
    }
    ~UnitField() {
        KVUnitActionDebugFilter::Get() = KVUnitActionDebugFilter();
        units.Clear();
    }
    TestBrigade& BrigadeOf(int32_t faction) { return static_cast<TestBrigade&>(*refs[static_cast<size_t>(faction - 1)]); }
    KVEntityUnit& Put(int32_t faction, RV3Vector at, RV3Vector facing = {0, 1}, const char* type = "cart") {
        KVEntityUnit& unit = Make(type, grid.app);
        unit.brigade = refs[static_cast<size_t>(faction - 1)];
        unit.position = at;
        unit.height = 0.5f;
        unit.direction = facing;
        unit.pathRegion = &ground;
        unit.health = 100.0f;
        unit.UpdateCell();
        unit.moveBehaviourTime = grid.game.GetRealClock();
        unit.blocking.settled = true;
        return unit;
    }
    // An attacker of faction 1 in reach of the target, facing it.
    KVEntityUnit& Attacker(KVEntityUnit& target, float side) {
        KVEntityUnit& unit = Put(1, {target.position.x + side, target.position.y - 0.2f});
        unit.combatTarget.unit = target.TrackSelf();
        unit.combatTarget.distance = 0.2f;
        unit.combatTarget.offset = RV3Vector(0, 1);
        return unit;
    }
    void SetTuning(float healRate, float tillDecay, float decayDays) {
        KVTuning tuning = grid.game.GetTuning();
        tuning.unitHealRate = healRate;
        tuning.daysTillUnitDecay = tillDecay;
        tuning.unitDecayDays = decayDays;
        grid.game.SetTuning(tuning);
    }
    // Stamps the units, then lets that many game days pass.
    void Age(float days) {
        for (auto it = units.Begin(); it.IsValid(); ++it) it->StampTime();
        grid.game.StepWorld(KVFrameStep::ClockOnly(days * grid.game.GetTuning().msecInDay));
    }

    std::vector<std::unique_ptr<TestFactionType>> factionTypes;
    TickPlace                                     places[2];
    KVPathRegion                                  ground;
    PatchGrid                                     grid{{0, 0}, {2, 2}};
    FighterType                                   types[2];
    TestWorld                                     world{grid.game};
    std::vector<KVEntityUnit::BrigadeRef>         refs;
};

const RV3Vector kTickMiddle(1.5f * kPatchSide, 1.5f * kPatchSide);

}  // namespace kvticktest
