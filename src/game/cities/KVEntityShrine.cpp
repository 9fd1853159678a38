#include "game/cities/KVEntityShrine.h"

#include "game/cities/KVBuildingDailyCost.h"
#include "game/world/KVTuning.h"
#include "game/world/KVWorldContext.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3StringUtils.h"

namespace {

constexpr int32_t  kShrineKindText = 5767;
constexpr int32_t  kShrineCostTitle = 5319;
constexpr int32_t  kShrineCostTooltip = 5320;
constexpr std::size_t kShrineAbandonPlace = 6;

}  // namespace

std::unique_ptr<RV3EntityBase> KVEntityShrineType::CreateInstance() {
    return std::make_unique<KVEntityShrine>(dynamic_cast<RV3App*>(GetApp()), this);
}

float KVEntityShrine::DailyCost() const {
    const KVWorldContext* game = GetWorld();
    return game ? game->GetTuning().shrineIncomePerDay : 0.0f;
}

int32_t KVEntityShrine::GetAbandonAvailability() const { return m_constructionStage <= 0.0f ? KVEntityCommandType::kErrUnknown : KVEntityCommandType::kErrNone; }

void KVEntityShrine::GetCommands(std::vector<CommandEntry>& list) {
    KVEntityBuilding::GetCommands(list);
    if (list.size() <= kShrineAbandonPlace) list.resize(kShrineAbandonPlace + 1);
    list[kShrineAbandonPlace] = {"abandon", GetAbandonAvailability()};
}

int32_t KVEntityShrine::GetPanelEntry(int32_t index) const {
    if (index != 0 || m_constructionStage == 0.0f) return 0;
    return IsUnderConstruction() ? kvdailycost::kConstructionRow : kvdailycost::kCostRow;
}

RV3MacroString* KVEntityShrine::GetStatusText(int32_t kind, int32_t slot) {
    if (kind != kvdailycost::kCostRow) return KVEntityBuilding::GetStatusText(kind, slot);
    kvdailycost::FillStatus(StatusMacro(slot), DailyCost());
    return &StatusMacro(slot);
}

RV3MacroString* KVEntityShrine::GetDetailsText(int32_t kind) {
    if (kind != kvdailycost::kCostRow) return KVEntityBuilding::GetDetailsText(kind);
    kvdailycost::FillDetails(TooltipMacro(), kShrineCostTitle, kShrineCostTooltip);
    return &TooltipMacro();
}

std::wstring KVEntityShrine::GetKindName() const {
    return LanguageEntryText(GetLanguage(kLanguageKV).GetString(kShrineKindText));
}

RV3XMLTree* KVEntityShrine::MakeMessage(RV3XMLTree* output, int32_t kind, KVCmdObject* agent) {
    output = KVEntityBuilding::MakeMessage(output, kind, agent);
    kvdailycost::FillExpenses(*output, DailyCost());
    return output;
}
