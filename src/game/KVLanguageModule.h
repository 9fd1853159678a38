#pragma once
// The game's string table module ("KV"), generated at build time by
// tools/strtable from data/strings/kv.tsv into the library kvstrings. The
// engine loads only its own modules; the game and the tools that word its
// errors pass this one in (LoadLanguages, LoadStringTables).

#include <span>

#include "rv3/core/RV3LanguageModule.h"

const RV3LanguageModule& KVLanguageModule();

// The game's modules for LoadLanguages: the one above.
inline std::span<const RV3LanguageModule* const> KVGameLanguageModules() {
    static const RV3LanguageModule* const modules[] = {&KVLanguageModule()};
    return modules;
}
