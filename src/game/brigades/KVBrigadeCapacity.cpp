/*
 * Derives a brigade's working numbers from three sources: the constants of its type, its own state
 * such as captivity and unit count, and the brigades it contains or leads. Contents are reached
 * through ForEachContainedBrigade and followers through GetFollower(0) in bounded walks. Several
 * results build on GetMaxUnits, which recurses into contents, so a change there also moves the
 * recruit rate, the casualty factor and the choice of message text. UpdateSpeeds,
 * UpdateGroupSpeeds and UpdateGeneralSkills store their results in the brigade; the other methods
 * compute theirs afresh on request.
 */
#include <algorithm>
#include <string>

#include "game/brigades/KVBrigade.h"
#include "game/units/KVEntityUnit.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"

namespace {

using Captive = KVBrigade::BrigadeCaptiveState;
using Subclass = KVBrigadeType::Subclass;

// "healingbuff" in the buff-type key table.
constexpr int32_t kHealingBuff = 13;
// Containers nest a few deep; a longer chain is taken as a loop and ends there.
constexpr int kMaxContainerDepth = 64;

// A brigade without a type reads every constant as 0, so callers must treat 0 as "not set" before
// dividing by it.
float Constant(const KVBrigade& brigade, KVBrigadeType::Constant which) {
    const KVBrigadeType* type = brigade.GetBrigadeType();
    return type ? type->GetConstant(which) : 0.0f;
}

bool IsSubclass(const KVBrigade& brigade, Subclass subclass) {
    return brigade.GetBrigadeType() && brigade.GetBrigadeType()->GetSubclass() == subclass;
}

const char* TypeName(const KVBrigade& brigade) {
    return brigade.GetBrigadeType() ? brigade.GetBrigadeType()->GetTypeName().c_str() : "";
}

// Either attack constant of its type above 0.
bool HasAttackConstant(const KVBrigade& brigade) {
    return Constant(brigade, KVBrigadeType::kMeleeDamagePerDay) > 0.0f ||
           Constant(brigade, KVBrigadeType::kMissileDamagePerThrow) > 0.0f;
}

// The live brigades among the object's contents.
template <class Visit>
void ForEachContainedBrigade(const KVCmdObject& object, Visit visit) {
    for (const KVCmdObject::Ref& entry : object.GetContents()) {
        KVCmdObject* contained = entry.Get();
        if (contained && contained->IsKindOf(KVWorldObject::kTypeBrigade))
            if (auto* brigade = dynamic_cast<KVBrigade*>(contained)) visit(*brigade);
    }
}

// Returns the object itself when nothing contains it, so callers need no separate case for a
// brigade standing in the open.
const KVCmdObject& OutermostContainer(const KVCmdObject& object) {
    const KVCmdObject* top = &object;
    for (int depth = 0; depth < kMaxContainerDepth; ++depth) {
        const KVCmdObject* container = top->GetContainer().Get();
        if (!container) break;
        top = container;
    }
    return *top;
}

}  // namespace

bool KVBrigade::IsRoutingOrSurrendered() const {
    return m_captiveState == Captive::Routing || m_captiveState == Captive::Surrendered;
}

void KVBrigade::UpdateSpeeds() {
    const bool cavalry = m_brigadeType && m_brigadeType->GetMoveStyle() == KVBrigadeType::kMoveStyleCavalry;
    // Tested before the constants are read, so a routing brigade on foot gets its fixed speeds
    // even when its type has none. Cavalry keeps its type's speeds while routing.
    if (IsRoutingOrSurrendered() && !cavalry) {
        m_walkSpeed = 6.0f;
        m_runSpeed = 12.0f;
        return;
    }
    const float walk = Constant(*this, KVBrigadeType::kWalkSpeed), run = Constant(*this, KVBrigadeType::kRunSpeed);
    // Written as a negated comparison so that NaN is refused along with zero and negative speeds.
    // A brigade without a type also ends here, as its constants read 0.
    if (!(walk > 0.0f) || !(run > 0.0f))
        RV3_THROW(RV3Exception, FormatString("Brigade's walk and run speed cannot be zero. (%s)", TypeName(*this)),
                  "KVBrigade");
    m_walkSpeed = walk;
    m_runSpeed = run;
}

void KVBrigade::UpdateGroupSpeeds() {
    // The slowest follower sets the pace: walks of 8, 5 and 7 give 5. The starting 100 is also the
    // ceiling, and it remains when there is no follower other than dummies.
    float walk = 100.0f, run = 100.0f;
    int   walked = 0;
    for (KVBrigade* follower = GetFollower(0); follower && walked < kMaxGroupWalk;
         follower = follower->GetFollower(0), ++walked) {
        if (follower->IsDummy()) continue;
        // Refreshes the follower first, so the minimum is not taken from stale speeds. This can
        // throw for a follower whose type lacks speeds.
        follower->UpdateSpeeds();
        walk = std::min(walk, follower->m_walkSpeed);
        run = std::min(run, follower->m_runSpeed);
    }
    m_walkSpeed = walk;
    m_runSpeed = run;
}

