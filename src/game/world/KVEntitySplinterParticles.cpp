/*
 * Throws wood splinters back from a strike and lets them fall, growing as they go, until they
 * reach height 0. Burst builds two side axes from the direction and calls AddSplinter for each
 * splinter; UpdateParticle moves them afterwards.
 */
#include "game/world/KVEntitySplinterParticles.h"

#include <algorithm>
#include <cmath>

#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/entities/RV3ConfigNode.h"

KVEntitySplinterParticlesType::KVEntitySplinterParticlesType(RV3EntityHost* app, RV3ConfigNode* definition)
    : KVEntityParticleBaseType(app, definition) {
    if (!definition) return;
    ReadFloat(*definition, "gravity", gravity);
    definition->Rewind();
}

KVEntitySplinterParticlesType::~KVEntitySplinterParticlesType() = default;

std::unique_ptr<RV3EntityBase> KVEntitySplinterParticlesType::CreateInstance() {
    RV3_THROW(RV3Exception, std::wstring(L"Splinter particle entity not defined."), "KVEntitySplinterParticles");
}

void KVEntitySplinterParticlesType::AddSplinter(const float origin[3], const float d[3], const float b[3],
                                                const float a[3]) {
    // The backward speed falls between 0.15 and 0.45 and the sideways speed between 0.1 and 0.3,
    // both as multiples of the vectors' lengths.
    const float along = -0.3f * (1.0f + 0.5f * Signed());
    const float side = 0.2f * (1.0f + 0.5f * Signed());
    float u = Signed();
    float w = Signed();
    const float length = std::sqrt(u * u + w * w);
    // Scaling u and w to length 1 leaves the sideways speed to side alone. If both draws are 0 the
    // division is skipped and the splinter flies straight back.
    if (length > 0) {
        u /= length;
        w /= length;
    }
    RV3Particle& p = AppendParticle();
    for (int axis = 0; axis < 3; ++axis) {
        const float lateral = u * a[axis] + w * b[axis];
        p.velocity[axis] = along * d[axis] + side * lateral;
        // Starts a little further along the direction than the point given.
        p.position[axis] = origin[axis] + d[axis] * 0.1875f;
    }
    p.size = 0.06f;
}

void KVEntitySplinterParticlesType::Burst(const float origin[3], const float d[3]) {
    // a is level and at right angles to d, and b is the cross product of d and a. For d = (1, 0,
    // 0), a is (0, 0, 1) and b is (0, -1, 0).
    const float a[3] = {-d[2], 0.0f, d[0]};
    const float b[3] = {d[1] * a[2] - d[2] * a[1], d[2] * a[0] - d[0] * a[2], d[0] * a[1] - d[1] * a[0]};
    for (int i = 0; i < kBurstSize; ++i) AddSplinter(origin, d, b, a);
}

bool KVEntitySplinterParticlesType::UpdateParticle(RV3Particle& p, float dtMs) {
    const float t = dtMs / 1000.0f;
    for (int axis = 0; axis < 3; ++axis) p.position[axis] += p.velocity[axis] * t;
    p.velocity[1] += t * gravity;
    // The phase needs 0.3 s to go from 0 to 1 and then stays at 1.
    if (p.frame < 1.0f) p.frame = std::min(p.frame + t / 0.3f, 1.0f);
    p.size += t * 0.06f;
    return p.position[1] > 0;
}
