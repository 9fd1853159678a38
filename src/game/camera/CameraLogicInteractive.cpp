// The player's camera actions and the input handlers that start and feed them.

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "game/app/settings/KVSettings.h"
#include "game/camera/CameraActions.h"
#include "game/scenes/KVEntityWorldScene.h"
#include "rv3/3d/RV3Camera.h"
#include "rv3/app/RV3App.h"
#include "rv3/app/RV3Display.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/gui/RV3EntityGUIInput.h"
#include "rv3/input/RV3CursorManager.h"
#include "rv3/input/RV3InputAxis.h"
#include "rv3/resources/RV3ScreenResource.h"

namespace {

// The engine's text for an axis direction code outside 1-4.
constexpr uint32_t kInvalidAxisId = 39;

// A key held while a text line has the keyboard (the console's, a box asking for a name) is typed
// into that line: the letters and arrows that move the view are the line's then.
bool TypedKey(RV3EntityGUIWindow* scene, const RV3InputAxis& axis) {
    if (axis.kind != AxisKindButtonVKey || !scene) return false;
    return dynamic_cast<RV3EntityGUIInput*>(scene->GetRoot()->GetFocusLeaf()) != nullptr;
}
// The frame the inertial zoom and rotation are tuned for (60 a second): their velocities are
// changes per such frame.
constexpr float kTunedFrameMs = 1000.0f / 60.0f;

[[noreturn]] void RaiseBadAxis(const RV3InputAxis& axis, int32_t line) {
    std::wstring message = LanguageEntryText(GetLanguage(kLanguageRV3).GetString(kInvalidAxisId));
    ReplaceAll(message, L"%NUM%", std::to_wstring(axis.axisId));
    throw RV3Exception(message, "KVCameraLogic", line);
}

// Slows a velocity whose input stopped or turned against it by step, and
// stops it at exactly 0 rather than letting it change sign.
void Decay(float& velocity, float input, float step) {
    if (velocity == 0.0f) return;
    if (input != 0.0f && (input > 0.0f) == (velocity > 0.0f)) return;
    const bool positive = velocity > 0.0f;
    velocity -= (positive ? 1.0f : -1.0f) * step;
    if ((velocity > 0.0f) != positive) velocity = 0.0f;
}

float Clamp(float value, float limit) { return std::clamp(value, -limit, limit); }

// The map point where the ray through the clip point meets the plane at the height.
RV3Vector GroundPointAt(const KVEntityWorldScene* scene, const RV3Vector& clip, float height) {
    float out[2] = {0.0f, 0.0f};
    const float at[2] = {clip.x, clip.y};
    if (scene) scene->ScreenToPlane(out, at, height);
    return RV3Vector(out[0], out[1]);
}

}  // namespace

bool CameraLogic::ActionMoveInstant::Update(float, KVEntityWorldScene*) {
    constexpr float kKeep = std::numeric_limits<float>::infinity();
    m_camera.SetPosition(m_point, m_camera.m_zoom);
    if (m_newZoom != kKeep) m_camera.SetZoomDistance(m_newZoom);
    if (m_newAngle != kKeep) m_camera.SetAngle(m_newAngle);
    return false;
}

bool CameraLogic::InertiaPan::Update(float dt, KVEntityWorldScene*) {
    CameraLogic& c = m_camera;
    lastDt = dt;
    velocity.x += input.x * 0.00005f;
    velocity.y += input.y * 0.00005f;
    Decay(velocity.x, input.x, dt * 0.000005f);
    Decay(velocity.y, input.y, dt * 0.000005f);
    if (velocity.x == 0.0f && velocity.y == 0.0f) return false;
    velocity.x = Clamp(velocity.x, 0.003f);
    velocity.y = Clamp(velocity.y, 0.003f);
    float factor = (c.m_zoom - c.m_panZoomOffset) * c.m_panZoomSlope;
    if (!(factor > 1.0f)) factor = 1.0f;
    const float cosine = c.m_direction.x, sine = c.m_direction.y;
    const float scale = dt * factor;
    const RV3Vector move(scale * (velocity.x * -sine - velocity.y * cosine), scale * (velocity.x * cosine - velocity.y * sine));
    c.SetPosition(RV3Vector(c.m_mapPosition.x + move.x, c.m_mapPosition.y + move.y), c.m_zoom);
    input = RV3Vector(0.0f, 0.0f);
    return true;
}

