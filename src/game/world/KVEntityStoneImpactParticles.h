#pragma once
// Stone chips where a missile strikes rock or a wall (entity class "stoneimpactparticles"; no
// emitter). Keys: "gravity" -2.0, "speedrange" (0.05, 1.0), "sizerange" (0.001, 0.003),
// "clrrange" (0.1, 0.4) (the grey level).

#include "game/world/KVEntityParticleBaseType.h"

class KVEntityStoneImpactParticlesType : public KVEntityParticleBaseType {
public:
    KVEntityStoneImpactParticlesType(RV3EntityHost* app, RV3ConfigNode* definition);
    ~KVEntityStoneImpactParticlesType() override;

    // Raises: chips are only thrown by AddParticle.
    std::unique_ptr<RV3EntityBase> CreateInstance() override;
    // Falls; dies below the ground.
    bool UpdateParticle(RV3Particle& particle, float dtMs) override;
    // Throws one chip, each axis of the direction scaled by its own draw of "speedrange".
    void AddParticle(const float position[3], const float direction[3]);

    float gravity = -2.0f;
    float speedRange[2] = {0.05f, 1.0f};
    float sizeRange[2] = {0.001f, 0.003f};
    float colourRange[2] = {0.1f, 0.4f};
};
