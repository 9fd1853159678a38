/*
 * Checks the damage done by crushing, ramming and missiles against figures worked out in tables.
 * The fixture builds a small world with two hostile fleets; its Ship method makes a hull, ties it
 * to a fleet and puts it in a map cell where the contact calls can find it. A test sets flags,
 * strengths, speeds or frame age first, then makes one call on the attacker and reads health,
 * contact timers and what the test doubles recorded. Table rows get a new fixture each, so damage
 * never carries over between them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "UnitTypeFixture.h"
#include "../world/WorldPatchTestGrid.h"
#include "game/world/KVLogisticCurve.h"

using namespace kvunittest;
using namespace kvworldtest;

namespace {

// A brigade type (of ships) with the values missiles and contact read; a move style of 0 is on foot.
std::unique_ptr<KVBrigadeType> ArmedType(float hitPoints, float meleePerDay, float missileDamage, float missileDefence,
                                         float missileRange, int32_t moveStyle = 0) {
    // Indexed by moveStyle, which must be 0 to 4. Entry 0 only keeps the other numbers in place,
    // since style 0 writes no movestyle element.
    static const char* const styles[] = {"", "vehicle", "ship", "phalangite", "cavalry"};
    return kvworldtest::BrigadeTypeOf(
        KVBrigadeType::Subclass::Trireme, meleePerDay, 0,
        moveStyle == 0 ? std::string() : std::string("<movestyle>") + styles[moveStyle] + "</movestyle>",
        "<consthitpoints>" + std::to_string(hitPoints) + "</consthitpoints><constmissiledamageperthrow>" +
            std::to_string(missileDamage) + "</constmissiledamageperthrow><constmissiledefence>" +
            std::to_string(missileDefence) + "</constmissiledefence><constmissilerange>" +
            std::to_string(missileRange) + "</constmissilerange>");
}

struct NavyFaction : TestFaction {
    NavyFaction(KVEntityFactionType* type, float damageFactor) : TestFaction(type) { m_damageFactor = damageFactor; }
};

// Two fleets on the patches (1, 1) to (2, 2): brigade 1 of the player's faction 1 (damage factor
// 0.2) and brigade 2 of faction 2 (factor 0), ships of 100 hit points dealing 10 a day. The
// soldier's combat shape serves as the hull: a capsule 0.6 long of radius 0.2, 0.1 ahead.
struct Harbour : UnitTypes {
    Harbour() {
        EXPECT_EQ(Load(SoldierFile()), "");
        for (const char* name : {"neutral", "athens", "sparta"}) {
            factionTypes.push_back(std::make_unique<TestFactionType>(name));
            // The type has already been pushed, so a size of 2 means the second name, athens,
            // which becomes faction 1 with factor 0.2.
            grid.game.GetFactionTable().AddFaction(
                new NavyFaction(factionTypes.back().get(), factionTypes.size() == 2 ? 0.2f : 0.0f));
        }
        grid.game.GetFactionTable().SetPlayerFactionIndex(1);
        for (int32_t faction : {1, 2}) {
            auto* fleet = new TestBrigade(grid.app, type.get());
            fleet->SetOwnFaction(faction);
            fleet->onWater = true;
            fleet->SetID(0x60000u + static_cast<uint32_t>(faction));
            fleets.push_back(fleet);
            refs.push_back(KVEntityUnit::BrigadeRef(brigadeList.PushBack(fleet)));
        }
        grid.game.SetGameScene(&scene);
    }
    // The scene is destroyed before the grid that holds the game, so the game's pointer to it is
    // cleared first. The units belong to the base class and would outlive the grid, so they are
    // released while their cells and brigades still exist.
    ~Harbour() {
        grid.game.SetGameScene(nullptr);
        units.Clear();
    }
    // A ship of a fleet at a point of cell (7, 7) of patch (1, 1), facing along the direction.
    KVEntityUnit& Ship(int32_t fleet, RV3Vector at, RV3Vector facing, float speed = 0.0f) {
        KVEntityUnit& unit = Make("soldier", grid.app);
        unit.position = RV3Vector(kPatchSide + 5.0f + at.x, kPatchSide + 5.0f + at.y);
        unit.direction = facing;
        unit.health = 100.0f;
        unit.SetCurrentSpeed(speed);
        unit.brigade = refs[static_cast<size_t>(fleet - 1)];
        // Ships share this one cell whatever their offset, so a search by cell finds them all and
        // only position, heading, fleet and flags decide who is hit.
        grid.At(1, 1).AddUnitToCell(7 * 16 + 7, &unit);
        return unit;
    }

    std::vector<std::unique_ptr<TestFactionType>> factionTypes;  // outlive the game's factions
    PatchGrid                             grid{{1, 1}, {2, 2}};
    std::unique_ptr<KVBrigadeType>        type = ArmedType(100.0f, 10.0f, 0.0f, 0.0f, 0.0f);
    TestGameScene                         scene;
    RV3PtrList<KVBrigade>                 brigadeList;
    std::vector<TestBrigade*>                   fleets;
    std::vector<KVEntityUnit::BrigadeRef> refs;
};

}  // namespace

TEST(unit_contact_damage, CrushingWearsTouchingEnemyShipsDownByStrength) {
    struct Case {
        const char* what;
        float       ownStrength, theirStrength;
        uint32_t    theirFlags;
        float       lost;  // by the struck ship in one day
    };
    // Three quarters of the daily 10 are cut by the attacker's faction factor and one quarter is
    // left whole: 10 * (0.8 * 0.75 + 0.25) = 8.5.
    const float base = 10.0f * ((1.0f - 0.2f) * 0.75f + 0.25f);
    const float e = std::numbers::e_v<float>;
    // A strength of e * 20 - 20, about 34.4, against 0 makes (own + 20) / (their + 20) equal to e,
    // and the row expects three times the base, 25.5. At 0 against 30 that ratio is below 1, yet
    // the loss stays at the base and does not drop.
    const Case cases[] = {
        {"equal strength", 5.0f, 5.0f, 0, base},
        {"e times as strong", e * 20.0f - 20.0f, 0.0f, 0, 3.0f * base},
        {"weaker", 0.0f, 30.0f, 0, base},
        {"against an invulnerable fleet", 5.0f, 5.0f, KVBrigade::kFlagInvulnerable, 0.0f},
        {"against a fleet taking half damage", 5.0f, 5.0f, KVBrigade::kFlagHalfDamage, 0.5f * base},
    };
    for (const Case& c : cases) {
        Harbour harbour;
        harbour.fleets[0]->carriedStrength = c.ownStrength;
        harbour.fleets[1]->carriedStrength = c.theirStrength;
        harbour.fleets[1]->SetFlags(c.theirFlags);
        KVEntityUnit& ship = harbour.Ship(1, {0, 0}, {1, 0});
        // A hull reaches 0.6 ahead of its position (0.1 + 0.3 + 0.2), so two bows 0.9 apart
        // overlap by 0.3. The next ship lies 1.0 to the side, beyond the two radii of 0.2. The
        // friendly one, 0.3 to the side, does overlap and is spared only for its faction.
        KVEntityUnit& struck = harbour.Ship(2, {0.9f, 0}, {-1, 0});
        KVEntityUnit& apart = harbour.Ship(2, {0, 1.0f}, {1, 0});
        KVEntityUnit& friendly = harbour.Ship(1, {0.2f, -0.3f}, {1, 0});
        ship.contact.timer = struck.contact.timer = 3.0f;
        // Crushing is spread over time; an age of one day makes the loss equal the daily figure in
        // the table.
        SetFrameAge(ship, 1.0f);
        ship.ApplyCrushDamage();
        EXPECT_NEAR(struck.health, 100.0f - c.lost, 1e-3f) << c.what;
        EXPECT_FLOAT_EQ(apart.health, 100.0f) << c.what;
        EXPECT_FLOAT_EQ(friendly.health, 100.0f) << c.what;
        EXPECT_FLOAT_EQ(ship.contact.timer, 0.0f) << c.what;
        EXPECT_FLOAT_EQ(struck.contact.timer, 0.0f) << c.what;
        ASSERT_EQ(harbour.fleets[0]->attacked.size(), 1u) << c.what;
        EXPECT_EQ(harbour.fleets[0]->attacked[0].first, harbour.fleets[1]) << c.what;
    }
    {
        // The group head's attack order on the struck fleet learns that its ships have met.
        TestCommandType attack(KVEntityCommandType::kAttack, "Attack");
        Harbour harbour;
        attack.AddInstance();
        auto* order = new KVEntityCommand(&attack);
        order->SetTarget(KVTarget(KVCmdObject::Ref(harbour.refs[1])));
        harbour.fleets[0]->SetPendingCommand(order);
        KVEntityUnit& ship = harbour.Ship(1, {0, 0}, {1, 0});
        harbour.Ship(2, {0.9f, 0}, {-1, 0});
        SetFrameAge(ship, 0.1f);
        ship.ApplyCrushDamage();
        EXPECT_TRUE(order->HasVariable(KVEntityCommandType::kEngagedEnemy));
        harbour.fleets[0]->SetPendingCommand(nullptr);
    }
    // A ship ashore is no candidate.
    Harbour harbour;
    KVEntityUnit& ship = harbour.Ship(1, {0, 0}, {1, 0});
    KVEntityUnit& struck = harbour.Ship(2, {0.9f, 0}, {-1, 0});
    // The hulls still overlap; the struck fleet's water flag alone rules out both crushing and
    // ramming.
    harbour.fleets[1]->onWater = false;
    SetFrameAge(ship, 1.0f);
    ship.ApplyCrushDamage();
    EXPECT_FLOAT_EQ(struck.health, 100.0f);
    EXPECT_FALSE(ship.ApplyRamDamage());
}

// A ram's damage adds a speed part and an angle part, with neither time nor faction factor in the
// expected figures. The return value reports that a ship was touched, even when the damage is 0.
TEST(unit_contact_damage, ARamStrikesByClosingSpeedAndAngle) {
    const float k = 100.0f / 1.75f;
    const float side = LogisticCurve(0.0f, 1.0f, 0.0f);
    struct Case {
        const char* what;
        RV3Vector   at, facing;  // of the struck ship, the rammer at the origin facing east
        float       speed, theirSpeed;
        uint32_t    theirFlags;
        float       damage;
    };
    // The speed that counts is the closing speed: 30 against a ship leaving at 20 with 0.5 of its
    // heading along the ram's course gives 30 - 10 = 20. An impact of 15, midway between 0 and 30,
    // costs half of k, about 28.6. The speed 0.0001 is used because a ship at rest does not
    // strike. Side by side, the hulls are 0.38 apart, within the 0.4 of both radii, so they touch
    // without loss.
    const Case cases[] = {
        {"head on at impact 0", {0.9f, 0}, {-1, 0}, 0.0001f, 0.0f, 0, k * LogisticCurve(30, 0, 0.0001f)},
        {"head on at impact 15", {0.9f, 0}, {-1, 0}, 15.0f, 0.0f, 0, k * 0.5f},
        {"head on at impact 30", {0.9f, 0}, {-1, 0}, 30.0f, 0.0f, 0, k * LogisticCurve(30, 0, 30)},
        {"into the middle of a side at 30", {0.45f, 0}, {0, 1}, 30.0f, 0.0f, 0, k * (LogisticCurve(30, 0, 30) + side)},
        {"into a side moving away", {0.45f, 0}, {0.5f, 0.8660254f}, 30.0f, 20.0f, 0, k * (LogisticCurve(30, 0, 20) + side)},
        {"side by side, same way", {0.2f, 0.38f}, {1, 0}, 30.0f, 0.0f, 0, 0.0f},
        {"head on against an invulnerable fleet", {0.9f, 0}, {-1, 0}, 30.0f, 0.0f, KVBrigade::kFlagInvulnerable, 0.0f},
        {"head on against half damage", {0.9f, 0}, {-1, 0}, 30.0f, 0.0f, KVBrigade::kFlagHalfDamage,
         0.5f * k * LogisticCurve(30, 0, 30)},
    };
    for (const Case& c : cases) {
        Harbour harbour;
        harbour.fleets[1]->SetFlags(c.theirFlags);
        // A nonzero draw state puts the fleet in view, so whether a tag appears depends on the
        // damage alone.
        harbour.fleets[1]->SetDrawState(2);
        KVEntityUnit& ram = harbour.Ship(1, {0, 0}, {1, 0}, c.speed);
        KVEntityUnit& struck = harbour.Ship(2, c.at, c.facing, c.theirSpeed);
        ram.contact.timer = struck.contact.timer = 3.0f;
        EXPECT_TRUE(ram.ApplyRamDamage()) << c.what;
        EXPECT_NEAR(100.0f - struck.health, c.damage, 1e-3f) << c.what;
        EXPECT_FLOAT_EQ(ram.contact.timer, 0.0f) << c.what;
        EXPECT_FLOAT_EQ(struck.contact.timer, 0.0f) << c.what;
        EXPECT_EQ(harbour.scene.floatingTags.size(), c.damage > 0.0f ? 1u : 0u) << c.what;
        ASSERT_EQ(harbour.sounds.played.size(), 1u) << c.what;
        EXPECT_EQ(harbour.sounds.played[0].sound, 34) << c.what;
        EXPECT_EQ(harbour.sounds.played[0].group, harbour.sounds.Group("trireme_impact")) << c.what;
    }
}

TEST(unit_contact_damage, ARamRecoilsTheStruckShipAndShowsTheDamageOnlyInView) {
    Harbour harbour;
    KVEntityUnit& ram = harbour.Ship(1, {0, 0}, {1, 0}, 30.0f);
    KVEntityUnit& struck = harbour.Ship(2, {0.45f, 0}, {0, 1});
    harbour.fleets[1]->SetDrawState(0);
    ASSERT_TRUE(ram.ApplyRamDamage());
    EXPECT_NEAR(struck.lean.recoilTarget, -std::numbers::pi_v<float> / 4.0f * LogisticCurve(0, 1, 0), 1e-6f);
    EXPECT_TRUE(harbour.scene.floatingTags.empty());
    const float recoil = struck.lean.recoilTarget;
    ASSERT_TRUE(ram.ApplyRamDamage());
    EXPECT_FLOAT_EQ(struck.lean.recoilTarget, recoil);  // a recoil under way is kept
    harbour.fleets[1]->SetDrawState(1);
    ASSERT_TRUE(ram.ApplyRamDamage());
    ASSERT_EQ(harbour.scene.floatingTags.size(), 1u);
    // Map y becomes drawing x and map x becomes drawing z. The struck ship's two map coordinates
    // differ by 0.45, so mixing up the axes would fail here.
    const RV3Vector3D& at = harbour.scene.floatingTags[0].second;
    EXPECT_FLOAT_EQ(at.x, struck.position.y);
    EXPECT_FLOAT_EQ(at.y, 2.0f);
    EXPECT_FLOAT_EQ(at.z, struck.position.x);

    // At rest a touching ship only resets the timers.
    ram.SetCurrentSpeed(0.0f);
    const float health = struck.health;
    ram.contact.timer = 1.0f;
    EXPECT_TRUE(ram.ApplyRamDamage());
    EXPECT_FLOAT_EQ(struck.health, health);
    EXPECT_FLOAT_EQ(ram.contact.timer, 0.0f);
}

TEST(unit_missile_damage, DefenceCoverAndTheHalfDamageFlagCutAMissilesDamage) {
    struct Case {
        const char* what;
        float       defence;
        int32_t     style;
        float       speed;
        bool        cover, halfFlag;
        float       damage;
    };
    // Defence is the share of the 8 held off, so 0.25 leaves 6. A charge doubles it: 0.25 leaves
    // 4, while 0.75 would become 1.5 but is held at 1 and leaves 0. Cover and the half-damage flag
    // each halve the remainder, so together they turn 6 into 1.5.
    const Case cases[] = {
        {"no defence", 0.0f, 0, 0.0f, false, false, 8.0f},
        {"a quarter held off", 0.25f, 0, 0.0f, false, false, 6.0f},
        {"cavalry at a walk", 0.25f, 4, 1.0f, false, false, 6.0f},
        {"charging cavalry doubles it", 0.25f, 4, 1.5f, false, false, 4.0f},
        {"doubled, at most all of it", 0.75f, 4, 2.0f, false, false, 0.0f},
        {"under cover", 0.25f, 0, 0.0f, true, false, 3.0f},
        {"under cover with the half-damage flag", 0.25f, 0, 0.0f, true, true, 1.5f},
        {"the half-damage flag alone", 0.0f, 0, 0.0f, false, true, 4.0f},
    };
    TestBuffType cover(KVEntityUnit::kBuffMissileCover, 0.0f);
    for (const Case& c : cases) {
        Harbour harbour;
        const auto archers = ArmedType(10.0f, 0.0f, 8.0f, 0.0f, 12.0f);
        const auto targets = ArmedType(10.0f, 0.0f, 0.0f, c.defence, 0.0f, c.style);
        harbour.fleets[0]->SetBrigadeType(archers.get());
        harbour.fleets[1]->SetBrigadeType(targets.get());
        // The charge is read from the brigade's speed; the target unit itself is made with speed
        // 0.
        harbour.fleets[1]->SetCurrentSpeed(c.speed);
        if (c.cover) harbour.fleets[1]->AddBuff(KVEntityUnit::kBuffMissileCover, 1.0f, -1.0f);
        KVEntityUnit& archer = harbour.Ship(1, {0, 0}, {1, 0});
        KVEntityUnit& target = harbour.Ship(2, {5, 0}, {1, 0});
        if (c.halfFlag) target.SetFlags(KVBrigade::kFlagHalfDamage);
        EXPECT_FLOAT_EQ(archer.GetMissileDamage(target), c.damage) << c.what;
        EXPECT_TRUE(archer.IsWithinMissileRange(target.position)) << c.what;
        // A point exactly at the range of 12 is already out of reach.
        EXPECT_FALSE(archer.IsWithinMissileRange(RV3Vector(archer.position.x + 12.0f, archer.position.y))) << c.what;
        // Missile damage and range come from the brigade's type, so without a brigade the answers
        // are 0 and false. The checks above need the brigade, so this comes last.
        archer.brigade.Reset();
        EXPECT_FLOAT_EQ(archer.GetMissileDamage(target), 0.0f) << c.what;
        EXPECT_FALSE(archer.IsWithinMissileRange(target.position)) << c.what;
    }
}
