// The context wheel's eight offers for the player's selection at the mouse: orders on open ground,
// on a brigade, and on a city or a building of each kind. Each target kind is one table of
// (slot, command definition, error code), each code the first reason of its list.

#include <initializer_list>
#include <list>
#include <string>
#include <vector>

#include "game/brigades/KVBrigade.h"
#include "game/cities/KVCity.h"
#include "game/cities/KVEntityBuilding.h"
#include "game/cities/KVEntityBuildingType.h"
#include "game/cities/KVEntityFarm.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/factions/KVEntityFaction.h"
#include "game/nav/KVPathRegion.h"
#include "game/world/KVEntityBuff.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldClock.h"
#include "game/world/KVWorldFactions.h"
#include "game/world/KVWorldGround.h"
#include "game/world/KVWorldRules.h"
#include "game/world/KVWorldSelection.h"
#include "game/world/KVYearQuarterRamp.h"
#include "rv3/2d/RV3StaticPoly.h"
#include "rv3/app/RV3App.h"

namespace {
namespace wheel {

using Cmd = KVEntityCommandType;
using Codes = KVContextOrderCodes;
using Subclass = KVBrigadeType::Subclass;
using Captive = KVBrigade::BrigadeCaptiveState;
using Status = KVEntityFaction::FactionRelation::Status;

constexpr int32_t kNo = Cmd::kErrNotsupported;
// Fold relies on both marks lying outside the values it is given, which are faction indices and 0
// or 1.
constexpr int32_t kMixed = -1;
constexpr int32_t kNoneSeen = -2;
constexpr uint32_t kFlagDontRebel = KVBrigade::kFlagCityDontRebel;

// Path-region flags the ground orders read.
constexpr uint32_t kLand = 0x01, kWater = 0x02, kClosed = 0x10, kRough = 0x40, kBlocked = 0x80;

int32_t FirstOf(std::initializer_list<int32_t> codes) {
    // Reasons further down the list show once those before them are 0, so moving an entry changes
    // which refusal the player sees.
    for (int32_t code : codes)
        if (code != 0) return code;
    return 0;
}

int32_t If(bool condition, int32_t code) { return condition ? code : 0; }

// What one call knows of the selection and of the object under the mouse.
struct Selection {
    KVWorldContext&               world;
    const Codes&                  codes;
    std::list<KVCmdObject::Ref>   brigades;     // selected brigades, dummies included, in order
    std::vector<KVBrigade*>       brigadeList;  // the same, for the siege row
    bool                          ownTarget = false;
    bool                          truceTarget = false;
    // Sits last in the lists that use it, so combat is reported when no other reason applies.
    int32_t                       lockedCode = 0;
    int32_t                       commonFaction = kNoneSeen;
    int32_t                       commonDontRebel = kNoneSeen;
    bool                          anyWaterUnit = false;
    const RV3StaticPoly*          boundary = nullptr;  // null when not checked

