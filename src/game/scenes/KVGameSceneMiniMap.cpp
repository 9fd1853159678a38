// The mini-map's frame on the strategy map, its alert icons and the marker
// of the camera's view.

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/camera/CameraLogic.h"
#include "game/hud/KVAlertManager.h"
#include "game/strategymap/KVVectorMap.h"
#include "game/scenes/KVEntityGameScene.h"
#include "game/session/KVGame.h"
#include "rv3/3d/RV3Camera.h"
#include "rv3/3d/shader/RV3ShaderParam.h"
#include "rv3/resources/RV3DynamicTextureResource.h"
#include "rv3/core/RV3Profiler.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/gui/RV3EntityGUISprite.h"
#include "rv3/gui/RV3EntityGUISpriteGroup.h"
#include "rv3/resources/RV3DynamicTextureResource.h"

namespace {

// The mini-map's place in scene units.
constexpr float kLeft = 0.0078125f;
// With the sizes below, the frame runs from 0.8125 down to 0.9875 and its right edge lies at
// 0.2140625. The icon clip and both screen mappings use these same values.
constexpr float kTop = 0.8125f;
constexpr float kWidth = 0.20625f;
constexpr float kHeight = 0.175f;
constexpr float kIconSize = 0.015625f;
// Icons: cells of a 16 x 16 atlas, the window 1/1024 inside the cell.
constexpr float kCell = 0.0625f;
constexpr float kCellInset = 1.0f / 1024.0f;
// The cell's 0.0625 less 1/1024 on both sides, which keeps neighbouring cells from bleeding in
// when the icon is filtered.
constexpr float kIconWindow = 0.060546875f;
// The view marker's window, and its smallest side as a part of the mini-map's width.
constexpr float kMarkerU = 0.3759765625f;
constexpr float kMarkerV = 0.0634765625f;
constexpr float kMarkerWindow = 0.12109375f;
constexpr float kMarkerMinimum = 0.1f;
constexpr float kDegreesPerRadian = 57.2957763671875f;
// Map points in the control texture's texels.
constexpr float kTexelsPerUnit = 1.0f / 1.44f;
// A map x of 1440 is texel 1000 - 108 = 892, or about 0.871 of the texture's width.
constexpr float kControlOffsetU = 108.0f;
constexpr float kControlOffsetV = 56.0f;
constexpr float kControlTexels = 1024.0f;

// Cell {10, 3} starts at u = 10 * 0.0625 + 1/1024 and v = 3 * 0.0625 + 1/1024.
struct Cell {
    uint32_t column, row;
};
// The alert lights in drawing order, each with its three variants' cells.
struct LightIcons {
    // The number of the alert group to read, as passed to GetAlertGroup.
    uint32_t light;
    Cell     variants[3];
};
constexpr LightIcons kLightIcons[] = {
    {2, {{10, 3}, {11, 3}, {12, 3}}},  // unit visible
    {0, {{7, 3}, {8, 3}, {9, 3}}},     // building
    {1, {{8, 1}, {8, 2}, {9, 2}}},     // unit attacked
};

}  // namespace

