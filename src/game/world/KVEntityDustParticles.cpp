/*
 * Simulates puffs of dust that are thrown up, slow down sideways, and fade once they sink. The
 * system picks a start point and direction for each particle, and the type, which holds the shared
 * settings, appends it and moves it on. Lengths of time arrive in milliseconds and are converted
 * to seconds for the rates.
 */
#include "game/world/KVEntityDustParticles.h"

#include <algorithm>

#include "rv3/entities/RV3ConfigNode.h"

namespace {

// Moves value towards 0 by step, stopping there.
float Settle(float value, float step) {
    // The clamp prevents overshooting: 0.05 with a step of 0.2 ends at 0, not at -0.15, so drift
    // never reverses.
    if (value > 0) return std::max(value - step, 0.0f);
    return std::min(value + step, 0.0f);
}

}  // namespace

KVEntityDustParticlesType::KVEntityDustParticlesType(RV3EntityHost* app, RV3ConfigNode* definition)
    : KVEntityParticleBaseType(app, definition) {
    if (!definition) return;
    ReadFloat(*definition, "gravity", gravity);
    ReadFloat(*definition, "fadespeed", fadeSpeed);
    ReadFloat(*definition, "growspeed", growSpeed);
    ReadFloat(*definition, "initspeed", initSpeed);
    definition->Rewind();
}

KVEntityDustParticlesType::~KVEntityDustParticlesType() = default;

std::unique_ptr<RV3EntityBase> KVEntityDustParticlesType::CreateInstance() {
    return std::make_unique<KVEntityDustParticles>(this);
}

void KVEntityDustParticlesType::AddParticle(const float position[3], const float direction[3]) {
    const float jx = Signed() * kSpawnJitter;
    const float jz = Signed() * kSpawnJitter;
    RV3Particle& p = AppendParticle();
    for (int axis = 0; axis < 3; ++axis) p.velocity[axis] = initSpeed * direction[axis];
    p.position[0] = position[0] + jx;
    p.position[1] = position[1];
    p.position[2] = position[2] + jz;
    // The particle starts without size and gains it in UpdateParticle.
    p.size = 0;
    p.colour[3] = 0.6f;
}

bool KVEntityDustParticlesType::UpdateParticle(RV3Particle& p, float dtMs) {
    const float t = dtMs / 1000.0f;
    for (int axis = 0; axis < 3; ++axis) p.position[axis] += p.velocity[axis] * t;
    // With the default values, a particle thrown with an upward direction of 1 starts at 0.3,
    // stops rising after 0.75 seconds, and then loses its 0.6 alpha in about one second. Gravity
    // must be negative, or a rising particle would never begin to fade.
    if (p.velocity[1] < 0) p.colour[3] -= t * fadeSpeed;
    p.size += t * growSpeed;
    p.velocity[0] = Settle(p.velocity[0], 0.2f * t);
    p.velocity[2] = Settle(p.velocity[2], 0.2f * t);
    p.velocity[1] += t * gravity;
    return p.colour[3] > 0;
}

void KVEntityDustParticles::EmitParticle() {
    auto* type = static_cast<KVEntityDustParticlesType*>(ParticleType());
    float emitter[3];
    GetEmitterPosition(*this, emitter);
    float position[3];
    position[0] = emitter[0] + type->Signed() * spawnRadius;
    position[1] = emitter[1];
    position[2] = emitter[2] + type->Signed() * spawnRadius;
    float direction[3];
    direction[0] = type->Signed();
    // The upward part has a base of 1 while the sideways parts are centred on zero, which makes
    // the dust rise first.
    direction[1] = 1.0f + type->Unit();
    direction[2] = type->Signed();
    type->AddParticle(position, direction);
}
