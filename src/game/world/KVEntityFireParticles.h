#pragma once
// Flames (entity class "fireparticles"): particles start on a disc around the emitter, lean towards
// its centre and ride a gust that changes every one to four seconds. Keys:
//   "radius" 0.12, "sizerange" (0.05, 0.01), "vertspeed" (0.2, 0.03), "horzspeed" 0.03,
//   "faderate" 2.0 (the phase's rise per second, scaled by what is left of it).

#include "game/world/KVEntityParticleBaseType.h"
#include "rv3/3d/mesh/RV3EntityParticleSystem.h"

class KVEntityFireParticlesType : public KVEntityParticleBaseType {
public:
    KVEntityFireParticlesType(RV3EntityHost* app, RV3ConfigNode* definition);
    ~KVEntityFireParticlesType() override;

    std::unique_ptr<RV3EntityBase> CreateInstance() override;
    // Rises and burns out; dies when its phase reaches 0.9.
    bool UpdateParticle(RV3Particle& particle, float dtMs) override;
    void Emit(const float position[3], const float wind[3]);

    float radius = 0.12f;
    float sizeRange[2] = {0.05f, 0.01f};
    float vertSpeed[2] = {0.2f, 0.03f};
    float horzSpeed = 0.03f;
    float fadeRate = 2.0f;
};

class KVEntityFireParticles : public RV3EntityParticleSystem {
public:
    using RV3EntityParticleSystem::RV3EntityParticleSystem;
    // Draws a new gust when the old one has run out, then emits.
    void Think(float elapsedMs) override;
    void EmitParticle() override;

    float wind[3] = {0, 0, 0};
    float windTimer = 0;  // milliseconds left of the gust
};
