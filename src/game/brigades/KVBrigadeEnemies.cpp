// The enemy a brigade faces, the contacts it remembers and its route home; the rout copy, the
// camp and the return home.
#include <cmath>
#include <vector>

#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVFormations.h"
#include "game/commands/KVEntityCommand.h"
#include "game/factions/KVEntityFaction.h"
#include "game/world/KVEntityBuff.h"
#include "game/units/KVEntityUnit.h"
#include "game/units/KVEntityUnitType.h"
#include "game/units/KVUnitAction.h"
#include "game/world/KVPlayEventWatcher.h"
#include "game/world/KVSelectionRefresh.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldClock.h"
#include "game/world/KVWorldFactions.h"
#include "game/world/KVWorldLists.h"
#include "game/world/KVWorldMessages.h"
#include "game/world/KVWorldSelection.h"
#include "game/world/KVWorldPatch.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityManager.h"

namespace {

using Captive  = KVBrigade::BrigadeCaptiveState;
using Relation = KVEntityFaction::FactionRelation::Status;

constexpr int32_t kMoveStylePhalangite = KVUnitMode::StylePhalangite;
// The hostile search and the ageing of contacts wait until the summed frame time passes this
// value; the checks on the enemy already held run on each call instead.
constexpr float   kSearchInterval = 0.1f;
// Counted in game days from the last record of a contact: attackers are remembered for one day,
// targets for half a day.
constexpr float   kAttackerMemoryDays = 1.0f;
constexpr float   kTargetMemoryDays = 0.5f;

// A negative index has to be turned away before the cast to uint32_t makes it a huge one. Equal
// indices give false without a lookup, so a faction is not hostile to itself.
bool AreHostile(KVWorldContext& world, int32_t a, int32_t b) {
    if (a < 0 || b < 0 || a == b) return false;
    return world.Factions().GetFactionRelation(static_cast<uint32_t>(a), static_cast<uint32_t>(b)).status == Relation::Hostile;
}

bool CanFight(const KVBrigade& brigade) {
    return brigade.GetBrigadeType() && brigade.IsCombatant();
}

// Drops a contact when its object is gone, when that object sits inside a container, or when its
// last record is older than days. With days at 0.5, a contact recorded on day 10.0 is still kept
// at 10.5 and goes at 10.6.
void AgeOut(std::map<uint32_t, KVBrigade::TrackedTarget>& contacts, float today, float days) {
    for (auto it = contacts.begin(); it != contacts.end();) {
        const KVCmdObject* object = it->second.object.Get();
        if (!object || object->GetContainer().IsValid() || today - it->second.day > days)
            it = contacts.erase(it);
        else
            ++it;
    }
}

// Works on x and y alone. From (0, 0) to (3, 4) the distance is 5 and the result (0.6, 0.8); two
// points on the same spot give a default vector instead of a division by zero.
RV3Vector UnitDirection(const RV3Vector& from, const RV3Vector& to) {
    const float dx = to.x - from.x, dy = to.y - from.y;
    const float d = std::sqrt(dx * dx + dy * dy);
    return d > 0.0f ? RV3Vector(dx / d, dy / d) : RV3Vector();
}

}  // namespace

