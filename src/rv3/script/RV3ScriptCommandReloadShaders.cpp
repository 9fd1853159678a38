/*
 * Releases the shaders through the host's shader manager; while the host has none, the command
 * does nothing and still reports done.
 */
#include "rv3/script/RV3ScriptCommandReloadShaders.h"

#include "rv3/3d/shader/RV3ShaderManager.h"
#include "rv3/script/RV3Script.h"
#include "rv3/script/RV3ScriptHost.h"
#include "rv3/script/RV3ScriptManager.h"

int RV3ScriptCommandReloadShaders::Execute(float, float, RV3Script* script) {
    if (RV3ShaderManager* shaders = script->GetManager()->GetApp()->GetShaderManager()) shaders->ReleaseShaders();
    return kDone;
}

bool RV3ScriptCommandReloadShaders::MayRunFromSavedGame() const { return true; }
