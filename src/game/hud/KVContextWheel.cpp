#include "game/hud/KVContextWheel.h"

#include "game/commands/KVEntityCommand.h"

KVContextWheel::KVContextWheel() = default;

KVContextWheel::~KVContextWheel() = default;

bool KVContextWheel::IsLocked() const {
    if (selected < 0 || selected >= kSlotCount) return false;
    return commands[static_cast<std::size_t>(selected)] && state == Locked;
}

bool KVContextWheel::IsCurrentCommandOfType(int32_t kind) const {
    if (state == Hidden || selected < 0 || selected >= kSlotCount) return false;
    const KVEntityCommand* command = commands[static_cast<std::size_t>(selected)].get();
    return command && command->GetCommandKind() == kind;
}
