// The defense manager's evaluation of its targets: the hostile threat at its own places, how
// exposed they are to the player, the garrisons, and the task each target calls for.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "game/ai/KVAIGoalDefend.h"
#include "game/ai/KVAIGoalDefenseManager.h"
#include "game/ai/KVAIPlanManager.h"
#include "game/ai/KVAIPointOfInterest.h"
#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/cities/KVCity.h"
#include "game/cities/KVEntityBuilding.h"
#include "game/cities/KVEntityFort.h"
#include "game/cities/KVHabitation.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/factions/KVEntityFaction.h"
#include "game/routes/KVRaidNode.h"
#include "game/routes/KVTradeRoute.h"
#include "game/world/KVBrigadeFacts.h"
#include "game/world/KVCmdObject.h"
#include "game/world/KVTarget.h"
#include "game/world/KVWorldClock.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldFactions.h"
#include "game/world/KVWorldGround.h"
#include "game/world/KVWorldRules.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Exception.h"

namespace {

using Captive = KVBrigade::BrigadeCaptiveState;

// Hostile brigades count toward a target's threat within this distance.
constexpr float kThreatRange = 20.0f;
constexpr float kThreatRangeSquared = kThreatRange * kThreatRange;
// The side of the cells the points are filed by, and what a search reaches past its range so
// that a point the distance test would take, rounding and all, is never in a cell left out.
constexpr float kPointCellSide = 10.0f;
constexpr float kPointCellMargin = 1.0f;
constexpr int64_t kPointCellLimit = int64_t{1} << 30;

int64_t PointCellOf(float coordinate) {
    const double cell = std::floor(static_cast<double>(coordinate) / kPointCellSide);
    return static_cast<int64_t>(std::clamp(cell, static_cast<double>(-kPointCellLimit), static_cast<double>(kPointCellLimit)));
}

uint64_t PointCellKey(int64_t column, int64_t row) {
    return (static_cast<uint64_t>(column + kPointCellLimit) << 32) | static_cast<uint64_t>(row + kPointCellLimit);
}

// Before the game's own phase only factions 6 and 7 (and the player's manager) choose tasks.
bool WaitsForTheGame(const KVWorldContext& world, int32_t self, bool isPlayer) {
    return !isPlayer && static_cast<int32_t>(world.Rules().GetGamePhase()) < 5 && self != 6 && self != 7;
}

bool StandsSomewhere(const RV3Vector& at) { return std::isfinite(at.x) && std::isfinite(at.y); }
constexpr float kNoThreatDistanceSquared = 1000.0f;
// Exposure: the square searched for the player's presence, and how often it is looked at.
constexpr float kPresenceHalfSide = 50.0f;
constexpr float kExposureSpacingDays = 10.0f;
constexpr float kGarrisonActionSpacingDays = 3.0f;
constexpr float kRecruitIncomeMargin = 20.0f;
constexpr float kRecruitsForGarrison = 30.0f;
// A working mine with this much room asks for miners.
constexpr uint32_t kFreePlacesForMiners = 11;
// By exposure (front, near, rear).
constexpr std::array<float, 3> kMinSupplyDays = {30.0f, 90.0f, 180.0f};
constexpr std::array<int32_t, 3> kMinCombatBrigades = {2, 2, 1};

bool IsLiveTarget(const KVAIGoal::POIRef& poi) { return poi.IsValid() && poi.Get() && poi->HasObject(); }

bool IsHostileTo(KVWorldContext& world, int32_t a, int32_t b) {
    if (a < 0 || b < 0 || a == b) return false;
    return world.Factions().AreFactionsHostile(static_cast<uint32_t>(a), static_cast<uint32_t>(b));
}

float GlobalThreatOf(const KVWorldContext& world, const KVBrigade& brigade) {
    return brigade.GetThreatFromTable(false, world.Rules().GetBrigadeThreatTable().data());
}

bool IsArmedType(const KVBrigadeType* type) {
    return type && (type->GetMeleeAttack() > 0.0f || type->GetRangedAttack() > 0.0f);
}

bool IsArmedBrigade(const KVBrigade& brigade) { return IsArmedType(brigade.GetBrigadeType()); }

// A brigade's row counts toward a place's threat: another faction's (the player's, unless the
// manager is the player's own), hostile, neither routing nor surrendered, not inside anything,
// and a fighter (its type armed, not held as slaves).
bool CountsAsThreat(const KVBrigadeFactRow& row, KVWorldContext& world, int32_t self, int32_t player, bool isPlayer) {
    const auto state = static_cast<Captive>(row.captive);
    if (row.faction == self || state == Captive::Routing || state == Captive::Surrendered) return false;
    if (row.Has(KVBrigadeFactRow::kContained)) return false;
    if (!IsArmedType(row.type) || state == Captive::Slave) return false;
    if (!isPlayer && row.faction != player) return false;
    return IsHostileTo(world, row.faction, self);
}

// What GlobalThreatOf gives for a brigade that CountsAsThreat (so neither routing nor
// surrendered), from its row.
float RowThreat(const KVBrigadeFactRow& row, const float* table) {
    if (!table) return 0.0f;
    const auto count = static_cast<std::size_t>(KVBrigade::kThreatClassCount);
    const std::size_t threatClass = row.type && !row.Has(KVBrigadeFactRow::kDummy)
                                        ? static_cast<std::size_t>(row.type->GetDefinition().threatclass)
                                        : count;
    return KVBrigadeFactRow::OwnThreat(table, threatClass, count, row.units, row.morale);
}

float ConstructionStageOf(const KVCmdObject& object) {
    const auto* building = dynamic_cast<const KVEntityBuilding*>(&object);
    return building ? building->GetConstructionStage() : 0.0f;
}

// Each brigade drops what it carries where it stands: inside a container, into the container.
void DropLoads(RV3App* app, const std::vector<KVBrigade*>& carriers) {
    RV3EntityManagerServices* entities = app ? app->GetEntityManager() : nullptr;
    if (!entities) return;
    for (KVBrigade* carrier : carriers)
        if (std::unique_ptr<KVEntityCommand> drop =
                KVEntityCommand::Create(*entities, "dropcargo", KVTarget(KVCmdObject::Ref(carrier->GetSelfRef()))))
            carrier->ExecuteCommand(drop.get());
}

}  // namespace

