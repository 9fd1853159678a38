#pragma once
// Chaff thrown up over a field at harvest (entity class "harvestparticles"; no keys of its own).

#include "game/world/KVEntityParticleBaseType.h"
#include "rv3/3d/mesh/RV3EntityParticleSystem.h"

class KVEntityHarvestParticlesType : public KVEntityParticleBaseType {
public:
    using KVEntityParticleBaseType::KVEntityParticleBaseType;
    ~KVEntityHarvestParticlesType() override;

    std::unique_ptr<RV3EntityBase> CreateInstance() override;
    // Rises, slows (faster while rising than while falling) and dies below the ground while falling.
    bool UpdateParticle(RV3Particle& particle, float dtMs) override;
    void Emit(const float position[3]);
};

class KVEntityHarvestParticles : public RV3EntityParticleSystem {
public:
    using RV3EntityParticleSystem::RV3EntityParticleSystem;
    void EmitParticle() override;
};
