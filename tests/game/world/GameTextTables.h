#pragma once
// The engine's and the game's string tables as the program loads them, for
// tests that expand texts; the tables that were there come back afterwards.

#include "ScopedLanguageTables.h"
#include "game/KVLanguageModule.h"
#include "rv3/core/RV3LanguageLoader.h"
#include "rv3/core/RV3LanguageModule.h"

namespace kvworldtest {

struct GameTextTables {
    GameTextTables() {
        static const RV3LanguageModule* const modules[] = {&KVLanguageModule()};
        LoadStringTables(KESTRION_TOOLS_DIR "/../data", "English");
        LoadStringTables(KESTRION_TOOLS_DIR "/../data", "English", modules);
    }
    ScopedLanguageTables saved;
};

}  // namespace kvworldtest
