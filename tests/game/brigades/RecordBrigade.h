#pragma once
// A brigade of the game's list that answers with the record's own operations wherever they are
// built, and plainly (nothing, none, 0) where the brigade's update is still to come; a test sets the
// record's fields through it. Its type is a test type whose definition and constants the test sets.

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "../world/CmdObjectTestKinds.h"
#include "OrderAnswers.h"
#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/nav/KVPathSearch.h"
#include "game/units/KVEntityUnit.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldLists.h"
#include "rv3/2d/RV3StaticPoly.h"
#include "rv3/core/RV3Language.h"

namespace kvbrigadetest {

// The square of the half size about a point: the footprint test brigades give their formations.
inline std::unique_ptr<RV3StaticPoly> SquareAbout(const RV3Vector& centre, float half) {
    auto polygon = std::make_unique<RV3StaticPoly>();
    polygon->AddPoint(RV3Vector(centre.x - half, centre.y - half));
    polygon->AddPoint(RV3Vector(centre.x + half, centre.y - half));
    polygon->AddPoint(RV3Vector(centre.x + half, centre.y + half));
    polygon->AddPoint(RV3Vector(centre.x - half, centre.y + half));
    return polygon;
}

// A type read from its definition, whose keys and constants a test sets; its formation types are
// the shelf's it is read through. It has no name and earns no experience unless a test says so.
struct RecordType : testsupport::BrigadeTypeMarkup {
    RecordType(Subclass subclass, float melee, testsupport::TypeShelf* shelf = nullptr)
        : BrigadeTypeMarkup("", shelf) {
        SetSubclass(subclass);
        SetFlag("alwaysswarm", false);
        SetFlag("earnxp", false);
        SetConstant(KVBrigadeType::kMeleeDamagePerDay, melee);
    }
    // The ranged attack is the missiles' damage.
    void SetRangedAttack(float attack) { SetConstant(KVBrigadeType::kMissileDamagePerThrow, attack); }
    void SetEarnsExperience(bool on) { SetFlag("earnxp", on); }
    // The article by its index in the game's table, named as a definition names it.
    void SetArticle(uint32_t article) { SetDefinitionKey("article", GetLanguage(kLanguageKV).GetName(article)); }
    void SetCapturable(bool capturable) { SetFlag("capturable", capturable); }
};

// Brigade and command types outlive the brigades made of them: a fixture derives from the pool
// before its world. Its types find their formation types on its shelf.
struct RecordTypes {
    RecordType& NewType(KVBrigadeType::Subclass subclass, float melee) {
        return types.emplace_back(subclass, melee, &shelf);
    }
    testsupport::TypeShelf shelf;
    std::list<RecordType>  types;
    std::vector<std::unique_ptr<kvworldtest::TestCommandType>> commandTypes;
};

struct RecordBrigade : kvworldtest::TestKind<OrderAnswers<KVBrigade>> {
    RecordBrigade(RV3App* app, KVBrigadeType* type) : KVWorldObject(app), TestKind<OrderAnswers<KVBrigade>>(app, type) {}

    float GetFootprintRadius() const override { return m_radius; }
    float GetMoveSpeed() const override { return 0.0f; }
    bool CanMove() const override { return true; }
    bool RequiresPathSearch(float) const override { return false; }
    // A path search it waits for, as the path finder hands it one.
    void QueueSearch(KVPathSearch& search) {
        search.AddReference();
        m_pendingSearches.push_back(&search);
    }
    void AddDynamicPressurePlate(KVPressurePlateDynamic*) override {}
    void RefitFormation(bool) override {}
    void SetFormationType(FormationKind) override {}
    void SpawnUnit(const KVBrigadeType::CompositionEntry&, std::vector<UnitEntry*>&) override {}
    UnitRef CreateUnitEntity(KVEntityUnitType*) override { return {}; }
    void PlaceUnits() override {
        ++placements;
        KVBrigade::PlaceUnits();
    }
    void CreateCollisionSystem() override {}
    void OnUnitDeath(KVEntityUnit&) override {}
    void OnDefeated(int32_t, const KVCmdObject::Ref&) override {}
    KVCollisionSystem* GetCollisionSystem() const override { return nullptr; }
    // Forward along the facing, lateral to its left side (-y, x).
    RV3Vector GetFormationOffset(int32_t, int32_t, float forward, float lateral) const override {
        return RV3Vector(m_pos.x + forward * m_dir.x - lateral * m_dir.y, m_pos.y + forward * m_dir.y + lateral * m_dir.x);
    }
    RV3Vector GetFormationDirection(int32_t, const RV3Vector&) const override { return m_dir; }
    KVBrigade* GetEngagedEnemy() const override { return nullptr; }
    void GetNearbyBrigades(std::vector<KVBrigade*>&) const override {}
    using KVBrigade::SpawnUnits;
    void SpawnUnits() override {}
    KVEntityUnit* FindClosestUnit(const RV3Vector&, const RV3Vector&, float*, int32_t) override { return nullptr; }
    KVEntityUnit* FindClosestEnemyToLine(const RV3Vector&, const RV3Vector&, float*) override { return nullptr; }
    bool IsGroupSieging() const override { return false; }
    bool HasCombatStance() const override { return false; }
    float GetCarriedTroopStrength() const override { return 0.0f; }
    bool HasLineFight() const override { return false; }
    float GetFlankingValue() const override { return flanking; }
    float GetThreat() const override { return threat; }

