// Writes a real saved game of the game for the saved-game tool's test and
// for seeds of the saved_game fuzz target: a session on the fixture map with
// options, play time, a discovered region, a quick-select group and the
// camera set, saved by KVGame::SaveGame with the clock fixed, as
// "<folder>/plain/<name>" and "<folder>/binary/<name>". The header's save
// time is local: run it with TZ=UTC for the fixed clock's time.
//
//     savemaker FOLDER [NAME]      (NAME: "out.KestrionSaveGame")

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "game/session/SavedSessionWorld.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: savemaker FOLDER [NAME]\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    const std::string name = argc == 3 ? argv[2] : "out.KestrionSaveGame";
    try {
        savedsession::BuiltStringTables tables;
        savedsession::FixedClock        clock;
        savedsession::SessionWorld      world;
        world.GiveSessionState();
        for (const bool plain : {true, false}) {
            const std::filesystem::path into = folder / (plain ? "plain" : "binary");
            std::filesystem::create_directories(into);
            world.Save((into / name).string(), plain);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "savemaker: %s\n", error.what());
        return 1;
    }
    return 0;
}
