#pragma once
// The "pause" command: sets or clears the user pause, the system pause or
// both ("pause [true|false] [user|sys|all]").

#include <cstdint>

#include "rv3/script/RV3ScriptCommand.h"
#include "rv3/types/RV3BoundSerializerEnum.h"

class KVScriptCommandPause : public RV3ScriptCommand {
public:
    // Which pause: a bit set, 1 the user pause and 2 the system pause.
    enum PauseType : int32_t { kPauseUser = 1, kPauseSystem = 2, kPauseAll = 3 };

    // True pauses, false resumes.
    bool      pause = false;
    PauseType pauseType = kPauseUser;
};

RV3_ENUM_NAMES(KVScriptCommandPause::PauseType, {"user", KVScriptCommandPause::kPauseUser},
               {"sys", KVScriptCommandPause::kPauseSystem}, {"all", KVScriptCommandPause::kPauseAll});
