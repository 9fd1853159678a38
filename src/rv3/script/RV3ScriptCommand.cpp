/*
 * Passes the path check on to the file manager's own rule.
 */
#include "rv3/script/RV3ScriptCommand.h"

#include "rv3/files/RV3FileManager.h"

bool IsContainedRelativePath(const std::wstring& path) { return RV3FileManager::IsConfinedPath(path); }
