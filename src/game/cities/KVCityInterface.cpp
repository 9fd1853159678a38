// What the city's panel and the trade routes ask of it: the stat codes of its entries, their
// icons and gauges, the four rows of its rollover, whether walls may be built, and the building
// parts that trade routes start and end at.

#include <array>
#include <utility>

#include "game/cities/KVCity.h"
#include "game/cities/KVEntityBuilding.h"
#include "game/cities/KVEntityBuildingType.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/routes/KVTradeRoute.h"

namespace {

// Stat codes of the city's entries.
constexpr int32_t kCityStatRecruits = 18;
constexpr int32_t kCityStatNatives = 19;
constexpr int32_t kCityStatSiege = 20;
constexpr int32_t kCityStatUnrest = 21;
constexpr int32_t kCityStatHitPoints = 28;
constexpr int32_t kCityStatSupplies = 4;
constexpr std::array<int32_t, 10> kCityPanelEntries = {28, 29, 21, 20, 18, 19, 4, 5, 6, 7};

// The kind text of cities.
constexpr uint32_t kCityKindText = 5762;

}  // namespace

int32_t KVCity::GetPanelEntry(int32_t index) const {
    if (index < 0 || index >= static_cast<int32_t>(kCityPanelEntries.size())) return 0;
    return kCityPanelEntries[static_cast<std::size_t>(index)];
}

int32_t KVCity::GetStatIcon(int32_t kind) const {
    static constexpr std::array<std::pair<int32_t, int32_t>, 5> kIcons = {
        {{kCityStatRecruits, 4}, {kCityStatNatives, 29}, {kCityStatSiege, 146}, {kCityStatUnrest, 43},
         {kCityStatHitPoints, 48}}};
    for (const auto& [stat, cell] : kIcons)
        if (stat == kind) return cell;
    return KVHabitation::GetStatIcon(kind);
}

float KVCity::GetStatGauge(int32_t kind, int32_t& barCell) const {
    switch (kind) {
    case kCityStatRecruits:
        barCell = kRecruitGauge;
        return m_availableRecruits / (m_nativePopulation * 10.0f);
    case kCityStatSiege:
        barCell = kSiegeGauge;
        return m_siegeBalance;
    case kCityStatHitPoints: {
        // Without walls there is no maximum and nothing to measure against.
        const float maximum = GetMaxHitPoints();
        if (!(maximum > 0.0f)) {
            barCell = -1;
            return 0.0f;
        }
        barCell = kHitPointGauge;
        return m_hitPoints / maximum;
    }
    default: return KVCmdObject::GetStatGauge(kind, barCell);
    }
}

uint32_t KVCity::GetStatRows(std::array<RolloverBar, kRolloverBarCount>& entries) const {
    static constexpr std::array<std::array<int32_t, 3>, kRolloverBarCount> kRows = {
        {{277, 156, kCityStatHitPoints}, {154, 157, kCityStatSiege}, {189, 158, kCityStatRecruits},
         {191, 159, kCityStatSupplies}}};
    for (std::size_t k = 0; k < kRows.size(); ++k) {
        int32_t bar = 0;
        entries[k].iconCell = static_cast<uint32_t>(kRows[k][0]);
        entries[k].barCell = static_cast<uint32_t>(kRows[k][1]);
        entries[k].fraction = GetStatGauge(kRows[k][2], bar);
    }
    return kRolloverBarCount;
}

int32_t KVCity::CanConstructDefences() {
    return m_walls < 1.0f ? KVEntityCommandType::kErrNone : KVEntityCommandType::kErrWallsalreadybuilt;
}

void KVCity::ProcessPendingCommand() {
    const KVEntityCommand* pending = GetPendingCommand();
    if (pending && pending->GetCommandKind() == KVEntityCommandType::kCreateTradeRoute && !IsSelected())
        SetPendingCommand(nullptr);
}

void KVCity::FindNearestRouteNode(RV3PtrListIterTypes::tracked_iterator<KVEntityBuilding>& out,
                                  const RV3Vector& point, bool naval) {
    out.Reset();
    float best = 0.0f;
    for (const BuildingRef& ref : m_buildings) {
        KVEntityBuilding* part = ref.Get();
        const KVEntityBuildingType* type = part ? part->GetBuildingType() : nullptr;
        if (!type || type->GetTradeNode() == KVEntityBuildingType::TradeNode::None) continue;
        if ((type->GetTradeNode() == KVEntityBuildingType::TradeNode::Water) != naval) continue;
        if (part->GetTradeRoute().IsValid()) continue;
        const float d = point.DistanceSquared(part->GetEntrancePoint());
        if (!out.IsValid() || d < best) {
            out = ref;
            best = d;
        }
    }
}

void KVCity::GetRoute(RV3PtrListIterTypes::tracked_iterator<KVTradeRoute>& out, int32_t objectId) {
    out.Reset();
    for (const BuildingRef& ref : m_buildings) {
        KVEntityBuilding* part = ref.Get();
        KVTradeRoute* route = part ? part->GetTradeRoute().Get() : nullptr;
        if (route && route->ReferencesObject(static_cast<uint32_t>(objectId))) {
            out = part->GetTradeRoute();
            return;
        }
    }
}

int32_t KVCity::ListRoutes(KVTradeRoute** out, int32_t max) {
    int32_t count = 0;
    for (const BuildingRef& ref : m_buildings) {
        if (count >= max) break;
        KVEntityBuilding* part = ref.Get();
        if (KVTradeRoute* route = part ? part->GetTradeRoute().Get() : nullptr) out[count++] = route;
    }
    return count;
}

std::wstring KVCity::GetKindName() const { return GameText(kCityKindText); }
