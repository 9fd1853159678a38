/*
 * Adds rings to the water and ages them, with the type itself holding the particles. AddWave
 * starts a ring invisible; UpdateParticle then drifts, grows and fades it by the phase in its
 * frame field, and returns false when it is over.
 */
#include "game/world/KVEntityWaveParticles.h"

#include <algorithm>

#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/entities/RV3ConfigNode.h"

KVEntityWaveParticlesType::KVEntityWaveParticlesType(RV3EntityHost* app, RV3ConfigNode* definition)
    : KVEntityParticleBaseType(app, definition) {
    if (!definition) return;
    ReadFloat(*definition, "initalpha", initAlpha);
    ReadFloat(*definition, "initsize", initSize);
    ReadFloat(*definition, "faderate", fadeRate);
    ReadFloat(*definition, "sizerate", sizeRate);
    definition->Rewind();
}

KVEntityWaveParticlesType::~KVEntityWaveParticlesType() = default;

std::unique_ptr<RV3EntityBase> KVEntityWaveParticlesType::CreateInstance() {
    RV3_THROW(RV3Exception, std::wstring(L"Error instantiating wave particle emitter."), "KVEntityWaveParticles");
}

void KVEntityWaveParticlesType::AddWave(const float point[2], const float velocity[3]) {
    const float size = initSize + Unit() * 0.02f;
    RV3Particle& p = AppendParticle();
    p.position[0] = point[0];
    p.position[1] = kSurfaceHeight;
    p.position[2] = point[1];
    for (int axis = 0; axis < 3; ++axis) p.velocity[axis] = velocity[axis];
    p.size = size;
    p.colour[3] = 0;
}

bool KVEntityWaveParticlesType::UpdateParticle(RV3Particle& p, float dtMs) {
    const float t = dtMs / 1000.0f;
    // At the default fade rate of 0.5, a step of 100 ms adds 0.05, so a full phase takes two
    // seconds.
    p.frame += t * fadeRate;
    // Taken before it is lowered, so this step drifts at its starting speed. The factor loses 0.5
    // a second and stops at 0; below that the ring would drift backwards.
    const float k = p.velocity[1];
    p.position[0] += t * p.velocity[0] * k;
    p.position[2] += t * p.velocity[2] * k;
    p.velocity[1] = std::max(k - 0.5f * t, 0.0f);
    bool alive = true;
    if (p.frame < 0.1f) {
        p.colour[3] = p.frame / 0.1f;
    } else if (p.frame >= 1.0f) {
        p.colour[3] = 0;
        alive = false;
    } else {
        // Full until phase 0.5, then falling evenly: 0.75 gives 0.5.
        p.colour[3] = p.frame > 0.5f ? 1.0f - (p.frame - 0.5f) * 2.0f : 1.0f;
    }
    // Growth slows with age, from the full rate at phase 0 to half of it at 1.
    p.size += t * sizeRate / (p.frame + 1.0f);
    return alive;
}
