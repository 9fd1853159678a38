#pragma once
// The texts a commandable object hands its panel rows and its tooltip. Each
// object keeps its own, made on the first text asked of it, so the text one
// caller holds is never rewritten by another object's tooltip.

#include <array>
#include <cstdint>

#include "game/world/KVSelectionPanel.h"
#include "rv3/types/RV3MacroString.h"

struct KVPanelTexts {
    // The title line of the panel's details.
    RV3MacroString title;
    // The tooltip, also the details text of kinds without their own.
    RV3MacroString tooltip;
    // The encyclopedia article the tooltip and the details text offer (0: none).
    uint32_t tooltipArticle = 0;
    // The width the tooltip asks for, in the interface's pixels (0: the scene's own page width).
    float tooltipWidth = 0.0f;
    // The twelve stat rows of the side panel.
    std::array<RV3MacroString, KVSelectionPanel::kRowCount> statRows;
    // The tooltip's two input hint lines.
    std::array<RV3MacroString, 2> hintLines;
    // A place's rows 6 to 11 and its details block.
    std::array<RV3MacroString, 6> placeRows;
    RV3MacroString placeDetails;
};
