// The city's per-tick update and its rebellion.

#include <algorithm>

#include "game/cities/KVCity.h"
#include "game/cities/KVEntityBuilding.h"
#include "game/cities/KVEntityBuildingType.h"
#include "game/cities/KVEntityTurret.h"
#include "game/factions/KVEntityFaction.h"
#include "game/units/KVUnitAction.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldClock.h"
#include "game/world/KVWorldFactions.h"
#include "game/world/KVWorldMessages.h"
#include "game/world/KVWorldRules.h"
#include "game/world/KVWorldEvents.h"
#include "game/world/KVWorldGround.h"
#include "rv3/core/RV3Vector3D.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

using Status = KVEntityFaction::FactionRelation::Status;

constexpr int32_t  kRebellionBuff   = 26;
constexpr int32_t  kTruceBuff       = 33;
constexpr int32_t  kAIControlBuff   = 37;
// The two ids handed to MakeMessage when the rebelling state flips; the log values below go to
// PostMessage along with them.
constexpr uint32_t kRebellionBegins = 1326;
constexpr uint32_t kRebellionEnds   = 1327;
constexpr int32_t  kLogRebellionBegins         = 5;
constexpr int32_t  kLogRebellionEnds       = 3;
// How high over the ground at its centre the city's buff icons stand.
constexpr float    kCityIconHeight = 4.0f;
// The city's two sound loops, wall work and fire, and the layer flags of a city's sounds.
constexpr int32_t  kCityLoopWallWork = 49;
constexpr int32_t  kCityLoopFire = 50;
constexpr uint32_t kCityLoopLayers   = 0x800;

}  // namespace

// Order matters in this tick. The wall level is set before the turret loop, because that call
// creates, removes and raises the turrets the loop then runs. The siege balance is recomputed only
// once its own scheduled day has passed, not on each tick.
void KVCity::Think() {
    KVWorldContext* world = GetWorld();
    const float     dt    = GetFrameAge();
    UpdateBuffs(GetAge() * 1000.0f);
    UpdateSupply(dt);
    UpdateSiege(dt, m_lastVolleyTime);
    UpdateRebellion(dt);
    UpdateBurning(dt);
    UpdateRecruits(dt);
    DistributeResidents();
    // False means this is not a load, so turrets move towards their tower height by the frame age
    // instead of jumping there.
    SetWallLevel(false);
    if (world && m_nextSiegeCheck < world->Clock().GetGameDay()) UpdateSiegeBalance();
    // Towers the player has found show their turrets.
    for (const TurretRef& ref : m_turrets) {
        KVEntityTurret* turret = ref.Get();
        if (!turret) continue;
        // Overrides the shown flag that the wall update has just set to true, so this line must
        // stay after SetWallLevel.
        turret->shown = IsDiscovered();
        turret->Think(dt);
        // Remembers the last day on which a turret had a target; IsUnderAttack measures from it.
        if (turret->GetTarget() && world) m_lastTurretTargetTime = world->Clock().GetGameDay();
    }
    // Trade nodes think as buildings of the game's own list.
    for (const BuildingRef& ref : m_buildings) {
        KVEntityBuilding* part = ref.Get();
        if (!part) continue;
        const KVEntityBuildingType* type = part->GetBuildingType();
        if (type && type->GetTradeNode() != KVEntityBuildingType::TradeNode::None) continue;
        part->Think();
        part->StampTime();
    }
    if (world) {
        const int32_t player = world->Factions().GetPlayerFactionIndex();
        const int32_t own    = GetFactionIndex();
        // Both indices are tested for below zero before they are cast to unsigned, and both
        // factions must exist before their relation is read.
        const bool    truce  = player >= 0 && own >= 0 && world->Factions().GetFaction(player) && world->Factions().GetFaction(own) &&
                           world->Factions().GetFactionRelation(static_cast<uint32_t>(player), static_cast<uint32_t>(own))
                                   .status == Status::Truce;
        if (truce) AddBuff(kTruceBuff, 1.0f, -1.0f);
        else RemoveBuff(kTruceBuff);
    }
    if (GetFlags() & kFlagAIControl) AddBuff(kAIControlBuff, 1.0f, -1.0f);
    else RemoveBuff(kAIControlBuff);
    if (world) {
        const float ground = world->Ground().GetTerrainHeight(m_position.x, m_position.y);
        // Map x goes into the third component and map y into the first, with the height between
        // them. The wall matrices use the same swap.
        UpdateBuffIcons(RV3Vector3D(m_position.y, ground + kCityIconHeight, m_position.x));
    }
    // A loop is heard while the city is within hearing and its condition holds; the sound follows
    // the loop's level from then on.
    if (const KVUnitSoundNames* sounds = KVUnitSoundNames::Installed())
        for (const int32_t loop : {kCityLoopWallWork, kCityLoopFire})
            if (GetSoundAmount(loop) > 0.0f) sounds->PlayFlaggedObjectSound(loop, *this, 1.0f, kCityLoopLayers);
    KVCmdObject::Think();
}

