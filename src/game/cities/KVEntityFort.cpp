/*
 * Runs a fort as a building whose parts follow its building stage, garrison and food store. Each
 * tick works through siege, the building's own tick, trade nodes, food, turret and sight, in that
 * order, so the turret and the sight radius are judged on the food left after this tick's upkeep.
 * The turret and the two node buildings are held as tracked references, which may be empty at any
 * time and are tested before use. The fort must have its position before SetTradeNode places a
 * node, because the node's place is an offset from it. Garrison limits and yearly food needs come
 * from the world's tuning, while hit points come from the building type.
 */
#include "game/cities/KVEntityFort.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/cities/KVShownNumber.h"
#include "game/cities/KVEntityTurretType.h"
#include "game/routes/KVTradeRoute.h"
#include "game/world/KVEntityBuff.h"
#include "game/world/KVSavedFields.h"
#include "game/world/KVSelectionRefresh.h"
#include "game/world/KVTuning.h"
#include "game/world/KVTuning.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldClock.h"
#include "game/world/KVWorldFactions.h"
#include "game/world/KVWorldLists.h"
#include "game/world/KVWorldMessages.h"
#include "game/world/KVWorldRules.h"
#include "game/world/KVWorldSelection.h"
#include "game/world/KVWorldEvents.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3EntityManager.h"

namespace {

using Cmd = KVEntityCommandType;
using Captive = KVBrigade::BrigadeCaptiveState;

constexpr int32_t kFortKindText = 5764;
constexpr int32_t kFortHitPointStatus = 3678;
constexpr int32_t kFortTooltipFrame = 3583;
constexpr int32_t kFortHitPointTitle = 5285;
constexpr int32_t kFortHitPointText = 5286;
const int32_t kFortKV = static_cast<int32_t>(kLanguageKV);

// Panel rows beyond the two the fort shows by default: food stored, capacity, use and balance.
constexpr int32_t kFortFoodRows[4] = {4, 5, 6, 7};
// Slack above the nominal capacity before surplus food is thrown away: with a capacity of 150, the
// tick trims the store only once it passes 170.
constexpr float kFortStoreMargin = 20.0f;
constexpr float kFortBurnCut = 0.5f;
constexpr float kFortFreshDamage = 0.1f;
constexpr float kFortMinSight = 2.0f;
// A new sight radius must differ by more than this to be taken up, so small changes in skill don't
// redo the sight patches on every tick.
constexpr float kFortSightSlack = 0.5f;
constexpr float kFortTurretSink = 0.35f;
constexpr float kFortUnderAttackDays = 2.0f;
// The comparison includes this number: version 30 is refused and 31 loads.
constexpr uint32_t kLastLegacyVersion = 30;
constexpr int32_t kQuietCapture = 3;
constexpr float kYearOfFoodStep = 50.0f;

// Rewinding before each search makes the order of keys in the definition irrelevant; without it, a
// key standing before the last one found could be missed.
bool FindFortKey(RV3ConfigNode& node, const char* name) {
    node.Rewind();
    return node.FindChild(name) != 0;
}

// Gives null for a null object as well as for one that isn't a brigade, so callers can pass an
// unchecked Get() result and test only the answer.
KVBrigade* AsBrigade(KVCmdObject* object) {
    return object && object->IsKindOf(KVWorldObject::kTypeBrigade) ? dynamic_cast<KVBrigade*>(object) : nullptr;
}

// Clearing the node's reference along with marking the route frees the node at once:
// FindNearestRouteNode can offer it again, and UpdateTradeNodes no longer takes it for a routed
// one. A node without a live route is left alone.
void CutRoute(KVEntityBuilding& node) {
    if (KVTradeRoute* route = node.GetTradeRoute().Get()) {
        route->MarkForDeletion();
        node.SetTradeRoute({});
    }
}

}  // namespace

// The definition.

