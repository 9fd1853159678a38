/*
 * Decides when four kinds of quest step are done: discovering a region, having brigades on a
 * pressure plate, reaching a relation between two factions and completing another task. The first
 * three can both look at the world in Evaluate and react to an event, so a state that already
 * holds is found too. Start turns names into a plate or faction indices, and Evaluate does nothing
 * useful before that. The plate step also leaves a callback on its plate that refers back to the
 * subtask, so its destructor must take it off again.
 */
#include "game/quests/KVQuestSubTaskPlaces.h"

#include <algorithm>

#include "game/KVLanguageModule.h"
#include "game/brigades/KVBrigade.h"
#include "game/factions/KVEntityFaction.h"
#include "game/map/KVMapRegion.h"
#include "game/nav/KVPressurePlateManager.h"
#include "game/quests/KVQuestManager.h"
#include "game/quests/KVQuestObjective.h"
#include "game/quests/KVQuestStatusMarkup.h"
#include "game/quests/KVQuestSubTaskData.h"
#include "game/quests/KVQuestSubTaskFields.h"
#include "game/quests/KVQuestSubTaskLookups.h"
#include "game/quests/KVQuestTask.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldFactions.h"
#include "game/world/KVWorldGround.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/types/RV3BoundSerializer.h"
#include "rv3/types/RV3SznContainer.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

// The status text of a complete step without one of its own.
constexpr int32_t kCompleteStatusText = 5403;

bool Listed(const std::vector<std::string>& items, const std::string& item) {
    return std::find(items.begin(), items.end(), item) != items.end();
}

}  // namespace

// Discover.

void KVQuestSubTaskDiscover::Evaluate() {
    if (!IsChecking()) return;
    const KVWorldGround& ground = World().Ground();
    // One discovered region of the list is enough. The loop stops there, so an unknown name raises
    // the error only if it is reached before a discovered region. An empty list never concludes
    // here.
    for (const std::string& regionName : scripttag) {
        const KVMapRegion* region = ground.FindMapRegionByName(regionName);
        if (!region)
            RV3_THROW(RV3Exception, "Error considering discover task. Region not found: " + regionName, "KVQuestSubTask");
        if (region->m_discovered) {
            Conclude(true);
            return;
        }
    }
}

void KVQuestSubTaskDiscover::OnRegionDiscovered(const std::string& regionName) {
    if (IsChecking() && scripttag.count(regionName) != 0) Conclude(true);
}

// Pressure plate.

// What the subtask hangs on its plate: a brigade stepping on or off makes it recount.
class KVQuestSubTaskPressurePlate::Callback : public KVPressurePlateCallback {
public:
    explicit Callback(KVQuestSubTaskPressurePlate& subtask) : m_subtask(subtask) {}

    // A finished or no longer live subtask reports its callback as inactive, though the callback
    // stays on the plate until the destructor removes it.
    bool IsActive() const override { return m_subtask.IsLive() && !m_subtask.IsDone(); }
    void OnStep(const KVPressurePlateEvent& event) override {
        if (event.plate != m_subtask.m_plate)
            RV3_THROW(RV3Exception, std::string("Pressure plate callback data doesn't match subtask plate."),
                      "KVQuestSubTask");
        m_subtask.Evaluate();
    }
    // The plate that takes over from the name's placeholder becomes the subtask's.
    std::unique_ptr<KVPressurePlateCallback> Clone(KVPressurePlate& plate) const override {
        // Cloning also repoints the subtask, through the reference a const method may still write
        // through. Without this, OnStep would see a foreign plate and throw, and the destructor
        // would search the old plate's list.
        m_subtask.m_plate = &plate;
        return std::make_unique<Callback>(m_subtask);
    }
    // Compares addresses, so that several subtasks sharing one plate each remove only their own
    // callback.
    bool Serves(const KVQuestSubTaskPressurePlate& subtask) const { return &m_subtask == &subtask; }

private:
    KVQuestSubTaskPressurePlate& m_subtask;
};

// The callback holds a plain reference to this subtask, so it has to leave the plate before the
// subtask is gone. A subtask that never started has no plate and nothing to withdraw.
KVQuestSubTaskPressurePlate::~KVQuestSubTaskPressurePlate() {
    if (!m_plate) return;
    RV3PtrList<KVPressurePlateCallback>& callbacks = m_plate->Callbacks();
    for (auto it = callbacks.Begin(); it.IsValid();) {
        const auto* callback = dynamic_cast<const Callback*>(it.Get());
        // Erase supplies the next position itself, so the iterator is advanced by hand only when
        // the entry is kept.
        it = callback && callback->Serves(*this) ? callbacks.Erase(it) : ++it;
    }
}