KVBrigade* KVAIGoalDefenseManager::FiledPoint::Brigade() const {
    return point->object.Get() == object ? brigade : point->GetBrigade();
}

// Most points are the player's bands, which the manager keeps, only marks as foreign and seen, and
// does not take: what decides that is in the brigade's row of the world's facts, which the walk
// reaches from the file, so that the brigade itself (a few lines of a large object, out of the
// caches by the walk's turn) is not read. Anything else goes the whole way, which finds the same.
bool KVAIGoalDefenseManager::EvaluateFiledBrigade(KVAIPointOfInterest& point, const FiledPoint& filed) {
    KVWorldContext* world = GetWorld();
    if (!filed.brigade || !world || point.object.Get() != filed.object) return false;
    const KVBrigadeFactRow* row = world->BrigadeFacts().Live(filed.factSlot, filed.factGeneration);
    KVAITargetRecord* record = point.targetData;
    if (!row || !record || row->Has(KVBrigadeFactRow::kContained)) return false;
    const int32_t self = m_faction->GetIndex();
    const int32_t player = world->Factions().GetPlayerFactionIndex();
    const bool isPlayer = self == player;
    // Kept (KeepPOI), and not its own.
    if (!KeepsBrigade(row->type, row->faction, self, player) || row->faction == self) return false;
    record->threat = 0.0f;
    record->playerOwned = row->faction == player;
    record->task = kTaskNone;
    if (WaitsForTheGame(*world, self, isPlayer)) return true;
    if (record->dontCapture || isPlayer || !IsHostileTo(*world, self, row->faction)) return true;
    // One the manager may take (IsManagedTarget) is weighed the whole way.
    return !IsManagedBrigade(row->type, static_cast<int32_t>(row->captive));
}

void KVAIGoalDefenseManager::IndexPoints() {
    m_pointCells.clear();
    m_pointsNowhere.clear();
    m_pointRegions.clear();
    if (FileOrderHolds()) {
        RefilePoints();
        return;
    }
    m_pointsInOrder.clear();
    const KVWorldContext* world = GetWorld();
    const KVBrigadeFacts* facts = world ? &world->BrigadeFacts() : nullptr;
    uint32_t order = 0;
    const KVAIPointOfInterest* walkPoint = GetWalkPOI();
    m_cursorOrderAt = kNoOrder;
    for (KVAIPointOfInterest& point : m_pois) {
        if (&point == walkPoint) {
            m_cursorOrder = order;
            m_cursorOrderAt = GetPOIListChanges();
        }
        const RV3Vector& at = point.position;
        KVBrigade* brigade = point.GetBrigade();
        const bool rowed = brigade && facts && brigade->GetFactTable() == facts;
        m_pointsInOrder.push_back({at, &point, point.region, point.object.Get(), brigade,
                                   rowed ? brigade->GetFactSlot() : KVBrigadeFacts::kNoSlot,
                                   rowed ? brigade->GetFactGeneration() : 0, point.targetData});
        FilePlace(at, point.region, order++);
    }
    SortFiledPoints();
}

// No point has joined or left since the file was made, so its entries are still the list's in
// order and the walk's place in it stands; only where each point stands now and its record are
// read again. A point's object is never another, and an object's kind and its brigade's row never
// change, so the brigade and its row are kept as filed rather than asked of each brigade again.
void KVAIGoalDefenseManager::RefilePoints() {
    uint32_t order = 0;
    // A walk that left the file finds its place in it again, as a file made anew lets it.
    const KVAIPointOfInterest* lostWalk = m_cursorOrderAt == GetPOIListChanges() ? nullptr : GetWalkPOI();
    for (FiledPoint& filed : m_pointsInOrder) {
        const KVAIPointOfInterest& point = *filed.point;
        if (&point == lostWalk) {
            m_cursorOrder = order;
            m_cursorOrderAt = GetPOIListChanges();
        }
        if (point.object.Get() != filed.object) {
            // Its object has gone: the point now holds none.
            filed.object = nullptr;
            filed.brigade = nullptr;
            filed.factSlot = KVBrigadeFacts::kNoSlot;
            filed.factGeneration = 0;
        }
        filed.position = point.position;
        filed.region = point.region;
        filed.recordHint = point.targetData;
        FilePlace(filed.position, point.region, order++);
    }
    SortFiledPoints();
}

void KVAIGoalDefenseManager::FilePlace(const RV3Vector& at, const KVPathRegion* region, uint32_t order) {
    if (StandsSomewhere(at)) m_pointCells.push_back({PointCellKey(PointCellOf(at.x), PointCellOf(at.y)), order});
    else m_pointsNowhere.push_back(order);
    m_pointRegions.push_back({reinterpret_cast<uintptr_t>(region), order});
}