bool CameraLogic::ActionEdgePan::Update(float dt, KVEntityWorldScene* scene) {
    CameraLogic& c = m_camera;
    if (scene && scene->IsBlockedByModal()) return false;
    int horizontal = 0, vertical = 0;
    const KVSettings* settings = c.GetSettings();
    RV3CursorManager* cursor = c.GetCursorManager();
    const auto style = settings ? settings->EdgePanStyle : KVSettings::EdgePanStyle::Off;
    if (style == KVSettings::EdgePanStyle::Auto && cursor) {
        // The world scene draws to the display unless it has a screen of its
        // own. Without any screen there are no borders: a size of 0 would put
        // every cursor on the right and bottom ones.
        const RV3ScreenResource* screen = scene ? scene->GetScreenResource() : nullptr;
        if (!screen) {
            const RV3App* app = c.GetApp();
            screen = app ? app->GetPrimaryScreen() : nullptr;
        }
        if (screen) {
            const auto width = static_cast<float>(screen->GetWidth());
            const auto height = static_cast<float>(screen->GetHeight());
            const float x = cursor->GetX(), y = cursor->GetY();
            if (x <= 0.0f) {
                horizontal = -1;
                input.x = -1.0f;
            } else if (x >= width - 1.0f) {
                horizontal = 1;
                input.x = 1.0f;
            }
            if (y <= 0.0f) {
                vertical = 1;
                input.y = -1.0f;
            } else if (y >= height - 1.0f) {
                vertical = -1;
                input.y = 1.0f;
            }
        }
        InertiaPan::Update(dt, scene);
    } else if (style == KVSettings::EdgePanStyle::Push && cursor) {
        const RV3Vector push = cursor->GetEdgeOverflow();
        horizontal = push.x < 0.0f ? -1 : (push.x > 0.0f ? 1 : 0);
        vertical = push.y < 0.0f ? -1 : (push.y > 0.0f ? 1 : 0);
        if (push.x != 0.0f || push.y != 0.0f) {
            const RV3Vector a = GroundPointAt(scene, push, 0.0f), b = GroundPointAt(scene, RV3Vector(0.0f, 0.0f), 0.0f);
            c.SetPosition(RV3Vector(c.m_mapPosition.x - (b.x - a.x), c.m_mapPosition.y - (b.y - a.y)), c.m_zoom);
        }
    }
    // Rows top (+1) to bottom (-1), columns left to right.
    static constexpr int32_t kCursors[3][3] = {{34, 27, 28}, {33, kNoCursor, 29}, {32, 31, 30}};
    cursorId = kCursors[1 - vertical][horizontal + 1];
    return horizontal != 0 || vertical != 0;
}

CameraLogic::ActionCursorPan::ActionCursorPan(CameraLogic& camera) : m_camera(camera) {
    RV3Vector3D picked;
    if (camera.PickUnderCursor(picked)) anchor = RV3Vector3D(picked.y, picked.z, picked.x);
    if (RV3CursorManager* cursor = camera.GetCursorManager()) cursor->SetClampToScreen(false);
}

CameraLogic::ActionCursorPan::~ActionCursorPan() {
    RV3CursorManager* cursor = m_camera.GetCursorManager();
    if (!cursor) return;
    const RV3Vector clip = cursor->GetClipPosition();
    // A drag that ended off the screen leaves the cursor at its centre.
    if (clip.x < -1.0f || clip.x > 1.0f || clip.y < -1.0f || clip.y > 1.0f)
        cursor->SetClipPosition(RV3Vector(0.0f, 0.0f));
    cursor->SetClampToScreen(true);
}

