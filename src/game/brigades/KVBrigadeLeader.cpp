/*
 * Tells what the group's leader is doing by looking up the type of the command that leader is
 * running. With no leader, or a leader running no command, the lookup gives null and the answers
 * come out false.
 */
#include "game/brigades/KVBrigade.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"

namespace {

const KVEntityCommandType* LeaderCommandType(KVBrigade& brigade) {
    KVBrigade* leader = brigade.GetGroupLeader(0);
    const KVEntityCommand* command = leader ? leader->GetRunningCommand() : nullptr;
    return command ? command->GetCommandType() : nullptr;
}

bool LeaderRuns(KVBrigade& brigade, int32_t kind) {
    const KVEntityCommandType* type = LeaderCommandType(brigade);
    // Null is tested first because an idle leader has no type to compare.
    return type && type->GetCommandType() == kind;
}

}  // namespace

bool KVBrigade::IsLeaderWorking() {
    const KVEntityCommandType* type = LeaderCommandType(*this);
    return type && type->IsWork();
}

bool KVBrigade::IsLeaderTaunting() { return LeaderRuns(*this, KVEntityCommandType::kTaunt); }

bool KVBrigade::IsLeaderDancing() { return LeaderRuns(*this, KVEntityCommandType::kDance); }
