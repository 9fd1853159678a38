/*
 * Spreads the upkeep of flocks over many updates. In season an update checks one entry of the
 * sheep list, then tests up to ten points; m_scanIndex and m_bestSpawnPoint carry an unfinished
 * scan to the next update. When the scan has passed the last point, SpawnSheep makes one flock at
 * the best one, and it either lists a complete brigade or discards it and throws. Loading clears
 * the list, the cursor and the scan before it reads the points.
 */
#include "game/ai/KVAIGoalManageSheep.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/ai/KVAIConstants.h"
#include "game/ai/KVAISpawnPoints.h"
#include "game/ai/KVAISession.h"
#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/brigades/KVFormations.h"
#include "game/nav/KVPathRegion.h"
#include "game/world/KVSavedFields.h"
#include "game/world/KVTuning.h"
#include "game/world/KVWorldClock.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldRules.h"
#include "platform/CrtRand.h"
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

constexpr const char* kSheepSource = "KVAIGoalManageSheep";
constexpr float kSheepIntervalDays = 150.0f;
constexpr float kSheepClearDistanceSq = 25.0f;
constexpr uint32_t kSheepScanPerUpdate = 10;
constexpr float kRingFullCircle = 6.2831855f;

// A fraction from 0 up to just below 1 in steps of a thousandth.
float SheepRandomFraction() { return static_cast<float>(plat::crt::rand() % 1000) / 1000.0f; }

}  // namespace

std::vector<std::string>& KVAIGoalManageSheep::PropTypes() const { return AI().sheepPropTypes; }

// The scan replaces its best point only by one with a strictly older day. With all new points at 0
// the first suitable one would always win; the random days let any of them come first.
KVAIGoalManageSheep::SpawnPoint::SpawnPoint() : lastSpawnDay(SheepRandomFraction() * 0.0001f) {}

KVAIGoalManageSheep::KVAIGoalManageSheep(KVEntityFaction* faction)
    : KVAIGoal(faction, GoalRef()), m_sheepCursor(m_sheep.end()) {}

// The points and the list hold references only: props and flocks stay in the world.
KVAIGoalManageSheep::~KVAIGoalManageSheep() = default;

// Without a table each constant reads as 0, which stops the scan and leaves a point its centre
// prop only. The index must be one of the Constant entries.
float KVAIGoalManageSheep::Constant(int32_t which) const {
    const float* table = AI().constants.Constants(kGoalManageSheep);
    return table ? table[which] : 0.0f;
}

int KVAIGoalManageSheep::Update(float) {
    KVWorldContext* world = kvspawn::FindWorld(*this);
    const float today = world ? world->Clock().GetGameDay() : 0.0f;
    const float daysInYear = world ? world->Rules().GetTuning().daysInYear : 360.0f;
    // Day 400 of a game with 360-day years is day 40 of the year. A year length of 0 has no
    // remainder, so the game day itself is used.
    const float yearDay = daysInYear > 0.0f ? std::fmod(today, daysInYear) : today;
    UpdateReinforcements();
    // Out of season the cursor and a half-done scan stay where they are and go on from there next
    // season.
    if (!(yearDay >= KVTuning::kSheepSeasonStart && yearDay <= KVTuning::kSheepSeasonEnd)) return 1;
    PruneOne();
    // Dead entries count until PruneOne reaches them: with a limit of 3 and 3 entries, one of them
    // dead, its place is free after three checks at the latest.
    if (!(Constant(kMaxSheepBrigades) > static_cast<float>(m_sheep.size()))) return 1;

    const uint32_t n = static_cast<uint32_t>(m_spawnPoints.size());
    // 25 points take three updates of 10, 10 and 5, and the third also spawns.
    for (uint32_t looked = 0; m_scanIndex < n && looked < kSheepScanPerUpdate; ++looked, ++m_scanIndex) {
        const SpawnPoint& point = m_spawnPoints[m_scanIndex];
        // An index of n or more means no best point yet; testing that first keeps kNoSpawnPoint
        // from being used as an index.
        const bool candidate =
            m_bestSpawnPoint >= n || m_spawnPoints[m_bestSpawnPoint].lastSpawnDay > point.lastSpawnDay;
        if (candidate && today - point.lastSpawnDay > kSheepIntervalDays && IsSpawnPointClear(point))
            m_bestSpawnPoint = m_scanIndex;
    }
    if (m_scanIndex < n) return 1;
    // If SpawnSheep throws, the index and the best point stay, and the next update that gets this
    // far skips the loop and tries the same point again.
    if (m_bestSpawnPoint < n) {
        SpawnSheep(m_spawnPoints[m_bestSpawnPoint]);
        m_bestSpawnPoint = kNoSpawnPoint;
    }
    m_scanIndex = 0;
    return 1;
}

