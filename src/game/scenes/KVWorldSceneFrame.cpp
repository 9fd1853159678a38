// The in-game interface frame under "Items": the borders and panels laid out
// from the panel flags, the season wheel and compass strip turned every
// frame, and the mini-map's rectangle and its click.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/RV3FourCC.h"
#include "game/camera/CameraLogic.h"
#include "game/scenes/KVEntityWorldScene.h"
#include "game/session/KVGame.h"
#include "rv3/3d/RV3Camera.h"
#include "rv3/3d/mesh/RV3EntitySpriteMesh.h"
#include "rv3/3d/mesh/RV3EntitySpriteMeshType.h"
#include "rv3/3d/shader/RV3ShaderParam.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Profiler.h"
#include "rv3/gui/RV3EntityGUIElement.h"
#include "rv3/gui/RV3EntityGUISprite.h"

namespace {


constexpr float kBorderY = 0.8f;
constexpr float kBorderHeight = 0.0125f;
constexpr float kShortBorder = 0.23593749f;
constexpr float kRightPanel = 0.196875f;
constexpr float kLeftPanel = 0.221875f;
// The other widths are built on this one: kShortBorder is kLeftPanel + kJoin (0.221875 +
// 0.0140625, about 0.2359), and kDetailsLeft is kLeftPanel - kJoin (0.2078125). Change them
// together, or the border pieces no longer meet the panels' edges.
constexpr float kJoin = 0.0140625f;
constexpr float kDetailsLeft = 0.2078125f;
constexpr float kMiniMapAspect = 1.1805208f;
// The reciprocal of kMiniMapAspect (1 / 1.1805208), so dividing by one equals multiplying by the
// other. It is also kImageHeight / kImageWidth, which keeps the map's scale equal along both axes.
constexpr float kImageAspect = 0.8470838f;
constexpr float kImageOriginU = 242.145f, kImageWidth = 1296.7429f;
constexpr float kImageOriginV = 226.238f, kImageHeight = 1098.45f;
constexpr float kDiscoveredMargin = 20.0f;
constexpr float kBorderRepeat = 1.16f;  // texture repeats per scene unit of a border's length
constexpr float kBorderStrip = 0.058f;  // share of the border texture's height drawn

// Accepts null, so the result of a child lookup can be passed straight in and a missing window is
// passed over.
void ShowIf(RV3EntityGUIWindow* window, bool visible) {
    if (window) window->SetVisible(visible);
}

// The border texture tiles along a piece, so the pattern keeps its size
// whatever the piece's length; only the texture's top strip is drawn.
void RepeatBorderTexture(RV3EntityGUIWindow* border) {
    // The cast gives null both for a null window and for one that is not a sprite. A hidden piece
    // is left alone too, so callers must set visibility and width before calling.
    auto* sprite = dynamic_cast<RV3EntityGUISprite*>(border);
    if (!sprite || !sprite->IsVisible()) return;
    RV3EntitySpriteMeshType* type = sprite->GetMesh() ? sprite->GetMesh()->GetSpriteType() : nullptr;
    if (type)
        type->SetVector2Property(RV3EntitySpriteMeshType::kPropertyTexCoordEnd, border->GetWidth() * kBorderRepeat,
                                 kBorderStrip);
}

}  // namespace