void KVQuestSubTaskPressurePlate::Start() {
    KVQuestSubTaskCounted::Start();
    KVPressurePlateHandle& handle = World().Ground().GetPressurePlateManager().GetHandle(platename);
    m_plate = handle.GetPlate();
    m_plate->AddCallback(std::make_unique<Callback>(*this));
    if (numbrigades != 0 && !brigadetag.empty())
        RV3_THROW(RV3Exception,
                  "Error in pressure plate task. NumBrigades and BrigadeTags can't both be valid. (" + ToUTF8(name) + ")",
                  "KVQuestSubTask");
    // With tags the total is their number, so three tags need three brigades. Otherwise it is
    // numbrigades, where 0 with GreaterThan is met even by an empty plate.
    numtotal = brigadetag.empty() ? numbrigades : static_cast<uint32_t>(brigadetag.size());
}

// Recounts from scratch each time instead of adding or subtracting on a step, so the count can
// fall as well as rise and a missed event does no lasting harm.
void KVQuestSubTaskPressurePlate::Evaluate() {
    if (!m_plate || !data || !RequirementsMet()) return;
    std::vector<const KVBrigade*> standing;
    for (const KVPressurePlate::BrigadeRef& entry : m_plate->GetBrigades())
        if (entry.IsValid())
            if (const auto* brigade = dynamic_cast<const KVBrigade*>(entry.Get())) standing.push_back(brigade);
    uint32_t count = 0;
    if (brigadetag.empty()) {
        count = static_cast<uint32_t>(
            std::count_if(standing.begin(), standing.end(), [&](const KVBrigade* b) { return IsCounted(*b); }));
    } else {
        // Counts tags, not brigades: two brigades with the same tag add 1. The filters of
        // IsCounted do not apply here, so a named brigade counts even while routing.
        for (const std::string& tag : brigadetag)
            if (std::any_of(standing.begin(), standing.end(),
                            [&](const KVBrigade* b) { return b->GetScriptTag() == tag; }))
                ++count;
    }
    // The count must be stored before the calls below, because IsAccomplished reads it from the
    // record.
    KVQuestSubTaskCounted::Counts()->numcompleted = count;
    Complete();
    if (IsAccomplished()) ActivateTask();
}

bool KVQuestSubTaskPressurePlate::IsAccomplished() const {
    const KVQuestSubTaskCountedData* counts = KVQuestSubTaskCounted::Counts();
    if (!counts) return false;
    // Both comparisons include the total itself. With a total of 2, LessThan holds for 0, 1 or 2
    // brigades and GreaterThan for 2 or more. LessThan with a total of 0 asks for an empty plate.
    return brigadeop == BrigadeOp::LessThan ? counts->numcompleted <= numtotal : counts->numcompleted >= numtotal;
}

// Each filter can only refuse a brigade, and an empty filter refuses none. A type in both type
// lists is refused, as the exclusion is tested last.
bool KVQuestSubTaskPressurePlate::IsCounted(const KVBrigade& brigade) const {
    using State = KVBrigade::BrigadeCaptiveState;
    const State state = brigade.GetCaptiveState();
    if (state == State::Routing || state == State::Surrendered || state == State::Slave) return false;
    if (combatonly && !brigade.IsCombatant()) return false;
    // Names are compared here with their case, unlike in FactionNamed. A brigade without a faction
    // has an empty name, so it fails any faction filter but passes notfaction.
    const std::string factionName = kvquests::FactionName(brigade);
    if (!faction.empty() && factionName != faction) return false;
    if (!notfaction.empty() && factionName == notfaction) return false;
    if (!brigadetype.empty() && !Listed(brigadetype, brigade.GetTypeKey())) return false;
    return !Listed(notbrigadetype, brigade.GetTypeKey());
}

// Create relation.

void KVQuestSubTaskCreateRelation::Start() {
    KVQuestSubTaskSimple::Start();
    KVWorldContext& world = World();
    const int32_t first = kvquests::FactionNamed(world, faction1).GetIndex();
    const int32_t second =
        faction2.empty() ? world.Factions().GetPlayerFactionIndex() : kvquests::FactionNamed(world, faction2).GetIndex();
    // Stores the pair in ascending order, so faction1 and faction2 may be given either way round:
    // indices 5 and 2 become lower 2 and higher 5.
    m_lower = std::min(first, second);
    m_higher = std::max(first, second);
}

void KVQuestSubTaskCreateRelation::Evaluate() {
    // A negative index would become a huge one in the unsigned cast below, so the lookup waits
    // until m_lower holds a real faction index.
    if (!IsChecking() || m_lower < 0) return;
    const KVEntityFactionRelation& record =
        World().Factions().GetFactionRelation(static_cast<uint32_t>(m_lower), static_cast<uint32_t>(m_higher));
    if (Matches(record)) Conclude(true);
}

void KVQuestSubTaskCreateRelation::OnRelationChanged(const KVEntityFactionRelation& record) {
    if (IsChecking() && Matches(record)) Conclude(true);
}

// A record for any pair may arrive through OnRelationChanged, so both the status and the pair are
// checked. Sorting the record's indices as Start did makes its own order of factions irrelevant.
bool KVQuestSubTaskCreateRelation::Matches(const KVEntityFactionRelation& record) const {
    if (!record.factionA || !record.factionB || record.status != relation) return false;
    const int32_t a = record.factionA->GetIndex();
    const int32_t b = record.factionB->GetIndex();
    return std::min(a, b) == m_lower && std::max(a, b) == m_higher;
}