void KVAIGoalDefenseManager::SortFiledPoints() {
    const auto byKeyThenOrder = [](const PointCell& a, const PointCell& b) {
        return a.cell != b.cell ? a.cell < b.cell : a.order < b.order;
    };
    std::sort(m_pointCells.begin(), m_pointCells.end(), byKeyThenOrder);
    std::sort(m_pointRegions.begin(), m_pointRegions.end(), byKeyThenOrder);
    m_pointCellsAt = GetPOIChanges();
    m_pointsOrderAt = GetPOIListChanges();
    m_pointCellsBuilt = true;
}

void KVAIGoalDefenseManager::EnsurePointsIndexed() {
    if (!m_pointCellsBuilt || m_pointCellsAt != GetPOIChanges()) IndexPoints();
}

void KVAIGoalDefenseManager::FindPointsInRegion(const KVPathRegion* region, std::vector<KVAIPointOfInterest*>& out) {
    out.clear();
    EnsurePointsIndexed();
    const uint64_t key = reinterpret_cast<uintptr_t>(region);
    const auto first = std::lower_bound(m_pointRegions.begin(), m_pointRegions.end(), key,
                                        [](const PointCell& entry, uint64_t k) { return entry.cell < k; });
    for (auto it = first; it != m_pointRegions.end() && it->cell == key; ++it)
        out.push_back(m_pointsInOrder[it->order].point);
}

std::span<const KVAIGoalDefenseManager::FiledPoint> KVAIGoalDefenseManager::FindPointsNear(const RV3Vector& centre,
                                                                                          float range) {
    EnsurePointsIndexed();
    // No distance from nowhere is greater than the range: every point is in reach.
    if (!StandsSomewhere(centre)) return m_pointsInOrder;
    const float reach = range + kPointCellMargin;
    const int64_t top = PointCellOf(centre.y - reach), bottom = PointCellOf(centre.y + reach);
    const int64_t left = PointCellOf(centre.x - reach), right = PointCellOf(centre.x + reach);
    const auto byCell = [](const PointCell& entry, uint64_t cell) { return entry.cell < cell; };
    const auto cellBefore = [](uint64_t cell, const PointCell& entry) { return cell < entry.cell; };
    // The ranges of the columns in reach, counted before anything is copied: in a crowded field
    // the answer is every point, read straight from the file.
    m_pointColumns.clear();
    size_t candidates = m_pointsNowhere.size();
    for (int64_t column = left; column <= right; ++column) {
        const auto first = std::lower_bound(m_pointCells.cbegin(), m_pointCells.cend(), PointCellKey(column, top), byCell);
        const auto last = std::upper_bound(first, m_pointCells.cend(), PointCellKey(column, bottom), cellBefore);
        if (first == last) continue;
        m_pointColumns.emplace_back(first - m_pointCells.cbegin(), last - m_pointCells.cbegin());
        candidates += static_cast<size_t>(last - first);
    }
    if (candidates > m_pointsInOrder.size() / 2) return m_pointsInOrder;
    m_pointOrders.assign(m_pointsNowhere.begin(), m_pointsNowhere.end());
    for (const auto& [first, last] : m_pointColumns)
        for (ptrdiff_t at = first; at < last; ++at) m_pointOrders.push_back(m_pointCells[static_cast<size_t>(at)].order);
    std::sort(m_pointOrders.begin(), m_pointOrders.end());
    m_pointsFound.clear();
    for (const uint32_t order : m_pointOrders) m_pointsFound.push_back(m_pointsInOrder[order]);
    return m_pointsFound;
}

