#pragma once
// The wheel of context orders around the cursor: eight command offers, one of them the current
// choice. The game scene hands it the offers every frame in which the player's brigades are
// selected and moves it between its states; its commands, drawing and input come with the HUD,
// until then every operation leaves the wheel as it is (no offers, nothing shown).

#include <array>
#include <cstdint>
#include <memory>
#include <string>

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
    // The current slot's command has its target chosen.
    bool IsCurrentCommandCommitted() const;
    // The current slot's command; null for an empty slot.
    KVEntityCommand* GetCurrentCommand() const;

    // Registers the wheel's bindings and makes its sprites; once, from the scene's Init.
    virtual void Init() {}
    // The per-frame step after the scene's own; milliseconds.
    virtual void Think(float frameMs) { (void)frameMs; }

    // Takes the eight offers of KVBrigade::GetContextCommands: a slot without a name drops that
    // slot's command; any other keeps (or makes anew when the name changed) a command of that
    // definition, raising "Unrecognized context command: %s" when there is none, with the offer's
    // variables and error code, aimed at the object under the mouse or, without one, at the point.
    // The default slot becomes the current choice; a slot left empty is no order when issued.
    virtual void SetCommands(const KVContextWheelSlots& entries, int32_t defaultSlot, const KVCmdObject::Ref& object,
                             const RV3Vector& point) {
        (void)entries, (void)defaultSlot, (void)object, (void)point;
    }
    // Drops the commands and hides the wheel (state Hidden).
    virtual void Hide() {}
    // Opens the wheel at a scene-local point.
    virtual void SetHoverPosition(const RV3Vector& point) { (void)point; }
    // Closes an open wheel back to Idle.
    virtual void SetIdle() {}
    // Issues the current command (the release of the order binding); flags as the binding gives them.
    virtual void CommitOrder(int32_t flags) { (void)flags; }
    // Makes the command of that definition current and locks it; raises
    // "Error locking command. Command not found: %s" when no slot holds it.
    virtual KVContextWheel* LockCommand(const std::string& typeName) {
        (void)typeName;
        return this;
    }

    State state = Hidden;
    // Slot i lies in direction i, clockwise from the top; null for an empty slot.
    std::array<std::unique_ptr<KVEntityCommand>, kSlotCount> commands;
    int32_t selected = 0;  // the current slot
};
