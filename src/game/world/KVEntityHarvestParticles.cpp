/*
 * Throws particles up from a random spot in a 0.6 by 0.6 square around the emitter and moves them
 * until they sink below height 0. The emitter supplies only its world position; the type appends
 * the particle and later advances it.
 */
#include "game/world/KVEntityHarvestParticles.h"

#include <cmath>

KVEntityHarvestParticlesType::~KVEntityHarvestParticlesType() = default;

std::unique_ptr<RV3EntityBase> KVEntityHarvestParticlesType::CreateInstance() {
    return std::make_unique<KVEntityHarvestParticles>(this);
}

void KVEntityHarvestParticlesType::Emit(const float position[3]) {
    const float ox = Signed() * 0.3f;
    const float oz = Signed() * 0.3f;
    const float a = Signed();
    const float b = Signed();
    // The 2 on the vertical axis keeps the divisor at 2 or more and the throw steep: a = b = 0
    // goes straight up, a = b = -1 still gives 2 / 2.449 = 0.82 of the speed upwards.
    const float g = std::sqrt(a * a + 4.0f + b * b);
    const float s = 0.75f + Unit() * 0.25f;
    RV3Particle& p = AppendParticle();
    p.velocity[0] = s * a / g;
    p.velocity[1] = s * 2.0f / g;
    p.velocity[2] = s * b / g;
    p.position[0] = position[0] + ox;
    p.position[1] = position[1];
    p.position[2] = position[2] + oz;
    p.size = 0.015f;
}

bool KVEntityHarvestParticlesType::UpdateParticle(RV3Particle& p, float dtMs) {
    const float t = dtMs / 1000.0f;
    for (int axis = 0; axis < 3; ++axis) p.position[axis] += p.velocity[axis] * t;
    p.velocity[1] -= p.velocity[1] > 0 ? t * 0.4f : t * 0.2f;
    // Both tests are needed, so a particle starting below height 0 survives while it still rises.
    return !(p.position[1] < 0 && p.velocity[1] < 0);
}

void KVEntityHarvestParticles::EmitParticle() {
    float position[3];
    GetEmitterPosition(*this, position);
    static_cast<KVEntityHarvestParticlesType*>(ParticleType())->Emit(position);
}
