/*
 * Keeps a set of spawn points stocked with migrant brigades. Each update looks at one point in
 * turn and, if it is due, short of migrants and clear, creates a brigade there and files it under
 * faction 0. Each point holds a wanted number and a list of references to its living migrants;
 * adding migrants raises the number, and removing one lowers it and drops the reference. A single
 * visitor both saves and loads this state. Loading resolves brigade ids, so the brigades must
 * already be in the world.
 */
#include "game/ai/KVAIGoalManageMigrants.h"

#include <algorithm>
#include <string>
#include <vector>

#include "game/ai/KVAISpawnPoints.h"
#include "game/ai/KVAISession.h"
#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/factions/KVEntityFaction.h"
#include "game/nav/KVPathRegion.h"
#include "game/world/KVSavedFields.h"
#include "game/world/KVWorldClock.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldFactions.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/types/RV3BoundSerializerBase.h"
#include "rv3/types/RV3BoundSerializerString.h"
#include "rv3/types/RV3BoundSerializerVector.h"
#include "rv3/types/RV3BuiltInSerializer.h"
#include "rv3/types/RV3SznContainer.h"
#include "rv3/types/RV3XMLChildIterator.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

constexpr const char* kMigrantSource = "KVAIGoalManageMigrants";
// Days between two attempts at one point, and how near a migrant of the point keeps it from
// spawning another (squared).
constexpr float kMigrantIntervalDays = 3.0f;
constexpr float kMigrantClearDistanceSq = 25.0f;

}  // namespace

// The list belongs to the AI session and not to this goal, so loading the goal fills the shared
// list.
std::vector<std::string>& KVAIGoalManageMigrants::PropTypes() const { return AI().migrantPropTypes; }

KVAIGoalManageMigrants::KVAIGoalManageMigrants(KVEntityFaction* faction) : KVAIGoal(faction, GoalRef()) {}

// The points hold references only: their brigades and props stay in the world.
KVAIGoalManageMigrants::~KVAIGoalManageMigrants() = default;

// Handles one spawn point per call, so with 5 points each gets its turn every fifth call. The time
// argument is not used; intervals are measured in game days.
int KVAIGoalManageMigrants::Update(float) {
    UpdateReinforcements();
    const uint32_t n = static_cast<uint32_t>(m_spawnPoints.size());
    // Covers an empty list too, which would otherwise reach the modulo by zero below.
    if (m_nextSpawnPoint >= n) return 1;
    SpawnPoint& point = m_spawnPoints[m_nextSpawnPoint];
    KVWorldContext* world = kvspawn::FindWorld(*this);
    const float today = world ? world->Clock().GetGameDay() : 0.0f;
    // The day test is strict: a point last tried on day 10 is due after day 13. Without a world,
    // today is 0 and no point with a day of 0 or later comes due.
    if (today - point.lastSpawnDay > kMigrantIntervalDays &&
        point.numMigrants > static_cast<int32_t>(point.migrants.size())) {
        PruneMigrants(point);
        if (IsSpawnPointClear(point)) SpawnMigrant(point);
        // Stamped even when the point was blocked, so a blocked point waits the full interval
        // before it is looked at again.
        point.lastSpawnDay = today;
    }
    m_nextSpawnPoint = (m_nextSpawnPoint + 1) % n;
    return 1;
}

// Only the list shrinks here; numMigrants stays, so a migrant that has gone leaves room for a
// replacement.
void KVAIGoalManageMigrants::PruneMigrants(SpawnPoint& point) {
    point.migrants.remove_if([](const BrigadeRef& migrant) { return !kvspawn::IsLive(migrant); });
}

// Only the point's own migrants count, and those aboard a ship or inside a building do not.
bool KVAIGoalManageMigrants::IsSpawnPointClear(const SpawnPoint& point) const {
    for (const BrigadeRef& migrant : point.migrants) {
        if (!kvspawn::IsLive(migrant) || migrant->GetContainer().IsValid()) continue;
        // The limit is squared, so a migrant closer than 5 blocks the point and one at exactly 5
        // does not.
        if (migrant->GetPosition().DistanceSquared(point.pos) < kMigrantClearDistanceSq) return false;
    }
    return true;
}

// Builds a complete brigade at the point: placement, faction, units, then the derived skills,
// speeds, regions and visibility. It is entered in the point's list only after all of that
// succeeded, so the list never holds a half-made one.
void KVAIGoalManageMigrants::SpawnMigrant(SpawnPoint& point) {
    KVBrigade* brigade = kvspawn::MakeBrigade(*this, "migrantbrigade");
    // Thrown before the try block, since there is no brigade yet to discard.
    if (!brigade) RV3_THROW(RV3ScriptException, std::string("Migrant entity not found."), "KVAIGoalManageMigrants");
    KVWorldContext* world = kvspawn::FindWorld(*this);
    try {
        brigade->SetPlacement(point.pos);
        brigade->SetOwnFaction(0);
        if (KVEntityFaction* migrants = world ? world->Factions().GetFaction(0) : nullptr)
            migrants->AddBrigade(brigade->GetSelfRef());
        // Units the new brigade may already have are released first, so that it ends up with its
        // type's base count. Without a type it gets none.
        brigade->ReleaseUnits();
        const KVBrigadeType* type = brigade->GetBrigadeType();
        brigade->SpawnUnits(type ? type->GetBaseUnitCount() : 0);
        brigade->SetUnitsTarget(nullptr, 0.0f);
        brigade->UpdateGeneralSkills();
        brigade->UpdateSpeeds();
        brigade->UpdateRegion();
        brigade->UpdateRegionNeighbours();
        brigade->UpdateRegionAndVisibility();
        brigade->Camp();
        brigade->UpdateBuffs(0.0f);
        // Filed in the scheduler's bins, without which it would never think.
        brigade->UpdateSchedulerPriority();
    } catch (...) {
        // A half-made migrant would stay on the map and the next attempt would make another.
        kvspawn::Discard(world, *brigade);
        // Rethrown after the clean-up, so the caller still learns of the failure and the brigade
        // is not added to the point.
        throw;
    }
    point.migrants.push_back(brigade->GetSelfRef());
}

