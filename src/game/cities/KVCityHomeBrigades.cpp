// The brigades whose home the city is: their numbers, the brigades it raises, the supplies
// brigades bring in, migrants settling, and turning the panel's portrait row to a new brigade.

#include <algorithm>
#include <array>
#include <cmath>

#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/cities/KVCity.h"
#include "game/factions/KVEntityFaction.h"
#include "game/factions/KVFactionAI.h"
#include "game/world/KVObjectPresenter.h"
#include "game/world/KVPlayEventWatcher.h"
#include "game/world/KVSelectionPanel.h"
#include "game/world/KVSelectionRefresh.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldDrawing.h"
#include "game/world/KVWorldFactions.h"
#include "game/world/KVWorldLists.h"
#include "game/world/KVWorldMessages.h"
#include "game/world/KVWorldView.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityManager.h"

// Finds the lowest number not in use among this city's home brigades of the same type: with 0, 1
// and 3 taken it returns 2. It throws for a type that is not disbandable, so callers test that
// first, as CreateBrigade does.
int32_t KVCity::AssignBrigadeNumber(KVBrigade& brigade) {
    const KVBrigadeType* type = brigade.GetBrigadeType();
    if (!type || !type->GetDefinition().disbandable)
        RV3_THROW(RV3Exception, "Only brigades that use unit points use brigade numbers", "KVCity");
    std::array<bool, kBrigadeNumbers> used{};
    for (const BrigadeRef& ref : GetHomeBrigades()) {
        const KVBrigade* home = ref.Get();
        // Numbers are kept per type, so brigades of two types from one city may both be number 0.
        if (!home || home->GetBrigadeType() != type) continue;
        const int32_t number = home->GetHomeCityNumber();
        if (number >= kBrigadeNumbers) RV3_THROW(RV3Exception, "Brigade number exceeds maximum", "KVCity");
        // A negative number means the brigade has none and takes up no place.
        if (number >= 0) used[static_cast<size_t>(number)] = true;
    }
    // A sixteenth brigade shares number 0: only the number shown repeats.
    const auto free = std::find(used.begin(), used.end(), false);
    return free == used.end() ? 0 : static_cast<int32_t>(free - used.begin());
}

// Links both ways: the city lists the brigade and the brigade learns its home. It does not look
// for an existing entry, so adding the same brigade twice would list it twice.
void KVCity::AddBrigade(const BrigadeRef& brigade) {
    GetHomeBrigades().push_back(brigade);
    if (KVBrigade* added = brigade.Get()) added->SetHome(GetListRef());
}

// Removes the first entry with this ID and does nothing if there is none. The brigade's own home
// reference is not touched.
void KVCity::RemoveHomeBrigade(uint32_t brigadeId) {
    std::list<BrigadeRef>& homes = GetHomeBrigades();
    const auto found = std::find_if(homes.begin(), homes.end(),
                                    [brigadeId](const BrigadeRef& ref) { return ref.Get() && ref->GetID() == brigadeId; });
    if (found != homes.end()) homes.erase(found);
}

