/*
 * Leaves the result as a MsgBox value in the script's condition, where a following "if" can test
 * it. Without an application or a file manager the answer is No.
 */
#include "rv3/script/RV3ScriptCommandFileExists.h"

#include "rv3/files/RV3FileManager.h"
#include "rv3/gui/RV3MsgBox.h"
#include "rv3/script/RV3Script.h"
#include "rv3/script/RV3ScriptHost.h"
#include "rv3/script/RV3ScriptManager.h"

int RV3ScriptCommandFileExists::Execute(float, float, RV3Script* script) {
    RV3ScriptHost* app = script->GetManager()->GetApp();
    RV3FileManager* files = app ? app->GetFileManager() : nullptr;
    const bool exists = files && files->NamedFileExists(path);
    script->SetCondition(exists ? MsgBox::kYes : MsgBox::kNo);
    return kDone;
}

// Depends on the path as read, so the arguments must be bound before this is asked.
bool RV3ScriptCommandFileExists::MayRunFromSavedGame() const { return IsContainedRelativePath(path); }
