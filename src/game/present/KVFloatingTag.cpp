/*
 * Each update adds the world's real frame time to the tag's age, turns the age into an opacity,
 * and moves the world point along its velocity. The point is then projected into the parent window
 * and becomes the anchor, which has to be set before the text is placed around it. The base class
 * is updated in between, and the icon piece is hidden on each pass.
 */
#include "game/present/KVFloatingTag.h"

#include <algorithm>

#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldClock.h"
#include "platform/gfx9/D3DXMath.h"
#include "rv3/3d/RV3Camera.h"
#include "rv3/app/RV3App.h"
#include "rv3/gui/RV3EntityGUIWindow.h"

namespace {

constexpr float kFastStartHeight = 30.0f;
constexpr float kFastRate = 3.0f;
constexpr float kSlowRate = 0.4f;
constexpr float kShownSeconds = 2.0f;
constexpr float kFloatingTextLift = 0.003125f;

}  // namespace

KVFloatingTag::KVFloatingTag(const RV3MacroString& text, const RV3Vector3D& position, const RV3Vector3D& velocity,
                             RV3EntityGUIWindow* parentWindow)
    : KVTagBase(3, parentWindow), m_position(position), m_velocity(velocity),
      m_fast(position.z > kFastStartHeight ? 1 : 0) {
    SetText(text);
    m_iconSize = 0.05f;
    m_textHeight = 0.04375f;
    m_textWidth = 0.21875f;
    SetMaskCell(0);
}

void KVFloatingTag::Update(float frameMs) {
    const KVWorldContext* game = GetWorld();
    // Age and motion come from the world clock and not from frameMs; without a world t is 0 and
    // the tag stands still.
    const float t = game ? game->Clock().GetFrameTime().realMs / 1000.0f : 0.0f;
    m_age += t;
    // An age of 2.25 s gives 0.75, and from 3 s on the result is 0, which dismisses the tag.
    const float alpha = m_age < kShownSeconds ? 1.0f : std::max(0.0f, 1.0f - (m_age - kShownSeconds));
    if (alpha <= 0.0f) Dismiss();
    const float step = t * (m_fast ? kFastRate : kSlowRate);
    m_position.x += m_velocity.x * step;
    m_position.y += m_velocity.y * step;
    m_position.z += m_velocity.z * step;
    RV3Vector anchor;
    if (Project(anchor)) SetAnchor(anchor.x, anchor.y);

    KVTagBase::Update(frameMs);
    SetAlpha(alpha);
    if (RV3EntityGUIWindow* icon = GetPiece(Piece::Icon)) icon->SetVisible(false);
    if (RV3EntityGUIWindow* text = GetPiece(Piece::Text)) {
        RefreshTextPiece();
        Place(text, false, GetAnchorX() - m_textWidth / 2.0f, GetAnchorY() - m_textHeight / 2.0f + kFloatingTextLift,
              text->GetWidth(), text->GetHeight(), alpha);
    }
}

bool KVFloatingTag::Project(RV3Vector& out) const {
    const RV3App* app = GetApp();
    const RV3Camera* camera = app ? app->GetGameCamera() : nullptr;
    if (!camera || !GetParentWindow()) return false;
    const gfx9::D3DXVECTOR3 point(m_position.x, m_position.y, m_position.z);
    gfx9::D3DXVECTOR3 clip;
    // This call divides by w, so x and y of a point in view already lie between -1 and 1.
    gfx9::D3DXVec3TransformCoord(&clip, &point, &camera->GetViewProjectionMatrix());
    GetParentWindow()->ScreenToLocal(out, RV3Vector(clip.x, clip.y));
    return true;
}