// Makes a brigade of the given type and places it inside the city as one of its home brigades. It
// does not ask CanBuildBrigade. A missing faction or type throws, while a missing world or a type
// that does not produce a brigade returns null.
KVBrigade* KVCity::CreateBrigade(uint32_t typeIndex) {
    KVWorldContext*  world     = GetWorld();
    KVEntityFaction* own       = GetOwnFaction();
    KVEntityFaction* effective = GetFaction();
    if (!own || !effective)
        RV3_THROW(RV3Exception,
                  FormatString("Factions (%d, %d) not defined when creating brigade.",
                               static_cast<int>(GetOwnFactionIndex()), static_cast<int>(GetCaptorFaction())),
                  "KVCity");
    KVBrigadeType* type = FindBuildType(typeIndex);
    if (!type)
        RV3_THROW(RV3Exception,
                  FormatString("Error creating brigade type %d in city %s. Type is not defined.",
                               static_cast<int>(typeIndex), GetName().c_str()),
                  "KVCity");
    std::unique_ptr<RV3EntityBase> entity = RV3EntityManager::CreateEntityFromType(type);
    auto* brigade = dynamic_cast<KVBrigade*>(entity.get());
    if (!brigade || !world) return nullptr;
    // Ownership is given up only after both checks, so on the early return above the unique_ptr
    // still destroys the entity.
    entity.release();
    brigade->AllocateID(kPlayIdAndMask, kPlayIdOrMask);
    brigade->StandAt(m_position, RV3Vector(0.0f, -1.0f));
    const BrigadeRef ref = world->Lists().AddBrigade(brigade);
    // In a captured city the brigade joins the captor's faction here, while its own faction index
    // below stays that of the natives.
    effective->AddBrigade(ref);
    // The number is chosen before the brigade enters the home list, so the search does not count
    // the brigade itself.
    if (type->GetDefinition().disbandable) brigade->SetHomeCityNumber(AssignBrigadeNumber(*brigade));

    brigade->SetOwnFaction(GetOwnFactionIndex());
    brigade->SetCaptorFaction(GetCaptorFaction());
    // This also empties the brigade's supplies into the city's stores as far as they have room,
    // unless it is sheep.
    AddContained(Ref(ref));
    AddBrigade(ref);

    brigade->ReleaseUnits();
    brigade->UpdateRegion();
    brigade->SetFormationType(type->GetDefaultFormation());
    brigade->PlaceUnits();
    brigade->UpdateStatus();
    brigade->UpdateBuffs(0.0f);
    brigade->UpdateSchedulerPriority();

    CountContents();
    effective->RecalculateHoldings();
    effective->RecountTotals();
    // The panel list must be rebuilt before scrolling, because ScrollToBrigade looks for the new
    // brigade in m_panelBrigades.
    if (IsSelected()) {
        std::list<Ref> listed;
        RebuildPanelBrigades(listed);
        ScrollToBrigade(brigade->GetID());
        RefreshSelection(*this, KVSelectionRefresh::kRefreshAll);
    }
    return brigade;
}

// Adds up the recruits needed to fill the home brigades, less the progress already made. With 10
// men missing at 2 recruits a man and a progress of 5, a brigade adds 15.
float KVCity::GetRecruitDemand() const {
    float demand = 0.0f;
    for (const BrigadeRef& ref : GetHomeBrigades()) {
        const KVBrigade* brigade = ref.Get();
        if (!brigade) continue;
        const KVBrigadeType* type  = brigade->GetBrigadeType();
        const uint32_t       full  = brigade->GetMaxUnits();
        const uint32_t       units = brigade->GetUnitCount();
        // The counts are unsigned, so the comparison keeps a brigade above its full size from
        // wrapping round to a huge number.
        const float missing = units < full ? static_cast<float>(full - units) : 0.0f;
        const float perMan  = type ? type->GetConstant(KVBrigadeType::kRecruitsPerMan) : 0.0f;
        demand += perMan * missing - brigade->GetRecruitProgress();
    }
    return demand;
}

// Turns a migrant brigade into one more unit of native population and returns how many objects the
// city then contains.
uint32_t KVCity::SettleMigrants(KVBrigade& migrant) {
    KVWorldContext* world = GetWorld();
    if (world) {
        if (KVPlayEventWatcher* events = world->Messages().GetPlayEventWatcher()) events->NotifySettleSubTasks();
        if (KVEntityFaction* faction = world->Factions().GetFaction(migrant.GetOwnFactionIndex()))
            faction->GetBrigades().erase(migrant.GetID());
        // The migrant faction's goal keeps its points' counts: a settled migrant is not replaced.
        if (KVEntityFaction* migrants = world->Factions().GetFaction(0); migrants && migrants->GetAI())
            migrants->GetAI()->ForgetMigrant(*migrants, migrant.GetID());
    }
    // The brigade is only flagged here, not deleted, so the caller's reference still holds when
    // this returns.
    migrant.SetPendingRemoval();
    m_nativePopulation += 1.0f;
    // The population is raised first because it sets the cap of ten recruits each: going from 4 to
    // 5 with 45 recruits gives 50, not 55.
    m_availableRecruits = std::min(m_availableRecruits + 10.0f, m_nativePopulation * 10.0f);
    if (KVEntityFaction* effective = GetFaction()) effective->RecountTotals();
    DistributeResidents();
    CountContents();
    if (IsSelected()) RefreshSelection(*this, KVSelectionRefresh::kRefreshAll);
    return static_cast<uint32_t>(GetContents().size());
}

