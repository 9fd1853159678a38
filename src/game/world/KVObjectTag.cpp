/*
 * Tells whether a screen point touches the tag by trying the icon piece first and the background
 * second.
 */
#include "game/world/KVObjectTag.h"

#include <utility>

#include "rv3/entities/RV3EntityBaseType.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/gui/RV3EntityGUIWindow.h"
#include "rv3/core/RV3Vector.h"

namespace {

// A piece reports a hit only as a GUI sprite, in its own units.
bool SpriteHit(const RV3EntityGUIWindow* piece, const RV3Vector& screen) {
    // A missing or untyped piece counts as a miss, so the pointers are tested before IsA is called
    // on the type.
    if (!piece || !piece->GetType() || !piece->GetType()->IsA(kRV3ClassGSPR)) return false;
    RV3Vector local;
    piece->ScreenToLocal(local, screen);
    return piece->ContainsPoint(local);
}

}  // namespace

KVObjectTag::KVObjectTag(CmdObjectRef object, RV3EntityGUIWindow* parentWindow)
    : KVTagBase(0, parentWindow), m_object(std::move(object)) {}

bool KVObjectTag::HitTest(const RV3Vector& screen) const {
    return SpriteHit(GetPiece(Piece::Icon), screen) || SpriteHit(GetPiece(Piece::Background), screen);
}