void KVAIGoalManageMigrants::CreateCentreProp(SpawnPoint& point) {
    point.props.push_back(kvspawn::MakeProp(*this, "Migrant_Centre", point.pos, 0.0f,
                                            "Error creating migrant prop. (terrainprop, Migrant_Centre)", kMigrantSource));
}

// Raises the wanted number of the point with this tag and resets its last day to 0, which makes it
// due on its next turn once the game is past day 3. The brigades themselves come one at a time
// from Update. An unknown tag throws.
KVAIGoalManageMigrants::SpawnPoint& KVAIGoalManageMigrants::AddMigrants(const std::wstring& tag, uint32_t count) {
    SpawnPoint* point = FindSpawnPoint(tag);
    if (!point)
        RV3_THROW(RV3Exception, "Error spawning migrants. Spawn point not found: " + ToUTF8(tag), "KVAIGoalManageMigrants");
    point->lastSpawnDay = 0.0f;
    point->numMigrants += static_cast<int32_t>(count);
    return *point;
}

// Drops the migrant and lowers the wanted number with it, so Update does not replace it. An id
// that no point lists changes nothing.
void KVAIGoalManageMigrants::RemoveMigrant(uint32_t objectId) {
    for (SpawnPoint& point : m_spawnPoints)
        for (auto it = point.migrants.begin(); it != point.migrants.end(); ++it) {
            if (!it->IsValid() || !it->Get() || (*it)->GetID() != objectId) continue;
            point.migrants.erase(it);
            point.numMigrants = std::max(0, point.numMigrants - 1);
            // Leaves at once: the erase has invalidated the iterator, and one entry is all that is
            // removed.
            return;
        }
}

KVAIGoalManageMigrants::SpawnPoint* KVAIGoalManageMigrants::FindSpawnPoint(const std::wstring& tag) {
    for (SpawnPoint& point : m_spawnPoints)
        if (point.scriptTag == tag) return &point;
    return nullptr;
}

void KVAIGoalManageMigrants::SaveFields(RV3XMLTree& element) const {
    KVSavedFields fields(element);
    // The visitor serves both directions and so cannot be const; when writing it must leave the
    // members as they are.
    const_cast<KVAIGoalManageMigrants&>(*this).VisitSavedFields(fields);
}

void KVAIGoalManageMigrants::LoadFields(const RV3XMLTree& element) {
    KVSavedFields fields(element);
    VisitSavedFields(fields);
}

void KVAIGoalManageMigrants::VisitSavedFields(KVSavedFields& fields) {
    RV3SznContainer types(&PropTypes());
    fields.Always(L"proptype", types);
    if (fields.Reading()) {
        // Children are appended while reading, so old points have to go first. The turn index
        // restarts with them, as it may lie beyond the new list.
        m_spawnPoints.clear();
        m_nextSpawnPoint = 0;
    }
    fields.Children(L"spawnpoint", m_spawnPoints.size(), [&](KVSavedFields& saved, std::size_t index) {
        // When reading, the entry is created just before it is indexed; when writing, it exists
        // already.
        if (saved.Reading()) m_spawnPoints.emplace_back();
        VisitSavedSpawnPoint(saved, m_spawnPoints[index]);
    });
}

void KVAIGoalManageMigrants::VisitSavedSpawnPoint(KVSavedFields& fields, SpawnPoint& point) {
    fields.Always(L"scripttag", point.scriptTag);
    fields.Always(L"pos", point.pos);
    // A point without a region is saved with id 0.
    uint32_t regionId = point.region ? static_cast<uint32_t>(point.region->GetId()) : 0;
    fields.Always(L"region", regionId);
    if (fields.Reading()) {
        point.region = kvspawn::ReadRegion(kvspawn::WorldOf(*this, kMigrantSource), point.pos, regionId, "migrant",
                                           kMigrantSource);
        // Props are not among the saved fields, so the centre prop is made anew for each point
        // that is read.
        CreateCentreProp(point);
    }
    fields.Always(L"nummigrants", point.numMigrants);
    std::vector<uint32_t> ids;
    if (fields.Writing())
        for (const BrigadeRef& migrant : point.migrants)
            if (kvspawn::IsLive(migrant)) ids.push_back(migrant->GetID());
    fields.Each(L"migrant", ids);
    if (fields.Writing()) return;
    KVWorldContext& world = kvspawn::WorldOf(*this, kMigrantSource);
    for (uint32_t id : ids) {
        BrigadeRef migrant = kvspawn::FindBrigade(world, id);
        // A missing brigade stops the load instead of being dropped silently, which would leave
        // the point short of a migrant it was saved with.
        if (!migrant.IsValid())
            RV3_THROW(RV3Exception, FormatString("Migrant brigade not found: %d", static_cast<int32_t>(id)), "KVAIGoalManageMigrants");
        point.migrants.push_back(migrant);
    }
}
