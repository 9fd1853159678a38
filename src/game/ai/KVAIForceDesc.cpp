/*
 * Keeps strength by force role and picks the brigade that best closes a gap in it. Strength enters
 * through AddToRole, which moves the role and the total together, and Remaining shrinks a need as
 * force is gathered. PickBrigade drives the choice: MostNeededRole names the role,
 * FindBestCandidateForRole seeks the type scoring it highest, and BestRoleFor tells whether a
 * brigade is of use elsewhere. A brigade without a type scores 0 in every role.
 */
#include "game/ai/KVAIForceDesc.h"

#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVBrigadeType.h"
#include "rv3/core/RV3Exception.h"

// Role numbers go straight to GetAIRoleScore, so both role tables must have the same length.
static_assert(KVAIForceDesc::kRoleCount == KVBrigadeType::kAIRoleCount);

// Indexed by Role, so the order must follow the enum: kDefender is 4 and finds "defender".
const std::array<const char*, KVAIForceDesc::kRoleCount> KVAIForceDesc::kRoleKeys = {
    "none",           "raider",  "raidersupport", "raiderheavy", "defender",    "garrison",  "sieger",
    "offensesupport", "siegeequipment", "builder", "miner",      "foodcarrier", "transport", "navalcombat"};

namespace {

void CheckRole(int32_t role) {
    if (role < 0 || role >= KVAIForceDesc::kRoleCount) RV3_THROW(RV3Exception, "Invalid AI role.", "KVAIForceDesc");
}

float RoleScore(const KVBrigade& brigade, int32_t role) {
    const KVBrigadeType* type = brigade.GetBrigadeType();
    return type ? type->GetAIRoleScore(role) : 0.0f;
}

}  // namespace

void KVAIForceDesc::AddToRole(int32_t role, float value) {
    CheckRole(role);
    m_total += value;
    m_roles[static_cast<std::size_t>(role)] += value;
}

float KVAIForceDesc::GetRole(int32_t role) const {
    CheckRole(role);
    return m_roles[static_cast<std::size_t>(role)];
}

void KVAIForceDesc::AddBrigade(const KVBrigade& brigade, int32_t role, const float* threatTable) {
    AddToRole(role, brigade.GetThreatFromTable(false, threatTable));
}

void KVAIForceDesc::AddBrigadeType(const KVBrigadeType& type, int32_t role, const float* threatTable) {
    float value = 0.0f;
    // A negative threat class becomes a huge index here and fails the bound check, which leaves
    // the value at 0; AddToRole still checks the role.
    const auto threatClass = static_cast<std::size_t>(type.GetDefinition().threatclass);
    if (threatTable && threatClass < KVBrigade::kThreatClassCount)
        value = threatTable[threatClass] * static_cast<float>(type.GetBuildValues().unitCount);
    AddToRole(role, value);
}

void KVAIForceDesc::Add(const KVAIForceDesc& other) {
    m_total += other.m_total;
    for (std::size_t r = 0; r < m_roles.size(); ++r) m_roles[r] += other.m_roles[r];
}

bool KVAIForceDesc::IsBelow(const KVAIForceDesc& other) const {
    for (std::size_t r = 0; r < m_roles.size(); ++r)
        if (other.m_roles[r] > m_roles[r]) return true;
    return false;
}

// The total is cut on its own and need not equal the sum of the roles left: raider 10 less
// defender 10 gives a total of 0 with raider still at 10.
KVAIForceDesc KVAIForceDesc::Remaining(const KVAIForceDesc& other) const {
    const auto left = [](float have, float take) { return have - take > 0.0f ? have - take : 0.0f; };
    KVAIForceDesc rest;
    rest.m_total = left(m_total, other.m_total);
    for (std::size_t r = 0; r < m_roles.size(); ++r) rest.m_roles[r] = left(m_roles[r], other.m_roles[r]);
    return rest;
}

namespace {

// The role with the largest value strictly above 0 (ties keep the lower role), and that value.
std::pair<int32_t, float> Largest(const KVAIForceDesc& desc) {
    std::pair<int32_t, float> best{0, 0.0f};
    for (int32_t r = 0; r < KVAIForceDesc::kRoleCount; ++r)
        if (desc.GetRole(r) > best.second) best = {r, desc.GetRole(r)};
    return best;
}

}  // namespace

// Required needs count only once no preferred need is above 0. A need filed under role 0 gives the
// same answer as no need.
int32_t KVAINeeds::MostNeededRole() const {
    if (const auto best = Largest(preferred); best.second > 0.0f) return best.first;
    if (const auto best = Largest(required); best.second > 0.0f) return best.first;
    return 0;
}

int32_t KVAINeeds::BestRoleFor(const KVBrigade& brigade) const {
    int32_t role = 0;
    float   best = 0.0f;
    // With raider 5 and defender 8 preferred, a type that scores only as raider gets role 1.
    // Required needs are not looked at.
    for (int32_t r = 0; r < KVAIForceDesc::kRoleCount; ++r)
        if (RoleScore(brigade, r) > 0.0f && preferred.GetRole(r) > best) {
            role = r;
            best = preferred.GetRole(r);
        }
    return role;
}

KVAINeeds::Candidates::const_iterator KVAINeeds::FindBestCandidateForRole(const Candidates& candidates,
                                                                          int32_t role) {
    auto  found = candidates.end();
    float best = 0.0f;
    for (auto it = candidates.begin(); it != candidates.end(); ++it)
        if (const float score = RoleScore(**it, role); score > best) {
            best = score;
            found = it;
        }
    return found;
}

std::pair<int32_t, KVAINeeds::Candidates::const_iterator> KVAINeeds::PickBrigade(const Candidates& candidates,
                                                                                   bool allowNone) const {
    if (candidates.empty())
        RV3_THROW(RV3Exception, "Cannot add brigade from list to reinforcement. List is empty.", "KVAIForceDesc");
    const int32_t role = MostNeededRole();
    if (role == 0 && !allowNone) return {0, candidates.end()};
    if (const auto pos = FindBestCandidateForRole(candidates, role); pos != candidates.end()) return {role, pos};
    // No candidate scores the needed role, so the first one of any preferred use stands in, filed
    // under the needed role rather than its own. With allowNone the first candidate is taken
    // whatever it can do.
    for (auto it = candidates.begin(); it != candidates.end(); ++it)
        if (allowNone || BestRoleFor(**it) != 0) return {role, it};
    return {0, candidates.end()};
}
