// What the city's panel and the trade routes ask of it: the stat codes of its entries, their
// icons and gauges, the four rows of its rollover, which orders brigades may carry out on it
// (walls built or pulled down, entering, its supply range, unloading), and the building parts
// that trade routes start and end at.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "game/cities/KVCity.h"
#include "game/cities/KVEntityBuilding.h"
#include "game/cities/KVEntityBuildingType.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/nav/KVPathMesh.h"
#include "game/routes/KVTradeRoute.h"
#include "game/world/KVScreenAnchor.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldDrawing.h"
#include "game/world/KVWorldFactions.h"
#include "game/world/KVWorldSelection.h"
#include "game/world/KVWorldView.h"
#include "rv3/2d/RV3ArcSegment.h"
#include "rv3/3d/RV3Camera.h"

namespace {

// Stat codes of the city's entries.
constexpr int32_t kCityStatRecruits = 18;
constexpr int32_t kCityStatNatives = 19;
constexpr int32_t kCityStatSiege = 20;
constexpr int32_t kCityStatUnrest = 21;
constexpr int32_t kCityStatHitPoints = 28;
constexpr int32_t kCityStatSupplies = 4;
// The order here is the panel's order: GetPanelEntry hands the codes out by position, so index 0
// is hit points, index 2 is unrest and index 10 gives 0.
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

// Returns how full the stat's bar is and sets barCell to the bar to draw it with. The city's own
// cases clamp nothing, so a value over its maximum gives more than 1. Recruits are measured
// against ten for each native: 150 recruits with 30 natives give 150 / 300 = 0.5.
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

// Each row of kRows is an icon cell, a bar cell and the stat code whose gauge fills the bar. A
// city without walls still gets its hit point row, with a fraction of 0.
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

// Walls that are partly built, such as 0.5, pass both this test and the one in
// CanDismantleDefences, so they can be finished or pulled down.
int32_t KVCity::CanConstructDefences() {
    return m_walls < 1.0f ? KVEntityCommandType::kErrNone : KVEntityCommandType::kErrWallsalreadybuilt;
}

int32_t KVCity::CanDismantleDefences() {
    return m_walls > 0.0f ? KVEntityCommandType::kErrNone : KVEntityCommandType::kErrWallsalreadyruined;
}

int32_t KVCity::CanBeEnteredBy(const std::list<Ref>&) { return KVEntityCommandType::kErrNone; }

int32_t KVCity::CanMoveSupplyRange() { return KVEntityCommandType::kErrNone; }

int32_t KVCity::CanDropCargo() { return KVEntityCommandType::kErrNone; }

// A trade route order waits on the city only while the city stays selected; once it is not, the
// order is dropped here. Pending commands of other kinds are left alone.
void KVCity::ProcessPendingCommand() {
    const KVEntityCommand* pending = GetPendingCommand();
    if (pending && pending->GetCommandKind() == KVEntityCommandType::kCreateTradeRoute && !IsSelected())
        SetPendingCommand(nullptr);
}

// Finds the trade part of the wanted kind, still without a route, whose entrance lies closest to
// point. An invalid out tells the caller that no part qualified. Squared distances are enough
// because they are only compared with one another.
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
        // best means nothing until out is valid, so the first candidate is taken whatever its
        // distance. The strict comparison keeps the earlier part on a tie.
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

// Writes at most max plain pointers, in the order of the building parts, and returns how many were
// written. A result equal to max may mean that more routes were left out.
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

namespace {

// The command a right click on the city offers, and the wheel slot it goes in.
constexpr const char* kCityContextCommand = "createtraderoute";
// The selection ring, drawn at the city's reach (its interaction radius beyond its own), and how
// the ribbon looks.
constexpr float kCityRingInset = 0.25f;
constexpr float kCityRingWidth = 0.4f;
constexpr KVPathColourKey kCityRingColour{0.0f, 0.75f, 0.75f, 0.0f, 1.0f};
// Sound loops the city's sound layers read.
constexpr int kCityWallWorkSound = 49;
constexpr int kCityFireSound = 50;
// UpdateBurning raises the active level by days / 30, so a fire that starts from 0 burns for about
// ten days (0.33 * 30 = 9.9) before it is heard.
constexpr float kCityFireSoundLevel = 0.33f;
// At most this many outline points place a caption.
constexpr std::size_t kCityCaptionPoints = 50;
// A camera whose forward height is below this looks straight down at the map.
constexpr float kCityTopDown = -0.99f;
// Floats of one decal quad: four vertices of (x, 0, z, 0, u, v).
constexpr std::ptrdiff_t kCityDecalQuadFloats = 24;

}  // namespace

// Offers a trade route from a city the player holds. With nothing highlighted the offer stands; a
// highlighted object must be able to trade with this city. When refused, command stays as the
// caller passed it.
void KVCity::GetContextCommand(KVCommandButtonInfo& command, int32_t& defaultSlot) {
    defaultSlot = 0;
    KVWorldContext* world = GetWorld();
    if (!world || !world->Factions().IsPlayerFaction(GetFactionIndex())) return;
    KVCmdObject* highlighted = world->Selection().GetFirstHighlighted(kTypeAny);
    if (highlighted && !KVEntityBuilding::CanTradeBetween(this, highlighted)) return;
    command.name = kCityContextCommand;
    command.errorCode = 0;
}

// The ring is made once and kept: while a mesh is held, later changes of position or radius do not
// reach it. With a radius of 5 and an interaction radius of 10 it is drawn at 14.75.
void KVCity::BuildRangeRing() {
    if (GetRangeRingMesh()) return;
    RV3ArcSegment ring;
    ring.SetFromAngles(m_position, m_radius + GetInteractionRadius() - kCityRingInset, 0.0f, RV3ArcSegment::kTwoPi, false);
    auto mesh = std::make_unique<KVPathMesh>(GetApp());
    mesh->Build(&ring, 0.0f, kCityRingWidth, 0, {kCityRingColour});
    SetRangeRingMesh(std::move(mesh));
}

void KVCity::GetScreenAnchor(RV3Vector& out, RV3EntityGUIWindow* window, bool atBase, bool clamp,
                             const RV3Vector& size, RV3Vector* objectPoint) {
    const KVWorldContext* world = GetWorld();
    const KVWorldView* view = world ? world->Drawing().GetWorldView() : nullptr;
    const RV3Camera* camera = view ? view->GetCamera() : nullptr;
    if (!camera || !window) return;
    const RV3Vector ahead = CameraGroundDirection(*camera);
    std::vector<gfx9::D3DXVECTOR3> points;
    if (view->GetStrategyMapBlend() < 0.5f) {
        const float rise = atBase ? 0.0f : 1.0f;
        for (const OutlinePoint& corner : m_outline) {
            if (points.size() == kCityCaptionPoints) break;
            // The drawing axes are swapped against the map's: map y becomes the first coordinate,
            // height the second and map x the third. A caption above the city sits one unit over
            // the outline, one at its base does not.
            points.emplace_back(m_position.y + corner.dz, corner.height + rise, m_position.x + corner.dx);
        }
    }
    // This tests for no points rather than for the strategy map, so a city without an outline
    // takes this way close up too, and PlaceBoxOverPoints gets at least one point.
    if (points.empty()) {
        // The miniature: beside it toward or away from the camera, or short of it seen from above.
        const bool topDown = camera->GetDirection().y < kCityTopDown;
        const float along = topDown ? -10.0f : (atBase ? -3.0f : 3.0f);
        const float height = topDown || atBase ? 0.0f : GetContentsMarkerRadius() + 6.0f;
        points.emplace_back(m_position.y + along * ahead.x, height, m_position.x + along * ahead.y);
    }

    out = PlaceBoxOverPoints(*camera, *view, *window, points, size, atBase, clamp, objectPoint);
}

float KVCity::GetConditionValue(int code) {
    if (GetDrawState() != 1 && GetDrawState() != 2) return 0.0f;
    if (code == kCityWallWorkSound) {
        const KVEntityCommand* running = GetRunningCommand();
        const int32_t kind = running ? running->GetCommandKind() : -1;
        // The sound follows work that is moving: a build or dismantle command that has not
        // progressed lately is silent. The -1 above stands for no command, and running is followed
        // only after the kind has matched.
        return (kind == KVEntityCommandType::kConstruct || kind == KVEntityCommandType::kDestruct) &&
                       running->IsRecentlyProgressed()
                   ? 1.0f
                   : 0.0f;
    }
    if (code == kCityFireSound) return m_activeBurnLevel > kCityFireSoundLevel ? 1.0f : 0.0f;
    return 0.0f;
}

float KVCity::GetSoundAmount(int32_t soundClass) {
    return soundClass == kCityWallWorkSound || soundClass == kCityFireSound ? GetConditionValue(soundClass) : 0.0f;
}

// Appends the ground quads of the parts and returns how many were written, from how far cursor has
// moved: 72 floats make 72 / 24 = 3 quads. Trade nodes are passed over, but a part without a type
// is still written. The buffer must have room for them all, as no size is passed in.
int32_t KVCity::WriteGroundDecals(float*& cursor) const {
    const float* start = cursor;
    for (const BuildingRef& ref : m_buildings) {
        const KVEntityBuilding* part = ref.Get();
        const KVEntityBuildingType* type = part ? part->GetBuildingType() : nullptr;
        if (!part || (type && type->GetTradeNode() != KVEntityBuildingType::TradeNode::None)) continue;
        part->GetDecalQuads(cursor);
    }
    return static_cast<int32_t>((cursor - start) / kCityDecalQuadFloats);
}