    int32_t operator[](Codes::Entry entry) const { return codes[entry]; }
    // A null boundary accepts each position, which is how debug mode lifts the limit.
    int32_t Bounds(const RV3Vector& at) const {
        return boundary && !boundary->Contains(at) ? Cmd::kErrOutofbounds : 0;
    }
    // Named for the refusal, not the state: NotFriendly refuses a target that is not the player's,
    // Friendly one that is.
    int32_t NotFriendly() const { return ownTarget ? 0 : Cmd::kErrNotfriendly; }
    int32_t Truce() const { return If(truceTarget, Cmd::kErrTruce); }
    int32_t Friendly() const { return If(ownTarget, Cmd::kErrFriendly); }
};

int32_t Fold(int32_t common, int32_t value) {
    // The first value is taken as it is. Factions 3, 3, 5 fold to 3, 3, kMixed, and kMixed then
    // lasts because no later value equals it.
    if (common == kNoneSeen) return value;
    return common == value ? common : kMixed;
}

bool AreInTruce(KVWorldContext& world, int32_t a, int32_t b) {
    // Checked before the casts, so just two different, existing factions are looked up.
    if (a == b || !world.Factions().GetFaction(a) || !world.Factions().GetFaction(b)) return false;
    return world.Factions().GetFactionRelation(static_cast<uint32_t>(a), static_cast<uint32_t>(b)).status == Status::Truce;
}

Selection Summarise(const RV3App* app, KVWorldContext& world, const Codes& codes) {
    Selection s{world, codes, {}, {}};
    KVCmdObject* highlighted = world.Selection().GetFirstHighlighted(KVWorldObject::kTypeAny);
    const int32_t player = world.Factions().GetPlayerFactionIndex();
    if (highlighted) {
        s.ownTarget = highlighted->GetFactionIndex() == player;
        s.truceTarget = AreInTruce(world, player, highlighted->GetFactionIndex());
    }
    for (const KVCmdObject::Ref& entry : world.Selection().GetSelectedObjects()) {
        if (!entry.IsValid() || !entry->IsKindOf(KVWorldObject::kTypeBrigade)) continue;
        auto* brigade = dynamic_cast<KVBrigade*>(entry.Get());
        if (!brigade) continue;
        s.brigades.push_back(entry);
        s.brigadeList.push_back(brigade);
        s.commonFaction = Fold(s.commonFaction, brigade->GetFactionIndex());
        // A brigade without a home casts no vote; if none has one, the value stays kNoneSeen and
        // CityOrders skips that test.
        if (const KVCmdObject::Ref& home = brigade->GetHome(); home.IsValid())
            s.commonDontRebel = Fold(s.commonDontRebel, (home->GetFlags() & kFlagDontRebel) ? 1 : 0);
        s.anyWaterUnit = s.anyWaterUnit || brigade->IsWaterUnit();
        // One brigade held in combat locks the whole selection, unless the highlighted object is
        // among those it is in contact with: turning on its present opponent stays possible.
        if (brigade->HasBuff(KVEntityBuff::kLockedInCombat) &&
            (!highlighted || brigade->GetTargetContacts().count(highlighted->GetID()) == 0))
            s.lockedCode = Cmd::kErrIncombat;
    }
    // A null app counts as debug off, so the boundary then applies.
    if (!(app && app->GetDebug() != 0)) s.boundary = world.Ground().GetBoundary();
    return s;
}

// The slots a target's table fills, and the default slot.
struct Offer {
    int32_t     slot;
    std::string name;
    int32_t     code;
};

void Fill(KVContextWheelSlots& slots, std::initializer_list<Offer> offers) {
    // Slots not named keep what they held, so a table may leave one out on purpose, as CityOrders
    // can with slot 5.
    for (const Offer& offer : offers) {
        slots[static_cast<size_t>(offer.slot)].name = offer.name;
        slots[static_cast<size_t>(offer.slot)].errorCode = offer.code;
    }
}

int32_t RunningKind(const KVCmdObject& object) {
    const KVEntityCommand* running = object.GetRunningCommand();
    // -1 marks that no command is running, so the comparisons with kConstruct and kDestruct fail
    // by themselves.
    return running ? running->GetCommandKind() : -1;
}

void GroundOrders(const Selection& s, const RV3Vector& point, KVContextWheelSlots& slots) {
    // The branches run from hard obstacles to kinds of terrain, and each fills slot 0 alone. Later
    // ones lean on earlier ones: after the first test the region has land or water, and after the
    // kNo test the water code applies.
    const KVPathRegion* region = s.world.Ground().FindPathRegionAt(point);
    const uint32_t f = region ? region->GetFlags() : 0;
    const int32_t locked = s.lockedCode;
    if (!region || !(f & (kLand | kWater)) || (f & kBlocked) || (f & kClosed)) {
        Fill(slots, {{0, "move", Cmd::kErrTerrainblocked}});
    } else if (s.Bounds(point) != 0) {
        Fill(slots, {{0, "move", Cmd::kErrOutofbounds}});
    } else if (s[Codes::waterMove] == kNo) {
        // A selection with no water movement: a region without land is refused before the land
        // code is considered.
        Fill(slots, {{0, "move", FirstOf({If(!(f & kLand), Cmd::kErrTerrainblocked), s[Codes::landMove], locked})}});
    } else if ((f & kLand) && (f & kWater)) {
        Fill(slots, {{0, "movebeach", FirstOf({s[Codes::waterMove], locked})}});
    } else if ((f & kRough) || ((f & kWater) && YearQuarterRamp(s.world.Clock().GetGameDay(), s.world.Rules().GetTuning().daysInYear) > 0.0f)) {
        Fill(slots, {{0, "moveroughwater", FirstOf({s[Codes::waterMove], locked})}});
    } else {
        // Pure land ends up here too: with flags 0x01 and a water code of 0, the second reason
        // gives kErrTerrainblocked.
        Fill(slots, {{0, "move", FirstOf({s[Codes::waterMove], If(!(f & kWater), Cmd::kErrTerrainblocked), locked})}});
    }
}

void BrigadeOrders(const Selection& s, KVBrigade& t, KVContextWheelSlots& slots, int32_t& defaultSlot) {
    // A selected brigade is no target for its own selection; the slots stay as they were and the
    // default stays 0.
    if (t.IsSelected()) return;
    // Lets def be a reference even for a brigade without a type, which then reads default values.
    static const KVBrigadeType::Definition kNoDefinition;
    const KVBrigadeType* type = t.GetBrigadeType();
    const KVBrigadeType::Definition& def = type ? type->GetDefinition() : kNoDefinition;
    const bool capturable = type && type->IsCapturable();
    const Captive state = t.GetCaptiveState();
    const bool sheep = t.IsOfSubclass(Subclass::Sheep), migrant = t.IsOfSubclass(Subclass::Migrant);
    const int32_t bounds = s.Bounds(t.GetPosition());
    const int32_t locked = s.lockedCode;
    const int32_t migrantNo = If(migrant, kNo);

    // Three cases: captives and sheep are executed, fighters that are not routing are attacked
    // under attackFighting, the rest under attackBeaten. Execute has no Friendly reason, so the
    // player's own captives qualify.
    Offer slot0;
    if (state == Captive::Surrendered || state == Captive::Slave || sheep)
        slot0 = {0, "execute", FirstOf({bounds, s.Truce(), s[Codes::executeCaptives], locked})};
    else if (t.IsCombatant() && state != Captive::Routing)
        slot0 = {0, "attack", FirstOf({s.Friendly(), bounds, s.Truce(), migrantNo, s[Codes::attackFighting], locked})};
    else
        slot0 = {0, "attack", FirstOf({s.Friendly(), bounds, s.Truce(), migrantNo, s[Codes::attackBeaten], locked})};

    // The order of the tests matters: a carrier offers boarding whatever its state, and slaves
    // merge whatever their subclass.
    Offer slot2;
    if (def.carrytroops) {
        const KVPathRegion* region = t.GetPathRegion();
        const bool onLand = region && (region->GetFlags() & kLand);
        slot2 = {2, "boardship", FirstOf({s.NotFriendly(), bounds, If(!onLand, Cmd::kErrTerrainblocked), s[Codes::boardShip],
                                          t.GetBoardingError(s.brigades), locked})};
    } else if (state == Captive::Slave) {
        // 39 units still take a merge, 40 do not.
        slot2 = {2, "slavemerge", FirstOf({s.NotFriendly(), bounds, If(t.GetUnitCount() >= 40, Cmd::kErrSlavesfull),
                                           s[Codes::slaveMerge], locked})};
    } else if (t.IsOfSubclass(Subclass::General)) {
        slot2 = {2, "attachleader", FirstOf({s.NotFriendly(), bounds, s[Codes::takeLeader], locked})};
    } else {
        // The order is listed for each remaining kind of brigade, with kNo for those that cannot
        // take a leader, so that the default below can pass over it.
        const bool cannotLead = !t.IsCombatant() || t.IsWaterUnit() || t.IsOfSubclass(Subclass::Catapult);
        slot2 = {2, "attachleader", FirstOf({s.NotFriendly(), bounds, If(cannotLead, kNo), s[Codes::attachLeader], locked})};
    }

    const Offer slot5{5, "pickupcargo", FirstOf({s.NotFriendly(), bounds, If(def.consumesupplies, kNo), s[Codes::pickupCargo], locked})};
    const bool takeable = state == Captive::Slave || state == Captive::Surrendered || capturable;
    // Besides cancel, attackrange is the one order here without the combat lock, so locked
    // brigades can still be told to shoot.
    Fill(slots, {slot0,
                 {7, "attackrange", FirstOf({s.Friendly(), bounds, s.Truce(), s[Codes::rangedAttack]})},
                 slot2,
                 slot5,
                 {4, "capture", FirstOf({s.Friendly(), bounds, s.Truce(), If(!takeable, kNo), s[Codes::captureTarget], locked})},
                 {3, "cancel", 0}});

    // For an own brigade just kNo moves the default on, from slot 2 to 5 to cancel; a passing
    // refusal such as kErrOutofbounds keeps slot 2. For others capture or ranged attack may be
    // preselected, and otherwise slot 0 stays.
    if (s.ownTarget)
        defaultSlot = slot2.code != kNo ? 2 : slot5.code != kNo ? 5 : 3;
    else if (sheep || migrant || state == Captive::Surrendered)
        defaultSlot = 4;
    else if (s[Codes::rangedAttack] != kNo && s[Codes::rangedAttack] != Cmd::kErrNotallgroup)
        defaultSlot = 7;
}

// The siege terms of a city, fort or villa.
struct SiegeTerms {
    int32_t besiegedByOther = 0;  // 1 when another faction besieges it
    int32_t blocked = 0;          // 44 when the line is full
};

SiegeTerms SiegeOf(const Selection& s, KVCmdObject& x) {
    const int32_t player = s.world.Factions().GetPlayerFactionIndex();
    SiegeTerms terms;
    terms.besiegedByOther = x.GetSiegeFactionIndex(player) != player ? 1 : 0;
    // Without a leading siege brigade there is no line to be full, so blocked stays 0.
    KVBrigade* leader = x.FindSiegeBrigade(0);
    terms.blocked = If(leader && !x.CanSiegeRowTake(s.brigadeList, leader), Cmd::kErrInsufficientsiegespace);
    return terms;
}

int32_t PhaseCode(const KVWorldContext& world) {
    return If(world.Rules().GetGamePhase() < KVWorldRules::GamePhase::Rurevuz, Cmd::kErrTutorialbuilding);
}

// Slot 5 of the supply orders: a selection that can neither carry cargo nor use a supply range
// gets nothing there.
bool SupplyRangeOffered(const Selection& s) { return s[Codes::pickupCargo] == Cmd::kErrCantcarrycargo; }

void CityOrders(Selection& s, KVCity& x, KVContextWheelSlots& slots, int32_t& defaultSlot) {
    const SiegeTerms siege = SiegeOf(s, x);
    const int32_t bounds = s.Bounds(x.GetPosition());
    const int32_t locked = s.lockedCode;
    const int32_t besieged = If(siege.besiegedByOther != 0, Cmd::kErrUndersiege);
    const int32_t phase = PhaseCode(s.world);
    const float walls = x.GetWalls();

    // Slot 0 follows from owner, walls and arms. A foreign city without walls is captured; with
    // walls it is bombarded if the selection's code is not kNo, and besieged otherwise. An own
    // city takes settlers when that order applies, or else lets the brigades in.
    if (!s.ownTarget) {
        if (walls <= 0.0f)
            Fill(slots, {{0, "capture", FirstOf({bounds, s.Truce(), s[Codes::captureTarget], locked})}});
        else if (s[Codes::bombardSettlement] != kNo)
            Fill(slots, {{0, "attackrange", FirstOf({bounds, s.Truce(), s[Codes::bombardSettlement], locked})}});
        else
            Fill(slots, {{0, "siege", FirstOf({besieged, bounds, s.Truce(), s[Codes::siegeSettlement], siege.blocked, locked})}});
    } else if (s[Codes::settleMigrants] != kNo) {
        Fill(slots, {{0, "settle", FirstOf({bounds, If(!x.CanTakeSettlers(), Cmd::kErrMigrantsfull),
                                           s[Codes::settleMigrants], locked})}});
    } else {
        // A coastal city can be entered from the water, so a water code of 0 does away with the
        // land code; otherwise the land code decides.
        const int32_t land = s[Codes::waterMove] == 0 && x.IsCoastal() ? 0 : s[Codes::landMove];
        Fill(slots, {{0, "entercity", FirstOf({bounds, x.CanBeEnteredBy(s.brigades), land, locked})}});
    }

    // Slot 5 has three outcomes: cargo, unless the pickup code is kErrCantcarrycargo; then the
    // supply range; and if that is kNo, nothing is written.
    if (!SupplyRangeOffered(s))
        Fill(slots, {{5, "pickupcargo", FirstOf({s.NotFriendly(), bounds, x.CanMoveSupplyRange(), s[Codes::pickupCargo], locked})}});
    else if (s[Codes::supplyRange] != kNo)
        Fill(slots, {{5, "movesupplyrange", FirstOf({If(!s.ownTarget && walls >= 1.0f, Cmd::kErrUnknown), bounds,
                                                     x.CanMoveSupplyRange(), s[Codes::landMove], locked})}});

    // Reduced to 0 or 1 to match the values folded in Summarise; kMixed equals neither, so a
    // divided selection is refused.
    const int32_t dontRebel = (x.GetFlags() & kFlagDontRebel) ? 1 : 0;
    // A new home needs one faction throughout, as kMixed fails the comparison with the city's. The
    // changehome list has neither bounds nor lock, so the order can be given during combat.
    Fill(slots, {
        {7, "changehome", FirstOf({s.NotFriendly(), If(s.commonFaction != x.GetFactionIndex(), Cmd::kErrNotnative),
                                   If(s.commonDontRebel != kNoneSeen && s.commonDontRebel != dontRebel, Cmd::kErrNotally),
                                   If(s.anyWaterUnit && !x.IsCoastal(), kNo), s[Codes::changeHome]})},
        {1, "dropcargocity", FirstOf({s.NotFriendly(), x.CanDropCargo(), s[Codes::dropCargo], locked})},
        {6, "dismantlecitydefenses", FirstOf({s.NotFriendly(), If(x.IsHeldByAlly(), Cmd::kErrWallsally), x.CanDismantleDefences(),
                                              phase, besieged, bounds, s[Codes::buildWork], siege.blocked, locked})},
        {2, "constructcitydefenses", FirstOf({s.NotFriendly(), x.CanConstructDefences(), phase, besieged, bounds,
                                              s[Codes::buildWork], siege.blocked, locked})},
        {3, "cancel", 0},
    });

    // Work in progress is preselected only for an unbesieged city of the player's and a selection
    // with some building order; in other cases slot 0 stays.
    if (s.ownTarget && siege.besiegedByOther == 0 && s[Codes::buildWork] != kNo) {
        const int32_t kind = RunningKind(x);
        if (kind == Cmd::kConstruct) defaultSlot = 2;
        else if (kind == Cmd::kDestruct) defaultSlot = 6;
    }
}

void FarmOrders(const Selection& s, KVEntityFarm& x, KVContextWheelSlots& slots, int32_t& defaultSlot) {
    const int32_t bounds = s.Bounds(x.GetPosition());
    const int32_t locked = s.lockedCode;
    const bool burning = x.GetActiveBurnLevel() > 0.0f;
    Fill(slots, {{0, "capture", FirstOf({s.Friendly(), bounds, s.Truce(), s[Codes::captureTarget], locked})}});
    // Unlike at a city, cargo here needs no ownership: a foreign farm can be drawn on unless there
    // is a truce.
    if (!SupplyRangeOffered(s))
        Fill(slots, {{5, "pickupcargo", FirstOf({bounds, s.Truce(), s[Codes::pickupCargo], s[Codes::landMove], locked})}});
    else if (s[Codes::supplyRange] != kNo)
        Fill(slots, {{5, "movesupplyrange", FirstOf({bounds, s.Truce(), s[Codes::landMove], locked})}});
    Fill(slots, {
        {2, "extinguishcrops", FirstOf({bounds, If(!burning, Cmd::kErrUnknown), s[Codes::buildWork], locked})},
        {6, "burncrops", FirstOf({bounds, s.Truce(), If(!x.CanHarvest(), Cmd::kErrUnknown), s[Codes::buildWork], locked})},
        {3, "cancel", 0},
    });
    // An own burning farm with a buildWork code of 0 gives 2. Otherwise slot 5 is the default for
    // an own farm, or where the capture code is a refusal; a foreign farm that can be captured
    // keeps 0.
    if (burning && s.ownTarget && s[Codes::buildWork] == 0) defaultSlot = 2;
    else if (s.ownTarget || s[Codes::captureTarget] != 0) defaultSlot = 5;
}

const std::string& ConstructName(const KVEntityBuilding& x) {
    // Returned by reference, so the empty name has to outlive the call.
    static const std::string kNone;
    const KVEntityBuildingType* type = x.GetBuildingType();
    return type ? type->GetConstructCommand() : kNone;
}

const std::string& DismantleName(const KVEntityBuilding& x) {
    static const std::string kNone;
    const KVEntityBuildingType* type = x.GetBuildingType();
    return type ? type->GetDismantleCommand() : kNone;
}

// The construct order of forts and villas: the owner's unless nothing stands yet.
int32_t FortifiedConstructCode(const Selection& s, KVEntityBuilding& x, const SiegeTerms& siege, int32_t bounds) {
    // Compared exactly with 0 below: at stage 0 ownership is no obstacle, at 0.2 a foreign fort or
    // villa gives kErrNotfriendly.
    const float stage = x.GetConstructionStage();
    return FirstOf({If(!s.ownTarget && stage != 0.0f, Cmd::kErrNotfriendly), x.CanConstructDefences(),
                    PhaseCode(s.world), If(siege.besiegedByOther != 0, Cmd::kErrUndersiege), bounds,
                    s[Codes::buildWork], siege.blocked, s.lockedCode});
}

void FortOrders(Selection& s, KVEntityBuilding& x, KVContextWheelSlots& slots, int32_t& defaultSlot) {
    const SiegeTerms siege = SiegeOf(s, x);
    const int32_t bounds = s.Bounds(x.GetPosition());
    const int32_t locked = s.lockedCode;
    const int32_t besieged = If(siege.besiegedByOther != 0, Cmd::kErrUndersiege);
    const float stage = x.GetConstructionStage();

    // An own fort is entered; a foreign one is captured while unbuilt, bombarded when the
    // selection can, and besieged otherwise. The stage plays the part that walls play in
    // CityOrders.
    if (s.ownTarget)
        Fill(slots, {{0, "enter", FirstOf({bounds, x.CanBeEnteredBy(s.brigades), s[Codes::landMove], locked})}});
    else if (stage <= 0.0f)
        Fill(slots, {{0, "capture", FirstOf({bounds, s.Truce(), s[Codes::captureTarget], locked})}});
    else if (s[Codes::bombardSettlement] != kNo)
        Fill(slots, {{0, "attackrange", FirstOf({bounds, s.Truce(), s[Codes::bombardSettlement], locked})}});
    else
        Fill(slots, {{0, "siege", FirstOf({If(siege.besiegedByOther != 0, Cmd::kErrUnknown), bounds, s.Truce(),
                                           s[Codes::siegeSettlement], siege.blocked, locked})}});

    if (!SupplyRangeOffered(s))
        Fill(slots, {{5, "pickupcargo", FirstOf({s.NotFriendly(), bounds, s[Codes::pickupCargo], locked})}});
    else if (s[Codes::supplyRange] != kNo)
        Fill(slots, {{5, "movesupplyrange", FirstOf({If(!s.ownTarget && x.GetHitPoints() > 0.0f, Cmd::kErrUnknown),
                                                     s[Codes::landMove], locked})}});

    Fill(slots, {
        {1, "dropcargo", FirstOf({s.NotFriendly(), bounds, s[Codes::dropCargo], locked})},
        {2, ConstructName(x), FortifiedConstructCode(s, x, siege, bounds)},
        {6, DismantleName(x), FirstOf({s.NotFriendly(), x.CanDismantleDefences(), besieged, bounds, s[Codes::buildWork],
                                       siege.blocked, locked})},
        {3, "cancel", 0},
    });

    // The first match wins. An own, idle fort at stage 0.6 defaults to construction, and at 1.0 to
    // entering; a foreign one, once begun, to slot 0 whatever its order there.
    if (stage == 0.0f) defaultSlot = 2;
    else if (!s.ownTarget) defaultSlot = 0;
    else if (siege.besiegedByOther == 0 && RunningKind(x) == Cmd::kConstruct) defaultSlot = 2;
    else if (siege.besiegedByOther == 0 && RunningKind(x) == Cmd::kDestruct) defaultSlot = 6;
    else defaultSlot = stage < 1.0f ? 2 : 0;
}

void VillaOrders(Selection& s, KVEntityBuilding& x, KVContextWheelSlots& slots, int32_t& defaultSlot) {
    const SiegeTerms siege = SiegeOf(s, x);
    const int32_t bounds = s.Bounds(x.GetPosition());
    const float stage = x.GetConstructionStage();
    Fill(slots, {
        {0, "capture", FirstOf({s.Friendly(), bounds, s.Truce(), s[Codes::captureTarget], s.lockedCode})},
        {2, ConstructName(x), FortifiedConstructCode(s, x, siege, bounds)},
        {3, "cancel", 0},
    });
    // Unlike at a fort, a running command plays no part: an own villa gives 2 until stage 1, then
    // 0.
    if (stage == 0.0f) defaultSlot = 2;
    else if (!s.ownTarget) defaultSlot = 0;
    else defaultSlot = stage < 1.0f ? 2 : 0;
}

void MineOrders(const Selection& s, KVEntityBuilding& x, KVContextWheelSlots& slots, int32_t& defaultSlot) {
    const int32_t bounds = s.Bounds(x.GetPosition());
    const int32_t locked = s.lockedCode;
    const float stage = x.GetConstructionStage();
    if (!s.ownTarget)
        Fill(slots, {{0, "capture", FirstOf({bounds, s.Truce(), s[Codes::captureTarget], locked})}});
    else
        Fill(slots, {{7, "enter", FirstOf({bounds, x.CanBeEnteredBy(s.brigades), s[Codes::enterMine], locked})}});
    Fill(slots, {
        {2, "constructmine", FirstOf({If(!s.ownTarget && stage > 1.0f, Cmd::kErrNotfriendly), bounds,
                                      x.CanConstructDefences(), s[Codes::buildWork], locked})},
        {3, "cancel", 0},
    });
    // A mine's stage runs past 1. A foreign mine at 1.0 gives 2 and at 1.5 gives 0; an own one at
    // 1.5 gives 2, and at 2.0 gives 7 unless construction is running.
    if (!s.ownTarget) defaultSlot = stage > 1.0f ? 0 : 2;
    else defaultSlot = stage < 2.0f || RunningKind(x) == Cmd::kConstruct ? 2 : 7;
}

void ShrineOrders(const Selection& s, KVEntityBuilding& x, KVContextWheelSlots& slots) {
    // Slot 0 is the sole choice besides cancel, so no default slot is passed in and the caller's 0
    // stands.
    Fill(slots, {
        {0, "capture", FirstOf({s.Friendly(), s.Bounds(x.GetPosition()), s.Truce(), s[Codes::captureTarget], s.lockedCode})},
        {3, "cancel", 0},
    });
}

void OutpostOrders(const Selection& s, KVEntityBuilding& x, KVContextWheelSlots& slots, int32_t& defaultSlot) {
    const int32_t bounds = s.Bounds(x.GetPosition());
    const int32_t locked = s.lockedCode;
    const float stage = x.GetConstructionStage();
    // No ownership reason is listed for building or dismantling; whatever the two Can calls return
    // is the first word on it.
    Fill(slots, {
        {0, "capture", FirstOf({s.Friendly(), bounds, s.Truce(), s[Codes::captureTarget], locked})},
        {2, ConstructName(x), FirstOf({x.CanConstructDefences(), bounds, s[Codes::buildWork], locked})},
        {6, DismantleName(x), FirstOf({x.CanDismantleDefences(), bounds, s[Codes::buildWork], locked})},
        {3, "cancel", 0},
    });
    const int32_t kind = RunningKind(x);
    // For an idle own outpost the default is 2 below stage 1 and 6 from there on, since slot 0
    // holds a capture that ownership refuses.
    if (stage == 0.0f) defaultSlot = 2;
    else if (!s.ownTarget) defaultSlot = 0;
    else if (kind == Cmd::kConstruct) defaultSlot = 2;
    else if (kind == Cmd::kDestruct) defaultSlot = 6;
    else defaultSlot = stage < 1.0f ? 2 : 6;
}

// The settlement and building kinds, in the order the first highlighted object is tested.
constexpr int kSettlementKinds[] = {KVWorldObject::kTypeCity, KVWorldObject::kTypeFarm, KVWorldObject::kTypeFort,
                                    KVWorldObject::kTypeVilla, KVWorldObject::kTypeMine, KVWorldObject::kTypeShrine,
                                    KVWorldObject::kTypeOutpost};

void SettlementOrders(Selection& s, int kind, KVContextWheelSlots& slots, int32_t& defaultSlot) {
    // Asked for by kind, and then checked by the cast; if either fails, the slots are left alone.
    KVCmdObject* target = s.world.Selection().GetFirstHighlighted(kind);
    if (kind == KVWorldObject::kTypeCity) {
        if (auto* city = dynamic_cast<KVCity*>(target)) CityOrders(s, *city, slots, defaultSlot);
        return;
    }
    if (kind == KVWorldObject::kTypeFarm) {
        if (auto* farm = dynamic_cast<KVEntityFarm*>(target)) FarmOrders(s, *farm, slots, defaultSlot);
        return;
    }
    auto* building = dynamic_cast<KVEntityBuilding*>(target);
    if (!building) return;
    switch (kind) {
    case KVWorldObject::kTypeFort:   FortOrders(s, *building, slots, defaultSlot); break;
    case KVWorldObject::kTypeVilla:  VillaOrders(s, *building, slots, defaultSlot); break;
    case KVWorldObject::kTypeMine:   MineOrders(s, *building, slots, defaultSlot); break;
    case KVWorldObject::kTypeShrine: ShrineOrders(s, *building, slots); break;
    // Takes the outpost, the one kind without a case; a kind added to kSettlementKinds needs its
    // own case, or it is handled as an outpost.
    default:                         OutpostOrders(s, *building, slots, defaultSlot); break;
    }
}

}  // namespace wheel
}  // namespace

