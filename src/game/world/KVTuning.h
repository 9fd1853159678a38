#pragma once
// The game's tuning values, one record per session: the game constants of
// the globals table and the values the program starts with before any data
// file is read (the calendar, the colours, the experience and skill tables,
// the fog). The session reads the tables into it (KVGame::LoadGlobals,
// KVGame::LoadGroundCover); a key the table lacks keeps what its value held.
// The world reads it through its context. A new game starts from these
// values, never from the last game's.

#include <array>
#include <cstdint>
#include <vector>

#include "game/world/KVSessionConstants.h"
#include "rv3/xml/RV3Color.h"

class KVBrigadeType;
class KVWorldContext;
class KVWorldRules;
class RV3EntityBaseType;

// The game constants of the globals table, each under the name of its key
// ("const" and the field's name, lower case); every one is 0 until the table
// is read.
struct KVTuningConstants {
    float unitSupplyConsumption = 0.0f;
    float boatSupplyConsumption = 0.0f;
    float campingSupplyReduction = 0.0f;
    float shrineSupplyReduction = 0.0f;
    float citySupplyReduction = 0.0f;
    float brigadeTransferRate = 0.0f;
    float cargoTransferRate = 0.0f;
    float winterFarmRate = 0.0f;
    float springFarmRate = 0.0f;
    float summerFarmRate = 0.0f;
    float fallFarmRate = 0.0f;
    float winterFarmRateHigh = 0.0f;
    float springFarmRateHigh = 0.0f;
    float summerFarmRateHigh = 0.0f;
    float fallFarmRateHigh = 0.0f;
    float farmSetFireWork = 0.0f;
    float farmHealDays = 0.0f;
    float farmCapacity = 0.0f;
    float moraleHealRate = 0.0f;
    float moraleLowSupplyBuff = 0.0f;
    float moraleHeroicsBuff = 0.0f;
    float moraleShrineBuff = 0.0f;
    float moraleBrigadeBuff = 0.0f;
    float moraleBrigadeCombatBuff = 0.0f;
    float moraleMaxBrigadeRange = 0.0f;
    float moraleMaxBrigadeThreat = 0.0f;
    float moraleMissileBuff = 0.0f;
    float moraleUnpaidBuff = 0.0f;
    float moraleMercenaryBuff = 0.0f;
    float moraleAllyBuff = 0.0f;
    float missileMoraleDamage = 0.0f;
    float catapultMoraleDamage = 0.0f;
    float friendlyRoutMoraleDamage = 0.0f;
    float enemyRoutMoraleBuff = 0.0f;
    float brigadeRebelDays = 0.0f;
    float catapultSiegeDamage = 0.0f;
    float unitHealRate = 0.0f;
    float destructMult = 0.0f;
    float siegeDamagePerDay = 0.0f;
    float siegeHealPerDay = 0.0f;
    float cityRebelDays = 0.0f;
    float cityRebelHealDays = 0.0f;
    float wallDefenseVal = 0.0f;
    float wallConstructDays = 0.0f;
    float wallCost = 0.0f;
    float garrisonUnitHitPoints = 0.0f;
    float cityCatapultRange = 0.0f;
    float fortCatapultRange = 0.0f;
    float catapultUnitDamage = 0.0f;
    float campStartDays = 0.0f;
    float campEndDays = 0.0f;
    float incomePerCityPopPerDay = 0.0f;
    float villaIncomePerDay = 0.0f;
    float mineIncomePerDay = 0.0f;
    float tradeRouteIncomePerDay = 0.0f;
    float shrineIncomePerDay = 0.0f;
    float fortCostPerDay = 0.0f;
    float outpostCostPerDay = 0.0f;
    float cityGarrisonSize = 0.0f;
    float fortGarrisonSize = 0.0f;
    float villaGarrisonSize = 0.0f;
    float firingRatePerCityGarrisonUnit = 0.0f;
    float firingRatePerFortGarrisonUnit = 0.0f;
    float tradeRouteBuildKmPerDay = 0.0f;
    float tradeRouteBlockDays = 0.0f;
    float daysTillUnitDecay = 0.0f;
    float unitDecayDays = 0.0f;
    float minFarmHarvestRate = 0.0f;
    float minFarmBurnRate = 0.0f;
    float cityViewRange = 0.0f;
    float initiativeViewRange = 0.0f;
    float skillPointsPerLevel = 0.0f;
};

struct KVTuning : KVTuningConstants {
    // The tuning of that world, or the start-up values without one (a tool's
    // or a test's plain application).
    static const KVTuning& Of(const KVWorldRules* rules);
    // The same through the world's rules.
    static const KVTuning& Of(const KVWorldContext* world);

    // Seconds per game day as computed at start; loading "msecinday" leaves it,
    // so truce countdowns and the diplomacy window keep this figure.
    static constexpr float kSecondsPerGameDay = KVSession::kDefaultMsecInDay / 1000.0f;
    // The sheep goal acts from the start to the end day of the year, both included.
    static constexpr float kSheepSeasonStart = 0.0f;
    static constexpr float kSheepSeasonEnd = 90.0f;

    // Milliseconds per game day at the normal time rate ("msecinday").
    float msecInDay = KVSession::kDefaultMsecInDay;
    // Days in a game year ("daysinyear").
    float daysInYear = 360.0f;
    // Days of the year ("plantingdate", "milkripedate", "harvestdate").
    float plantingDate = 90.0f;
    float milkRipeDate = 180.0f;
    float harvestDate = 270.0f;
    // Interface colours by KVSession::InterfaceColour; transparent black until the table sets them.
    std::array<RV3Color, KVSession::kInterfaceColourCount> interfaceColours{};
    // Experience needed for each level ("xplevel"), strictly increasing.
    std::vector<float> xpLevels;
    // Skill cost rows ("skillcost") by KVSession::Skill, four costs each.
    std::array<std::array<int32_t, 4>, KVSession::kSkillCount> skillCosts{};
    // Index of the ground-cover type named "cropsdense"; -1 until one is read.
    int32_t denseCropsIndex = -1;
    // The fog of war: on at start. While it is off every object shows and no
    // sight or fog cell is kept up.
    bool fogOfWar = true;
    // The special brigade kinds (KVSession::kSpecialBrigades) and particle
    // systems (KVSession::kParticleTypes) as the globals load found them; null
    // when absent. Not owned: they die with the entity manager that made them.
    std::array<KVBrigadeType*, KVSession::kSpecialBrigadeCount> specialBrigadeTypes{};
    std::array<RV3EntityBaseType*, KVSession::kParticleKindCount> particleTypes{};
};
