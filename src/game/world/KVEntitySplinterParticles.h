#pragma once
// Wood splinters where a missile strikes a ship or a palisade (entity class "splinterparticles";
// no emitter; code SPLN, and not a PRTB kind, so the world scene draws them apart). Key:
// "gravity" -0.8.

#include "game/world/KVEntityParticleBaseType.h"

class KVEntitySplinterParticlesType : public KVEntityParticleBaseType {
public:
    static constexpr uint32_t kClassId = RV3MakeId("SPLN");
    static constexpr int kBurstSize = 100;

    KVEntitySplinterParticlesType(RV3EntityHost* app, RV3ConfigNode* definition);
    ~KVEntitySplinterParticlesType() override;

    // Raises: splinters are only thrown by Burst and AddSplinter.
    std::unique_ptr<RV3EntityBase> CreateInstance() override;
    bool IsA(uint32_t classId) const override {
        return classId == kClassId || RV3EntityParticleSystemType::IsA(classId);
    }
    // Falls and turns; dies below the ground.
    bool UpdateParticle(RV3Particle& particle, float dtMs) override;
    // One splinter thrown back against the direction and out across the two side axes.
    void AddSplinter(const float origin[3], const float direction[3], const float sideB[3], const float sideA[3]);
    // kBurstSize splinters around the direction.
    void Burst(const float origin[3], const float direction[3]);

    float gravity = -0.8f;
};
