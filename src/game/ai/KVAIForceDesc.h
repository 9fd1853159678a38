#pragma once
// A force described by role: one strength (a threat value) per force role
// and their total. Goals state the force they want with a need pair
// (preferred, then required) and choose brigades against it.

#include <array>
#include <cstdint>
#include <list>
#include <utility>

#include "rv3/core/RV3PtrList.h"

class KVBrigade;
class KVBrigadeType;

class KVAIForceDesc {
public:
    // The force roles; 0 is no role (a brigade's AI role while it serves none).
    enum Role : int32_t {
        kNone, kRaider, kRaiderSupport, kRaiderHeavy, kDefender, kGarrison, kSieger, kOffenseSupport,
        kSiegeEquipment, kBuilder, kMiner, kFoodCarrier, kTransport, kNavalCombat, kRoleCount
    };
    static const std::array<const char*, kRoleCount> kRoleKeys;

    // Adds value to the role and the total; a role outside 0-13 raises
    // "Invalid AI role." and changes nothing.
    void AddToRole(int32_t role, float value);
    float GetRole(int32_t role) const;
    float GetTotal() const { return m_total; }
    // The brigade's threat against the table (its group left out).
    void AddBrigade(const KVBrigade& brigade, int32_t role, const float* threatTable);
    // The type's full strength against the table; 0 without a table.
    void AddBrigadeType(const KVBrigadeType& type, int32_t role, const float* threatTable);
    void Add(const KVAIForceDesc& other);
    void Clear() { *this = KVAIForceDesc(); }
    // Some role of other is above this one's (the totals are not compared).
    bool IsBelow(const KVAIForceDesc& other) const;
    // Each value less other's, 0 where that is not above 0.
    KVAIForceDesc Remaining(const KVAIForceDesc& other) const;

private:
    float                          m_total = 0.0f;
    std::array<float, kRoleCount> m_roles{};
};

// The force a goal wants: what it prefers and what it cannot do without.
struct KVAINeeds {
    using BrigadeRef = RV3PtrListIterTypes::tracked_iterator<KVBrigade>;
    using Candidates = std::list<BrigadeRef>;

    KVAIForceDesc preferred;
    KVAIForceDesc required;

    KVAINeeds Remaining(const KVAIForceDesc& totals) const {
        return {preferred.Remaining(totals), required.Remaining(totals)};
    }
    // The role with the largest preferred need, else the largest required
    // one; ties keep the lower role; 0 when nothing is needed.
    int32_t MostNeededRole() const;
    // Of the roles the brigade's type can serve, the one most preferred; 0 for none.
    int32_t BestRoleFor(const KVBrigade& brigade) const;
    // The first candidate whose type scores the role highest; end for none.
    // Every candidate must be valid.
    static Candidates::const_iterator FindBestCandidateForRole(const Candidates& candidates, int32_t role);
    // The role most needed and the candidate to fill it (end for none); an
    // empty list raises "Cannot add brigade from list to reinforcement. List is empty.".
    std::pair<int32_t, Candidates::const_iterator> PickBrigade(const Candidates& candidates, bool allowNone) const;
};
