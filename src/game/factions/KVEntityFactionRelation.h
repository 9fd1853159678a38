#pragma once
// The relation of two factions, a record of the game's faction table. It
// stands apart from the faction so that the world's context can hand it out
// without bringing the faction's AI goals along.

#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "game/world/KVCmdObject.h"
#include "rv3/core/RV3PtrList.h"
#include "rv3/types/RV3BoundSerializerEnum.h"

class KVEntityFaction;
class KVSavedFields;
class KVWorldContext;
class KVTagBase;
class RV3XMLTree;

// The diplomatic relation of two factions: its status, the two levels the
// costs follow, the faction that pays and the running cost it agreed, and
// the bookkeeping of truce violations and cost changes with their news.
// Faction A has the lower index; on the diagonal both are the same faction.
class KVEntityFactionRelation {
public:
    enum class Status : int32_t { Friendly = 0, Hostile = 1, Truce = 2, Alliance = 3 };

    KVEntityFactionRelation() = default;
    KVEntityFactionRelation(const KVEntityFactionRelation&) = delete;
    KVEntityFactionRelation& operator=(const KVEntityFactionRelation&) = delete;

    // Binds a fresh record to its game and its two factions; a record
    // already bound, or no first faction, raises "Error re-initializing
    // faction relation.".
    void Initialize(KVWorldContext* game, KVEntityFaction* first, KVEntityFaction* second);
    // The side with that index; raises when neither side has it.
    KVEntityFaction* GetFaction(int32_t index) const;
    // The side without that index; raises when neither side has it.
    KVEntityFaction* GetOtherFaction(int32_t index) const;
    // The paying side; a selector above 1 raises.
    KVEntityFaction* GetPrimaryFaction() const;
    // Stores which side pays (0: A, 1: B); above 1 raises and changes nothing.
    void SetPrimarySelector(uint32_t selector);
    // Makes the side with that index the paying one; raises when neither has it.
    void SetPrimaryFaction(int32_t index);
    // The side that is not the player's; raises "Error returning non-player
    // faction. (%d, %d, %d)" when both or neither are.
    KVEntityFaction* GetNonPlayerFaction() const;

    // The three daily cost terms of a truce for the faction of that index.
    void ComputeTruceCost(int32_t index, int32_t& base, int32_t& hostilityCost, int32_t& intimidationCost) const;
    // The same for an alliance.
    void ComputeAllianceCost(int32_t index, int32_t& base, int32_t& hostilityCost, int32_t& intimidationCost) const;
    int32_t GetTruceCostTotal(int32_t index) const;
    int32_t GetAllianceCostTotal(int32_t index) const;
    // The total for the current status: truce, alliance, else 0.
    int32_t GetCost(int32_t index) const;
    // The running truce or alliance may be agreed again at a new cost: the
    // cost has risen past the review threshold and is not fixed.
    bool CanRenew() const;
    // The paying side's current cost has risen past the running one by more
    // than a tenth of it (at least 100), and the cost is not fixed.
    bool IsCostOutOfDate() const;
    // The computer side's review of the running cost: a cost out of date
    // starts the change clock and its news, and once the change is overdue
    // the paying side ends the relation (hostile, reason 1); a cost in date
    // forgets the change.
    void ReviewCost();
    // More than 15 days since the cost changed, or since the first violation.
    bool IsCostChangeOverdue() const;
    bool IsViolationOverdue() const;
    // Forgets the violations and closes their news.
    void ClearViolation();
    // A brigade broke the truce: it joins the violators; the first starts the
    // violation clock, and the news of it opens unless it is open.
    void OnTruceViolation(const KVCmdObject::Ref& violator);
    // Drops the violator of that object ID, and every violator that is gone.
    void RemoveViolator(uint32_t id);
    // Forgets the cost change and closes its news.
    void ClearCostChange();

    // The saved form ("factionrelation" elements): "faction1" and "faction2" by their type names,
    // then the levels, the status and the costs, each left out at its default (the levels are
    // always written). Load reads the fields into this relation, which the names chose.
    void Save(RV3XMLTree& element) const;
    void Load(const RV3XMLTree& element);
    void VisitSavedFields(KVSavedFields& fields);

    // The status in words: "Hostile", "Truce" or "Alliance"; any other raises.
    std::wstring GetStatusString() const;
    // Rich-text images of the diplomacy list: the hostility bar and the
    // intimidation bar, one of eight steps each, as "img" elements; the
    // status icon as an unnamed tree holding its "img" (other statuses raise).
    std::unique_ptr<RV3XMLTree> BuildHostilityBar() const;
    std::unique_ptr<RV3XMLTree> BuildIntimidationBar() const;
    std::unique_ptr<RV3XMLTree> BuildStatusIcon() const;

    KVWorldContext*  game      = nullptr;  // not owned
    KVEntityFaction* factionA  = nullptr;  // not owned
    KVEntityFaction* factionB  = nullptr;  // not owned
    uint32_t         primaryFaction = 0;
    float            hostility      = 0.5f;
    float            intimidation   = -1.0f;
    Status           status         = Status::Hostile;
    int32_t          activeCost     = 0;
    bool             fixedCost      = false;
    RV3PtrListIterTypes::tracked_iterator<KVTagBase> costNews;
    float            costChangeDay  = 0.0f;
    float            violationDay   = 0.0f;
    std::list<KVCmdObject::Ref>                      violators;
    RV3PtrListIterTypes::tracked_iterator<KVTagBase> violationNews;

private:
    // Gold a faction's strength stands for: its base income and its people.
    float Strength(const KVEntityFaction& faction) const;
    float IncomeRate() const;
};

// The statuses as script arguments name them; GetStatusString is the text shown.
RV3_ENUM_NAMES(KVEntityFactionRelation::Status, {"friendly", KVEntityFactionRelation::Status::Friendly},
               {"hostile", KVEntityFactionRelation::Status::Hostile}, {"truce", KVEntityFactionRelation::Status::Truce},
               {"alliance", KVEntityFactionRelation::Status::Alliance});
