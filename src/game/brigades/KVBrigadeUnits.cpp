/*
 * Makes, places and removes the unit entities behind a brigade's list of unit entries. The entries
 * persist while the brigade is uncached; SetCached gives each an entity and ClearCached takes it
 * away again, with the cached flag telling the rest of the class which state holds. A general
 * merged into a host brigade has no entity of his own but shares one of the host's, so caching,
 * clearing and killing all treat him apart. SetCached records its progress in a CachingWork, from
 * which UndoCaching restores the uncached state after a failure. Changes to the list must be
 * followed by updating m_unitCount and calling SyncFacts.
 */
#include <algorithm>
#include <map>
#include <vector>

#include "game/brigades/KVBrigade.h"
#include "game/nav/KVCollisionObject.h"
#include "game/nav/KVCollisionSystem.h"
#include "game/nav/KVPathRegion.h"
#include "game/units/KVEntityUnit.h"
#include "game/units/KVEntityUnitType.h"
#include "game/units/KVUnitAction.h"
#include "game/world/KVEntityCargoPile.h"
#include "game/world/KVEntityCargoPileType.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldClock.h"
#include "game/world/KVWorldGround.h"
#include "game/world/KVWorldLists.h"
#include "platform/CrtRand.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityManager.h"

namespace {

// Being noreturn, it lets callers use a pointer right after the check that refuses a null one.
[[noreturn]] void RefuseUnits(const std::string& message) { RV3_THROW(RV3Exception, message, "KVBrigade"); }


// The unit's current or next action is a death.
bool IsDyingOrDead(const KVEntityUnit& unit) {
    for (const KVUnitAction* action : {unit.currentAction, unit.nextAction})
        if (action && (action->type == KVUnitAction::Dying || action->type == KVUnitAction::Dead)) return true;
    return false;
}

}  // namespace

bool KVBrigade::AreUnitsCached() const { return (GetFlags() & kFlagUnitsCached) != 0; }

void KVBrigade::SetUnitsCachedFlag(bool cached) {
    SetFlags(cached ? GetFlags() | kFlagUnitsCached : GetFlags() & ~kFlagUnitsCached);
}

// Returns the brigade whose ranks the general stands in, or null if he is on his own. A container
// whose type carries troops does not count as a host: there the general keeps his own unit, like
// other contained brigades.
KVBrigade* KVBrigade::GetMergedGeneralHost() const {
    if (!m_brigadeType || m_brigadeType->GetSubclass() != KVBrigadeType::Subclass::General) return nullptr;
    KVCmdObject* container = GetContainer().Get();
    if (!container || !container->IsKindOf(kTypeBrigade)) return nullptr;
    auto* host = dynamic_cast<KVBrigade*>(container);
    if (!host || (host->m_brigadeType && host->m_brigadeType->CarriesTroops())) return nullptr;
    return host;
}

// The reference returned stays good while other entries come and go, because m_units is a
// std::list. An entity is made at once only if the brigade is cached; otherwise the entry waits
// for SetCached.
KVBrigade::UnitEntry& KVBrigade::AddUnitEntry(KVEntityUnitType* type, bool atFront) {
    auto at = atFront ? m_units.begin() : m_units.end();
    auto added = m_units.insert(at, UnitEntry{type, {}});
    m_unitCount = static_cast<uint32_t>(m_units.size());
    SyncFacts();
    if (AreUnitsCached()) added->unit = CreateUnitEntity(type);
    return *added;
}

