#pragma once
// Brigades of the game's list (each with its reference to itself, as the scheduler and the
// factions need) whose record a test of the per-tick helpers sets directly, and a type whose
// flags and constants it sets.

#include <memory>
#include <string>
#include <vector>

#include "../world/CmdObjectTestKinds.h"
#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/commands/KVEntityCommand.h"
#include "game/units/KVEntityUnit.h"
#include "game/units/KVEntityUnitType.h"
#include "game/world/KVTarget.h"
#include "game/world/KVWorldObject.h"
#include "game/world/KVWorldLists.h"

namespace kvticktest {

struct TickBrigadeType : kvworldtest::TestBrigadeType {
    explicit TickBrigadeType(Subclass subclass = Subclass::None, float melee = 1.0f)
        : TestBrigadeType(subclass, melee) {
        SetKey("brigade", "helpertest");
    }
    void SetUsesMorale(bool on) { m_definition.usemorale = on; }
    void SetConsumesSupplies(bool on) { m_definition.consumesupplies = on; }
    void SetWater(bool on) { m_definition.waterunit = on; }
    void SetBuildsForCaptor(bool on) { m_build.buildForCaptor = on; }
    void SetBaseUnits(uint32_t count) { m_build.unitCount = count; }
    void SetConstant(Constant which, float value) { m_constants[static_cast<std::size_t>(which)] = value; }
    void SetRanged(float attack) { m_rangedAttack = attack; }
    void SetMissileRange(float range) { m_missileRange = range; }
    void SetMissileDefence(float defence) { m_build.missileDefence = defence; }
    void SetMiniature(const std::string& className, const std::string& typeName) {
        m_definition.miniatureent = {className, typeName};
    }
};

struct TickBrigade : kvworldtest::TestBrigade {
    TickBrigade(RV3App* app, KVBrigadeType* type) : KVWorldObject(app), TestBrigade(app, type, FromType{}) {
        AllocateID(kPlayIdAndMask, kPlayIdOrMask);
    }
    bool IsWaterUnit() const override { return m_brigadeType && m_brigadeType->IsWaterUnit(); }
    // Its own heroics level and its generals'.
    void SetHeroics(int32_t own, int32_t generals) {
        m_condition.heroics = own;
        m_condition.groupSkills[2] = generals;  // heroics
    }
    // The brigade's own placing of spawned units.
    void SpawnUnit(const KVBrigadeType::CompositionEntry& entry, std::vector<UnitEntry*>& out) override {
        KVBrigade::SpawnUnit(entry, out);
    }
    UnitRef CreateUnitEntity(KVEntityUnitType* type) override {
        auto unit = std::make_unique<KVEntityUnit>(GetApp(), nullptr);
        unit->brigade = m_selfRef;
        return GetWorld()->Lists().AddUnit(std::move(unit));
    }

    const BrigadeRef& Self() const { return m_selfRef; }
    std::list<UnitEntry>& Units() { return m_units; }
    void MarkForRemoval() { m_pendingRemoval = true; }
    void SetMorale(float morale) { m_condition.morale = morale; this->SyncFacts(); }
    void SetCrowdingLevel(float level) { m_crowding = level; }
    void SetCaptive(BrigadeCaptiveState state) { m_captiveState = state; this->SyncFacts(); }
    void SetHome(const KVCmdObject::Ref& home) { m_home = home; }
    void SetRebellionTimer(float timer) { m_condition.rebellionTimer = timer; }
    void SetRebelThreshold(float threshold) { m_condition.rebelThreshold = threshold; }
    void SetFlag(uint32_t bit, bool on) { SetFlags(on ? GetFlags() | bit : GetFlags() & ~bit); }
    void SetRadius(float radius) {
        m_radius = radius;
        NotePlaced();
    }
    // Days since the brigade last fought in melee; from then on its melee test answers by it (the
    // test kinds otherwise never fight).
    void SetMeleeTimer(float days) {
        m_combat.meleeTimer = days;
        answersMelee = true;
    }
    bool IsInCombat(float within) const override { return answersMelee && KVBrigade::IsInCombat(within); }
    bool answersMelee = false;
    // Sets out towards the goal.
    void Walk(const RV3Vector& goal) {
        m_goal = goal;
        moving = true;
    }
    void Stand(const RV3Vector& pos, const RV3Vector& dir) {
        m_pos = pos;
        m_dir = dir;
        at = pos;
        facing = dir;
    }
    // Books an attacker's contact on the given day, as the brigade's update does.
    void AddAttacker(KVCmdObject& attacker, float day) {
        KVCmdObject::Ref ref;
        attacker.GetTrackedSelf(ref);
        m_attackers[attacker.GetID()] = TrackedTarget{ref, day};
    }
    // Enters a unit of the game's list among its units, and marks the units cached.
    KVEntityUnit& AddCachedUnit(std::unique_ptr<KVEntityUnit> made, KVEntityUnitType* type = nullptr) {
        const UnitRef ref = GetWorld()->Lists().AddUnit(std::move(made));
        AddUnit(ref, false).type = type;
        SetFlags(GetFlags() | kFlagUnitsCached);
        return *ref.Get();
    }
    int32_t ExecuteCommand(KVEntityCommand* command) override {
        executed.push_back(command ? command->GetCommandType()->GetTypeName() : std::string());
        executedTargets.push_back(command ? command->GetTarget() : KVTarget());
        return 1;
    }
    std::vector<std::string> executed;
    std::vector<KVTarget>    executedTargets;  // what each of them aimed at
};

}  // namespace kvticktest