// Works in two rhythms. Each call tests whether the held enemy still counts and turns towards it,
// while the timed block ages the contacts and chooses the enemy anew.
void KVBrigade::UpdateEnemy() {
    const float dt = GetFrameAge();
    // A brigade in a container, one that cannot fight and a slave lose the enemy, the direction
    // and both contact lists at once, and the search timer stands still for them. ReturnHome
    // relies on this branch to forget the fight.
    if (GetContainer().IsValid() || !CanFight(*this) || m_captiveState == Captive::Slave) {
        m_enemy.Reset();
        m_enemyDir = RV3Vector();
        m_attackers.clear();
        m_targets.clear();
        m_enemyNear = false;
        return;
    }
    KVWorldContext* world = GetWorld();
    if (!world) return;
    // keep lies 5 beyond reach so that an enemy at the edge is not lost and found again in turn.
    // With a missile range of 10, a hostile is found below 13 and held up to 18.
    const float reach = IsAvailable() && m_brigadeType ? m_brigadeType->GetMissileRange() + 3.0f : 7.0f;
    const float keep = reach + 5.0f;
    const bool  players = GetFactionIndex() == world->Factions().GetPlayerFactionIndex();
    if (const KVBrigade* enemy = m_enemy.Get()) {
        // Being hidden ends the hold only for a brigade of the player's faction. Others keep a
        // hidden enemy they already have, though FindNearestHostile offers a hidden brigade to no
        // one.
        if ((enemy->IsHidden() && players) || enemy->m_captiveState == Captive::Surrendered ||
            !AreHostile(*world, GetFactionIndex(), enemy->GetFactionIndex()) || DistanceToBrigade(*enemy) > keep)
            m_enemy.Reset();
    }
    if (!m_enemy.IsValid()) m_enemyDir = RV3Vector();

    m_enemySearchTimer += dt;
    if (m_enemySearchTimer > kSearchInterval) {
        const float today = world->Clock().GetGameDay();
        AgeOut(m_attackers, today, kAttackerMemoryDays);
        AgeOut(m_targets, today, kTargetMemoryDays);
        KVBrigade* nearest = FindNearestHostile(reach);
        const float best = nearest ? DistanceToBrigade(*nearest) : reach;
        // Recent combat alone also sets this, so it can be true with no hostile in reach; that is
        // why nearest is tested again before it is used below.
        m_enemyNear = (nearest && best < 3.3f) || IsInCombat(0.2f);
        if (m_enemyNear) {
            SetCached();
            if (nearest) nearest->SetCached();
        }
        // A target named by the group leader's pending command goes before the nearest hostile. If
        // it belongs to this brigade's own faction, the ordinary choice below is made instead.
        KVBrigade* ordered = nullptr;
        if (const KVBrigade* leader = GetGroupLeader(0))
            if (const KVEntityCommand* pending = leader->GetPendingCommand()) ordered = pending->GetTargetBrigade();
        if (ordered && ordered->GetFactionIndex() != GetFactionIndex()) {
            if (ordered->m_dummy)
                RV3_THROW(RV3Exception,
                          FormatString("Error setting enemy brigade. Target brigade is a dummy brigade. (%d %s -> %d %s)",
                                       static_cast<int32_t>(GetID()), GetTypeKey().c_str(),
                                       static_cast<int32_t>(ordered->GetID()), ordered->GetTypeKey().c_str()),
                          "KVBrigade");
            m_enemy = ordered->m_selfRef;
        } else {
            const KVBrigade* enemy = m_enemy.Get();
            // In melee the brigade stays with the enemy it has, so that a nearer one does not draw
            // it away. Outside melee, or once that enemy is gone, routing or surrendered, the
            // nearest takes its place; with none in reach the enemy is cleared.
            if (!enemy || enemy->IsRoutingOrSurrendered() || (GetFlags() & kFlagInMelee) == 0)
                m_enemy = nearest ? nearest->m_selfRef : BrigadeRef();
        }
        // Starts again from zero and drops any excess, so one long frame brings a single search
        // and not several to catch up.
        m_enemySearchTimer = 0.0f;
    }
    // Stands outside the timed block so that the direction follows a moving enemy between searches
    // too.
    TurnToEnemy();
}

// Sees only brigades that observe one of this brigade's patches, however large reach is. best
// starts at reach and shrinks with each closer find, so the result lies strictly within reach, and
// null means there is none. A brigade met again through a second patch changes nothing. The world
// must exist, which UpdateEnemy checks before the call.
KVBrigade* KVBrigade::FindNearestHostile(float reach) const {
    KVWorldContext* world = GetWorld();
    KVBrigade*      nearest = nullptr;
    float           best = reach;
    for (const KVWorldPatch* patch : GetWorldPatches()) {
        for (KVCmdObject* observer : patch->GetObservers()) {
            auto* other = observer && observer->IsKindOf(kTypeBrigade) ? dynamic_cast<KVBrigade*>(observer) : nullptr;
            // Water units are matched only with water units, and the rest only with the rest.
            if (!other || other == this || other->m_dummy || other->m_captiveState == Captive::Surrendered ||
                other->GetContainer().IsValid() || other->IsWaterUnit() != IsWaterUnit() || other->IsHidden() ||
                !AreHostile(*world, GetFactionIndex(), other->GetFactionIndex()))
                continue;
            const float d = DistanceToBrigade(*other);
            if (d < best) {
                best = d;
                nearest = other;
            }
        }
    }
    return nearest;
}

