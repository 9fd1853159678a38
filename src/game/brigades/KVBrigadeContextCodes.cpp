/*
 * Works out which orders a brigade can take and, for a refused one, the error code that says why.
 * UpdateContextOrderCodes reads type, captive state, morale, unit count, rout and ground once,
 * then fills an entry of m_commandAvailability per order, with 0 for allowed. The entries are a
 * snapshot, so a change in those inputs shows after the next call. GetBoardingError answers for a
 * given list of brigades from the live state and does not use the table.
 */
#include <initializer_list>

#include "game/brigades/KVBrigade.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/nav/KVPathRegion.h"
#include "game/units/KVMobileObject.h"

namespace {

using Error = KVEntityCommandType::KVCommandError;
using Subclass = KVBrigadeType::Subclass;
using Captive = KVBrigade::BrigadeCaptiveState;
using Codes = KVContextOrderCodes;

// The first code of the list that is not 0; 0 when all are.
int32_t FirstOf(std::initializer_list<int32_t> codes) {
    // The order of the list is the order of priority: {0, kErrNotonshore, kErrRouted, 0} gives
    // kErrNotonshore, and the rout stays unreported until the brigade is ashore.
    for (int32_t code : codes)
        if (code != 0) return code;
    return 0;
}

int32_t Unless(bool allowed, int32_t code) { return allowed ? 0 : code; }

// A carrier stands in its own region; a city or building holds its brigades in its own, so that a
// general inside a city is on the land the city stands on.
const KVPathRegion* RegionOf(const KVCmdObject& object) {
    if (const auto* mobile = dynamic_cast<const KVMobileObject*>(&object)) return mobile->GetPathRegion();
    return object.GetHeldRegion();
}

}  // namespace

// Each entry lists the type's own limits first and passing states after them, so a brigade that
// could never take an order is told so before it hears of rout or missing units.
void KVBrigade::UpdateContextOrderCodes() {
    // Stands in for a missing type, so the flags below can be read without a null check; attack
    // values fall to 0 in that case.
    static const KVBrigadeType::Definition kNoDefinition;
    const KVBrigadeType::Definition& type = m_brigadeType ? m_brigadeType->GetDefinition() : kNoDefinition;
    const float melee = m_brigadeType ? m_brigadeType->GetMeleeAttack() : 0.0f;
    const float missile = m_brigadeType ? m_brigadeType->GetRangedAttack() : 0.0f;
    const bool slave = m_captiveState == Captive::Slave;
    const bool water = type.waterunit;
    const bool fight = melee > 0.0f || missile > 0.0f;
    const auto is = [this](Subclass subclass) { return IsOfSubclass(subclass); };

    // Types that do not use morale pass whatever the value holds. The negated test also counts a
    // morale that is not a number as none.
    const int32_t M = type.usemorale && !(m_condition.morale > 0.0f) ? Error::kErrNomorale : 0;
    const int32_t U = m_unitCount == 0 ? Error::kErrNounits : 0;
    const int32_t R = IsRoutingOrSurrendered() ? Error::kErrRouted : 0;
    const KVPathRegion* ground = RegionOf(*GetOutermostContainer());
    // Water units are exempt from the shore test. For the others an unknown region counts as not
    // on land.
    const int32_t S = water || (ground && (ground->GetFlags() & KVPathRegion::kLand)) ? 0 : Error::kErrNotonshore;
    constexpr int32_t kNo = Error::kErrNotsupported;

    Codes& c = m_commandAvailability;
    c[Codes::landMove] = FirstOf({water ? kNo : 0, S, R, U});
    // No shore test here. A bound brigade is reported ahead of rout and missing units.
    c[Codes::waterMove] = FirstOf({Unless(water, kNo), HasBoundBrigade() ? Error::kErrExitbusy : 0, R, U});
    c[Codes::attackFighting] = FirstOf({Unless(melee > 0.0f && !slave, kNo), S, R, U, M});
    // Differs from attackFighting in leaving out morale: a melee brigade at morale 0 with nothing
    // else against it gets kErrNomorale there and 0 here.
    c[Codes::attackBeaten] = FirstOf({Unless(melee > 0.0f && !slave, kNo), S, R, U});
    c[Codes::rangedAttack] = FirstOf({Unless(missile > 0.0f, kNo), S, R, U});
    c[Codes::siegeSettlement] = FirstOf(
        {Unless(fight && !slave && !is(Subclass::General) && !is(Subclass::Trireme) && !is(Subclass::Catapult) && !water, kNo),
         S, R, U});
    // Rout is left out on purpose of the list: a routing catapult with units on land still gets 0.
    c[Codes::bombardSettlement] = FirstOf({Unless(is(Subclass::Catapult), kNo), S, U});
    c[Codes::captureTarget] = FirstOf({Unless(fight && !slave && !is(Subclass::Trireme) && !is(Subclass::Catapult), kNo), S, R, U});
    c[Codes::buildWork] = FirstOf({Unless(is(Subclass::None) || is(Subclass::Worker) || slave, kNo), S, R, U});
    c[Codes::enterMine] = FirstOf({Unless(slave || is(Subclass::Worker), kNo), R, U});
    c[Codes::generalOnly] = FirstOf({Unless(is(Subclass::General) || ContainsGeneral(), Error::kErrOnlygenerals), S, R, U});
    // Tests the captive state alone, so a routed or empty slave brigade still gets 0.
    c[Codes::slaveOnly] = Unless(slave, kNo);
    c[Codes::slaveMerge] = FirstOf({Unless(slave, kNo), m_unitCount >= 40 ? Error::kErrSlavesfull : 0, S, R, U});
    c[Codes::takeLeader] = FirstOf(
        {Unless(fight && !slave && !water && !is(Subclass::Trireme) && !is(Subclass::Catapult) && !is(Subclass::General), kNo),
         S, R, U});
    c[Codes::attachLeader] = FirstOf({Unless(is(Subclass::General), kNo), S, R, U});
    c[Codes::boardShip] = FirstOf({water ? kNo : 0, S, R, U});
    c[Codes::executeCaptives] = FirstOf({Unless(fight && !slave && !is(Subclass::Trireme) && !is(Subclass::Catapult), kNo), S, R, U});
    c[Codes::supplyRange] = FirstOf({Unless(type.consumesupplies, kNo), S, R, U});
    c[Codes::pickupCargo] = FirstOf({Unless(type.carrycargo, Error::kErrCantcarrycargo), S, R, U});
    // The cargo test comes last, so kErrNocargo appears when nothing else stands in the way.
    // Supplies and ore are added up, and either one is enough.
    c[Codes::dropCargo] = FirstOf({Unless(type.carrycargo || is(Subclass::Sheep), Error::kErrCantdropsupply), S, R, U,
                                   Unless(GetCargo(kCargoSupplies) + GetCargo(kCargoOre) > 0.0f, Error::kErrNocargo)});
    c[Codes::settleMigrants] = FirstOf({Unless(is(Subclass::Migrant), kNo), S, R});
    c[Codes::changeHome] = FirstOf({Unless(type.canchangehome, Error::kErrCantchangehome), R});
}

