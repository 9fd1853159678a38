#pragma once
// What a test brigade answers its units: each query reads a field the test sets. The formation
// slots map to the brigade's position plus forward along its facing and lateral to its right;
// kind 1 (the frame at the target) adds targetShift. What the brigade keeps itself (its
// protection from the player, its spread kind, the speed it is held to, its last charge tag,
// whether it has arrived and where it is going) it answers itself: tests set it through the
// brigade's own setters and SetArrived.

#include <cmath>
#include <iterator>
#include <optional>
#include <vector>

#include "game/brigades/KVBrigade.h"
#include "game/units/KVEntityUnit.h"
#include "game/units/KVUnitAction.h"
#include "platform/CrtRand.h"
#include "rv3/core/RV3Vector.h"

class KVCollisionSystem;

template <class Base>
struct BrigadeUnitAnswers : Base {
    template <class... Args>
    explicit BrigadeUnitAnswers(RV3App* app, Args... args) : KVWorldObject(app), Base(app, args...) {}

    KVCollisionSystem* GetCollisionSystem() const override { return collisionSystem; }
    RV3Vector GetFormationOffset(int32_t kind, int32_t, float forward, float lateral) const override {
        const RV3Vector at = this->GetPosition();
        const RV3Vector side(-facing.y, facing.x);
        const RV3Vector shift = kind == 1 ? targetShift : RV3Vector();
        return RV3Vector(at.x + shift.x + forward * facing.x + lateral * side.x,
                         at.y + shift.y + forward * facing.y + lateral * side.y);
    }
    RV3Vector GetFormationDirection(int32_t, const RV3Vector&) const override { return facing; }
    // A test may set the distance; else the brigade measures its path.
    float GetRemainingPathDistance() const override {
        return remainingPath ? *remainingPath : Base::GetRemainingPathDistance();
    }
    void GetDirection(RV3Vector& out) const override { out = facing; }
    bool IsTargetMoving() const override { return targetMoving; }

    KVBrigade* GetEngagedEnemy() const override { return engagedEnemy; }
    void GetNearbyBrigades(std::vector<KVBrigade*>& out) const override { out = nearby; }
    using Base::SpawnUnits;
    void SpawnUnits() override { ++spawnCalls; }
    // The nearest of the members by squared distance; flag 1 leaves out dying, dead and killed ones
    // (health below -50), as the brigade's own search does.
    KVEntityUnit* FindClosestUnit(const RV3Vector& point, const RV3Vector&, float* distanceSquared,
                                  int32_t flags) override {
        searchFlags.push_back(flags);
        KVEntityUnit* found = nullptr;
        float         best = 9e20f;
        for (KVEntityUnit* unit : members) {
            if ((flags & 1) != 0 && (IsDyingMember(*unit) || unit->health < -50.0f)) continue;
            const float d = point.DistanceSquared(unit->position);
            if (d < best) {
                best = d;
                found = unit;
            }
        }
        if (found && distanceSquared) *distanceSquared = best;
        return found;
    }
    KVEntityUnit* FindClosestEnemyToLine(const RV3Vector& point, const RV3Vector& direction, float* distance) override {
        float         squared = 0.0f;
        KVEntityUnit* found = FindClosestUnit(point, direction, &squared, 1);
        searchFlags.back() = -1;
        if (found && distance) *distance = std::sqrt(squared);
        return found;
    }
    static bool IsDyingMember(const KVEntityUnit& unit) {
        for (const KVUnitAction* action : {unit.currentAction, unit.nextAction})
            if (action && (action->type == KVUnitAction::Dying || action->type == KVUnitAction::Dead)) return true;
        return false;
    }

    bool IsCamping() const override { return camping; }
    bool IsGroupSieging() const override { return groupSieging; }
    bool IsMoving() const override { return moving; }
    bool HasAttackCommand() const override { return attackCommand; }
    bool HasCombatStance() const override { return combatStance; }
    bool HasLineFight() const override { return lineFight; }
    float GetFlankingValue() const override { return flanking; }
    float GetCrowding() const override { return crowding; }
    float GetRegionPenalty() const override { return regionPenalty; }
    float GetThreat() const override { return threat; }
    using Base::GetUnits;
    void GetUnits(std::vector<KVEntityUnit*>& out) const override { out = members; }
    bool IsHeldByAlly() const override { return alliedControl; }

    void SetUnitCount(uint32_t count) { this->m_unitCount = count; this->SyncFacts(); }
    // A brigade with a way home counts as supplied; the way itself does not matter here.
    void SetSupplied(const KVCmdObject::Ref& step) {
        this->m_homeRoute.clear();
        if (step.IsValid()) this->m_homeRoute.push_back(step);
    }
    void SetBrigadeType(KVBrigadeType* type) { this->m_brigadeType = type; this->SyncFacts(); }
    // Whether it stands at its goal, as its group's layout records it.
    void SetArrived(bool arrived) { this->m_group.arrived = arrived; }
    void SetSpeeds(float walk, float run, bool running) {
        this->m_walkSpeed = walk;
        this->m_runSpeed = run;
        this->m_running = running;
    }
    // Sprinting, as a sprint order leaves it; the speeds stay as they are.
    void SetRunning(bool running) { this->m_running = running; }

    KVCollisionSystem* collisionSystem  = nullptr;
    RV3Vector          facing{0.0f, 1.0f};
    RV3Vector          targetShift;
    std::optional<float> remainingPath;
    bool               targetMoving = false;
    KVBrigade*         engagedEnemy = nullptr;
    std::vector<KVBrigade*>    nearby;
    std::vector<KVEntityUnit*> members;       // what the nearest-unit searches look through
    std::vector<int32_t>       searchFlags;   // of each search, -1 for the line search
    int                        spawnCalls = 0;
    bool                       attackCommand = false;
    bool                       camping = false;
    bool                       groupSieging = false;
    bool                       moving = false;
    bool                       combatStance = false;
    bool                       lineFight = true;
    float                      flanking = 0.0f;
    float                      crowding = 0.0f;
    float                      regionPenalty = 0.0f;
    float                      threat = 0.0f;
    struct DamageCredit {
        KVBrigade* attacker;
        float      amount;
        float      day;
    };
    std::vector<DamageCredit>  damageCredits;
    bool                       alliedControl = false;
    // The brigade's own list, which tests fill where the map has no regions to find.
    std::vector<KVPathRegion*>& nearbyRegions = this->m_nearbyRegions;
};
