#pragma once
// The emitter half of a particle system: each think it works out how many particles are due at its
// own randomly drawn rate and asks its concrete kind to emit them into the type's shared list.

#include "rv3/3d/mesh/RV3EntityMesh.h"

class RV3EntityParticleSystemType;

class RV3EntityParticleSystem : public RV3EntityMesh {
public:
    // Keeps the type (a particle-system type), which must outlive the entity, and draws a rate.
    explicit RV3EntityParticleSystem(RV3EntityBaseType* type);
    ~RV3EntityParticleSystem() override;

    // Emits as many particles as EmitCount says for frameMs.
    void Think(float frameMs) override;
    // The most particles one think emits, whatever the rate.
    static constexpr int32_t kMaxBurst = 10000;

    // Particles due after dtMs more, at most kMaxBurst; 0 while the type holds its maximum or the
    // rate is not positive.
    int32_t EmitCount(float dtMs);
    // Creates one particle and appends it to the type's list.
    virtual void EmitParticle() = 0;

    float GetRate() const { return m_rate; }
    float GetEmitTime() const { return m_emitTime; }

protected:
    RV3EntityParticleSystemType* ParticleType() const;

private:
    void DrawRate();

    float m_emitTime = 0;  // milliseconds towards the next particle
    float m_rate = 0;      // particles per second
};
