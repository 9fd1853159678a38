// The game scene's frame: its share of the world's step (the hooks the step
// runs between its phases), and the HUD's work after it.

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
#include "game/scenes/KVEntityGameScene.h"
#include "game/session/KVGame.h"
#include "game/world/KVEntityParticleBaseType.h"
#include "game/present/KVNewsTag.h"
#include "game/world/KVSelectionRefresh.h"
#include "game/world/KVTagBase.h"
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

bool IsShownThisFrame(const KVWorldObject& object) { return object.GetDrawState() == 1 || object.GetDrawState() == 2; }

}  // namespace

// Runs one frame in a fixed order: clear what the last frame gathered, refresh the texts, step the
// world, then do the HUD work that follows the step. The mouse commands, the news and the panels
// run inside the world's step through AfterPaths, AfterBrigades and BeforeFog when there is a
// game.
void KVEntityGameScene::Think(float dt) {
    RV3EntityGUIWindow* items = FindChild("Items", kTagAny, false);
    auto* rolloverIcons =
        dynamic_cast<RV3EntityGUISpriteGroup*>(items ? items->FindChild("RolloverIcons", kRV3ClassGSPG, false) : nullptr);
    RV3ProfileScope section("KVEntityGameScene::Think", __LINE__);
    GetRenderList().Clear();
    buffIcons.clear();
    // Emptied before the step because ThinkPanels, which runs during it, uploads whatever quads
    // the group holds by then.
    if (rolloverIcons) rolloverIcons->ClearSprites();

    UpdateSeasonText();
    UpdateLogMessages();
    ApplyFontScale();
    // With a game, the world's step runs the hooks below between its phases.
    KVEntityWorldScene::Think(dt);
    // Without a game the same work is called directly, in the order of the hooks. The siege
    // preview is left out, as it needs a game.
    if (!GetSession()) {
        UpdateMouseCommands();
        ThinkNews(dt);
        ThinkPanels(dt);
    }
    m_alertManager->Update();
    m_captionManager->Update();
    m_selectBar->Think();
    UpdatePauseColour();
    GetRenderObjects();
    UpdateLogBackground();
}

void KVEntityGameScene::AfterPaths(const KVFrameStep& step) {
    KVEntityWorldScene::AfterPaths(step);
    UpdateMouseCommands();
    const KVGame* game = GetSession();
    // The preview needs a selection, the cursor over the world, a wheel that is not hidden and
    // holds a command, and a camera lower than maxUnitSelectDistance.
    if (game && Controls()->GetSelection().CountSelected(0) != 0 && mouseOverWorld && m_contextWheel->state != KVContextWheel::Hidden &&
        m_contextWheel->GetCurrentCommand()) {
        const CameraLogic* camera = GetCameraLogic();
        const RV3Camera* view = camera ? camera->GetGameCamera() : nullptr;
        if (view && view->GetPosition().y < game->GetGlobals().maxUnitSelectDistance) PreviewSiegeFormation();
    }
}

void KVEntityGameScene::AfterBrigades(const KVFrameStep& step) { ThinkNews(step.realMs); }

void KVEntityGameScene::BeforeFog(const KVFrameStep& step) { ThinkPanels(step.realMs); }

void KVEntityGameScene::ThinkNews(float dt) {
    // The frame time comes in milliseconds and the timer counts seconds, so a 20 ms frame adds
    // 0.02. The cap stops a long quiet spell from building up more than kTimerCap.
    newsReleaseTimer = std::min(newsReleaseTimer + dt / 1000.0f, KVNewsTag::kTimerCap);
    // Dismissed tags leave the list here, before ReleaseNews collects pointers to those that
    // remain.
    ThinkTags(dt);
    ReleaseNews();
}

void KVEntityGameScene::ThinkPanels(float dt) {
    RV3EntityGUIWindow* items = FindChild("Items", kTagAny, false);
    auto* rolloverIcons =
        dynamic_cast<RV3EntityGUISpriteGroup*>(items ? items->FindChild("RolloverIcons", kRV3ClassGSPG, false) : nullptr);
    UpdateCameraVectors();
    ThinkParticles();
    RefreshResourceBar(false);
    ScrollPortraits();
    // ScrollPortraits above may add its bit, so a scroll step is drawn in the same frame. The mask
    // is cleared only after UpdateGUI, so bits added during that call are dropped as well.
    if (SelectionRefresh().GetMask() != 0) {
        UpdateGUI();
        SelectionRefresh().SetMask(0);
    }
    UpdateCommandGrid();
    m_contextWheel->Think(dt);
    // Reads the command slots and the wheel's state, so it follows the updates of both.
    UpdateTooltip();
    UpdateRolloverPortrait();
    if (rolloverIcons && !rolloverIcons->GetQuads().empty()) {
        rolloverIcons->UpdateVertexBuffer();
        rolloverIcons->SetVisible(true);
        rolloverIcons->SetDisabled(true);
    }
    UpdateRegionName();
}