// Settles the panel flags first, then derives each piece's visibility and rectangle from them.
// Nothing is kept from the previous layout except the flags, so it can be called again after any
// change.
void KVEntityWorldScene::UpdateGUI() {
    RV3ProfileScope section("KVEntityWorldScene::UpdateGUI", __LINE__);
    // The mini-map's bit is rebuilt from what is both available and wanted, while the other bits
    // keep their values. This must come before p is copied below.
    panelFlags = (panelFlags & ~kPanelMiniMap) | (panelsAvailable & panelsWanted & kPanelMiniMap);
    RV3EntityGUIWindow* items = FindChild("Items", kTagAny, false);
    if (!items) return;
    const auto child = [items](const char* name, uint32_t tag) { return items->FindChild(name, tag, false); };
    const uint32_t p = panelFlags;
    const float W = GetWidth();

    ShowIf(child("LeftPillar", kTagAny), (p & (kPanelMiniMap | kPanelDetails)) != 0);
    ShowIf(child("RightPillar", kTagAny), (p & (kPanelDetails | kPanelCommands)) != 0);
    if (RV3EntityGUIWindow* bottom = child("FrameBottom", kTagSprite)) {
        bottom->SetVisible(true);
        // The bottom border follows the wanted panels, not panelFlags, so it can already span the
        // full width while the panel itself is still hidden.
        const bool wide = (panelsWanted & (kPanelDetails | kPanelCommands)) != 0;
        bottom->SetRect(0.0f, 0.9875f, wide ? W : kShortBorder, kBorderHeight);
        RepeatBorderTexture(bottom);
    }
    RV3EntityGUIWindow* left = child("FrameTopLeft", kTagSprite);
    RV3EntityGUIWindow* right = child("FrameTopRight", kTagSprite);
    if (left && right) {
        // A hidden piece keeps its old rectangle. For a visible one the order matters: the texture
        // repeat is computed from the width that SetRect has just given it.
        const auto place = [](RV3EntityGUIWindow* border, bool visible, float x, float width) {
            border->SetVisible(visible);
            if (!visible) return;
            border->SetRect(x, kBorderY, width, kBorderHeight);
            RepeatBorderTexture(border);
        };
        if (p == 0) {
            place(left, false, 0.0f, 0.0f);
            place(right, false, 0.0f, 0.0f);
        } else if (p == 7) {
            place(left, true, 0.0f, W);
            place(right, false, 0.0f, 0.0f);
        } else if (p == kPanelDetails) {
            // The added 0.028125 is twice kJoin, one for each end. With W = 1.6 the piece starts
            // at 0.2078 and is 1.2094 wide, ending at 1.4172, which is kJoin past the right
            // panel's inner edge.
            place(left, true, kDetailsLeft, W - kLeftPanel - kRightPanel + 0.028125f);
            place(right, false, 0.0f, 0.0f);
        } else {
            const bool details = (p & kPanelDetails) != 0, commands = (p & kPanelCommands) != 0;
            // Without details the left piece covers just the mini-map's corner. With details and
            // no commands it runs on to kJoin past the right panel's inner edge, the same end as
            // when details stand alone.
            const float leftWidth = !details ? kShortBorder : commands ? W - kRightPanel : W - kRightPanel + kJoin;
            place(left, (p & kPanelMiniMap) != 0, 0.0f, leftWidth);
            if (details)
                place(right, commands, kDetailsLeft, W - kLeftPanel - kJoin);
            else
                place(right, commands, W - kRightPanel - kJoin, 0.2109375f);
        }
    }
    ShowIf(child("FarLeftPillar", kTagAny), (p & kPanelMiniMap) != 0);
    ShowIf(child("MiniMap", kTagElement), (p & kPanelMiniMap) != 0);
    ShowIf(child("MiniMapIcons", kTagElement), (p & kPanelMiniMap) != 0);
    ShowIf(child("GUIDetailsBackground", kTagElement), (p & kPanelDetails) != 0);
    ShowIf(child("FarRightPillar", kTagAny), (p & kPanelCommands) != 0);
    ShowIf(child("GUICommandsBackground", kTagElement), (p & kPanelCommands) != 0);
}

void KVEntityWorldScene::UpdateCompass() {
    RV3EntityGUIWindow* items = FindChild("Items", kTagAny, false);
    if (!items) return;
    const RV3TerrainEngine* terrain = m_game ? m_game->GetTerrain() : nullptr;
    // One unit of seasonPosition is a quarter turn, so four units bring the wheel full circle.
    if (RV3EntityGUIWindow* wheel = items->FindChild("SeasonWheel", kTagElement, false); wheel && terrain)
        wheel->SetRotation(terrain->seasonPosition * std::numbers::pi_v<float> / 2.0f);
    auto* strip = dynamic_cast<RV3EntityGUISprite*>(items->FindChild("CompassStrip", kTagElement, false));
    const CameraLogic* cameraLogic = GetCameraLogic();
    const RV3Camera* camera = cameraLogic ? cameraLogic->GetGameCamera() : nullptr;
    if (!strip || !strip->GetMesh() || !camera) return;
    const gfx9::D3DXVECTOR3& dir = camera->GetDirection();
    // Heading uses the horizontal part of the view direction. A camera looking straight down has
    // none, so the strip keeps its last offset and the division below never meets zero.
    const float length = std::sqrt(dir.x * dir.x + dir.z * dir.z);
    if (length <= 0.0f) return;
    // Maps the angle from -180..180 degrees to 0..1: a view along +z gives 0.5, along +x 0.75 and
    // along -x 0.25.
    const float heading =
        (std::atan2(dir.x / length, dir.z / length) * 180.0f / std::numbers::pi_v<float> + 180.0f) / 360.0f;
    const float offset[4] = {0.25f, 1.0f, heading - 0.25f, 0.0f};
    SetShaderVectorParam("TextureOffset", offset, strip->GetExtraShaderParams());
}

