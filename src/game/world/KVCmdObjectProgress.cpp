// The progress line the object's tag shows while a command is carried out on it.

#include <algorithm>
#include <cmath>

#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/world/KVCmdObject.h"
#include "game/world/KVProgressInfo.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldClock.h"
#include "rv3/core/RV3Language.h"

namespace {

using Kind = KVEntityCommandType::CommandKind;
using Var  = KVEntityCommandType::KVCommandVariableType;

constexpr int32_t  kUnderWayText     = 3685;
constexpr int32_t  kHaltedText       = 3690;
constexpr int32_t  kProgressText     = 3691;
constexpr uint32_t kCommandNameField = 275;

int32_t CommandName(const KVEntityCommand& command) {
    return static_cast<int32_t>(GetLanguage(kLanguageKV).GetPairIndex(command.GetCommandType()->GetArticle(),
                                                                       kCommandNameField));
}

}  // namespace

// A running command that shows progress comes before a pending one, the same order as in
// HasCommandProgress. With neither, progress is left as the caller passed it.
void KVCmdObject::GetProgressInfo(KVProgressInfo& progress) {
    const KVEntityCommand* command = nullptr;
    if (m_runningCommand && m_runningCommand->GetCommandType()->ShowsRunningProgress())
        command = m_runningCommand.get();
    else if (m_pendingCommand && m_pendingCommand->GetCommandType()->ShowsPendingProgress())
        command = m_pendingCommand.get();
    if (!command) return;

    const auto kv = static_cast<int32_t>(kLanguageKV);
    progress.flags = 0;
    progress.kind = static_cast<int32_t>(GetPortraitIndex());
    float fraction = 0.0f;
    switch (command->GetCommandKind()) {
    // Capture work must be divided by the total the object asks for, 5 of 20 giving 0.25; rescue
    // work is used as a fraction of 1 as it stands.
    case Kind::kCapture: fraction = command->GetFloatVariable(Var::kWorkDone) / GetCaptureWork(); break;
    case Kind::kRescue: fraction = command->GetFloatVariable(Var::kWorkDone); break;
    default:
        // Other kinds have no measure of completion here: they get a text with the command's name
        // and no call to SetFraction.
        progress.text.SetStringRef(kUnderWayText, kv);
        progress.text.SetTextArgument(L"%TEXT%", CommandName(*command), kv);
        return;
    }
    progress.SetFraction(fraction);
    // The object's game tells the day: a command made outside a game has none of its own.
    const KVWorldContext* world = GetWorld();
    // The fraction is already set at this point, so a halted command still reports how far it got.
    // Having no world counts as halted.
    if (!world || !command->IsRecentlyProgressed(world->Clock().GetGameDay())) {
        progress.text.SetStringRef(kHaltedText, kv);
        return;
    }
    // Clamping comes before the cast, since a negative float has no defined unsigned value, and
    // rounding down keeps 100 for finished work: 0.995 shows 99.
    const auto percent =
        static_cast<uint32_t>(std::min(std::floor(std::clamp(fraction, 0.0f, 1.0f) * 100.0f), 100.0f));
    progress.text.SetStringRef(kProgressText, kv);
    progress.text.SetArgument(L"%PROGRESS%", percent);
    progress.text.SetTextArgument(L"%COMMAND%", CommandName(*command), kv);
}
