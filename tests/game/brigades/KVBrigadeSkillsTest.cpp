/*
 * Checks the numbers a brigade derives from its skills, its holder and its surroundings: supply
 * consumption, upkeep, siege damage, sight and the distance to a target. The fixture fixes tuning
 * and game phase, so the expected values can be worked out by hand. Own and generals' skill levels
 * become fractions that are added to 1; the sum divides supplies and multiplies siege damage.
 * Distances come back squared, and the points they are measured between depend on the target's
 * kind and the command.
 */
#include <gtest/gtest.h>

#include "../session/SessionTestKinds.h"
#include "BrigadeHelperTestSupport.h"
#include "game/cities/KVEntityBuildingType.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/map/KVMapRegion.h"
#include "game/world/KVEntityCargoPile.h"
#include "game/world/KVWorldRules.h"

namespace {

using kvhelpertest::HelperBrigade;
using kvhelpertest::HelperType;
using kvworldtest::ThrownMessage;
using Phase = KVWorldRules::GamePhase;

// Expected where a target is out of reach by rule. A float holds this value exactly, so EXPECT_EQ
// can compare it without a tolerance.
constexpr float kFar = 8999999488.0f;

// Carries just a block radius. CreateInstance returns null, so the tests construct their buildings
// themselves.
struct RadiusType : KVEntityBuildingType {
    explicit RadiusType(float radius) : KVEntityBuildingType(nullptr, nullptr) { m_blockradius = radius; }
    std::unique_ptr<RV3EntityBase> CreateInstance() override { return nullptr; }
};
// Centre and entrance are set separately, so a test can tell which of them was measured. The type
// is held by a bare pointer and must outlive the building. KVWorldObject is a virtual base, which
// the most derived class has to construct, so KindedBuilding names it again.
struct EntryBuilding : kvworldtest::TestBuilding {
    EntryBuilding(RV3App* app, const KVEntityBuildingType* type, RV3Vector at, RV3Vector entrance)
        : KVWorldObject(app), TestBuilding(app, 1.0f, false), type(type), at(at) {
        m_entrancePoint = entrance;
    }
    const KVEntityBuildingType* GetBuildingType() const override { return type; }
    RV3Vector GetPosition() const override { return at; }
    const KVEntityBuildingType* type;
    RV3Vector                   at;
};

// A building of one of the kinds that carry a type code of their own (farm, fort, mine...).
struct KindedBuilding : EntryBuilding {
    KindedBuilding(RV3App* app, const KVEntityBuildingType* type, RV3Vector at, RV3Vector entrance, int32_t kind)
        : KVWorldObject(app), EntryBuilding(app, type, at, entrance), kind(kind) {}
    int32_t GetObjectType() const override { return kind; }
    // Falls back on the base, so the object answers to its own code and still to those of a plain
    // building.
    bool IsKindOf(int32_t code) const override { return code == kind || EntryBuilding::IsKindOf(code); }
    int32_t kind;
};

class BrigadeSkillsTest : public ::testing::Test {
protected:
    BrigadeSkillsTest() {
        KVTuning tuning;
        tuning.unitSupplyConsumption = 2.0f;
        tuning.shrineSupplyReduction = 1.0f;
        tuning.citySupplyReduction = 0.5f;
        tuning.siegeDamagePerDay = 0.25f;
        tuning.initiativeViewRange = 10.0f;
        host.game.SetTuning(tuning);
        host.game.SetGamePhase(Phase::Game);
        // Add uses faction 1 by default, so a brigade is the player's unless a test says
        // otherwise.
        host.game.GetFactionTable().SetPlayerFactionIndex(1);
        foot.Set(KVBrigadeType::kViewRange, 60.0f);
        ships.Set(KVBrigadeType::kViewRange, 60.0f);
        ships.SetFlag("waterunit", true);
    }
    HelperBrigade& Add(uint32_t id, uint32_t units = 10, int32_t faction = 1) {
        HelperBrigade& b = brigades.Add(id, foot, units);
        b.SetOwnFaction(faction);
        return b;
    }
    sessiontest::TestCity& AddCity(uint32_t id) {
        auto* city = new sessiontest::TestCity(&host.app);
        city->SetID(id);
        host.game.GetCities().Insert(city);
        return *city;
    }
    // The target is a bare point, not an object. The type is passed on by address, so keep it
    // alive as long as the command.
    static std::unique_ptr<KVEntityCommand> Command(kvworldtest::TestCommandType& type, const RV3Vector& at) {
        auto command = std::make_unique<KVEntityCommand>(&type);
        command->SetTarget(KVTarget(at));
        return command;
    }