KVEntityFortType::KVEntityFortType(RV3EntityHost* app, RV3ConfigNode* definition)
    : KVEntityBuildingType(app, definition) {
    // Set after the base constructor has been given the definition, so the fixed count wins over
    // whatever was read there. It also holds when there is no definition and the constructor stops
    // early.
    m_numportraits = kPortraitSlots;
    if (!definition) return;
    RV3ConfigNode& node = *definition;
    if (FindFortKey(node, "unitcapacity")) node.Scan("%d", &m_unitCapacity);
    if (FindFortKey(node, "tradenode1ent")) node.GetChildEntityType(m_tradeNodeEntities[0]);
    if (FindFortKey(node, "tradenode2ent")) node.GetChildEntityType(m_tradeNodeEntities[1]);
    if (FindFortKey(node, "turretent")) node.GetChildEntityType(m_turretEntity);
    if (FindFortKey(node, "turretpos")) {
        // Read into a copy first, so a failed read leaves the default position whole instead of
        // half overwritten.
        std::array<float, 3> values = m_turretPos;
        if (node.GetChildFloats(values.data(), 3)) m_turretPos = values;
    }
    node.Rewind();
}

KVEntityFortType::~KVEntityFortType() = default;

std::unique_ptr<RV3EntityBase> KVEntityFortType::CreateInstance() {
    return std::make_unique<KVEntityFort>(dynamic_cast<RV3App*>(GetApp()), this);
}

void KVEntityFortType::CheckTurretEntities(const RV3EntityManager& entities) {
    for (const auto& [key, type] : entities.Types()) {
        const auto* fort = dynamic_cast<const KVEntityFortType*>(type.get());
        if (!fort) continue;
        const RV3EntityTypeKey& turret = fort->GetTurretEntity();
        // Both names empty means the type has no turret, which is valid. UpdateTurret uses the
        // same test, so the two must stay in step.
        if (turret.className.empty() && turret.typeName.empty()) continue;
        if (!entities.FindEntityType(turret.className, turret.typeName, KVEntityTurretType::kClassId))
            throw RV3Exception(
                FormatString("Turret entity not found: %s, %s", turret.typeName.c_str(), turret.className.c_str()),
                "KVEntityFort", 339);
    }
}

// The fort.

KVEntityFort::KVEntityFort(RV3App* app, KVEntityFortType* type) : KVWorldObject(app), KVEntityBuilding(app, type) {}

// The world's turret list owns the turret and the fort holds only a reference, so the turret would
// outlive the fort if it weren't removed here.
KVEntityFort::~KVEntityFort() { RemoveTurret(); }

const KVEntityFortType* KVEntityFort::GetFortType() const { return dynamic_cast<const KVEntityFortType*>(GetBuildingType()); }

void KVEntityFort::Reset() {
    KVEntityBuilding::Reset();
    m_lastVolleyTime = 0.0f;
    m_stockpileLevel = 0;
}

void KVEntityFort::Think() {
    const float dt = GetFrameAge();
    UpdateSiege(dt, m_lastVolleyTime);
    KVEntityBuilding::Think();
    UpdateTradeNodes();
    UpdateSupply(dt);
    UpdateTurret(false);
    // Fetched after UpdateTurret, which may just have made or removed it. The raw reference is
    // used rather than GetTurret, because a turret that isn't ready yet must still be ticked.
    if (KVEntityTurret* turret = m_turret.Get()) {
        turret->shown = IsDiscovered() && !IsHidden();
        turret->Think(dt);
        if (turret->GetTarget())
            if (const KVWorldContext* world = GetWorld()) m_lastTurretTargetDay = world->Clock().GetGameDay();
    }
    UpdateSight();
}

