// What a trade route does over time: its state machine (the path searched
// and built, the building days, trading, detaching), the goods flow between
// its ends, its interruptions and bombardment, and its caravans.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>

#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/cities/KVCity.h"
#include "game/cities/KVEntityBuilding.h"
#include "game/cities/KVEntityBuildingType.h"
#include "game/commands/KVEntityCommand.h"
#include "game/factions/KVEntityFaction.h"
#include "game/nav/KVPathMesh.h"
#include "game/nav/KVPathRegion.h"
#include "game/nav/KVPathRegionGraph.h"
#include "game/nav/KVPathSearch.h"
#include "game/routes/KVTradeRoute.h"
#include "game/world/KVNoticeFields.h"
#include "game/world/KVSelectionRefresh.h"
#include "game/world/KVSessionConstants.h"
#include "game/world/KVTradeRoutePiece.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldClock.h"
#include "game/world/KVWorldDrawing.h"
#include "game/world/KVWorldView.h"
#include "game/world/KVWorldFactions.h"
#include "game/world/KVWorldGround.h"
#include "game/world/KVWorldLists.h"
#include "game/world/KVWorldMessages.h"
#include "game/world/KVWorldRules.h"
#include "game/world/KVWorldSelection.h"
#include "game/world/KVWorldEvents.h"
#include "game/world/KVWorldPatch.h"
#include "platform/CrtRand.h"
#include "rv3/2d/RV3PathSegment.h"
#include "rv3/app/RV3App.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/types/RV3MacroString.h"
#include "rv3/xml/RV3XMLElement.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

// Distance along the path per unit of elapsed time: a path of 60 takes a land caravan 40 and a
// water caravan 15.
constexpr float kLandCaravanSpeed = 1.5f;
constexpr float kWaterCaravanSpeed = 4.0f;
// Longer than the arrival radius, so on a straight stretch a new waypoint does not count as
// reached the moment it is set.
constexpr float kWaypointStep = 3.0f;
constexpr float kArrivalRadius = 1.0f;
constexpr float kReorderTolerance = 0.1f;
// At 4 per unit of elapsed time, a full fade in or out takes a quarter of a unit.
constexpr float kFadeRate = 4.0f;
// Indexed by the caravan's lane. Lane 1, which new caravans get, lies on the path itself.
constexpr float kLaneOffsets[] = {-0.6f, 0.0f, 0.6f};
constexpr float kSpawnDistance = 1.0f;
constexpr float kLandCargoBase = 50.0f;
constexpr float kWaterCargoBase = 200.0f;
// One factor for each quarter of the year, the first quarter carrying the least.
constexpr float kSeasonFactors[] = {0.05f, 0.15f, 0.33f, 1.0f};
constexpr float kFlowGain = 20.0f;
constexpr float kBombardmentInterval = 0.25f;
constexpr float kRibbonWidth = 0.5f;
// Indexed by how many upgrade levels the route is short of its maximum: yellow for none, red for
// three or more.
constexpr float kRibbonColours[4][4] = {
    {1.0f, 1.0f, 0.0f, 1.0f}, {1.0f, 0.66f, 0.0f, 1.0f}, {1.0f, 0.33f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f, 1.0f}};
// The route's own path search: radius, tightened, segments built, forests detoured.
constexpr float kSearchRadius = 5.0f;
const char* const kSearchName = "Trade Route Debug";
// Upper limits of the length classes, inclusive. GetLengthClass reads an entry for each level up
// to kMaxUpgradeLevel, so the two must be changed together.
constexpr float kLengthClassThresholds[] = {15.0f, 30.0f, 45.0f, 60.0f};
// Path region lookup flags of a caravan's lane point.
constexpr uint32_t kWaterLookup = 1;
constexpr uint32_t kLandLookup = 2;

// Texts of the game's table (module KV).
constexpr int32_t kErrorNoticeText = 5404;      // Formatting::ErrorNotice, "%ERROR%"
constexpr int32_t kPathNotFoundTitle = 2010;    // cmderrpathnotfound::TITLE
constexpr int32_t kCmdErrPathNotFound = 4;
constexpr uint32_t kRouteCompletedText = 5472;      // MessageLogTradeRouteCompleted
constexpr uint32_t kMineRouteCompletedText = 5473;  // MessageLogTradeRouteMineCompleted
constexpr int32_t kRouteCompletedLog = 17;

float CalendarDay(const KVWorldContext* world) { return world ? world->Clock().GetGameDay() : 0.0f; }

// This flag decides how a caravan moves and fades: with units on the map it walks and fades,
// without them it is moved by arithmetic.
bool UnitsOnMap(const KVBrigade& brigade) { return (brigade.GetFlags() & KVBrigade::kFlagUnitsCached) != 0; }

// A caravan gets units on the map only where the player looks at the world
// close up: the world view is mostly the 3-D one and shows the point.
constexpr float kNearCameraBlend = 0.25f;
constexpr float kNearCameraRadius = 2.0f;
bool NearCamera(const KVWorldContext& world, const RV3Vector& at) {
    const KVWorldView* view = world.Drawing().GetWorldView();
    return view && view->GetStrategyMapBlend() <= kNearCameraBlend && view->IsCircleInView(at, kNearCameraRadius);
}

}  // namespace