// Sets only the wanted direction m_enemyDir; on each early return the earlier value stays in
// place.
void KVBrigade::TurnToEnemy() {
    const KVBrigade* enemy = m_enemy.Get();
    if (!enemy) return;
    const KVEntityCommand* pending = GetPendingCommand();
    const bool targeted = pending && pending->GetTargetBrigade() == enemy;
    // An enemy unable to fight is faced only when the pending command names it as its target.
    if (!(CanFight(*enemy) || targeted)) return;
    const RV3Vector d = UnitDirection(m_centre, enemy->m_centre);
    if (GetMoveStyle() == kMoveStylePhalangite) {
        // These are cosines, about 31 degrees for a moving enemy and 15 for a standing one. An
        // enemy 20 degrees off gives 0.94: if it moves, the phalangite style holds its direction,
        // and if it stands, the brigade turns.
        const float cone = enemy->IsMoving() ? 0.86f : 0.965f;
        if (m_dir.x * d.x + m_dir.y * d.y >= cone) return;
    }
    m_enemyDir = d;
}

// Keeps the known route as long as it holds, and builds a new one in the same call once it was
// dropped. Under a healing buff, its own or that of its outermost container, the brigade has no
// route at all.
void KVBrigade::UpdateHomeRoute() {
    KVWorldContext* world = GetWorld();
    if (world) m_homeRouteDay = world->Clock().GetGameDay();
    auto dropRoute = [this] {
        m_homeRoute.clear();
        // Reset along with the steps, so that an emptied route does not keep its old length.
        m_homeRouteLength = -1.0f;
    };
    const bool healing = HasBuff(KVEntityBuff::kHealingBuff) || GetOutermostContainer()->HasBuff(KVEntityBuff::kHealingBuff);
    if (healing) dropRoute();
    if (!m_homeRoute.empty()) {
        KVCmdObject* first = m_homeRoute.front().Get();
        // A first step whose object is gone passes this test and is caught by the loop below.
        if (first && !first->IsInReach(this)) dropRoute();
    }
    for (const KVCmdObject::Ref& step : m_homeRoute) {
        if (!step.IsValid() || !step->IsFaction(GetFactionIndex())) {
            // This empties the list the loop is walking, so the break must follow at once: both
            // the iterator and step are invalid from here on.
            dropRoute();
            break;
        }
    }
    if (!healing && m_homeRoute.empty()) CreatePathHome();
}

void KVBrigade::RecordAttacker(KVWorldObject* attacker, float day) { RecordContact(m_attackers, attacker, day); }

void KVBrigade::RecordTarget(KVWorldObject* target, float day) { RecordContact(m_targets, target, day); }

// Anything that is not a KVCmdObject, null included, is ignored. A contact still alive in the map
// only has its day renewed, so the event watcher hears of it once, and again only after the entry
// has aged out or its object has gone.
void KVBrigade::RecordContact(std::map<uint32_t, TrackedTarget>& contacts, KVWorldObject* object, float day) {
    auto* other = dynamic_cast<KVCmdObject*>(object);
    if (!other) return;
    const auto found = contacts.find(other->GetID());
    if (found != contacts.end() && found->second.object.IsValid()) {
        found->second.day = day;
        return;
    }
    KVCmdObject::Ref ref;
    other->GetTrackedSelf(ref);
    // An entry without a valid ref would be thrown out by the next AgeOut, so none is made and no
    // event is sent.
    if (!ref.IsValid()) return;
    contacts[other->GetID()] = {ref, day};
    if (KVWorldContext* world = GetWorld())
        if (KVPlayEventWatcher* events = world->Messages().GetPlayEventWatcher()) events->NotifyEngageSubTasks(*this);
}

