#include "game/routes/KVTradeRoute.h"

#include "game/world/KVWorldContext.h"
#include "rv3/2d/RV3PathSegment.h"
#include "rv3/3d/mesh/RV3EntityMeshType.h"

KVTradeRoute::KVTradeRoute(RV3App* app) : KVWorldObject(app), KVCmdObject(app) {}

KVTradeRoute::~KVTradeRoute() { FreeRouteMesh(); }

void KVTradeRoute::FreeRouteMesh() {
    RV3EntityMeshType::ReleaseStreamCaches(m_routeStreams);
    RV3EntityMeshType::DropIndexChunk(m_routeIndexChunk);
    m_routeVertexCount = 0;
    m_routeTriangleCount = 0;
}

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

float KVTradeRoute::GetInflow(uint32_t placeId) const {
    const bool fromPlace = m_startObject.IsValid() && m_startObject->GetID() == placeId;
    // A positive flow runs from the start object to the other end.
    const float towardsPlace = fromPlace ? -m_flow : m_flow;
    return towardsPlace > 0.0f ? towardsPlace : 0.0f;
}

float KVTradeRoute::GetOutflow(uint32_t placeId) const {
    const bool fromPlace = m_startObject.IsValid() && m_startObject->GetID() == placeId;
    const float awayFromPlace = fromPlace ? m_flow : -m_flow;
    return awayFromPlace > 0.0f ? awayFromPlace : 0.0f;
}

bool KVTradeRoute::HasMineOrVillaEnd() {
    const auto mineOrVilla = [](const KVCmdObject* end) {
        return end && (end->IsKindOf(kTypeMine) || end->IsKindOf(kTypeVilla));
    };
    KVCmdObject* start = m_startObject.Get();
    return mineOrVilla(start) || (start && mineOrVilla(GetOtherEnd(start->GetID())));
}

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
    if (const KVWorldContext* world = GetWorld()) m_lastInterrupt = world->Clock().GetGameDay();
}
