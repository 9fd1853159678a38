// Morale, the watch for truce violations and the interruption of hostile trade routes: checks
// the brigade's think runs between orders.
#include <algorithm>
#include <cmath>
#include <map>

#include "game/brigades/KVBrigade.h"
#include "game/factions/KVEntityFaction.h"
#include "game/nav/KVPathRegion.h"
#include "game/routes/KVTradeRoute.h"
#include "game/world/KVPathSamples.h"
#include "game/world/KVTradeRoutePiece.h"
#include "game/world/KVSelectionRefresh.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldClock.h"
#include "game/world/KVWorldFactions.h"
#include "game/world/KVWorldEvents.h"
#include "game/world/KVWorldGround.h"
#include "game/world/KVWorldMessages.h"
#include "game/world/KVWorldRules.h"
#include "game/world/KVWorldPatch.h"
#include "platform/CrtRand.h"
#include "rv3/2d/RV3PathSegment.h"

namespace {

constexpr int32_t kMoraleBuffShrine = 12, kBuffRebellion = 26, kBuffTruceViolator = 34;
// The tutorial topic that tells the player what low morale does; below this morale it is raised.
constexpr int32_t kTipLowMorale = 4;
// Compared with morale itself, where 1.0 is the ceiling before bonuses.
constexpr float   kLowMoraleTip = 0.5f;
constexpr float   kStarvingSupplies = 0.1f;
// Morale holds while any combat timer is below this; above it the brigade heals toward its target.
constexpr float   kRecoveryQuiet = 0.5f;
// How far beyond the footprints a city or building counts as near for the truce watch.
constexpr float   kTruceReach = 15.0f;
// Stands for "no own object in reach": it is larger than a distance the watch can measure, so a
// truce partner in reach then counts as nearer.
constexpr float   kNoNearestOwn = 9e9f;
// Routes are sampled this far apart, and cut at most once in this long.
constexpr float   kRouteSampleStep = 3.0f;
// Counted in game days, since it is compared with a difference of GetGameDay values.
constexpr float   kRouteInterruptGap = 0.1f;
constexpr uint32_t kPatchCells = 16;

// The one being shifted is 64 bits wide, so buff numbers above 31 work too; buff must lie between
// 0 and 63.
bool HasBuffBit(const KVCmdObject& object, int32_t buff) {
    return (object.GetBuffMask() & (uint64_t{1} << static_cast<uint32_t>(buff))) != 0;
}

// Squares a reach so that it can be compared with DistanceSquared without taking a root.
float MoraleSquared(float v) { return v * v; }

}  // namespace

// Returns the brigade itself when nothing contains it, so callers can use the result without a
// null test.
const KVCmdObject* KVBrigade::GetOutermostContainer() const {
    const KVCmdObject* outer = this;
    // Containers nest a few deep at most; the bound keeps a looped chain from hanging the game.
    for (int depth = 0; depth < 64; ++depth) {
        const KVCmdObject* next = outer->GetContainer().Get();
        if (!next) break;
        outer = next;
    }
    return outer;
}

// Climbs through brigades only and stops below the first container of another kind. For a brigade
// held by a second brigade inside a city this gives the second brigade, where
// GetOutermostContainer gives the city. The result is writable even though the method is const.
KVBrigade* KVBrigade::GetTopContainer() const {
    auto* top = const_cast<KVBrigade*>(this);
    for (int depth = 0; depth < 64; ++depth) {
        KVCmdObject* next = top->GetContainer().Get();
        auto* holder = next && next->IsKindOf(kTypeBrigade) ? dynamic_cast<KVBrigade*>(next) : nullptr;
        if (!holder) break;
        top = holder;
    }
    return top;
}

