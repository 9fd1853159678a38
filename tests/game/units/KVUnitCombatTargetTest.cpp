/*
 * Drives a unit's choice of combat target one tick at a time and checks when it searches, what it
 * picks and when it lets go. Skirmish sets up two hostile brigades; tests put units into them,
 * preset timers, distances or contacts, and then call Tick, which sets the frame age and runs
 * UpdateCombatTarget. The results are read from the unit's combatTarget and from the target's list
 * of attackers, which have to agree. Presetting searchTimer to 1 makes a search due, while a short
 * tick from a low timer keeps the regular search out of the way.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "UnitTypeFixture.h"
#include "../world/WorldPatchTestGrid.h"

using namespace kvunittest;
using namespace kvworldtest;

namespace kvcombattargettest {

// A brigade type of melee 1 that shoots this far.
std::unique_ptr<KVBrigadeType> ShootingType(float range) {
    return BrigadeTypeOf(KVBrigadeType::Subclass::Worker, 1.0f, 0, {},
                         "<constmissiledamageperthrow>1</constmissiledamageperthrow><constmissilerange>" +
                             std::to_string(range) + "</constmissilerange>");
}

// Carts (circles of 0.3, melee range 0.3) of two hostile brigades, factions 1 and 2: the first
// sees the second among its neighbours and is engaged with it, so its units keep looking for
// targets though they touch no one.
struct Skirmish : UnitTypes {
    // Builds factions 0 to 2, of which the brigades use 1 and 2. The loop's order fixes refs:
    // index 0 is the brigade of faction 1 and index 1 that of faction 2, which Own, Enemy and Put
    // rely on.
    Skirmish() {
        EXPECT_EQ(Load(SoldierFile()), "");
        for (int i = 0; i < 3; ++i) {
            factionTypes.push_back(std::make_unique<TestFactionType>("f" + std::to_string(i)));
            grid.game.GetFactionTable().AddFaction(new TestFaction(factionTypes.back().get()));
        }
        for (int32_t faction : {1, 2}) {
            auto* brigade = new TestBrigade(grid.app, brigadeType.get());
            brigade->SetOwnFaction(faction);
            const uint32_t id = 0x40000u + static_cast<uint32_t>(faction);
            // The brigade must be in the world before the next line can look up its reference by
            // ID.
            world.Add(brigade, id);
            refs.push_back(KVEntityUnit::BrigadeRef(world.Ref(id)));
        }
        Own().nearby = {&Enemy()};
        Own().engagedEnemy = &Enemy();
        Enemy().at = RV3Vector(1, 0);
    }
    // The unit list belongs to the base class and would outlast the members here. Clearing it
    // first lets the units go while their brigades and the grid still exist.
    ~Skirmish() { units.Clear(); }
    // The cast holds because the constructor puts nothing but TestBrigades into refs.
    TestBrigade& Own() { return static_cast<TestBrigade&>(*refs[0]); }
    TestBrigade& Enemy() { return static_cast<TestBrigade&>(*refs[1]); }
    // Places a unit by writing its fields directly, without SetBrigade. The faction must be 1 or
    // 2, as it is turned into an index into refs.
    KVEntityUnit& Put(int32_t faction, RV3Vector at, const std::string& type = "cart") {
        KVEntityUnit& unit = Make(type, grid.app);
        unit.brigade = refs[static_cast<size_t>(faction - 1)];
        unit.position = at;
        // Members are the candidates an enemy search can find. They are raw pointers, so a test
        // that erases a unit has to empty this list first.
        if (faction == 2) Enemy().members.push_back(&unit);
        return unit;
    }
    // One tick of the given frame age.
    void Tick(KVEntityUnit& unit, float days) {
        SetFrameAge(unit, days);
        unit.UpdateCombatTarget();
    }

    std::vector<std::unique_ptr<TestFactionType>> factionTypes;  // outlive the game's factions
    PatchGrid                             grid{{0, 0}, {2, 2}};
    // Declared before the world so that it is destroyed after the brigades that point to it.
    std::unique_ptr<KVBrigadeType> brigadeType = kvworldtest::BrigadeTypeOf(KVBrigadeType::Subclass::Worker, 1.0f);
    TestWorld                             world{grid.game};  // the brigades, found by ID
    std::vector<KVEntityUnit::BrigadeRef> refs;
};

}  // namespace kvcombattargettest

using namespace kvcombattargettest;

// Follows one unit through a series of ticks, where each step depends on the timer and target left
// by the one before.
TEST(unit_combat_target, SearchesAtMostEvery015DaysAndADyingTargetMakesTheNextSearchDue) {
    Skirmish field;
    KVEntityUnit& unit = field.Put(1, {0, 0});
    KVEntityUnit& far = field.Put(2, {3, 0});
    field.Tick(unit, 0.1f);
    EXPECT_FALSE(unit.combatTarget.unit.IsValid()) << "no search before 0.15 days";
    // Brings the timer to 0.1 + 0.1 = 0.2, past 0.15, so the search runs and sets the timer back
    // to 0.
    field.Tick(unit, 0.1f);
    ASSERT_EQ(unit.combatTarget.unit.Get(), &far);
    EXPECT_EQ(unit.combatTarget.brigade.Get(), &field.Enemy());
    EXPECT_EQ(unit.combatTarget.searchTimer, 0.0f);
    // The distance is the gap between the circles, not between the centres: 3 - 0.3 - 0.3 = 2.4.
    // The offset checked next is the direction to the target, of length 1.
    EXPECT_NEAR(unit.combatTarget.distance, 2.4f, 1e-5f);
    EXPECT_EQ(unit.combatTarget.offset, RV3Vector(1, 0));
    EXPECT_EQ(far.combatTarget.attackers.size(), 1u);

    // A nearer enemy is not looked for until the next search is due...
    KVEntityUnit& near = field.Put(2, {0, 1});
    field.Tick(unit, 0.1f);
    EXPECT_EQ(unit.combatTarget.unit.Get(), &far);
    field.Tick(unit, 0.1f);
    EXPECT_EQ(unit.combatTarget.unit.Get(), &near) << "0.9 x 3 is above the value 1";
    // Changing target must also take the unit off the old target's list of attackers.
    EXPECT_TRUE(far.combatTarget.attackers.empty());

    // ... but a dying target is dropped at once and the search runs in the same tick.
    near.SetMode(KVUnitMode::Foot, KVUnitAction::Dying);
    // The last search left the timer at 0, so 0.01 days alone would not make one due. The dying
    // unit is still among the enemy's members, yet the search passes it over for the far one.
    field.Tick(unit, 0.01f);
    EXPECT_EQ(unit.combatTarget.unit.Get(), &far);

    // A target whose unit is gone reads as empty and is dropped.
    field.Enemy().members = {};
    field.units.Erase(KVEntityUnit::UnitRef(far.TrackSelf()));
    field.Tick(unit, 0.01f);
    EXPECT_FALSE(unit.combatTarget.unit.IsValid());
    EXPECT_FALSE(unit.combatTarget.brigade.IsValid());
    EXPECT_EQ(unit.combatTarget.distance, 0.0f);
}

TEST(unit_combat_target, ANewTargetMustBeClearlyNearer) {
    // The search's value for a candidate is its squared distance; the current target's plain distance is 10.
    for (const auto& [squared, taken] : {std::pair{9.0f, false}, std::pair{8.9f, true}}) {
        Skirmish field;
        KVEntityUnit& unit = field.Put(1, {0, 0});
        KVEntityUnit& current = field.Put(2, {10, 0});
        unit.SetCombatTarget(&current, &field.Enemy());
        // The gap for centres 10 apart, 10 - 0.6 = 9.4. It stays below the limit of 10 beyond
        // which a target is dropped.
        unit.combatTarget.distance = 9.4f;
        KVEntityUnit& candidate = field.Put(2, {0, std::sqrt(squared)});
        unit.combatTarget.searchTimer = 1.0f;
        field.Tick(unit, 0.01f);
        EXPECT_EQ(unit.combatTarget.unit.Get(), taken ? &candidate : &current) << squared;
    }
}

// Starts each case from the same valid target and changes one circumstance, so a lost target can
// be traced to that change.
TEST(unit_combat_target, DropsAndKeepsOutOfCombat) {
    struct Case {
        const char*                        what;
        std::function<void(Skirmish&, KVEntityUnit& unit, KVEntityUnit& target)> arrange;
        bool                               kept;
    };
    using Captive = KVBrigade::BrigadeCaptiveState;
    // Several cases come in pairs around one condition: a gap of 10 is kept and 10.01 dropped, and
    // a missing engaged enemy costs the target unless another unit pushes.
    const Case cases[] = {
        {"a target in reach stays", [](Skirmish&, KVEntityUnit&, KVEntityUnit&) {}, true},
        {"a routing unit has no target", [](Skirmish&, KVEntityUnit& u, KVEntityUnit&) {
             u.SetMode(KVUnitMode::Routing, KVUnitAction::Idle);
         }, false},
        {"a unit fading in seeks none", [](Skirmish&, KVEntityUnit& u, KVEntityUnit&) { u.fading.fade = 0.9f; }, false},
        {"a target fading out is dropped", [](Skirmish&, KVEntityUnit&, KVEntityUnit& t) { t.fading.fade = 0.5f; }, false},
        {"a hidden target", [](Skirmish&, KVEntityUnit&, KVEntityUnit& t) { t.SetFlags(KVEntityUnit::kFlagHidden); }, false},
        {"a gap above 10", [](Skirmish&, KVEntityUnit& u, KVEntityUnit&) { u.combatTarget.distance = 10.01f; }, false},
        {"a gap of 10", [](Skirmish&, KVEntityUnit& u, KVEntityUnit&) { u.combatTarget.distance = 10.0f; }, true},
        {"an enslaved target", [](Skirmish& f, KVEntityUnit&, KVEntityUnit&) { f.Enemy().SetCaptive(Captive::Slave); }, false},
        {"a surrendered brigade cannot fight", [](Skirmish& f, KVEntityUnit&, KVEntityUnit&) {
             f.Own().SetCaptive(Captive::Surrendered);
         }, false},
        {"a target of an allied faction", [](Skirmish& f, KVEntityUnit&, KVEntityUnit&) {
             f.grid.game.GetFactionRelation(1, 2).status = KVEntityFaction::FactionRelation::Status::Alliance;
         }, false},
        {"out of contact with no enemy engaged", [](Skirmish& f, KVEntityUnit&, KVEntityUnit&) {
             f.Own().engagedEnemy = nullptr;
         }, false},
        {"no enemy engaged but pushed by one", [](Skirmish& f, KVEntityUnit& u, KVEntityUnit&) {
             f.Own().engagedEnemy = nullptr;
             u.pushes.separationStrength = 0.5f;
         }, true},
        {"the engaged enemy beyond 2.5 of its edge", [](Skirmish& f, KVEntityUnit&, KVEntityUnit&) {
             // Moves the brigade from (1, 0) but leaves the target unit where it is, so the drop
             // comes from the brigade's place and not from the unit's own distance.
             f.Enemy().at = RV3Vector(3.6f, 0);
         }, false},
        {"the engaged enemy beyond reach, but the unit swarms", [](Skirmish& f, KVEntityUnit& u, KVEntityUnit&) {
             f.Enemy().at = RV3Vector(3.6f, 0);
             // Same distance as in the case before; the move behaviour is the sole difference and
             // keeps the target.
             u.moveBehaviour = 3;
         }, true},
    };
    for (const Case& c : cases) {
        Skirmish field;
        KVEntityUnit& unit = field.Put(1, {0, 0}, "soldier");  // a soldier can rout
        KVEntityUnit& target = field.Put(2, {1, 0});
        unit.SetCombatTarget(&target, &field.Enemy());
        unit.combatTarget.distance = 0.4f;
        c.arrange(field, unit, target);
        // Done after arranging and before the tick. A drop makes a search due in the same tick,
        // which could otherwise pick the target again and hide the drop.
        field.Enemy().members = {};  // nothing else to find
        field.Tick(unit, 0.01f);
        EXPECT_EQ(unit.combatTarget.unit.Get(), c.kept ? &target : nullptr) << c.what;
        // Checks the other end of the link: a kept target lists one attacker and a dropped one
        // lists none.
        EXPECT_EQ(target.combatTarget.attackers.size(), c.kept ? 1u : 0u) << c.what;
    }
}

// Being struck by a unit that targets it overrides both the search interval and the preference for
// the nearest enemy.
TEST(unit_combat_target, AStrikerTargetingTheUnitIsAnsweredAtOnce) {
    Skirmish field;
    KVEntityUnit& unit = field.Put(1, {0, 0});
    field.Put(2, {0.7f, 0});  // nearer, but not striking
    KVEntityUnit& striker = field.Put(2, {0, 2});
    striker.SetCombatTarget(&unit, &field.Own());
    unit.contact.lastAttacker = striker.TrackSelf();
    unit.contact.timer = 0.01f;
    unit.combatTarget.searchTimer = 0.01f;  // no search due: the answer does not wait for one
    field.Tick(unit, 0.01f);
    EXPECT_EQ(unit.combatTarget.unit.Get(), &striker);
    // The timer has just gone on from 0.01 to 0.02. A search would have set it back to 0, so the
    // answer came without one.
    EXPECT_NEAR(unit.combatTarget.searchTimer, 0.02f, 1e-6f);

    // Once the striker turns elsewhere, the unit is no longer bound to it.
    striker.ClearCombatTarget();
    unit.contact.timer = 0.2f;
    unit.combatTarget.searchTimer = 1.0f;
    field.Tick(unit, 0.01f);
    EXPECT_NE(unit.combatTarget.unit.Get(), &striker);
}

TEST(unit_combat_target, ARangedBrigadeKeepsItsTargetBetweenMeleeAndMissileRange) {
    // Declared outside the loop because the brigade is given a raw pointer to it.
    const auto archers = ShootingType(10.0f);
    struct Case {
        float gap;
        bool  searched;
    };
    // Searches for gaps at most melee range + 0.5 (0.8) or at least the missile range - 0.5 (9.5).
    for (const Case& c : {Case{0.8f, true}, Case{0.81f, false}, Case{5.0f, false}, Case{9.49f, false}, Case{9.5f, true}}) {
        Skirmish field;
        field.Own().SetBrigadeType(archers.get());
        KVEntityUnit& unit = field.Put(1, {0, 0});
        // Adds the two radii of 0.3, so that the gap between the circles is the one under test.
        KVEntityUnit& target = field.Put(2, {c.gap + 0.6f, 0});
        unit.SetCombatTarget(&target, &field.Enemy());
        unit.combatTarget.distance = c.gap;
        unit.combatTarget.searchTimer = 1.0f;
        field.Tick(unit, 0.01f);
        // The timer starts out due in all five cases, so a 0 here means that a search ran. The
        // target stays either way, as it is the sole candidate.
        EXPECT_EQ(unit.combatTarget.searchTimer == 0.0f, c.searched) << c.gap;
        EXPECT_EQ(unit.combatTarget.unit.Get(), &target) << c.gap;
    }
}

TEST(unit_combat_target, TheSearchesFollowTheCommandAndSkipBrigadesNotWorthFighting) {
    {
        // Attacking the engaged enemy in contact: its nearest unit ahead along the brigade's facing.
        TestCommandType attack(KVEntityCommandType::kSwarm, "Swarm");  // outlives the brigade's command
        Skirmish field;
        attack.AddInstance();
        field.Own().SetPendingCommand(static_cast<KVEntityCommand*>(attack.CreateInstance().release()));
        KVEntityUnit& unit = field.Put(1, {0, 0});
        KVEntityUnit& enemy = field.Put(2, {2, 0});
        // Marks the unit as in contact, which together with the swarm command leads to the search
        // of the engaged enemy.
        unit.contact.timer = 0.05f;
        unit.combatTarget.searchTimer = 1.0f;
        field.Tick(unit, 0.01f);
        EXPECT_EQ(unit.combatTarget.unit.Get(), &enemy);
        // Comparing the whole list also demands that the enemy was searched exactly once.
        EXPECT_EQ(field.Enemy().searchFlags, std::vector<int32_t>{-1});
        EXPECT_EQ(field.Enemy().spawnCalls, 1);
    }
    struct Case {
        const char*                         what;
        std::function<void(Skirmish&)>      arrange;
    };
    std::unique_ptr<KVBrigadeType> sheep = kvworldtest::BrigadeTypeOf(KVBrigadeType::Subclass::Sheep, 0.0f);
    // Each entry changes the enemy brigade, or how the player stands to it, and leaves its unit in
    // place and in range.
    const Case skipped[] = {
        {"a dummy", [](Skirmish& f) { f.Enemy().SetDummy(true); }},
        {"a brigade of no units", [](Skirmish& f) { f.Enemy().SetUnitCount(0); }},
        {"a ship", [](Skirmish& f) { f.Enemy().onWater = true; }},
        {"sheep", [sheepType = sheep.get()](Skirmish& f) { f.Enemy().SetBrigadeType(sheepType); }},
        {"the unit's own faction", [](Skirmish& f) { f.Enemy().SetOwnFaction(1); }},
        {"protected from the player", [](Skirmish& f) {
             // Makes the unit's own faction the player's, so that the protection set on the enemy
             // applies to it.
             f.grid.game.GetFactionTable().SetPlayerFactionIndex(1);
             f.Enemy().SetProtected(true);
         }},
    };
    for (const Case& c : skipped) {
        Skirmish field;
        KVEntityUnit& unit = field.Put(1, {0, 0});
        field.Put(2, {2, 0});
        // The enemy's unit stays in members even when the unit count is set to 0, so a search that
        // ignored the condition would still find it.
        c.arrange(field);
        // Makes a search due, so an empty target means the brigade was skipped and not that no
        // search took place.
        unit.combatTarget.searchTimer = 1.0f;
        field.Tick(unit, 0.01f);
        EXPECT_FALSE(unit.combatTarget.unit.IsValid()) << c.what;
    }
}
