#pragma once
// Blood thrown at a hit (entity class "bloodparticles"; no keys, no emitter).

#include "game/world/KVEntityParticleBaseType.h"

class KVEntityBloodParticlesType : public KVEntityParticleBaseType {
public:
    using KVEntityParticleBaseType::KVEntityParticleBaseType;
    ~KVEntityBloodParticlesType() override;

    // Raises: blood is only thrown by AddParticle.
    std::unique_ptr<RV3EntityBase> CreateInstance() override;
    // Fades out in a third of a second.
    bool UpdateParticle(RV3Particle& particle, float dtMs) override;
    void AddParticle(const float position[3], const float direction[3]);
};
