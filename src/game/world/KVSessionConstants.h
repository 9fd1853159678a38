#pragma once
// The fixed names and indices of the session's tuning (KVTuning): the
// interface colours, skills, special brigade kinds and particle kinds by
// index, the entity types the globals load looks up for them, and the
// compiled-in default of "msecinday".

#include <array>
#include <cstddef>
#include <cstdint>

namespace KVSession {

// The compiled-in default of "msecinday": milliseconds of real time per game day.
inline constexpr float kDefaultMsecInDay = 9863.013671875f;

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

// The rows of the skill cost table ("skillcost"); the skill indices brigades use.
enum Skill : size_t { kSkillInitiative, kSkillLogistics, kSkillHeroics, kSkillEngineering, kSkillCount };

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

}  // namespace KVSession
