// The defense manager's cycle, the objects it watches and keeps, and its debug labels.
#include "game/ai/KVAIGoalDefenseManager.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/ai/KVAIConstants.h"
#include "game/ai/KVAIPointOfInterest.h"
#include "game/ai/KVAISession.h"
#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/factions/KVEntityFaction.h"
#include "game/factions/KVEntityFactionType.h"
#include "game/world/KVBrigadeFacts.h"
#include "game/world/KVCmdObject.h"
#include "game/world/KVDebugDraw.h"
#include "game/world/KVWorldClock.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldDrawing.h"
#include "game/world/KVWorldFactions.h"
#include "game/world/KVWorldGround.h"
#include "game/world/KVWorldRules.h"
#include "game/world/KVWorldView.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"

const char* const KVAIGoalDefenseManager::kTaskKeys[kTaskCount] = {
    "none", "defend", "capture", "kill", "build", "reinforce", "mine", "raid", "offense", "traderoute", "blockade",
};

const char* KVAIGoalDefenseManager::TaskKey(int32_t task) {
    return task >= 0 && task < kTaskCount ? kTaskKeys[task] : "";
}

namespace {

// An evaluation pass starts at most this often, in days.
constexpr float kEvaluationSpacingDays = 0.5f;
constexpr float kLabelViewRadius = 2.0f, kLabelHeight = 3.0f;
constexpr size_t kCacheLine = 64;

bool IsManagerPlayers(const KVWorldContext* world, int32_t index) {
    return world && world->Factions().GetPlayerFactionIndex() == index;
}

}  // namespace

KVAIGoalDefenseManager::KVAIGoalDefenseManager(KVEntityFaction* faction) : KVAIGoal(faction, GoalRef()) {}

KVAIGoalDefenseManager::~KVAIGoalDefenseManager() { m_managedGoals.clear(); }

void KVAIGoalDefenseManager::StartWalk() {
    SetWalkPOI(m_pois.Empty() ? nullptr : &m_pois.Front());
    m_cursorOrder = 0;
    m_cursorOrderAt = FileOrderHolds() ? GetPOIListChanges() : kNoOrder;
}

void KVAIGoalDefenseManager::RefreshFiledPositions() {
    if (!FileOrderHolds()) {
        RefreshPOIPositions();
        return;
    }
    // While no point has moved since the file was made, the file says where each stands; a live
    // brigade that stands there still (its row holds the slot filed with it, so it is the point's
    // object) leaves its point untouched, which is most of them in most cycles. Moving a point
    // leaves the order as it is. What the loop reads is asked of memory a few entries ahead.
    const KVWorldContext* world = GetWorld();
    const KVBrigadeFacts* facts = world ? &world->BrigadeFacts() : nullptr;
    const bool fileCurrent = m_pointCellsAt == GetPOIChanges();
    constexpr size_t kAhead = 4;
    const size_t count = m_pointsInOrder.size();
    for (size_t at = 0; at < count; ++at) {
        if (at + kAhead < count) PrefetchFiledPlace(m_pointsInOrder[at + kAhead], fileCurrent ? facts : nullptr);
        FiledPoint& filed = m_pointsInOrder[at];
        KVBrigade* brigade = fileCurrent && facts && facts->Live(filed.factSlot, filed.factGeneration) ? filed.brigade : nullptr;
        if (!brigade) {
            filed.point->RefreshFromObject();
            continue;
        }
        RV3Vector exit;
        brigade->GetExit(exit);
        KVPathRegion* region = brigade->GetPathRegion();
        if (region == filed.region && exit.DistanceSquared(filed.position) <= KVAIPointOfInterest::kStayDistanceSquared) continue;
        filed.point->SetPosition(exit, region);
        filed.position = filed.point->position;
        filed.region = filed.point->region;
    }
}

// At a few thousand points each point a call visits was last read a whole cycle before, and is
// in none of the caches; read one after the other, every visit would wait for its lines in turn.
// A prefetch of a stale address is harmless: it reads nothing the program sees.
void KVAIGoalDefenseManager::PrefetchWalk(const KVBrigadeFacts* facts) const {
    if (!WalkReadsFile()) return;
    const size_t end = std::min(m_pointsInOrder.size(), static_cast<size_t>(m_cursorOrder) + kPOIsPerCall);
    for (size_t at = m_cursorOrder; at < end; ++at) PrefetchFiled(m_pointsInOrder[at], facts);
}

void KVAIGoalDefenseManager::PrefetchFiledPlace(const FiledPoint& filed, const KVBrigadeFacts* facts) {
    // A live brigade's class (the region is asked of it) and its position and region (one line):
    // its point is not read. Its row, which says whether it lives, is one of a small table that
    // the threat counts keep at hand. Anything else's point and object.
    if (facts && filed.brigade) {
        if (facts->Live(filed.factSlot, filed.factGeneration)) {
            __builtin_prefetch(filed.brigade);
            __builtin_prefetch(filed.brigade->GetPlaceAddress());
        }
        return;
    }
    PrefetchFiled(filed, nullptr);
}