// The first threshold not below the length gives the class: 15 is class 0, 15.1 is class 1 and 35
// is class 2. Anything longer than the last threshold gets the highest level.
uint32_t KVTradeRoute::GetLengthClass(float length) {
    for (uint32_t c = 0; c <= kMaxUpgradeLevel; ++c)
        if (kLengthClassThresholds[c] >= length) return c;
    return kMaxUpgradeLevel;
}

// Keeps the length between 10 and 60 for cost and building time, so a path of 4 counts as 10 and
// one of 90 as 60. The lower bound also keeps ThinkBuilding from dividing by zero.
float KVTradeRoute::GetBuildLength(float length) {
    float c = length >= 60.0f ? 60.0f : length;
    if (c <= 10.0f) c = 10.0f;
    return c;
}

// Runs one step of the state machine per call. A route goes from Initializing to Building to
// Active, or from Initializing straight to Detaching when its path cannot be found.
void KVTradeRoute::Think() {
    KVWorldContext* world = GetWorld();
    if (!world) return;
    const float elapsed = GetFrameAge();
    KVCmdObject::Think();
    switch (GetState()) {
    case RouteState::Initializing:
        ThinkInitializing();
        break;
    case RouteState::Building:
        ThinkBuilding(elapsed);
        break;
    case RouteState::Active:
        ThinkActive(elapsed);
        break;
    // Detaching lasts a single Think. The brigades are stopped and lose their link to the route,
    // but they are not marked for removal here.
    case RouteState::Detaching:
        for (KVTradeCaravan& caravan : m_caravans) {
            HaltCaravan(caravan);
            if (caravan.brigade.IsValid()) caravan.brigade->SetTradeRoute({});
        }
        SetState(RouteState::Delete);
        break;
    case RouteState::Delete:
        break;
    }
}

// Needs m_path. It sets all that follows from the path's length and moves both end positions onto
// the path's own ends. A length of 35 gives a highest level of 2 and a unit cost of round(17.5) =
// 18.
void KVTradeRoute::TakePathMeasures() {
    m_length = m_path->LengthToEnd();
    m_maxUpgradeLevel = GetLengthClass(m_length);
    // The level is cut down only after the new maximum is known, since a new path may be shorter
    // than the level allows. Water routes have no upgrades.
    if (m_upgradeLevel > m_maxUpgradeLevel) m_upgradeLevel = m_maxUpgradeLevel;
    if (m_water) m_upgradeLevel = 0;
    m_unitCost = static_cast<int32_t>(std::round(0.5f * GetBuildLength(m_length)));
    m_path->GetPointAtDistance(0.0f, m_startPos);
    m_path->GetEndPoint(m_endPos);
}

// Works over several Thinks: one asks for the path, later ones wait for the searches and join
// their segments, and the one after that measures the path and leaves the state. A route that
// already has a path and no open requests goes straight to the measuring.
void KVTradeRoute::ThinkInitializing() {
    KVWorldContext* world = GetWorld();
    if (m_pathRequests.empty() && !m_path) {
        KVPathRegionGraph* graph = world->Ground().GetPathRegionGraph();
        if (!graph) return;
        m_pathRequests.push_back(graph->RequestPath(m_startPos, m_endPos, m_water, kSearchRadius, true, true, true,
                                                    nullptr, kSearchName));
        return;
    }
    if (!m_pathRequests.empty()) {
        // Searches are taken strictly from the front so their segments join in order. One that is
        // unfinished holds back those behind it. Each is removed once used, so the next Think does
        // not append it twice.
        while (!m_pathRequests.empty()) {
            KVPathSearch* search = m_pathRequests.front();
            if (search && search->state != KVPathSearch::kFinished) return;
            if (search && !search->failed && search->segments) {
                AppendPathSegmentSmoothed(m_path, std::move(search->segments));
            } else {
                // A missing search, a failed one and one without segments all end the route. Only
                // the player is told.
                MarkForDeletion();
                if (world->Factions().IsPlayerFaction(GetOwnFactionIndex())) ReportPathNotFound();
                SetState(RouteState::Detaching);
            }
            // The segments have been moved out or given up by now, so the search is no longer
            // needed.
            if (search) search->ReleaseReference();
            m_pathRequests.pop_front();
            // A route that gave up lets its other searches go with it.
            if (GetState() == RouteState::Detaching) {
                for (KVPathSearch* rest : m_pathRequests)
                    if (rest) rest->ReleaseReference();
                m_pathRequests.clear();
                return;
            }
        }
        return;
    }
    TakePathMeasures();
    BuildPatchFootprint();
    // The scan's cursor points into m_footprint, so the scan has to restart after the footprint is
    // built.
    RestartThreatScan();
    // A route that is already fully built skips Building, and with it the completion message and
    // the recount of the faction's holdings.
    SetState(m_build >= 1.0f ? RouteState::Active : RouteState::Building);
    RefreshEnds();
    // The first guess at the caravans' direction: out of a farm or mine at the far end, otherwise
    // from the start. ThinkActive replaces it as soon as goods flow.
    m_forward = !(m_endObject.IsValid() && (m_endObject->IsKindOf(kTypeFarm) || m_endObject->IsKindOf(kTypeMine)));
    const KVEntityBuildingType* type = m_startNode.IsValid() ? m_startNode->GetBuildingType() : nullptr;
    m_water = type && type->GetTradeNode() == KVEntityBuildingType::TradeNode::Water;
    // Repeated from TakePathMeasures because m_water has only now been read from the start
    // building and may have changed.
    if (m_water) m_upgradeLevel = 0;
    BuildMapMarkers();
}

