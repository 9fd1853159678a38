#pragma once
// Spray where something strikes the water (entity class "splashparticles"; no emitter). Keys:
//   "speedrange" (0.1, 0.2), "size" 0.01, "fadetime" 1.0 (seconds at full alpha), "gravity" -0.1.

#include "game/world/KVEntityParticleBaseType.h"

class KVEntitySplashParticlesType : public KVEntityParticleBaseType {
public:
    // Water level plus a hundredth so the spray never hides in the surface.
    static constexpr float kSurfaceHeight = 0.12f;

    KVEntitySplashParticlesType(RV3EntityHost* app, RV3ConfigNode* definition);
    ~KVEntitySplashParticlesType() override;

    // Raises: splashes are only thrown by AddParticle.
    std::unique_ptr<RV3EntityBase> CreateInstance() override;
    // Fades in over 0.1 s, holds until "fadetime", fades out; dies at fadetime + 0.11 s.
    bool UpdateParticle(RV3Particle& particle, float dtMs) override;
    // Throws one drop from the water surface under the point along the direction.
    void AddParticle(const float position[3], const float direction[3]);

    float speedRange[2] = {0.1f, 0.2f};
    float size = 0.01f;
    float fadeTime = 1.0f;
    float gravity = -0.1f;
};