// Returns the first reason why the listed brigades cannot come aboard together, or kErrNone. One
// unfit brigade refuses the whole list.
int32_t KVBrigade::GetBoardingError(const std::list<Ref>& brigades) {
    if (!m_brigadeType || !m_brigadeType->CarriesTroops()) return Error::kErrNotsupported;
    if (m_unitCount == 0) return Error::kErrNounits;
    // The binding is read (and dropped when it has ended) once: the listed brigade that is the one
    // leaving or heading here may still come aboard.
    const KVBrigade* bound = HasBoundBrigade() ? m_orders.boundBrigade.Get() : nullptr;
    if (bound) {
        if (brigades.size() > 1) return Error::kErrExitbusy;
        if (brigades.size() == 1 && brigades.front().Get() != bound) return Error::kErrExitbusy;
    }
    uint32_t newcomers = 0;
    for (const Ref& entry : brigades) {
        const auto* brigade = dynamic_cast<const KVBrigade*>(entry.Get());
        // Empty references, other objects, dummies, generals and escorts are passed over: they
        // take no room and cause no refusal.
        if (!brigade || brigade->IsDummy() || brigade->IsOfSubclass(Subclass::General) ||
            brigade->IsOfSubclass(Subclass::Escort))
            continue;
        const KVBrigadeType* type = brigade->GetBrigadeType();
        if ((type && type->CarriesTroops()) || brigade == this || brigade->IsRoutingOrSurrendered())
            return Error::kErrNotsupported;
        // The bound brigade already on its way here is not counted as a newcomer.
        if (brigade == bound && brigade->IsHeadingTo(GetID())) continue;
        const bool aboard = brigade->GetContainer().Get() == this;
        if (!aboard && ++newcomers > 1) return Error::kErrShipfull;
    }
    // At most one newcomer gets this far. One newcomer with one brigade counted aboard makes 2 and
    // is refused; no newcomer with one aboard makes 1 and passes.
    return newcomers + CountContainedBrigades(false) >= 2 ? Error::kErrShipfull : Error::kErrNone;
}