void KVEntityFort::UpdateTradeNodes() {
    // Routes are lost while the fort is unfinished, or when it was damaged within the last 0.1 of
    // damage age and burns above 0.5. An old fire alone doesn't cut them, and neither does fresh
    // damage without a strong fire.
    const bool cut = m_constructionStage < 1.0f || (m_damageAge < kFortFreshDamage && m_activeBurnLevel > kFortBurnCut);
    // Nodes show a weaker copy of the fort's fire, scaled by the fort's own phase: a phase of 0.5
    // gives 0.85, so a burn level of 0.6 becomes 0.51 on both nodes.
    const float factor = 1.0f - 0.3f * m_randomPhase;
    for (BuildingRef& ref : m_tradeNodes) {
        KVEntityBuilding* node = ref.Get();
        if (!node) continue;
        if (cut) {
            node->SetConstructionStage(m_constructionStage);
            CutRoute(*node);
        } else {
            // A node's stage doubles as its route display: 2 with a live route, 1 without. It is
            // rewritten each tick, so a stage set elsewhere on a node doesn't last.
            node->SetConstructionStage(node->GetTradeRoute().IsValid() ? 2.0f : 1.0f);
        }
        node->SetBurnLevels(factor * m_burnLevel, factor * m_activeBurnLevel);
    }
}

void KVEntityFort::UpdateSupply(float dt) {
    m_upkeepRate = GetUpkeep();
    m_supplyTarget = GetSupplyShortfall();
    // Upkeep is a rate over time: a rate of 0.5 over a step of 2 takes 1 food. It is taken before
    // the trim and the hunger test, so both see what is left.
    if (dt > 0.0f && m_upkeepRate > 0.0f) RemoveCargo(kCargoSupplies, dt * m_upkeepRate);
    const float cap = GetSupplyCapacity() + kFortStoreMargin;
    if (GetCargo(kCargoSupplies) > cap) RemoveCargo(kCargoSupplies, GetCargo(kCargoSupplies) - cap);
    // Only a finished fort can go hungry; an unfinished one with an empty store takes the other
    // branch and loses the buff. Food of exactly 0.45 already counts as out of supply. The buff
    // and the player's alert are raised again on every tick that the shortage lasts.
    if (m_constructionStage >= 1.0f && GetCargo(kCargoSupplies) <= kFoodFloor) {
        AddBuff(KVEntityBuff::kNoSupply, 1.0f, -1.0f);
        // The player's hungry fort lights the supply alert.
        KVWorldContext* world = GetWorld();
        KVWorldEvents*  events = world ? world->Messages().GetWorldEvents() : nullptr;
        if (events && GetFactionIndex() == world->Factions().GetPlayerFactionIndex()) events->AlertUpkeepUnpaid(*this);
    } else {
        RemoveBuff(KVEntityBuff::kNoSupply);
    }
}

void KVEntityFort::UpdateSight() {
    // The best single brigade sets the radius; brigades don't add up. Slaves and brigades without
    // any attack are passed over, and a fort out of food keeps the minimum of 2. A skill total of
    // 2 gives 5 * 2 + 15 = 25.
    float r = kFortMinSight;
    if (GetCargo(kCargoSupplies) > kFoodFloor)
        for (const Ref& entry : GetContents()) {
            KVBrigade* brigade = AsBrigade(entry.Get());
            const KVBrigadeType* type = brigade ? brigade->GetBrigadeType() : nullptr;
            if (!type || brigade->GetCaptiveState() == Captive::Slave) continue;
            if (type->GetMeleeAttack() <= 0.0f && type->GetRangedAttack() <= 0.0f) continue;
            r = std::max(r, 5.0f * brigade->GetSkillTotal(0) + 15.0f);
        }
    // The stored radius starts at 0, so even the minimum of 2 passes this test on the first tick
    // and the patches get set up. Later, a change from 25 to 25.5 is ignored.
    if (std::fabs(r - m_sightRadius) <= kFortSightSlack) return;
    m_sightRadius = r;
    UpdateSightPatches(m_position.x, m_position.y, true);
}

bool KVEntityFort::IsUnderAttack() const {
    const KVWorldContext* world = GetWorld();
    // The limit is exclusive: with a target last seen on day 10, the answer turns false at day 12.
    return world && world->Clock().GetGameDay() - m_lastTurretTargetDay < kFortUnderAttackDays;
}