    // The record's fields as the brigade's update would set them.
    void SetUnitCount(uint32_t count) { m_unitCount = count; this->SyncFacts(); }
    void SetCaptive(BrigadeCaptiveState state) { m_captiveState = state; this->SyncFacts(); }
    void SetLevel(int32_t level, float xp) {
        m_condition.level = level;
        m_condition.xp = xp;
    }
    void PlaceAt(const RV3Vector& at) {
        m_pos = m_centre = at;
        NotePlaced();
    }
    void SetRadius(float radius) {
        m_radius = radius;
        NotePlaced();
    }
    void SetFacingDirect(const RV3Vector& facing) { m_dir = facing; }
    void SetTimers(float melee, float brigadeHit, float otherHit) {
        m_combat.meleeTimer = melee;
        m_combat.brigadeHitTimer = brigadeHit;
        m_combat.otherHitTimer = otherHit;
    }
    void SetSprint(bool running, float stamina) {
        m_running = running;
        m_stamina = stamina;
    }
    void SetMorale(float morale) { m_condition.morale = morale; this->SyncFacts(); }
    void SetArrived(bool arrived) { m_group.arrived = arrived; }
    void SetWorldPatch(KVWorldPatch* patch) { m_worldPatch = patch; }
    void SetPendingRemovalFlag(bool pending) { m_pendingRemoval = pending; }
    void SetCamped(bool camped) { m_orders.camped = camped; }
    void SetFlankPenalty(float penalty) { m_flankPenalty = penalty; }
    void SetCachedDay(float day) { m_cachedDay = day; }
    void SetCargoFor(int32_t store, float amount) { AddCargo(store, amount - GetCargo(store)); }
    void SetSkills(int32_t points, int32_t level) {
        m_condition.skillpoints = points;
        m_condition.initiative = m_condition.logistics = m_condition.heroics = m_condition.engineering = level;
    }
    void SetSkillLevels(int32_t initiative, int32_t logistics, int32_t heroics, int32_t engineering) {
        m_condition.initiative = initiative;
        m_condition.logistics = logistics;
        m_condition.heroics = heroics;
        m_condition.engineering = engineering;
    }
    void SetHome(const KVCmdObject::Ref& home) { m_home = home; }
    void AddContact(const KVCmdObject::Ref& other, float day) { m_attackers[other->GetID()] = {other, day}; }
    KVCmdObject::Ref Ref() const { return KVCmdObject::Ref(m_selfRef); }
    void SetLastSeen(float day) { m_lastSeenDay = day; }
    void SetFlagBits(uint32_t bits) { SetFlags(GetFlags() | bits); }
    void SetDummyFlag(bool dummy) { m_dummy = dummy; this->SyncFacts(); }
    void SetCustomName(int32_t text) { m_name = text; }
    void SetFollowsLeader(bool follows) { m_group.targetFollowsLeader = follows; }
    void SetGoal(const RV3Vector& goal) { m_goal = goal; }
    void SetCampProgress(float value) { m_orders.campProgress = value; }
    void AddUnitType(KVEntityUnitType* type) {
        m_units.push_back({type, {}});
        ++m_unitCount;
    }
    std::list<UnitEntry>& Units() { return m_units; }
    void SetCachedFlag() { SetFlags(GetFlags() | kFlagUnitsCached); }
    void SetMiniature(std::unique_ptr<RV3EntityBase> miniature) { m_miniature = std::move(miniature); }
    const BrigadeRef& Self() const { return m_selfRef; }
    void SetPathHome(const KVCmdObject::Ref& step) { m_homeRoute = {step}; }
    // A unit entity of the game's list that belongs to the brigade, with the health given.
    KVEntityUnit& AddUnitEntity(float health) {
        auto unit = std::make_unique<KVEntityUnit>(GetApp(), nullptr);
        unit->brigade = m_selfRef;
        unit->health = health;
        KVEntityUnit* made = unit.get();
        m_units.push_back({nullptr, GetWorld()->Lists().AddUnit(std::move(unit))});
        m_unitCount = static_cast<uint32_t>(m_units.size());
        this->SyncFacts();
        SetFlags(GetFlags() | kFlagUnitsCached);
        return *made;
    }
    void BindTo(const RecordBrigade& other) { m_orders.boundBrigade = other.m_selfRef; }
    void SetRegionForTest(KVPathRegion* region) { m_region = region; }
    void ExitThrough(const KVCmdObject::Ref& container) {
        m_orders.containerExit = std::make_unique<ContainerExit>();
        m_orders.containerExit->container = container;
    }

    int   placements = 0;
    float flanking = 0.0f;
    float threat = 0.0f;
};

}  // namespace kvbrigadetest