    // Members are built in this order and destroyed in reverse: brigades needs host.game, and the
    // types must outlive the brigades made from them.
    HelperType                 foot, fasting;
    HelperType                 ships;  // on water
    // The ids 9 and 31 are the ones the tests pass to AddBuff.
    kvworldtest::TestBuffType  logistics{9, 1.0f}, forest{31, 1.0f};
    kvworldtest::TestApp       host;
    kvhelpertest::HelperWorld  brigades{host.game};
};

TEST_F(BrigadeSkillsTest, SkillLevelsHaveTheirValuesAndLevelsAboveFourAreRefused) {
    // The index is the level. These fractions are exact in binary, so EXPECT_EQ is enough.
    const float values[] = {0.0f, 0.125f, 0.25f, 0.5f, 1.0f};
    for (int32_t level = 0; level <= 4; ++level) EXPECT_EQ(KVBrigadeType::GetSkillValue(level), values[level]);
    EXPECT_EQ(ThrownMessage([] { KVBrigadeType::GetSkillValue(5); }), "Skill level exceeds maximum levels.");

    HelperBrigade& b = Add(1);
    b.SetSkills(1, 2, 3, 4);
    b.SetGeneralSkills({4, 0, 1, 2});
    // Own level 1 gives 0.125 and the generals' level 4 gives 1.0. Values are added, not levels,
    // so 1 and 4 together do not hit the limit.
    EXPECT_FLOAT_EQ(b.GetSkillTotal(0), 0.125f + 1.0f);
    EXPECT_FLOAT_EQ(b.GetSkillTotal(3), 1.0f + 0.25f);
    // The setter takes the bad level; the error comes when the total is read.
    b.SetGeneralSkills({5, 0, 0, 0});
    EXPECT_EQ(ThrownMessage([&] { b.GetSkillTotal(0); }), "Skill level exceeds maximum levels.")
        << "a level no saved game may hold";
}

TEST_F(BrigadeSkillsTest, SupplyConsumptionIsDividedByTheReductionsAsked) {
    sessiontest::TestCity& city = AddCity(50);
    city.AddBuff(9, 1.0f, 0.0f);
    struct Case {
        const char* name;
        Phase       phase;
        int32_t     faction;
        bool        inCity;
        int32_t     flags;
        // Starts at 1 and grows by each reduction that applies. The brigade's own 0.25 counts
        // whatever the flags are, so flag 4 in the city gives 1 + 0.25 + 0.5 = 1.75 and a
        // consumption of 2 / 1.75.
        float       divisor;  // 0: eats nothing
    };
    // Logistics level 2 (0.25), the generals' level 3 (0.5).
    for (const Case& c : {Case{"everything, in the shrine's city", Phase::Game, 1, true, 255, 1.0f + 1.0f + 0.5f + 0.25f + 0.5f},
                          Case{"nothing asked", Phase::Game, 1, true, 0, 1.25f},
                          Case{"the container only", Phase::Game, 1, true, 4, 1.75f},
                          Case{"in the field", Phase::Game, 1, false, 255, 1.75f},
                          Case{"the player in the prelude", Phase::Prelude, 1, false, 0, 1.25f},
                          Case{"an enemy in the prelude", Phase::Prelude, 2, false, 0, 0.0f},
                          Case{"an enemy later", Phase::Rurevuz, 2, false, 0, 1.25f},
                          Case{"the player before the prelude", Phase::ReadyCompanions, 1, false, 0, 0.0f}}) {
        SCOPED_TRACE(c.name);
        host.game.SetGamePhase(c.phase);
        HelperBrigade& b = Add(1, 10, c.faction);
        b.SetSkills(0, 2, 0, 0);
        b.SetGeneralSkills({0, 3, 0, 0});
        if (c.inCity) city.AddContained(brigades.Ref(b));
        // Rows with divisor 0 are compared with 0 directly, as dividing by it would give no usable
        // number.
        EXPECT_FLOAT_EQ(b.GetUnitSupplyConsumption(c.flags), c.divisor == 0.0f ? 0.0f : 2.0f / c.divisor);
        // The city lives on after this pass, so it lets go of brigade 1 before the brigades are
        // cleared and the id is used again.
        city.RemoveContained(1);
        brigades.Clear();
    }
    foot.SetFlag("consumesupplies", false);
    EXPECT_EQ(Add(2).GetUnitSupplyConsumption(255), 0.0f);
}

TEST_F(BrigadeSkillsTest, UpkeepIsWhatItCarriesAndWhatItsMenEat) {
    HelperBrigade& b = brigades.Add(1, ships, 10);
    b.SetOwnFaction(1);
    HelperBrigade& carried = Add(2, 4);
    b.AddContained(brigades.Ref(carried));
    // 4 x 2 / 1.5 for the carried brigade, which eats less held in a container; 10 x 2 for its own men.
    EXPECT_FLOAT_EQ(b.GetUpkeep(), 4.0f * 2.0f / 1.5f + 20.0f);
    host.game.SetGamePhase(Phase::ReadyCompanions);
    EXPECT_EQ(b.GetUpkeep(), 0.0f);
    // Back to Game, or the 0 expected of the second ship would come from the phase and not from
    // its type.
    host.game.SetGamePhase(Phase::Game);
    fasting.SetFlag("consumesupplies", false);
    fasting.SetFlag("waterunit", true);
    HelperBrigade& ship = brigades.Add(3, fasting, 1);
    ship.SetOwnFaction(1);
    b.RemoveContained(2);
    ship.AddContained(brigades.Ref(carried));
    EXPECT_EQ(ship.GetUpkeep(), 0.0f) << "nothing, though what it carries has upkeep";
}

TEST_F(BrigadeSkillsTest, SiegeDamageGrowsWithEngineering) {
    HelperBrigade& b = Add(1, 20);
    EXPECT_FLOAT_EQ(b.GetSiegeDamagePerDay(), 20.0f * 0.25f);
    b.SetSkills(0, 0, 0, 4);
    b.SetGeneralSkills({0, 0, 0, 4});
    // Level 4 gives 1.0 from each side, so the factor is 1 + 1 + 1 = 3 and the damage 15 instead
    // of 5.
    EXPECT_FLOAT_EQ(b.GetSiegeDamagePerDay(), 3.0f * 20.0f * 0.25f);
}

TEST_F(BrigadeSkillsTest, SightWidensWithInitiativeAndNarrowsInForestAndCamp) {
    HelperBrigade& b = Add(1);
    b.Spread(RV3Vector(), 4.0f);
    EXPECT_FLOAT_EQ(b.GetSightRadius(), 60.0f + 10.0f);
    b.SetSkills(4, 0, 0, 0);
    // The tuning's 10 is multiplied by 1 plus the initiative value, here 1 + 1.0.
    EXPECT_FLOAT_EQ(b.GetSightRadius(), 60.0f + 2.0f * 10.0f);
    // Without skills the sight is 70 again, and the 35 expected in forest is half of that.
    b.SetSkills(0, 0, 0, 0);
    b.AddBuff(31, 1.0f, 0.0f);
    EXPECT_FLOAT_EQ(b.GetSightRadius(), 35.0f);
    b.SetCamp(1.0f);
    EXPECT_FLOAT_EQ(b.GetSightRadius(), 5.0f) << "no farther than one past its radius";
    b.SetCamp(0.5f);
    // Half way between 35 without a camp and 5 with a full one: 35 - 0.5 * 30 = 20.
    EXPECT_FLOAT_EQ(b.GetSightRadius(), 20.0f);
    b.MarkForRemoval();
    EXPECT_EQ(b.GetSightRadius(), 0.0f);
}

TEST_F(BrigadeSkillsTest, EngagementDistancesByTheTargetsKind) {
    HelperBrigade& b = Add(1);
    b.Stand(RV3Vector(0.0f, 0.0f));
    // The spread's centre differs from where the brigade stands, so the results below show which
    // of the two a rule measures from.
    b.Spread(RV3Vector(0.0f, 1.0f), 2.0f);
    EXPECT_EQ(b.GetEngageDistance(nullptr, nullptr), 0.0f);

    HelperBrigade& enemy = Add(2, 10, 2);
    enemy.Stand(RV3Vector(0.0f, 10.0f));
    enemy.Spread(RV3Vector(0.0f, 10.0f), 3.0f);  // 9 from b's centre, less both radii
    // The centres are 9 apart, less 2 and 3 leaves 4, squared 16.
    EXPECT_FLOAT_EQ(b.GetEngageDistance(&enemy, nullptr), 16.0f) << "the gap between their spreads, uncached";
    enemy.Spread(RV3Vector(0.0f, 18.0f), 3.0f);  // its units far ahead of where it stands
    // The spreads alone would give 17 - 5 = 12, squared 144, so the 10 between the standing points
    // sets the limit.
    EXPECT_FLOAT_EQ(b.GetEngageDistance(&enemy, nullptr), 100.0f) << "never beyond the distance between them";
    b.AddUnitAt(RV3Vector());
    KVEntityUnit& front = enemy.AddUnitAt(RV3Vector(0.0f, 7.0f));
    enemy.members = {&front};
    EXPECT_FLOAT_EQ(b.GetEngageDistance(&enemy, nullptr), 49.0f) << "cached: to the nearest unit";

    sessiontest::TestCity& city = AddCity(50);
    KVMapRegion            ground;
    // The nearest point to b is (5, 0), hence 25.
    ground.SetOutline({RV3Vector(5.0f, -1.0f), RV3Vector(9.0f, -1.0f), RV3Vector(9.0f, 1.0f), RV3Vector(5.0f, 1.0f)});
    city.SetMapRegion(&ground);
    kvworldtest::TestCommandType enter(KVEntityCommandType::kEnter, "enter"),
        settle(KVEntityCommandType::kSettle, "settle"), move(KVEntityCommandType::kMove, "move");
    const auto toGate = Command(enter, RV3Vector(0.0f, 3.0f));
    EXPECT_FLOAT_EQ(b.GetEngageDistance(&city, nullptr), 25.0f) << "to the outline of its region";
    // The command belongs to a temporary that lives until the call has returned, so the pointer
    // from get() must not be kept.
    EXPECT_FLOAT_EQ(b.GetEngageDistance(&city, Command(move, RV3Vector(0.0f, 3.0f)).get()), 25.0f);
    EXPECT_FLOAT_EQ(b.GetEngageDistance(&city, toGate.get()), 9.0f) << "entering: to the command's point";
    EXPECT_FLOAT_EQ(b.GetEngageDistance(&city, Command(settle, RV3Vector(4.0f, 0.0f)).get()), 16.0f);

    RadiusType    round(1.5f);
    EntryBuilding hut(&host.app, &round, RV3Vector(0.0f, 6.0f), RV3Vector(2.0f, 0.0f));
    // From the spread's centre (0, 1): 5 - 1.5 = 3.5. The brigade's own radius is not taken off,
    // and from where it stands the result would be 4.5 squared.
    EXPECT_FLOAT_EQ(b.GetEngageDistance(&hut, nullptr), 3.5f * 3.5f) << "from its centre, less the building's radius";
    // Unlike for a city, the command's point (0, 3), which would give 9, is passed over for the
    // entrance at (2, 0).
    EXPECT_FLOAT_EQ(b.GetEngageDistance(&hut, toGate.get()), 4.0f) << "to the entrance";
    EntryBuilding post(&host.app, &round, RV3Vector(0.0f, 2.0f), RV3Vector());
    // The centre is 1 away, less 1.5 gives -0.5. It has to be cut to 0 before squaring, or it
    // would come out as 0.25.
    EXPECT_EQ(b.GetEngageDistance(&post, nullptr), 0.0f) << "never below 0";
    // Every kind of building is measured as a building: before, a farm or a fort was out of every
    // order's reach, and a brigade sent to capture one stood at its gate for the rest of the game.
    for (int32_t kind : {KVWorldObject::kTypeFarm, KVWorldObject::kTypeMine, KVWorldObject::kTypeFort,
                         KVWorldObject::kTypeVilla, KVWorldObject::kTypeShrine, KVWorldObject::kTypeOutpost}) {
        // Same place, entrance and radius as the hut, so both distances must match the hut's.
        KindedBuilding place(&host.app, &round, RV3Vector(0.0f, 6.0f), RV3Vector(2.0f, 0.0f), kind);
        EXPECT_FLOAT_EQ(b.GetEngageDistance(&place, nullptr), 3.5f * 3.5f) << "kind " << kind;
        EXPECT_FLOAT_EQ(b.GetEngageDistance(&place, toGate.get()), 4.0f) << "kind " << kind << ", entering";
    }

    kvworldtest::TestPileType pileType;
    kvworldtest::TestPile     pile(&pileType, &host.app, 1.0f);
    pile.SetPlacement(RV3Vector(3.0f, 4.0f), 0.0f);
    // 3 and 4 make 5 from where b stands; from its spread's centre it would be 18.
    EXPECT_FLOAT_EQ(b.GetEngageDistance(&pile, nullptr), 25.0f);
    sessiontest::TestRaidNode node(&host.app);
    EXPECT_EQ(b.GetEngageDistance(&node, nullptr), kFar) << "a kind without a rule";
}

TEST_F(BrigadeSkillsTest, BrigadesAboardMeetOnlyOnTheSameShip) {
    HelperBrigade& ship = brigades.Add(1, ships, 1);
    ship.SetOwnFaction(1);
    HelperBrigade& a = Add(2);
    HelperBrigade& b = Add(3);
    HelperBrigade& ashore = Add(4);
    ship.AddContained(brigades.Ref(a));
    ship.AddContained(brigades.Ref(b));
    // The test sets no positions, so these results rest on who holds whom and not on geometry.
    EXPECT_EQ(a.GetEngageDistance(&b, nullptr), 0.0f);
    EXPECT_EQ(a.GetEngageDistance(&ship, nullptr), 0.0f) << "the ship itself is the same outermost holder";
    EXPECT_EQ(a.GetEngageDistance(&ashore, nullptr), kFar);
}

TEST_F(BrigadeSkillsTest, AGroupHeadEngagesThroughItsFollowers) {
    HelperBrigade& head = Add(1, 0);
    head.SetDummy(true);
    head.Stand(RV3Vector(0.0f, 0.0f));
    HelperBrigade& near = Add(2);
    HelperBrigade& far = Add(3);
    near.Stand(RV3Vector(0.0f, 7.0f));
    far.Stand(RV3Vector(0.0f, 3.0f));
    // Each call sets one direction, so a pair takes two. The row runs head, far, near: the
    // follower closest to the pile is the second one and is found only by walking past the first.
    kvworldtest::LinkBrigades(head, KVBrigade::GroupLinkBack, far);
    kvworldtest::LinkBrigades(far, KVBrigade::GroupLinkFront, head);
    kvworldtest::LinkBrigades(far, KVBrigade::GroupLinkNext, near);
    kvworldtest::LinkBrigades(near, KVBrigade::GroupLinkPrev, far);
    kvworldtest::TestPileType pileType;
    kvworldtest::TestPile     pile(&pileType, &host.app, 1.0f);
    pile.SetPlacement(RV3Vector(0.0f, 10.0f), 0.0f);
    // near is 3 from the pile, far 7 and the head 10.
    EXPECT_FLOAT_EQ(head.GetEngageDistance(&pile, nullptr), 9.0f) << "its nearest follower's, not yet its own";
    near.SetArrived(true);
    EXPECT_FLOAT_EQ(head.GetEngageDistance(&pile, nullptr), 9.0f);
    // The head's 100 could not win before, whether counted or not. Now it is 1 away, while far is
    // 4 and near 8, so a result of 1 can only be its own.
    pile.SetPlacement(RV3Vector(0.0f, -1.0f), 0.0f);
    EXPECT_FLOAT_EQ(head.GetEngageDistance(&pile, nullptr), 1.0f) << "its own once a follower has arrived";
}

}  // namespace
