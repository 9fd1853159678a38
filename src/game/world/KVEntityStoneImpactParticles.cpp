/*
 * Throws grey chips from a point and drops them under gravity until they reach height 0.
 * AddParticle is called on the type directly and draws grey, three speeds and size from the
 * configured ranges; UpdateParticle needs only the velocity and gravity afterwards.
 */
#include "game/world/KVEntityStoneImpactParticles.h"

#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/entities/RV3ConfigNode.h"

KVEntityStoneImpactParticlesType::KVEntityStoneImpactParticlesType(RV3EntityHost* app, RV3ConfigNode* definition)
    : KVEntityParticleBaseType(app, definition) {
    if (!definition) return;
    ReadFloat(*definition, "gravity", gravity);
    ReadPair(*definition, "speedrange", speedRange);
    ReadPair(*definition, "sizerange", sizeRange);
    ReadPair(*definition, "clrrange", colourRange);
    definition->Rewind();
}

KVEntityStoneImpactParticlesType::~KVEntityStoneImpactParticlesType() = default;

std::unique_ptr<RV3EntityBase> KVEntityStoneImpactParticlesType::CreateInstance() {
    RV3_THROW(RV3Exception, std::wstring(L"Error instantiating stone impact particles."),
              "KVEntityStoneImpactParticles");
}

void KVEntityStoneImpactParticlesType::AddParticle(const float position[3], const float direction[3]) {
    // One draw serves all three colour channels, which keeps the chip grey: a draw of 0.5 gives
    // 0.1 + 0.5 * 0.3 = 0.25.
    const float grey = Lerp(colourRange, Unit());
    float velocity[3];
    // Separate draws bend the path, so chips thrown along one direction scatter. An axis that is 0
    // stays 0, and none changes sign while the range is positive.
    for (int axis = 0; axis < 3; ++axis) velocity[axis] = Lerp(speedRange, Unit()) * direction[axis];
    const float size = Lerp(sizeRange, Unit());
    RV3Particle& p = AppendParticle();
    for (int axis = 0; axis < 3; ++axis) {
        p.velocity[axis] = velocity[axis];
        p.position[axis] = position[axis];
        p.colour[axis] = grey;
    }
    p.size = size;
}

bool KVEntityStoneImpactParticlesType::UpdateParticle(RV3Particle& p, float dtMs) {
    const float t = dtMs / 1000.0f;
    for (int axis = 0; axis < 3; ++axis) p.position[axis] += p.velocity[axis] * t;
    // Gravity follows the move, so the first step uses the speed as thrown.
    p.velocity[1] += t * gravity;
    // A chip starting at height 0 lives on only if its first step lifts it.
    return p.position[1] > 0;
}
