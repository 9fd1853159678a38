/*
 * Throws drops from the water surface on request and fades them by age. Callers hand a point and a
 * direction to AddParticle on the type itself, as no emitter can be made; UpdateParticle then
 * keeps the age in frame and derives the alpha from it.
 */
#include "game/world/KVEntitySplashParticles.h"

#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/entities/RV3ConfigNode.h"

KVEntitySplashParticlesType::KVEntitySplashParticlesType(RV3EntityHost* app, RV3ConfigNode* definition)
    : KVEntityParticleBaseType(app, definition) {
    if (!definition) return;
    ReadPair(*definition, "speedrange", speedRange);
    ReadFloat(*definition, "size", size);
    ReadFloat(*definition, "fadetime", fadeTime);
    ReadFloat(*definition, "gravity", gravity);
    definition->Rewind();
}

KVEntitySplashParticlesType::~KVEntitySplashParticlesType() = default;

std::unique_ptr<RV3EntityBase> KVEntitySplashParticlesType::CreateInstance() {
    RV3_THROW(RV3Exception, std::wstring(L"Cannot instantiate splash particle emitter."), "KVEntitySplashParticles");
}

void KVEntitySplashParticlesType::AddParticle(const float position[3], const float direction[3]) {
    const float speed = Lerp(speedRange, Unit());
    RV3Particle& p = AppendParticle();
    // The direction is not normalised, so its length scales the drawn speed.
    for (int axis = 0; axis < 3; ++axis) p.velocity[axis] = speed * direction[axis];
    p.position[0] = position[0];
    // The height passed in is ignored; only the point's horizontal place counts.
    p.position[1] = kSurfaceHeight;
    p.position[2] = position[2];
    p.size = size;
    // AppendParticle gives an opaque particle, which would flash before the fade-in began.
    p.colour[3] = 0;
}

bool KVEntitySplashParticlesType::UpdateParticle(RV3Particle& p, float dtMs) {
    const float t = dtMs / 1000.0f;
    p.frame += t;
    p.velocity[1] += t * gravity;
    for (int axis = 0; axis < 3; ++axis) p.position[axis] += p.velocity[axis] * t;
    if (p.frame < 0.1f)
        p.colour[3] = p.frame / 0.1f;
    else if (p.frame > fadeTime)
        p.colour[3] = 1.0f - (p.frame - fadeTime) / 0.1f;
    else
        p.colour[3] = 1.0f;
    // Age ends a drop, not its height. With fadeTime 1.0 the alpha is 0.5 at 1.05 s and 0 at 1.1
    // s, and the drop goes once past 1.11 s.
    return p.frame <= fadeTime + 0.11f;
}
