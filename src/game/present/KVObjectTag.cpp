/*
 * Keeps a progress tag in step with the object it follows. Each Update lets the object rewrite the
 * tag's text, progress, portrait and hover mode, takes a screen position from it, turns the gears,
 * and runs the base's Update before placing the remaining pieces around the new anchor. The order
 * matters, since the base places the icon from the anchor and sets an alpha that the interface
 * fade then replaces. When the object is gone the tag dismisses itself and finishes that Update
 * with its last values.
 */
#include "game/present/KVObjectTag.h"

#include <cmath>
#include <numbers>
#include <utility>

#include "game/world/KVCmdObject.h"
#include "game/world/KVProgressInfo.h"
#include "game/present/KVWindowParams.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldClock.h"
#include "game/world/KVWorldMessages.h"
#include "game/world/KVWorldEvents.h"
#include "rv3/core/RV3Vector.h"
#include "rv3/entities/RV3EntityBaseType.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/gui/RV3EntityGUIWindow.h"

namespace {

constexpr float kTurn = 2.0f * std::numbers::pi_v<float>;
constexpr float kTextGap = 0.0125f;
constexpr float kObjectTextLift = 0.003125f;
constexpr float kProgressBarHeight = 0.009375f;
constexpr float kBarRise = 0.01875f;
constexpr float kLargeGearSize = 0.075f;
constexpr float kSmallGearSize = 0.025f;

// A piece reports a hit only as a GUI sprite, in its own units.
bool SpriteHit(const RV3EntityGUIWindow* piece, const RV3Vector& screen) {
    if (!piece || !piece->GetType() || !piece->GetType()->IsA(kRV3ClassGSPR)) return false;
    RV3Vector local;
    piece->ScreenToLocal(local, screen);
    return piece->ContainsPoint(local);
}

float WrapTurn(float angle) {
    angle = std::fmod(angle, kTurn);
    return angle < 0.0f ? angle + kTurn : angle;
}

void Hide(RV3EntityGUIWindow* piece) {
    if (piece) piece->SetVisible(false);
}

// The gears' light comes from (-1, 2, -1), turned with the gear about the vertical axis.
void SetGearLight(RV3EntityGUIWindow* gear, float angle) {
    // Scales the direction to unit length: 1 + 4 + 1 = 6, so the root of 6 is its length.
    const float n = 1.0f / std::sqrt(6.0f);
    const float x = -n, y = 2.0f * n, z = -n;
    const float c = std::cos(angle), s = std::sin(angle);
    SetWindowVector(gear, "GUILight", x * c + z * s, y, -x * s + z * c, 0.0f);
}

}  // namespace

// The sizes must stand before the base's Create, which sizes the pieces from them; Update later
// uses them for the layout as well.
KVObjectTag::KVObjectTag(CmdObjectRef object, RV3EntityGUIWindow* parentWindow)
    : KVTagBase(0, parentWindow), m_object(std::move(object)) {
    m_iconSize = 0.05f;
    m_textHeight = 0.04375f;
    m_textWidth = 0.25f;
    SetMaskCell(0);
}

bool KVObjectTag::HitTest(const RV3Vector& screen) const {
    return SpriteHit(GetPiece(Piece::Icon), screen) || SpriteHit(GetPiece(Piece::Background), screen);
}

