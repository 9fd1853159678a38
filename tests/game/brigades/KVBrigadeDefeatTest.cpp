/*
 * Checks what combat does to a brigade: the penalty for being flanked, the experience and levels
 * it gains, and the defeat that ends it. Each test builds a FieldWorld, makes types and brigades
 * in it, sets up faction, level, home, fog or captivity, and then drives the brigade. Results are
 * read from two places: the brigade itself, and the logs the world keeps of notices, floating
 * tags, tips and quest events. Faction 0 plays the player's side and faction 1 a rival. Defeats
 * use LiveBrigade, whose records of awards, defeats and returns home show which steps ran.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../session/ShippedTuning.h"
#include "FieldLifeTestSupport.h"
#include "game/world/KVSelectionRefresh.h"
#include "game/world/KVSessionConstants.h"
#include "game/world/KVTuning.h"
#include "game/world/KVWorldSelection.h"

namespace {

using kvfieldtest::Attribute;
using kvfieldtest::Filled;
using kvfieldtest::LiveBrigade;
using kvfieldtest::MakeLive;
using kvorderstest::OrdersCity;
using kvorderstest::RecordBrigade;
using kvorderstest::RecordType;
using Captive = KVBrigade::BrigadeCaptiveState;
using Subclass = KVBrigadeType::Subclass;

// The flanking cases count directions in sectors of kPi / 8: kPi / 2 is four sectors away from 0,
// and kPi / 8 is seven away from kPi.
constexpr float kPi = 3.14159265f;

// Gives every test the same small level table. The tuning is changed in a local copy, so nothing
// reaches the game until SetTuning. Two thresholds, 100 and 300, make level 2 the last one, and
// the fraction in 2.5 points per level lets the tests see where the rounding happens.
struct FieldWorld : kvfieldtest::HeardWorld {
    FieldWorld() {
        KVTuning tuning = game.GetTuning();
        tuning.xpLevels = {100.0f, 300.0f};
        tuning.skillPointsPerLevel = 2.5f;
        game.SetTuning(tuning);
    }
};

// An enemy unit striking the victim's unit from the direction (radians from +x) at distance 1.
KVEntityUnit& Strike(RecordBrigade& enemy, KVEntityUnit& victim, float angle, float reach = 1.0f) {
    KVEntityUnit& attacker = enemy.AddUnitEntity(100.0f);
    // The position, on a circle of radius 2 around the victim brigade's place at (5, 8), supplies
    // just the direction of the strike. The reach is a separate figure stored in the combat target
    // below, so a test can change one without the other.
    attacker.position = RV3Vector(5.0f + 2.0f * std::cos(angle), 8.0f + 2.0f * std::sin(angle));
    // The fight is linked from both ends: the attacker names its target here, and the victim lists
    // the attacker further down. A strike made by hand has to set both.
    attacker.combatTarget.unit = victim.TrackSelf();
    attacker.combatTarget.distance = reach;
    victim.combatTarget.attackers.push_back(attacker.TrackSelf());
    return attacker;
}

// Pressure from opposite sides has to add up before it costs anything. Two attackers straight
// across count 5, which gives no penalty; a third at kPi / 8, seven sectors from the one at kPi,
// brings the sum to 8 and the penalty to 0.25. Numbers on one side add nothing, as the three
// attackers within 0.05 radians show.
TEST(brigadeflanking, OnlyStrikesFromOppositeSidesUnderEnoughPressureFlankTheBrigade) {
    struct Case {
        const char*        name;
        std::vector<float> angles;  // one attacker each, radians from +x
        float              penalty;
    };
    const std::vector<Case> cases = {
        {"one side", {0.0f}, 0.0f},
        {"one side, many attackers", {0.0f, 0.0f, 0.05f}, 0.0f},
        {"straight across: 5 each", {0.0f, kPi}, 0.0f},
        {"across plus seven sectors away: 8", {0.0f, kPi, kPi / 8.0f}, 0.25f},
        {"sectors four apart", {0.0f, kPi / 2.0f}, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FieldWorld world;
        RecordType& type = world.Type();
        RecordBrigade& brigade = world.Make(type, RV3Vector(5.0f, 8.0f), 0);
        KVEntityUnit& victim = brigade.AddUnitEntity(100.0f);
        RecordBrigade& enemy = world.Make(type, RV3Vector(9.0f, 8.0f), 0);
        enemy.SetOwnFaction(0);
        for (float angle : c.angles) Strike(enemy, victim, angle);
        brigade.UpdateFlanking();
        // The qualified name calls KVBrigade's own version directly, with no dispatch to an
        // override in a derived test class.
        EXPECT_FLOAT_EQ(c.penalty, brigade.KVBrigade::GetFlankingValue());
        // Attackers are listed even where they bring no penalty, so the list and the penalty are
        // checked apart.
        EXPECT_EQ(c.angles.size(), brigade.GetFlankAttackers().size());
        EXPECT_EQ(c.penalty > 0.0f ? 1u : 0u, world.quests->flanked.size()) << "the player's troops flank it";
    }
}

// Starts from the three strikes that give 0.25 and then takes away one condition at a time. The
// third attacker is the one spoiled because the two left, at 0 and kPi, reach 5 and no more, so
// losing it drops the penalty to zero and the list to two.
TEST(brigadeflanking, IgnoresFarRoutingAndDeadAttackersAndStatesThatCannotBeFlanked) {
    FieldWorld world;
    RecordType& type = world.Type();
    RecordBrigade& brigade = world.Make(type, RV3Vector(5.0f, 8.0f), 0);
    KVEntityUnit& victim = brigade.AddUnitEntity(100.0f);
    RecordBrigade& enemy = world.Make(type, RV3Vector(9.0f, 8.0f), 0);
    enemy.SetOwnFaction(1);
    Strike(enemy, victim, 0.0f);
    Strike(enemy, victim, kPi);
    KVEntityUnit& third = Strike(enemy, victim, kPi / 8.0f);
    brigade.UpdateFlanking();
    EXPECT_FLOAT_EQ(0.25f, brigade.KVBrigade::GetFlankingValue());
    EXPECT_TRUE(world.quests->flanked.empty()) << "flanked by rivals only";

    for (auto spoil : std::vector<void (*)(KVEntityUnit&)>{[](KVEntityUnit& u) { u.combatTarget.distance = 1.6f; },
                                                           [](KVEntityUnit& u) { u.mode = 2; },
                                                           [](KVEntityUnit& u) { u.health = 0.0f; }}) {
        // The old values are kept and put back at the end of each round. Otherwise an attacker
        // spoiled by distance would still be out of reach in the next round, and the mode and
        // health checks would prove nothing.
        const float distance = third.combatTarget.distance, health = third.health;
        const int32_t mode = third.mode;
        spoil(third);
        brigade.UpdateFlanking();
        EXPECT_FLOAT_EQ(0.0f, brigade.KVBrigade::GetFlankingValue());
        EXPECT_EQ(2u, brigade.GetFlankAttackers().size());
        third.combatTarget.distance = distance;
        third.health = health;
        third.mode = mode;
    }
    for (Captive state : {Captive::Routing, Captive::Surrendered, Captive::Rebel}) {
        brigade.SetCaptive(state);
        // Moves the clock on by a day's length before each update, so that the flank day compared
        // below has to be a fresh stamp and cannot be one left from an earlier round.
        world.game.StepWorld(KVFrameStep::ClockOnly(world.game.GetTuning().msecInDay));
        brigade.UpdateFlanking();
        EXPECT_FLOAT_EQ(0.0f, brigade.KVBrigade::GetFlankingValue());
        EXPECT_TRUE(brigade.GetFlankAttackers().empty());
        EXPECT_FLOAT_EQ(world.game.GetGameDay(), brigade.GetFlankDay()) << "the day is stamped anyway";
    }
}

// Levels are found by comparing the new total with the thresholds, so one award can pass several:
// 90 + 300 = 390 clears both 100 and 300 and still posts a single notice. At the last level, and
// for the AI faction, the award is dropped altogether and the total stays as it was.
TEST(brigadeexperience, AnAwardRaisesOneLevelPerThresholdPassedAndPostsTheNotice) {
    struct Case {
        const char* name;
        int32_t     faction, level;
        float       xp, award;
        int32_t     levelAfter, pointsAfter;
        float       xpAfter;
        size_t      notices;
    };
    const std::vector<Case> cases = {
        {"one threshold", 0, 0, 90.0f, 20.0f, 1, 2, 110.0f, 1},
        {"two thresholds at once", 0, 0, 90.0f, 300.0f, 2, 4, 390.0f, 1},
        {"below the threshold", 0, 0, 10.0f, 20.0f, 0, 0, 30.0f, 0},
        {"an AI faction gains nothing", 1, 0, 90.0f, 20.0f, 0, 0, 90.0f, 0},
        {"the last level gains nothing", 0, 2, 400.0f, 20.0f, 2, 0, 400.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FieldWorld world;
        RecordType& type = world.Type();
        RecordBrigade& brigade = world.Make(type);
        brigade.SetOwnFaction(c.faction);
        brigade.SetLevel(c.level, c.xp);
        brigade.displayName = L"Sacred <b>&";
        brigade.AddXP(c.award);
        EXPECT_EQ(c.levelAfter, brigade.GetLevel());
        // Truncation is done for each level, not on the sum: two levels give 2 + 2 = 4 points,
        // where truncating 2 * 2.5 would give 5.
        EXPECT_EQ(c.pointsAfter, brigade.GetSkillPoints()) << "2.5 points a level, truncated";
        EXPECT_FLOAT_EQ(c.xpAfter, brigade.GetXP());
        // ASSERT ends the test on a mismatch, which keeps the reads of log[0] below from running
        // on an empty log.
        ASSERT_EQ(c.notices, world.events->log.size());
        if (c.notices == 0) continue;
        const RV3XMLTree& notice = *world.events->log[0].first;
        EXPECT_EQ(3, world.events->log[0].second);
        EXPECT_EQ(L"Sacred <b>&", Filled(notice, L"title")) << "the name is text, not markup";
        EXPECT_EQ(L"5, 8", Attribute(notice, L"gotoanchor", L"gotopos"));
        EXPECT_EQ(L"levelupwindow " + std::to_wstring(brigade.GetID()), Attribute(notice, L"leveluplink", L"script"));
        EXPECT_EQ(std::vector<int32_t>{12}, world.events->tips);
    }
}

// The award floats up from the brigade's centre (map x 5, y 8) at height 2, rising at half a right
// angle along the map's y.
TEST(brigadeexperience, TheAwardFloatsUpFromTheCentreAlongTheMap) {
    FieldWorld world;
    RecordBrigade& brigade = world.Make(world.Type());
    brigade.SetOwnFaction(0);
    brigade.SetFogFlags(false, true);
    brigade.SetLevel(0, 10.0f);
    brigade.AddXP(20.0f);
    ASSERT_EQ(1u, world.events->tags.size());
    const auto& [at, drift] = world.events->tags[0];
    // The map's axes change places in the 3D world: map y becomes x, map x becomes z, and y is the
    // height.
    EXPECT_FLOAT_EQ(8.0f, at.x);
    EXPECT_FLOAT_EQ(2.0f, at.y);
    EXPECT_FLOAT_EQ(5.0f, at.z);
    // The tolerance is tight enough to tell 0.707 from the exact 0.70711, so the rounded figure
    // itself is expected.
    EXPECT_NEAR(0.707f, drift.x, 1e-6f);
    EXPECT_NEAR(0.707f, drift.y, 1e-6f);
    EXPECT_FLOAT_EQ(0.0f, drift.z);
}

// On the data set's own figures each new level brings skill points to spend, one level's worth
// for one level and twice that for two.
TEST(brigadeexperience, OnTheShippedFiguresEachNewLevelBringsSkillPoints) {
    FieldWorld world;
    kvtest::UseShippedConstants(world.game);
    RecordBrigade& brigade = world.Make(world.Type());
    brigade.SetOwnFaction(0);
    brigade.SetLevel(0, 90.0f);
    brigade.AddXP(20.0f);
    ASSERT_EQ(1, brigade.GetLevel());
    // The points per level are read from the first level gained rather than written here, so the
    // data may change them. The thresholds are less free: a total of 110 must mean level 1 and 310
    // level 2.
    const int32_t perLevel = brigade.GetSkillPoints();
    EXPECT_GE(perLevel, 1);
    brigade.AddXP(200.0f);
    ASSERT_EQ(2, brigade.GetLevel());
    EXPECT_EQ(2 * perLevel, brigade.GetSkillPoints());
}

// The award of 20 would pass the threshold at 100, so a notice is needed. Its text has to be
// fetched before experience, level or points are stored, or the exception would leave the brigade
// half promoted.
TEST(brigadeexperience, AMissingNoticeTextRaisesAndLeavesTheBrigadeAsItWas) {
    FieldWorld world;
    RecordType& type = world.Type();
    RecordBrigade& brigade = world.Make(type);
    brigade.SetLevel(0, 90.0f);
    {
        // Lives only for this block, so the empty language tables cover the award and nothing
        // else.
        ScopedLanguageTables none;
        EXPECT_THROW(brigade.AddXP(20.0f), RV3LanguageException);
    }
    EXPECT_EQ(0, brigade.GetLevel());
    EXPECT_EQ(0, brigade.GetSkillPoints());
    EXPECT_FLOAT_EQ(90.0f, brigade.GetXP());
    EXPECT_TRUE(world.events->log.empty());
}

// The weights are 3, 2, 1 and 2, a total of 8, so 16 XP comes to 2 per unit of weight: 6 for the
// first brigade and 2 for the second. The shares of the erased brigade and of the one whose type
// earns nothing are lost, not divided among the others.
TEST(brigadeexperience, TheDefeatIsSharedByDamageAndReportedAsEscapedMarkup) {
    FieldWorld world;
    RecordType& earners = world.Type();
    earners.SetEarnsExperience(true);
    RecordType& idle = world.Type();
    RecordType& enemies = world.Type();
    LiveBrigade& defeated = MakeLive(world, enemies);
    defeated.SetOwnFaction(1);
    RecordBrigade& first = world.Make(earners);
    first.displayName = L"A <b>&";
    RecordBrigade& second = world.Make(earners);
    second.displayName = L"B";
    RecordBrigade& noEarner = world.Make(idle);
    RecordBrigade* gone = &world.Make(earners);
    defeated.Credit(first, 3.0f);
    defeated.Credit(*gone, 2.0f);
    defeated.Credit(second, 1.0f);
    defeated.Credit(noEarner, 2.0f);
    // The object may not be used through this pointer afterwards; the credit it left behind stays
    // in the list and still weighs in the total.
    world.game.GetBrigades().Erase(gone->Self());

    std::wstring report;
    defeated.AwardDefeatXP(16.0f, report);
    EXPECT_FLOAT_EQ(6.0f, first.GetXP()) << "weights 3 of 8, the dead and the non-earner counted";
    EXPECT_FLOAT_EQ(2.0f, second.GetXP());
    EXPECT_FLOAT_EQ(0.0f, noEarner.GetXP());
    EXPECT_EQ(L"<dl><dd>A &lt;b&gt;&amp; receives 6 XP</dd><dd>B receives 2 XP</dd></dl>", report);
    EXPECT_TRUE(defeated.GetDamageCredits().empty());

    std::wstring none;
    // A credit of zero makes the total weight zero. Nothing is shared out, the report stays empty
    // without even the list tags, and the credits are cleared all the same.
    defeated.Credit(first, 0.0f);
    defeated.AwardDefeatXP(16.0f, none);
    EXPECT_TRUE(none.empty());
    EXPECT_TRUE(defeated.GetDamageCredits().empty());
}

// A kind outside the known ones, 9 here, reads like a defeat in the field. For the player's own
// brigade the text also depends on whether there is a home for the survivors to reach.
TEST(brigadedefeat, TheNoticeIsChosenByKindSideAndHome) {
    struct Case {
        const char* name;
        int32_t     kind;
        Subclass    subclass;
        bool        water, own, home;
        const wchar_t* expected;  // the start of the notice's text
    };
    const std::vector<Case> cases = {
        {"own, field, home", 0, Subclass::None, false, true, true, L"Sacred Band has been destroyed. The survivors flee to city."},
        {"rival, field", 0, Subclass::None, false, false, true, L"Sacred Band has been destroyed."},
        {"own, unknown kind, homeless", 9, Subclass::None, false, true, false, L"Sacred Band has been destroyed and has no home"},
        {"own, inside, home", 1, Subclass::None, false, true, true, L"Sacred Band has been destroyed in Sacred Band. The survivors"},
        {"own ship lost while engaged, homeless", 3, Subclass::Trireme, true, true, false, L"Sacred Band has gone down in battle with no harbour"},
        {"rival ship sunk", 2, Subclass::Trireme, true, false, true, L"Sacred Band has been sunk."},
        {"land brigade lost at sea", 2, Subclass::None, false, true, true, L"Sacred Band has been lost. The survivors make for city."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FieldWorld world;
        RecordType& type = world.Type(c.subclass);
        type.SetFlag("waterunit", c.water);
        type.SetFlag("disbandable", false);
        // A recognisable figure: finding 7 in defeatXp below shows that the award is taken from
        // the brigade's type.
        type.SetConstant(KVBrigadeType::kXpDefeat, 7.0f);
        OrdersCity& thebes = world.MakeObject<OrdersCity>(RV3Vector(2.0f, 9.0f));
        LiveBrigade& brigade = MakeLive(world, type);
        brigade.displayName = L"Sacred Band";
        brigade.SetOwnFaction(c.own ? 0 : 1);
        // The city exists in every case; a homeless brigade differs only in not being linked to
        // it.
        if (c.home) brigade.SetHome(world.RefOf(thebes));
        brigade.OnDefeated(c.kind, {});
        ASSERT_EQ(1u, world.events->log.size());
        const RV3XMLTree& notice = *world.events->log[0].first;
        const std::wstring text = kvfieldtest::AllText(notice);
        // Position 0 means the notice begins with the expected words; what follows them is not
        // compared.
        EXPECT_EQ(0u, text.find(c.expected)) << std::string(text.begin(), text.end());
        EXPECT_EQ(c.own ? 5 : 3, world.events->log[0].second);
        EXPECT_EQ(L"5, 8", Attribute(notice, L"deathgotoanchor", L"gotopos"));
        EXPECT_EQ(std::vector<float>{7.0f}, brigade.defeatXp);
    }
}

// One defeat covers both ways out. The ship has a home, so it is emptied and sent back; its
// passenger has none and is marked for removal. The passenger is defeated in its own right, with
// the ship's kind, its own notice and its own kill report.
TEST(brigadedefeat, ADefeatedBrigadeEndsItsPassengersAndGoesHomeOrLeavesTheGame) {
    FieldWorld world;
    RecordType& ships = world.Type(Subclass::Trireme);
    ships.SetFlag("waterunit", true);
    ships.SetFlag("disbandable", false);
    RecordType& foot = world.Type();
    foot.SetFlag("disbandable", false);
    OrdersCity& thebes = world.MakeObject<OrdersCity>(RV3Vector(2.0f, 9.0f));
    LiveBrigade& ship = MakeLive(world, ships);
    ship.SetHome(world.RefOf(thebes));
    ship.SetSupplyTo(0.5f);
    LiveBrigade& passenger = MakeLive(world, foot);
    ship.AddContained(passenger.Ref());
    ship.Select();

    KVSelectionRefresh& refresh = ship.GetWorld()->Selection().GetSelectionRefresh();
    // Cleared after the selection, so that the full mask found at the end can only come from the
    // defeat.
    refresh.SetMask(0);
    ship.OnDefeated(3, {});
    EXPECT_EQ(std::vector<int32_t>{3}, passenger.defeats) << "the passengers share the kind";
    EXPECT_EQ(2u, world.events->log.size()) << "each posts its own notice";
    EXPECT_EQ(2u, world.quests->kills.size());
    EXPECT_EQ(1, ship.homeReturns) << "a home to go back to";
    EXPECT_FALSE(ship.IsPendingRemoval());
    EXPECT_TRUE(passenger.IsPendingRemoval()) << "no home: it leaves the game";
    EXPECT_EQ(0u, ship.GetUnitCount());
    EXPECT_NE(0u, ship.GetFlags() & 0x400u);
    EXPECT_FLOAT_EQ(1.0f, ship.GetMorale());
    EXPECT_EQ(KVSelectionRefresh::kRefreshAll, refresh.GetMask());
}

// Silence does not mean survival: in each case the units are gone afterwards and the captive state
// is back to Normal.
TEST(brigadedefeat, HiddenCaptiveAndQuietCaravanBrigadesAreEndedWithoutNoticeOrExperience) {
    struct Case {
        const char* name;
        Subclass    subclass;
        Captive     state;
        bool        hidden;
    };
    const std::vector<Case> cases = {
        {"hidden by the fog", Subclass::None, Captive::Normal, true},
        {"routing", Subclass::None, Captive::Routing, false},
        {"enslaved", Subclass::None, Captive::Slave, false},
        {"a caravan that never fought", Subclass::Caravan, Captive::Normal, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FieldWorld world;
        RecordType& type = world.Type(c.subclass);
        LiveBrigade& brigade = MakeLive(world, type);
        brigade.SetCaptive(c.state);
        if (c.hidden) brigade.SetFogFlags(true, true);
        brigade.OnDefeated(0, {});
        EXPECT_TRUE(world.events->log.empty());
        // The caravan is the exception among these cases: its defeat still records one award, and
        // only the notice is left out.
        EXPECT_EQ(c.subclass == Subclass::Caravan ? 1u : 0u, brigade.defeatXp.size());
        EXPECT_EQ(Captive::Normal, brigade.GetCaptiveState());
        EXPECT_EQ(0u, brigade.GetUnitCount());
    }
}

// The notice text is fetched first, so a failure leaves the ten units, the task force and the
// award untouched and the brigade in the game.
TEST(brigadedefeat, AMissingNoticeTextRaisesBeforeAnythingChanges) {
    FieldWorld world;
    RecordType& type = world.Type();
    LiveBrigade& brigade = MakeLive(world, type);
    // Gives the brigade a role to lose, so that leaving the task force too early would show.
    brigade.SetTaskForce({}, 2);
    {
        ScopedLanguageTables none;
        EXPECT_THROW(brigade.OnDefeated(0, {}), RV3LanguageException);
    }
    EXPECT_EQ(2, brigade.GetTaskForceRole()) << "still in its task force";
    EXPECT_TRUE(brigade.defeatXp.empty());
    EXPECT_EQ(10u, brigade.GetUnitCount());
    EXPECT_FALSE(brigade.IsPendingRemoval());
}

}  // namespace
