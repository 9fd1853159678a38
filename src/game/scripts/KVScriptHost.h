#pragma once
// What the game's script commands reach of the program that runs them: the
// session host's members (the command line, the settings, the AI's targets,
// the sound designer), the script context while a game exists
// (KVScriptContext.h), the display and the engine's entity, resource and
// sound managers. The program's application
// implements it beside the engine's RV3ScriptHost, which the script manager
// holds; a command finds it from its script through Of, the one cross-cast
// from the manager's host, so no command names the program's class.

#include "game/session/KVSessionHost.h"

class KVScriptContext;
class RV3Display;
class RV3EntityManagerServices;
class RV3ResourceManager;
class RV3Script;
class RV3ScriptHost;
class RV3SoundManager;

class KVScriptHost : public KVSessionHost {
public:
    // What the commands run against; null while there is no game.
    virtual KVScriptContext* GetScriptContext() const = 0;
    // Null while there is none.
    virtual RV3Display* GetDisplay() const = 0;
    virtual RV3EntityManagerServices* GetEntityManager() const = 0;
    virtual RV3ResourceManager* GetResourceManager() const = 0;
    virtual RV3SoundManager* GetSoundManager() const = 0;

    // The host of the application whose script manager runs script; null
    // for no script, a manager without an application, or an application
    // that is not the game's (a tool's, a bare test's).
    static KVScriptHost* Of(const RV3Script* script);
    static KVScriptHost* Of(RV3ScriptHost* host);
    // The script context of script's host, or null.
    static KVScriptContext* ContextOf(const RV3Script* script);

protected:
    KVScriptHost() = default;
    ~KVScriptHost() override = default;
};
