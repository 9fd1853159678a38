/*
 * Keeps the diplomacy between factions: one record for each pair, the test of whether a change may
 * be made, and the change itself. ProposeRelation is the path that applies the rules: it asks
 * CheckRelationChange, then either renews the cost or calls SetRelationStatus, which breaks the
 * old relation, applies the new terms, has both factions recount and tells the watcher last.
 * SetRelationStatus tests neither gold nor hostility itself, so a caller that wants those rules
 * must ask first. The rest finds factions by name and saves the player's faction as a name instead
 * of an index.
 */
#include <algorithm>
#include <cstdint>
#include <utility>

#include "game/factions/KVEntityFaction.h"
#include "game/factions/KVFactionRelationWatcher.h"
#include "game/factions/KVFactionTable.h"
#include "game/world/KVSavedFields.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/types/RV3BoundSerializerString.h"
#include "rv3/types/RV3PropertySerializer.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

using Status = KVEntityFaction::FactionRelation::Status;

// Command-error codes of a refused relation change.
constexpr int32_t kCmdErrNone             = 0;
// Answers a request for hostility where it already holds, and for a truce or alliance already held
// that cannot be renewed yet.
constexpr int32_t kCmdErrNotSupported     = 7;
constexpr int32_t kCmdErrInsufficientGold = 10;
// An alliance cannot be turned straight into a truce; it has to be ended first.
constexpr int32_t kCmdErrAllianceToTruce  = 52;
constexpr int32_t kCmdErrTooHostile       = 53;
constexpr int32_t kCmdErrNoAlliances      = 54;

// Hostility above this is too much for an alliance.
constexpr float kAllianceHostilityLimit = 0.5f;

// The reason SetRelationStatus takes for an alliance made out of a truce: the truce is not broken.
constexpr int32_t kTruceBecomesAlliance = 3;

// Reasons of a break that leave hostility as it was: a cost change ended
// the relation, a change to alliance, a script.
bool KeepsHostility(int32_t reason) { return reason == 1 || reason == 3 || reason == 4; }

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Bytes outside A to Z must match exactly, so accented letters that differ in case make two names
// different.
bool EqualIgnoringAsciiCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

// The sums a change is paid from are compared in 64 bits: each term is a
// 32-bit value, and a saved cost may be any of them.
int32_t Afford(int64_t outgoings, int64_t income) {
    // Spending exactly the income is allowed: 500 against 500 passes, 501 against 500 is refused.
    return outgoings > income ? kCmdErrInsufficientGold : kCmdErrNone;
}


}  // namespace

// Reads the new faction as the last in m_factions, so it must run after the faction is appended;
// with an empty list, count - 1 would wrap around.
void KVFactionTable::AddRelationRow() {
    const size_t count = m_factions.size();
    auto row = std::make_unique<FactionRelation[]>(count);
    row[count - 1].status = Status::Friendly;
    for (size_t j = 0; j < count; ++j) row[j].Initialize(&m_world, m_factions[j], m_factions[count - 1]);
    m_factionRelations.push_back(std::move(row));
}

KVFactionTable::FactionRelation& KVFactionTable::GetFactionRelation(uint32_t a, uint32_t b) {
    return const_cast<FactionRelation&>(std::as_const(*this).GetFactionRelation(a, b));
}

const KVFactionTable::FactionRelation& KVFactionTable::GetFactionRelation(uint32_t a, uint32_t b) const {
    // A faction whose row could not be added is in the first list but not the second; taking the
    // smaller size makes its index raise instead of reading past the rows.
    const size_t count = std::min(m_factions.size(), m_factionRelations.size());
    if (a >= count || b >= count)
        RV3_THROW(RV3Exception, FormatString("Invalid faction number (%d, %d).", static_cast<int32_t>(a),
                                             static_cast<int32_t>(b)),
                  "KVGame");
    // Each pair is stored once, in the row of the higher index, so (1, 3) and (3, 1) both give row
    // 3, column 1. A change made for one side is therefore seen by the other.
    return m_factionRelations[std::max(a, b)][std::min(a, b)];
}