void KVAIGoalDefenseManager::PrefetchFiled(const FiledPoint& filed, const KVBrigadeFacts* facts) {
    const auto* point = reinterpret_cast<const char*>(filed.point);
    __builtin_prefetch(point);
    __builtin_prefetch(point + kCacheLine);
    const void* row = facts && filed.brigade ? facts->RowAddress(filed.factSlot) : nullptr;
    if (row) {
        __builtin_prefetch(row);
    } else if (const auto* object = reinterpret_cast<const char*>(filed.object)) {
        __builtin_prefetch(object);
        __builtin_prefetch(object + kCacheLine);
    }
    if (filed.recordHint) __builtin_prefetch(filed.recordHint);
}

const KVAIGoalDefenseManager::FiledPoint* KVAIGoalDefenseManager::AdvanceWalk(KVAIPointOfInterest& point) {
    // The file's order is the list's while no point has joined or left since it was taken.
    if (WalkReadsFile() && m_cursorOrder < m_pointsInOrder.size() && m_pointsInOrder[m_cursorOrder].point == &point) {
        const FiledPoint* filed = &m_pointsInOrder[m_cursorOrder];
        ++m_cursorOrder;
        SetWalkPOI(m_cursorOrder < m_pointsInOrder.size() ? m_pointsInOrder[m_cursorOrder].point : nullptr);
        return filed;
    }
    // Else the list's own link to the next point; the file finds the walk's place again when it
    // is made anew.
    m_cursorOrderAt = kNoOrder;
    const RV3PtrListLinkTypes::LinkBase* link = point.self.GetLink();
    RV3PtrListLinkTypes::LinkBase* next = link ? link->Next() : nullptr;
    SetWalkPOI(next && next->HoldsElement() ? static_cast<RV3PtrList<KVAIPointOfInterest>::Link*>(next)->Element()
                                            : nullptr);
    return nullptr;
}

int KVAIGoalDefenseManager::Update(float) {
    UpdateReinforcements();
    KVWorldContext* world = GetWorld();
    switch (m_phase) {
        case kPhaseIdle: {
            if (m_targetsDirty) {
                RefreshTargets();
                m_phase = kPhaseRegions;
                break;
            }
            if (!world) break;
            const float today = world->Clock().GetGameDay();
            if (static_cast<int32_t>(world->Rules().GetGamePhase()) >= 3 &&
                today - m_lastEvaluationDay > kEvaluationSpacingDays) {
                m_phase = kPhaseEvaluate;
                m_cursorAtStart = true;
                RefreshFiledPositions();
                m_lastEvaluationDay = today;
            }
            break;
        }
        case kPhaseRegions: {
            // The kind's table is read here: the manager keeps to the shared threat table elsewhere.
            const float* constants = AI().constants.Constants(kGoalDefenseManager);
            UpdateRegions(constants ? constants[kSearchRange] : 0.0f);
            if (m_pendingRegions.empty()) m_phase = kPhaseIdle;
            break;
        }
        case kPhaseEvaluate: StepEvaluation(); break;
        case kPhaseToTasks:
            m_phase = kPhaseTasks;
            m_cursorAtStart = true;
            break;
        case kPhaseTasks: StepTasks(); break;
        default: m_phase = kPhaseIdle; break;
    }
    return 1;
}

void KVAIGoalDefenseManager::RefreshTargets() {
    ClearRegionLinks();
    for (auto it = m_pois.Begin(); it.IsValid(); ++it) {
        if (!it->HasObject() || !it->object->IsKindOf(KVWorldObject::kTypeHabitation)) continue;
        if (IsManagedTarget(it)) it->SeedRegions(*this);
    }
    m_targetsDirty = false;
}

// Each step is handed the point's own reference. The walk's next point is taken before the step,
// and a point deleted meanwhile ends the pass, as a tracked reference to it would read as gone.
template <class Visit>
void KVAIGoalDefenseManager::WalkOneCall(const KVBrigadeFacts* facts, Visit visit) {
    if (m_cursorAtStart) StartWalk();
    m_cursorAtStart = false;
    PrefetchWalk(facts);
    KVAIPointOfInterest* point = nullptr;
    for (int visited = 0; visited < kPOIsPerCall && (point = GetWalkPOI()); ++visited) {
        const FiledPoint* filed = AdvanceWalk(*point);
        visit(*point, filed);
    }
}

void KVAIGoalDefenseManager::StepEvaluation() {
    // A band's visit reads its row of the brigade facts, not the brigade.
    const KVWorldContext* world = GetWorld();
    WalkOneCall(world ? &world->BrigadeFacts() : nullptr, [this](KVAIPointOfInterest& point, const FiledPoint* filed) {
        if (filed && EvaluateFiledBrigade(point, *filed)) return;
        const POIRef& poi = point.self;
        if (!KeepPOI(poi) || (!poi->GetTargetData(false) && !m_objectIndex.count(poi->indexedId))) {
            // Points the manager no longer keeps, and those without a record it did not file, go.
            poi->RemoveFromIndex(*this);
            m_pois.Erase(poi);
            return;
        }
        if (!poi->HasObject()) return;
        if (poi->object->IsKindOf(KVWorldObject::kTypeRaidNode)) EvaluateRaidNode(poi);
        else EvaluateTarget(poi);
    });
    if (!GetWalkPOI()) m_phase = kPhaseToTasks;
}

