#pragma once
// The subtask kinds of places, diplomacy and quest links: discovering a map
// region, brigades standing on a pressure plate, a relation between two
// factions and another task's completion.
//
// Element fields after the family's, in element order (a field without a
// default is always written):
//   discover       "scripttag" (one per region name, sorted, no duplicates)
//   pressureplate  "platename", "brigadeop" ("greaterthan"), "brigadetag",
//                  "combatonly" (false), "brigadetype", "notbrigadetype"
//                  (one element per item each), "numbrigades" (0),
//                  "faction" (""), "notfaction" ("")
//   createrelation "faction1", "faction2" (""), "relation" (by name)
//   complete       "objective"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/factions/KVEntityFactionRelation.h"
#include "game/nav/KVPressurePlate.h"
#include "game/quests/KVQuestSubTaskCounted.h"
#include "game/quests/KVQuestSubTaskSimple.h"
#include "rv3/types/RV3BoundSerializerEnum.h"

class KVBrigade;

// Done once any of its map regions is discovered.
class KVQuestSubTaskDiscover : public KVQuestSubTaskSimple {
public:
    // Looks the regions up in sorted order, up to the first discovered one;
    // a name before it that finds no region raises.
    void Evaluate() override;
    // The map region of that name was discovered.
    void OnRegionDiscovered(const std::string& regionName);

    std::set<std::string> scripttag;
};

// Counts the brigades on a pressure plate, or the tags among them, against
// the total: at least it, or at most it.
class KVQuestSubTaskPressurePlate : public KVQuestSubTaskCounted {
public:
    enum class BrigadeOp : int32_t { LessThan = 0, GreaterThan = 1 };

    ~KVQuestSubTaskPressurePlate() override;

    // Attaches to the plate of that name through its handle, whether or not
    // the plate exists yet, and fixes the total.
    void Start() override;
    // Recounts the plate while the prerequisites are finished.
    void Evaluate() override;
    bool IsAccomplished() const override;
    // The plate the subtask's callback hangs on; a plate made later takes over in the callback's Clone.
    KVPressurePlate* GetPlate() const { return m_plate; }

    std::string              platename;
    BrigadeOp                brigadeop = BrigadeOp::GreaterThan;
    std::vector<std::string> brigadetag;  // given: counts these tags, the filters left out
    bool                     combatonly = false;
    std::vector<std::string> brigadetype;
    std::vector<std::string> notbrigadetype;
    uint32_t                 numbrigades = 0;
    std::string              faction;
    std::string              notfaction;

private:
    class Callback;

    bool IsCounted(const KVBrigade& brigade) const;

    KVPressurePlate* m_plate = nullptr;  // not owned; plates outlive the quests
};

// Done once the two factions stand in the relation.
class KVQuestSubTaskCreateRelation : public KVQuestSubTaskSimple {
public:
    using Status = KVEntityFactionRelation::Status;

    // Resolves the two factions; a name that finds none raises.
    void Start() override;
    void Evaluate() override;
    // The relation's status was just set.
    void OnRelationChanged(const KVEntityFactionRelation& relation);

    std::string faction1;
    std::string faction2;  // empty: the player's faction
    Status      relation = Status::Friendly;

private:
    bool Matches(const KVEntityFactionRelation& record) const;

    int32_t m_lower = -1;
    int32_t m_higher = -1;
};

// Done once a named task completes; its status line links to the task followed.
class KVQuestSubTaskComplete : public KVQuestSubTaskSimple {
public:
    // The status text 5403, with the followed entry's title in its element "objective".
    std::unique_ptr<RV3XMLTree> BuildStatusMarkup() override;
    int32_t GetDefaultTextId() const override;
    // A task completed; it matches by its name or "objective.task".
    void OnTaskCompleted(KVQuestTask& completed);

    std::wstring objective;
};

RV3_ENUM_NAMES(KVQuestSubTaskPressurePlate::BrigadeOp, {"greaterthan", KVQuestSubTaskPressurePlate::BrigadeOp::GreaterThan},
               {"lessthan", KVQuestSubTaskPressurePlate::BrigadeOp::LessThan});

KV_DECLARE_QUEST_SUBTASK_FIELDS(KVQuestSubTaskDiscover);
KV_DECLARE_QUEST_SUBTASK_FIELDS(KVQuestSubTaskPressurePlate);
KV_DECLARE_QUEST_SUBTASK_FIELDS(KVQuestSubTaskCreateRelation);
KV_DECLARE_QUEST_SUBTASK_FIELDS(KVQuestSubTaskComplete);
