/*
 * Walks from a script to its manager to the application and cross-casts that to the game's host; a
 * null or foreign link at any step ends in null.
 */
#include "game/scripts/KVScriptHost.h"

#include "rv3/script/RV3Script.h"
#include "rv3/script/RV3ScriptHost.h"
#include "rv3/script/RV3ScriptManager.h"

KVScriptHost* KVScriptHost::Of(RV3ScriptHost* host) { return dynamic_cast<KVScriptHost*>(host); }

KVScriptHost* KVScriptHost::Of(const RV3Script* script) {
    RV3ScriptManager* manager = script ? script->GetManager() : nullptr;
    return manager ? Of(manager->GetApp()) : nullptr;
}

KVScriptContext* KVScriptHost::ContextOf(const RV3Script* script) {
    KVScriptHost* host = Of(script);
    return host ? host->GetScriptContext() : nullptr;
}
