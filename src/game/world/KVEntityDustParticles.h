#pragma once
// Dust kicked up by marching brigades and working mines (entity class "dustparticles"). Keys:
//   "gravity" -0.4, "fadespeed" 0.6 (alpha per second once falling), "growspeed" 0.3,
//   "initspeed" 0.3.

#include "game/world/KVEntityParticleBaseType.h"
#include "rv3/3d/mesh/RV3EntityParticleSystem.h"

class KVEntityDustParticlesType : public KVEntityParticleBaseType {
public:
    // How far a new particle may land from the point it was thrown at, in world units along x and z.
    static constexpr float kSpawnJitter = 0.05f;

    KVEntityDustParticlesType(RV3EntityHost* app, RV3ConfigNode* definition);
    ~KVEntityDustParticlesType() override;

    std::unique_ptr<RV3EntityBase> CreateInstance() override;
    // Fades only while falling; the horizontal drift dies away.
    bool UpdateParticle(RV3Particle& particle, float dtMs) override;
    // Throws one particle from the point along the direction (scaled by "initspeed").
    void AddParticle(const float position[3], const float direction[3]);

    float gravity = -0.4f;
    float fadeSpeed = 0.6f;
    float growSpeed = 0.3f;
    float initSpeed = 0.3f;
};

class KVEntityDustParticles : public RV3EntityParticleSystem {
public:
    using RV3EntityParticleSystem::RV3EntityParticleSystem;
    void EmitParticle() override;

    float spawnRadius = 0.3f;
};