void KVAIGoalDefenseManager::StepTasks() {
    WalkOneCall(nullptr, [this](KVAIPointOfInterest& point, const FiledPoint*) {
        const POIRef& poi = point.self;
        if (StepManagedTask(poi) == 2) AI().Pools().WithdrawRequests(kPoolBoth, m_faction, poi);
    });
    if (!GetWalkPOI()) m_phase = kPhaseIdle;
}

bool KVAIGoalDefenseManager::IsValidTarget(KVCmdObject* object) {
    if (!object) return false;
    auto* brigade = object->IsKindOf(KVWorldObject::kTypeBrigade) ? dynamic_cast<KVBrigade*>(object) : nullptr;
    if (!brigade) return true;
    if (brigade->IsDummy() || brigade->GetContainer().IsValid()) return false;
    const KVEntityFactionType* type = m_faction->GetType();
    if (!(type && type->CanBuildTriremes()) && brigade->IsWaterUnit()) return false;
    if (brigade->IsOfSubclass(KVBrigadeType::Subclass::Sheep)) return true;
    return IsManagerPlayers(GetWorld(), brigade->GetFactionIndex());
}

// A dead object's point stays while anything still uses it.
bool KVAIGoalDefenseManager::KeepPOI(const POIRef& poi) {
    if (!poi.IsValid() || !poi.Get()) return false;
    if (!poi->HasObject()) return poi->useCount > 0;
    const KVBrigade* brigade = poi->GetBrigade();
    if (!brigade) return true;
    if (brigade->GetContainer().IsValid() && brigade->GetContainer().Get()) return false;
    const KVWorldContext* world = GetWorld();
    if (!world) return brigade->IsOfSubclass(KVBrigadeType::Subclass::Sheep);
    return KeepsBrigade(brigade->GetBrigadeType(), brigade->GetFactionIndex(), m_faction->GetIndex(),
                        world->Factions().GetPlayerFactionIndex());
}

bool KVAIGoalDefenseManager::KeepsBrigade(const KVBrigadeType* type, int32_t brigadeFaction, int32_t self,
                                          int32_t player) {
    const bool sheep = type && type->GetSubclass() == KVBrigadeType::Subclass::Sheep;
    return sheep || self == player || brigadeFaction == player;
}

std::string KVAIGoalDefenseManager::FormatDebugLabel(const POITargetData& record) {
    const int32_t goalId = record.assignedGoal.IsValid() && record.assignedGoal.Get() ? record.assignedGoal->GetId() : 0;
    return FormatString("T: %d, S: %d, A: %d, G: %d\n%.2f, %.2f, %.2f, %.2f\n%d, %d\n%.2f",
                        static_cast<int32_t>(record.task), record.assignment, record.exposure, goalId,
                        static_cast<double>(record.threat), static_cast<double>(record.garrisonThreat),
                        static_cast<double>(record.value), static_cast<double>(record.defense), record.garrisonUnits,
                        record.garrisonCombatants, static_cast<double>(record.offenseConfirmDay));
}

void KVAIGoalDefenseManager::DrawDebug(KVDebugLabel*& labels, uint32_t& labelCount, KVDebugLineVertex*&, uint32_t&,
                                       KVDebugRoom room) {
    const KVWorldContext* world = GetWorld();
    const KVWorldView* view = world ? world->Drawing().GetWorldView() : nullptr;
    if (!view) return;
    for (auto it = m_pois.Begin(); it.IsValid() && room.labels > 0; ++it) {
        const POITargetData* record = it->GetTargetData(false);
        if (!record || !view->IsCircleInView(it->position, kLabelViewRadius)) continue;
        --room.labels;
        KVDebugLabel& label = *labels++;
        label = KVDebugLabel{};
        const float height = world->Ground().GetTerrainHeight(it->position.x, it->position.y) + kLabelHeight;
        label.position = {it->position.y, height, it->position.x};
        label.text = FormatDebugLabel(*record);
        ++labelCount;
    }
}

void KVAIGoalDefenseManager::LoadFields(const RV3XMLTree&) {
    const GoalRef& link = m_faction->GetDefenseManager();
    if (link.IsValid() && link.Get() && link.Get() != this) {
        // The goal the element made goes with the error: the faction keeps the one it has.
        m_finished = true;
        RV3_THROW(RV3Exception, "Error loading defense manager. Faction already has a defense manager.",
                  "KVAIGoalDefenseManager");
    }
    m_faction->SetDefenseManager(m_self);
}
