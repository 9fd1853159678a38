/*
 * Implements the stockpile, trade flow, capture and shipping answers shared by the populated
 * places. The stockpile level picks a factor of the supply capacity, and the panel's toggle action
 * steps that level. The trade rate works from the separately stored m_supplyTarget, so stepping
 * the level does not by itself change the rate.
 */
#include "game/cities/KVHabitation.h"

#include <algorithm>
#include <array>

#include "game/routes/KVTradeRoute.h"

#include "game/world/KVSelectionRefresh.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldMessages.h"
#include "game/world/KVWorldSelection.h"
#include "game/world/KVWorldEvents.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"

namespace {

// Indexed by stockpile level, and its size is also the toggle's wrap point, so it must keep
// kMaxStockpileLevel + 1 entries.
constexpr std::array<float, 4> kStockpileFactors = {0.25f, 0.5f, 0.75f, 1.0f};
constexpr int32_t kClickSound = 0;

}  // namespace

KVHabitation::KVHabitation(RV3App* app) : KVWorldObject(app), KVCmdObject(app) {}

KVHabitation::~KVHabitation() = default;

float KVHabitation::GetSupplyShortfall() const {
    // A capacity of 200 at level 1 gives 100; the supplies in stock play no part.
    return GetSupplyCapacity() * kStockpileFactors.at(m_stockpileLevel);
}

void KVHabitation::SetStockpileLevel(int32_t level) {
    // Negative levels must be refused here, before the cast turns them into huge unsigned indexes.
    if (level < 0 || level > kMaxStockpileLevel)
        RV3_THROW(RV3Exception, "Stockpile level too high ...", "KVHabitation");
    m_stockpileLevel = static_cast<uint32_t>(level);
}

float KVHabitation::GetSupplyRatio(KVCmdObject* other) {
    if (!other->IsKindOf(kTypeHabitation))
        RV3_THROW(RV3Exception,
                  FormatString("Can't calculate supply ratio for object. Forts can only share with other forts or "
                               "cities. (ID: %d, Type: %d)",
                               static_cast<int>(other->GetID()), static_cast<int>(other->GetObjectType())),
                  "KVHabitation");
    return GetSupplyShortfall() / other->GetSupplyShortfall();
}

float KVHabitation::GetTradeRate() const {
    const float supplies = GetCargo(kCargoSupplies);
    const float capacity = GetSupplyCapacity();
    // The flow fades over the last 10 units: with capacity 100, supplies of 105 give -0.5 and 110
    // or more give -1. Below the target, a lack of 3 gives 0.3; between target and capacity the
    // rate is 0.
    if (supplies > capacity) return std::max(-1.0f, (capacity - supplies) / 10.0f);
    if (supplies < m_supplyTarget) return std::min(1.0f, (m_supplyTarget - supplies) / 10.0f);
    return 0.0f;
}

void KVHabitation::HandleGUIAction(int32_t, const std::map<std::wstring, std::wstring>& params) {
    const auto action = params.find(L"action");
    // Without an "action" parameter nothing happens, not even the redraw or the click.
    if (action == params.end()) return;
    if (action->second == L"togglestockpile")
        m_stockpileLevel = (m_stockpileLevel + 1) % kStockpileFactors.size();
    GetWorld()->Selection().GetSelectionRefresh().SetMask(KVSelectionRefresh::kRefreshAll);
    if (KVWorldEvents* events = GetWorld()->Messages().GetWorldEvents()) events->PlayInterfaceSound(kClickSound);
}

const std::vector<KVPathRegion*>& KVHabitation::GetNearbyRegions() const {
    // Static, so that the returned reference stays valid after the call.
    static const std::vector<KVPathRegion*> none;
    return none;
}

bool KVHabitation::IsOpenToCapture() const {
    // Farms and mines skip the defence test that cities must pass, so they can be taken with hit
    // points left.
    if (IsKindOf(kTypeFarm) || IsKindOf(kTypeMine)) return true;
    if (IsKindOf(kTypeCity)) return GetSiegeDefence() <= 0.0f;
    return true;
}

bool KVHabitation::IsShipping() {
    constexpr int32_t kMaxListed = 64;
    constexpr float   kMinFreeRoom = 10.0f;
    std::array<KVTradeRoute*, kMaxListed> routes{};
    const int32_t count = ListRoutes(routes.data(), kMaxListed);
    if (count <= 0) return false;
    for (int32_t i = 0; i < count; ++i) {
        KVTradeRoute* route = routes[static_cast<size_t>(i)];
        // A single unfinished route makes the whole answer false, even if the others could ship.
        if (!route || route->GetState() != KVTradeRoute::RouteState::Active) return false;
        const KVCmdObject* end = route->GetOtherEnd(GetID());
        // The limit is strict: an end with capacity 100 and supplies 90 has exactly 10 free and
        // fails, while 89 passes.
        if (!end || !(end->GetSupplyCapacity() - end->GetSupplies() > kMinFreeRoom)) return false;
    }
    return true;
}
