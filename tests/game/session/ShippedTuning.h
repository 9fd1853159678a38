#pragma once
// The constants of the data set's own tuning table (data/resources/data/globals.xnt), read by the
// game's own reader, for tests that play a capability on the figures a player meets. Only the
// table's constant lines are read: its other blocks need the data set's types.
//
// Needs KESTRION_DATA_DIR (the project's data).

#include <filesystem>
#include <fstream>
#include <string>

#include "../../support/TestHome.h"
#include "TestSession.h"
#include "game/session/KVGame.h"
#include "game/world/KVTuning.h"

namespace kvtest {

inline KVTuningConstants ShippedTuningConstants() {
    namespace fs = std::filesystem;
    std::ifstream shipped(fs::path(KESTRION_DATA_DIR) / "resources" / "data" / "globals.xnt");
    std::string line, constants;
    while (std::getline(shipped, line))
        if (line.rfind("  <const", 0) == 0) constants += line + "\n";
    const fs::path folder = fs::path(KESTRION_TEST_HOME) / "shipped-tuning";
    fs::create_directories(folder / "resources" / "data");
    std::ofstream(folder / "resources" / "data" / "globals.xnt") << "<globals>\n" << constants << "</globals>\n";
    TestSession session({.files = SessionFiles::DataFolder, .dataFolder = folder.string()});
    if (session.game->LoadGlobals() != 1) return {};
    return session.game->GetTuning();
}

// The game's tuning with the shipped constants in place of its own.
inline void UseShippedConstants(KVGame& game) {
    KVTuning tuning = game.GetTuning();
    static_cast<KVTuningConstants&>(tuning) = ShippedTuningConstants();
    game.SetTuning(tuning);
}

}  // namespace kvtest
