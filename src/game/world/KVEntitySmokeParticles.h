#pragma once
// Smoke rising from chimneys and fires (entity class "smokeparticles"). Keys:
//   "initsmokealpha" 1.0, "initsmokesize" 0.1, "vertspeedrange" (0.1, 0.15), "horzspeed" 0.02,
//   "faderate" 0.05 (alpha per second), "sizerate" 0.1 (size per second).

#include "game/world/KVEntityParticleBaseType.h"
#include "rv3/3d/mesh/RV3EntityParticleSystem.h"

class KVEntitySmokeParticlesType : public KVEntityParticleBaseType {
public:
    KVEntitySmokeParticlesType(RV3EntityHost* app, RV3ConfigNode* definition);
    ~KVEntitySmokeParticlesType() override;

    std::unique_ptr<RV3EntityBase> CreateInstance() override;
    // Drifts along +x while it thins and spreads; dies once transparent.
    bool UpdateParticle(RV3Particle& particle, float dtMs) override;
    // One new puff at the emitter's position.
    void Emit(const float position[3]);

    float initAlpha = 1.0f;
    float initSize = 0.1f;
    float vertSpeedRange[2] = {0.1f, 0.15f};
    float horzSpeed = 0.02f;
    float fadeRate = 0.05f;
    float sizeRate = 0.1f;
};

class KVEntitySmokeParticles : public RV3EntityParticleSystem {
public:
    using RV3EntityParticleSystem::RV3EntityParticleSystem;
    void EmitParticle() override;
};
