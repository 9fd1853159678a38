// Flanking: the enemy units striking the brigade's units are sorted into sixteen direction sectors
// around its centre; each struck sector presses on the sectors across from it, and a struck sector
// under enough pressure from the far side is flanked.
#include <cmath>

#include "game/brigades/KVBrigade.h"
#include "game/units/KVEntityUnit.h"
#include "game/world/KVPlayEventWatcher.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldClock.h"
#include "game/world/KVWorldFactions.h"
#include "game/world/KVWorldMessages.h"

namespace {

// The limit is inclusive, so an attacker at exactly 1.5 still counts.
constexpr float   kFlankStrikeReach     = 1.5f;
constexpr int32_t kFlankUnitModeRouting = 2;
// A struck sector whose pressure reaches this is flanked: two attackers straight across give 5
// each other, one across and one seven sectors away 8.
constexpr int32_t kFlankedPressure = 8;
constexpr float   kFlankedPenalty  = 0.25f;
constexpr float   kFlankPi              = 3.14159265358979f;

// The angle is rounded to the nearest sector, so each sector is centred on its direction: straight
// towards negative x is sector 0, straight towards positive x is sector 8. The quotient runs from
// 0 to 16, and the modulo folds 16 back onto 0.
int32_t FlankSector(const RV3Vector& from, const RV3Vector& to) {
    const float angle = std::atan2(to.y - from.y, to.x - from.x) + kFlankPi;
    const auto k = static_cast<int32_t>(std::lround(angle / (kFlankPi / 8.0f)));
    return ((k % KVBrigade::kFlankSectorCount) + KVBrigade::kFlankSectorCount) % KVBrigade::kFlankSectorCount;
}

}  // namespace

void KVBrigade::UpdateFlanking() {
    KVWorldContext* world = GetWorld();
    // Cleared ahead of the early returns, so a brigade that cannot be flanked now keeps no ring,
    // attackers or penalty from an earlier call.
    m_flankRing.fill(0);
    m_flankSectors.fill(false);
    m_flankAttackers.clear();
    m_flankPenalty = 0.0f;
    m_flankDay = world ? world->Clock().GetGameDay() : 0.0f;

    if (!AreUnitsCached() || GetContainer().IsValid()) return;
    if (m_captiveState == BrigadeCaptiveState::Routing || m_captiveState == BrigadeCaptiveState::Surrendered ||
        m_captiveState == BrigadeCaptiveState::Rebel)
        return;
    if ((GetFlags() & kFlagStayHappy) || !m_brigadeType || !m_brigadeType->GetDefinition().usemorale) return;

    const int32_t player = world ? world->Factions().GetPlayerFactionIndex() : -1;
    bool playerInvolved = false;
    // Wraps in both directions: from sector 0, k - 7 is -7 and lands on sector 9.
    auto press = [this](int32_t sector, int32_t amount) {
        m_flankRing[static_cast<size_t>(((sector % kFlankSectorCount) + kFlankSectorCount) % kFlankSectorCount)] += amount;
    };
    for (const UnitEntry& entry : m_units) {
        const KVEntityUnit* unit = entry.unit.Get();
        if (!unit) continue;
        // Being listed as an attacker is not enough: it must still target this very unit, within
        // reach, alive and not routing.
        for (const UnitRef& ref : unit->combatTarget.attackers) {
            const KVEntityUnit* attacker = ref.Get();
            if (!attacker || attacker->combatTarget.unit.Get() != unit || attacker->combatTarget.distance > kFlankStrikeReach ||
                attacker->mode == kFlankUnitModeRouting || !(attacker->health > 0.0f))
                continue;
            const int32_t k = FlankSector(m_centre, attacker->position);
            m_flankAttackers.push_back(attacker->position);
            if (!playerInvolved) {
                const KVBrigade* side = attacker->brigade.Get();
                playerInvolved = side && side->GetFactionIndex() == player;
            }
            // A sector presses once however many attackers stand in it. Positions and the player's
            // part are taken before this, because they concern every attacker.
            if (m_flankSectors[static_cast<size_t>(k)]) continue;
            m_flankSectors[static_cast<size_t>(k)] = true;
            // Pressure falls only on sectors five to eleven steps away. With attackers in sectors
            // 0, 7 and 8, sector 0 gets 5 from 8 and 3 from 7, which makes 8 and flanks it.
            press(k + 8, 5);
            press(k + 7, 3);
            press(k - 7, 3);
            press(k + 6, 2);
            press(k - 6, 2);
            press(k + 5, 1);
            press(k - 5, 1);
        }
    }
    bool flanked = false;
    // Pressure on a sector nobody strikes does not count.
    for (int32_t k = 0; k < kFlankSectorCount; ++k)
        flanked = flanked || (m_flankSectors[static_cast<size_t>(k)] && m_flankRing[static_cast<size_t>(k)] >= kFlankedPressure);
    if (flanked) m_flankPenalty = kFlankedPenalty;
    if (playerInvolved && m_flankPenalty > 0.0f)
        if (KVPlayEventWatcher* events = world ? world->Messages().GetPlayEventWatcher() : nullptr) events->NotifyFlankingPenaltySubTasks(*this);
}