bool CameraLogic::ActionCursorPan::Update(float dt, KVEntityWorldScene* scene) {
    CameraLogic& c = m_camera;
    lastDelta = delta;
    RV3App* app = c.GetApp();
    const RV3ScreenResource* screen = app && app->GetDisplay() ? app->GetDisplay()->GetPrimaryScreen() : nullptr;
    RV3Vector clip(0.0f, 0.0f);
    if (screen) {
        const auto halfWidth = static_cast<int32_t>(screen->GetWidth() / 2);
        const auto halfHeight = static_cast<int32_t>(screen->GetHeight() / 2);
        screen->PixelToClip(static_cast<int32_t>(delta.x + static_cast<float>(halfWidth)),
                            static_cast<int32_t>(delta.y + static_cast<float>(halfHeight)), clip.x, clip.y);
    }
    if (delta.x == 0.0f) clip.x = 0.0f;
    if (delta.y == 0.0f) clip.y = 0.0f;
    const RV3Vector a = GroundPointAt(scene, clip, 0.0f), b = GroundPointAt(scene, RV3Vector(0.0f, 0.0f), 0.0f);
    const RV3Vector d(b.x - a.x, b.y - a.y);
    const KVSettings* settings = c.GetSettings();
    if (settings && settings->MousePanStyle == KVSettings::MousePanStyle::Terrain)
        c.SetPosition(RV3Vector(c.m_mapPosition.x + d.x, c.m_mapPosition.y + d.y), c.m_zoom);
    else if (settings && settings->MousePanStyle == KVSettings::MousePanStyle::Camera)
        c.SetPosition(RV3Vector(c.m_mapPosition.x - d.x, c.m_mapPosition.y - d.y), c.m_zoom);
    elapsed += dt;
    return true;
}

bool CameraLogic::ActionCursorPan::PostUpdate(float, KVEntityWorldScene*) {
    RV3Camera* camera = m_camera.GetGameCamera();
    RV3CursorManager* cursor = m_camera.GetCursorManager();
    if (camera && cursor) {
        const gfx9::D3DXVECTOR3 grabbed(anchor.x, anchor.y, anchor.z);
        gfx9::D3DXVECTOR3 onScreen;
        gfx9::D3DXVec3TransformCoord(&onScreen, &grabbed, &camera->GetViewProjectionMatrix());
        cursor->SetClipPosition(RV3Vector(onScreen.x, onScreen.y));
    }
    delta = RV3Vector(0.0f, 0.0f);
    return m_active;
}

namespace {

// The player's zoom and rotation take over from a tracking action.
void StopTrackingFollow(CameraLogic& camera) {
    if (auto* track = dynamic_cast<CameraLogic::ActionTrack*>(camera.GetAction(CameraLogic::kSlotTrack)))
        track->StopFollowing();
}

}  // namespace

bool CameraLogic::ActionInertiaZoomRotate::Update(float dt, KVEntityWorldScene*) {
    CameraLogic& c = m_camera;
    StopTrackingFollow(c);
    // The frame's time is walked in frames of the tuned length, the input pushing the first: a
    // wheel notch then zooms as far at any frame rate as at the tuned one (the velocities are
    // changes per tuned frame), where a slow frame would multiply both push and coast.
    const int steps = std::max(1, static_cast<int>(std::ceil(dt / kTunedFrameMs - 0.01f)));
    const float step = dt / static_cast<float>(steps);
    for (int i = 0; i < steps; ++i) {
        zoomVelocity += zoomInput * kTunedFrameMs * 0.001f;
        rotateVelocity += rotateInput * kTunedFrameMs * 0.001f;
        Decay(zoomVelocity, zoomInput, step * 0.0001f);
        Decay(rotateVelocity, rotateInput, step * 0.0003f);
        // At rest the action ends quietly: a wheel notch or a turn key stops it, so a note here
        // would be one line on the player's stderr for every move of the camera.
        if (zoomVelocity == 0.0f && rotateVelocity == 0.0f && !held) return false;
        zoomVelocity = Clamp(zoomVelocity, 25.0f);
        rotateVelocity = Clamp(rotateVelocity, 0.15f);
        const float frames = step / kTunedFrameMs;
        c.SetNormalizedZoom(c.m_normalizedZoom - zoomVelocity * frames);
        c.SetAngle(c.m_angle + rotateVelocity * frames);
        zoomInput = rotateInput = 0.0f;
    }
    return true;
}

bool CameraLogic::ActionCursorZoomRotate::Update(float, KVEntityWorldScene*) {
    CameraLogic& c = m_camera;
    StopTrackingFollow(c);
    RV3Vector3D picked;
    if (c.PickUnderCursor(picked)) anchor = picked;
    c.SetNormalizedZoom(c.m_normalizedZoom - zoomInput);
    c.SetAngle(c.m_angle + rotateInput);
    return true;
}