uint32_t KVBrigade::GetMaxUnits() const {
    // Slaves and rebels have a fixed ceiling, whatever their type, reinforcements or contents.
    if (m_captiveState == Captive::Slave || m_captiveState == Captive::Rebel) return 40;
    // Summed in 64 bits and clamped at the end, so a negative total becomes 0 instead of wrapping
    // to a huge unsigned count. A base of 80 with 2 reinforcements of 20 gives 120.
    int64_t units = 0;
    if (m_brigadeType)
        units = int64_t{m_brigadeType->GetBaseUnitCount()} +
                int64_t{m_supply.numreinforcements} * m_brigadeType->GetDefinition().reinforcesize;
    // A type that carries troops does not count its passengers as its own men; any other brigade
    // adds the ceilings of its contents, recursively.
    if (!(m_brigadeType && m_brigadeType->CarriesTroops()))
        ForEachContainedBrigade(*this, [&units](const KVBrigade& carried) { units += carried.GetMaxUnits(); });
    return static_cast<uint32_t>(std::clamp<int64_t>(units, 0, UINT32_MAX));
}

float KVBrigade::GetRecruitRate() const {
    if (!m_home.IsValid()) return 0.0f;
    const float days = Constant(*this, KVBrigadeType::kRecruitDays);
    // A type without recruit days recruits nothing rather than dividing by them.
    if (!(days > 0.0f)) return 0.0f;
    const float perMan = Constant(*this, KVBrigadeType::kRecruitsPerMan);
    // The rate follows the ceiling, not the men present. One recruit per man, 120 units and 30
    // days give 4.
    const float rate = (perMan > 0.0f ? perMan : 1.0f) * static_cast<float>(GetMaxUnits()) / days;
    // Comes before the route test, so a brigade under this buff recruits at the full rate even
    // with no route home.
    if (OutermostContainer(*this).HasBuff(kHealingBuff)) return rate;
    if (m_homeRoute.empty()) return 0.0f;
    const float length = m_homeRouteLength > 0.0f ? m_homeRouteLength : 0.0f;
    // Distance thins the flow: a rate of 4 stays 4 at length 0, drops to 2 at length 100 and to 1
    // at 300.
    return rate / (1.0f + length / 100.0f);
}

void KVBrigade::UpdateGeneralSkills() {
    // Cleared first, so the skills of a general who has left do not linger. Each skill then takes
    // the best single general, not a sum: initiatives 3 and 5 give 5.
    m_condition.groupSkills.fill(0);
    ForEachContainedBrigade(*this, [this](const KVBrigade& carried) {
        if (!IsSubclass(carried, Subclass::General)) return;
        const std::array<int32_t, kSkillCount> own = {carried.m_condition.initiative, carried.m_condition.logistics, carried.m_condition.heroics,
                                                      carried.m_condition.engineering};
        for (std::size_t i = 0; i < own.size(); ++i) m_condition.groupSkills[i] = std::max(m_condition.groupSkills[i], own[i]);
    });
}

int32_t KVBrigade::CountFightingUnits() const {
    int32_t count = 0;
    // The subclass test must stay first: it is false without a type, which protects the
    // dereference after it.
    const bool fighter = IsSubclass(*this, Subclass::None) && !m_brigadeType->IsWaterUnit() &&
                         m_captiveState != Captive::Slave && HasAttackConstant(*this);
    if (fighter) {
        int32_t generals = 0;
        ForEachContainedBrigade(*this, [&generals](const KVBrigade& carried) {
            if (IsSubclass(carried, Subclass::General)) ++generals;
        });
        // Each contained general takes one off the count, so 80 units with 2 generals give 78,
        // never below 0.
        count = std::max(0, static_cast<int32_t>(GetUnitCount()) - generals);
    }
    // Contents count even when this brigade itself does not fight, as with troops aboard a water
    // unit.
    ForEachContainedBrigade(*this, [&count](const KVBrigade& carried) { count += carried.CountFightingUnits(); });
    return count;
}

float KVBrigade::GetContainedFighterStrength() const {
    float strength = 0.0f;
    bool found = false;
    ForEachContainedBrigade(*this, [&](const KVBrigade& carried) {
        // The visit cannot be stopped early, so the flag makes later brigades pass without effect;
        // only the first fighter found counts.
        if (found || IsSubclass(carried, Subclass::General) || !HasAttackConstant(carried) ||
            carried.m_captiveState == Captive::Slave)
            return;
        found = true;
        // With 80 hit points, 100 melee and 20 missile damage each term is 1, so 50 units give
        // 150.
        strength = (Constant(carried, KVBrigadeType::kHitPoints) / 80.0f +
                    Constant(carried, KVBrigadeType::kMeleeDamagePerDay) / 100.0f +
                    Constant(carried, KVBrigadeType::kMissileDamagePerThrow) / 20.0f) *
                   static_cast<float>(carried.GetUnitCount());
    });
    return strength;
}