void KVTradeRoute::ReportPathNotFound() {
    KVWorldEvents* events = GetWorld()->Messages().GetWorldEvents();
    if (!events) return;
    RV3MacroString notice;
    notice.SetStringRef(kErrorNoticeText, static_cast<int32_t>(kLanguageKV));
    notice.SetTextArgument(L"%ERROR%", kPathNotFoundTitle, static_cast<int32_t>(kLanguageKV));
    events->ShowCommandCaption(notice);
    events->ShowCommandError(kCmdErrPathNotFound);
}

// Progress per day is the rate divided by the bounded length, doubled on water. With a rate of 2
// and a length of 40 a land route gains 0.05 a day and takes 20 days, a water route 10.
void KVTradeRoute::ThinkBuilding(float elapsed) {
    KVWorldContext* world = GetWorld();
    const float c = GetBuildLength(m_length);
    float rate = world->Rules().GetTuning().tradeRouteBuildKmPerDay;
    if (m_water) rate *= 2.0f;
    // Capped at exactly 1, however long the frame, so the progress shown cannot pass 100.
    m_build = std::min(m_build + rate / c * elapsed, 1.0f);
    RefreshEnds();
    ScanThreats();
    UpdateSelectionRibbon();
    if (m_build >= 1.0f) {
        // The state changes before the holdings are recounted and the message is posted, so both
        // already see an active route.
        SetState(RouteState::Active);
        if (KVEntityFaction* faction = world->Factions().GetFaction(GetOwnFactionIndex()))
            faction->RecalculateHoldings();
        if (world->Factions().IsPlayerFaction(GetOwnFactionIndex())) PostCompletionMessage();
    }
    if (IsSelected()) world->Selection().GetSelectionRefresh().SetMask(KVSelectionRefresh::kRefreshAll);
}

void KVTradeRoute::ThinkActive(float elapsed) {
    KVWorldContext* world = GetWorld();
    // With no flow the caravans keep the direction they had.
    if (m_flow != 0.0f) m_forward = m_flow > 0.0f;
    UpdateSelectionRibbon();
    ScanThreats();
    const float day = CalendarDay(world);
    // CheckBombardment stamps m_lastThreatCheck itself, which starts the next interval. It runs
    // before the caravans move, so a new interruption can halt them in this same Think.
    if (day - m_lastThreatCheck >= kBombardmentInterval) CheckBombardment();
    // Arrived caravans are dropped before SpawnCheck counts them, which makes room for a new one
    // at once.
    CaravanPass(elapsed);
    SpawnCheck();
    // The ends keep refreshing for a day beyond the block, so their panels also show the route as
    // recovered.
    if (day - m_lastInterrupt < world->Rules().GetTuning().tradeRouteBlockDays + 1.0f) RefreshEnds();
}

// Moves the flow towards a target set by the difference in trade pressure, faster the further away
// it is. End pressure 0.5 and start pressure 0.2 give a target of 6; from 0 the speed is 12 a day,
// so 0.1 days bring the flow to 1.2. An end that is gone counts as pressure 0.
void KVTradeRoute::UpdateFlow(float days) {
    const float limit = GetTradeRate();
    const float startPressure = m_startObject.IsValid() ? m_startObject->GetTradePressure() : 0.0f;
    const float endPressure = m_endObject.IsValid() ? m_endObject->GetTradePressure() : 0.0f;
    const float target = (endPressure - startPressure) * kFlowGain;
    const float speed = 2.0f * std::fabs(m_flow - target);
    // The target is part of the bound, so a long step stops at it and does not swing past. A
    // rising flow is also held at the trade rate, a falling one at its negative.
    if (m_flow < target)
        m_flow = std::min(m_flow + speed * days, std::min(limit, target));
    else
        m_flow = std::max(m_flow - speed * days, std::max(-limit, target));
}

// The sign of the flow picks the giver: positive runs from start to end. A flow of -4 over half a
// day moves 2 from the end to the start, or 1.5 if the end has no more. The same amount is taken
// and given, so no supplies are made or lost here.
void KVTradeRoute::TransferGoods(float days) {
    if (m_flow == 0.0f || !m_startObject.IsValid() || !m_endObject.IsValid()) return;
    KVCmdObject& from = m_flow > 0.0f ? *m_startObject : *m_endObject;
    KVCmdObject& to = m_flow > 0.0f ? *m_endObject : *m_startObject;
    const float amount = std::min(std::fabs(days * m_flow), from.GetSupplies());
    if (amount <= 0.0f) return;
    from.RemoveCargo(kCargoSupplies, amount);
    to.AddCargo(kCargoSupplies, amount);
}

