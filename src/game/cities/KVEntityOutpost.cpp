#include "game/cities/KVEntityOutpost.h"

#include "game/cities/KVBuildingDailyCost.h"
#include "game/world/KVTuning.h"
#include "game/world/KVWorldContext.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3StringUtils.h"

namespace {

constexpr int32_t  kOutpostKindText = 5766;
constexpr int32_t  kOutpostCostTitle = 5307;
constexpr int32_t  kOutpostCostTooltip = 5308;
constexpr std::size_t kOutpostAbandonPlace = 6;

}  // namespace

std::unique_ptr<RV3EntityBase> KVEntityOutpostType::CreateInstance() {
    return std::make_unique<KVEntityOutpost>(dynamic_cast<RV3App*>(GetApp()), this);
}

float KVEntityOutpost::DailyCost() const {
    const KVWorldContext* game = GetWorld();
    return game ? game->GetTuning().outpostCostPerDay : 0.0f;
}

int32_t KVEntityOutpost::GetAbandonAvailability() const { return KVEntityCommandType::kErrNone; }

void KVEntityOutpost::GetCommands(std::vector<CommandEntry>& list) {
    KVEntityBuilding::GetCommands(list);
    if (list.size() <= kOutpostAbandonPlace) list.resize(kOutpostAbandonPlace + 1);
    list[kOutpostAbandonPlace] = {"abandon", GetAbandonAvailability()};
}

int32_t KVEntityOutpost::GetPanelEntry(int32_t index) const {
    if (index != 0 || m_constructionStage == 0.0f) return 0;
    return IsUnderConstruction() ? kvdailycost::kConstructionRow : kvdailycost::kCostRow;
}

RV3MacroString* KVEntityOutpost::GetStatusText(int32_t kind, int32_t slot) {
    if (kind != kvdailycost::kCostRow) return KVEntityBuilding::GetStatusText(kind, slot);
    kvdailycost::FillStatus(StatusMacro(slot), DailyCost());
    return &StatusMacro(slot);
}

RV3MacroString* KVEntityOutpost::GetDetailsText(int32_t kind) {
    if (kind != kvdailycost::kCostRow) return KVEntityBuilding::GetDetailsText(kind);
    kvdailycost::FillDetails(TooltipMacro(), kOutpostCostTitle, kOutpostCostTooltip);
    return &TooltipMacro();
}

std::wstring KVEntityOutpost::GetKindName() const {
    return LanguageEntryText(GetLanguage(kLanguageKV).GetString(kOutpostKindText));
}

RV3XMLTree* KVEntityOutpost::MakeMessage(RV3XMLTree* output, int32_t kind, KVCmdObject* agent) {
    output = KVEntityBuilding::MakeMessage(output, kind, agent);
    kvdailycost::FillExpenses(*output, DailyCost());
    return output;
}
