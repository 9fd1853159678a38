/*
 * Simulates flames whose particles start around a centre, draw inwards and rise. The system keeps
 * a wind that changes from time to time and passes it to the type, which adds it to the velocity
 * of each new particle. Particles already in flight keep the velocity they were given.
 */
#include "game/world/KVEntityFireParticles.h"

#include <algorithm>
#include <cmath>

#include "rv3/entities/RV3ConfigNode.h"

KVEntityFireParticlesType::KVEntityFireParticlesType(RV3EntityHost* app, RV3ConfigNode* definition)
    : KVEntityParticleBaseType(app, definition) {
    if (!definition) return;
    ReadFloat(*definition, "radius", radius);
    ReadPair(*definition, "sizerange", sizeRange);
    ReadPair(*definition, "vertspeed", vertSpeed);
    ReadFloat(*definition, "horzspeed", horzSpeed);
    ReadFloat(*definition, "faderate", fadeRate);
    definition->Rewind();
}

KVEntityFireParticlesType::~KVEntityFireParticlesType() = default;

std::unique_ptr<RV3EntityBase> KVEntityFireParticlesType::CreateInstance() {
    return std::make_unique<KVEntityFireParticles>(this);
}

void KVEntityFireParticlesType::Emit(const float position[3], const float wind[3]) {
    const float ox = Signed() * radius;
    const float oz = Signed() * radius;
    // The direction points back to the centre. An offset of (0.3, 0.4) has length 0.5 and gives
    // (-0.6, -0.8), so the inward speed is horzSpeed whatever the distance.
    float dx = -ox;
    float dz = -oz;
    const float length = std::sqrt(dx * dx + dz * dz);
    // A particle drawn exactly on the centre has no way in: it only rises.
    if (length > 0) {
        dx /= length;
        dz /= length;
    }
    const float vertical = Lerp(vertSpeed, Signed());
    const float size = Lerp(sizeRange, Signed());
    RV3Particle& p = AppendParticle();
    p.velocity[0] = horzSpeed * dx + wind[0];
    p.velocity[1] = vertical + wind[1];
    p.velocity[2] = horzSpeed * dz + wind[2];
    p.position[0] = position[0] + ox;
    p.position[1] = position[1];
    p.position[2] = position[2] + oz;
    p.size = size;
}

bool KVEntityFireParticlesType::UpdateParticle(RV3Particle& p, float dtMs) {
    const float t = dtMs / 1000.0f;
    for (int axis = 0; axis < 3; ++axis) p.position[axis] += p.velocity[axis] * t;
    // The frame advances more slowly as it nears 1. The floor of 0.05 per second guarantees an
    // end: from 0 the limit of 0.9 is reached within 18 seconds, even with a fade rate of zero.
    p.frame += t * std::max((1.0f - p.frame) * fadeRate, 0.05f);
    return p.frame < 0.9f;
}

void KVEntityFireParticles::Think(float elapsedMs) {
    auto* type = static_cast<KVEntityFireParticlesType*>(ParticleType());
    windTimer -= elapsedMs;
    if (windTimer <= 0) {
        wind[0] = type->Signed() * type->horzSpeed * 0.5f;
        wind[2] = type->Signed() * type->horzSpeed * 0.5f;
        // The vertical gust scales with the width of the speed range, so equal limits give none.
        wind[1] = type->Signed() * (type->vertSpeed[1] - type->vertSpeed[0]) * 0.5f;
        windTimer = type->Signed() * 3000.0f + 1000.0f;
    }
    // The base runs after the wind is refreshed, so that particles emitted from here on use the
    // new values.
    RV3EntityParticleSystem::Think(elapsedMs);
}

void KVEntityFireParticles::EmitParticle() {
    float position[3];
    GetEmitterPosition(*this, position);
    static_cast<KVEntityFireParticlesType*>(ParticleType())->Emit(position, wind);
}
