// Supply sharing: each think a brigade in the field draws supplies from the friendly sources within
// reach (carts, herds, slaves, ships, forts, cities and cargo piles), evens them out with the
// friendly brigades beside it, forages while camped, keeps the list of the places that supply it,
// and pays its upkeep.
#include <algorithm>
#include <cmath>
#include <list>
#include <string>
#include <vector>

#include "game/KVLanguageModule.h"
#include "game/brigades/KVBrigade.h"
#include "game/cities/KVEntityBuilding.h"
#include "game/world/KVEntityBuff.h"
#include "game/world/KVEntityCargoPile.h"
#include "game/world/KVSelectionRefresh.h"
#include "game/world/KVTuning.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldFactions.h"
#include "game/world/KVWorldGround.h"
#include "game/world/KVWorldMessages.h"
#include "game/world/KVWorldRules.h"
#include "game/world/KVWorldEvents.h"
#include "game/world/KVWorldPatch.h"
#include "platform/DebugOutput.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/core/RV3Vector3D.h"
#include "rv3/types/RV3MacroString.h"

namespace {

using Subclass = KVBrigadeType::Subclass;
using Captive  = KVBrigade::BrigadeCaptiveState;

constexpr int32_t  kSharingLastDrawText     = 1737;
constexpr float    kSharingLastDrawTagHeight = 1.0f;
// Piles are looked for in a square this much wider than the brigade: a pile reaches a brigade
// within its own interaction radius and footprint.
constexpr float    kSharingPileSearchMargin = 8.0f;
// The supply-share setting of the game; the settings offer no way to turn it off.
constexpr bool     kSharingSupplyShareOn    = true;

// The run's scratch: what it met, by object ID, and the tables it fills. Its vectors keep their
// room from think to think, so that a think in steady state allocates nothing.
struct SharingScratch {
    std::vector<uint32_t>     seen;  // sorted
    std::vector<KVCmdObject*> sources;
    std::vector<KVCmdObject*> sharers;
    std::vector<KVCmdObject*> suppliers;
    bool                      sharersWait = false;  // more were in reach than the table holds
    void Reset() {
        seen.clear();
        sources.clear();
        sharers.clear();
        suppliers.clear();
        sharersWait = false;
    }
    // False for an object met already on another patch.
    bool FirstMeeting(const KVCmdObject& object) {
        const uint32_t id = object.GetID();
        const auto at = std::lower_bound(seen.begin(), seen.end(), id);
        if (at != seen.end() && *at == id) return false;
        seen.insert(at, id);
        return true;
    }
};

// The list holds these objects in this order.
bool SharingSameSuppliers(const std::list<KVCmdObject::Ref>& list, const std::vector<KVCmdObject*>& objects) {
    if (list.size() != objects.size()) return false;
    auto object = objects.begin();
    for (const KVCmdObject::Ref& ref : list)
        if (ref.Get() != *object++) return false;
    return true;
}

SharingScratch& SharingTables() {
    static SharingScratch scratch;
    return scratch;
}

bool SharingConsumes(const KVBrigade& brigade) {
    return brigade.GetBrigadeType() && brigade.GetBrigadeType()->GetDefinition().consumesupplies;
}


// Brigades whose stores are filled to the same share have nothing to even out: the solve that
// would move nothing is not run. A difference below this share of a store is left.
constexpr float kSharingEvenFill = 1e-4f;

float SharingFill(const KVCmdObject& object) {
    const float capacity = object.GetSupplyCapacity();
    return capacity > 0.0f ? object.GetCargo(KVCmdObject::kCargoSupplies) / capacity : 0.0f;
}

bool SharingIsUneven(const KVCmdObject& self, const std::vector<KVCmdObject*>& sharers) {
    const float own = SharingFill(self);
    return std::any_of(sharers.begin(), sharers.end(),
                       [own](const KVCmdObject* other) { return std::fabs(SharingFill(*other) - own) > kSharingEvenFill; });
}

}  // namespace

// The brigade's intake once the walk has found its partners: foraging in camp, drawing from the
// sources and evening out with the sharers; then the supplies it eats.
struct KVBrigade::SupplySharing {
    // True when it received any supplies.
    static bool TakeIn(KVBrigade& b, KVWorldContext& world, const SharingScratch& scratch, float dt, bool consumes);
    // Leaving the last place that supplied it, the brigade fills up from it once more.
    static void DrawOnceMoreOnLeaving(KVBrigade& b, KVWorldContext& world, bool players);
    static void ShowGathering(KVBrigade& b, bool received);
    static void PayUpkeep(KVBrigade& b, KVWorldContext& world, float dt, bool players);
};