// The units the brigade already has stand for the minima first, so that a later call (a
// recruit) adds only what is missing. The census is kept as the units come, and the draws are
// made among the entries that can still take a unit: a full entry leaves the table when a draw
// first meets it, so an entry too light for any draw to reach cannot keep the draws going.
std::vector<KVBrigade::UnitEntry*> KVBrigade::SpawnUnits(int32_t count) {
    std::vector<UnitEntry*> made;
    if (!m_brigadeType) return made;
    const std::vector<KVBrigadeType::CompositionEntry>& composition = m_brigadeType->GetComposition();
    std::map<const KVEntityUnitType*, int32_t> present;
    for (const UnitEntry& unit : m_units) ++present[unit.type];
    // A second tally that is used up as minima are covered, so two composition entries of the same
    // unit type cannot both claim the same men.
    std::map<const KVEntityUnitType*, int32_t> unclaimed = present;
    const auto spawn = [&](const KVBrigadeType::CompositionEntry& entry) {
        SpawnUnit(entry, made);
        ++present[entry.unitType];
        --count;
    };
    for (const KVBrigadeType::CompositionEntry& entry : composition) {
        int32_t& covering = unclaimed[entry.unitType];
        // With a minimum of 3 and 2 men present, covered is 2 and the loop below adds one. Minima
        // stop early once count runs out.
        const int32_t covered = std::clamp(covering, 0, std::max(0, entry.minimum));
        covering -= covered;
        for (int32_t added = covered; added < entry.minimum && count > 0; ++added) spawn(entry);
        // A zero weight would repeat the running total of the entry before it and overwrite that
        // entry in the weight table. The negated test also refuses NaN.
        if (!(entry.weight > 0.0f))
            RefuseUnits("Non-positive unit composition in " + m_brigadeType->GetTypeName());
    }
    const auto takesMore = [&](const KVBrigadeType::CompositionEntry& entry) {
        // A maximum of 0 means no limit.
        return entry.maximum == 0 || present[entry.unitType] < entry.maximum;
    };
    std::map<float, const KVBrigadeType::CompositionEntry*> byWeight;
    float total = 0.0f;
    const auto tabulate = [&](bool openOnly) {
        byWeight.clear();
        total = 0.0f;
        for (const KVBrigadeType::CompositionEntry& entry : composition) {
            if (openOnly && !takesMore(entry)) continue;
            total += entry.weight;
            // The key is the running total, so each entry owns the stretch between the previous
            // key and its own. Weights 1 and 3 give keys 1 and 4.
            byWeight[total] = &entry;
        }
    };
    const auto anyOpen = [&] { return std::any_of(composition.begin(), composition.end(), takesMore); };
    tabulate(false);
    // The draws end when no entry can take another unit: the brigade then has fewer than asked.
    bool open = anyOpen();
    while (count > 0 && open && !byWeight.empty()) {
        const float r = static_cast<float>(plat::crt::rand()) / 32768.0f * total;
        // With keys 1 and 4, a rand() of 8192 gives r = 1.0 and picks the first entry, while 16384
        // gives 2.0 and picks the second. Should r lie beyond the last key, the last entry is
        // taken.
        auto picked = byWeight.lower_bound(r);
        if (picked == byWeight.end()) picked = std::prev(byWeight.end());
        const KVBrigadeType::CompositionEntry& entry = *picked->second;
        if (!takesMore(entry)) {
            // Nothing was spawned, so count stays as it is and the draw is repeated on a table of
            // open entries only.
            tabulate(true);
            continue;
        }
        spawn(entry);
        // Only the entry just filled can have closed the last one still open.
        if (!takesMore(entry)) open = anyOpen();
    }
    return made;
}