void KVAIGoalManageSheep::PruneOne() {
    if (m_sheepCursor == m_sheep.end()) m_sheepCursor = m_sheep.begin();
    if (m_sheepCursor == m_sheep.end()) return;
    // erase gives the entry after the removed one, so the cursor stays valid and the next call
    // checks that entry.
    if (!kvspawn::IsLive(*m_sheepCursor)) m_sheepCursor = m_sheep.erase(m_sheepCursor);
    else ++m_sheepCursor;
}

// Every flock of the goal counts, whichever point it came from; one inside a container does not.
bool KVAIGoalManageSheep::IsSpawnPointClear(const SpawnPoint& point) const {
    for (const BrigadeRef& sheep : m_sheep) {
        if (!kvspawn::IsLive(sheep) || sheep->GetContainer().IsValid()) continue;
        // A flock 3 and 4 off along the axes gives 25, which is not below the limit, so the point
        // is clear.
        if (sheep->GetPosition().DistanceSquared(point.pos) < kSheepClearDistanceSq) return false;
    }
    return true;
}

void KVAIGoalManageSheep::SpawnSheepAt(const std::wstring& tag) {
    for (SpawnPoint& point : m_spawnPoints)
        if (point.scriptTag == tag) SpawnSheep(point);
}

void KVAIGoalManageSheep::SpawnSheep(SpawnPoint& point) {
    KVBrigade* brigade = kvspawn::MakeBrigade(*this, "sheep");
    if (!brigade) RV3_THROW(RV3Exception, std::string("Could not create sheep brigade."), "KVAIGoalManageSheep");
    KVWorldContext* world = kvspawn::FindWorld(*this);
    try {
        const KVBrigadeType* type = brigade->GetBrigadeType();
        const int64_t full = type ? type->GetFullUnitCount() : 0;
        brigade->SpawnUnits(static_cast<int32_t>(std::min<int64_t>(full, INT32_MAX)));
        if (type) brigade->SetFormationType(type->GetDefaultFormation());
        const KVEntityFormation* formation = brigade->GetTargetFormation();
        const float half = formation ? formation->GetLength() * 0.5f : 0.0f;
        const RV3Vector& facing = brigade->GetFacing();
        // The formation type is set above because the offset needs its length: a length of 8,
        // facing (0, 1) and a point at (100, 50) give (100, 54).
        const RV3Vector at(point.pos.x + facing.x * half, point.pos.y + facing.y * half);
        try {
            brigade->PlaceAt(at);
        } catch (const RV3Exception& error) {
            RV3_THROW(RV3Exception,
                      FormatString("Error spawning sheep at pos: %.2f, %.2f\n", static_cast<double>(point.pos.x),
                                   static_cast<double>(point.pos.y)) +
                          error.NarrowMessage(),
                      "KVAIGoalManageSheep");
        }
        brigade->UpdateSpeeds();
        if (type)
            brigade->AddCargo(KVCmdObject::kCargoSupplies,
                              static_cast<float>(full) * type->GetConstant(KVBrigadeType::kCargoCapacityPerUnit));
        brigade->UpdateContextOrderCodes();
        // Filed in the scheduler's bins, without which it would never think.
        brigade->UpdateSchedulerPriority();
    } catch (...) {
        // A flock left half made would stand on the map outside the goal's count, and the next
        // update would make another.
        kvspawn::Discard(world, *brigade);
        throw;
    }
    // Reached only by a complete flock, so a failed one neither restarts the point's 150-day wait
    // nor enters the list. Flocks made by script restart the wait too.
    point.lastSpawnDay = world ? world->Clock().GetGameDay() : 0.0f;
    m_sheep.push_back(brigade->GetSelfRef());
}

