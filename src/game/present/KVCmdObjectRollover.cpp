// The rollover window of a commandable object under the pointer: its
// faction's portrait and up to four bars beside it.
#include <algorithm>

#include "game/factions/KVEntityFaction.h"
#include "game/factions/KVEntityFactionType.h"
#include "game/present/KVCmdObjectPresenter.h"
#include "game/world/KVCmdObject.h"
#include "game/present/KVWindowParams.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/gui/RV3EntityGUISpriteGroup.h"

namespace {

// Screen units of the panel's layout.
constexpr float kUnit = 0.00625f;
// Nine units of kUnit. The strip runs from 9.5 to 24.5 units and the bars from 12.5 to 24, so
// everything fits the 25-unit box asked for below.
constexpr float kPortraitSize = 0.05625f;
constexpr float kStripX = 0.059375f;
constexpr float kStripWidth = 0.09375f;
constexpr float kIconX = 0.0625f;
constexpr float kRolloverIconSize = 0.0125f;
constexpr float kBarX = 0.078125f;
constexpr float kBarWidth = 0.071875f;
constexpr float kRolloverBarHeight = 0.0125f;

// Cells of the interface atlas: 32 columns of 1/32, rows of 1/64, inset by a texel.
constexpr float kCellWidth = 0.029296875f;
constexpr float kCellHeight = 0.0146484375f;
constexpr float kIconInset = 0.00048828125f;
constexpr float kBarInset = 0.0009765625f;
constexpr float kBarBackgroundU = 0.6259765625f;
constexpr float kBarBackgroundV = 0.12548828125f;
constexpr float kStripU = 0.8759765625f;
constexpr float kStripV = 0.07861328125f;

// Cells are numbered row by row. Cell 70 is column 6, row 2, so U is 6/32 and V is 2/64, each plus
// its inset.
float CellU(uint32_t cell) { return static_cast<float>(cell % 32) * 0.03125f + kBarInset; }
float CellV(uint32_t cell, float inset) { return static_cast<float>(cell / 32) * 0.015625f + inset; }

void AddWhite(RV3EntityGUISpriteGroup& group, float x, float y, float w, float h, float u, float v) {
    group.AddSprite(x, y, w, h, u, v, kCellWidth, kCellHeight, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f);
}

}  // namespace

// The bars are fetched before the anchor because their number decides the width of the box.
// Sprites are only added here; the group is not cleared.
void KVCmdObjectPresenter::FillRolloverWindow(KVCmdObject& object, RV3EntityGUIWindow* sceneWindow) {
    RV3EntityGUIWindow* items = sceneWindow ? sceneWindow->FindChild("Items", kRV3ClassUNKN, false) : nullptr;
    auto* icons = items ? dynamic_cast<RV3EntityGUISpriteGroup*>(items->FindChild("RolloverIcons", kRV3ClassUNKN, false))
                        : nullptr;
    const KVEntityFaction* faction = object.GetFaction();
    std::array<KVCmdObject::RolloverBar, KVCmdObject::kRolloverBarCount> bars{};
    // Capped at the array's size, so the loop below cannot read past the bars.
    const uint32_t n = std::min(object.GetStatRows(bars), KVCmdObject::kRolloverBarCount);

    RV3Vector corner;
    object.GetScreenAnchor(corner, sceneWindow, true, true,
                           RV3Vector((n > 0 ? 25.0f : 9.0f) * kUnit, kPortraitSize), nullptr);
    const float x = corner.x;
    const float y = corner.y;
    RV3EntityGUIWindow* portrait = items ? items->FindChild("RolloverPortrait", kRV3ClassUNKN, false) : nullptr;
    if (!icons || !portrait) return;

    // An index that names no faction shows no portrait.
    const KVEntityFactionType* type = faction ? faction->GetType() : nullptr;
    portrait->SetRect(x, y, kPortraitSize, kPortraitSize);
    portrait->SetVisible(type != nullptr);
    portrait->SetDisabled(true);
    if (type) {
        // A negative slot counts as 0. Slot 18 lies in column 2, row 1 of the shield sheet, giving
        // u 0.125 and v 0.03125.
        const auto cell = static_cast<uint32_t>(std::max(type->GetShieldSlot(), 0));
        const float u = static_cast<float>(cell % 16) * 0.0625f;
        const float v = static_cast<float>(cell / 16) * 0.03125f;
        SetWindowVector(portrait, "PortraitSlot", u, v, 0.0625f, 0.03125f);
        SetWindowVector(portrait, "MaskSlot", u, v, 0.0625f, 0.03125f);
    }
    if (n == 0) return;

    const float rows = static_cast<float>(n);
    // A bar is 2 units high, with half a unit above, between and below. Two bars need 5.5 units,
    // so an offset of 1.75 centres the strip on the 9-unit portrait; four need 10.5, and the
    // offset of -0.75 lets the strip overhang at both ends.
    const float stripHeight = 0.5f * (rows + 1.0f) + 2.0f * rows;
    const float offset = 0.5f * (9.0f - stripHeight) * kUnit;
    AddWhite(*icons, x + kStripX, y + offset, kStripWidth, stripHeight * kUnit, kStripU, kStripV);
    for (uint32_t i = 0; i < n; ++i) {
        const float row = static_cast<float>(i);
        // Must follow the same spacing as stripHeight: row 1 starts 3 units below the strip's top.
        const float top = y + (0.5f * (row + 1.0f) + 2.0f * row) * kUnit + offset;
        const KVCmdObject::RolloverBar& bar = bars[i];
        AddWhite(*icons, x + kIconX, top, kRolloverIconSize, kRolloverIconSize, CellU(bar.iconCell), CellV(bar.iconCell, kIconInset));
        AddWhite(*icons, x + kBarX, top, kBarWidth, kRolloverBarHeight, kBarBackgroundU, kBarBackgroundV);
        // Only the width shrinks with the fraction while the texture extent stays a full cell, so
        // the image is squeezed, not cropped. The clamp keeps the fill within its background.
        AddWhite(*icons, x + kBarX, top, std::clamp(bar.fraction, 0.0f, 1.0f) * kBarWidth, kRolloverBarHeight,
                 CellU(bar.barCell), CellV(bar.barCell, kBarInset));
    }
}