int KVAIGoalDefenseManager::EvaluateTarget(const POIRef& poi) {
    if (!IsLiveTarget(poi)) return 2;
    KVAITargetRecord* record = poi->GetTargetData(true);
    KVWorldContext* world = GetWorld();
    if (!record || !world) return 2;
    KVCmdObject& object = *poi->object;
    const int32_t self = m_faction->GetIndex();
    const int32_t player = world->Factions().GetPlayerFactionIndex();
    const bool own = object.GetFactionIndex() == self;
    const bool isPlayer = self == player;
    const float now = world->Clock().GetGameDay();
    record->threat = 0.0f;
    record->playerOwned = object.GetFactionIndex() == player;

    // Hostile combatants near an own or foreign city or building.
    float closestSquared = kNoThreatDistanceSquared;
    const bool place = object.IsKindOf(KVWorldObject::kTypeCity) || object.IsKindOf(KVWorldObject::kTypeBuilding);
    if (place) {
        const KVBrigadeFacts& facts = world->BrigadeFacts();
        const float* threatTable = world->Rules().GetBrigadeThreatTable().data();
        // Only the points of the cells in reach are looked at, in the list's order (the sum of
        // their threats comes out as a walk over every point would make it). A brigade is read
        // from its row while it holds the slot filed with it; one killed since has let it go and
        // is asked afresh (and found gone).
        for (const FiledPoint& near : FindPointsNear(poi->position, kThreatRange)) {
            const float squared = near.position.DistanceSquared(poi->position);
            if (squared > kThreatRangeSquared || near.point == poi.Get()) continue;
            KVBrigadeFactRow asked;
            const KVBrigadeFactRow* row = facts.Live(near.factSlot, near.factGeneration);
            if (!row) {
                const KVBrigade* brigade = near.Brigade();
                if (!brigade) continue;
                asked = brigade->MakeFactRow();
                row = &asked;
            }
            if (!CountsAsThreat(*row, *world, self, player, isPlayer)) continue;
            record->threat += RowThreat(*row, threatTable);
            closestSquared = std::min(closestSquared, squared);
        }
    }

    // Exposure of own places: at once at the front, else from the player's presence now and then.
    if (own) {
        if (record->threat > 0.0f) {
            record->exposure = 0;
            record->exposureDay = now;
        } else if (now - record->exposureDay > kExposureSpacingDays && !isPlayer) {
            float presence = 0.0f;
            std::vector<KVCity*> cities;
            world->Ground().QueryCitiesInSquare(poi->position, kPresenceHalfSide, cities);
            for (const KVCity* city : cities) {
                if (!city || city->GetFactionIndex() != player) continue;
                const float distance = std::sqrt(city->GetPosition().DistanceSquared(poi->position));
                presence += std::max(kPresenceHalfSide - distance, 0.0f) / kPresenceHalfSide * 10.0f;
            }
            std::vector<KVEntityBuilding*> buildings;
            world->Ground().QueryBuildingsInSquare(poi->position, kPresenceHalfSide, buildings);
            for (const KVEntityBuilding* building : buildings) {
                if (!building || building->GetFactionIndex() != player) continue;
                const float distance = std::sqrt(building->GetPosition().DistanceSquared(poi->position));
                const float weight = building->IsKindOf(KVWorldObject::kTypeFort) ? 5.0f : 2.0f;
                presence += std::max(kPresenceHalfSide - distance, 0.0f) / kPresenceHalfSide * weight;
            }
            record->exposure = presence > 10.0f ? 0 : presence > 1.0f ? 1 : 2;
            record->exposureDay = now;
        }
    }

    const bool garrisoned = object.IsKindOf(KVWorldObject::kTypeCity) || object.IsKindOf(KVWorldObject::kTypeFort);
    if (own && garrisoned && !isPlayer) UpdateGarrisonStatus(*record);

    record->task = kTaskNone;
    if (WaitsForTheGame(*world, self, isPlayer)) return 1;

    if (!own) {
        const int32_t owner = object.GetFactionIndex();
        if (record->dontCapture || isPlayer || !IsHostileTo(*world, self, owner) || !IsManagedTarget(poi)) return 1;
        if (owner != player && owner != 0) return 1;
        if (object.IsKindOf(KVWorldObject::kTypeBuilding) && !object.BelongsToFaction(self) &&
            !object.IsKindOf(KVWorldObject::kTypeMine) && !object.IsKindOf(KVWorldObject::kTypeOutpost) &&
            !object.IsKindOf(KVWorldObject::kTypeFort) && !object.IsKindOf(KVWorldObject::kTypeFarm) &&
            !object.IsKindOf(KVWorldObject::kTypeShrine) && !object.IsKindOf(KVWorldObject::kTypeVilla))
            return 1;
        EvaluateTargetValue(record->value, record->defense, poi, kTaskCapture, true);
        if (object.IsKindOf(KVWorldObject::kTypeMine)) {
            if (ConstructionStageOf(object) >= 2.0f) record->task = kTaskCapture;
        } else if (object.IsKindOf(KVWorldObject::kTypeOutpost)) {
            if (ConstructionStageOf(object) >= 1.0f) record->task = kTaskCapture;
        } else if (const KVBrigade* brigade = poi->GetBrigade()) {
            if (brigade->IsOfSubclass(KVBrigadeType::Subclass::Escort)) record->task = kTaskKill;
            else if ((brigade->IsCombatant() && brigade->GetCaptiveState() != Captive::Surrendered) ||
                     brigade->IsWaterUnit())
                record->task = kTaskNone;
            else record->task = kTaskCapture;
        } else {
            record->task = kTaskCapture;
        }
        return 1;
    }

    // Own target: repair, stockpile, defence, then building up.
    const bool isCity = object.IsKindOf(KVWorldObject::kTypeCity);
    const bool isFort = object.IsKindOf(KVWorldObject::kTypeFort);
    bool repair = false;
    if (object.IsKindOf(KVWorldObject::kTypeMine)) repair = ConstructionStageOf(object) < 1.5f;
    else if (object.IsKindOf(KVWorldObject::kTypeBuilding) && !isFort) repair = ConstructionStageOf(object) < 0.5f;
    if (!isPlayer) {
        if (auto* habitation = dynamic_cast<KVHabitation*>(&object)) {
            const int32_t level = record->exposure == 2 || habitation->IsShipping() ? 0 : record->exposure == 0 ? 2 : 1;
            habitation->SetStockpileLevel(level);
        }
    }
    const float closest = std::sqrt(closestSquared);
    if (repair || !place) {
        record->responseTime = 20.0f;
    } else if (record->threat > 0.0f) {
        KVAIGoal* assigned = record->assignedGoal.IsValid() ? record->assignedGoal.Get() : nullptr;
        auto* defend = assigned && assigned->GetGoalType() == kGoalDefend ? dynamic_cast<KVAIGoalDefend*>(assigned)
                                                                          : nullptr;
        if (IsTargetUnderAttack(poi)) {
            record->responseTime = 20.0f;
            record->task = kTaskDefend;
        } else if (defend) {
            record->responseTime = std::min(closest, std::max(30.0f - defend->GetDaysSinceEngaged(), 0.0f));
            if (closest < record->responseTime + 3.0f) record->task = kTaskDefend;
        } else {
            record->responseTime = std::min(std::max(record->responseTime, now - record->defendConfirmDay), 20.0f);
            if (record->responseTime > closest) record->task = kTaskDefend;
        }
    } else {
        record->responseTime = 20.0f;
    }
    if (record->task != kTaskDefend) {
        const auto* building = dynamic_cast<const KVEntityBuilding*>(&object);
        const bool mineWithRoom = building && object.IsKindOf(KVWorldObject::kTypeMine) &&
                                  building->GetTradeRoute().IsValid() && building->GetTradeRoute().Get() &&
                                  building->GetFreePlaces() >= kFreePlacesForMiners;
        if (isPlayer) {
            record->task = kTaskNone;
        } else if (mineWithRoom) {
            record->task = kTaskMine;
        } else if (object.IsKindOf(KVWorldObject::kTypeOutpost) && !record->dontBuild && ConstructionStageOf(object) < 1.0f) {
            record->task = kTaskBuild;
        } else if (isCity && !record->dontBuild && dynamic_cast<const KVCity&>(object).GetWalls() < 1.0f) {
            record->task = kTaskBuild;
        } else if (NeedsTradeRoute(poi)) {
            record->task = kTaskTradeRoute;
        }
    }

    // The garrison's action, three days apart.
    if (now - record->garrisonActionDay > kGarrisonActionSpacingDays && record->task != kTaskDefend && !isPlayer) {
        auto* city = isCity ? dynamic_cast<KVCity*>(&object) : nullptr;
        if (record->garrisonAction == 1 && city &&
            static_cast<float>(m_faction->GetExpenses()) + kRecruitIncomeMargin <
                static_cast<float>(m_faction->GetIncome()) &&
            city->GetAvailableRecruits() >= kRecruitsForGarrison)
            RecruitForTarget(*record);
        else if (record->garrisonAction == 2)
            ReleaseGarrisonBrigade(*record);
    }
    return 1;
}