bool KVBrigade::SupplySharing::TakeIn(KVBrigade& b, KVWorldContext& world, const SharingScratch& scratch, float dt,
                                      bool consumes) {
    bool received = false;
    float budget = dt * world.Rules().GetTuning().brigadeTransferRate;
    if (b.m_orders.campProgress >= 1.0f && consumes) {
        const float forage = 0.5f * world.Rules().GetTuning().unitSupplyConsumption;
        received = b.GetUnitSupplyConsumption(0xff) < forage;
        b.AddCargo(kCargoSupplies, std::min(dt * forage * static_cast<float>(b.m_unitCount),
                                            b.GetSupplyCapacity() - b.GetCargo(kCargoSupplies)));
    }
    if (!scratch.sources.empty())
        received = b.DrawSupplies(scratch.sources.data(), static_cast<uint32_t>(scratch.sources.size())) > 0.0f ||
                   received;
    if (SharingIsUneven(b, scratch.sharers))
        received =
            b.ShareSupplies(budget, scratch.sharers.data(), static_cast<uint32_t>(scratch.sharers.size())) > 0.0f ||
            received;
    return received;
}

void KVBrigade::SupplySharing::DrawOnceMoreOnLeaving(KVBrigade& b, KVWorldContext& world, bool players) {
    const float want = b.GetSupplyShortfall();
    float got = 0.0f;
    for (const KVCmdObject::Ref& ref : b.m_supply.sharedSuppliers) {
        if (got >= want) break;
        if (KVCmdObject* supplier = ref.Get()) got += supplier->RemoveCargo(kCargoSupplies, want - got);
    }
    b.AddCargo(kCargoSupplies, got);
    if (!players || !b.IsDiscovered() || !(want > 1.0f)) return;
    KVWorldEvents* events = world.Messages().GetWorldEvents();
    if (!events) return;
    RV3MacroString text;
    text.SetStringRef(kSharingLastDrawText, static_cast<int32_t>(kLanguageKV));
    text.SetArgument(L"%FOOD%", static_cast<int32_t>(std::lround(got)));
    text.SetArgument(L"%CLR%", got >= want ? L"#fff" : L"#f90");
    events->AddFloatingTag(text, RV3Vector3D(b.m_pos.y, kSharingLastDrawTagHeight, b.m_pos.x),
                           RV3Vector3D(0.0f, 1.0f, 0.0f));
}

void KVBrigade::SupplySharing::ShowGathering(KVBrigade& b, bool received) {
    if (!received) {
        b.RemoveBuff(KVEntityBuff::kGatherSupply);
        return;
    }
    const float capacity = b.GetSupplyCapacity();
    b.ShowBuff(KVEntityBuff::kGatherSupply, b.GetCargo(kCargoSupplies) / (capacity > 0.0001f ? capacity : 0.0001f),
               -1.0f);
}

void KVBrigade::SupplySharing::PayUpkeep(KVBrigade& b, KVWorldContext& world, float dt, bool players) {
    const float use = b.GetUpkeep() * dt;
    const float taken = b.RemoveCargo(kCargoSupplies, use);
    if (use > 0.0f && taken < use && players)
        if (KVWorldEvents* events = world.Messages().GetWorldEvents()) events->AlertUpkeepUnpaid(b);
}

// A brigade whose stores others may draw from rather than share with: a worker, sheep or trireme,
// or a slave. Its type's part is taken when the role is first noted, as the brigade is made: the
// role is noted again whenever its standing changes, which includes the moment its container is
// destroyed, when the world and the types around it may already be going.
void KVBrigade::NoteSupplyRole() {
    if (!m_sourceTypeRead) {
        m_sourceByType = IsOfSubclass(Subclass::Worker) || IsOfSubclass(Subclass::Sheep) ||
                         IsOfSubclass(Subclass::Trireme);
        m_sourceTypeRead = m_brigadeType != nullptr;
    }
    SetTransferSourceRole(m_sourceByType || m_captiveState == Captive::Slave);
}

void KVBrigadeSupply::RememberSuppliers(const std::vector<KVCmdObject*>& suppliers) {
    if (SharingSameSuppliers(sharedSuppliers, suppliers)) return;
    sharedSuppliers.clear();
    for (KVCmdObject* supplier : suppliers) {
        KVCmdObject::Ref ref;
        supplier->GetTrackedSelf(ref);
        sharedSuppliers.push_back(ref);
    }
}