// The turret.

void KVEntityFort::RemoveTurret() {
    // Calling this without a turret does nothing, which lets UpdateTurret call it on every tick of
    // an unfinished or empty fort.
    if (!m_turret.IsValid()) return;
    if (KVWorldContext* world = GetWorld()) world->Lists().RemoveTurret(m_turret);
    m_turret.Reset();
}

// Expects a fort type with a turret key and no current turret; UpdateTurret checks all three
// before calling, and the type is used here without a null test.
void KVEntityFort::CreateTurret() {
    const KVEntityFortType* type = GetFortType();
    const RV3EntityTypeKey& key = type->GetTurretEntity();
    RV3App* app = GetApp();
    RV3EntityManagerServices* entities = app ? app->GetEntityManager() : nullptr;
    std::unique_ptr<RV3EntityBase> made =
        entities ? entities->CreateEntity(key.className, key.typeName, KVEntityTurretType::kClassId) : nullptr;
    auto* turret = dynamic_cast<KVEntityTurret*>(made.get());
    KVWorldContext* world = GetWorld();
    if (!turret || !world)
        throw RV3Exception(FormatString("Turret entity not found: %s, %s", key.typeName.c_str(), key.className.c_str()),
                           "KVEntityFort", 339);
    // Ownership passes to the world's list on the next line. Until the cast has succeeded, the
    // first pointer keeps the entity, so the throw above still frees it.
    made.release();
    m_turret = world->Lists().AddTurret(std::unique_ptr<KVEntityTurret>(turret));
    const std::array<float, 3>& pos = type->GetTurretPos();
    // The model's offset (x, up, z) turned about the vertical by the heading.
    const float c = std::cos(m_heading), s = std::sin(m_heading);
    const float ox = pos[0] * c + pos[2] * s, oz = -pos[0] * s + pos[2] * c;
    Ref self;
    GetTrackedSelf(self);
    const RV3Vector point(m_position.x + oz, m_position.y + ox);
    if (turret->Init(self, point, m_height - kFortTurretSink, std::numbers::pi_v<float>, m_entranceDir) != 1)
        throw RV3Exception("Error initiating fort turret.", "KVEntityFort", 352);
}

void KVEntityFort::UpdateTurret(bool immediate) {
    const KVEntityFortType* type = GetFortType();
    if (!type) return;
    const RV3EntityTypeKey& key = type->GetTurretEntity();
    if (key.className.empty() && key.typeName.empty()) return;
    // A turret stands only on a finished fort with someone inside. Losing the last brigade removes
    // it, and a later tick makes a new one once the garrison returns.
    if (m_constructionStage < 1.0f || m_garrison == 0) {
        RemoveTurret();
        return;
    }
    if (!m_turret.IsValid()) CreateTurret();
    KVEntityTurret& turret = *m_turret.Get();
    const float base = turret.GetBaseHeight();
    if (base != m_height) {
        if (immediate) {
            turret.SetBaseHeight(m_height);
        } else {
            // The turret follows the fort's height by at most one unit per unit of frame age, and
            // the min and max stop it from overshooting: from 9.8 towards 10 with a step of 0.5 it
            // lands on 10.
            const float step = GetFrameAge();
            turret.SetBaseHeight(base < m_height ? std::min(m_height, base + step) : std::max(m_height, base - step));
        }
    }
    turret.supplyState = GetCargo(kCargoSupplies) > kFoodFloor ? KVEntityTurret::kSupplied : KVEntityTurret::kOutOfSupply;
}

KVEntityTurret* KVEntityFort::GetTurret() const {
    KVEntityTurret* turret = m_turret.Get();
    return turret && turret->IsReady() ? turret : nullptr;
}

// Garrison, food and defence.

