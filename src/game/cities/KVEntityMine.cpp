/*
 * Keeps a mine's miner count up to date and derives from it the income, the panel rows, the texts
 * and the tooltip. The count in m_miners is a cached sum of the units inside, refreshed by
 * RecountMiners on each tick and whenever a brigade enters or leaves, so the getters read it
 * without counting again. The construction stage gates nearly everything else, and the trade route
 * decides whether the miners earn.
 */
#include "game/cities/KVEntityMine.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/cities/KVEntityBuildingType.h"
#include "game/factions/KVEntityFaction.h"
#include "game/routes/KVTradeRoute.h"
#include "game/world/KVTuning.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldRules.h"
#include "game/world/KVWorldSelection.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Language.h"
#include "rv3/entities/RV3ConfigNode.h"

namespace {

using Cmd = KVEntityCommandType;
using Captive = KVBrigade::BrigadeCaptiveState;

// These numbers index the kLanguageKV texts, so they have to stay in step with that table.
constexpr int32_t kMineKindText = 5765;
constexpr int32_t kMineIncomeStatus = 3679;
constexpr int32_t kMineMinersStatus = 3700;
constexpr int32_t kMineTooltipFrame = 3583;
constexpr int32_t kMineIncomeCutText = 5299;
constexpr int32_t kMineIncomeTitle = 5300;
constexpr int32_t kMineIncomeText = 5301;
constexpr int32_t kMineMinersTitle = 5346;
constexpr int32_t kMineMinersText = 5347;
constexpr int32_t kMineOwnTooltip = 3613;
constexpr int32_t kMineUnbuiltText = 4426;
constexpr int32_t kMineWorkingText = 4428;
constexpr uint32_t kMineNameField = 2;
const int32_t kMineKV = static_cast<int32_t>(kLanguageKV);
// Both stage limits are exact: stage 1.0 still counts as not begun, while 2.0 already counts as
// working.
constexpr float kMineWorking = 2.0f;
constexpr float kMineMinSight = 2.0f;

}  // namespace

KVEntityMineType::KVEntityMineType(RV3EntityHost* app, RV3ConfigNode* definition)
    : KVEntityBuildingType(app, definition) {
    // Set before the null check, so a type made without a definition has its portrait slots too.
    m_numportraits = kPortraitSlots;
    if (!definition) return;
    definition->Rewind();
    // An absent key leaves the default of 40 in place.
    if (definition->FindChild("unitcapacity")) definition->Scan("%d", &m_unitCapacity);
    definition->Rewind();
}

KVEntityMineType::~KVEntityMineType() = default;

std::unique_ptr<RV3EntityBase> KVEntityMineType::CreateInstance() {
    return std::make_unique<KVEntityMine>(dynamic_cast<RV3App*>(GetApp()), this);
}

// KVWorldObject is a virtual base, so this most derived class has to construct it itself.
KVEntityMine::KVEntityMine(RV3App* app, KVEntityMineType* type) : KVWorldObject(app), KVEntityBuilding(app, type) {}

KVEntityMine::~KVEntityMine() = default;

// Counting after the base tick picks up units gained or lost in a brigade that neither entered nor
// left.
void KVEntityMine::Think() {
    KVEntityBuilding::Think();
    RecountMiners();
}

void KVEntityMine::RecountMiners() {
    const uint32_t miners = CountContainedUnits(false);
    const bool changed = miners != m_miners;
    // Stored before the watchers are evaluated, so that they see the new count. A recount from 12
    // to 12 wakes nobody; 12 to 13 evaluates them once.
    m_miners = miners;
    if (changed) EvaluateGarrisonWatchers();
}

float KVEntityMine::GetCaptureWork() const {
    if (GetConstructionStage() <= 1.0f) return 0.01f;
    const KVEntityBuildingType* type = GetBuildingType();
    return type ? type->GetConstant(KVEntityBuildingType::kCaptureDays) : KVHabitation::GetCaptureWork();
}

void KVEntityMine::AddContained(const Ref& object) {
    // The contents must change first, since the recount reads them. The qualified call goes
    // straight to KVCmdObject's version.
    KVCmdObject::AddContained(object);
    RecountMiners();
}

void KVEntityMine::RemoveContained(uint32_t id) {
    KVCmdObject::RemoveContained(id);
    RecountMiners();
}

bool KVEntityMine::RouteEarns() const {
    const KVTradeRoute* route = m_tradeRoute.Get();
    return route && route->GetState() == KVTradeRoute::RouteState::Active && !route->IsWinterBlocked() &&
           !route->IsRecentlyInterrupted();
}

int32_t KVEntityMine::GoldPerMiner() const {
    const KVWorldContext* world = GetWorld();
    // Rounds half up per miner, before any multiplication: a constant of 2.4 gives 2, so forty
    // miners bring 80 and not 96. Without a world the rate is 0.
    return world ? static_cast<int32_t>(std::floor(world->Rules().GetTuning().mineIncomePerDay + 0.5f)) : 0;
}