// Works out which part of the map the frame shows, once in map units and once in texture
// coordinates. The first serves to filter alerts and feed the control texture, the second to
// window the map texture and place the sprites.
void KVEntityGameScene::UpdateMiniMap() {
    RV3ProfileScope section("KVEntityGameScene::UpdateMiniMap", __LINE__);
    // Cleared before the panel test, so a hidden mini-map leaves an empty rectangle instead of the
    // last one shown.
    miniMapRect = {0.0f, 0.0f, 0.0f, 0.0f};
    if (!(KVEntityWorldScene::panelFlags & kPanelMiniMap)) return;
    RV3EntityGUIWindow* items = FindChild("Items", kRV3ClassUNKN, false);
    auto* icons = items ? dynamic_cast<RV3EntityGUISpriteGroup*>(items->FindChild("MiniMapIcons", kRV3ClassGSPG, false))
                        : nullptr;
    auto* miniMap = items ? dynamic_cast<RV3EntityGUISprite*>(items->FindChild("MiniMap", kRV3ClassGSPR, false)) : nullptr;
    const KVGame* game = GetSession();

    float centre[2];
    GetViewCentreMapPos(centre);
    const std::array<float, 2> c = MapToMiniMapUV(centre[0], centre[1]);
    const std::array<float, 4> r = GetMiniMapWorldRect();
    // Stored before the windows are used, so it holds even when either of them is missing.
    miniMapRect = r;
    const std::array<float, 4> q = {r[0] * kTexelsPerUnit - kControlOffsetU, r[1] * kTexelsPerUnit - kControlOffsetV,
                                    r[2] * kTexelsPerUnit - kControlOffsetU, r[3] * kTexelsPerUnit - kControlOffsetV};
    const std::array<float, 4> g = GetMiniMapUVRect();

    if (miniMap) {
        RV3ShaderParamList& params = miniMap->GetExtraShaderParams();
        if (game) SetShaderTextureParam("TexFog", game->GetVectorMap().GetFogTexture(), params);
        // Size first, then origin: a rectangle from (0.25, 0.5) to (0.75, 1) gives 0.5, 0.5, 0.25,
        // 0.5. ControlOffset has the same layout.
        const float window[4] = {g[2] - g[0], g[3] - g[1], g[0], g[1]};
        SetShaderVectorParam("TextureOffset", window, params);
        const float control[4] = {(q[2] - q[0]) / kControlTexels, (q[3] - q[1]) / kControlTexels, q[0] / kControlTexels,
                                  q[1] / kControlTexels};
        SetShaderVectorParam("ControlOffset", control, params);
    }
    if (!icons) return;

    icons->GetClip() = RV3VRect{kLeft, kTop, kLeft + kWidth, kTop + kHeight};
    // The sprites are built anew on each update; without this the old icons would pile up.
    icons->ClearSprites();
    const float gw = g[2] - g[0], gh = g[3] - g[1];
    // Maps the shown texture range linearly onto the frame: g[0] lands on kLeft, and the midpoint
    // on 0.0078125 + 0.103125 = 0.1109375.
    const auto screenX = [&](float a) { return kLeft + kWidth * (a - g[0]) / gw; };
    const auto screenY = [&](float b) { return kTop + kHeight * (b - g[1]) / gh; };
    const KVAlertManager& alerts = GetAlertManager();
    for (const LightIcons& light : kLightIcons) {
        std::vector<KVWorldObject*> tracked;
        for (const KVAlertManager::Alert& alert : alerts.GetAlertGroup(light.light))
            if (alert.object.IsValid()) tracked.push_back(alert.object.Get());
        // Sorting by id makes overlapping icons stack the same way whatever order the alert group
        // is in.
        std::stable_sort(tracked.begin(), tracked.end(),
                         [](const KVWorldObject* a, const KVWorldObject* b) { return a->GetID() < b->GetID(); });
        for (const KVWorldObject* object : tracked) {
            const RV3Vector at = object->GetPosition();
            // The comparisons are strict, so an object exactly on the border gets no icon.
            if (!(r[0] < at.x && at.x < r[2] && r[1] < at.y && at.y < r[3])) continue;
            const std::array<float, 2> ab = MapToMiniMapUV(at.x, at.y);
            // The variant follows from the id, so an object keeps its picture between updates: id
            // 7 takes variant 1.
            const Cell cell = light.variants[object->GetID() % 3];
            icons->AddSprite(screenX(ab[0]) - kIconSize / 2.0f, screenY(ab[1]) - kIconSize / 2.0f, kIconSize, kIconSize,
                             static_cast<float>(cell.column) * kCell + kCellInset,
                             static_cast<float>(cell.row) * kCell + kCellInset, kIconWindow, kIconWindow, 0.0f, 1.0f,
                             1.0f, 1.0f, 1.0f);
        }
    }

    // The share of the shown map's width that the camera's view covers. At 1 or more the view is
    // as wide as the mini-map, and the marker is left out.
    const float k = GetGroundViewWidth(0.0f, 0.5f) / (r[2] - r[0]);
    const CameraLogic* cameraLogic = GetCameraLogic();
    const RV3Camera* camera = cameraLogic ? cameraLogic->GetGameCamera() : nullptr;
    if (k < 1.0f && camera) {
        // A share of 0.25 gives a side of 0.0515625; a share of 0.05 is raised to 0.1 and gives
        // 0.020625, so the marker stays visible when zoomed in.
        const float side = kWidth * std::max(k, kMarkerMinimum);
        const gfx9::D3DXVECTOR3& dir = camera->GetDirection();
        // The angle is measured from the z axis towards x, then turned by a quarter: a view along
        // z gives 90 degrees, one along x gives 180.
        const float degrees = std::atan2(dir.x, dir.z) * kDegreesPerRadian + 90.0f;
        icons->AddSprite(screenX(c[0]) - side / 2.0f, screenY(c[1]) - side / 2.0f, side, side, kMarkerU, kMarkerV,
                         kMarkerWindow, kMarkerWindow, degrees, 0.0f, 1.0f, 0.0f, 1.0f);
    }
    // Must follow the last AddSprite. It also runs when no marker was added, so the cleared and
    // refilled icons take effect.
    icons->UpdateVertexBuffer();
}