void KVEntityGameScene::ThinkTags(float dt) {
    uint32_t ordinal = 0;
    for (auto it = tags.Begin(); it.IsValid();) {
        KVTagBase& tag = *it;
        // Tags are erased only in this pass, which lets other loops over the list dismiss a tag
        // and go on. Erase returns the next tag, so the increment is skipped. A tag dismissed
        // during its own Update stays listed until the next pass.
        if (tag.IsDismissed()) {
            it = tags.Erase(it);
            continue;
        }
        // Rows count only the news in the log, without gaps: logged news, an object tag, logged
        // news gives rows 0 and 1. The row is set before Update so that the tag works with its
        // current place.
        if (auto* news = dynamic_cast<KVNewsTag*>(&tag); news && news->IsInLog()) news->SetRow(ordinal++);
        tag.Update(dt);
        ++it;
    }
}

void KVEntityGameScene::ReleaseNews() {
    // Borrowed pointers in list order, used for this one call; the list keeps ownership.
    std::vector<KVTagBase*> frontToBack;
    for (auto it = tags.Begin(); it.IsValid(); ++it) frontToBack.push_back(it.Get());
    const KVGame* game = GetSession();
    // The timer has moved already this frame.
    KVNewsTag::ArrangeLog(frontToBack, newsReleaseTimer, 0.0f, game ? game->GetWorldEvents() : nullptr);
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
    // Looking along (0, 0, 1) gives right (1, 0, 0) and up (0, 1, 0). A tilted view makes this
    // product shorter than one, hence the normalising.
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
    const KVGame* game = GetSession();
    // Particles run on game time, unlike the news and panels, which get real time; without a game
    // they advance by zero.
    const float frameMs = game ? game->GetFrameTime().gameMs : 0.0f;
    for (RV3EntityBaseType* type : particleTypes) {
        auto* particles = dynamic_cast<RV3EntityParticleSystemType*>(type);
        if (!particles) continue;
        auto* kind = dynamic_cast<KVEntityParticleBaseType*>(type);
        const bool onMap = kind && kind->ShowsOnStrategyMap();
        // Ordinary particles are cleared once the strategy map is fully blended in, and map
        // particles while it is fully out or fogBlend is below 0.25. At strategyBlend 0.5 and
        // fogBlend 0.5 both kinds update. A type that is not a KVEntityParticleBaseType counts as
        // ordinary.
        if (strategyBlend >= 1.0f && !onMap)
            particles->ClearParticles();
        else if ((strategyBlend <= 0.0f || fogBlend < 0.25f) && onMap)
            particles->ClearParticles();
        else
            particles->UpdateParticles(frameMs);
    }
}

void KVEntityGameScene::ScrollPortraits() {
    const KVGame* game = GetSession();
    // The exact comparison works because the steps below are clamped to land on the target itself.
    if (!game || !Controls()->GetSelection().GetPrimarySelection(0) || portraitScroll == portraitScrollTarget) return;
    const float seconds = game->GetGameTime().GetRealFrameTime() / 1000.0f;
    // The scroll slows as it nears the target: a distance of 1 gives speed 2, 0.05 gives 1. The
    // floor of 1/3 makes it arrive instead of creeping ever closer.
    const float speed = std::clamp(20.0f * std::fabs(portraitScrollTarget - portraitScroll), 1.0f / 3.0f, 2.0f);
    const float step = speed * seconds;
    if (portraitScroll < portraitScrollTarget)
        portraitScroll = std::min(portraitScroll + step, portraitScrollTarget);
    else
        portraitScroll = std::max(portraitScroll - step, portraitScrollTarget);
    SelectionRefresh().AddBits(KVSelectionRefresh::kRefreshPortraits);
}

void KVEntityGameScene::UpdateRolloverPortrait() {
    const KVGame* game = GetSession();
    // An open wheel suppresses the rollover, which then takes the hiding path below.
    KVCmdObject* highlighted =
        game && m_contextWheel->state != KVContextWheel::Open && Controls()->GetSelection().CountHighlighted(0) != 0
            ? Controls()->GetSelection().GetFirstHighlighted(0)
            : nullptr;
    if (highlighted && IsShownThisFrame(*highlighted) && !highlighted->IsHidden()) {
        highlighted->FillRolloverWindow(this);
        return;
    }
    RV3EntityGUIWindow* items = FindChild("Items", kTagAny, false);
    if (RV3EntityGUIWindow* rollover = items ? items->FindChild("RolloverPortrait", kTagAny, false) : nullptr)
        rollover->SetVisible(false);
}

void KVEntityGameScene::UpdatePauseColour() {
    RV3EntityGUIWindow* pause = hudButtons[kHudPause];
    const KVGame* game = GetSession();
    if (!pause || !game) return;
    const KVGameTime& time = game->GetGameTime();
    // Resets the colour on every unpaused frame, so no pulse shade remains after the game resumes.
    if (!time.IsPaused() && !time.IsPauseLocked()) {
        pause->SetColour(1.0f, 1.0f, 1.0f);
        pause->SetAlpha(1.0f);
        return;
    }
    // A triangle wave that repeats every 0.5 of the real clock, which the pulse follows while game
    // time stands still. At 0.375 v is 1.5, folded to 0.5, giving a brightness of 0.75; the range
    // is 0.5 to 1.
    float v = static_cast<float>(std::fmod(time.GetRealClock(), 0.5)) * 4.0f;
    if (v > 1.0f) v = 2.0f - v;
    const float c = 0.5f + 0.5f * v;
    pause->SetColour(c, c, c);
    pause->SetAlpha(1.0f);
}
