// The game scene's frame: the world scene's step, then the session's work
// that runs on the interface side, in a fixed order, every frame (paused
// time reaches the objects as a game frame time of 0).

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/camera/CameraLogic.h"
#include "game/hud/KVAlertManager.h"
#include "game/hud/KVCaptionManager.h"
#include "game/hud/KVCommandSlot.h"
#include "game/hud/KVContextWheel.h"
#include "game/hud/KVPortraitSlot.h"
#include "game/hud/KVSelectBar.h"
#include "game/map/KVVectorMap.h"
#include "game/routes/KVTradeRoute.h"
#include "game/scenes/KVEntityGameScene.h"
#include "game/session/KVGame.h"
#include "game/world/KVSessionConstants.h"
#include "game/units/KVEntityUnit.h"
#include "game/world/KVBloodDecal.h"
#include "game/world/KVEntityParticleBaseType.h"
#include "game/world/KVNewsTag.h"
#include "game/world/KVSelectionRefresh.h"
#include "game/world/KVTagBase.h"
#include "game/world/KVWorldPatch.h"
#include "platform/gfx9/D3DXMath.h"
#include "rv3/3d/RV3Camera.h"
#include "rv3/3d/shader/RV3ShaderManager.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Profiler.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/gui/RV3EntityGUISpriteGroup.h"

namespace {

constexpr int32_t kThinkCamUpParam = 29;
constexpr int32_t kThinkCamRightParam = 30;
// Blood decals are deleted once they are this many calendar days old.
constexpr float kBloodDecalDays = 8.0f;
// Routes neither on screen nor busy think after half a day while fewer than
// this many routes were busy this frame, and after a whole day in any case.
constexpr uint32_t kBusyRoutesForHalfDay = 20;

bool IsBusyRoute(KVTradeRoute::RouteState state) {
    return state == KVTradeRoute::RouteState::Initializing || state == KVTradeRoute::RouteState::Building;
}

bool IsShownThisFrame(const KVWorldObject& object) { return object.GetDrawState() == 1 || object.GetDrawState() == 2; }

}  // namespace

void KVEntityGameScene::Think(float dt) {
    RV3EntityGUIWindow* items = FindChild("Items", kTagAny, false);
    auto* rolloverIcons =
        dynamic_cast<RV3EntityGUISpriteGroup*>(items ? items->FindChild("RolloverIcons", kRV3ClassGSPG, false) : nullptr);
    RV3ProfileScope section("KVEntityGameScene::Think", __LINE__);
    GetRenderList().Clear();
    buffIcons.clear();
    if (rolloverIcons) rolloverIcons->ClearSprites();

    UpdateSeasonText();
    UpdateLogMessages();
    ApplyFontScale();
    KVEntityWorldScene::Think(dt);
    UpdateMouseCommands();
    KVGame* game = GetGame();
    if (game && game->GetSelection().CountSelected(0) != 0 && mouseOverWorld && m_contextWheel->state != KVContextWheel::Hidden &&
        m_contextWheel->GetCurrentCommand()) {
        const CameraLogic* camera = GetCameraLogic();
        const RV3Camera* view = camera ? camera->GetGameCamera() : nullptr;
        if (view && view->GetPosition().y < game->GetGlobals().maxUnitSelectDistance) PreviewSiegeFormation();
    }
    if (game) {
        RV3ProfileScope bins("brigadeupdate", __LINE__);
        KVObjectScheduler<KVBrigade>& scheduler = game->GetBrigadeScheduler();
        for (int32_t level = 0; level < KVObjectScheduler<KVBrigade>::kLevelCount; ++level)
            if (auto* bin = scheduler.GetBin(level)) bin->Update();
    }
    newsReleaseTimer = std::min(newsReleaseTimer + dt / 1000.0f, KVNewsTag::kTimerCap);
    ThinkTags(dt);
    ReleaseNews();
    if (game) {
        ThinkDyingUnits();
        ThinkBloodDecals();
        game->ThinkMissiles();
        ThinkTradeRoutes();
        {
            RV3ProfileScope cities("citythink", __LINE__);
            ThinkCities();
        }
        {
            RV3ProfileScope buildings("buildingthink", __LINE__);
            ThinkBuildings();
        }
        ThinkCargoPiles();
        ThinkTerrainProps();
    }
    UpdateCameraVectors();
    ThinkParticles();
    RefreshResourceBar(false);
    ScrollPortraits();
    if (KVSelectionRefresh::GetMask() != 0) {
        UpdateGUI();
        KVSelectionRefresh::SetMask(0);
    }
    UpdateCommandGrid();
    m_contextWheel->Think(dt);
    UpdateTooltip();
    UpdateRolloverPortrait();
    if (rolloverIcons && !rolloverIcons->GetQuads().empty()) {
        rolloverIcons->UpdateVertexBuffer();
        rolloverIcons->SetVisible(true);
        rolloverIcons->SetDisabled(true);
    }
    UpdateRegionName();
    UpdateFog();
    m_alertManager->Update();
    m_captionManager->Update();
    m_selectBar->Think();
    UpdatePauseColour();
    GetRenderObjects();
    UpdateLogBackground();
}

