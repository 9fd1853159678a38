#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CityFixture.h"

namespace {

using namespace kvcitytest;
using Status = KVEntityFaction::FactionRelation::Status;

using CityUnrestTest = CityTest;

TEST_F(CityUnrestTest, RequiredGarrisonFollowsHostilityWallsAndNatives) {
    // One gold a native a day: n = natives x (hostility + 0.4 - 0.7 unwalled), up to a multiple of 5.
    struct Case {
        float    natives;
        int32_t  captor;
        float    hostility;
        bool     walled;
        uint32_t required;
    } const cases[] = {
        {12.0f, 2, 0.2f, true, 10},   // f 0.6: 7 rounds up
        {12.0f, 2, 0.2f, false, 0},   // f below 0
        {10.0f, 2, 0.6f, true, 10},   // 10 stays
        {12.0f, -1, 0.0f, true, 10},  // no captor: hostility 0.5, 10.8
        {12.0f, -1, 0.0f, false, 5},  // 2.4
        {0.0f, 2, 1.0f, true, 0},
    };
    for (const Case& c : cases) {
        Relation(1, 2).hostility = c.hostility;
        City& city = AddCity(1, c.natives, c.captor);
        EXPECT_EQ(city.ComputeRequiredGarrison(c.walled), c.required)
            << c.natives << " natives, captor " << c.captor << ", hostility " << c.hostility;
    }
}

TEST_F(CityUnrestTest, OnlyAHostileCaptorBeyondTheNeutralsNeedsAGarrison) {
    Relation(1, 2).hostility = 0.6f;
    City& held = AddCity(1, 10.0f, 2);
    held.SetWalls(1.0f);
    EXPECT_EQ(held.GetRequiredGarrison(), 10u);
    held.SetWalls(0.0f);
    EXPECT_EQ(held.GetRequiredGarrison(), 5u) << "f 0.3 unwalled";
    EXPECT_EQ(AddCity(1, 10.0f).GetRequiredGarrison(), 0u) << "never captured";
    EXPECT_EQ(AddCity(1, 10.0f, 0).GetRequiredGarrison(), 0u) << "held by faction 0";
    held.SetDontRebel(true);
    EXPECT_EQ(held.GetRequiredGarrison(), 0u) << "dontrebel";
    held.SetDontRebel(false);
    Relation(1, 2).status = Status::Alliance;
    EXPECT_EQ(held.GetRequiredGarrison(), 0u) << "held by an ally";
}

TEST_F(CityUnrestTest, UnrestStatusShowsTheLevelOnlyWhileTheGarrisonFallsShort) {
    // Rebellion takes 10 days; the captor needs 10 in garrison.
    Relation(1, 2).hostility = 0.6f;
    struct Case {
        float    unrest;
        uint32_t garrison;
        float    supplies;
        bool     dontRebel;
        uint32_t text;
        const wchar_t* colour;
    } const cases[] = {
        {0.0f, 0, 50.0f, false, 3604, L"#fff"},  {0.5f, 0, 50.0f, false, 3602, L"#ff0"},
        {1.0f, 0, 50.0f, false, 3603, L"#fa0"},  // exactly 0.1 of the days is level 2
        {2.9f, 0, 50.0f, false, 3603, L"#fa0"},  {3.0f, 0, 50.0f, false, 3601, L"#f50"},
        {8.0f, 0, 50.0f, false, 3600, L"#f00"},  {8.0f, 10, 50.0f, false, 3604, L"#fff"},  // a full, fed garrison
        {8.0f, 10, 0.45f, false, 3600, L"#f00"}, // a full garrison without supplies
        {8.0f, 0, 50.0f, true, 3604, L"#fff"},
    };
    for (const Case& c : cases) {
        City& city = AddCity(1, 10.0f, 2);
        city.SetWalls(1.0f);
        city.SetUnrest(c.unrest);
        city.SetGarrisonCount(c.garrison);
        city.SetSupplies(c.supplies);
        city.SetDontRebel(c.dontRebel);
        std::wstring text, colour;
        city.GetUnrestStatus(text, colour);
        EXPECT_EQ(text, GameText(c.text)) << "unrest " << c.unrest << ", garrison " << c.garrison;
        EXPECT_EQ(colour, c.colour) << "unrest " << c.unrest << ", garrison " << c.garrison;
    }
}

TEST_F(CityUnrestTest, SiegeBalanceWeighsBreachAndSupplyDaysAgainstThreat) {
    // defender days 10, attacker days 5, breach days 20 (hit points 200 at 10 a day):
    // m1 10 > m2 5: (20 - 10) x 4 + (10 - 5) x 16 + 5 x 8 + 1.5 x 20 = 190.
    EXPECT_FLOAT_EQ(KVCity::ComputeSiegeBalance(100.0f, 10.0f, 20.0f, 50.0f, 10.0f, 95.0f, 10.0f, 200.0f), 0.5f);
    // the other way round: (20 - 10) x 16 + (10 - 5) x 4 + 5 x 8 + 30 = 250.
    EXPECT_FLOAT_EQ(KVCity::ComputeSiegeBalance(50.0f, 10.0f, 20.0f, 100.0f, 10.0f, 125.0f, 10.0f, 200.0f), 0.5f);
    // Breach takes at least 3 days, daily use and damage count at least 1; the starving defenders
    // hold 0 days: (3 - 3) x 16 + (3 - 0) x 4 + 0 x 8 + 0 = 12.
    EXPECT_FLOAT_EQ(KVCity::ComputeSiegeBalance(0.0f, 0.0f, 0.0f, 10.0f, 0.0f, 6.0f, 0.0f, 0.0f), 0.5f);
    EXPECT_FLOAT_EQ(KVCity::ComputeSiegeBalance(0.0f, 0.0f, 0.0f, 10.0f, 0.0f, 1000.0f, 0.0f, 0.0f), 1.0f) << "capped";
    EXPECT_FLOAT_EQ(KVCity::ComputeSiegeBalance(100.0f, 1.0f, 5.0f, 100.0f, 1.0f, 0.0f, 10.0f, 10.0f), 0.0f)
        << "no threat, no siege";
}

TEST_F(CityUnrestTest, SiegeBalanceOfAQuietCityIsZeroForADay) {
    game.SetGameDay(7.0f);
    City& foreign = AddCity(2, 10.0f);
    foreign.SetAvailableRecruits(20.0f);
    foreign.UpdateSiegeBalance();
    EXPECT_FLOAT_EQ(foreign.GetSiegeBalance(), 0.0f);
    EXPECT_FLOAT_EQ(foreign.GetNextSiegeCheck(), 8.0f);
    City& own = AddCity(1, 10.0f);
    own.UpdateSiegeBalance();
    EXPECT_FLOAT_EQ(own.GetNextSiegeCheck(), 8.0f) << "the player's own city";
}

TEST_F(CityUnrestTest, UnderAttackForTwoDaysAfterATurretTookAim) {
    City& city = AddCity(1, 10.0f);
    game.SetGameDay(10.0f);
    EXPECT_FALSE(city.IsUnderAttack()) << "never aimed at anybody";
    city.SetLastTurretTargetTime(8.5f);
    EXPECT_TRUE(city.IsUnderAttack());
    city.SetLastTurretTargetTime(8.0f);
    EXPECT_FALSE(city.IsUnderAttack()) << "two days is no longer";
}

// Rebellion.

class CityRebellionTest : public CityUnrestTest {
protected:
    // A city of athens (the player) held by sparta with a walled garrison need of 10.
    City& HeldCity(uint32_t garrison, float supplies = 50.0f) {
        Relation(1, 2).hostility = 0.6f;
        City& city = AddCity(1, 10.0f, 2);
        city.SetWalls(1.0f);
        city.SetGarrisonCount(garrison);
        city.SetSupplies(supplies);
        city.SetRebelThreshold(4.0f);
        return city;
    }
};

TEST_F(CityRebellionTest, UnrestGrowsByTheShortfallAndHealsOnceGarrisoned) {
    City& city = HeldCity(4);  // 4 of 10: fill 0.6
    city.UpdateRebellion(1.0f);
    EXPECT_FLOAT_EQ(city.GetUnrest(), 0.6f);
    EXPECT_TRUE(city.GetRebelling());
    EXPECT_TRUE(city.HasBuff(26));
    city.SetGarrisonCount(10);
    city.UpdateRebellion(1.0f);
    EXPECT_FLOAT_EQ(city.GetUnrest(), 0.4f) << "heals by a fifth a day";
    EXPECT_FALSE(city.GetRebelling());
    EXPECT_FALSE(city.HasBuff(26));
    city.UpdateRebellion(10.0f);
    EXPECT_FLOAT_EQ(city.GetUnrest(), 0.0f) << "never below 0";
}

TEST_F(CityRebellionTest, AGarrisonWithoutSuppliesCountsAsNone) {
    City& city = HeldCity(10, 0.45f);
    city.UpdateRebellion(1.0f);
    EXPECT_FLOAT_EQ(city.GetUnrest(), 1.0f);
}

TEST_F(CityRebellionTest, CitiesOutsideAHostileCaptorsHandsKeepNoUnrest) {
    for (int32_t captor : {-1, 0}) {
        City& city = AddCity(1, 10.0f, captor);
        city.SetUnrest(2.0f);
        city.UpdateRebellion(1.0f);
        EXPECT_FLOAT_EQ(city.GetUnrest(), 0.0f) << "captor " << captor;
    }
    City& calm = HeldCity(0);
    calm.SetDontRebel(true);
    calm.UpdateRebellion(1.0f);
    EXPECT_FLOAT_EQ(calm.GetUnrest(), 0.0f) << "dontrebel";
}

// The city rebels after threshold / fill days and goes back to its natives with unrest 0.
TEST_F(CityRebellionTest, AnUndergarrisonedCityRebelsAfterTheDaysItsRatePredicts) {
    City& city = HeldCity(5);  // fill 0.5, threshold 4: 8 days
    game.SetGameDay(1.0f);
    int day = 0;
    while (city.GetCaptorFaction() != -1 && day < 20) {
        city.UpdateRebellion(1.0f);
        ++day;
    }
    EXPECT_EQ(day, 8);
    EXPECT_EQ(city.GetCaptorFaction(), -1) << "back with its natives";
    EXPECT_FLOAT_EQ(city.GetUnrest(), 0.0f);
    EXPECT_FALSE(city.GetRebelling());
    EXPECT_FALSE(city.HasBuff(26));
    // The revolt is sparta's news; the player hears that the city joined.
    EXPECT_EQ(city.texts, std::vector<uint32_t>{1324});
    ASSERT_EQ(scene.log.size(), 1u);
    EXPECT_EQ(scene.log[0].sound, 3);
    EXPECT_EQ(Filled(*scene.log[0].markup, L"city"), L"Thebes");
    EXPECT_EQ(Filled(*scene.log[0].markup, L"oldfactionname"), L"Teos");
    EXPECT_EQ(factions[2]->removed, std::vector<uint32_t>{city.GetID()});
    EXPECT_EQ(factions[1]->added, std::vector<uint32_t>{city.GetID()});
}

// A city draws its threshold from the table's rebel days when it is made: under a table
// without them a captive city short of its garrison goes back to its natives at its first
// update, however little time passed; with them it stays its captor's for a while.
TEST_F(CityRebellionTest, ACityMadeWithoutRebelDaysGoesBackToItsNativesAtItsFirstUpdate) {
    Relation(1, 2).hostility = 0.6f;
    for (const float rebelDays : {0.0f, 10.0f}) {
        SCOPED_TRACE("rebel days " + std::to_string(rebelDays));
        KVTuning tuning = game.GetTuning();
        tuning.cityRebelDays = rebelDays;
        game.SetTuning(tuning);
        City& city = AddCity(1, 10.0f, 2);
        city.SetWalls(1.0f);
        city.SetGarrisonCount(4);
        city.SetSupplies(50.0f);
        city.UpdateRebellion(0.0f);
        EXPECT_EQ(city.GetCaptorFaction(), rebelDays > 0.0f ? 2 : -1);
    }
}

TEST_F(CityRebellionTest, ARebellionHandsTheCityToTheNativesAllyOrToFactionZero) {
    City& allied = HeldCity(0);
    Relation(1, 0).status = Status::Alliance;
    allied.SetUnrest(3.9f);
    allied.UpdateRebellion(1.0f);
    EXPECT_EQ(allied.GetCaptorFaction(), 0) << "the natives' ally takes it";

    Relation(1, 0).status = Status::Hostile;
    game.SetGamePhase(KVGame::GamePhase::Vidoduvi);
    City& early = HeldCity(0);
    early.SetUnrest(3.9f);
    early.UpdateRebellion(1.0f);
    EXPECT_EQ(early.GetCaptorFaction(), 0) << "a player city before the game proper goes to faction 0";

    game.SetGamePhase(KVGame::GamePhase::Game);
    City& late = HeldCity(0);
    late.SetUnrest(3.9f);
    late.UpdateRebellion(1.0f);
    EXPECT_EQ(late.GetCaptorFaction(), -1);
}

TEST_F(CityRebellionTest, OnlyThePlayersCitiesPostTheRevoltsBeginningAndEnd) {
    City& ours = AddCity(2, 10.0f, 1);  // sparta's natives held by the player
    Relation(1, 2).hostility = 0.6f;
    ours.SetWalls(1.0f);
    ours.SetSupplies(50.0f);
    ours.SetRebelThreshold(100.0f);
    ours.UpdateRebellion(1.0f);
    ours.UpdateRebellion(1.0f);
    ours.SetGarrisonCount(10);
    ours.UpdateRebellion(1.0f);
    EXPECT_EQ(ours.texts, (std::vector<uint32_t>{1326, 1327})) << "once per change";
    ASSERT_EQ(scene.log.size(), 2u);
    EXPECT_EQ(scene.log[1].sound, 3);

    City& theirs = HeldCity(0);  // held by sparta
    theirs.SetRebelThreshold(100.0f);
    theirs.UpdateRebellion(1.0f);
    EXPECT_TRUE(theirs.texts.empty());
}

}  // namespace