uint32_t KVEntityFort::GetMaxGarrison() const {
    const KVWorldContext* world = GetWorld();
    // The tuning value sets the limit, not the definition's "unitcapacity". It is held at 0 or
    // above before the cast, since converting a negative float to unsigned is undefined, and a
    // fraction is dropped: 12.7 gives 12.
    return world ? static_cast<uint32_t>(std::max(0.0f, world->Rules().GetTuning().fortGarrisonSize)) : 0;
}

// A year of food for a full garrison, rounded up to the next multiple of 50 and always more than the need.
float KVEntityFort::GetSupplyCapacity() const {
    const KVWorldContext* world = GetWorld();
    if (!world) return kYearOfFoodStep;
    const float need = world->Rules().GetTuning().daysInYear * world->Rules().GetTuning().unitSupplyConsumption * static_cast<float>(GetMaxGarrison());
    // Adding one after the floor keeps the capacity above the need even on an exact multiple: a
    // need of 120 gives 150, and a need of 100 also gives 150. It is never 0.
    return kYearOfFoodStep * (std::floor(need / kYearOfFoodStep) + 1.0f);
}

float KVEntityFort::GetMaxHitPoints() const {
    const KVEntityBuildingType* type = GetBuildingType();
    return type ? type->GetConstant(KVEntityBuildingType::kHitPoints) * m_constructionStage : 0.0f;
}

// Hit points of the stage under construction, taken from the fractional part of the stage. With a
// constant of 400, stage 0.25 gives 100, while the finished stage 1.0 has no fraction and gives
// the full 400 instead of 0.
float KVEntityFort::GetStageHitPoints() const {
    const KVEntityBuildingType* type = GetBuildingType();
    const float fraction = m_constructionStage - std::floor(m_constructionStage);
    return type ? type->GetConstant(KVEntityBuildingType::kHitPoints) * (fraction == 0.0f ? 1.0f : fraction) : 0.0f;
}

float KVEntityFort::GetGarrisonFill() const {
    const uint32_t capacity = GetMaxGarrison();
    // A capacity of 0 would divide by zero, so it counts as empty; a garrison over the limit reads
    // as 1.
    return capacity == 0 ? 0.0f : std::min(1.0f, static_cast<float>(m_garrison) / static_cast<float>(capacity));
}

float KVEntityFort::GetFiringRate() const {
    const KVWorldContext* world = GetWorld();
    if (!world || GetCargo(kCargoSupplies) <= kFoodFloor) return 0.0f;
    // Brigades beyond the garrison limit add no fire: with a limit of 10 and a garrison of 12, ten
    // count.
    const uint32_t n = std::min(GetMaxGarrison(), m_garrison);
    return world->Rules().GetTuning().firingRatePerFortGarrisonUnit * static_cast<float>(n);
}

std::wstring KVEntityFort::GetKindName() const {
    return LanguageEntryText(GetLanguage(kLanguageKV).GetString(kFortKindText));
}

void KVEntityFort::AddContained(const Ref& object) {
    KVCmdObject::AddContained(object);
    KVCmdObject* added = object.Get();
    if (!added) return;
    // Fills only to the nominal capacity, not into the slack the tick allows. With a capacity of
    // 150 and 140 stored, a brigade carrying 30 gives 10 and keeps 20; a store already above
    // capacity takes nothing.
    const float room = std::max(0.0f, GetSupplyCapacity() - GetCargo(kCargoSupplies));
    const float amount = std::min(added->GetCargo(kCargoSupplies), room);
    // The store is credited with what RemoveCargo reports, not with the amount asked for.
    AddCargo(kCargoSupplies, added->RemoveCargo(kCargoSupplies, amount));
    RecountGarrison();
}

void KVEntityFort::RemoveContained(uint32_t id) {
    KVCmdObject::RemoveContained(id);
    RecountGarrison();
}

// Capture and trade routes.