// Starts at 1.0 and adds bonuses, so the ceiling can lie above 1.0; UpdateMorale scales its target
// by it. Without a world there is no tuning to read and the plain 1.0 is returned.
float KVBrigade::GetMoraleCeiling() const {
    const KVWorldContext* world = GetWorld();
    if (!world) return 1.0f;
    const KVTuning& tuning = world->Rules().GetTuning();
    float ceiling = 1.0f;
    const bool allied = IsHeldByAlly();
    // A brigade with a captor counts as mercenary unless its type is built for captors. The ally
    // bonus replaces the mercenary one, so the two never add up.
    const bool mercenary = GetCaptorFaction() >= 0 && m_brigadeType && !m_brigadeType->GetBuildValues().buildForCaptor;
    if (mercenary && !allied) ceiling += tuning.moraleMercenaryBuff;
    else if (allied) ceiling += tuning.moraleAllyBuff;
    ceiling += GetSkillTotal(2) * tuning.moraleHeroicsBuff;
    // The buff is looked for on the outermost container, which is the brigade itself in the open;
    // a buff on a container in between has no effect.
    if (HasBuffBit(*GetOutermostContainer(), kMoraleBuffShrine)) ceiling += tuning.moraleShrineBuff;
    return ceiling;
}

// Moves morale toward a target by a rate times the frame's age, or sets it straight to the ceiling
// for brigades that don't use morale. The value from before the change is kept to decide whether
// the selection display needs refreshing.
void KVBrigade::UpdateMorale() {
    KVWorldContext* world = GetWorld();
    if (!world) return;
    const KVTuning& tuning = world->Rules().GetTuning();
    const float dt = GetFrameAge();
    const float ceiling = GetMoraleCeiling();
    RemoveBuff(kBuffRebellion);
    const float before = m_condition.morale;
    m_condition.rebellionTimer = 0.0f;
    // The type's null test must come before its definition is read; it also lets the other branch
    // use m_brigadeType without testing it again.
    const bool pinned = (GetFlags() & kFlagStayHappy) != 0 || !m_brigadeType ||
                        !m_brigadeType->GetDefinition().usemorale || m_captiveState == BrigadeCaptiveState::Rebel;
    if (pinned) {
        m_condition.morale = ceiling;
    } else {
        const KVEntityFaction* faction = GetFaction();
        const float overextension = faction ? faction->GetOverextension() : 0.0f;
        // Overextension takes away at most three quarters of the ceiling: at 0 the target is the
        // full ceiling, at 0.4 it is 0.6 * 0.75 + 0.25 = 0.7 of it, and at 1 a quarter. A brigade
        // without a faction counts as not overextended.
        const float target = ((1.0f - overextension) * 0.75f + 0.25f) * ceiling;
        const KVCmdObject* outer = GetOutermostContainer();
        const KVCmdObject* container = GetContainer().Get();
        // Both the brigade and its direct container must be out of supplies. Being inside a city
        // or fort, however deeply nested, rules starvation out.
        const bool starving = m_brigadeType->GetDefinition().consumesupplies && !outer->IsKindOf(kTypeCity) &&
                              !outer->IsKindOf(kTypeFort) && GetCargo(kCargoSupplies) <= kStarvingSupplies &&
                              (!container || container->GetCargo(kCargoSupplies) <= kStarvingSupplies);
        // Crowding is taken off before the branches below and adds to their effect, so a crowded
        // brigade can lose morale twice in one update.
        if (m_crowding > 0.0f) m_condition.morale = std::max(0.0f, m_condition.morale - 2.0f * m_crowding * dt);
        if (starving) {
            // The tuning value is added, so it has to be negative for morale to fall. Starvation
            // ignores the target and can drain morale to zero, while the next branch uses the same
            // rate but stops at the target.
            m_condition.morale = std::max(0.0f, m_condition.morale + dt * tuning.moraleLowSupplyBuff);
        } else if (m_condition.morale > target) {
            m_condition.morale = std::max(target, m_condition.morale + dt * tuning.moraleLowSupplyBuff);
        } else if (GetCombatTimer(0) >= kRecoveryQuiet && GetCombatTimer(1) >= kRecoveryQuiet &&
                   GetCombatTimer(2) >= kRecoveryQuiet) {
            // The minimum keeps a long frame from carrying morale past the target.
            m_condition.morale = std::min(target, m_condition.morale + dt * tuning.moraleHealRate);
        }
    }
    SyncFacts();
    if (GetFactionIndex() == world->Factions().GetPlayerFactionIndex() && std::max(0.0f, m_condition.morale) < kLowMoraleTip)
        if (KVWorldEvents* events = world->Messages().GetWorldEvents()) events->ShowTip(kTipLowMorale);
    // Morale is compared as whole percents rounded up, so small changes cause no refresh: 0.501
    // and 0.509 both show 51, while 0.511 shows 52.
    const auto shown = [](float morale) { return std::ceil(100.0f * morale); };
    if (IsSelected() && shown(m_condition.morale) != shown(before)) RefreshSelectionIf(true, KVSelectionRefresh::kRefreshAll);
}

