/*
 * Builds a ring of brigades around one city, lets the city work out its siege balance, and
 * compares that with the same formula fed by hand-summed sides. Brigades reach the sum by two
 * ways: one is contained in the city, the others are observers of its nearby patches. The patches
 * and the containment therefore have to be filled before the balance is updated.
 */
#include <gtest/gtest.h>

#include <array>

#include "CityFixture.h"
#include "game/world/KVWorldPatch.h"

namespace {

using namespace kvcitytest;
using kvhelpertest::HelperBrigade;
using Subclass = KVBrigadeType::Subclass;
using Captive = KVBrigade::BrigadeCaptiveState;

class CitySiegeTest : public CityTest {
protected:
    CitySiegeTest() {
        // The braces zero the other nine entries, so only entry 0 gives threat and ten men weigh
        // exactly 10.
        std::array<float, 10> threat{};
        threat[0] = 1.0f;  // one a man, whatever his class
        game.SetBrigadeThreatTable(threat);
        KVTuning tuning = game.GetTuning();
        tuning.siegeDamagePerDay = 1.0f;
        game.SetTuning(tuning);
    }
    HelperBrigade& Brigade(int32_t faction, float supplies, Subclass subclass = Subclass::None) {
        HelperBrigade& brigade = brigades.Add(nextId++, Own(new CityBrigadeType(app, subclass)), 10);
        brigade.SetOwnFaction(faction);
        brigade.SetSupplies(supplies);
        return brigade;
    }
    // What the whole brigade eats: the rate of one unit, with all three supply modifiers applied,
    // times its head count.
    static float Use(const KVBrigade& brigade) {
        return brigade.GetUnitSupplyConsumption(KVBrigade::kSupplyLogisticsBuff | KVBrigade::kSupplyGeneralLogistics |
                                                KVBrigade::kSupplyContainer) *
               static_cast<float>(brigade.GetUnitCount());
    }
    kvhelpertest::HelperWorld brigades{game};
    KVWorldPatch              near{nullptr};
    KVWorldPatch              beside{nullptr};
};

// Sparta's city: its recruits and a sparta brigade outside defend it; a player brigade and a
// player catapult besiege it; a routing player brigade and one of faction 0 count for nobody.
TEST_F(CitySiegeTest, TheBalanceCountsEachSidesBrigadesAroundTheCity) {
    game.SetGameDay(3.0f);
    City& city = AddCity(2, 10.0f);
    city.SetSupplies(100.0f);
    city.SetAvailableRecruits(5.0f);
    city.SetHitPoints(200.0f);
    city.GetNearbyPatches() = {&near, &beside};
    HelperBrigade& inside   = Brigade(2, 30.0f);
    city.AddContained(inside.Self());
    HelperBrigade& defender = Brigade(2, 20.0f);
    HelperBrigade& attacker = Brigade(1, 50.0f);
    HelperBrigade& catapult = Brigade(1, 10.0f, Subclass::Catapult);
    HelperBrigade& routed   = Brigade(1, 500.0f);
    routed.SetCaptive(Captive::Routing);
    HelperBrigade& bystander = Brigade(0, 500.0f);
    for (KVCmdObject* observer : std::initializer_list<KVCmdObject*>{&defender, &attacker, &routed, &bystander})
        near.AddObserver(observer);
    beside.AddObserver(&attacker);  // seen from two patches, counted once
    beside.AddObserver(&catapult);
    city.UpdateSiegeBalance();

    const float defenderSupplies = city.GetSupplies() + inside.GetSupplies() + 20.0f;
    const float defenderUse = Use(inside) + Use(defender);
    // Recruits weigh 0.8 each: 5 x 0.8 + 10 inside + 10 outside = 24.
    const float defenderThreat = 5.0f * 0.8f + 10.0f + 10.0f;
    const float attackerUse = Use(attacker) + Use(catapult);
    const float siegeDamage = attacker.GetSiegeDamagePerDay() + 3.0f * 3.0f / 1.5f;  // a catapult's by the tuning
    // The attackers' 60 is 50 + 10 supplies and their 20 is two brigades of ten; counting the
    // attacker once per patch would give 110 and 30.
    const float expected = KVCity::ComputeSiegeBalance(defenderSupplies, defenderUse, defenderThreat, 60.0f,
                                                       attackerUse, 20.0f, siegeDamage, 200.0f);
    // Without this a formula that yields 0 would also match a city that counted nobody.
    EXPECT_GT(expected, 0.0f);
    EXPECT_FLOAT_EQ(city.GetSiegeBalance(), expected);
    EXPECT_FLOAT_EQ(city.GetNextSiegeCheck(), 3.1f) << "a threatened city looks again soon";
}

}  // namespace
