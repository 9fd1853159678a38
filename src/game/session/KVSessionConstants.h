#pragma once
// Process-wide values of the session set once at program start, before any
// data file is read. Some are defaults of keys of the globals tuning table,
// which may replace them later; the rest never change while the program runs.

#include <array>
#include <cstddef>

#include "rv3/xml/RV3Color.h"

namespace KVSession {

// The compiled-in default of "msecinday": milliseconds of real time per game day.
inline constexpr float kDefaultMsecInDay = 9863.013671875f;

// Milliseconds per game day at the normal time rate ("msecinday").
extern float g_msecInDay;
// Seconds per game day as computed at start; loading "msecinday" leaves it,
// so truce countdowns and the diplomacy window keep this figure.
extern const float g_secondsPerGameDay;

// Days of the year ("plantingdate", "milkripedate", "harvestdate").
extern float g_plantingDate;
extern float g_milkRipeDate;
extern float g_harvestDate;
// The sheep goal acts from the start to the end day of the year, both included.
extern const float g_sheepSeasonStart;
extern const float g_sheepSeasonEnd;

// Interface colours, in the order of their globals keys.
enum InterfaceColour : size_t {
    kColourSelectFriendly,      // "clrselectfriendly"
    kColourSelectEnemy,         // "clrselectenemy"
    kColourSelectNeutral,       // "clrselectneutral"
    kColourFriendlyMissileRange,  // "clrfriendlymissilerange"
    kColourEnemyMissileRange,   // "clrenemymissilerange"
    kColourSupply,              // "clrsupply"
    kColourBuff,                // "clrbuff"
    kInterfaceColourCount
};
// Transparent black until the globals table sets them.
extern std::array<RV3Color, kInterfaceColourCount> g_interfaceColours;

// The special brigade kinds a city creates by index, and the caravans of trade routes.
enum SpecialBrigade : size_t {
    kBrigadeWorker,
    kBrigadeCatapult,
    kBrigadeTrireme,
    kBrigadeLandCaravan,
    kBrigadeSeaCaravan,
    kBrigadeMigrant,
    kSpecialBrigadeCount
};

struct EntityTypeName {
    const char* typeName;
    const char* className;
};

inline constexpr std::array<EntityTypeName, kSpecialBrigadeCount> kSpecialBrigades = {{
    {"workerbrigade", "brigade"},
    {"catapultbrigade", "brigade"},
    {"triremebrigade", "brigade"},
    {"landcaravanbrigade", "brigade"},
    {"seacaravanbrigade", "brigade"},
    {"migrantbrigade", "brigade"},
}};

}  // namespace KVSession