void KVEntityFort::Capture(int32_t faction, int32_t mode) {
    if (mode != kQuietCapture)
        for (BuildingRef& ref : m_tradeNodes)
            if (KVEntityBuilding* node = ref.Get()) CutRoute(*node);
    KVEntityBuilding::Capture(faction, mode);
}

void KVEntityFort::GetRoute(RouteRef& out, int32_t objectId) {
    // Cleared first, so the caller gets an empty reference when neither node's route matches.
    out.Reset();
    for (BuildingRef& ref : m_tradeNodes) {
        KVEntityBuilding* node = ref.Get();
        KVTradeRoute* route = node ? node->GetTradeRoute().Get() : nullptr;
        if (route && route->ReferencesObject(static_cast<uint32_t>(objectId))) {
            out = node->GetTradeRoute();
            return;
        }
    }
}

int32_t KVEntityFort::ListRoutes(KVTradeRoute** out, int32_t max) {
    int32_t count = 0;
    for (BuildingRef& ref : m_tradeNodes) {
        KVEntityBuilding* node = ref.Get();
        KVTradeRoute* route = node ? node->GetTradeRoute().Get() : nullptr;
        // Stops storing at max, so the array is never overrun and the returned count is the number
        // of entries written.
        if (route && count < max) out[count++] = route;
    }
    return count;
}

KVCmdObject::Ref KVEntityFort::FindNearestRouteNode(const RV3Vector& point, bool water) {
    if (m_constructionStage < 1.0f) return {};
    KVEntityBuilding* best = nullptr;
    float bestDistance = 0.0f;
    for (BuildingRef& ref : m_tradeNodes) {
        KVEntityBuilding* node = ref.Get();
        const KVEntityBuildingType* type = node ? node->GetBuildingType() : nullptr;
        // Any node type other than Water counts as land here.
        if (!type || (type->GetTradeNode() == KVEntityBuildingType::TradeNode::Water) != water) continue;
        if (node->GetTradeRoute().IsValid()) continue;
        const float d = point.DistanceSquared(node->GetEntrancePoint());
        // Squared distances order the nodes just as true ones would, without a square root. On a
        // tie the earlier node stays.
        if (!best || d < bestDistance) {
            best = node;
            bestDistance = d;
        }
    }
    Ref out;
    if (best) best->GetTrackedSelf(out);
    return out;
}

void KVEntityFort::SetTradeNode(int32_t index, const BuildingRef& ref, float dx, float dz, float heading, float height) {
    KVEntityBuilding* node = ref.Get();
    if (!node || index < 0 || index > 1) return;
    m_tradeNodes[static_cast<size_t>(index)] = ref;
    node->SetConstructionStage(1.0f);
    node->SetPlacement(m_position.x + dx, m_position.y + dz, height, heading);
    // The entrance depends on the placement, so it is worked out after SetPlacement;
    // FindNearestRouteNode measures to that point.
    node->RecomputeEntrance();
}

int32_t KVEntityFort::LoadFromMap(const KVMapFile::Building& record, uint32_t version, bool flag) {
    KVEntityBuilding::LoadFromMap(record, version, flag);
    if (version <= kLastLegacyVersion) throw RV3Exception("Legacy file format is no longer valid.", "KVEntityFort", 133);
    return 1;
}

// Commands and panels.

