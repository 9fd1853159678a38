#include "game/scripts/KVTutorialScriptCommands.h"

#include "game/session/KVGame.h"

int KVScriptCommandTutorialUnpause::Execute(float, float, RV3Script* script) {
    const bool first = firstRun;
    KVGame*    game = BeginRun(script, false);
    if (!game) return kFailed;
    if (first) ShowCaption("TutorialCaptionUnpause", false);
    const KVGameTime& time = game->GetGameTime();
    return time.IsPaused() || time.IsPauseLocked() ? kBlocked : kDone;
}