void KVBrigade::GetContextCommands(const RV3App* app, KVWorldContext& world, const KVContextOrderCodes& codes,
                                   KVContextWheelSlots& slots, int32_t& defaultSlot, const RV3Vector& point) {
    using namespace wheel;
    // Set before a handler runs, as several of them leave it alone in some cases.
    defaultSlot = 0;
    Selection s = Summarise(app, world, codes);
    KVCmdObject* highlighted = world.Selection().GetFirstHighlighted(kTypeAny);
    // Trade routes and cargo piles do not get in the way of a move: the ground beneath is what
    // counts.
    if (!highlighted || highlighted->IsKindOf(kTypeTradeRoute) || highlighted->IsKindOf(kTypeCargoPile)) {
        GroundOrders(s, point, slots);
        return;
    }
    if (highlighted->IsKindOf(kTypeBrigade)) {
        if (auto* target = dynamic_cast<KVBrigade*>(world.Selection().GetFirstHighlighted(kTypeBrigade)))
            BrigadeOrders(s, *target, slots, defaultSlot);
        return;
    }
    // The first kind that fits ends the search, so the order of the table decides for an object of
    // more than one kind. If none fits, no slot is written.
    for (int kind : kSettlementKinds) {
        if (!highlighted->IsKindOf(kind)) continue;
        SettlementOrders(s, kind, slots, defaultSlot);
        return;
    }
}