void KVAIGoalManageSheep::CreateProps(SpawnPoint& point) {
    const std::vector<std::string>& types = PropTypes();
    if (!point.props.empty() || types.empty()) return;
    point.props.push_back(kvspawn::MakeProp(*this, "Sheep_Centre", point.pos, 0.0f,
                                            "Error creating sheep prop. (terrainprop, Sheep_Centre)", kSheepSource));
    const float radius = Constant(kPropRadius);
    const float spacing = Constant(kMinPropSpacing);
    // Without a positive radius and spacing there is no ring to walk (a spacing of 0 would never
    // get round it).
    if (!(radius > 0.0f) || !(spacing > 0.0f)) return;
    // With radius 10 and spacing 6 a step is 0.6 to just under 1.2 radians. Each prop stands in
    // the middle of its step, so neighbours are at least the spacing apart along the ring. The
    // last step is cut to what is left of the circle, and one below 0.6 ends the ring without a
    // prop.
    for (float a0 = 0.0f; a0 < kRingFullCircle;) {
        const float arc = spacing + SheepRandomFraction() * spacing;
        const float step = std::min(arc / radius, kRingFullCircle - a0);
        if (step < spacing / radius) break;
        const float a = a0 + step * 0.5f;
        const std::string& type = types[static_cast<std::size_t>(plat::crt::rand()) % types.size()];
        const RV3Vector at(point.pos.x + radius * std::cos(a), point.pos.y + radius * std::sin(a));
        point.props.push_back(
            kvspawn::MakeProp(*this, type, at, a, "Error creating sheep prop. (terrainprop, " + type + ")", kSheepSource));
        a0 += step;
    }
}

void KVAIGoalManageSheep::SaveFields(RV3XMLTree& element) const {
    KVSavedFields fields(element);
    const_cast<KVAIGoalManageSheep&>(*this).VisitSavedFields(fields);
}

void KVAIGoalManageSheep::LoadFields(const RV3XMLTree& element) {
    KVSavedFields fields(element);
    VisitSavedFields(fields);
}

void KVAIGoalManageSheep::VisitSavedFields(KVSavedFields& fields) {
    // Bound to the shared list itself and read before the points, since CreateProps picks from it
    // as each point is read.
    RV3SznContainer types(&PropTypes());
    fields.Always(L"proptype", types);
    if (fields.Reading()) {
        m_spawnPoints.clear();
        m_sheep.clear();
        // clear() has destroyed the entry the cursor stood on.
        m_sheepCursor = m_sheep.end();
        m_scanIndex = 0;
        m_bestSpawnPoint = kNoSpawnPoint;
    }
    fields.Children(L"spawnpoint", m_spawnPoints.size(), [&](KVSavedFields& saved, std::size_t index) {
        if (saved.Reading()) m_spawnPoints.emplace_back();
        VisitSavedSpawnPoint(saved, m_spawnPoints[index]);
    });
    std::vector<uint32_t> ids;
    if (fields.Writing())
        for (const BrigadeRef& sheep : m_sheep)
            if (kvspawn::IsLive(sheep)) ids.push_back(sheep->GetID());
    fields.Each(L"sheep", ids);
    if (fields.Writing()) return;
    KVWorldContext& world = kvspawn::WorldOf(*this, kSheepSource);
    for (uint32_t id : ids) {
        BrigadeRef sheep = kvspawn::FindBrigade(world, id);
        // The flocks must be in the world before the goal is read, as only their ids are saved.
        if (!sheep.IsValid())
            RV3_THROW(RV3Exception, FormatString("Sheep brigade not found: %d", static_cast<int32_t>(id)), "KVAIGoalManageSheep");
        m_sheep.push_back(sheep);
    }
}

void KVAIGoalManageSheep::VisitSavedSpawnPoint(KVSavedFields& fields, SpawnPoint& point) {
    fields.Always(L"pos", point.pos);
    uint32_t regionId = point.region ? static_cast<uint32_t>(point.region->GetId()) : 0;
    fields.Always(L"region", regionId);
    fields.Always(L"scripttag", point.scriptTag);
    if (fields.Reading()) {
        point.region =
            kvspawn::ReadRegion(kvspawn::WorldOf(*this, kSheepSource), point.pos, regionId, "sheep", kSheepSource);
        CreateProps(point);
    }
    // A saved day takes the place of the random one the constructor gave the point.
    fields.Always(L"lastspawnday", point.lastSpawnDay);
}