// Stays 0 for the first half day after an interruption, then rises evenly to 1 when the block
// ends. With 4.5 block days the rise takes 4 days, so 1.5 days after the interruption it is 0.25.
float KVTradeRoute::GetRecoveryFraction() const {
    const KVWorldContext* world = GetWorld();
    const float blockDays = world ? world->Rules().GetTuning().tradeRouteBlockDays : 0.0f;
    // A block this short has no time to recover in, and going on would divide by zero or less.
    // Without a world the result is 1 as well.
    if (blockDays <= 0.5f) return 1.0f;
    const float elapsed = CalendarDay(world) - m_lastInterrupt;
    return std::clamp(elapsed - 0.5f, 0.0f, blockDays - 0.5f) / (blockDays - 0.5f);
}

// Only an end the player has selected is on show, so the others need no refresh.
void KVTradeRoute::RefreshEnds() {
    KVWorldContext* world = GetWorld();
    if (!world) return;
    for (const Ref* end : {&m_startObject, &m_endObject})
        if (end->IsValid() && (*end)->IsSelected())
            world->Selection().GetSelectionRefresh().AddBits(KVSelectionRefresh::kRefreshAll);
}

// The ribbon is built once when the route is selected or hovered, kept while either holds, and
// dropped after that.
void KVTradeRoute::UpdateSelectionRibbon() {
    if (!IsSelected() && !IsHovered()) {
        m_selectionMesh.reset();
        return;
    }
    if (m_selectionMesh || !m_path) return;
    // The inner minimum keeps the unsigned subtraction from wrapping when the level is above the
    // maximum, the outer one keeps the index inside the colour table. A maximum of 3 at level 1
    // gives shade 2.
    const uint32_t shade = m_water ? 0 : std::min<uint32_t>(3, m_maxUpgradeLevel - std::min(m_upgradeLevel, m_maxUpgradeLevel));
    KVPathColourKey key;
    key.red = kRibbonColours[shade][0];
    key.green = kRibbonColours[shade][1];
    key.blue = kRibbonColours[shade][2];
    key.alpha = kRibbonColours[shade][3];
    m_selectionMesh = std::make_unique<KVPathMesh>(GetApp());
    m_selectionMesh->Build(m_path.get(), 0.0f, kRibbonWidth, 0, {key});
}

// Caravans.

uint32_t KVTradeRoute::GetMaxCaravans() const {
    // Rounded up and at least one, so even a very short route gets a caravan: a length of 50 with
    // a spacing of 20 allows 3.
    return std::max<uint32_t>(1, static_cast<uint32_t>(std::ceil(m_length / GetCaravanSpacing())));
}

// The end depends on the direction, so after a turn the point a caravan has just left can be its
// goal.
bool KVTradeRoute::HasReachedEnd(const KVTradeCaravan& caravan) const {
    return caravan.forward ? caravan.pathPos >= m_length : caravan.pathPos <= 0.0f;
}

// Handles each caravan in a fixed order: drop the lost, turn, fade, then move or halt. Erasing
// gives the next iterator, so those branches skip the increment.
void KVTradeRoute::CaravanPass(float elapsed) {
    const bool halted = IsWinterBlocked() || IsRecentlyInterrupted();
    for (auto it = m_caravans.begin(); it != m_caravans.end();) {
        KVTradeCaravan& caravan = *it;
        KVBrigade* brigade = caravan.brigade.Get();
        // A caravan whose brigade is gone or has no units left is dropped. SpawnCheck may then
        // replace it.
        if (!brigade || brigade->GetUnitCount() == 0) {
            ReleaseCaravan(caravan);
            it = m_caravans.erase(it);
            continue;
        }
        // The turn happens on the spot with the path position kept. It has to come before the
        // arrival test, which reads the direction.
        if (caravan.forward != m_forward) {
            caravan.forward = m_forward;
            caravan.turnValue = 0.0f;
        }
        if (HasReachedEnd(caravan)) {
            caravan.state = KVTradeCaravan::CaravanState::Entering;
            // Units on the map fade out first, and the caravan goes on the pass after its alpha
            // reaches 0. Without such units there is nothing to fade, so it goes at once.
            if (caravan.alpha > 0.0f && UnitsOnMap(*brigade)) {
                caravan.alpha = std::max(caravan.alpha - kFadeRate * elapsed, 0.0f);
                brigade->SetUnitsTarget(nullptr, caravan.alpha);
            } else {
                ReleaseCaravan(caravan);
                it = m_caravans.erase(it);
                continue;
            }
        } else if (caravan.state == KVTradeCaravan::CaravanState::Exiting) {
            // Fading in ends when the units are fully shown, or at once if they are no longer on
            // the map.
            if (caravan.alpha >= 1.0f || !UnitsOnMap(*brigade)) {
                caravan.alpha = 1.0f;
                caravan.state = KVTradeCaravan::CaravanState::Normal;
            } else {
                caravan.alpha = std::min(caravan.alpha + kFadeRate * elapsed, 1.0f);
                brigade->SetUnitsTarget(nullptr, caravan.alpha);
            }
        }
        if (halted)
            HaltCaravan(caravan);
        else
            MoveCaravan(caravan);
        ++it;
    }
}

