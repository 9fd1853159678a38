/*
 * Emits puffs that rise at a random speed, spread, thin out and are pushed sideways until their
 * alpha is used up. The constructor reads the settings, the emitter passes its position to Emit,
 * and UpdateParticle then ages each puff with the same settings.
 */
#include "game/world/KVEntitySmokeParticles.h"

#include "rv3/entities/RV3ConfigNode.h"

KVEntitySmokeParticlesType::KVEntitySmokeParticlesType(RV3EntityHost* app, RV3ConfigNode* definition)
    : KVEntityParticleBaseType(app, definition) {
    if (!definition) return;
    ReadFloat(*definition, "initsmokealpha", initAlpha);
    ReadFloat(*definition, "initsmokesize", initSize);
    ReadPair(*definition, "vertspeedrange", vertSpeedRange);
    ReadFloat(*definition, "horzspeed", horzSpeed);
    ReadFloat(*definition, "faderate", fadeRate);
    ReadFloat(*definition, "sizerate", sizeRate);
    definition->Rewind();
}

KVEntitySmokeParticlesType::~KVEntitySmokeParticlesType() = default;

std::unique_ptr<RV3EntityBase> KVEntitySmokeParticlesType::CreateInstance() {
    return std::make_unique<KVEntitySmokeParticles>(this);
}

void KVEntitySmokeParticlesType::Emit(const float position[3]) {
    const float vertical = Lerp(vertSpeedRange, Unit());
    // Each side speed lies within horzSpeed of zero, so a puff may start off in any horizontal
    // direction.
    const float vx = Signed() * horzSpeed;
    const float vz = Signed() * horzSpeed;
    RV3Particle& p = AppendParticle();
    p.velocity[0] = vx;
    p.velocity[1] = vertical;
    p.velocity[2] = vz;
    for (int axis = 0; axis < 3; ++axis) p.position[axis] = position[axis];
    p.size = initSize;
    p.colour[3] = initAlpha;
}

bool KVEntitySmokeParticlesType::UpdateParticle(RV3Particle& p, float dtMs) {
    const float t = dtMs / 1000.0f;
    for (int axis = 0; axis < 3; ++axis) p.position[axis] += p.velocity[axis] * t;
    p.colour[3] -= t * fadeRate;
    p.size += t * sizeRate;
    // A steady push along x, whatever the starting drift: 0.02 more speed per second, about 4
    // units of travel after 20 s.
    p.velocity[0] += t * 0.02f;
    // Alpha is the puff's only clock: 1.0 at 0.05 per second lasts 20 s, by which time the size
    // has grown from 0.1 to 2.1.
    return p.colour[3] > 0;
}

void KVEntitySmokeParticles::EmitParticle() {
    float position[3];
    GetEmitterPosition(*this, position);
    static_cast<KVEntitySmokeParticlesType*>(ParticleType())->Emit(position);
}
