#include "rv3/3d/mesh/RV3EntityParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "rv3/3d/mesh/RV3EntityParticleSystemType.h"

RV3EntityParticleSystem::RV3EntityParticleSystem(RV3EntityBaseType* type) : RV3EntityMesh(type) { DrawRate(); }

RV3EntityParticleSystem::~RV3EntityParticleSystem() = default;

RV3EntityParticleSystemType* RV3EntityParticleSystem::ParticleType() const {
    return static_cast<RV3EntityParticleSystemType*>(GetType());
}

void RV3EntityParticleSystem::DrawRate() {
    const RV3EntityParticleSystemType* type = ParticleType();
    if (!type) return;
    const int r = type->NextRandom();
    m_rate = type->GetRateMin() + static_cast<float>(r % 1000) / 1000.0f * (type->GetRateMax() - type->GetRateMin());
}

int32_t RV3EntityParticleSystem::EmitCount(float dtMs) {
    RV3EntityParticleSystemType* type = ParticleType();
    if (!type) return 0;
    if (type->Particles().size() >= static_cast<std::size_t>(std::max(type->GetMaxParticles(), 0))) return 0;
    // A rate that is not positive would divide zero by zero below and make the count undefined.
    if (!(m_rate > 0)) return 0;
    m_emitTime += dtMs;
    // A rate from the data may be any float: the count is bounded before it becomes an integer.
    const float due = std::floor(m_rate * m_emitTime / 1000.0f);
    const auto count = static_cast<int32_t>(std::min(due, static_cast<float>(kMaxBurst)));
    m_emitTime -= static_cast<float>(count) / m_rate * 1000.0f;
    if (count != 0) DrawRate();
    return count;
}

void RV3EntityParticleSystem::Think(float frameMs) {
    const int32_t count = EmitCount(frameMs);
    for (int32_t i = 0; i < count; ++i) EmitParticle();
}
