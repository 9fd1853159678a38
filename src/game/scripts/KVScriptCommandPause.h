#pragma once
// The "pause" command: sets or clears the user pause, the system pause or
// both ("pause [true|false] [user|sys|all]"). Without a game it answers
// Failed.

#include <cstdint>

#include "rv3/script/RV3ScriptArguments.h"
#include "rv3/script/RV3ScriptCommand.h"
#include "rv3/types/RV3BoundSerializerEnum.h"

class KVScriptCommandPause : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    // Which pause: a bit set, 1 the user pause and 2 the system pause.
    enum PauseType : int32_t { kPauseUser = 1, kPauseSystem = 2, kPauseAll = 3 };

    // Both optional: a bare "pause" resumes the user pause. Written back, a
    // type other than "user" keeps a "false" before it.
    void BindArguments(RV3ScriptArguments& args) {
        args.Optional(pause, false);
        args.Optional(pauseType, kPauseUser);
    }

    // True pauses, false resumes.
    bool      pause = false;
    PauseType pauseType = kPauseUser;
};

RV3_ENUM_NAMES(KVScriptCommandPause::PauseType, {"user", KVScriptCommandPause::kPauseUser},
               {"sys", KVScriptCommandPause::kPauseSystem}, {"all", KVScriptCommandPause::kPauseAll});