// A capture ordered of the place in the last half day, or its fighting, marks it as attacked; a
// farm is attacked too by an order to burn its crops.
bool KVAIGoalDefenseManager::IsTargetUnderAttack(const POIRef& poi) {
    if (!IsLiveTarget(poi)) return false;
    const KVCmdObject& object = *poi->object;
    const KVWorldContext* world = GetWorld();
    // An order given against the place is the command it has running, stamped with the day the
    // order was last carried on; its pending command is only ever its own.
    const KVEntityCommand* order = object.GetRunningCommand();
    const bool freshOrder = order && world && world->Clock().GetGameDay() - order->GetLastProgressDay() < 0.5f;
    const int32_t kind = order ? order->GetCommandKind() : 0;
    if (object.IsKindOf(KVWorldObject::kTypeCity) || object.IsKindOf(KVWorldObject::kTypeFort))
        return (freshOrder && kind == KVEntityCommandType::kCapture) || object.IsInCombat(1.0f);
    if (!freshOrder) return false;
    return kind == KVEntityCommandType::kCapture ||
           (object.IsKindOf(KVWorldObject::kTypeFarm) && kind == KVEntityCommandType::kBurnCrops);
}

bool KVAIGoalDefenseManager::NeedsTradeRoute(const POIRef& poi) {
    if (!IsLiveTarget(poi) || poi->object->GetFactionIndex() != m_faction->GetIndex()) return false;
    KVCmdObject& object = *poi->object;
    // A route joins places, not the node buildings it runs between: a city's market is the node
    // of a route whose end is the city, so the route is asked from the place its node stands for.
    const auto linksPlace = [](KVEntityBuilding& building) {
        const auto& route = building.GetTradeRoute();
        if (!route.IsValid() || !route.Get()) return false;
        uint32_t from = building.GetID();
        const auto standsFor = [&](const KVTradeRoute::NodeRef& node, const KVCmdObject::Ref& place) {
            if (node.IsValid() && node.Get() == &building && place.IsValid() && place.Get()) from = place->GetID();
        };
        standsFor(route->GetStartNode(), route->GetStartObject());
        standsFor(route->GetEndNode(), route->GetEndObject());
        const KVCmdObject* end = route->GetOtherEnd(from);
        return end && (end->IsKindOf(KVWorldObject::kTypeCity) || end->IsKindOf(KVWorldObject::kTypeFort));
    };
    const auto routeless = [](KVEntityBuilding& building) {
        return !building.GetTradeRoute().IsValid() || !building.GetTradeRoute().Get();
    };
    if (object.IsKindOf(KVWorldObject::kTypeFarm) || object.IsKindOf(KVWorldObject::kTypeMine))
        return routeless(dynamic_cast<KVEntityBuilding&>(object));
    if (auto* city = object.IsKindOf(KVWorldObject::kTypeCity) ? dynamic_cast<KVCity*>(&object) : nullptr) {
        bool missing = false;
        int32_t linked = 0;
        for (const auto& building : city->GetBuildings()) {
            if (!building.IsValid() || !building.Get()) continue;
            missing |= routeless(*building);
            linked += linksPlace(*building) ? 1 : 0;
        }
        return missing && linked < 2;
    }
    // A fort trades through its two node buildings: one left without a route while neither reaches
    // a city or a fort.
    if (auto* fort = object.IsKindOf(KVWorldObject::kTypeFort) ? dynamic_cast<KVEntityFort*>(&object) : nullptr) {
        bool missing = false;
        bool linked = false;
        for (const KVEntityFort::BuildingRef& node : fort->GetTradeNodes()) {
            if (!node.IsValid() || !node.Get()) continue;
            missing |= routeless(*node);
            linked |= linksPlace(*node);
        }
        return missing && !linked;
    }
    return false;
}

