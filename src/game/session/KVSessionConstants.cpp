/*
 * Gives the session's tuning values their start values; seconds per game day come from the
 * compiled default (9863.01 ms gives about 9.863), not from g_msecInDay.
 */
#include "game/session/KVSessionConstants.h"

namespace KVSession {

float       g_msecInDay = kDefaultMsecInDay;
const float g_secondsPerGameDay = kDefaultMsecInDay / 1000.0f;

float       g_plantingDate = 90.0f;
float       g_milkRipeDate = 180.0f;
float       g_harvestDate = 270.0f;
const float g_sheepSeasonStart = 0.0f;
const float g_sheepSeasonEnd = 90.0f;

std::array<RV3Color, kInterfaceColourCount> g_interfaceColours{};

}  // namespace KVSession
