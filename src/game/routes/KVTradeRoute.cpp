#include "game/routes/KVTradeRoute.h"

#include "rv3/2d/RV3PathSegment.h"

KVTradeRoute::KVTradeRoute(RV3App* app) : KVWorldObject(app), KVCmdObject(app) {}

KVTradeRoute::~KVTradeRoute() = default;

namespace {

bool Settled(KVTradeRoute::RouteState state) {
    return state != KVTradeRoute::RouteState::Initializing && state != KVTradeRoute::RouteState::Delete;
}

}  // namespace

bool KVTradeRoute::CanUpgrade() const {
    return !m_water && m_upgradeLevel < m_maxUpgradeLevel && Settled(GetState());
}

bool KVTradeRoute::CanDowngrade() const { return m_upgradeLevel > 0 && Settled(GetState()); }

// A level above the highest, or more than five below it, is none the data
// makes; the table's ends answer for them.
float KVTradeRoute::GetTradeRate() const {
    static constexpr float kLandRates[] = {20.0f, 10.0f, 5.0f, 3.0f, 1.0f, 1.0f};
    if (m_water) return 20.0f;
    if (m_upgradeLevel >= m_maxUpgradeLevel) return kLandRates[0];
    const uint32_t missing = m_maxUpgradeLevel - m_upgradeLevel;
    return kLandRates[missing < 6 ? missing : 5];
}
