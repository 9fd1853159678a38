/*
 * Throws blood from a hit: AddParticle starts one particle with a jittered direction and a random
 * speed, and UpdateParticle moves and fades it until its alpha falls below zero.
 */
#include "game/world/KVEntityBloodParticles.h"

#include <algorithm>

#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"

KVEntityBloodParticlesType::~KVEntityBloodParticlesType() = default;

std::unique_ptr<RV3EntityBase> KVEntityBloodParticlesType::CreateInstance() {
    RV3_THROW(RV3Exception, std::wstring(L"Cannot instantiate blood particle emitter."), "KVEntityBloodParticles");
}

void KVEntityBloodParticlesType::AddParticle(const float position[3], const float direction[3]) {
    float v[3];
    for (int axis = 0; axis < 3; ++axis) v[axis] = direction[axis] + Signed() * 0.2f;
    // One factor scales all three axes, so it changes the speed and not the heading; the floor of
    // 0.1 keeps a low draw from nearly stopping the particle.
    const float s = std::max(Unit(), 0.1f);
    RV3Particle& p = AppendParticle();
    for (int axis = 0; axis < 3; ++axis) {
        p.velocity[axis] = s * v[axis];
        p.position[axis] = position[axis];
    }
    p.size = 0.02f;
}

bool KVEntityBloodParticlesType::UpdateParticle(RV3Particle& p, float dtMs) {
    const float t = dtMs / 1000.0f;
    for (int axis = 0; axis < 3; ++axis) p.position[axis] += p.velocity[axis] * t;
    p.colour[3] -= 3.0f * t;
    return p.colour[3] >= 0;
}