// Gathers the distance to the nearest own object and to the nearest object of each truce partner,
// then ends violations that no longer hold and reports new ones. m_truceViolations holds the
// factions already reported, which keeps a lasting violation from being reported again at each
// check.
void KVBrigade::UpdateTruceViolation() {
    KVWorldContext* world = GetWorld();
    if (!world) return;
    const int32_t own = GetFactionIndex();
    float nearestOwn = kNoNearestOwn;
    std::map<int32_t, float> partners;
    // When the brigade isn't watched, partners stays empty, so the loop further down withdraws the
    // violations still on record.
    const bool watched = m_captiveState != BrigadeCaptiveState::Routing &&
                         m_captiveState != BrigadeCaptiveState::Surrendered && !GetContainer().IsValid() &&
                         own == world->Factions().GetPlayerFactionIndex() && IsCombatant();
    if (watched) {
        const RV3Vector centre = GetPosition();
        const float radius = GetFootprintRadius();
        const auto consider = [&](const KVWorldObject* placed, float reachRadius) {
            const auto* object = dynamic_cast<const KVCmdObject*>(placed);
            if (!object) return;
            const float d = std::sqrt(object->GetPosition().DistanceSquared(centre));
            const float reach = reachRadius + radius + kTruceReach;
            if (!(d * d < reach * reach)) return;
            // The gap between the two footprints, negative when they overlap. With d = 25, a city
            // radius of 12 and a brigade radius of 3, the reach is 30 and the gap is 10.
            const float distance = d - reachRadius - radius;
            const int32_t faction = object->GetFactionIndex();
            if (faction == own) {
                nearestOwn = std::min(nearestOwn, distance);
                return;
            }
            // Must come before the relation lookup, because a negative index would turn into a
            // huge one in the cast.
            if (faction < 0 || !world->Factions().GetFaction(faction)) return;
            if (world->Factions().GetFactionRelation(static_cast<uint32_t>(faction), static_cast<uint32_t>(own)).status !=
                KVEntityFaction::FactionRelation::Status::Truce)
                return;
            // The same faction can turn up through several objects; the smallest gap is kept.
            auto [at, added] = partners.emplace(faction, distance);
            if (!added) at->second = std::min(at->second, distance);
        };
        for (const KVPathRegion* region : GetNearbyRegions()) {
            if (const KVWorldObject* city = KVWorldObject::Of(region->GetCity().Get())) {
                const auto* cityObject = dynamic_cast<const KVCmdObject*>(city);
                consider(city, cityObject ? cityObject->GetFootprintRadius() : 0.0f);
            }
            // Buildings are measured from their position with no radius of their own, unlike
            // cities.
            for (const KVPathRegion::ObjectRef& building : region->GetBuildings())
                if (const KVWorldObject* placed = KVWorldObject::Of(building.Get())) consider(placed, 0.0f);
        }
    }
    for (auto it = m_truceViolations.begin(); it != m_truceViolations.end();) {
        const auto partner = partners.find(*it);
        // A violation on record survives a tie, while a new one below needs the partner to be
        // strictly nearer. With both gaps at 10, an old violation stays and no new one starts.
        if (partner != partners.end() && !(nearestOwn < partner->second)) {
            ++it;
            continue;
        }
        if (world->Factions().GetFaction(*it) && world->Factions().GetFaction(own))
            world->Factions().GetFactionRelation(static_cast<uint32_t>(*it), static_cast<uint32_t>(own)).RemoveViolator(GetID());
        // The entry goes even if one of the factions no longer exists. Erasing yields the next
        // element, so the loop header must not advance the iterator.
        it = m_truceViolations.erase(it);
    }
    for (const auto& [faction, distance] : partners) {
        if (!(nearestOwn > distance) || m_truceViolations.contains(faction)) continue;
        KVCmdObject::Ref self;
        GetTrackedSelf(self);
        world->Factions().GetFactionRelation(static_cast<uint32_t>(faction), static_cast<uint32_t>(own)).OnTruceViolation(self);
        m_truceViolations.insert(faction);
    }
    m_truceCheckDay = world->Clock().GetGameDay();
    if (!m_truceViolations.empty()) AddBuff(kBuffTruceViolator, 1.0f, -1.0f);
    else RemoveBuff(kBuffTruceViolator);
}

