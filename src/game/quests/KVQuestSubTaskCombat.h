#pragma once
// The subtask kinds of fighting and taking things: killing, engaging,
// capturing places, cutting trade, taking every city of a faction, capturing
// slaves, cavalry charges, flanking and merging brigades.
//
// Element fields after the family's, in element order (a field without a
// default is always written):
//   kill             "completeifnotfound" (false)
//   capture          "scripttag" (one per tag), "hitpoints" (+infinity),
//                    "targetfaction" (""), "targetnativefaction" (""), "numtotal" (1)
//   blockade         "targettag", "secondarytargettag"
//   captureallcities "faction"
//   captureslaves    "faction"
//   merge            "brigadetag1", "brigadetag2"
// engage, cavalrycharge and flankingpenalty add none.

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "game/quests/KVQuestSubTaskCounted.h"
#include "game/quests/KVQuestSubTaskCountedMultiMatch.h"
#include "game/quests/KVQuestSubTaskCountedUnique.h"
#include "game/quests/KVQuestSubTaskSimple.h"
#include "game/world/KVCmdObject.h"

class KVBrigade;

// Counts brigades lost; with "completeifnotfound" it is done once no brigade carries a target tag.
class KVQuestSubTaskKill : public KVQuestSubTaskCountedMultiMatch {
public:
    void Evaluate() override;

    bool completeifnotfound = false;
};

// Counts brigades meeting a new opponent.
class KVQuestSubTaskEngage : public KVQuestSubTaskCountedMultiMatch {};

// Done once enough of its targets belong to the player, or once its targets'
// garrisons have lost "hitpoints" of damage. Its targets tell it of the damage.
class KVQuestSubTaskCapture : public KVQuestSubTaskSimple {
public:
    ~KVQuestSubTaskCapture() override;

    std::unique_ptr<RV3XMLTree> BuildStatusMarkup() override;
    // Collects the targets and registers with each.
    void Start() override;
    std::unique_ptr<KVQuestSubTaskData> NewData() const override;
    bool AcceptsData(const KVQuestSubTaskData& data) const override;
    void Evaluate() override;
    // A target's garrison lost that much; collects even before the task starts.
    void AddDamage(float amount);
    void OnSiegeDamage(float damage) override { AddDamage(damage); }
    // The targets the player's faction holds, at the last count.
    int32_t GetCapturedCount() const { return m_captured; }

    std::vector<std::string> scripttag;
    float                    hitpoints = std::numeric_limits<float>::infinity();  // infinite: unset
    std::string              targetfaction;
    std::string              targetnativefaction;
    int32_t                  numtotal = 1;

private:
    void AddTarget(const KVCmdObject::Ref& target);
    void CountCaptured();
    float Damage() const;

    std::vector<KVCmdObject::Ref> m_targets;  // a target may stand twice
    int32_t                       m_captured = 0;
};

// Done while the target's trade is cut: the route to the secondary target,
// or every route of the target.
class KVQuestSubTaskBlockade : public KVQuestSubTaskSimple {
public:
    ~KVQuestSubTaskBlockade() override;

    void Start() override;
    void Evaluate() override;

    std::string targettag;
    std::string secondarytargettag;

private:
    KVCmdObject::Ref m_target;
    KVCmdObject::Ref m_secondary;
};

// Done while the faction holds no city.
class KVQuestSubTaskCaptureAllCities : public KVQuestSubTaskSimple {
public:
    void Start() override;
    void Evaluate() override;

    std::string faction;

private:
    int32_t m_faction = -1;
};

// Counts the units of brigades the player captures as slaves.
class KVQuestSubTaskCaptureSlaves : public KVQuestSubTaskCounted {
public:
    // The player's faction has just enslaved the brigade.
    void OnSlavesCaptured(KVBrigade& brigade);

    std::string faction;  // empty: any captured brigade's faction
};

// Counts each brigade the player's cavalry charges, once.
class KVQuestSubTaskCavalryCharge : public KVQuestSubTaskCountedUnique {};

// Counts each brigade the player's troops flank, once.
class KVQuestSubTaskFlankingPenalty : public KVQuestSubTaskCountedUnique {};

// Done once the two brigades have merged, one inside the other.
class KVQuestSubTaskMerge : public KVQuestSubTaskSimple {
public:
    // Resolves nothing: its prerequisites and a saved hold are not taken up.
    void Start() override;
    void Evaluate() override;
    // Two brigades of those tags joined; either order, ASCII case ignored.
    void OnMerged(const std::string& tag1, const std::string& tag2);

    std::string brigadetag1;
    std::string brigadetag2;
};

KV_DECLARE_QUEST_SUBTASK_FIELDS(KVQuestSubTaskKill);
KV_DECLARE_QUEST_SUBTASK_FIELDS(KVQuestSubTaskEngage);
KV_DECLARE_QUEST_SUBTASK_FIELDS(KVQuestSubTaskCapture);
KV_DECLARE_QUEST_SUBTASK_FIELDS(KVQuestSubTaskBlockade);
KV_DECLARE_QUEST_SUBTASK_FIELDS(KVQuestSubTaskCaptureAllCities);
KV_DECLARE_QUEST_SUBTASK_FIELDS(KVQuestSubTaskCaptureSlaves);
KV_DECLARE_QUEST_SUBTASK_FIELDS(KVQuestSubTaskCavalryCharge);
KV_DECLARE_QUEST_SUBTASK_FIELDS(KVQuestSubTaskFlankingPenalty);
KV_DECLARE_QUEST_SUBTASK_FIELDS(KVQuestSubTaskMerge);