void KVAIGoalDefenseManager::EvaluateTargetValue(float& value, float& defense, const POIRef& target, ManagedTask task,
                                                 bool includeNearby) {
    value = 0.0f;
    defense = 0.0f;
    KVWorldContext* world = GetWorld();
    if (!IsLiveTarget(target) || !world) return;
    KVCmdObject& object = *target->object;
    defense = GetContainedThreat(object, world->Rules().GetBrigadeThreatTable().data());
    const int32_t self = m_faction->GetIndex();
    const int32_t player = world->Factions().GetPlayerFactionIndex();
    if (includeNearby) {
        // The hostile fighters the manager watches in the target's region (its points there, in
        // the list's order).
        std::vector<KVAIPointOfInterest*> inRegion;
        FindPointsInRegion(target->region, inRegion);
        for (const KVAIPointOfInterest* it : inRegion) {
            const KVBrigade* brigade = it->GetBrigade();
            if (!brigade || it->region != target->region || brigade->GetFactionIndex() != player) continue;
            const Captive state = brigade->GetCaptiveState();
            if (!IsArmedBrigade(*brigade) || state == Captive::Slave || state == Captive::Routing ||
                state == Captive::Surrendered)
                continue;
            if (IsHostileTo(*world, brigade->GetFactionIndex(), self)) defense += GlobalThreatOf(*world, *brigade);
        }
    }
    if (auto* city = object.IsKindOf(KVWorldObject::kTypeCity) ? dynamic_cast<KVCity*>(&object) : nullptr) {
        float m = city->GetWalls() <= 0.0f ? 2.0f : 1.0f;
        if (city->GetSupplies() < 10.0f) m += 1.0f;
        if (task == kTaskRaid) {
            value = (value + 5.0f * m) * std::max(600.0f - city->GetHitPoints(), 0.0f) / 600.0f;
        } else {
            value += m * (city->GetCaptorFaction() == self ? 10.0f : 5.0f);
            defense += city->GetHitPoints() / 5.0f + city->GetAvailableRecruits();
        }
    } else if (object.IsKindOf(KVWorldObject::kTypeFort)) {
        if (ConstructionStageOf(object) >= 1.0f) {
            value += 1.0f;
            defense += dynamic_cast<KVHabitation&>(object).GetHitPoints() / 5.0f;
        }
    } else if (object.IsKindOf(KVWorldObject::kTypeMine)) {
        if (ConstructionStageOf(object) >= 2.0f) value += static_cast<float>(object.CountContainedUnits(false)) / 40.0f * 4.0f;
    } else if (object.IsKindOf(KVWorldObject::kTypeFarm)) {
        const auto& farm = dynamic_cast<const KVEntityBuilding&>(object);
        if (!(farm.GetBurnLevel() > 0.0f)) {
            value += 2.0f;
            const auto& route = farm.GetTradeRoute();
            if (!(route.IsValid() && route.Get() && route->GetTradeRate() >= object.GetTradeRate()))
                value += object.GetSupplies() / 400.0f;
        }
    } else if (object.IsKindOf(KVWorldObject::kTypeShrine)) {
        value += 0.5f;
    } else if (object.IsKindOf(KVWorldObject::kTypeOutpost)) {
        if (ConstructionStageOf(object) >= 1.0f) value += 0.5f;
    }
}

int KVAIGoalDefenseManager::EvaluateRaidNode(const POIRef& poi) {
    KVWorldContext* world = GetWorld();
    if (!poi.IsValid() || !poi.Get() || !world) return 2;
    KVAITargetRecord* record = poi->GetTargetData(false);
    const int32_t self = m_faction->GetIndex();
    const int32_t player = world->Factions().GetPlayerFactionIndex();
    if (!record || self == player) return 2;
    record->playerOwned = false;
    record->value = 0.0f;
    record->defense = 0.0f;
    if (!poi->HasObject()) return 1;
    auto* node = poi->object->IsKindOf(KVWorldObject::kTypeRaidNode) ? dynamic_cast<KVRaidNode*>(poi->object.Get())
                                                                      : nullptr;
    if (!node) RV3_THROW(RV3Exception, "Target is not a raid node.", "KVAIGoalDefenseManager");
    node->SetLastThreat(0.0f);
    for (const KVCmdObject::Ref& target : node->GetTargets()) {
        if (!target.IsValid() || !target.Get() || target->GetFactionIndex() != player) continue;
        if (!IsHostileTo(*world, target->GetFactionIndex(), self)) continue;
        float v = 0.0f, d = 0.0f;
        EvaluateTargetValue(v, d, AddObjectPOI(target, false), kTaskRaid, false);
        record->value += v;
        record->defense += d;
        record->playerOwned = true;
    }
    const auto nearby = node->GetNearbyRegions();
    for (auto it = m_pois.Begin(); it.IsValid(); ++it) {
        const KVBrigade* brigade = it->GetBrigade();
        if (!brigade || brigade->GetFactionIndex() != player || !IsHostileTo(*world, player, self)) continue;
        if (std::find(nearby.begin(), nearby.end(), it->region) == nearby.end() && it->region != poi->region) continue;
        const Captive state = brigade->GetCaptiveState();
        if (!IsArmedBrigade(*brigade) || state == Captive::Slave || state == Captive::Routing ||
            state == Captive::Surrendered)
            continue;
        record->defense += GlobalThreatOf(*world, *brigade);
    }
    node->SetLastThreat(record->defense);
    const int32_t gamePhase = static_cast<int32_t>(world->Rules().GetGamePhase());
    const float now = world->Clock().GetGameDay();
    const bool raiding = node->GetRaidGoal().IsValid() && node->GetRaidGoal().Get();
    record->task = gamePhase > 3 && IsHostileTo(*world, self, player) && now - node->GetLastRaid() >= 30.0f &&
                           (gamePhase > 4 || self == 7 || self == 2) && !raiding && record->value > 1.0f
                       ? kTaskRaid
                       : kTaskNone;
    return 1;
}

