/*
 * Works out what a truce or an alliance costs a faction, watches whether that cost or a violation
 * has gone stale, and builds the status text and bar images for a relation. The relation's
 * hostility and intimidation levels are scaled by the factions' population and income into three
 * rounded terms, whose sum is the cost. ReviewCost compares that sum with the cost in force,
 * starts a countdown when it has risen too far, and ends in hostility through the game's faction
 * table. Initialize comes first, since the lookups raise until a faction is set. Without a game
 * the clock and news steps are skipped and population counts for nothing.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "game/factions/KVEntityFaction.h"
#include "game/factions/KVFactionTable.h"
#include "game/world/KVWorldEvents.h"
#include "game/world/KVWorldFactions.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldClock.h"
#include "game/world/KVWorldMessages.h"
#include "game/world/KVWorldRules.h"
#include "game/world/KVTagBase.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

// Days a cost change or a violation may stand before it is overdue, and the reason a relation
// whose cost change is overdue ends for.
constexpr float kOverdueDays = 15.0f;
constexpr int32_t kBreakForCost = 1;

// Toward zero, as the cost formulas take their terms; a level read from a
// saved game could make the product NaN or huge, which must not reach a
// plain conversion.
int32_t TruncateCost(double value) {
    // NaN is the one value that differs from itself. It has to go first, because it would fail
    // both range tests below and reach the cast.
    if (!(value == value)) return 0;
    if (value >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (value <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// Up to the next multiple of 25 above the term.
int32_t RoundUpTerm(int32_t term) { return (term / 25 + 1) * 25; }

// Positive terms go up to the next multiple of 25; the others down to the
// next multiple below.
int32_t RoundIntimidationTerm(int32_t term) { return term > 0 ? (term / 25 + 1) * 25 : (term / 25) * 25 - 25; }

// Intimidation above 0 lowers the cost, at or below 0 raises it.
float IntimidationFactor(float intimidation) { return intimidation > 0.0f ? -0.4f : 0.4f; }

// A negative level would give NaN, so the cost formulas pass the magnitude of intimidation and let
// IntimidationFactor put the sign back. A level of 0.25 gives 0.125.
float Power15(float level) { return static_cast<float>(std::pow(level, 1.5f)); }

}  // namespace

void KVEntityFaction::FactionRelation::Initialize(KVWorldContext* owner, KVEntityFaction* first, KVEntityFaction* second) {
    // A relation that already has its game cannot be bound to another pair.
    if (game || !first) RV3_THROW(RV3Exception, "Error re-initializing faction relation.", "KVFaction");
    game = owner;
    factionA = first;
    factionB = second;
}

// The index is the faction's place in the game's list, not the 0 or 1 of the primary selector. An
// index that belongs to neither side raises, so callers also use this as a membership check.
KVEntityFaction* KVEntityFaction::FactionRelation::GetFaction(int32_t index) const {
    if (factionA && factionA->GetIndex() == index) return factionA;
    if (factionB && factionB->GetIndex() == index) return factionB;
    RV3_THROW(RV3Exception,
              FormatWString(L"Error getting relation faction. (%d, %d, %d)", factionA ? factionA->GetIndex() : -1,
                            factionB ? factionB->GetIndex() : -1, index),
              "KVFaction");
}

KVEntityFaction* KVEntityFaction::FactionRelation::GetOtherFaction(int32_t index) const {
    if (factionA && factionA->GetIndex() == index) return factionB;
    if (factionB && factionB->GetIndex() == index) return factionA;
    RV3_THROW(RV3Exception,
              FormatWString(L"Error getting other relation faction. (%d, %d, %d)",
                            factionA ? factionA->GetIndex() : -1, factionB ? factionB->GetIndex() : -1, index),
              "KVFaction");
}

KVEntityFaction* KVEntityFaction::FactionRelation::GetPrimaryFaction() const {
    if (primaryFaction > 1)
        RV3_THROW(RV3Exception, L"Error getting relation faction. Index cannot be greater than 1.", "KVFaction");
    return primaryFaction == 0 ? factionA : factionB;
}

void KVEntityFaction::FactionRelation::SetPrimarySelector(uint32_t selector) {
    if (selector > 1)
        RV3_THROW(RV3Exception, L"Error setting relation primary faction. Index cannot be greater than 1.",
                  "KVFaction");
    primaryFaction = selector;
}

// Takes a faction's list index and stores which side it is, 0 for factionA and 1 for factionB.
// SetPrimarySelector takes that side directly.
void KVEntityFaction::FactionRelation::SetPrimaryFaction(int32_t index) {
    if (factionA && factionA->GetIndex() == index) {
        primaryFaction = 0;
    } else if (factionB && factionB->GetIndex() == index) {
        primaryFaction = 1;
    } else {
        RV3_THROW(RV3Exception,
                  FormatWString(L"Error setting primary relation faction. (%d, %d, %d)",
                                factionA ? factionA->GetIndex() : -1, factionB ? factionB->GetIndex() : -1, index),
                  "KVFaction");
    }
}

float KVEntityFaction::FactionRelation::IncomeRate() const {
    return game ? game->Rules().GetTuning().incomePerCityPopPerDay : 0.0f;
}

// The minimum of 100 applies to the population part alone, and base income is added after it. With
// a base income of 50 and a population worth 40 a day, the strength is 150.
float KVEntityFaction::FactionRelation::Strength(const KVEntityFaction& faction) const {
    const uint32_t population = faction.GetOwnCityPopulation() + faction.GetHeldCityPopulation();
    return static_cast<float>(faction.GetBaseIncome()) +
           std::max(static_cast<float>(population) * IncomeRate(), 100.0f);
}

// Both terms use one faction's strength: that of the faction asked about when hostility is above
// intimidation, otherwise, ties included, that of the other. With hostility 0.25, intimidation
// -0.25 and a strength of 900, each term is 0.125 x 0.4 x 900 = 45, rounded to 50, so the total is
// 100.
void KVEntityFaction::FactionRelation::ComputeTruceCost(int32_t index, int32_t& base, int32_t& hostilityCost,
                                                        int32_t& intimidationCost) const {
    const KVEntityFaction* self = GetFaction(index);
    const KVEntityFaction* other = GetOtherFaction(index);
    const float strength = hostility > intimidation ? Strength(*self) : Strength(*other);
    base = 0;
    hostilityCost = RoundUpTerm(TruncateCost(Power15(hostility) * 0.4f * strength));
    // Positive intimidation makes this term a discount: -45 becomes -50. At exactly 0 the term is
    // 0, which rounds down to -25.
    intimidationCost = RoundIntimidationTerm(
        TruncateCost(Power15(std::fabs(intimidation)) * IntimidationFactor(intimidation) * strength));
}

// Builds on the truce terms, which arrive already rounded, adds a share of the other faction's
// city value and rounds again. The second rounding always moves a term on: hostility 0 costs 25 in
// a truce but 50 in an alliance. A city value of 200 gives a base of 80, rounded to 100.
void KVEntityFaction::FactionRelation::ComputeAllianceCost(int32_t index, int32_t& base, int32_t& hostilityCost,
                                                           int32_t& intimidationCost) const {
    const KVEntityFaction* other = GetOtherFaction(index);
    const uint32_t population = other->GetOwnCityPopulation() + other->GetHeldCityPopulation();
    // City value alone, without the base income and the minimum of 100 that Strength includes.
    const float value = static_cast<float>(population) * IncomeRate();
    ComputeTruceCost(index, base, hostilityCost, intimidationCost);
    base += TruncateCost(std::floor(value * 0.4f));
    hostilityCost += TruncateCost(Power15(hostility) * 0.4f * value);
    intimidationCost += TruncateCost(Power15(std::fabs(intimidation)) * IntimidationFactor(intimidation) * value);
    base = RoundUpTerm(base);
    hostilityCost = RoundUpTerm(hostilityCost);
    intimidationCost = RoundIntimidationTerm(intimidationCost);
}

int32_t KVEntityFaction::FactionRelation::GetTruceCostTotal(int32_t index) const {
    int32_t base = 0, hostilityCost = 0, intimidationCost = 0;
    ComputeTruceCost(index, base, hostilityCost, intimidationCost);
    return base + hostilityCost + intimidationCost;
}

int32_t KVEntityFaction::FactionRelation::GetAllianceCostTotal(int32_t index) const {
    int32_t base = 0, hostilityCost = 0, intimidationCost = 0;
    ComputeAllianceCost(index, base, hostilityCost, intimidationCost);
    return base + hostilityCost + intimidationCost;
}

int32_t KVEntityFaction::FactionRelation::GetCost(int32_t index) const {
    // Called only for its check: a faction outside the relation raises even when the status would
    // make the cost 0.
    GetFaction(index);
    if (status == Status::Truce) return GetTruceCostTotal(index);
    if (status == Status::Alliance) return GetAllianceCostTotal(index);
    return 0;
}

bool KVEntityFaction::FactionRelation::CanRenew() const {
    if (fixedCost) return false;
    // In 64 bits: a saved cost may be any 32-bit value.
    const int64_t active = activeCost;
    // The cost must rise by more than a tenth of the active one, and by more than 100. An active
    // cost of 500 needs over 600, one of 2000 needs over 2200.
    const int64_t threshold = std::max<int64_t>(std::llabs(active) / 10, 100);
    return GetCost(GetPrimaryFaction()->GetIndex()) - active > threshold;
}

// Emptying the list also makes the next violation stamp a new day.
void KVEntityFaction::FactionRelation::ClearViolation() {
    violationDay = 0.0f;
    violators.clear();
    if (KVTagBase* tag = violationNews.Get(); tag && game) game->Messages().DismissTag(*tag);
}

void KVEntityFaction::FactionRelation::OnTruceViolation(const KVCmdObject::Ref& violator) {
    // Only the first violator starts the clock, so later ones do not extend the time allowed. This
    // test must come before the push.
    if (violators.empty() && game) violationDay = game->Clock().GetGameDay();
    violators.push_back(violator);
    // One news item stands for all violators while it lives. If none could be posted for want of a
    // game scene, the next violation tries again.
    if (violationNews.IsValid() || !game) return;
    if (KVWorldEvents* events = game->Messages().GetWorldEvents(); events && events->HasGameScene())
        violationNews = events->AddTruceViolationNews(GetNonPlayerFaction()->GetIndex());
}

KVEntityFaction* KVEntityFaction::FactionRelation::GetNonPlayerFaction() const {
    const int32_t player = game ? game->Factions().GetPlayerFactionIndex() : -1;
    const int32_t a = factionA ? factionA->GetIndex() : -1;
    const int32_t b = factionB ? factionB->GetIndex() : -1;
    // Equal answers mean that both or neither of the two are the player, and then there is no
    // single non-player side to return.
    if ((a == player) == (b == player))
        RV3_THROW(RV3Exception, FormatString("Error returning non-player faction. (%d, %d, %d)", a, b, player),
                  "KVFaction");
    return a == player ? factionB : factionA;
}

// In 64 bits: a running cost read from a saved game may lie near either end of the 32-bit range.
bool KVEntityFaction::FactionRelation::IsCostOutOfDate() const {
    const int64_t cost = GetCost(GetPrimaryFaction()->GetIndex());
    if (fixedCost) return false;
    const int64_t active = activeCost;
    const int64_t tenth = (active < 0 ? -active : active) / 10;
    const int64_t threshold = tenth > 100 ? tenth : 100;
    return cost - active > threshold;
}

bool KVEntityFaction::FactionRelation::IsCostChangeOverdue() const {
    return game && game->Clock().GetGameDay() - costChangeDay > kOverdueDays;
}

// Looks at the day alone, so it means something only while a violation stands. ClearViolation
// leaves day 0, which reads as overdue once the game day passes 15.
bool KVEntityFaction::FactionRelation::IsViolationOverdue() const {
    return game && game->Clock().GetGameDay() - violationDay > kOverdueDays;
}

// Meant to be called repeatedly, as each call moves the countdown one step. A rise first seen on
// day 40 is overdue once the clock is past day 55; if the cost comes back within the threshold
// before then, the countdown is dropped.
void KVEntityFaction::FactionRelation::ReviewCost() {
    if (!IsCostOutOfDate()) {
        ClearCostChange();
        return;
    }
    if (!game) return;
    // Day 0 marks no pending change. The day has to be set before the overdue test, which would
    // otherwise count from day 0.
    if (costChangeDay <= 0.0f) costChangeDay = game->Clock().GetGameDay();
    if (IsCostChangeOverdue()) {
        const auto payer = static_cast<uint32_t>(GetPrimaryFaction()->GetIndex());
        const auto other = static_cast<uint32_t>(GetOtherFaction(static_cast<int32_t>(payer))->GetIndex());
        // The break goes through the faction table with the paying faction first, and nothing more
        // is done here afterwards, so no news of a cost change follows it.
        game->Factions().GetFactionTable().SetRelationStatus(payer, other, Status::Hostile, kBreakForCost);
        return;
    }
    if (costNews.IsValid()) return;
    if (KVWorldEvents* events = game->Messages().GetWorldEvents(); events && events->HasGameScene())
        costNews = events->AddTruceCostNews(GetNonPlayerFaction()->GetIndex());
}

void KVEntityFaction::FactionRelation::RemoveViolator(uint32_t id) {
    // Drops dead references along with every entry of that ID, since the same object may be listed
    // more than once. The validity test must come first, as the ID is read through the reference.
    violators.remove_if([id](const KVCmdObject::Ref& ref) { return !ref.IsValid() || ref->GetID() == id; });
}

void KVEntityFaction::FactionRelation::ClearCostChange() {
    costChangeDay = 0.0f;
    if (KVTagBase* tag = costNews.Get(); tag && game) game->Messages().DismissTag(*tag);
}

namespace {

// One of the eight steps of a bar image: a level from 0 to 1 times eight,
// toward zero, the top step shared with a full bar. The level comes from a
// saved game, so a negative or NaN one takes the first step.
std::unique_ptr<RV3XMLTree> RelationBarImage(const wchar_t* name, float level) {
    const float steps = level * 8.0f;
    // The cast only ever sees a value above 0 and below 7. NaN fails both comparisons and takes
    // step 0; a level of 0.5 gives step 4, and 0.875 already gives step 7.
    const uint32_t step = steps >= 7.0f ? 7u : steps > 0.0f ? static_cast<uint32_t>(steps) : 0u;
    auto image = std::make_unique<RV3XMLTree>(L"img");
    image->SetAttribute(L"src", new RV3XMLCData(name + std::to_wstring(step)));
    return image;
}

}  // namespace

std::wstring KVEntityFaction::FactionRelation::GetStatusString() const {
    switch (status) {
    case Status::Hostile: return L"Hostile";
    case Status::Truce: return L"Truce";
    case Status::Alliance: return L"Alliance";
    default: break;
    }
    // Reached only when the status holds a value outside the three named ones.
    RV3_THROW(RV3Exception, "Error getting relations status string.", "KVFaction");
}

std::unique_ptr<RV3XMLTree> KVEntityFaction::FactionRelation::BuildHostilityBar() const {
    return RelationBarImage(L"diplomacyhostilitybar", hostility);
}

std::unique_ptr<RV3XMLTree> KVEntityFaction::FactionRelation::BuildIntimidationBar() const {
    // Intimidation runs from -1 to 1, so it is shifted to the bar's 0 to 1: -1 shows step 0, 0
    // shows step 4 and 0.5 shows step 6.
    return RelationBarImage(L"diplomacyintimidationbar", (intimidation + 1.0f) * 0.5f);
}

// Unlike the bars, which return the img element itself, this returns an unnamed element with the
// img as its child. The icon is chosen first, so an unknown status raises before anything is
// built.
std::unique_ptr<RV3XMLTree> KVEntityFaction::FactionRelation::BuildStatusIcon() const {
    const wchar_t* icon = nullptr;
    switch (status) {
    case Status::Hostile: icon = L"diplomacyhostile"; break;
    case Status::Truce: icon = L"diplomacytruce"; break;
    case Status::Alliance: icon = L"diplomacyalliance"; break;
    default: RV3_THROW(RV3Exception, "Error getting relation status icon", "KVFaction");
    }
    auto tree = std::make_unique<RV3XMLTree>();
    auto* image = new RV3XMLTree(L"img");
    tree->AddChild(image);
    image->SetAttribute(L"src", new RV3XMLCData(icon));
    return tree;
}
