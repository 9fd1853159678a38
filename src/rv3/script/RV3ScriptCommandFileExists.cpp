#include "rv3/script/RV3ScriptCommandFileExists.h"

#include "platform/fs/FileSystem.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/gui/RV3MsgBox.h"
#include "rv3/script/RV3Script.h"

int RV3ScriptCommandFileExists::Execute(float, float, RV3Script* script) {
    const bool exists = plat::fs::Current().Exists(ToUTF8(path));
    script->SetCondition(exists ? MsgBox::kYes : MsgBox::kNo);
    return kDone;
}

bool RV3ScriptCommandFileExists::MayRunFromSavedGame() const { return IsContainedRelativePath(path); }