// Hands the men and supplies to a new brigade of the same type, which then routs, and leaves this
// one empty. Throws when there are no units at all. The result is an empty ref when each unit was
// hidden, so a caller has to test it.
KVBrigade::BrigadeRef KVBrigade::CreateRoutBrigade() {
    if (m_units.empty())
        RV3_THROW(RV3Exception, std::string("Cannot create empty rout brigade."), "KVBrigade");
    std::unique_ptr<RV3EntityBase> made = RV3EntityManager::CreateEntityFromType(m_brigadeType);
    auto* clone = dynamic_cast<KVBrigade*>(made.get());
    // Thrown while made still owns the entity, so that a failed cast frees it; release may come
    // only after this test.
    if (!clone) RV3_THROW(RV3Exception, std::string("Error creating rout brigade. Entity not found."), "KVBrigade");
    // The game's brigade list owns the brigade it made.
    made.release();
    clone->AllocateID(0xffff, 0x10000);
    KVWorldContext* world = GetWorld();
    // Read before m_units is emptied, as it decides further down whether the clone is marked as
    // cached and its men are reset.
    const bool cached = AreUnitsCached();
    for (UnitEntry& entry : m_units) {
        KVEntityUnit* unit = entry.unit.Get();
        // A hidden unit is one inside a container: it is given up, not taken along.
        if (unit && (unit->GetFlags() & KVEntityUnit::kFlagHidden) != 0) {
            if (world) world->Lists().EraseUnit(*unit);
            continue;
        }
        // The unit's link back has to move along with its entry, or it would go on naming the
        // brigade it left. Entries with no unit in the world are taken too and count in the
        // clone's strength.
        if (unit) unit->brigade = clone->m_selfRef;
        clone->m_units.push_back(entry);
    }
    m_units.clear();
    m_unitCount = 0;
    ReleaseCollisionSystem();
    clone->m_unitCount = static_cast<uint32_t>(clone->m_units.size());
    SyncFacts();
    // Nothing came over because all the men were hidden. The clone has already been released and
    // given an ID, so it is marked for removal instead of being deleted here.
    if (clone->m_units.empty()) {
        clone->m_pendingRemoval = true;
        return {};
    }
    if (cached) {
        clone->SetFlags(clone->GetFlags() | kFlagUnitsCached);
        clone->m_cachedDay = world ? world->Clock().GetGameDay() : 0.0f;
    }
    clone->SetOwnFaction(GetOwnFactionIndex());
    clone->SetCaptorFaction(GetCaptorFaction());
    // With the goal on its own position the clone has no march left over from this brigade.
    clone->m_pos = clone->m_centre = clone->m_goal = m_pos;
    clone->NotePlaced();
    clone->m_lastKnownPos = m_lastKnownPos;
    clone->m_lastKnownAltPos = m_lastKnownAltPos;
    clone->m_lastKnownFlag = m_lastKnownFlag;
    clone->m_dir = m_dir;
    clone->SetFogFlags(IsHidden(), IsDiscovered());
    // Drawn and highlighted as the brigade it takes over, so the picture goes on without a flicker.
    if (IsDrawn(kAnyDetail)) {
        clone->MarkDrawn(GetDetailLevel());
        clone->SetDrawState(GetDrawState());
    }
    clone->TakeHoverFade(*this);
    clone->m_worldPatch = m_worldPatch;
    clone->UpdateRegion();
    clone->UpdateRegionNeighbours();
    clone->SetFormationType(FormationKind::Rout);
    clone->m_captiveState = BrigadeCaptiveState::Routing;
    clone->RebuildStatusItems();
    clone->m_combat.combatStance = false;
    clone->m_condition.morale = 0.0f;
    clone->SyncFacts();
    // The amount RemoveCargo took is what the clone receives, so the supplies move over and are
    // not doubled.
    clone->AddCargo(kCargoSupplies, RemoveCargo(kCargoSupplies, -1.0f));
    if (cached) {
        for (UnitEntry& entry : clone->m_units) {
            KVEntityUnit* unit = entry.unit.Get();
            if (!unit) continue;
            unit->contact.timer = 5.0f;
            unit->contact.hitAgeFromBrigades = unit->contact.hitAgeFromOthers = 5.0f;
            // The men bring their state from the fight with them; without this they would keep the
            // opponent they had before the rout.
            unit->combatTarget.unit.Reset();
            unit->UpdateTeamColour();
        }
    }
    clone->UpdateStatus();
    clone->UpdateSpeeds();
    clone->UpdateSchedulerPriority();
    return clone->m_selfRef;
}

// Gives the order through ExecuteCommand and then takes up the camp at once. Calling it on a
// camping brigade throws, whereas a camp command given directly to ExecuteCommand is quietly
// ignored in that case.
void KVBrigade::Camp() {
    const KVEntityCommand* pending = GetPendingCommand();
    if (pending && pending->GetCommandKind() == KVEntityCommandType::kCamp)
        RV3_THROW(RV3Exception, std::string("Shouldn't call camp function when the brigade is already camping."),
                  "KVBrigade");
    RV3EntityManagerServices* entities = GetApp() ? GetApp()->GetEntityManager() : nullptr;
    std::unique_ptr<KVEntityCommand> camp;
    try {
        if (entities) camp = KVEntityCommand::Create(*entities, "camp");
    } catch (const RV3Exception&) {
        // Turns a failed creation into null, so that it ends in the same exception below as a lack
        // of an entity manager.
        camp.reset();
    }
    if (!camp) RV3_THROW(RV3Exception, std::string("Camp command not defined"), "KVBrigade");
    // The brigade stores a clone, so the local command may be freed when this function ends.
    ExecuteCommand(camp.get());
    SetFormationType(FormationKind::Camp);
    PlaceUnits();
    if (AreUnitsCached())
        for (UnitEntry& entry : m_units)
            if (KVEntityUnit* unit = entry.unit.Get()) unit->SetMode(KVUnitMode::Foot, KVUnitAction::Camp);
}