// Looks through the route pieces in the patches around the brigade and interrupts routes of
// hostile factions that pass within its reach.
void KVBrigade::InterruptHostileTradeRoutes() {
    KVWorldContext* world = GetWorld();
    if (!world || !m_brigadeType) return;
    const bool shoots = m_brigadeType->GetConstant(KVBrigadeType::kMissileDamagePerThrow) > 0.0f &&
                        m_captiveState != BrigadeCaptiveState::Routing &&
                        m_captiveState != BrigadeCaptiveState::Surrendered &&
                        m_captiveState != BrigadeCaptiveState::Slave;
    // Shooters reach one unit past their missile range, others 3 units, both from the footprint's
    // edge: a brigade without missiles and with a radius of 2 reaches 5.
    const float reach = (shoots ? m_brigadeType->GetConstant(KVBrigadeType::kMissileRange) + 1.0f : 3.0f) +
                        GetFootprintRadius();
    const RV3Vector centre = GetPosition();
    uint32_t column = 0, row = 0;
    int32_t  cell = 0;
    world->Ground().GetPatchCell(centre.x, centre.y, column, row, cell, kPatchCells);
    KVWorldPatch* patches[4] = {world->Ground().GetWorldPatch(column, row), nullptr, nullptr, nullptr};
    // Besides its own patch, the brigade checks the neighbours on the sides it stands closer to.
    // West of the middle and at a smaller y than the middle, these are the west, north and
    // north-west patches. Neighbours missing at the map's edge stay null and are skipped.
    if (KVWorldPatch* here = patches[0]) {
        const RV3Vector middle = here->GetCenter();
        const auto besideX = [&](const KVWorldPatch* patch) {
            return patch ? (middle.x > centre.x ? patch->west : patch->east) : nullptr;
        };
        patches[1] = besideX(here);
        patches[2] = middle.y > centre.y ? here->north : here->south;
        patches[3] = besideX(patches[2]);
    }
    const float day = world->Clock().GetGameDay();
    const int32_t own = GetFactionIndex();
    const bool water = IsWaterUnit();
    for (KVWorldPatch* patch : patches) {
        if (!patch) continue;
        for (const auto& piece : patch->routePieces) {
            KVTradeRoute* route = piece->route.Get();
            if (!route || day - route->GetLastInterrupt() < kRouteInterruptGap) continue;
            const int32_t theirs = route->GetFactionIndex();
            if (theirs == own || theirs < 0 || own < 0 || !world->Factions().GetFaction(theirs) || !world->Factions().GetFaction(own)) continue;
            if (world->Factions().GetFactionRelation(static_cast<uint32_t>(theirs), static_cast<uint32_t>(own)).status !=
                KVEntityFaction::FactionRelation::Status::Hostile)
                continue;
            const RV3PathSegment* path = route->GetPath();
            // Ships cut water routes and land brigades cut land routes, never the other way round.
            if (route->IsWaterRoute() != water || !path) continue;
            // The piece's start and end are distances along the route's path; a distance for which
            // the path yields no point doesn't count as a hit.
            KVForEachPathSample(piece->start, piece->end, kRouteSampleStep, [&](float d) {
                RV3Vector sample;
                if (path->GetPointAtDistance(d, sample) && sample.DistanceSquared(centre) < MoraleSquared(reach)) {
                    route->Interrupt();
                    return false;
                }
                return true;
            });
        }
    }
    // Adds a random delay of less than 0.05 days, so brigades checked on the same day drift apart.
    // A remainder of 500 adds 0.025.
    m_routeCheckDay = day + static_cast<float>(plat::crt::rand() % 1000) / 1000.0f * 0.05f;
}