int32_t KVFactionTable::CheckRelationChange(uint32_t a, uint32_t b, int32_t status) const {
    const FactionRelation& relation = GetFactionRelation(a, b);
    const KVEntityFaction& proposer = *m_factions[a];
    const KVEntityFaction& other = *m_factions[b];
    const int64_t expenses = proposer.GetExpenses();
    const int64_t income = proposer.GetIncome();
    const int32_t index = static_cast<int32_t>(a);

    switch (static_cast<Status>(status)) {
    case Status::Hostile:
        return relation.status == Status::Hostile ? kCmdErrNotSupported : kCmdErrNone;
    case Status::Truce:
        if (relation.status == Status::Truce) {
            if (!relation.CanRenew()) return kCmdErrNotSupported;
            // A renewal replaces the running cost, so that is taken off first. With a new cost of
            // 120, expenses of 500 and a running cost of 100 the sum is 520, which an income of
            // 510 does not cover.
            return Afford(int64_t{relation.GetTruceCostTotal(index)} + expenses - relation.activeCost, income);
        }
        if (relation.status == Status::Alliance) return kCmdErrAllianceToTruce;
        return Afford(int64_t{relation.GetTruceCostTotal(index)} + expenses, income);
    case Status::Alliance:
        if (relation.status == Status::Alliance) {
            if (!relation.CanRenew()) return kCmdErrNotSupported;
            return Afford(int64_t{relation.GetAllianceCostTotal(index)} + expenses - relation.activeCost, income);
        }
        if (!m_allowAlliances) return kCmdErrNoAlliances;
        // A hostility of exactly 0.5 still passes.
        if (relation.hostility > kAllianceHostilityLimit) return kCmdErrTooHostile;
        // The proposer takes on the partner's balance without the partner's base income. With a
        // cost of 100, partner expenses of 300, income of 400 and base income of 50, and own
        // expenses of 200, the sum is 100 - 100 + 50 + 200 = 250, so an income of 250 is just
        // enough.
        return Afford(int64_t{relation.GetAllianceCostTotal(index)} + (int64_t{other.GetExpenses()} - other.GetIncome()) +
                          other.GetBaseIncome() + expenses,
                      income);
    default:
        // A status other than the three above, Friendly included, is not refused here.
        return kCmdErrNone;
    }
}

void KVFactionTable::BreakRelation(uint32_t a, uint32_t b, int32_t reason) {
    FactionRelation& relation = GetFactionRelation(a, b);
    if (!KeepsHostility(reason)) {
        // Read before the status is overwritten below, since ending an alliance weighs more than
        // ending another relation. Leaving an alliance adds 0.5 towards b and 0.1 towards the
        // others; leaving a truce adds 0.2 and 0.04.
        const float step = relation.status == Status::Alliance ? 0.5f : 0.2f;
        // Faction 0 is skipped even when it is b. The cap holds hostility at 1: 0.9 plus 0.5 gives
        // 1.0.
        for (uint32_t i = 1; i < m_factions.size(); ++i) {
            if (i == a) continue;
            FactionRelation& touched = GetFactionRelation(a, i);
            touched.hostility = std::min(touched.hostility + (i == b ? step : 0.2f * step), 1.0f);
        }
    }
    relation.status = Status::Hostile;
    relation.activeCost = 0;
    relation.fixedCost = false;
    relation.ClearViolation();
    relation.ClearCostChange();
}

void KVFactionTable::ApplyTruce(uint32_t a, uint32_t b) {
    FactionRelation& relation = GetFactionRelation(a, b);
    // The total is worked out for a, so it belongs with the change of payer two lines down; the
    // two must name the same faction.
    relation.activeCost = relation.GetTruceCostTotal(static_cast<int32_t>(a));
    relation.fixedCost = false;
    relation.SetPrimaryFaction(static_cast<int32_t>(a));
}

void KVFactionTable::SetRelationStatus(uint32_t a, uint32_t b, Status status, int32_t reason) {
    FactionRelation& relation = GetFactionRelation(a, b);
    // Must come before the new status is stored: the break reads the old one to size the rise in
    // hostility and leaves the record hostile and free of cost. Setting the status already held
    // breaks nothing.
    if (status != relation.status && relation.status != Status::Hostile) BreakRelation(a, b, reason);
    relation.status = status;
    // ApplyTruce names the payer again for a truce or alliance; for the other statuses this is the
    // only place that does.
    relation.SetPrimaryFaction(static_cast<int32_t>(a));
    switch (status) {
    case Status::Truce: ApplyTruce(a, b); break;
    case Status::Alliance: ApplyAlliance(a, b); break;
    default:
        relation.activeCost = 0;
        relation.fixedCost = false;
        break;
    }
    KVEntityFaction* payer = relation.GetPrimaryFaction();
    // The recount waits until the terms are applied, so that it meets the new cost and, for an
    // alliance, the possessions already handed over.
    payer->RecalculateHoldings();
    relation.GetOtherFaction(payer->GetIndex())->RecalculateHoldings();
    // Last, so the watcher finds the record and both factions' holdings already settled.
    if (m_relationWatcher) m_relationWatcher->NotifyCreateRelationSubTasks(relation);
}

