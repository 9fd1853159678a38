#pragma once
// A brigade whose record a helper test sets directly, in the brigade list of
// a session of the game (which owns it, so that it has its own tracked
// reference and units may link to it): where it stands and heads, its type's
// movement and definition keys, its skills and its units. What it answers as
// a mover comes from its record, so the brigade's own speed and distance
// rules read what the test set.

#include <array>
#include <memory>

#include "../world/CmdObjectTestKinds.h"
#include "FormationTestSupport.h"
#include "game/commands/KVEntityCommand.h"
#include "game/session/KVGame.h"
#include "game/units/KVEntityUnit.h"

namespace kvhelpertest {

// A type read from its definition, whose keys and constants a test sets.
struct HelperType : testsupport::BrigadeTypeMarkup {
    explicit HelperType(KVBrigadeType::Subclass subclass = KVBrigadeType::Subclass::None)
        : BrigadeTypeMarkup("helpertype") {
        SetSubclass(subclass);
        SetFlag("alwaysswarm", false);
        Set(KVBrigadeType::kMeleeDamagePerDay, 1.0f);
    }
    void Set(Constant which, float value) { SetConstant(which, value); }
};

struct HelperBrigade : kvworldtest::TestBrigade {
    HelperBrigade(RV3App* app, KVBrigadeType* type, uint32_t units)
        : KVWorldObject(app), TestBrigade(app, type, FromType{}) {
        m_unitCount = units;
        this->SyncFacts();
    }

    void GetPosition2D(RV3Vector& out) const override { out = m_pos; }
    void GetMoveTarget(RV3Vector& out) const override { out = m_goal; }
    void GetDirection(RV3Vector& out) const override { out = m_dir; }
    bool IsWaterUnit() const override { return m_brigadeType && m_brigadeType->IsWaterUnit(); }
    void RefitFormation(bool) override {}
    uint32_t GetEffectiveUnitCount() const override { return m_unitCount; }

    void Stand(const RV3Vector& pos, const RV3Vector& dir = RV3Vector(0.0f, 1.0f)) {
        m_pos = pos;
        m_dir = dir;
        at = pos;
    }
    void Aim(const RV3Vector& goal, const RV3Vector& facing = {}) {
        m_goal = goal;
        m_goalFacing = facing;
    }
    void Spread(const RV3Vector& centre, float radius) {
        m_centre = centre;
        m_radius = radius;
        NotePlaced();
    }
    void SetOutOfPlaceForTest(bool on) { m_group.outOfPlace = on; }
    void MarkForRemoval() { m_pendingRemoval = true; }
    void SetSkills(int32_t initiative, int32_t logistics, int32_t heroics, int32_t engineering) {
        m_condition.initiative = initiative;
        m_condition.logistics = logistics;
        m_condition.heroics = heroics;
        m_condition.engineering = engineering;
    }
    void SetGeneralSkills(const std::array<int32_t, kSkillCount>& skills) { m_condition.groupSkills = skills; }
    void SetCamp(float level) { m_orders.campProgress = level; }
    void SetPending(std::unique_ptr<KVEntityCommand> command) { SetPendingCommand(command.release()); }
    void SetHomeLink(const KVCmdObject::Ref& home) { m_home = home; }
    void SetHomePath(const KVCmdObject::Ref& step, float cost) {
        m_homeRoute.assign(1, step);
        m_homeRouteLength = cost;
    }
    const std::list<KVCmdObject::Ref>& HomePath() const { return m_homeRoute; }
    float HomePathCost() const { return m_homeRouteLength; }
    const BrigadeRef& Self() const { return m_selfRef; }
    std::list<UnitEntry>& Units() { return m_units; }
    void SetCollisionSystemForTest(const RV3PtrListIterTypes::tracked_iterator<KVCollisionSystem>& system) {
        m_collisionSystem = system;
    }
    // A unit of the game's list at the point, one of this brigade's units; the units count as cached.
    KVEntityUnit& AddUnitAt(const RV3Vector& point) {
        const UnitRef ref = GetWorld()->Lists().AddUnit(std::make_unique<KVEntityUnit>(GetApp(), nullptr));
        m_units.push_back({nullptr, ref});
        SetFlags(GetFlags() | kFlagUnitsCached);
        ref->position = point;
        ref->brigade = m_selfRef;
        return *ref.Get();
    }
};

// Brigades of the game's list with the IDs given, each a commandable object the game finds.
class HelperWorld {
public:
    explicit HelperWorld(KVGame& game) : m_game(game) {}
    HelperBrigade& Add(uint32_t id, KVBrigadeType& type, uint32_t units = 10) {
        auto* brigade = new HelperBrigade(m_game.GetApp(), &type, units);
        brigade->SetID(id);
        m_game.RegisterCmdObject(brigade->GetListRef());
        return *brigade;
    }
    KVCmdObject::Ref Ref(const KVBrigade& brigade) const { return brigade.GetListRef(); }
    // Destroys every brigade of the game's list.
    void Clear() { m_game.GetBrigades().Clear(); }

private:
    KVGame& m_game;
};

}  // namespace kvhelpertest
