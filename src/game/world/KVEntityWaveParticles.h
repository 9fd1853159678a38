#pragma once
// Rings on the water behind ships and wading units (entity class "waveparticles"; no emitter).
// Keys: "initalpha" 0.7 (kept; nothing reads it yet), "initsize" 0.1, "faderate" 0.5 (phase per
// second), "sizerate" 0.1.

#include "game/world/KVEntityParticleBaseType.h"

class KVEntityWaveParticlesType : public KVEntityParticleBaseType {
public:
    static constexpr float kSurfaceHeight = 0.12f;

    KVEntityWaveParticlesType(RV3EntityHost* app, RV3ConfigNode* definition);
    ~KVEntityWaveParticlesType() override;

    // Raises: waves are only added by AddWave.
    std::unique_ptr<RV3EntityBase> CreateInstance() override;
    // Drifts while its speed factor (velocity y) runs down; fades in, holds, fades out, dies at phase 1.
    bool UpdateParticle(RV3Particle& particle, float dtMs) override;
    // One ring on the surface at (x, z); velocity y is the drift's speed factor.
    void AddWave(const float point[2], const float velocity[3]);

    float initAlpha = 0.7f;
    float initSize = 0.1f;
    float fadeRate = 0.5f;
    float sizeRate = 0.1f;
};