void KVEntityFort::GetCommands(std::vector<CommandEntry>& list) {
    KVEntityBuilding::GetCommands(list);
    // Slots 3, 4, 5 and 8 are written by index below, so the list needs at least nine entries. It
    // is only ever lengthened, and the building's other entries stay as they are.
    if (list.size() < 9) list.resize(9);
    KVWorldContext* world = GetWorld();
    KVCmdObject* first = world ? world->Selection().GetFirstSelected() : nullptr;
    const KVBrigade* b = AsBrigade(first);
    const bool single = world && world->Selection().CountSelected(kTypeAny) == 1;
    const KVBrigadeType* type = b ? b->GetBrigadeType() : nullptr;
    const bool carries = type && type->CarriesCargo();
    const int32_t alone = b && single ? Cmd::kErrNone : Cmd::kErrUnknown;
    // Returns the first nonzero code, so the order of the arguments decides which reason the
    // player sees; 0 means nothing stands in the way.
    auto firstOf = [](std::initializer_list<int32_t> codes) {
        for (int32_t code : codes)
            if (code != 0) return code;
        return 0;
    };
    list[3] = {"loadfood", firstOf({alone, carries ? 0 : Cmd::kErrCantcarrycargo,
                                    GetCargo(kCargoSupplies) <= 0.0f ? Cmd::kErrNosupply : 0})};
    // Testing carries first also guards the brigade pointer, because carries is true only when
    // there is a brigade with a type.
    list[4] = {"unloadfood", firstOf({alone, carries && b->GetCargo(kCargoSupplies) > 0.0f ? 0 : Cmd::kErrCantcarrycargo})};
    list[5] = {"detachgenerals", firstOf({b && single && b->HasBuff(KVEntityBuff::kHasGeneral) ? 0 : Cmd::kErrUnknown})};
    list[8] = {"disband", firstOf({b ? 0 : Cmd::kErrUnknown,
                                   b && single && type && type->GetDefinition().disbandable ? 0 : Cmd::kErrUnknown})};
}

int32_t KVEntityFort::GetPanelEntry(int32_t index) const {
    switch (index) {
    case 0: return m_constructionStage < 1.0f ? kRowConstruction : kRowHitPoints;
    case 1: return kRowUnits;
    // Indices 6 to 9 map onto the four food rows, so index 8 gives row 6. They lie beyond the
    // count that GetPanelEntryCount reports.
    case 6: case 7: case 8: case 9: return kFortFoodRows[index - 6];
    default: return 0;
    }
}

float KVEntityFort::GetStatGauge(int32_t kind, int32_t& barCell) const {
    if (kind != kRowHitPoints) return KVEntityBuilding::GetStatGauge(kind, barCell);
    barCell = kHitPointBar;
    const float full = GetMaxHitPoints();
    return full > 0.0f ? std::clamp(m_hitPoints / full, 0.0f, 1.0f) : 0.0f;
}

RV3MacroString* KVEntityFort::GetStatusText(int32_t kind, int32_t slot) {
    if (kind != kRowHitPoints) return KVEntityBuilding::GetStatusText(kind, slot);
    RV3MacroString& status = StatusMacro(slot);
    status.SetStringRef(kFortHitPointStatus, kFortKV);
    // Rounded up, so a fort with 0.3 hit points left shows 1 rather than 0. The maximum shown is
    // that of the current stage, while the gauge divides by GetMaxHitPoints.
    status.SetArgument(L"%HITPOINTS%", static_cast<int32_t>(std::ceil(m_hitPoints)));
    status.SetArgument(L"%MAXHITPOINTS%", static_cast<int32_t>(std::ceil(GetStageHitPoints())));
    return &status;
}

RV3MacroString* KVEntityFort::GetDetailsText(int32_t kind) {
    if (kind != kRowHitPoints) return KVEntityBuilding::GetDetailsText(kind);
    RV3MacroString& details = TooltipMacro();
    details.SetStringRef(kFortTooltipFrame, kFortKV);
    details.SetArgument(L"%TIPCOMMAND%", std::wstring());
    details.SetTextArgument(L"%TITLE%", kFortHitPointTitle, kFortKV);
    details.SetTextArgument(L"%TOOLTIP%", kFortHitPointText, kFortKV);
    return &details;
}

// Saved form.

void KVEntityFort::VisitSavedKind(KVSavedFields& fields) {
    fields.Field(L"supplylevel", m_stockpileLevel, 0u);
    // Clamped only on reading, so a saved level above the maximum can't enter the game, while
    // writing leaves the live value untouched.
    if (fields.Reading()) m_stockpileLevel = std::min<uint32_t>(m_stockpileLevel, kMaxStockpileLevel);
}