// Unrest grows by the missing share of the garrison times the days passed, and the city changes
// hands when it reaches m_rebelThreshold. With 30 of 40 required men the share is 0.25, so two
// days add 0.5.
void KVCity::UpdateRebellion(float days) {
    KVWorldContext* world = GetWorld();
    if (!world) return;
    const int32_t native = GetOwnFactionIndex();
    const int32_t captor = GetCaptorFaction();
    const float   rebelDays = world->Rules().GetTuning().cityRebelDays;
    bool          rebelling = false;
    // These are the same exemptions as in GetRequiredGarrison. Unrest is wiped at once here
    // instead of healing, and rebelling stays false, so a rebellion in progress is closed by the
    // code at the end.
    if (captor == -1 || captor == 0 || GetDontRebel() || IsHeldByAlly()) {
        m_unrest = 0.0f;
    } else {
        const uint32_t required = GetRequiredGarrison();
        // A garrison without supplies counts as no garrison at all, whatever its size.
        const uint32_t garrison = GetSupplies() > kOutOfSupply ? m_garrison : 0;
        // A requirement of zero is met by any garrison, so the division in the other branch has a
        // divisor of at least one.
        if (garrison >= required) {
            m_unrest = std::max(0.0f, m_unrest - days / world->Rules().GetTuning().cityRebelHealDays);
        } else {
            const float fill = std::max(1.0f - static_cast<float>(garrison) / static_cast<float>(required), 0.0f);
            // Capped at the threshold, so the stored unrest does not overshoot it on a long tick.
            m_unrest = std::min(m_unrest + fill * days, m_rebelThreshold);
            rebelling = true;
            if (m_unrest >= m_rebelThreshold) {
                // The city goes to an ally of its native faction if one is found, otherwise to the
                // native faction itself. The exception is a player's native faction before the
                // Game phase, where faction 0 takes it.
                int32_t owner = native;
                int32_t ally  = -1;
                if (world->Factions().FindAllyOf(native, &ally))
                    owner = ally;
                else if (world->Factions().IsPlayerFaction(native) && world->Rules().GetGamePhase() < KVWorldRules::GamePhase::Game)
                    owner = 0;
                Capture(owner, kCaptureRebellion);
                m_unrest = 0.0f;
                SetRebelling(false);
                RemoveBuff(kRebellionBuff);
                // Leaves early because the local flag is still true; going on would mark the city
                // as rebelling again and put the buff back.
                return;
            }
            if (world->Factions().IsPlayerFaction(GetFactionIndex()))
                if (KVWorldEvents* events = world->Messages().GetWorldEvents()) events->UnitAttacked(*this);
        }
    }
    // Compares with the stored flag, so it must run before SetRebelling below. A message is thus
    // posted on a change only, and only for a city a player faction holds.
    if (rebelling != GetRebelling() && world->Factions().IsPlayerFaction(GetFactionIndex())) {
        std::unique_ptr<RV3XMLTree> message = MakeMessage(rebelling ? kRebellionBegins : kRebellionEnds);
        FillElement(*message, L"city", GetDisplayName());
        FillGotoAnchor(*message);
        PostMessage(std::move(message), rebelling ? kLogRebellionBegins : kLogRebellionEnds);
    }
    SetRebelling(rebelling);
    // The buff's strength is unrest as a share of cityRebelDays, so 1 of 4 days gives 0.25. A
    // tuning of zero gives strength 0 instead of a division by zero.
    if (rebelling)
        AddBuff(kRebellionBuff, rebelDays > 0.0f ? m_unrest / rebelDays : 0.0f, -1.0f);
    else
        RemoveBuff(kRebellionBuff);
}
