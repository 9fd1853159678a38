// What the selection interface shows of a cargo pile: its rollover, where a
// box stands over it, and its side panel with the portraits of what it holds.

#include <algorithm>
#include <cmath>

#include "game/world/KVEntityCargoPile.h"
#include "game/world/KVScreenAnchor.h"
#include "game/world/KVSelectionPanel.h"
#include "game/world/KVSelectionRefresh.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldView.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/gui/RV3EntityGUISpriteGroup.h"
#include "rv3/gui/RV3EntityGUIWindow.h"

void KVEntityCargoPile::FillRolloverWindow(RV3EntityGUIWindow& window) {
    RV3EntityGUIWindow* items = window.FindChild("Items", kRV3ClassUNKN, false);
    auto* icons = items ? dynamic_cast<RV3EntityGUISpriteGroup*>(items->FindChild("RolloverIcons", kRV3ClassUNKN, false))
                        : nullptr;
    if (icons) icons->ClearSprites();
}

namespace {

// The side panel's layout, in the interface's screen units.
constexpr float kPileListLeft = 0.41093746f;
constexpr float kPileListTop = 0.925f;

RV3EntityGUIWindow* FindPanelItem(const KVSelectionPanel& panel, const char* name) {
    RV3EntityGUIWindow* items =
        panel.sceneWindow ? panel.sceneWindow->FindChild("Items", kRV3ClassUNKN, false) : nullptr;
    return items ? items->FindChild(name, kRV3ClassUNKN, false) : nullptr;
}

float PileListWidth(const KVSelectionPanel& panel) {
    const float width = panel.sceneWindow ? panel.sceneWindow->GetSize().x : 0.0f;
    return width - 0.196875f - 0.0140625f - 0.00625f - kPileListLeft;
}

}  // namespace

void KVEntityCargoPile::GetScreenAnchor(RV3Vector& out, RV3EntityGUIWindow* window, bool atBase, bool clamp,
                                        const RV3Vector& size, RV3Vector* objectPoint) {
    const KVWorldContext* world = GetWorld();
    const KVWorldView* view = world ? world->Drawing().GetWorldView() : nullptr;
    const RV3Camera* camera = view ? view->GetCamera() : nullptr;
    if (!camera || !window) return;
    const RV3Vector ground = CameraGroundDirection(*camera);
    const float shift = atBase ? -0.375f : 0.375f;
    const float q = m_position[1], p = m_position[0];
    const auto onScreen = [&](const gfx9::D3DXVECTOR3& at) {
        const gfx9::D3DXVECTOR3 projected = ProjectAnchorPoint(*camera, at);
        const float depth = std::max(std::fabs(projected.z), 1e-6f);
        return RV3Vector(projected.x / depth, projected.y / depth);
    };
    const gfx9::D3DXVECTOR3 point(q + shift * ground.x, m_height + (atBase ? 0.0f : 1.0f), p + shift * ground.y);
    out = PlaceAnchoredBox(*window, onScreen(point), size, atBase, clamp);
    if (objectPoint) *objectPoint = WindowPointAt(*window, onScreen(gfx9::D3DXVECTOR3(q, m_height, p)));
}

void KVEntityCargoPile::FillSidePanel(KVSelectionPanel& panel) {
    const uint32_t mask = SelectionRefreshMask(*this);
    if (mask == KVSelectionRefresh::kRefreshAll) {
        for (const char* pillar : {"NearRightPillar", "MidRightPillar"})
            if (RV3EntityGUIWindow* window = FindPanelItem(panel, pillar)) window->SetVisible(false);
        for (RV3EntityGUIWindow* window : panel.controlButtons)
            if (window) window->SetVisible(false);
        panel.HideInfoPanels();
    }
    if (mask & KVSelectionRefresh::kRefreshPortraits) {
        const float at[2] = {kPileListLeft, kPileListTop};
        FillPortraitIcons(panel, at, PileListWidth(panel), 1, GetContents(), 1);
    }
    FillPortraitSlot(panel);
}

void KVEntityCargoPile::FillPortraitSlot(KVSelectionPanel& panel) {
    KVCmdObject::FillPortraitSlot(panel);
    if (!(SelectionRefreshMask(*this) & KVSelectionRefresh::kRefreshStatusIcons)) return;
    auto* icons = dynamic_cast<RV3EntityGUISpriteGroup*>(FindPanelItem(panel, "GUIIcons"));
    if (!icons) return;
    icons->SetVisible(panel.IsShown());
    icons->ClearSprites();
    FillPortraitBars(panel, *icons, 0, PileListWidth(panel));
    icons->UpdateVertexBuffer();
}