// Complete.

std::unique_ptr<RV3XMLTree> KVQuestSubTaskComplete::BuildStatusMarkup() {
    KVQuestObjective* followedObjective = nullptr;
    KVQuestTask* followedTask = nullptr;
    Manager().FindTask(objective, followedObjective, followedTask);
    // The task's title wins over its objective's. With neither found the title is 0, and the link
    // is still added but without text.
    const int32_t title = followedTask ? followedTask->title : (followedObjective ? followedObjective->title : 0);
    std::unique_ptr<RV3XMLTree> markup = KVQuestSubTaskSimple::BuildStatusMarkup();
    // When the markup offers no place for the objective, it is returned without a link.
    if (RV3XMLTree* place = KVQuestStatusMarkup::Empty(*markup, L"objective")) {
        auto* link = new RV3XMLTree();
        link->SetName(L"a");
        link->SetAttribute(L"questlog", new RV3XMLCData(objective));
        place->AddChild(link);
        if (title != 0)
            RV3XMLElement::Parse(*link, LanguageEntryText(GetLanguage(kLanguageKV).GetString(static_cast<uint32_t>(title))));
    }
    return markup;
}

int32_t KVQuestSubTaskComplete::GetDefaultTextId() const { return kCompleteStatusText; }

void KVQuestSubTaskComplete::OnTaskCompleted(KVQuestTask& completed) {
    if (!data || IsDone()) return;
    // The wanted name may be the bare task name or the objective and task joined by a dot: task
    // "B" of objective "A" answers to "B" and to "A.B". The bare form matches such a task in any
    // objective.
    const bool named = completed.name == objective ||
                       (completed.objective && completed.objective->name + L"." + completed.name == objective);
    if (named) Conclude(true);
}

// Field lists.

namespace {

struct DiscoverFields {
    template <class Visit>
    void operator()(KVQuestSubTaskDiscover& s, Visit&& visit) const {
        // The wrapper works on the subtask's own container and must outlive the visit, which reads
        // or writes through it at once.
        RV3SznContainer regions(&s.scripttag);
        visit(L"scripttag", MakeBoundSerializer(&regions));
    }
};

struct PressurePlateFields {
    template <class Visit>
    void operator()(KVQuestSubTaskPressurePlate& s, Visit&& visit) const {
        using Op = KVQuestSubTaskPressurePlate::BrigadeOp;
        visit(L"platename", MakeBoundSerializer(&s.platename));
        visit(L"brigadeop", MakeBoundSerializer(&s.brigadeop, Op::GreaterThan));
        // These wrappers are named locals because the serializers made below keep pointing at them
        // during their visits.
        RV3SznContainer tags(&s.brigadetag), types(&s.brigadetype), notTypes(&s.notbrigadetype);
        visit(L"brigadetag", MakeBoundSerializer(&tags));
        visit(L"combatonly", MakeBoundSerializer(&s.combatonly, false));
        visit(L"brigadetype", MakeBoundSerializer(&types));
        visit(L"notbrigadetype", MakeBoundSerializer(&notTypes));
        visit(L"numbrigades", MakeBoundSerializer(&s.numbrigades, 0u));
        visit(L"faction", MakeBoundSerializer(&s.faction, std::string()));
        visit(L"notfaction", MakeBoundSerializer(&s.notfaction, std::string()));
    }
};

struct CreateRelationFields {
    template <class Visit>
    void operator()(KVQuestSubTaskCreateRelation& s, Visit&& visit) const {
        visit(L"faction1", MakeBoundSerializer(&s.faction1));
        // The empty default goes with Start, which takes the player's faction when faction2 is
        // empty.
        visit(L"faction2", MakeBoundSerializer(&s.faction2, std::string()));
        visit(L"relation", MakeBoundSerializer(&s.relation));
    }
};

struct CompleteFields {
    template <class Visit>
    void operator()(KVQuestSubTaskComplete& s, Visit&& visit) const {
        visit(L"objective", MakeBoundSerializer(&s.objective));
    }
};

}  // namespace

// These stand outside the unnamed namespace because they define members of global templates. The
// second argument has to be the kind's real base family, whose fields are handled before its own.
KV_DEFINE_QUEST_SUBTASK_FIELDS(KVQuestSubTaskDiscover, KVQuestSubTaskSimple, DiscoverFields)
KV_DEFINE_QUEST_SUBTASK_FIELDS(KVQuestSubTaskPressurePlate, KVQuestSubTaskCounted, PressurePlateFields)
KV_DEFINE_QUEST_SUBTASK_FIELDS(KVQuestSubTaskCreateRelation, KVQuestSubTaskSimple, CreateRelationFields)
KV_DEFINE_QUEST_SUBTASK_FIELDS(KVQuestSubTaskComplete, KVQuestSubTaskSimple, CompleteFields)