float KVBrigade::GetSupplyRatio(KVCmdObject* other) {
    auto* brigade = other && other->IsKindOf(kTypeBrigade) ? dynamic_cast<KVBrigade*>(other) : nullptr;
    if (!brigade)
        RV3_THROW(RV3Exception,
                  FormatWString(L"Can't calculate supply ratio for object. Brigades can only share with other "
                                L"brigades. (ID: %d, Type: %d)",
                                other ? static_cast<int>(other->GetID()) : 0,
                                other ? static_cast<int>(other->GetObjectType()) : 0),
                  "KVBrigade");
    const float theirs = brigade->GetSupplyCapacity();
    if (!(theirs > 0.0f))
        RV3_THROW(RV3Exception,
                  FormatString("Error calc supply ratio. Brigade capacity cannot be zero. (ID: %d, Num Units: %d, "
                               "Type: %s)",
                               static_cast<int>(brigade->GetID()), static_cast<int>(brigade->GetUnitCount()),
                               TypeName(*brigade)),
                  "KVBrigade");
    return GetSupplyCapacity() / theirs;
}

float KVBrigade::GetTotalHitpoints() const {
    // Without cached units there is no health to add up, so every man counts at his type's full
    // hit points.
    if (!AreUnitsCached()) return Constant(*this, KVBrigadeType::kHitPoints) * static_cast<float>(GetUnitCount());
    float total = 0.0f;
    for (const UnitEntry& entry : m_units)
        if (const KVEntityUnit* unit = entry.unit.Get(); unit && unit->health > 0.0f) total += unit->health;
    return total;
}

float KVBrigade::GetCasualtyMoraleFactor() const {
    const uint32_t most = GetMaxUnits();
    if (most == 0) return 0.0f;
    const float n = static_cast<float>(most);
    const float share = static_cast<float>(GetUnitCount()) / n;
    // The factor is per man and grows as the ranks thin. With a ceiling of 100, 70 men give 0.025,
    // 40 give 0.035 and 10 give 0.05.
    if (share >= 0.6f) return 2.5f / n;
    if (share >= 0.3f) return 3.5f / n;
    return 5.0f / n;
}

float KVBrigade::GetLowUnitFraction() const {
    if (!AreUnitsCached() || m_units.empty()) return 0.0f;
    uint32_t low = 0;
    for (const UnitEntry& entry : m_units)
        if (KVEntityUnit* unit = entry.unit.Get(); unit && unit->GetConditionValue(1) < 0.075f) ++low;
    // Entries whose unit is gone are never low but still count in the divisor: 10 low among 40
    // entries give 0.25.
    return static_cast<float>(low) / static_cast<float>(m_units.size());
}

float KVBrigade::GetThreatFromTable(bool withFollowers, const float* table) const {
    // A routing or surrendered leader returns 0 for the whole group, followers included.
    if (!table || IsRoutingOrSurrendered()) return 0.0f;
    // A dummy has no men of its own, but it heads the group its followers make up.
    const std::size_t threatClass = m_brigadeType && !m_dummy
                                        ? static_cast<std::size_t>(m_brigadeType->GetDefinition().threatclass)
                                        : kThreatClassCount;
    float threat = KVBrigadeFactRow::OwnThreat(table, threatClass, kThreatClassCount, GetUnitCount(), GetMorale());
    if (!withFollowers) return threat;
    int walked = 0;
    for (const KVBrigade* follower = GetFollower(0); follower && walked < kMaxGroupWalk;
         follower = follower->GetFollower(0), ++walked)
        threat += follower->GetThreatFromTable(false, table);
    return threat;
}

bool KVBrigade::UsesAlternateMessageText() const {
    using Subclass = KVBrigadeType::Subclass;
    using Captive = BrigadeCaptiveState;
    const Subclass subclass = m_brigadeType ? m_brigadeType->GetSubclass() : Subclass::None;
    if (subclass == Subclass::General || subclass == Subclass::Escort) return false;
    if (GetMaxUnits() == 1) return false;
    const int32_t typeName = m_brigadeType ? ArticleText(m_brigadeType->GetBuildValues().article, 2) : 0;
    // A name of its own outranks the captivity tests below. Without a type, any nonzero name
    // counts as one.
    if (m_name != typeName) return true;
    if (m_captiveState == Captive::Slave || m_captiveState == Captive::Rebel) return true;
    if (subclass == Subclass::Migrant || subclass == Subclass::Sheep) return true;
    // Must precede the captor test, or a routing brigade held by a captor would answer true.
    if (m_captiveState == Captive::Routing || m_captiveState == Captive::Surrendered) return false;
    return GetCaptorFaction() >= 0;
}
