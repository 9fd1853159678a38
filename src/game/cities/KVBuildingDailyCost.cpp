/*
 * Builds the orders, panel texts and notices of a building around DailyCost(), which the derived
 * kinds supply and which is asked again each time a text or notice needs it. GetPanelEntry picks
 * the kind of row, and GetStatusText and GetDetailsText answer for the cost row alone, leaving
 * other kinds to KVEntityBuilding. The order list and the notice are first filled by the base
 * class and then extended.
 */
#include "game/cities/KVBuildingDailyCost.h"

#include <cmath>

#include "game/cities/KVShownNumber.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/types/RV3MacroString.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

constexpr int32_t     kCostRow = 17;
constexpr int32_t     kConstructionRow = 16;
constexpr int32_t     kCostStatusText = 3679;
constexpr int32_t     kCostDetailsText = 3583;
constexpr std::size_t kAbandonPlace = 6;

}  // namespace

void KVDailyCostBuilding::GetCommands(std::vector<CommandEntry>& list) {
    KVEntityBuilding::GetCommands(list);
    // Grows the list to seven places if it is shorter, and never cuts a longer one.
    if (list.size() <= kAbandonPlace) list.resize(kAbandonPlace + 1);
    list[kAbandonPlace] = {"abandon", GetAbandonAvailability()};
}

int32_t KVDailyCostBuilding::GetPanelEntry(int32_t index) const {
    if (index != 0 || m_constructionStage == 0.0f) return 0;
    return IsUnderConstruction() ? kConstructionRow : kCostRow;
}

RV3MacroString* KVDailyCostBuilding::GetStatusText(int32_t kind, int32_t slot) {
    if (kind != kCostRow) return KVEntityBuilding::GetStatusText(kind, slot);
    RV3MacroString& status = StatusMacro(slot);
    status.SetStringRef(kCostStatusText, static_cast<int32_t>(kLanguageKV));
    status.SetArgument(L"%CLR%", L"#ff4");
    status.SetArgument(L"%DIR%", L"-");
    // Rounded to the nearest whole number with halves going up: 2.4 shows as 2 and 2.5 as 3. The
    // minus sign comes from the argument before.
    status.SetArgument(L"%INCOME%", static_cast<int32_t>(std::floor(DailyCost() + 0.5f)));
    return &status;
}

RV3MacroString* KVDailyCostBuilding::GetDetailsText(int32_t kind) {
    if (kind != kCostRow) return KVEntityBuilding::GetDetailsText(kind);
    const auto kv = static_cast<int32_t>(kLanguageKV);
    RV3MacroString& details = TooltipMacro();
    details.SetStringRef(kCostDetailsText, kv);
    details.SetTextArgument(L"%TITLE%", m_texts.costTitle, kv);
    details.SetTextArgument(L"%TOOLTIP%", m_texts.costTooltip, kv);
    details.SetTextArgument(L"%TIPCOMMAND%", -1, -1);
    return &details;
}

std::wstring KVDailyCostBuilding::GetKindName() const {
    return LanguageEntryText(GetLanguage(kLanguageKV).GetString(m_texts.kindName));
}

RV3XMLTree* KVDailyCostBuilding::MakeMessage(RV3XMLTree* output, int32_t kind, KVCmdObject* agent) {
    output = KVEntityBuilding::MakeMessage(output, kind, agent);
    // A notice without this element goes out as the base class made it.
    if (RV3XMLTree* expenses = output->FindChildById(L"expenses", true))
        expenses->AddChild(new RV3XMLCData(std::to_wstring(KVShownNumber(DailyCost()))));
    return output;
}
