#pragma once
// The wheel of context orders around the cursor: eight command offers, one of them the current
// choice. Declared here is what the game scene hands it every frame in which the player's brigades
// are selected; its commands, drawing and input come with the HUD.

#include <cstdint>

#include "game/commands/KVCommandButtonInfo.h"
#include "game/world/KVCmdObject.h"
#include "rv3/core/RV3Vector.h"

class KVContextWheel {
public:
    virtual ~KVContextWheel() = default;

    // Takes the eight offers of KVBrigade::GetContextCommands: a slot without a name drops that
    // slot's command; any other keeps (or makes anew when the name changed) a command of that
    // definition, raising "Unrecognized context command: %s" when there is none, with the offer's
    // variables and error code, aimed at the object under the mouse or, without one, at the point.
    // The default slot becomes the current choice; a slot left empty is no order when issued.
    virtual void SetCommands(const KVContextWheelSlots& entries, int32_t defaultSlot, const KVCmdObject::Ref& object,
                             const RV3Vector& point) = 0;
};
