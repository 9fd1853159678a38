#include "game/cities/KVCity.h"

#include <algorithm>
#include <cmath>

void KVCity::AddRecruits(float amount) {
    m_availableRecruits = std::min(m_availableRecruits + amount, 10.0f * m_nativePopulation);
}

float KVCity::GetSupplyReach(const RV3Vector& point) const {
    const RV3Vector at = GetPosition();
    const float     d  = std::sqrt(at.DistanceSquared(point));
    return 0.1f + std::max(900.0f - d, 0.0f) / 1000.0f;
}
