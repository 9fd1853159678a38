#include "game/routes/KVTradeRoute.h"

#include "game/world/KVWorldContext.h"
#include "rv3/2d/RV3PathSegment.h"

KVTradeRoute::KVTradeRoute(RV3App* app) : KVWorldObject(app), KVCmdObject(app) {}

KVTradeRoute::~KVTradeRoute() = default;

namespace {

bool Settled(KVTradeRoute::RouteState state) {
    return state != KVTradeRoute::RouteState::Initializing && state != KVTradeRoute::RouteState::Delete;
}

// A level above the highest, or more than five below it, is none the data
// makes; the table's ends answer for them.
float LandRateAt(uint32_t level, uint32_t maxLevel) {
    static constexpr float kLandRates[] = {20.0f, 10.0f, 5.0f, 3.0f, 1.0f, 1.0f};
    if (level >= maxLevel) return kLandRates[0];
    const uint32_t missing = maxLevel - level;
    return kLandRates[missing < 6 ? missing : 5];
}

}  // namespace

bool KVTradeRoute::CanUpgrade() const {
    return !m_water && m_upgradeLevel < m_maxUpgradeLevel && Settled(GetState());
}

bool KVTradeRoute::CanDowngrade() const { return m_upgradeLevel > 0 && Settled(GetState()); }

float KVTradeRoute::GetTradeRate() const { return m_water ? 20.0f : LandRateAt(m_upgradeLevel, m_maxUpgradeLevel); }

float KVTradeRoute::GetTradeRateAfterUpgrade() const {
    return m_water ? 20.0f : LandRateAt(m_upgradeLevel + 1, m_maxUpgradeLevel);
}

// Below level 0 there is nothing to lose: the rate stays that of level 0.
float KVTradeRoute::GetTradeRateAfterDowngrade() const {
    return m_water ? 20.0f : LandRateAt(m_upgradeLevel > 0 ? m_upgradeLevel - 1 : 0, m_maxUpgradeLevel);
}

void KVTradeRoute::Interrupt() {
    if (GetState() == RouteState::Detaching) return;
    if (const KVWorldContext* world = GetWorld()) m_lastInterrupt = world->GetGameDay();
}