void KVFactionTable::RefreshRelationCost(uint32_t a, uint32_t b) {
    FactionRelation& relation = GetFactionRelation(a, b);
    // The cost is worked out for the faction that pays, which need not be a.
    relation.activeCost = relation.GetCost(relation.GetPrimaryFaction()->GetIndex());
    relation.fixedCost = false;
    m_factions[a]->RecalculateHoldings();
}

void KVFactionTable::ProposeRelation(uint32_t a, uint32_t b, FactionRelation::Status status) {
    if (CheckRelationChange(a, b, static_cast<int32_t>(status)) != kCmdErrNone) return;
    const Status current = GetFactionRelation(a, b).status;
    // Hostile on hostile does not get this far, as the check refuses it. A renewal goes round
    // SetRelationStatus, so nothing is captured again and the watcher is not told.
    if (current == status) {
        RefreshRelationCost(a, b);
        return;
    }
    const bool fromTruce = status == Status::Alliance && current == Status::Truce;
    // Reason 0 lets hostility rise when a relation is left, so going from truce to hostile adds
    // 0.2 towards b. The truce-to-alliance reason is one that KeepsHostility accepts.
    SetRelationStatus(a, b, status, fromTruce ? kTruceBecomesAlliance : 0);
}

bool KVFactionTable::FindAllianceLeader(uint32_t a, uint32_t* leader) {
    for (uint32_t i = 0; i < m_factions.size(); ++i) {
        FactionRelation& relation = GetFactionRelation(a, i);
        if (relation.status != Status::Alliance) continue;
        // primaryFaction names a side of the record, not a faction index: 0 means factionA pays
        // and factionB is the junior partner, any other value the reverse.
        const KVEntityFaction* junior = relation.primaryFaction == 0 ? relation.factionB : relation.factionA;
        if (junior != m_factions[a]) continue;
        // The first match in index order wins; leader is left untouched when there is none.
        if (leader) *leader = static_cast<uint32_t>(relation.GetPrimaryFaction()->GetIndex());
        return true;
    }
    return false;
}

// An index past the list would name no faction to save; the empty name
// makes loading that save fail by name instead.
const std::string& KVFactionTable::GetPlayerFactionName() const {
    // Static because the function returns a reference, which must outlive the call.
    static const std::string kNone;
    const KVEntityFaction* faction = GetFaction(m_playerFaction);
    return faction ? faction->GetTypeName() : kNone;
}

void KVFactionTable::SetPlayerFactionByName(const std::string& name) {
    uint32_t index = 0;
    // The index is stored only after the name is found, so a failed call leaves the player's
    // faction as it was.
    if (!FindFactionIndex(name, index))
        RV3_THROW(RV3Exception, "Player faction not found: " + name, "KVGame");
    m_playerFaction = static_cast<int32_t>(index);
}

// Leaves index untouched when no name matches, so callers must test the result before using it.
int KVFactionTable::FindFactionIndex(const std::string& name, uint32_t& index) const {
    for (uint32_t i = 0; i < m_factions.size(); ++i) {
        if (!EqualIgnoringAsciiCase(m_factions[i]->GetTypeName(), name)) continue;
        index = i;
        return 1;
    }
    return 0;
}

KVEntityFaction* KVFactionTable::FindFactionByName(const std::string& name) const {
    uint32_t index = 0;
    return FindFactionIndex(name, index) ? m_factions[index] : nullptr;
}

namespace {

// Reading goes through SetPlayerFactionByName, so a saved name that matches no faction raises its
// error. The binding keeps the table's address and must not outlive it.
RV3BoundSerializer<std::string> BindPlayerFaction(KVFactionTable& table) {
    auto getter = [](const KVFactionTable& owner) -> const std::string& { return owner.GetPlayerFactionName(); };
    auto setter = [](KVFactionTable& owner, const std::string& name) { owner.SetPlayerFactionByName(name); };
    return RV3Serializer<std::string>().BindProperty(MakePropertySerializer<std::string>(&table, getter, setter));
}

}  // namespace

void KVFactionTable::WritePlayerFaction(RV3XMLTree& scenario) {
    KVSavedFields fields(scenario);
    VisitPlayerFaction(fields);
}

// The factions must be in the table before this runs, because the saved name is looked up among
// them.
void KVFactionTable::ReadPlayerFaction(const RV3XMLChildIndex& scenario) {
    KVSavedFields fields(scenario);
    VisitPlayerFaction(fields);
}

// One row serves both directions; what the KVSavedFields was built from decides whether it writes
// or reads.
void KVFactionTable::VisitPlayerFaction(KVSavedFields& fields) {
    fields.Through(L"playerfaction", BindPlayerFaction(*this));
}
