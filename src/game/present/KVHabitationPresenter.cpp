// The side panel's rows of a city's or building's figures and its stockpile buttons, laid
// out in the panel's windows. Only the presentation fills them, so the habitation's member is
// defined here.
#include <array>
#include <cstddef>

#include "game/cities/KVHabitation.h"
#include "game/present/KVPanelItems.h"
#include "game/world/KVSelectionPanel.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/gui/RV3EntityGUISpriteGroup.h"
#include "rv3/gui/RV3EntityGUIWindow.h"
#include "rv3/gui/text/RV3EntityGUIPageLayout.h"
#include "rv3/types/RV3MacroString.h"

// Rows go down the panel from 0.825 in steps of 0.025. The step is taken even where a row has no
// window or icon, so the others keep their places.
void KVHabitation::FillStatRows(KVSelectionPanel& panel, bool showControls) {
    const float left = PanelSceneWidth(panel.sceneWindow) - 0.196875f - 0.140625f + 0.0140625f;
    auto* icons = dynamic_cast<RV3EntityGUISpriteGroup*>(FindPanelItem(panel.sceneWindow, "GUIIcons"));
    float y = 0.825f;
    for (int32_t i = kFirstStatRow; i <= kLastStatRow; ++i) {
        const auto row = static_cast<size_t>(i);
        RV3EntityGUIPageLayout* window = panel.unitTexts[row];
        if (window) {
            window->SetVisible(true);
            window->SetRect(left + 0.015625f + 0.00625f, y - 0.0078125f, 0.1125f, 0.03125f);
        }
        const int32_t kind = GetPanelEntry(i);
        const RV3MacroString* text = GetStatText(kind, i);
        // The panel remembers the macro each row last showed, so an unchanged text is neither
        // expanded nor set again.
        if (window && text && !text->Equals(panel.unitTextMacros[row])) {
            window->SetText(text->Expand());
            panel.unitTextMacros[row].Assign(*text);
        }
        if (window && window->IsLayoutDirty()) window->Think(0.0f);
        const int32_t cell = GetStatIcon(kind);
        // The atlas is 16 cells wide and -1 stands for no icon. Cell 18 is column 2, row 1, which
        // gives u 0.126953125 and v 0.064453125; the small offset and reduced size leave an equal
        // margin on each side of the cell.
        if (icons && cell != -1)
            icons->AddSprite(left, y, 0.015625f, 0.015625f, static_cast<float>(cell % 16) * 0.0625f + 0.001953125f,
                             static_cast<float>(cell / 16) * 0.0625f + 0.001953125f, 0.05859375f, 0.05859375f, 0.0f,
                             1.0f, 1.0f, 1.0f, 1.0f);
        y += 0.025f;
    }
    // One position for each control button, so the panel must not hold more than two.
    const std::array<float, 2> buttonX = {left + 0.015625f, left + 0.059375f};
    for (size_t b = 0; b < panel.controlButtons.size(); ++b) {
        RV3EntityGUIWindow* button = panel.controlButtons[b];
        if (!button) continue;
        if (!showControls) {
            button->SetVisible(false);
            continue;
        }
        button->SetPos(buttonX[b], 0.9375f);
        button->SetVisible(panel.IsShown());
        // A habitation the player does not control keeps its buttons in view but disabled.
        button->SetDisabled(!IsPlayerControlled());
        button->Think(0.0f);
    }
}
