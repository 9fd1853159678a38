#pragma once
// The entity classes the world core defines, registered under the names the
// entity files give them: commands, buffs, the particle effects, cargo piles
// and terrain props. A test that loads such definitions registers these
// without the actors' or the interface's classes, so the world's libraries
// are all it links.

#include "game/commands/KVEntityCommandType.h"
#include "game/world/KVEntityBloodParticles.h"
#include "game/world/KVEntityBuffType.h"
#include "game/world/KVEntityCargoPileType.h"
#include "game/world/KVEntityDustParticles.h"
#include "game/world/KVEntityFireParticles.h"
#include "game/world/KVEntityHarvestParticles.h"
#include "game/world/KVEntityParticleBaseType.h"
#include "game/world/KVEntitySmokeParticles.h"
#include "game/world/KVEntitySplashParticles.h"
#include "game/world/KVEntitySplinterParticles.h"
#include "game/world/KVEntityStoneImpactParticles.h"
#include "game/world/KVEntityTerrainPropType.h"
#include "game/world/KVEntityWaveParticles.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/entities/RV3EntityTypePrototype.h"

namespace kvworldtest {

template <class Type>
void RegisterWorldEntityClass(RV3EntityManager& manager, const char* className) {
    manager.RegisterClass(&RV3EntityTypePrototypeOf<Type>::Instance(), className);
}

inline void RegisterWorldEntityClasses(RV3EntityManager& manager) {
    RegisterWorldEntityClass<KVEntityCommandType>(manager, "command");
    RegisterWorldEntityClass<KVEntityBuffType>(manager, "buff");
    RegisterWorldEntityClass<KVEntityParticleBaseType>(manager, "particlebase");
    RegisterWorldEntityClass<KVEntitySmokeParticlesType>(manager, "smokeparticles");
    RegisterWorldEntityClass<KVEntityFireParticlesType>(manager, "fireparticles");
    RegisterWorldEntityClass<KVEntityHarvestParticlesType>(manager, "harvestparticles");
    RegisterWorldEntityClass<KVEntityDustParticlesType>(manager, "dustparticles");
    RegisterWorldEntityClass<KVEntityBloodParticlesType>(manager, "bloodparticles");
    RegisterWorldEntityClass<KVEntitySplinterParticlesType>(manager, "splinterparticles");
    RegisterWorldEntityClass<KVEntityWaveParticlesType>(manager, "waveparticles");
    RegisterWorldEntityClass<KVEntitySplashParticlesType>(manager, "splashparticles");
    RegisterWorldEntityClass<KVEntityStoneImpactParticlesType>(manager, "stoneimpactparticles");
    RegisterWorldEntityClass<KVEntityCargoPileType>(manager, "cargopile");
    RegisterWorldEntityClass<KVEntityTerrainPropType>(manager, "terrainprop");
}

}  // namespace kvworldtest