void KVBrigade::SetCached() {
    // The day is stamped before the early returns, so a call on a brigade that is already cached
    // still renews it.
    if (KVWorldContext* world = GetWorld()) m_cachedDay = world->Clock().GetGameDay();
    if (m_dummy) {
        int walked = 0;
        // A dummy caches the brigades chained behind it and makes no units itself. The step limit
        // ends the walk even if the links form a ring.
        for (KVBrigade* member = GetFollower(0); member && walked < kMaxGroupWalk; member = member->GetFollower(0), ++walked)
            if (member != this) member->SetCached();
        return;
    }
    if (KVBrigade* host = GetMergedGeneralHost()) {
        // General and host share an entity, so their flags must agree before the host is asked to
        // do the work. The host's CacheContents then sets the general's flag as well.
        if (host->AreUnitsCached() != AreUnitsCached())
            RefuseUnits("Error caching merged general. Cache status of general and container don't match.");
        host->SetCached();
        return;
    }
    // This also ends a repeated call from a merged general, whose host is then cached already.
    if (AreUnitsCached()) return;

    CachingWork work;
    try {
        MakeUnitEntities(work);
        CacheContents(work);
        // Set only after CacheContents, where AddUnitEntry would otherwise make an entity that the
        // caller then makes again. It comes before refitting and placing so that code run from
        // those steps sees the units as cached.
        SetUnitsCachedFlag(true);
        RefitFormation(true);
        // The old system can go only now, because MakeUnitEntities took the unit positions from
        // its objects.
        if (KVCollisionSystem* old = m_collisionSystem.Get()) {
            old->state = KVCollisionSystem::kReleased;
            m_collisionSystem.Reset();
            CreateCollisionSystem();
        }
        PlaceUnits();
    } catch (const RV3Exception& e) {
        // Undone before the new exception is raised, so the caller finds the brigade uncached. A
        // failure in a contained brigade passes through here at each level, and each adds its own
        // ID and type to the message.
        UndoCaching(work);
        RefuseUnits(FormatString("Error caching units for brigade (%d, %s).\n%s", static_cast<int>(GetID()),
                                 m_brigadeType ? m_brigadeType->GetTypeName().c_str() : "",
                                 e.NarrowMessage().c_str()));
    } catch (...) {
        UndoCaching(work);
        throw;
    }
}

void KVBrigade::MakeUnitEntities(CachingWork& work) {
    KVWorldContext* world = GetWorld();
    int32_t index = 0;
    for (UnitEntry& entry : m_units) {
        // An entry that still has its entity keeps it and is not recorded, so UndoCaching will not
        // erase it.
        if (!entry.unit.IsValid()) {
            entry.unit = CreateUnitEntity(entry.type);
            work.madeUnits.push_back(&entry);
        }
        KVEntityUnit* unit = entry.unit.Get();
        if (unit && m_collisionSystem.IsValid()) {
            // Collision objects are looked up by place in the unit list, which is why index
            // advances for every entry, even one whose entity could not be made.
            const KVCollisionObject* object = m_collisionSystem->FindObject(index);
            if (!object)
                RefuseUnits(FormatString("Error caching brigade (%d). Unit %d does not have a collision obj.",
                                         static_cast<int>(GetID()), static_cast<int>(index)));
            unit->position = object->position;
        }
        // Collected for CacheContents, which matches the merged generals to these units by type.
        if (unit && entry.type && entry.type->general) work.generalUnits.push_back({entry.type, entry.unit});
        // Linked units are made only when there are none, so an entity kept from before does not
        // get a second set.
        if (unit && entry.type && world && unit->linkedUnits.empty()) {
            for (const KVEntityUnitType::LinkedUnit& link : entry.type->linkedUnits) {
                std::unique_ptr<RV3EntityBase> made = RV3EntityManager::CreateEntityFromType(link.unitType);
                auto* child = dynamic_cast<KVEntityUnit*>(made.get());
                if (!child)
                    RefuseUnits(FormatString("Unable to created linked unit. Unknown entity: %s, %s",
                                             link.unitType ? link.unitType->GetClassName().c_str() : "",
                                             link.unitType ? link.unitType->GetTypeName().c_str() : ""));
                // Ownership leaves the base pointer only after the cast has succeeded; on a failed
                // cast it still destroys the entity. The world's list takes the child over below.
                made.release();
                child->parentUnit = entry.unit;
                child->position = unit->position;
                unit->linkedUnits.push_back({world->Lists().AddUnit(std::unique_ptr<KVEntityUnit>(child)), &link});
            }
        }
        ++index;
    }
}