void KVEntityGameScene::ThinkTags(float dt) {
    uint32_t ordinal = 0;
    for (auto it = tags.Begin(); it.IsValid();) {
        KVTagBase& tag = *it;
        if (tag.IsDismissed()) {
            it = tags.Erase(it);
            continue;
        }
        if (auto* news = dynamic_cast<KVNewsTag*>(&tag); news && news->IsInLog()) news->SetRow(ordinal++);
        tag.Update(dt);
        ++it;
    }
}

void KVEntityGameScene::ReleaseNews() {
    std::vector<KVTagBase*> frontToBack;
    for (auto it = tags.Begin(); it.IsValid(); ++it) frontToBack.push_back(it.Get());
    KVGame* game = GetGame();
    // The timer has moved already this frame.
    KVNewsTag::ArrangeLog(frontToBack, newsReleaseTimer, 0.0f, game ? game->GetWorldEvents() : nullptr);
}

void KVEntityGameScene::ThinkDyingUnits() {
    KVGame& game = *GetGame();
    auto& dying = game.GetDyingUnits();
    for (auto it = dying.begin(); it != dying.end();) {
        if (!it->IsValid()) {
            it = dying.erase(it);
            continue;
        }
        KVEntityUnit& unit = **it;
        if (unit.deathProgress < 1.0f) {
            unit.Think();
            unit.StampTime();
            ++it;
            continue;
        }
        game.GetUnits().Erase(*it);
        it = dying.erase(it);
    }
}

void KVEntityGameScene::ThinkBloodDecals() {
    KVGame& game = *GetGame();
    const float today = game.GetGameDay();
    RV3PtrList<KVBloodDecal>& decals = game.GetBloodDecals();
    for (auto it = decals.Begin(); it.IsValid();) {
        if (today - it->createdDay > kBloodDecalDays)
            it = decals.Erase(it);
        else
            ++it;
    }
}

void KVEntityGameScene::ThinkTradeRoutes() {
    KVGame& game = *GetGame();
    const float msecInDay = KVSession::g_msecInDay;
    const float days = msecInDay > 0.0f ? game.GetGameFrameMs() / msecInDay : 0.0f;
    const auto trades = [](const KVTradeRoute& route) {
        return route.GetState() == KVTradeRoute::RouteState::Active && !route.IsWinterBlocked() &&
               !route.IsRecentlyInterrupted();
    };
    uint32_t busy = 0;
    RV3PtrList<KVTradeRoute>& routes = game.GetTradeRoutes();
    for (auto it = routes.Begin(); it.IsValid();) {
        KVTradeRoute& route = *it;
        if ((route.GetDetailLevel() == 1 && IsShownThisFrame(route)) || IsBusyRoute(route.GetState())) {
            route.Think();
            route.UpdateVisuals();
            route.StampTime();
            ++busy;
        } else {
            const float age = route.GetFrameAge();
            if ((age > 0.5f && busy < kBusyRoutesForHalfDay) || age > 1.0f) {
                route.Think();
                route.StampTime();
            }
        }
        if (days > 0.0f && trades(route)) route.UpdateTradeRate(days);
        if (route.GetState() == KVTradeRoute::RouteState::Delete)
            it = routes.Erase(it);
        else
            ++it;
    }
    if (days <= 0.0f) return;
    for (auto it = routes.Begin(); it.IsValid(); ++it)
        if (trades(*it)) it->TransferGoods(days);
}

