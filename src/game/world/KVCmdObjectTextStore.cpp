// The defaults of a commandable object's panel texts, rollover bars and
// screen anchor. They build no window, yet the object's virtual table names
// them, so they live with the object; what lays windows out is in the
// presentation files beside it (KVCmdObjectPanel.cpp, KVCmdObjectRollover.cpp).

#include <array>
#include <memory>

#include "game/world/KVCmdObject.h"
#include "game/world/KVPanelTexts.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/types/RV3MacroString.h"

KVPanelTexts& KVCmdObject::PanelTexts() {
    if (!m_panelTexts) m_panelTexts = std::make_unique<KVPanelTexts>();
    return *m_panelTexts;
}

RV3MacroString& KVCmdObject::TooltipText() { return PanelTexts().tooltip; }

uint32_t& KVCmdObject::TooltipArticle() { return PanelTexts().tooltipArticle; }

float& KVCmdObject::TooltipWidth() { return PanelTexts().tooltipWidth; }

RV3MacroString* KVCmdObject::GetTooltip(const KVSelectionPanel&, int32_t) {
    RV3MacroString& text = TooltipText();
    text.SetStringRef(-1, -1);
    text.ClearArguments();
    TooltipArticle() = 0;
    TooltipWidth() = 0.0f;
    return &text;
}

RV3MacroString& KVCmdObject::StatText(int32_t row) { return PanelTexts().statRows.at(static_cast<size_t>(row)); }

RV3MacroString* KVCmdObject::GetStatText(int32_t, int32_t row) {
    RV3MacroString& text = StatText(row);
    text.SetStringRef(-1, -1);
    text.ClearArguments();
    return &text;
}

RV3MacroString* KVCmdObject::GetDetailsText(int32_t) {
    RV3MacroString& text = TooltipText();
    text.SetStringRef(-1, -1);
    text.ClearArguments();
    TooltipArticle() = 0;
    TooltipWidth() = 0.0f;
    return &text;
}

uint32_t KVCmdObject::GetStatRows(std::array<RolloverBar, kRolloverBarCount>&) const { return 0; }

void KVCmdObject::GetScreenAnchor(RV3Vector&, RV3EntityGUIWindow*, bool, bool, const RV3Vector&, RV3Vector*) {
    RV3_THROW(RV3Exception, L"Object doesn't have a screen anchor defined.", "KVCmdObject");
}