// All the refusals come before the first change, so a call that throws leaves the brigade as it
// was. After that the order matters: out of the group, into the home, then position, faction and
// state.
void KVBrigade::ReturnHome() {
    KVCmdObject* home = m_home.Get();
    if (!home)
        RV3_THROW(RV3Exception, std::string("A brigade without a home city cannot be told to return home."),
                  "KVBrigade");
    if (!home->IsKindOf(kTypeCity) && !home->IsKindOf(kTypeVilla))
        RV3_THROW(RV3Exception,
                  FormatString("Brigade's home does not support 'returnhome' function. (Brigade: %d, %s, Home: %d, %d",
                               static_cast<int32_t>(GetID()), GetTypeKey().c_str(),
                               static_cast<int32_t>(home->GetID()), static_cast<int32_t>(home->GetObjectType())),
                  "KVBrigade");
    // Without this test the change to Normal further down would end the slave or rebel state.
    if (m_captiveState == BrigadeCaptiveState::Slave || m_captiveState == BrigadeCaptiveState::Rebel)
        RV3_THROW(RV3Exception,
                  std::string("Error sending a brigade home. Rebels and Slaves should not return home when defeated."),
                  "KVBrigade");
    // Done before it enters the home, so that no group outside stays linked to a brigade in a
    // container. The value of shift is not needed here.
    if (IsGrouped(0)) {
        float shift = 0.0f;
        DetachFromGroup(shift, false, false);
    }
    // An exit under way is ended on both sides: the brigade drops its own, and the one held in
    // exitFrom loses the container its exit refers to.
    m_orders.containerExit.reset();
    if (KVBrigade* waiting = m_orders.exitFrom.Get())
        if (waiting->m_orders.containerExit) waiting->m_orders.containerExit->container.Reset();
    home->AddContained(KVCmdObject::Ref(m_selfRef));
    // Inside its home the brigade has no men in the field: the recruits it takes there come as
    // entries only, since a man made in the world inside a city would stand in no region.
    ClearCached();
    RV3Vector exit;
    home->GetExit(exit);
    // Position and goal both take the home's exit, so no walk remains; the region and the sight
    // patches are then worked out from this point.
    m_pos = m_goal = exit;
    UpdateRegion();
    KVWorldContext* world = GetWorld();
    const bool players = world && GetFactionIndex() == world->Factions().GetPlayerFactionIndex();
    if (players) UpdateSightPatches(m_pos.x, m_pos.y, true);
    // The brigade leaves the list of its present faction before the captor changes and joins the
    // new one after it, so GetFaction has to be asked twice. With own faction 2, a home held by 5
    // makes 5 the captor, while a home held by 2 sets -1.
    if (home->GetFactionIndex() != GetFactionIndex()) {
        if (KVEntityFaction* listed = GetFaction()) listed->GetBrigades().erase(GetID());
        SetCaptorFaction(home->GetFactionIndex() == GetOwnFactionIndex() ? -1 : home->GetFactionIndex());
        if (KVEntityFaction* joined = GetFaction()) joined->GetBrigades()[GetID()] = m_selfRef;
    }
    SetCaptiveState(BrigadeCaptiveState::Normal);
    SetFlags(GetFlags() & ~kFlagInvulnerable);
    m_supply.recruitprogress = 0.0f;
    m_combat.combatStance = false;
    m_combat.hitFraction = 0.0f;
    m_combat.brigadeHitTimer = m_combat.otherHitTimer = m_combat.meleeTimer = 10.0f;
    // Must come after AddContained: being in a container sends it into the first branch, which
    // wipes the enemy and both contact lists.
    UpdateEnemy();
    SetPendingCommand(nullptr);
    UpdateStatus();
    if (IsSelected() && world) world->Selection().ForgetSelected(GetID());
    RefreshSelection(*this, KVSelectionRefresh::kRefreshAll);
}