void KVEntityGameScene::UpdateCameraVectors() {
    RV3App* app = GetApp();
    RV3ShaderManager* shaders = app ? app->GetShaderManager() : nullptr;
    const CameraLogic* camera = GetCameraLogic();
    const RV3Camera* view = camera ? camera->GetGameCamera() : nullptr;
    if (!shaders || !view) return;
    using gfx9::D3DXVECTOR3;
    const D3DXVECTOR3 direction = view->GetDirection();
    const D3DXVECTOR3 worldUp(0.0f, 1.0f, 0.0f);
    D3DXVECTOR3 right;
    D3DXVECTOR3 up;
    gfx9::D3DXVec3Cross(&right, &worldUp, &direction);
    gfx9::D3DXVec3Normalize(&right, &right);
    gfx9::D3DXVec3Cross(&up, &direction, &right);
    gfx9::D3DXVec3Normalize(&up, &up);
    const float upValue[4] = {up.x, up.y, up.z, 0.0f};
    const float rightValue[4] = {right.x, right.y, right.z, 0.0f};
    shaders->SetVectorParam(kThinkCamUpParam, upValue);
    shaders->SetVectorParam(kThinkCamRightParam, rightValue);
}

void KVEntityGameScene::ThinkParticles() {
    RV3ProfileScope section("particlethink", __LINE__);
    KVGame* game = GetGame();
    const float frameMs = game ? game->GetGameFrameMs() : 0.0f;
    for (RV3EntityBaseType* type : particleTypes) {
        auto* particles = dynamic_cast<RV3EntityParticleSystemType*>(type);
        if (!particles) continue;
        auto* kind = dynamic_cast<KVEntityParticleBaseType*>(type);
        const bool onMap = kind && kind->ShowsOnStrategyMap();
        if (strategyBlend >= 1.0f && !onMap)
            particles->ClearParticles();
        else if ((strategyBlend <= 0.0f || fogBlend < 0.25f) && onMap)
            particles->ClearParticles();
        else
            particles->UpdateParticles(frameMs);
    }
}

void KVEntityGameScene::ScrollPortraits() {
    KVGame* game = GetGame();
    if (!game || !game->GetSelection().GetPrimarySelection(0) || portraitScroll == portraitScrollTarget) return;
    const float seconds = game->GetGameTime().GetRealFrameTime() / 1000.0f;
    const float speed = std::clamp(20.0f * std::fabs(portraitScrollTarget - portraitScroll), 1.0f / 3.0f, 2.0f);
    const float step = speed * seconds;
    if (portraitScroll < portraitScrollTarget)
        portraitScroll = std::min(portraitScroll + step, portraitScrollTarget);
    else
        portraitScroll = std::max(portraitScroll - step, portraitScrollTarget);
    KVSelectionRefresh::AddBits(KVSelectionRefresh::kRefreshPortraits);
}

void KVEntityGameScene::UpdateRolloverPortrait() {
    KVGame* game = GetGame();
    KVCmdObject* highlighted =
        game && m_contextWheel->state != KVContextWheel::Open && game->GetSelection().CountHighlighted(0) != 0
            ? game->GetSelection().GetFirstHighlighted(0)
            : nullptr;
    if (highlighted && IsShownThisFrame(*highlighted) && !highlighted->IsHidden()) {
        highlighted->FillRolloverWindow(this);
        return;
    }
    RV3EntityGUIWindow* items = FindChild("Items", kTagAny, false);
    if (RV3EntityGUIWindow* rollover = items ? items->FindChild("RolloverPortrait", kTagAny, false) : nullptr)
        rollover->SetVisible(false);
}

void KVEntityGameScene::UpdateFog() {
    KVGame* game = GetGame();
    if (!game) return;
    {
        RV3ProfileScope section("fogupdate", __LINE__);
        for (KVWorldPatch* patch : game->GetSightPatchQueue()) patch->UpdateFogVisibility(false);
    }
    {
        RV3ProfileScope section("vectormapupdate", __LINE__);
        game->GetVectorMap().UpdateFogTexture();
    }
    RV3ProfileScope section("fogpatches", __LINE__);
    game->ClearPatchQueues(true);
}

void KVEntityGameScene::UpdatePauseColour() {
    RV3EntityGUIWindow* pause = hudButtons[kHudPause];
    KVGame* game = GetGame();
    if (!pause || !game) return;
    KVGameTime& time = game->GetGameTime();
    if (!time.IsPaused() && !time.IsPauseLocked()) {
        pause->SetColour(1.0f, 1.0f, 1.0f);
        pause->SetAlpha(1.0f);
        return;
    }
    float v = static_cast<float>(std::fmod(time.GetRealClock(), 0.5)) * 4.0f;
    if (v > 1.0f) v = 2.0f - v;
    const float c = 0.5f + 0.5f * v;
    pause->SetColour(c, c, c);
    pause->SetAlpha(1.0f);
}