int32_t KVEntityMine::GetIncome() const {
    if (m_constructionStage < kMineWorking || !RouteEarns()) return 0;
    // Miners above the cap stay in m_miners but add no gold: at 3 gold each, 45 miners bring 120.
    return GoldPerMiner() * static_cast<int32_t>(std::min(m_miners, kMaxMiners));
}

float KVEntityMine::GetSightRadius() const {
    const KVEntityBuildingType* type = GetBuildingType();
    const float range = type ? type->GetConstant(KVEntityBuildingType::kViewRange) : 0.0f;
    // Sight grows with the building stage. With a view range of 12, stage 1.5 gives 6, and stage 1
    // gives 0, which the minimum lifts to 2. A missing type also ends at the minimum.
    return std::max(kMineMinSight, range * (m_constructionStage - 1.0f));
}

std::wstring KVEntityMine::GetKindName() const {
    return LanguageEntryText(GetLanguage(kLanguageKV).GetString(kMineKindText));
}

KVCmdObject::Ref KVEntityMine::FindNearestRouteNode(const RV3Vector&, bool water) {
    // An empty reference means the mine offers no node; the point asked about plays no part.
    if (m_constructionStage < kMineWorking || water) return {};
    Ref self;
    GetTrackedSelf(self);
    return self;
}

void KVEntityMine::GetCommands(std::vector<CommandEntry>& list) {
    KVEntityBuilding::GetCommands(list);
    // Disband has the fixed slot 8, so the list must hold nine entries before it is written. A
    // longer list keeps its length.
    if (list.size() < 9) list.resize(9);
    KVWorldContext* world = GetWorld();
    KVCmdObject* first = world ? world->Selection().GetFirstSelected() : nullptr;
    const auto* b = first && first->IsKindOf(kTypeBrigade) ? dynamic_cast<const KVBrigade*>(first) : nullptr;
    const bool single = world && world->Selection().CountSelected(kTypeAny) == 1;
    const KVBrigadeType* type = b ? b->GetBrigadeType() : nullptr;
    int32_t code = b ? 0 : Cmd::kErrUnknown;
    // Disband is open only when the sole selected object is a brigade of a disbandable type. Two
    // selected brigades get kErrUnknown even if both could be disbanded.
    if (code == 0 && !(single && type && type->GetDefinition().disbandable)) code = Cmd::kErrUnknown;
    list[8] = {"disband", code};
}

int32_t KVEntityMine::GetEnterAvailability(const std::list<Ref>& brigades) const {
    for (const Ref& entry : brigades) {
        const auto* brigade = dynamic_cast<const KVBrigade*>(entry.Get());
        // Empty references and dummies do not count against the group, so a list of nothing else
        // falls through to the mine's own check.
        if (!brigade || brigade->IsDummy()) continue;
        // The first brigade that is neither worker nor slave decides the answer, so kErrUnknown
        // takes precedence over kErrUnfinished.
        if (!brigade->IsOfSubclass(KVBrigadeType::Subclass::Worker) && brigade->GetCaptiveState() != Captive::Slave)
            return Cmd::kErrUnknown;
    }
    return GetEnterAvailability();
}

int32_t KVEntityMine::GetEnterAvailability() const {
    return m_constructionStage < kMineWorking ? Cmd::kErrUnfinished : Cmd::kErrNone;
}

int32_t KVEntityMine::GetPanelEntry(int32_t index) const {
    // The rows must agree with GetPanelEntryCount: stage 1 has none, stage 1.5 has construction
    // alone, and stage 2 has miners at index 0 and income at index 1.
    if (index == 0) {
        if (m_constructionStage <= 1.0f) return 0;
        return m_constructionStage < kMineWorking ? kRowConstruction : kRowMiners;
    }
    if (index == 1) return m_constructionStage >= kMineWorking ? kRowIncome : 0;
    return 0;
}

int32_t KVEntityMine::GetPanelEntryCount() const {
    if (m_constructionStage <= 1.0f) return 0;
    return m_constructionStage < kMineWorking ? 1 : 2;
}

float KVEntityMine::GetStatGauge(int32_t kind, int32_t& barCell) const {
    if (kind != kRowMiners) return KVEntityBuilding::GetStatGauge(kind, barCell);
    barCell = kMinersBar;
    // The bar is full at the cap: 10 miners give 0.25, and 50 still give 1.
    return std::min(1.0f, static_cast<float>(m_miners) / static_cast<float>(kMaxMiners));
}