// Fills the caller's list and the panel's own list from the same query, so both hold the same
// brigades in the same order.
void KVCity::RebuildPanelBrigades(std::list<Ref>& listed) {
    listed.clear();
    GetContainedBrigades(listed);
    m_panelBrigades.clear();
    for (const Ref& ref : listed) m_panelBrigades.push_back(BrigadeRef(ref));
}

void KVCity::ScrollToBrigade(uint32_t brigadeId) {
    const KVWorldContext* world = GetWorld();
    KVWorldView*      view  = world ? world->Drawing().GetWorldView() : nullptr;
    KVSelectionPanel* panel = view ? view->GetSelectionPanel() : nullptr;
    if (!panel || !panel->sceneWindow) return;
    // A page is one row of the portrait grid: the icons that fit across the list, sixteen a unit.
    const float width = view->GetWindowSize(*panel->sceneWindow).x;
    // The subtracted widths come to about 0.78. A list 2 units wide leaves 1.22, and at sixteen
    // icons a unit that makes 19 whole icons to a row.
    const float perPage =
        std::floor((width - 0.196875f - 0.140625f - 0.0140625f - 0.00625f - 0.41093746f - 0.0125f) * 16.0f);
    uint32_t index = 0;
    for (const BrigadeRef& ref : m_panelBrigades) {
        if (ref.Get() && ref->GetID() == brigadeId) break;
        ++index;
    }
    // A scene too narrow for one icon a row has no pages to turn.
    if (perPage < 1.0f) return;
    // With 19 icons to a row, index 18 is on page 0 and index 20 on page 1. The check above also
    // keeps this from dividing by zero.
    panel->portraitScrollTarget = std::floor(static_cast<float>(index) / perPage);
}

void KVCity::FillSidePanel(KVSelectionPanel& panel) {
    const KVWorldContext* world = GetWorld();
    if (KVObjectPresenter* presenter = world ? world->Drawing().GetObjectPresenter() : nullptr)
        presenter->FillSidePanel(*this, panel);
}

// Lists what the base class reports, then adds home brigades that are away. Those at home are left
// out of the second step, as are brigades whose faction is no longer the city's.
void KVCity::GetContainedBrigades(std::list<Ref>& out) const {
    KVCmdObject::GetContainedBrigades(out);
    const int32_t own = GetFactionIndex();
    for (const BrigadeRef& ref : GetHomeBrigades()) {
        KVBrigade* brigade = ref.Get();
        if (!brigade || brigade->IsAtHome() || brigade->GetFactionIndex() != own) continue;
        // One side under player control is enough, either the brigade or the city.
        if (brigade->IsPlayerControlled() || IsPlayerControlled()) out.push_back(Ref(ref));
    }
}

// Sheep bring no supplies; anything else gives what the stores have room for.
void KVCity::AddContained(const Ref& object) {
    // The base call comes first, and it and the recount at the end run even when the reference is
    // empty; only the transfer of supplies needs a live object.
    KVHabitation::AddContained(object);
    KVCmdObject* added = object.Get();
    const auto*  brigade = added ? dynamic_cast<const KVBrigade*>(added) : nullptr;
    if (added && !(brigade && brigade->IsOfSubclass(KVBrigadeType::Subclass::Sheep))) {
        // With a capacity of 100, 80 in store and 50 carried, 20 are taken and the brigade keeps
        // 30. Full or overfull stores take nothing.
        const float room = GetSupplyCapacity() - GetSupplies();
        if (room > 0.0f) {
            // The city is credited with what RemoveCargo reports, not with what was asked for, so
            // it gains no more than was handed over.
            const float taken = added->RemoveCargo(kCargoSupplies, std::min(room, added->GetCargo(kCargoSupplies)));
            SetSupplies(GetSupplies() + taken);
        }
    }
    RecountGarrison();
}