// The garrison's strength, supplies and needs, and whether to recruit or to release.
void KVAIGoalDefenseManager::UpdateGarrisonStatus(POITargetData& record) {
    record.garrisonThreat = 0.0f;
    record.garrisonSupplyUse = 0.0f;
    record.garrisonAction = 0;
    record.garrisonCombatants = 0;
    record.garrisonUnits = 0;
    KVWorldContext* world = GetWorld();
    KVAIPointOfInterest* poi = record.owner;
    if (!world || !poi || !poi->HasObject()) return;
    KVCmdObject& object = *poi->object;
    auto* city = object.IsKindOf(KVWorldObject::kTypeCity) ? dynamic_cast<KVCity*>(&object) : nullptr;
    const float unrest = city ? static_cast<float>(city->GetRequiredGarrison()) : 0.0f;
    const KVTuning& tuning = world->Rules().GetTuning();
    int32_t missing = 0, counted = 0;
    // Disbanding changes the contents, so those to go are sent away after the walk.
    std::vector<KVBrigade*> disbanded, sheep;
    for (const KVCmdObject::Ref& inside : object.GetContents()) {
        auto* brigade = inside.IsValid() && inside.Get() && inside->IsKindOf(KVWorldObject::kTypeBrigade)
                            ? dynamic_cast<KVBrigade*>(inside.Get())
                            : nullptr;
        if (!brigade) continue;
        // Sheep are food for the city, not its garrison: they give up what they carry.
        if (brigade->IsOfSubclass(KVBrigadeType::Subclass::Sheep)) {
            sheep.push_back(brigade);
            continue;
        }
        const KVBrigadeType* type = brigade->GetBrigadeType();
        const float units = static_cast<float>(brigade->GetUnitCount());
        if (city && brigade->GetCaptiveState() == Captive::Slave) {
            // Slaves go back to the land while the city's people can take them in.
            const float perMan = type ? type->GetConstant(KVBrigadeType::kRecruitsPerMan) : 0.0f;
            if (city->GetAvailableRecruits() + perMan * 0.25f * units <= city->GetNativePopulation() * 10.0f) {
                disbanded.push_back(brigade);
                continue;
            }
        } else if (type && type->GetDefinition().disbandable &&
                   (brigade->GetFlags() & KVBrigade::kFlagRecruitsPending) != 0 &&
                   units < 0.2f * static_cast<float>(type->GetFullUnitCount())) {
            // A remnant waiting for recruits it will not get.
            disbanded.push_back(brigade);
            continue;
        }
        const float threat = GlobalThreatOf(*world, *brigade);
        record.garrisonThreat += threat;
        record.garrisonSupplyUse += units * brigade->GetUnitSupplyConsumption(KVBrigade::kSupplyContainer);
        if (threat > 0.0f) ++record.garrisonCombatants;
        if (IsArmedBrigade(*brigade) && brigade->GetCaptiveState() != Captive::Slave && !brigade->IsWaterUnit() &&
            !brigade->IsOfSubclass(KVBrigadeType::Subclass::Catapult)) {
            const auto units = static_cast<int32_t>(brigade->GetUnitCount());
            const auto full = type ? static_cast<int32_t>(type->GetFullUnitCount()) : units;
            record.garrisonUnits += units;
            missing += std::max(full - units, 0);
            ++counted;
        }
    }
    for (KVBrigade* brigade : disbanded) brigade->Disband();
    DropLoads(m_planManager ? m_planManager->GetApp() : nullptr, sheep);
    if (city) missing = std::min(missing, static_cast<int32_t>(city->GetAvailableRecruits()));
    record.garrisonUnits += missing;
    const float days = record.garrisonSupplyUse > 0.0f ? object.GetSupplies() / record.garrisonSupplyUse
                                                      : tuning.daysInYear;
    const auto exposure = static_cast<std::size_t>(std::clamp(record.exposure, 0, 2));
    if (days < kMinSupplyDays[exposure]) {
        record.garrisonAction = counted > 1 ? 2 : 0;
        return;
    }
    const float mindefensive = world->Rules().GetAIDifficulty().minDefensiveThreatRatio;
    // The faction's free recruitment slots are named but given by no rule: taken as free.
    const bool roomToRecruit = true;
    if (static_cast<float>(record.garrisonUnits) < unrest ||
        (record.garrisonCombatants < kMinCombatBrigades[exposure] && roomToRecruit) ||
        (mindefensive * record.threat > record.garrisonThreat && roomToRecruit))
        record.garrisonAction = 1;
}

