#pragma once
// Process-wide values of the session, shared by every game object: those set
// once at program start, before any data file is read, and the tuning values
// the globals table ("resources\data\globals.xnt") and the ground-cover
// table replace whenever they are read. A value whose key the table lacks
// keeps what it held.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "rv3/xml/RV3Color.h"

class KVBrigadeType;
class RV3EntityBaseType;

namespace KVSession {

// The compiled-in default of "msecinday": milliseconds of real time per game day.
inline constexpr float kDefaultMsecInDay = 9863.013671875f;

// Milliseconds per game day at the normal time rate ("msecinday").
extern float g_msecInDay;
// Seconds per game day as computed at start; loading "msecinday" leaves it,
// so truce countdowns and the diplomacy window keep this figure.
extern const float g_secondsPerGameDay;

// Days in a game year ("daysinyear").
extern float g_daysInYear;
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

// Experience needed for each level ("xplevel"), strictly increasing.
extern std::vector<float> g_xpLevels;

// Skill cost rows ("skillcost"), four costs each; the skill indices brigades use.
enum Skill : size_t { kSkillInitiative, kSkillLogistics, kSkillHeroics, kSkillEngineering, kSkillCount };
extern std::array<std::array<int32_t, 4>, kSkillCount> g_skillCosts;

// Index of the ground-cover type named "cropsdense"; -1 until one is read.
extern int32_t g_denseCropsIndex;

// The fog of war: on at start; the script command "fog" turns it off and on.
// While it is off every object shows and no sight or fog cell is kept up.
extern bool g_fogOfWar;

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

// Particle systems the game makes by kind (class id 'PSYS').
enum ParticleKind : size_t {
    kParticlesBlood,
    kParticlesBrigadeDust,
    kParticlesIdleWaves,
    kParticlesShipMovementWaves,
    kParticlesMovementWaves,
    kParticlesSplashes,
    kParticleKindCount
};

inline constexpr std::array<EntityTypeName, kParticleKindCount> kParticleTypes = {{
    {"bloodparticles", "bloodparticles"},
    {"brigadedustparticles", "dustparticles"},
    {"idlewaveparticles", "waveparticles"},
    {"shipmovementwaveparticles", "waveparticles"},
    {"movementwaveparticles", "waveparticles"},
    {"splashparticles", "splashparticles"},
}};

// The types above as the globals load found them; null when absent. Not owned.
extern std::array<KVBrigadeType*, kSpecialBrigadeCount> g_specialBrigadeTypes;
extern std::array<RV3EntityBaseType*, kParticleKindCount> g_particleTypes;

// Puts every value above back to its start-up form. The last game of the
// process calls it when it goes: the brigade and particle types named here
// die with its entity manager, and the next game (a new campaign, a test)
// must not start from the last one's calendar.
void ResetSessionConstants();

}  // namespace KVSession