RV3MacroString* KVEntityMine::GetStatusText(int32_t kind, int32_t slot) {
    if (kind != kRowIncome && kind != kRowMiners) return KVEntityBuilding::GetStatusText(kind, slot);
    RV3MacroString& status = StatusMacro(slot);
    if (kind == kRowMiners) {
        status.SetStringRef(kMineMinersStatus, kMineKV);
        // The true count is shown without the cap, so 45 of 40 can appear.
        status.SetArgument(L"%UNITS%", static_cast<int32_t>(m_miners));
        status.SetArgument(L"%MAXUNITS%", static_cast<int32_t>(kMaxMiners));
        return &status;
    }
    status.SetStringRef(kMineIncomeStatus, kMineKV);
    const KVTradeRoute* route = m_tradeRoute.Get();
    // Red marks miners whose gold is cut off by a missing, winter-blocked or interrupted route.
    // The stage is not tested here, because GetPanelEntry lists the income row only from the
    // working stage on.
    if (m_miners > 0 && (!route || route->IsWinterBlocked() || route->IsRecentlyInterrupted())) {
        status.SetArgument(L"%CLR%", L"#f00");
        status.SetArgument(L"%DIR%", L"");
        status.SetArgument(L"%INCOME%", 0);
    } else if (RouteEarns()) {
        // Green needs no miners: an earning route with an empty mine shows +0.
        status.SetArgument(L"%CLR%", L"#4f4");
        status.SetArgument(L"%DIR%", L"+");
        status.SetArgument(L"%INCOME%", GoldPerMiner() * static_cast<int32_t>(std::min(m_miners, kMaxMiners)));
    } else {
        // White is left for the rest, such as a sound route that is not in the Active state.
        status.SetArgument(L"%CLR%", L"#fff");
        status.SetArgument(L"%DIR%", L"");
        status.SetArgument(L"%INCOME%", 0);
    }
    return &status;
}

RV3MacroString* KVEntityMine::GetDetailsText(int32_t kind) {
    if (kind != kRowIncome && kind != kRowMiners) return KVEntityBuilding::GetDetailsText(kind);
    RV3MacroString& details = TooltipMacro();
    details.SetStringRef(kMineTooltipFrame, kMineKV);
    details.SetArgument(L"%TIPCOMMAND%", std::wstring());
    if (kind == kRowMiners) {
        details.SetTextArgument(L"%TITLE%", kMineMinersTitle, kMineKV);
        details.SetTextArgument(L"%TOOLTIP%", kMineMinersText, kMineKV);
        return &details;
    }
    const KVTradeRoute* route = m_tradeRoute.Get();
    // This is the exact opposite of the red case in GetStatusText, so the two conditions must
    // change together. An empty mine gets the ordinary text even with no route.
    const bool earning = m_miners == 0 || (route && !route->IsWinterBlocked() && !route->IsRecentlyInterrupted());
    details.SetTextArgument(L"%TITLE%", kMineIncomeTitle, kMineKV);
    details.SetTextArgument(L"%TOOLTIP%", earning ? kMineIncomeText : kMineIncomeCutText, kMineKV);
    return &details;
}

RV3MacroString* KVEntityMine::GetTooltip(const KVSelectionPanel& panel, int32_t mode) {
    RV3MacroString& tooltip = TooltipMacro();
    // The record is every object's: nothing of the one asked before stays in it.
    tooltip.ClearArguments();
    const float stage = GetConstructionStage();
    if (stage <= 1.0f) {
        tooltip.SetStringRef(kMineTooltipFrame, kMineKV);
        tooltip.SetMacroArgument(L"%TITLE%", GetDisplayName());
        tooltip.SetTextArgument(L"%TOOLTIP%", kMineUnbuiltText, kMineKV);
    } else {
        tooltip.SetStringRef(kMineOwnTooltip, kMineKV);
        tooltip.SetMacroArgument(L"%TITLE%", GetDisplayName());
        // The faction's name is the text keyed by its type's key; the key itself is no name to show.
        RV3Language& texts = GetLanguage(kLanguageKV);
        const KVEntityFaction* faction = GetFaction();
        uint32_t owner = 0;
        // The order matters: owner holds a usable index only once TryGetIndex succeeds, and the
        // pair is looked up only if the name field exists. Otherwise the faction is left blank.
        if (faction && texts.TryGetIndex(faction->GetTypeName(), owner) && texts.HasPairString(owner, kMineNameField))
            tooltip.SetTextArgument(L"%FACTION%", static_cast<int32_t>(texts.GetPairIndex(owner, kMineNameField)), kMineKV);
        else
            tooltip.SetArgument(L"%FACTION%", L"");
        tooltip.SetTextArgument(L"%TOOLTIP%", stage < kMineWorking ? kMineUnbuiltText : kMineWorkingText, kMineKV);
        tooltip.SetArgument(L"%MINERS%", static_cast<int32_t>(m_miners));
        tooltip.SetArgument(L"%MAXMINERS%", static_cast<int32_t>(kMaxMiners));
        // GetIncome applies the stage and route checks, so a mine under construction shows 0 here.
        tooltip.SetArgument(L"%GOLD%", GetIncome());
    }
    if (const KVEntityBuildingType* type = GetBuildingType()) TooltipArticle() = type->GetArticle();
    return BuildCommandTooltip(panel, mode);
}
