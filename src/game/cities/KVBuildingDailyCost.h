#pragma once
// The daily cost that outposts and shrines show: one status row, its details
// and the "expenses" element of their notices, from a constant of the globals.

#include <cmath>
#include <cstdint>
#include <string>

#include "game/cities/KVShownNumber.h"
#include "rv3/core/RV3Language.h"
#include "rv3/types/RV3MacroString.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLTree.h"

namespace kvdailycost {

// The panel row of the daily cost.
inline constexpr int32_t kCostRow = 17;
inline constexpr int32_t kConstructionRow = 16;

inline void FillStatus(RV3MacroString& status, float cost) {
    status.SetStringRef(3679, static_cast<int32_t>(kLanguageKV));
    status.SetArgument(L"%CLR%", L"#ff4");
    status.SetArgument(L"%DIR%", L"-");
    status.SetArgument(L"%INCOME%", static_cast<int32_t>(std::floor(cost + 0.5f)));
}

inline void FillDetails(RV3MacroString& details, int32_t title, int32_t tooltip) {
    const auto kv = static_cast<int32_t>(kLanguageKV);
    details.SetStringRef(3583, kv);
    details.SetTextArgument(L"%TITLE%", title, kv);
    details.SetTextArgument(L"%TOOLTIP%", tooltip, kv);
    details.SetTextArgument(L"%TIPCOMMAND%", -1, -1);
}

inline void FillExpenses(RV3XMLTree& message, float cost) {
    if (RV3XMLTree* expenses = message.FindChildById(L"expenses", true))
        expenses->AddChild(new RV3XMLCData(std::to_wstring(KVShownNumber(cost))));
}

}  // namespace kvdailycost
