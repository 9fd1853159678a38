#pragma once
// Where the known folders are on a Linux desktop, from the environment:
//   User        $KESTRION_USER_DIR,   else $XDG_CONFIG_HOME, else $HOME/.config
//   Common      $KESTRION_COMMON_DIR, else ($XDG_DATA_HOME, else $HOME/.local/share)/common
//   SavedGames  $KESTRION_SAVES_DIR,  else $XDG_DATA_HOME, else $HOME/.local/share
//   Documents   $HOME/Documents
// Linux has no all-users folder a user may write to, so Common lives under the
// user's data folder. Empty variables count as unset, and XDG variables that
// are not absolute are ignored, as the XDG base directory rules say.

#include <functional>
#include <optional>
#include <string>

#include "platform/fs/FileSystem.h"

namespace plat::fs {

// Reads one environment variable; null when unset.
using EnvLookup = std::function<const char*(const char* name)>;

// The folder's path (not created); nullopt when neither its variables nor HOME are set,
// with which were missing in `unset` when given ("neither XDG_CONFIG_HOME nor HOME is set").
std::optional<std::string> KnownFolderPath(KnownFolder which, const EnvLookup& env, std::string* unset = nullptr);

}  // namespace plat::fs
