#include "game/brigades/KVBrigadeType.h"

#include <cmath>

KVBrigadeType::KVBrigadeType(RV3EntityHost* app, RV3ConfigNode* definition) : RV3EntityBaseType(app, definition) {}

KVBrigadeType::~KVBrigadeType() = default;

int32_t KVBrigadeType::GetDailyCost(bool doubled) const {
    const float sum = m_dailyCost + 0.5f;
    const auto cost = static_cast<int32_t>(std::floor(sum));
    return doubled ? cost * 2 : cost;
}