bool CameraLogic::ActionCursorZoomRotate::PostUpdate(float, KVEntityWorldScene* scene) {
    CameraLogic& c = m_camera;
    if (RV3CursorManager* cursor = c.GetCursorManager()) {
        const RV3Vector under = GroundPointAt(scene, cursor->GetClipPosition(), anchor.z);
        const RV3Vector g(under.x - anchor.x, under.y - anchor.y);
        c.SetPosition(RV3Vector(c.m_mapPosition.x - g.x, c.m_mapPosition.y - g.y), c.m_zoom);
    }
    zoomInput = rotateInput = 0.0f;
    return m_active;
}

bool CameraLogic::OnPanPress() {
    if (m_scene && CancelActions(1u << kSlotPan)) AddAction(std::make_unique<ActionPan>(*this));
    return true;
}

void CameraLogic::OnPanAxis(const RV3InputAxis& axis, float value) {
    if (TypedKey(m_scene, axis)) return;
    auto* pan = dynamic_cast<InertiaPan*>(m_slots[kSlotPan].get());
    if (!pan) return;
    switch (axis.axisId) {
    case 1: pan->input.y -= value; break;
    case 2: pan->input.y += value; break;
    case 3: pan->input.x -= value; break;
    case 4: pan->input.x += value; break;
    default: RaiseBadAxis(axis, 215);
    }
}

bool CameraLogic::OnCursorPanPress() {
    if (m_scene && CancelActions(1u << kSlotCursorPan)) AddAction(std::make_unique<ActionCursorPan>(*this));
    return true;
}

void CameraLogic::OnCursorPanAxis(const RV3InputAxis& axis, float value) {
    auto* pan = dynamic_cast<ActionCursorPan*>(m_slots[kSlotCursorPan].get());
    if (!pan) return;
    switch (axis.axisId) {
    case 1: pan->delta.y += value; break;
    case 2: pan->delta.y -= value; break;
    case 3: pan->delta.x += value; break;
    case 4: pan->delta.x -= value; break;
    default: RaiseBadAxis(axis, 252);
    }
}

void CameraLogic::OnCursorPanRelease() {
    if (Action* action = m_slots[kSlotCursorPan].get()) action->SetActive(false);
}

bool CameraLogic::OnInertiaZoomRotatePress() {
    if (m_scene && CancelActions(1u << kSlotInertiaZoomRotate))
        AddAction(std::make_unique<ActionInertiaZoomRotate>(*this));
    return true;
}

void CameraLogic::OnInertiaZoomRotateAxis(const RV3InputAxis& axis, float value) {
    if (TypedKey(m_scene, axis)) return;
    auto* zoom = dynamic_cast<ActionInertiaZoomRotate*>(m_slots[kSlotInertiaZoomRotate].get());
    if (!zoom) return;
    switch (axis.axisId) {
    case 1: zoom->zoomInput += value; break;
    case 2: zoom->zoomInput -= value; break;
    case 3: zoom->rotateInput -= value; break;
    case 4: zoom->rotateInput += value; break;
    default: RaiseBadAxis(axis, 289);
    }
    zoom->SetActive(true);
}

void CameraLogic::OnInertiaZoomRotateRelease() {
    if (Action* action = m_slots[kSlotInertiaZoomRotate].get()) action->SetActive(false);
}

bool CameraLogic::OnCursorZoomRotatePress() {
    if (m_scene && CancelActions(1u << kSlotCursorZoomRotate))
        AddAction(std::make_unique<ActionCursorZoomRotate>(*this));
    return true;
}

void CameraLogic::OnCursorZoomRotateAxis(const RV3InputAxis& axis, float value) {
    auto* zoom = dynamic_cast<ActionCursorZoomRotate*>(m_slots[kSlotCursorZoomRotate].get());
    if (!zoom) return;
    switch (axis.axisId) {
    case 1: zoom->zoomInput += value; break;
    case 2: zoom->zoomInput -= value; break;
    case 3: zoom->rotateInput += value; break;
    case 4: zoom->rotateInput -= value; break;
    default: RaiseBadAxis(axis, 328);
    }
}

void CameraLogic::OnCursorZoomRotateRelease() {
    if (Action* action = m_slots[kSlotCursorZoomRotate].get()) action->SetActive(false);
}