// The discovered area plus a margin, widened about its centre to the mini-map's proportions. Both
// the texture rectangle and the click use this result, which keeps what is drawn and what is
// clicked in step. Without a game it is all zeros.
std::array<float, 4> KVEntityWorldScene::GetMiniMapWorldRect() const {
    if (!m_game) return {};
    const RV3VRect& known = m_game->GetDiscoveredArea();
    std::array<float, 4> r = {known.left - kDiscoveredMargin, known.top - kDiscoveredMargin,
                              known.right + kDiscoveredMargin, known.bottom + kDiscoveredMargin};
    const float width = r[2] - r[0], height = r[3] - r[1];
    // Too narrow a rectangle grows sideways: 140 by 200 has ratio 0.7, needs a width of about
    // 236.1, and gains about 48 on each side. The height test prevents a division by zero.
    if (height > 0.0f && width / height < kMiniMapAspect) {
        const float grow = (height / kImageAspect - width) / 2.0f;
        r[0] -= grow;
        r[2] += grow;
    } else {
        // Too wide a rectangle grows in height instead: 300 by 200 needs about 254.1, so about 27
        // is added above and below.
        const float grow = (width / kMiniMapAspect - height) / 2.0f;
        r[1] -= grow;
        r[3] += grow;
    }
    return r;
}

// The image's origin maps to (0, 0). Points outside the image give values below 0 or above 1, as
// nothing is clamped.
std::array<float, 2> KVEntityWorldScene::MapToMiniMapUV(float u, float v) {
    return {(u - kImageOriginU) / kImageWidth, (v - kImageOriginV) * kImageAspect / kImageHeight};
}

std::array<float, 4> KVEntityWorldScene::GetMiniMapUVRect() const {
    const std::array<float, 4> r = GetMiniMapWorldRect();
    const std::array<float, 2> corner = MapToMiniMapUV(r[0], r[1]);
    // Sizes are scaled without subtracting the origin, which is already in the corner. This must
    // use the same factors as MapToMiniMapUV.
    return {corner[0], corner[1], corner[0] + (r[2] - r[0]) / kImageWidth,
            corner[1] + (r[3] - r[1]) * kImageAspect / kImageHeight};
}

void KVEntityWorldScene::MiniMapJump(bool instant) {
    RV3EntityGUIWindow* items = FindChild("Items", kTagAny, false);
    RV3EntityGUIWindow* miniMap = items ? items->FindChild("MiniMap", kTagElement, false) : nullptr;
    CameraLogic* camera = GetCameraLogic();
    // The size checks also protect the divisions that turn the cursor's position into fractions of
    // the window.
    if (!miniMap || !camera || !m_app || miniMap->GetWidth() <= 0.0f || miniMap->GetHeight() <= 0.0f) return;
    RV3Vector local;
    miniMap->ScreenToLocal(local, m_app->GetCursorManager().GetClipPosition());
    const float fx = local.x / miniMap->GetWidth(), fy = local.y / miniMap->GetHeight();
    const std::array<float, 4> r = GetMiniMapWorldRect();
    // The fractions are applied to the rectangle on show: a click a quarter of the way across
    // lands a quarter of the way from r[0] to r[2]. The camera's zoom and angle are passed back
    // unchanged.
    const RV3Vector target(r[0] + (r[2] - r[0]) * fx, r[1] + (r[3] - r[1]) * fy);
    // The camera's flag asks for a timed jump.
    camera->MoveTo(this, target, !instant, camera->GetZoom(), camera->GetAngle(), 1.0f);
}