// Starts a caravan once the one nearest the departure end is a full spacing away. With length 50
// and spacing 20, a forward route waits until the smallest position is above 20, a backward one
// until the largest is below 30.
void KVTradeRoute::SpawnCheck() {
    if (m_caravans.size() >= GetMaxCaravans() || IsDisrupted() || IsWinterBlocked()) return;
    // Starting values for an empty route: each lies at the far end for its direction, so no
    // caravan counts as near the start.
    float minPos = m_length, maxPos = 0.0f;
    for (const KVTradeCaravan& caravan : m_caravans) {
        minPos = std::min(minPos, caravan.pathPos);
        maxPos = std::max(maxPos, caravan.pathPos);
    }
    const float spacing = GetCaravanSpacing();
    // Stopping short of the full length lets an empty short route start a caravan. At length 10
    // the bound is 9, which the empty value of 10 passes; a bound of 10 would never be passed.
    const bool due = m_forward ? std::min(spacing, m_length - kSpawnDistance) < minPos
                               : std::max(m_length - spacing, kSpawnDistance) > maxPos;
    if (due) SpawnCaravan();
}

void KVTradeRoute::SpawnCaravan() {
    const KVWorldContext* world = GetWorld();
    // A random share of the load, from 0.25 up to just under 1.
    const float r = static_cast<float>(plat::crt::rand() % 1000) / 1000.0f * 0.75f + 0.25f;
    const float daysInYear = world ? world->Rules().GetTuning().daysInYear : 360.0f;
    const float dayOfYear = std::fmod(CalendarDay(world), daysInYear);
    // Day 200 of a 360-day year falls in quarter 2, so a land caravan carries 0.33 * 50 = 16.5
    // times the random share. The clamp guards the table index against rounding at the year's
    // edges.
    const int quarter = std::clamp(static_cast<int>(std::floor(dayOfYear / (daysInYear * 0.25f))), 0, 3);
    const float cargo = kSeasonFactors[quarter] * (m_water ? kWaterCargoBase : kLandCargoBase) * r;
    // The end the caravan sets out from must still exist.
    if (m_forward ? !m_startObject.IsValid() : !m_endObject.IsValid()) return;
    KVTradeCaravan caravan;
    // Starts a little inside the path, or at its far end if the path is shorter than that
    // distance.
    caravan.pathPos = m_forward ? std::min(kSpawnDistance, m_length) : std::max(m_length - kSpawnDistance, 0.0f);
    caravan.targetPos = m_forward ? m_startPos : m_endPos;
    caravan.targetPathPos = caravan.pathPos;
    caravan.forward = m_forward;
    caravan.lane = 1;
    caravan.cargo = cargo;
    // The result may be ignored: a caravan that got no brigade is dropped by the next CaravanPass.
    CacheCaravan(caravan);
    m_caravans.push_back(caravan);
}

// Makes the brigade that stands for the caravan on the map and fills it with units and cargo.
// Returns true at once if it has one, and false without a world or a usable brigade type. A
// missing path or a position off the path throws.
bool KVTradeRoute::CacheCaravan(KVTradeCaravan& caravan) {
    if (caravan.brigade.IsValid()) return true;
    KVWorldContext* world = GetWorld();
    if (!world) return false;
    KVBrigadeType* type = world->Rules().GetTuning().specialBrigadeTypes[m_water ? KVSession::kBrigadeSeaCaravan
                                                                                 : KVSession::kBrigadeLandCaravan];
    if (!type) return false;
    std::unique_ptr<RV3EntityBase> entity = RV3EntityManager::CreateEntityFromType(type);
    auto* brigade = dynamic_cast<KVBrigade*>(entity.get());
    if (!brigade) return false;
    // Both checks come before release(), while the smart pointer still owns the brigade and frees
    // it if they throw.
    if (!m_path)
        RV3_THROW(RV3Exception,
                  FormatString("Error caching caravan. Trade route path does not exist. (%d)", static_cast<int>(GetID())),
                  "KVTradeRoute");
    // A tenth of slack at either end allows for rounding.
    if (caravan.pathPos < -0.1f || caravan.pathPos > m_length + 0.1f)
        RV3_THROW(RV3Exception,
                  FormatString("Error caching caravan. Invalid path pos. (%d, %.2f)", static_cast<int>(GetID()),
                               static_cast<double>(caravan.pathPos)),
                  "KVTradeRoute");
    // From here the brigade is held by a plain pointer and goes into the world's list.
    entity.release();
    brigade->AllocateID(kPlayIdAndMask, kPlayIdOrMask);
    RV3Vector at, facing;
    m_path->PositionAtDistance(caravan.pathPos, at);
    m_path->SampleAtDistance(caravan.pathPos, facing);
    // The path's direction runs from start to end, so a caravan going back faces the other way.
    if (!caravan.forward) facing = RV3Vector(-facing.x, -facing.y);
    const RV3PtrListIterTypes::tracked_iterator<KVBrigade> ref = world->Lists().AddBrigade(brigade);
    brigade->SetTradeRoute(m_selfRef);
    brigade->SetOwnFaction(GetOwnFactionIndex());
    // Listed with its faction like every brigade it has, as a caravan read from a saved game is.
    if (KVEntityFaction* faction = world->Factions().GetFaction(GetOwnFactionIndex())) faction->AddBrigade(ref);
    brigade->SpawnUnits(static_cast<int32_t>(brigade->GetMaxUnits()));
    brigade->UpdateSpeeds();
    brigade->SetFormationType(type->GetDefaultFormation());
    // Placed once its units and formation are made, which start it where it was made.
    brigade->StandAt(at, facing);
    brigade->UpdateRegion();
    // Like every brigade of the game, it thinks on the game's schedule and stands in its
    // world patch, where the world scene finds it to draw.
    brigade->UpdateRegionAndVisibility();
    brigade->UpdateSchedulerPriority();
    brigade->AddCargo(kCargoSupplies, caravan.cargo);
    // Near the camera the units are made where the brigade stands on the path.
    if (NearCamera(*world, at))
        brigade->SetCached();
    else
        caravan.alpha = 1.0f;
    // Linked only when the brigade is complete. The target is the place where it stands, so
    // WalkCaravan counts it as reached and hands out the first real waypoint.
    caravan.brigade = ref;
    caravan.targetPathPos = caravan.pathPos;
    caravan.targetPos = at;
    return true;
}

