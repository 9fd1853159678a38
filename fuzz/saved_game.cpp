// A saved game loaded whole, as the player's "load" does: the bytes are a
// file that KVGame::LoadGame reads (header or none, text or Fast Infoset
// body, every item of the document, its includes) into a session on the
// fixture map with its camera and the command objects 7, 101, 205 and 300.
//
// Each input starts from the same session: a plain save of a session with
// options, play time, a discovered region, a quick-select group and the
// camera set, made once per process and loaded before the input. A file the
// load refuses as damaged or hostile (KVScenarioLoadRecoverableException)
// must leave that session as it was: a plain save after the attempt gives
// the bytes of one before it. A file that fails while it is applied must
// leave the session marked unsaveable (autosave and quick save then skip).
// A file the load accepts must leave the session saveable, and its plain
// save must load and save again to the same bytes, and the session it leaves
// then makes every brigade's men and plays three frames (the game, the
// world's moving phases, the game after drawing), so that what the load let through but
// play cannot take (a group linked in a ring, a general whose host lacks his
// unit, a route's length its path lacks) shows as a hang or a fault. Only the
// engine's errors may leave the load; none may leave the frames.
//
// The program's own string tables stand while an input runs: the messages
// of a refused load are game texts that the fuzz tables lack.

#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>

#include "FuzzEngine.h"
#include "FuzzTargets.h"
#include "game/brigades/KVBrigade.h"
#include "game/session/KVGame.h"
#include "game/session/SavedSessionWorld.h"
#include "rv3/core/RV3Exception.h"

namespace {

struct SavedGameWorld {
    SavedGameWorld() {
        world.GiveSessionState();
        world.Save(baseline, true);
    }

    // A plain save of the session as it is now.
    std::string PlainSave() {
        world.Save(probe, true);
        return mapgametest::FileText(probe);
    }

    savedsession::SessionWorld world;
    const std::string          baseline = fuzz::WriteScratchFile("baseline.KestrionSaveGame", "");
    const std::string          probe = fuzz::WriteScratchFile("probe.KestrionSaveGame", "");
};

// A few frames of the session without drawing, every brigade's men on the map as if the camera
// saw them all: the game's think, the world step's moving phases and the work after drawing. What the load
// let through but play cannot take (a general in a brigade that lacks his unit, a route walked
// to a length its path does not have) shows as a fault or a hang.
void ThinkFrames(KVGame& game) {
    constexpr float kFrameMs = 16.0f;
    constexpr int   kFrames = 3;
    // The fixture's session defines no buff types, which the cities' and buildings' thinks give.
    constexpr uint32_t kPhases = KVFrameStep::kClock | KVFrameStep::kScripts | KVFrameStep::kPaths |
                                 KVFrameStep::kBrigades | KVFrameStep::kDyingUnits | KVFrameStep::kMissiles |
                                 KVFrameStep::kTradeRoutes | KVFrameStep::kCollisions;
    for (KVBrigade& brigade : game.GetBrigades()) brigade.SetCached();
    for (int frame = 0; frame < kFrames; ++frame) {
        game.Think(kFrameMs);
        game.StepWorld({.realMs = kFrameMs, .phases = kPhases});
        game.PostDrawThink(kFrameMs);
    }
}

}  // namespace

int FuzzSavedGame(const uint8_t* data, std::size_t size) {
    fuzz::LoadStrings();
    // The string tables and the clock are put back after each input for the
    // other targets the replay test runs in the same process.
    savedsession::BuiltStringTables tables;
    savedsession::FixedClock        clock;
    // Made once: loading the map is most of the cost of an input.
    static SavedGameWorld* const saved = new SavedGameWorld();
    saved->world.Load(saved->baseline);
    const std::string before = saved->PlainSave();
    const std::string input =
        fuzz::WriteScratchFile("input.KestrionSaveGame", std::string(reinterpret_cast<const char*>(data), size));
    KVGame& game = *saved->world.game;
    try {
        saved->world.Load(input);
        if (game.IsUnsaveable()) fuzz::Fail("an accepted saved game left the session unsaveable");
        const std::string once = saved->PlainSave();
        saved->world.Load(saved->probe);
        if (saved->PlainSave() != once) fuzz::Fail("an accepted saved game does not save, load and save the same");
        try {
            ThinkFrames(game);
        } catch (const RV3Exception& error) {
            std::fprintf(stderr, "%s\n", error.what());
            fuzz::Fail("the frames after an accepted saved game raised the engine's error");
        }
    } catch (const KVScenarioLoadRecoverableException&) {
        if (saved->PlainSave() != before) fuzz::Fail("a refused saved game changed the session");
        if (game.IsUnsaveable()) fuzz::Fail("a refused saved game stopped saving");
    } catch (const RV3Exception&) {
        if (!game.IsUnsaveable()) fuzz::Fail("a saved game that failed while applied left the session saveable");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        fuzz::Fail("an exception outside the engine's family left the load");
    }
    return 0;
}

#ifdef KESTRION_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) { return FuzzSavedGame(data, size); }
#endif