void KVBrigade::UpdateSharedSuppliers() {
    const float dt = GetFrameAge();
    if (GetContainer().IsValid() || !(dt > 0.0f) || IsRoutingOrSurrendered()) return;
    KVWorldContext* world = GetWorld();
    if (!world) return;
    const bool consumes = SharingConsumes(*this);
    const int32_t faction = GetFactionIndex();
    const int32_t player = world->Factions().GetPlayerFactionIndex();

    SharingScratch& scratch = SharingTables();
    scratch.Reset();
    scratch.FirstMeeting(*this);

    // Each patch's observers in its list's order, its brigades from its two indexes of those near:
    // every brigade left out is out of reach, which is the first test a brigade meets. The
    // sources are all wanted, the sharers only the first kMaxSharedSuppliers, so the walk of the
    // others stops there; the two tables fill in the list's order each, as one walk would fill them.
    const auto friendlyInReach = [this, faction](KVBrigade& other) {
        return other.IsInReach(this) && !other.GetContainer().IsValid() && !other.IsRoutingOrSurrendered() &&
               !other.m_dummy && other.GetCargo(kCargoSupplies) > 0.0f && other.BelongsToFaction(faction);
    };
    // The kind says it is a brigade: the cast needs no search of the class graph, which this walk
    // over every neighbour could not afford.
    const auto visitSource = [&](KVCmdObject* object) {
        auto* other = static_cast<KVBrigade*>(object);
        if (other != this && friendlyInReach(*other) && scratch.FirstMeeting(*other)) scratch.sources.push_back(other);
        return true;
    };
    // It stops at the first sharer past the table's room, which is one that waits.
    const auto visitSharer = [&](KVCmdObject* object) {
        auto* other = static_cast<KVBrigade*>(object);
        if (other == this || !friendlyInReach(*other) || !(other->GetSupplyCapacity() > 0.0f) ||
            !SharingConsumes(*other) || !scratch.FirstMeeting(*other))
            return true;
        if (scratch.sharers.size() == kMaxSharedSuppliers) {
            scratch.sharersWait = true;
            return false;
        }
        scratch.sharers.push_back(other);
        return true;
    };
    thread_local std::vector<KVCmdObject*> observers;
    const float reach = GetFootprintRadius() + kReachMargin;
    for (const KVWorldPatch* patch : GetWorldPatches()) {
        if (consumes) {
            patch->VisitBrigadesNear(GetPosition(), reach, true, visitSource);
            if (!scratch.sharersWait) patch->VisitBrigadesNear(GetPosition(), reach, false, visitSharer);
        }
        observers.clear();
        patch->CollectOtherObservers(observers);
        for (KVCmdObject* object : observers) {
            if (!object || !object->IsKindOf(kTypeHabitation)) continue;
            if (!object->BelongsToFaction(faction) || !object->IsInReach(this) || !scratch.FirstMeeting(*object))
                continue;
            const auto* building = dynamic_cast<const KVEntityBuilding*>(object);
            const bool builtFort = object->IsKindOf(kTypeFort) && building && building->GetConstructionStage() >= 1.0f;
            if (builtFort || object->IsKindOf(kTypeCity)) scratch.suppliers.push_back(object);
            if (consumes && object->GetCargo(kCargoSupplies) > 0.0f) scratch.sources.push_back(object);
        }
    }
    // Piles lie in the game's pile index; those in reach are sources whether or not the brigade eats.
    thread_local std::vector<KVEntityCargoPile*> piles;
    world->Ground().QueryCargoPilesInSquare(m_centre, m_radius + kSharingPileSearchMargin, piles);
    for (KVEntityCargoPile* pile : piles) {
        if (pile && pile->GetAmount() > 0.0f && pile->IsInReach(this) && scratch.FirstMeeting(*pile))
            scratch.sources.push_back(pile);
    }
    if (scratch.sharersWait)
        plat::DebugOutput(FormatString("Brigade (%d) shares supplies with %u brigades this time; more wait.\n",
                                       static_cast<int32_t>(GetID()), kMaxSharedSuppliers));

    const bool received = SupplySharing::TakeIn(*this, *world, scratch, dt, consumes);
    if (scratch.suppliers.empty() && !m_supply.sharedSuppliers.empty() && consumes && kSharingSupplyShareOn)
        SupplySharing::DrawOnceMoreOnLeaving(*this, *world, faction == player);
    m_supply.RememberSuppliers(scratch.suppliers);
    SupplySharing::ShowGathering(*this, received);
    SupplySharing::PayUpkeep(*this, *world, dt, faction == player);
    if (IsSelected()) RefreshSelection(*this, KVSelectionRefresh::kRefreshStatusIcons);
}