// A caravan moves in one of two ways: with units on the map it walks by orders, otherwise its
// position is worked out from speed and elapsed time.
void KVTradeRoute::MoveCaravan(KVTradeCaravan& caravan) {
    KVBrigade* brigade = caravan.brigade.Get();
    if (!brigade || !m_path) return;
    if (UnitsOnMap(*brigade)) {
        WalkCaravan(caravan, *brigade);
        return;
    }
    const float elapsed = GetFrameAge();
    // Caravans away from the camera move by arithmetic along the path.
    brigade->SetPendingCommand(nullptr);
    const float speed = m_water ? kWaterCaravanSpeed : kLandCaravanSpeed;
    caravan.pathPos =
        std::clamp(caravan.pathPos + speed * elapsed * (caravan.forward ? 1.0f : -1.0f), 0.0f, m_length);
    // Kept equal to the position, so if units appear the walk goes on from here and not from an
    // old waypoint.
    caravan.targetPathPos = caravan.pathPos;
    RV3Vector direction;
    if (m_path->GetPointAtDistance(caravan.pathPos, caravan.targetPos) &&
        m_path->DirectionAtDistance(caravan.pathPos, direction)) {
        // No units stand on the map to walk: the brigade is put at the point.
        if (!caravan.forward) direction = RV3Vector(-direction.x, -direction.y);
        brigade->StandAt(caravan.targetPos, direction);
        brigade->UpdateRegion();
    }
}

void KVTradeRoute::WalkCaravan(KVTradeCaravan& caravan, KVBrigade& brigade) {
    // Units on the map walk from waypoint to waypoint: one reached (or the
    // brigade standing on it) hands on the next, a step further along.
    RV3Vector at;
    brigade.GetPosition2D(at);
    // At the end the target stops moving, and without this test the loop below would find it
    // reached again and again.
    const auto notAtEnd = [&] { return caravan.forward ? caravan.pathPos < m_length : caravan.pathPos > 0.0f; };
    while (at.DistanceSquared(caravan.targetPos) < kArrivalRadius * kArrivalRadius && notAtEnd()) {
        // The position advances only when a waypoint is reached. On a path of 8, a forward caravan
        // at 4 aims for 7; on reaching it the position is 7 and the target 8, and reaching that
        // makes the position 8, which HasReachedEnd accepts.
        caravan.pathPos = caravan.targetPathPos;
        caravan.targetPathPos = caravan.forward ? std::min(caravan.targetPathPos + kWaypointStep, m_length)
                                                : std::max(caravan.targetPathPos - kWaypointStep, 0.0f);
        if (!m_path->GetPointAtDistance(caravan.targetPathPos, caravan.targetPos))
            caravan.targetPos = caravan.forward ? m_endPos : m_startPos;
    }
    RV3Vector goal;
    brigade.GetMoveTarget(goal);
    // If the brigade is already heading for this point within the tolerance, its order stands.
    // Without this, each Think would replace the order with an equal one.
    if (goal.DistanceSquared(caravan.targetPos) <= kReorderTolerance * kReorderTolerance) return;
    RV3EntityManagerServices* entities = GetApp() ? GetApp()->GetEntityManager() : nullptr;
    if (!entities) return;
    std::unique_ptr<KVEntityCommand> move = KVEntityCommand::Create(*entities, "move", KVTarget(caravan.targetPos));
    // The brigade takes over the command.
    if (move) brigade.SetPendingCommand(move.release());
}

// Makes the place where the caravan stands its target and drops the brigade's path. When it may
// move again, WalkCaravan finds that target reached and picks the next waypoint in the current
// direction.
void KVTradeRoute::HaltCaravan(KVTradeCaravan& caravan) {
    caravan.targetPathPos = caravan.pathPos;
    if (KVBrigade* brigade = caravan.brigade.Get()) {
        brigade->GetPosition2D(caravan.targetPos);
        brigade->ClearPath();
    } else if (m_path) {
        m_path->GetPointAtDistance(caravan.pathPos, caravan.targetPos);
    }
}

