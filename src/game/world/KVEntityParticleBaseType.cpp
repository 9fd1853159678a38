/*
 * Holds what the particle kinds share: the strategy map key, reading of float keys, creation of
 * particles and the emitter's position. Derived constructors run after this one and read their own
 * keys through ReadFloat and ReadPair.
 */
#include "game/world/KVEntityParticleBaseType.h"

#include <memory>

#include "rv3/3d/mesh/RV3EntityMesh.h"
#include "rv3/entities/RV3ConfigNode.h"

KVEntityParticleBaseType::KVEntityParticleBaseType(RV3EntityHost* app, RV3ConfigNode* definition)
    : RV3EntityParticleSystemType(app, definition) {
    if (!definition) return;
    definition->Rewind();
    if (definition->FindChild("showstrategymap")) definition->Scan("%b", &m_showStrategyMap);
    definition->Rewind();
}

KVEntityParticleBaseType::~KVEntityParticleBaseType() = default;

RV3Particle& KVEntityParticleBaseType::AppendParticle() {
    auto particle = std::make_unique<RV3Particle>();
    // The reference is taken before the move empties the pointer; the particle itself stays at its
    // heap address.
    RV3Particle& added = *particle;
    Particles().push_back(std::move(particle));
    return added;
}

bool KVEntityParticleBaseType::ReadFloat(RV3ConfigNode& definition, const char* key, float& out) {
    // Starting from the top lets keys be read in whatever order the definition lists them.
    definition.Rewind();
    if (!definition.FindChild(key)) return false;
    return definition.Scan("%f", &out) != 0;
}

bool KVEntityParticleBaseType::ReadPair(RV3ConfigNode& definition, const char* key, float out[2]) {
    definition.Rewind();
    if (!definition.FindChild(key)) return false;
    // Written as the engine's own ranges are, "low, high"; anything shorter is not a range.
    if (definition.CurrentChild()->ValueCount() < 2) return false;
    return definition.Scan("%f, %f", &out[0], &out[1]) != 0;
}

void GetEmitterPosition(const RV3EntityMesh& emitter, float out[3]) {
    // Row 3 holds the translation, as vectors are multiplied from the left.
    for (int axis = 0; axis < 3; ++axis) out[axis] = emitter.worldMatrix(3, axis);
}
