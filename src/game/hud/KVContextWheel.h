#pragma once
// The wheel of context orders around the cursor: eight command offers, one of them the current
// choice. Declared here is what the game scene hands it every frame in which the player's brigades
// are selected; its commands, drawing and input come with the HUD.

#include <array>
#include <cstdint>
#include <memory>

#include "game/commands/KVCommandButtonInfo.h"
#include "game/world/KVCmdObject.h"
#include "rv3/core/RV3Vector.h"

class KVEntityCommand;

class KVContextWheel {
public:
    enum State : int32_t { Hidden = 0, Idle = 1, Hover = 2, Open = 3, Locked = 4 };
    static constexpr int32_t kSlotCount = 8;

    KVContextWheel();
    virtual ~KVContextWheel();
    KVContextWheel(const KVContextWheel&) = delete;
    KVContextWheel& operator=(const KVContextWheel&) = delete;

    // The current slot holds a command and the wheel has locked it.
    bool IsLocked() const;
    // The wheel holds commands and the current slot's command is of that kind
    // (KVEntityCommandType::KVCommand).
    bool IsCurrentCommandOfType(int32_t kind) const;

    // Takes the eight offers of KVBrigade::GetContextCommands: a slot without a name drops that
    // slot's command; any other keeps (or makes anew when the name changed) a command of that
    // definition, raising "Unrecognized context command: %s" when there is none, with the offer's
    // variables and error code, aimed at the object under the mouse or, without one, at the point.
    // The default slot becomes the current choice; a slot left empty is no order when issued.
    virtual void SetCommands(const KVContextWheelSlots& entries, int32_t defaultSlot, const KVCmdObject::Ref& object,
                             const RV3Vector& point) = 0;

    State state = Hidden;
    // Slot i lies in direction i, clockwise from the top; null for an empty slot.
    std::array<std::unique_ptr<KVEntityCommand>, kSlotCount> commands;
    int32_t selected = 0;  // the current slot
};