void KVBrigade::CacheContents(CachingWork& work) {
    for (const KVCmdObject::Ref& ref : GetContents()) {
        KVCmdObject* object = ref.Get();
        auto* brigade = object && object->IsKindOf(kTypeBrigade) ? dynamic_cast<KVBrigade*>(object) : nullptr;
        if (!brigade) continue;
        // An ordinary contained brigade caches itself, and is recorded only once that has
        // succeeded: if it throws, it has already undone its own work.
        if (brigade->GetMergedGeneralHost() != this) {
            brigade->SetCached();
            work.cachedContents.push_back(brigade);
            continue;
        }
        if (brigade->m_units.size() != 1)
            RefuseUnits(FormatString("General brigade size != 1. ID:%d, Units:%d", static_cast<int>(brigade->GetID()),
                                     static_cast<int>(brigade->m_units.size())));
        UnitEntry& own = brigade->m_units.front();
        auto found = std::find_if(work.generalUnits.begin(), work.generalUnits.end(), [&](const UnitEntry& unit) {
            return unit.unit.IsValid() && unit.type == own.type;
        });
        if (found != work.generalUnits.end()) {
            own.unit = found->unit;
            // A claimed unit leaves the pool, so two generals of the same type cannot end up
            // sharing one entity.
            work.generalUnits.erase(found);
        } else {
            // A saved game may put a general in a brigade whose ranks hold no unit of his: the
            // host takes one in at the front, as taking the general in gives it one.
            UnitEntry& added = AddUnitEntry(own.type, true);
            work.addedEntries.push_back(&added);
            // The cached flag is still off here, so AddUnitEntry made the entry without an entity.
            // The entry is recorded first, so that a failure on the next lines still removes it.
            added.unit = CreateUnitEntity(own.type);
            if (!added.unit.IsValid()) RefuseUnits("Unable to cache merged general. Unit not found.");
            own.unit = added.unit;
        }
        brigade->SetUnitsCachedFlag(true);
        work.cachedGenerals.push_back(brigade);
    }
}

// Leaves the brigade as it was before SetCached began: no entity that the failed call made stays
// linked, so a second call makes each unit once.
void KVBrigade::UndoCaching(CachingWork& work) {
    KVWorldContext* world = GetWorld();
    for (KVBrigade* general : work.cachedGenerals) {
        // Generals only drop their references: the entities belong to the host's entries and are
        // erased below.
        for (UnitEntry& entry : general->m_units) entry.unit.Reset();
        general->SetUnitsCachedFlag(false);
    }
    for (KVBrigade* brigade : work.cachedContents) brigade->ClearCached();
    for (UnitEntry* entry : work.madeUnits) {
        if (KVEntityUnit* unit = entry->unit.Get()) {
            if (world) world->Lists().EraseUnit(*unit);
        }
        entry->unit.Reset();
    }
    for (UnitEntry* added : work.addedEntries) {
        if (KVEntityUnit* unit = added->unit.Get())
            if (world) world->Lists().EraseUnit(*unit);
        // Matched by address, since other entries may have the same type.
        m_units.remove_if([added](const UnitEntry& entry) { return &entry == added; });
    }
    if (!work.addedEntries.empty()) {
        m_unitCount = static_cast<uint32_t>(m_units.size());
        SyncFacts();
    }
    SetUnitsCachedFlag(false);
}

void KVBrigade::ClearCached() {
    // A merged general's unit is its host's: the host gives it up.
    if (!GetMergedGeneralHost()) {
        KVWorldContext* world = GetWorld();
        for (UnitEntry& entry : m_units) {
            KVEntityUnit* unit = entry.unit.Get();
            if (!unit) continue;
            // The unit takes its linked units with it.
            if (world) world->Lists().EraseUnit(*unit);
            entry.unit.Reset();
        }
    }
    SetUnitsCachedFlag(false);
    if (KVCollisionSystem* system = m_collisionSystem.Get()) system->Renumber();
    // Contained brigades are cleared in turn. A merged general among them only loses his flag
    // there, as his unit went with the host's.
    for (const KVCmdObject::Ref& ref : GetContents()) {
        KVCmdObject* object = ref.Get();
        if (object && object->IsKindOf(kTypeBrigade))
            if (auto* brigade = dynamic_cast<KVBrigade*>(object)) brigade->ClearCached();
    }
}