void KVAIGoalDefenseManager::RecruitForTarget(POITargetData& record) {
    KVWorldContext* world = GetWorld();
    if (!world) return;
    const float now = world->Clock().GetGameDay();
    record.garrisonActionDay = now;
    KVAIPointOfInterest* poi = record.owner;
    auto* city = poi && poi->HasObject() && poi->object->IsKindOf(KVWorldObject::kTypeCity)
                     ? dynamic_cast<KVCity*>(poi->object.Get())
                     : nullptr;
    if (!city || !(city->GetAvailableRecruits() > 0.0f)) return;
    KVEntityFaction* owner = city->GetOwnFaction();
    if (!owner) return;
    const KVWorldRules& rules = world->Rules();
    const KVTuning& tuning = rules.GetTuning();
    const float* threatTable = rules.GetBrigadeThreatTable().data();
    const int32_t self = m_faction->GetIndex();

    const float budget = static_cast<float>(m_faction->GetIncome()) - static_cast<float>(m_faction->GetExpenses());
    const float missingThreat = rules.GetAIDifficulty().minDefensiveThreatRatio * record.threat - record.garrisonThreat;
    const float missingUnits = static_cast<float>(city->GetRequiredGarrison()) - static_cast<float>(record.garrisonUnits);
    // The stores must feed a new brigade until the harvest (and a little past it), or for the
    // exposure's minimum, whichever is sooner.
    float untilHarvest = tuning.harvestDate - std::fmod(now, tuning.daysInYear);
    if (untilHarvest < 0.0f) untilHarvest += tuning.daysInYear;
    const auto exposure = static_cast<std::size_t>(std::clamp(record.exposure, 0, 2));
    const float days = std::min(untilHarvest + 10.0f, kMinSupplyDays[exposure]);
    const float spareSupply = city->GetSupplies() - record.garrisonSupplyUse * days;
    const int32_t captor = city->GetCaptorFaction();
    const bool foreignRate = captor >= 0 && captor != self &&
                             !world->Factions().AreAllied(static_cast<uint32_t>(captor), static_cast<uint32_t>(self));
    const bool phalangites = rules.CanBuild(KVWorldRules::kUnlockPhalangites);

    // The best-scoring of the city's own kinds it can afford; the first of equals.
    const std::vector<KVBrigadeType*>& types = owner->GetBrigadeTypes();
    int32_t best = -1;
    float bestScore = 0.0f;
    for (uint32_t index = 0; index < types.size(); ++index) {
        const KVBrigadeType* type = types[index];
        if (!type || type->IsWaterUnit()) continue;
        if (type->GetSubclass() == KVBrigadeType::Subclass::Catapult || type->GetSubclass() == KVBrigadeType::Subclass::Worker)
            continue;
        const auto threatClass = type->GetDefinition().threatclass;
        if (threatClass == KVBrigadeType::ThreatClass::Phalangite && !phalangites) continue;
        if (static_cast<float>(type->GetDailyCost(foreignRate)) > budget) continue;
        const auto maxUnits = static_cast<float>(type->GetFullUnitCount());
        if (city->GetAvailableRecruits() < 0.5f * type->GetConstant(KVBrigadeType::kRecruitsPerMan) * maxUnits) continue;
        const auto logistics = static_cast<int32_t>(std::lround(type->GetBuildValues().logistics));
        if (days * maxUnits * tuning.unitSupplyConsumption / (1.0f + KVBrigadeType::GetSkillValue(logistics)) > spareSupply)
            continue;
        const auto classIndex = static_cast<std::size_t>(threatClass);
        const float classThreat = classIndex < static_cast<std::size_t>(KVBrigade::kThreatClassCount) ? threatTable[classIndex] : 0.0f;
        const float t = missingThreat <= 0.0f ? 1.0f : std::min(1.0f, classThreat * maxUnits / missingThreat);
        const bool armed = IsArmedType(type);
        const float u = missingUnits > 0.0f && armed ? std::min(maxUnits / missingUnits, 1.0f) : 0.0f;
        const float score = (t + u) * 10.0f;
        if (score > bestScore) {
            bestScore = score;
            best = static_cast<int32_t>(index);
        }
    }
    if (best < 0) return;
    if (city->CreateBrigade(static_cast<uint32_t>(best))) UpdateGarrisonStatus(record);
}

void KVAIGoalDefenseManager::ReleaseGarrisonBrigade(POITargetData& record) {
    const KVWorldContext* world = GetWorld();
    if (!world) return;
    record.garrisonActionDay = world->Clock().GetGameDay();
    const KVTuning& tuning = world->Rules().GetTuning();
    KVAIPointOfInterest* poi = record.owner;
    if (!poi || !poi->HasObject()) return;
    KVCmdObject& object = *poi->object;
    const auto* city = object.IsKindOf(KVWorldObject::kTypeCity) ? dynamic_cast<const KVCity*>(&object) : nullptr;
    const float unrest = city ? static_cast<float>(city->GetRequiredGarrison()) : 0.0f;
    KVBrigade* best = nullptr;
    float bestScore = 0.0f;
    for (const KVCmdObject::Ref& inside : object.GetContents()) {
        auto* brigade = inside.IsValid() && inside.Get() && inside->IsKindOf(KVWorldObject::kTypeBrigade)
                            ? dynamic_cast<KVBrigade*>(inside.Get())
                            : nullptr;
        const KVBrigadeType* type = brigade ? brigade->GetBrigadeType() : nullptr;
        if (!type || !type->GetDefinition().disbandable || brigade->IsDummy() || brigade->GetTaskForce().IsValid())
            continue;
        const auto full = static_cast<float>(type->GetFullUnitCount());
        if (static_cast<float>(record.garrisonUnits) - full < unrest) continue;
        // The one that eats the most goes.
        const float logistics = KVBrigadeType::GetSkillValue(brigade->GetSkillLevels()[1]);
        const float score = full * tuning.unitSupplyConsumption / (1.0f + logistics);
        if (score > bestScore) {
            bestScore = score;
            best = brigade;
        }
    }
    if (!best) return;
    best->Disband();
    UpdateGarrisonStatus(record);
}