// Cuts the brigade's link to the route before marking it for removal. The entry stays in
// m_caravans, so the caller must erase it. Calling it again does nothing.
bool KVTradeRoute::ReleaseCaravan(KVTradeCaravan& caravan) {
    if (KVBrigade* brigade = caravan.brigade.Get()) {
        brigade->SetTradeRoute({});
        brigade->SetPendingRemoval();
        caravan.brigade.Reset();
    }
    return true;
}

// Turns the caravan round and halts it, so its next waypoint lies behind it. Calling this while it
// is entering or leaving the route throws.
void KVTradeRoute::RetreatCaravan(KVTradeCaravan& caravan) {
    if (caravan.state == KVTradeCaravan::CaravanState::Exiting ||
        caravan.state == KVTradeCaravan::CaravanState::Entering)
        RV3_THROW(RV3Exception, std::string("Caravan cannot be paused while entering or exiting the route."),
                  "KVTradeRoute");
    caravan.state = KVTradeCaravan::CaravanState::Retreating;
    caravan.forward = !caravan.forward;
    HaltCaravan(caravan);
}

// Sets the state back to normal but leaves the direction alone. The halt gives it a fresh target
// where it stands.
void KVTradeRoute::ResumeCaravan(KVTradeCaravan& caravan) {
    if (caravan.state == KVTradeCaravan::CaravanState::Exiting ||
        caravan.state == KVTradeCaravan::CaravanState::Entering)
        RV3_THROW(RV3Exception, std::string("Caravan cannot be paused while entering or exiting the route."),
                  "KVTradeRoute");
    caravan.state = KVTradeCaravan::CaravanState::Normal;
    HaltCaravan(caravan);
}

// A brigade's own position comes first, since walking units may be off the path. Without one the
// place comes from the path and the lane, and then a path is required.
RV3Vector KVTradeRoute::GetCaravanPosition(const KVTradeCaravan& caravan) const {
    if (const KVBrigade* brigade = caravan.brigade.Get()) {
        RV3Vector at;
        brigade->GetPosition2D(at);
        return at;
    }
    if (!m_path)
        RV3_THROW(RV3Exception, std::string("Trade route does not have path defined. Cannot calculate caravan pos."),
                  "KVTradeRoute");
    RV3Vector p, d;
    m_path->PositionAtDistance(caravan.pathPos, p);
    m_path->SampleAtDistance(caravan.pathPos, d);
    // Lanes outside 0 to 2 are taken as the nearest valid one.
    const float offset = kLaneOffsets[std::clamp(caravan.lane, 0, 2)];
    if (offset == 0.0f) return p;
    const RV3Vector lane(p.x + offset * d.x, p.y + offset * d.y);
    // A lane point off the route's own kind of ground falls back to the path.
    const KVWorldContext* world = GetWorld();
    if (world && !world->Ground().IsGroundUsable(lane, m_water ? kWaterLookup : kLandLookup)) return p;
    return lane;
}

RV3Vector KVTradeRoute::GetCaravanDirection(const KVTradeCaravan& caravan) const {
    if (!m_path)
        RV3_THROW(RV3Exception, std::string("Trade route does not have path defined. Cannot calculate caravan dir."),
                  "KVTradeRoute");
    RV3Vector d;
    // Read at the waypoint ahead, not at the current position, and reversed for a caravan going
    // back.
    m_path->SampleAtDistance(caravan.targetPathPos, d);
    return caravan.forward ? d : RV3Vector(-d.x, -d.y);
}

// The threat scan.

void KVTradeRoute::RestartThreatScan() {
    m_threats.clear();
    m_scanCandidates.clear();
    m_scanCursor = m_footprint.begin();
    if (m_scanCursor != m_footprint.end()) CollectScanCandidates();
}

// Fills the queue from the patch under the cursor, which must not be at the end. A null patch adds
// nothing, and ScanThreats then moves on.
void KVTradeRoute::CollectScanCandidates() {
    const KVWorldPatch* patch = *m_scanCursor;
    if (!patch) return;
    // The patch's objects are those its path regions hold: their cities and their buildings.
    for (const KVPathRegion* region : patch->pathRegions) {
        if (!region) continue;
        if (KVCmdObject* city = dynamic_cast<KVCmdObject*>(KVWorldObject::Of(region->GetCity().Get()))) {
            Ref ref;
            city->GetTrackedSelf(ref);
            if (ref.IsValid()) m_scanCandidates.push_back(ref);
        }
        for (const KVPathRegion::ObjectRef& held : region->GetBuildings()) {
            auto* building = dynamic_cast<KVCmdObject*>(KVWorldObject::Of(held.Get()));
            // Villas are left out even where they also count as forts.
            if (!building || !building->IsKindOf(kTypeFort) || building->IsKindOf(kTypeVilla)) continue;
            Ref ref;
            // Tracked references are queued because the objects are tested in later Thinks and may
            // be gone by then.
            building->GetTrackedSelf(ref);
            if (ref.IsValid()) m_scanCandidates.push_back(ref);
        }
    }
}