void KVBrigade::SetUnitsTarget(KVEntityUnit* target, float fade) {
    // Only units on the map take it: a brigade away from the camera has none to give it to.
    if (!AreUnitsCached()) return;
    // A null target makes the units drop the one they have; the fade applies either way.
    for (UnitEntry& entry : m_units) {
        KVEntityUnit* unit = entry.unit.Get();
        if (!unit) continue;
        if (target)
            unit->SetCombatTarget(target, target->brigade.Get());
        else
            unit->ClearCombatTarget();
        // A negative fade leaves each unit's own.
        if (fade >= 0.0f) unit->fading.fade = fade;
    }
}

// Returns the entry after the removed one, so a caller can go on looping. An entry without an
// entity is simply taken off the list, with no body and no loss of cargo.
std::list<KVBrigade::UnitEntry>::iterator KVBrigade::KillUnit(std::list<UnitEntry>::iterator at) {
    if (at == m_units.end()) RefuseUnits("Error killing unit. Iterator not valid.");
    if (KVEntityUnit* unit = at->unit.Get()) {
        OnUnitDeath(*unit);
        // Must come before LayOutBody and the erase, as the general is found by comparing his
        // entity with this one.
        if (at->type && at->type->general) RemoveMergedGeneralOf(*unit);
        const bool caravan = m_brigadeType && m_brigadeType->GetSubclass() == KVBrigadeType::Subclass::Caravan;
        if (!caravan && !IsWaterUnit()) {
            // Half of the dead man's share of the stores is lost, counted while he is still in the
            // list. With 10 men keep is 0.95, so 100 supplies change by -5; the last man takes
            // half of what is left.
            const float keep = 1.0f - 0.5f / static_cast<float>(m_units.size());
            for (int32_t store : {kCargoSupplies, kCargoOre}) AddCargo(store, GetCargo(store) * keep - GetCargo(store));
        }
        LayOutBody(*unit);
    }
    auto next = m_units.erase(at);
    m_unitCount = static_cast<uint32_t>(m_units.size());
    SyncFacts();
    return next;
}

// The bodies stay on the map among the game's dying units while their deaths play out; a unit
// inside a container, or on no world patch, has nowhere to lie and goes at once.
void KVBrigade::LayOutBody(KVEntityUnit& unit) {
    KVWorldContext* world = GetWorld();
    for (KVEntityUnit::LinkedUnitEntry& linked : unit.linkedUnits) {
        KVEntityUnit* child = linked.unit.Get();
        if (!child) continue;
        child->parentUnit.Reset();
        if (world) world->Lists().AddDyingUnit(child->TrackSelf());
        child->fading.fade = -50.0f;
        // A death already playing or queued is not started afresh.
        if (!IsDyingOrDead(*child)) child->SetDyingAction();
    }
    // Erasing a unit takes its linked units with it, so the links are cut first: the children then
    // play out their own deaths even if the unit itself goes at once.
    unit.linkedUnits.clear();
    unit.parentUnit.Reset();
    unit.brigade.Reset();
    if (KVCollisionSystem* system = m_collisionSystem.Get()) system->RemoveObject(static_cast<int32_t>(unit.GetID()));
    if (!world) return;
    if (GetContainer().Get() || !unit.cellLink.patch) world->Lists().EraseUnit(unit);
    else world->Lists().AddDyingUnit(unit.TrackSelf());
}

void KVBrigade::RemoveMergedGeneralOf(KVEntityUnit& unit) {
    // Walks a copy, because RemoveContained changes the contents during the loop.
    for (const KVCmdObject::Ref& ref : std::list<KVCmdObject::Ref>(GetContents())) {
        KVCmdObject* object = ref.Get();
        auto* general = object && object->IsKindOf(kTypeBrigade) ? dynamic_cast<KVBrigade*>(object) : nullptr;
        if (!general || general->GetMergedGeneralHost() != this) continue;
        const bool owns = std::any_of(general->m_units.begin(), general->m_units.end(),
                                      [&](const UnitEntry& entry) { return entry.unit.Get() == &unit; });
        if (!owns) continue;
        RemoveUnitFromSubgroups(unit);
        // Looked at after the unit has left the subgroups: a general with no unit left is taken
        // out of the host and counted as defeated.
        if (general->m_units.empty()) {
            // Read beforehand, because removing and defeating the general may change what is
            // selected.
            const bool selected = IsSelected() || general->IsSelected();
            RemoveContained(general->GetID());
            general->OnDefeated(0, {});
            RefreshSelectionIf(selected, 0xff);
        }
        return;
    }
}

