/*
 * Defines the session's tuning variables, which live as long as the process: values loaded for one
 * session stay until ResetSessionConstants runs. A default changed here must be changed there too.
 */
#include "game/world/KVSessionConstants.h"

namespace KVSession {

float       g_msecInDay = kDefaultMsecInDay;
// About 9.863 seconds; it does not follow later changes of g_msecInDay.
const float g_secondsPerGameDay = kDefaultMsecInDay / 1000.0f;

float       g_daysInYear = 360.0f;
float       g_plantingDate = 90.0f;
float       g_milkRipeDate = 180.0f;
float       g_harvestDate = 270.0f;
const float g_sheepSeasonStart = 0.0f;
const float g_sheepSeasonEnd = 90.0f;

std::array<RV3Color, kInterfaceColourCount> g_interfaceColours{};

std::vector<float> g_xpLevels;
std::array<std::array<int32_t, 4>, kSkillCount> g_skillCosts{};
int32_t g_denseCropsIndex = -1;

std::array<KVBrigadeType*, kSpecialBrigadeCount> g_specialBrigadeTypes{};
std::array<RV3EntityBaseType*, kParticleKindCount> g_particleTypes{};

bool g_fogOfWar = true;

void ResetSessionConstants() {
    g_msecInDay = kDefaultMsecInDay;
    g_daysInYear = 360.0f;
    g_plantingDate = 90.0f;
    g_milkRipeDate = 180.0f;
    g_harvestDate = 270.0f;
    g_interfaceColours = {};
    g_xpLevels.clear();
    g_skillCosts = {};
    g_denseCropsIndex = -1;
    // Only the pointers are cleared; the types they point to are not deleted.
    g_specialBrigadeTypes = {};
    g_particleTypes = {};
    g_fogOfWar = true;
}

}  // namespace KVSession