void KVObjectTag::Update(float frameMs) {
    // Read before the object gets to change the hover mode below, so a new mode shows in the text
    // and background from the next Update on.
    const bool hovered = GetHoverMode() == 0;
    KVCmdObject* object = m_object.Get();
    if (!object) {
        Dismiss();
    } else {
        // The info starts with the tag's present values, so whatever the object leaves alone comes
        // back unchanged.
        KVProgressInfo info;
        info.text = GetText();
        info.fraction = GetProgress();
        info.kind = static_cast<int32_t>(GetPortraitCell());
        info.flags = static_cast<uint32_t>(GetHoverMode());
        object->GetProgressInfo(info);
        SetText(info.text);
        SetProgress(info.fraction);
        SetPortraitCell(static_cast<uint32_t>(info.kind));
        SetHoverMode(static_cast<int32_t>(info.flags));
        RV3Vector corner;
        // The size passed covers icon and text, 0.275 by 0.05. The answer is used as the top left
        // corner, while the anchor is the icon's centre, hence the half icon added to both
        // coordinates.
        object->GetScreenAnchor(corner, GetParentWindow(), false, false,
                                RV3Vector(m_iconSize / 2.0f + m_textWidth, m_iconSize), nullptr);
        SetAnchor(corner.x + m_iconSize / 2.0f, corner.y + m_iconSize / 2.0f);
    }
    const KVWorldContext* game = GetWorld();
    // Game time drives the gears, so they stand still when a frame has no game time or there is no
    // world.
    TurnGears(game ? game->Clock().GetFrameTime().gameMs / 1000.0f : 0.0f);
    KVTagBase::Update(frameMs);

    const KVWorldEvents* events = game ? game->Messages().GetWorldEvents() : nullptr;
    const float fade = events ? events->GetInterfaceFade() : 1.0f;
    // Must follow the base's Update, which sets both the tag's alpha and the icon's.
    SetAlpha(fade);
    if (RV3EntityGUIWindow* icon = GetPiece(Piece::Icon)) icon->SetAlpha(fade);
    const float x = GetAnchorX();
    const float y = GetAnchorY();
    if (RV3EntityGUIWindow* text = GetPiece(Piece::Text)) {
        if (hovered) {
            // A text that changed while the tag was not hovered is caught up here, because the
            // base compares it with the text last shown.
            RefreshTextPiece();
            Place(text, false, x + m_iconSize / 2.0f + kTextGap, y - m_textHeight / 2.0f + kObjectTextLift, text->GetWidth(),
                  text->GetHeight(), fade);
        } else {
            Hide(text);
        }
    }
    // Keeps the width and height it got in the base's Create, 0.29375 by 0.04375, and is the one
    // piece placed enabled.
    if (RV3EntityGUIWindow* background = GetPiece(Piece::Background)) {
        if (hovered)
            Place(background, true, x, y - m_textHeight / 2.0f, background->GetWidth(), background->GetHeight(), fade);
        else
            Hide(background);
    }
    // Shown whether or not the tag is hovered. The width follows the progress: 0.4 gives 0.25 *
    // 0.4 = 0.1.
    Place(GetPiece(Piece::ProgressBar), false, x + m_iconSize / 2.0f + kTextGap, y + m_iconSize / 2.0f - kBarRise,
          m_textWidth * GetProgress(), kProgressBarHeight, fade);
    PlaceGears(fade);
}

void KVObjectTag::TurnGears(float seconds) {
    // The large gear needs 8 seconds for a turn. The small one turns the other way three times as
    // fast, which matches its size, a third of the large one's, so both rims move at equal speed.
    m_largeGearAngle = WrapTurn(m_largeGearAngle + seconds * std::numbers::pi_v<float> / 4.0f);
    m_smallGearAngle = WrapTurn(m_smallGearAngle - seconds * 3.0f * std::numbers::pi_v<float> / 4.0f);
}

void KVObjectTag::PlaceGears(float alpha) {
    const float x = GetAnchorX();
    const float y = GetAnchorY();
    if (RV3EntityGUIWindow* large = GetPiece(Piece::LargeGear)) {
        // The offset is half the gear's size, so the large gear is centred on the icon. The small
        // one's centre lies 0.028125 to the right and as much above.
        Place(large, false, x - 0.0375f, y - 0.0375f, kLargeGearSize, kLargeGearSize, alpha);
        large->SetRotation(m_largeGearAngle);
        SetGearLight(large, m_largeGearAngle);
    }
    if (RV3EntityGUIWindow* small = GetPiece(Piece::SmallGear)) {
        Place(small, false, x + 0.015625f, y - 0.040625f, kSmallGearSize, kSmallGearSize, alpha);
        small->SetRotation(m_smallGearAngle);
        SetGearLight(small, -m_smallGearAngle);
    }
}