// Does one small step per Think: tests one candidate, or moves to the next patch when the queue is
// empty. Two patches holding one candidate and none take three calls, after which the scan rests
// until it is restarted.
void KVTradeRoute::ScanThreats() {
    if (m_scanCursor == m_footprint.end()) return;
    if (m_scanCandidates.empty()) {
        ++m_scanCursor;
        if (m_scanCursor != m_footprint.end()) CollectScanCandidates();
        return;
    }
    const Ref candidate = m_scanCandidates.front();
    m_scanCandidates.pop_front();
    if (!candidate.IsValid()) return;
    // An object can turn up in more than one patch, so one already listed is not added again. One
    // out of reach of this patch may still be added from another.
    for (const Ref& threat : m_threats)
        if (threat.IsValid() && threat->GetID() == candidate->GetID()) return;
    const KVWorldContext* world = GetWorld();
    if (!world) return;
    const KVTuning& tuning = world->Rules().GetTuning();
    const float d = GetDistanceInPatch(**m_scanCursor, candidate->GetPosition());
    const float radius = candidate->GetFootprintRadius();
    const auto reaches = [&](float range) {
        // Compared as squares, which saves a root: radius 2 and range 4 give a reach of 5.5, so d
        // must be below 30.25.
        const float reach = radius + range - 0.5f;
        return reach * reach > d;
    };
    const bool fort = candidate->IsKindOf(kTypeFort) && !candidate->IsKindOf(kTypeVilla);
    // Ownership is not tested here, since it can change after the scan; CheckBombardment looks at
    // it each time.
    if ((candidate->IsKindOf(kTypeCity) && reaches(tuning.cityCatapultRange)) ||
        (fort && reaches(tuning.fortCatapultRange)))
        m_threats.push_back(candidate);
}

// Interrupts the route if a listed place of another faction is fit to fire on it. Either the route
// or the place must belong to the player, so routes between other factions are left alone here.
void KVTradeRoute::CheckBombardment() {
    KVWorldContext* world = GetWorld();
    if (!world) return;
    const KVTuning& tuning = world->Rules().GetTuning();
    const bool playerRoute = world->Factions().IsPlayerFaction(GetOwnFactionIndex());
    for (const Ref& threat : m_threats) {
        KVCmdObject* object = threat.Get();
        if (!object || object->GetOwnFactionIndex() == GetOwnFactionIndex()) continue;
        if (!playerRoute && !world->Factions().IsPlayerFaction(object->GetOwnFactionIndex())) continue;
        const auto* place = dynamic_cast<const KVHabitation*>(object);
        if (!place) continue;
        if (const auto* city = dynamic_cast<const KVCity*>(object)) {
            // A city needs standing walls and enough hit points.
            if (city->GetWalls() >= 1.0f && city->GetHitPoints() >= tuning.wallDefenseVal) Interrupt();
        } else if (object->IsKindOf(kTypeFort)) {
            const std::optional<float> stage = object->GetBuiltStage();
            // A fort must be finished and have at least three quarters of its hit points, such as
            // 150 of 200.
            if (stage && *stage >= 1.0f && place->GetHitPoints() >= 0.75f * place->GetMaxHitPoints()) Interrupt();
        }
    }
    // Stamped even when nothing was found, so the full interval passes before the next check.
    m_lastThreatCheck = CalendarDay(world);
}

void KVTradeRoute::PostCompletionMessage() {
    KVWorldContext* world = GetWorld();
    KVWorldEvents* events = world ? world->Messages().GetWorldEvents() : nullptr;
    if (!events) return;
    // A route with a mine or villa at one end has its own wording.
    const uint32_t text = HasMineOrVillaEnd() ? kMineRouteCompletedText : kRouteCompletedText;
    // A game without its texts has no notice to post.
    const RV3LanguageEntry* wording = nullptr;
    if (!GetLanguage(kLanguageKV).TryGetString(text, wording) || !wording) return;
    auto message = std::make_unique<RV3XMLTree>();
    RV3XMLElement::Parse(*message, LanguageEntryText(wording));
    const KVCmdObject* start = m_startObject.Get();
    const KVCmdObject* end = m_endObject.Get();
    // An end that is gone leaves its name unfilled, but its position is still given, because the
    // route keeps both positions itself.
    if (start) FillNoticeText(*message, L"start", start->GetDisplayName());
    FillNoticePosition(*message, L"gotoanchorstart", m_startPos);
    if (end) FillNoticeText(*message, L"end", end->GetDisplayName());
    FillNoticePosition(*message, L"gotoanchorend", m_endPos);
    FillNoticeText(*message, L"income", FormatWString(L"%d", static_cast<int>(GetIncome())));
    // Scaled and rounded as in the tooltip, so both show the same capacity.
    FillNoticeText(*message, L"capacity", FormatWString(L"%d", static_cast<int>(NearestWhole(GetTradeRate() * kShownRatePeriod))));
    // The log takes over the finished message.
    events->AddLogMessage(std::move(message), kRouteCompletedLog);
}
