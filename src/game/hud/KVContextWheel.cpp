#include "game/hud/KVContextWheel.h"

#include "game/commands/KVEntityCommand.h"

KVContextWheel::KVContextWheel() = default;

KVContextWheel::~KVContextWheel() = default;

KVEntityCommand* KVContextWheel::GetCurrentCommand() const {
    if (selected < 0 || selected >= kSlotCount) return nullptr;
    return commands[static_cast<std::size_t>(selected)].get();
}

bool KVContextWheel::IsLocked() const {
    return GetCurrentCommand() && state == Locked;
}

bool KVContextWheel::IsCurrentCommandOfType(int32_t kind) const {
    if (state == Hidden) return false;
    const KVEntityCommand* command = GetCurrentCommand();
    return command && command->GetCommandKind() == kind;
}

bool KVContextWheel::IsCurrentCommandCommitted() const {
    const KVEntityCommand* command = GetCurrentCommand();
    return command && command->IsTargetChosen();
}