void KVBrigade::DropSupplyPile() {
    const float supplies = GetCargo(kCargoSupplies);
    // One unit of supplies or less leaves no pile, and the negated test stops NaN as well.
    if (!(supplies > 1.0f) || !m_brigadeType) return;
    const RV3EntityTypeKey& pileType = m_brigadeType->GetDefinition().supplydeathpile;
    RV3App* app = GetApp();
    auto* entities = app ? dynamic_cast<RV3EntityManager*>(app->GetEntityManager()) : nullptr;
    RV3EntityBaseType* type =
        entities ? entities->FindEntityType(pileType.className, pileType.typeName, KVEntityCargoPileType::kClassId)
                 : nullptr;
    std::unique_ptr<RV3EntityBase> made = RV3EntityManager::CreateEntityFromType(type);
    auto* pile = dynamic_cast<KVEntityCargoPile*>(made.get());
    KVWorldContext* world = GetWorld();
    // On this path the entity, if there is one, is still owned by made and is destroyed as the
    // exception leaves.
    if (!pile || !world)
        RefuseUnits(FormatString("Error creating death pile. (%s, %s)", pileType.className.c_str(),
                                 pileType.typeName.c_str()));
    made.release();
    // The pile lies on the ground at the first free spot of the brigade's footprint, so that it
    // neither floats nor sinks where the brigade's men stood and is not heaped onto another pile.
    const RV3Vector& c = m_centre;
    const RV3Vector& d = m_dir;
    // The candidates are the brigade's position, then one step ahead, left, behind and right of
    // its centre. With centre (10,10) and direction (0,1) those four are (10,11), (9,10), (10,9)
    // and (11,10).
    const std::vector<RV3Vector> footprint{m_pos, RV3Vector(c.x + d.x, c.y + d.y), RV3Vector(c.x - d.y, c.y + d.x),
                                           RV3Vector(c.x - d.x, c.y - d.y), RV3Vector(c.x + d.y, c.y - d.x)};
    const RV3Vector at = IsWaterUnit() ? m_pos : KVEntityCargoPile::FindSafePosition(*world, footprint, &m_pos);
    pile->SetAmount(supplies);
    // On water the pile gets a fixed height, since the terrain height there would be that of the
    // bed.
    pile->SetPlacement(at, IsWaterUnit() ? 0.03f : world->Ground().GetTerrainHeight(at.x, at.y));
    pile->SetOwnFaction(GetOwnFactionIndex());
    // The supplies move into the pile, so the brigade's store is emptied by the same amount.
    AddCargo(kCargoSupplies, -supplies);
    const RV3PtrListIterTypes::tracked_iterator<KVEntityCargoPile> listed = world->Lists().AddCargoPile(pile);
    // A pile on land lies in the path region under it, which lists it for the brigades passing by.
    if (IsWaterUnit()) return;
    if (KVPathRegion* region = world->Ground().FindPathRegionAt(at)) {
        // Region and pile are told of each other, so both links have to be kept in step when a
        // pile is moved or removed.
        region->AddCargoPile(KVPathRegion::ObjectRef(listed));
        pile->SetPathRegion(region);
    }
}

// Replaces what the vector held. Entries without an entity are skipped, so the result can be
// shorter than the unit count, and is empty for a brigade whose entities have been cleared.
void KVBrigade::GetUnits(std::vector<KVEntityUnit*>& out) const {
    out.clear();
    for (const UnitEntry& entry : m_units)
        if (KVEntityUnit* unit = entry.unit.Get()) out.push_back(unit);
}
