// The commands that change the world's state and how it is drawn, on the
// brigade commands' small map with its game scene: the fog of war, the fog
// blend, the season, the calendar, the map boundary and the drawn layers.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "BrigadeCommandFixture.h"
#include "game/scenes/KVEntityGameScene.h"
#include "game/scenes/KVEntityWorldScene.h"
#include "game/scripts/KVScriptCommandRow.h"
#include "game/session/KVFrameStep.h"
#include "game/session/KVGame.h"
#include "game/world/KVTuning.h"
#include "game/world/KVWorldPatch.h"
#include "rv3/2d/RV3StaticPoly.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/script/RV3ConsoleScript.h"
#include "rv3/script/RV3ScriptManager.h"

namespace {

using scriptstest::Raised;
using scriptstest::RecordCommand;

// An EXPECT_NE against this text proves a raise only while Raised returns the same text for a body
// that raises nothing.
constexpr const char* kNoError = "<nothing raised>";
constexpr const char* kBoundaryKey = "GameBoundary::ERRMSG";

class scriptWorldStateCommands : public brigadecommandstest::BrigadeCommandTest {
protected:
    scriptWorldStateCommands() {
        const KVScriptCommandRow rows[] = {KVLiveRow<RecordCommand>(L"record")};
        KVRegisterScriptCommandRows(Scripts(), rows);
        for (const auto& [key, patch] : game().GetAllWorldPatches()) patches.push_back(patch);
        // Sorted by row and then by column, so that patches[0] and patches[1] do not depend on the
        // order in which the game's table yields them.
        std::sort(patches.begin(), patches.end(), [](const KVWorldPatch* a, const KVWorldPatch* b) {
            return a->gridZ != b->gridZ ? a->gridZ < b->gridZ : a->gridX < b->gridX;
        });
    }

    // Every fog cell of every patch set to the byte, no patch queued for its redraw.
    void ResetFog(uint8_t cell) {
        for (KVWorldPatch* patch : patches) {
            patch->fogCells.fill(cell);
            patch->queued = false;
        }
    }
    static bool AllCells(const KVWorldPatch& patch, uint8_t cell) {
        return std::all_of(patch.fogCells.begin(), patch.fogCells.end(), [&](uint8_t c) { return c == cell; });
    }
    // Column before row, the order in which the fog command reads PatchX and PatchY.
    static std::wstring At(const KVWorldPatch& patch) {
        return std::to_wstring(patch.gridX) + L" " + std::to_wstring(patch.gridZ);
    }
    // Frames of real time through the game's clock and the scripts.
    void Frames(int count, float realMs) {
        // Only the clock and the scripts are stepped. The real time that passes is count times
        // realMs: ten frames of 100 ms make one second.
        for (int i = 0; i < count; ++i)
            game().StepWorld({.realMs = realMs, .phases = KVFrameStep::kClock | KVFrameStep::kScripts});
    }
    std::vector<RV3Vector> BoundaryPoints() const {
        const RV3StaticPoly* boundary = host.game->GetBoundary();
        if (!boundary) return {};
        return {boundary->GetPoints(), boundary->GetPoints() + boundary->GetCount()};
    }

    std::vector<KVWorldPatch*> patches;
};

// Bit 0x20 is a fogged cell, 0x10 an undiscovered one; other bits are the fog code's.
TEST_F(scriptWorldStateCommands, FogChangesTheCellsOfOnePatchOrOfEveryPatchAndSwitchesTheFogOfWar) {
    ASSERT_GE(patches.size(), 2u);
    const KVWorldPatch& target = *patches[1];
    const KVWorldPatch& other = *patches[0];
    // Each mode touches only its own bits, and the low bit 0x01 must survive them all. From 0x31,
    // clear drops 0x20 and leaves 0x11, discover drops 0x10 and leaves 0x21, and off drops both
    // and leaves 0x01. Without coordinates, or with -1 -1, a line applies to every patch.
    const struct {
        std::wstring line;
        uint8_t      before, target, other;
        bool         fogBefore, fogAfter;
        bool         everyPatch;
    } cases[] = {
        {L"fog clear " + At(target), 0x31, 0x11, 0x31, true, true, false},
        {L"fog foggy " + At(target), 0x01, 0x21, 0x01, true, true, false},
        {L"fog discover " + At(target), 0x31, 0x21, 0x31, true, true, false},
        {L"fog undiscover " + At(target), 0x01, 0x11, 0x01, true, true, false},
        {L"fog off", 0x31, 0x01, 0x01, true, false, true},
        {L"fog on", 0x31, 0x31, 0x31, false, true, true},
        {L"fog clear -1 -1", 0x31, 0x11, 0x11, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ToUTF8(c.line));
        ResetFog(c.before);
        // Set for each case, since the off and on lines change the switch and the next case would
        // inherit it.
        game().EditTuning().fogOfWar = c.fogBefore;
        EXPECT_EQ(Run(c.line), RV3ScriptCommand::kDone);
        EXPECT_TRUE(AllCells(target, c.target));
        EXPECT_TRUE(AllCells(other, c.other));
        EXPECT_TRUE(target.queued) << "every mode queues the patches it names";
        EXPECT_EQ(other.queued, c.everyPatch);
        EXPECT_EQ(game().GetTuning().fogOfWar, c.fogAfter);
    }
}

TEST_F(scriptWorldStateCommands, FogAtNoPatchRaisesAndChangesNothing) {
    const std::string syntax = "Syntax: Fog [clear|foggy|discover|undiscover|off|on] [PatchX PatchY]";
    const struct {
        const wchar_t* line;
        std::string    raised;
    } cases[] = {
        {L"fog foggy 500 500", "Patch not found at given coordinates (500, 500). " + syntax},
        {L"fog foggy -1 5", "Patch not found at given coordinates (-1, 5). " + syntax},
        {L"fog off 7", "Patch not found at given coordinates (7, -1). " + syntax},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ToUTF8(c.line));
        ResetFog(0x01);
        EXPECT_EQ(Raised([&] { Run(c.line); }), c.raised);
        for (const KVWorldPatch* patch : patches) EXPECT_TRUE(AllCells(*patch, 0x01) && !patch->queued);
        // This also covers "fog off 7": the patch is looked up before the switch is thrown, so a
        // refused line leaves the fog of war on.
        EXPECT_TRUE(game().GetTuning().fogOfWar);
    }
}

// The blend moves by the real frame time, so a paused game's fade runs on.
TEST_F(scriptWorldStateCommands, FadeFogMovesTheBlendOverItsTimeOfRealTimeAndEndsAtItsTarget) {
    game().SetPaused(true);
    scene->fogBlend = 1.0f;
    // The record line runs only once the fade has ended, so an empty record means the fade still
    // holds the script.
    CreateScript(L"fadefog 0 2\nrecord faded", L"fade");
    Frames(10, 100.0f);
    // Ten frames are one of the two seconds, half the way from 1 to 0. The tolerance allows for
    // the rounding of ten added steps.
    EXPECT_NEAR(scene->fogBlend, 0.5f, 1e-4f);
    EXPECT_TRUE(host.record.empty());
    Frames(10, 100.0f);
    EXPECT_FLOAT_EQ(scene->fogBlend, 0.0f);
    EXPECT_EQ(host.record, std::vector<std::wstring>{L"faded"});

    EXPECT_EQ(Run(L"fadefog 0.5 0"), RV3ScriptCommand::kDone);
    EXPECT_FLOAT_EQ(scene->fogBlend, 0.5f) << "no fade time: at once";

    // Cut short, a fade leaves the blend at its target.
    CreateScript(L"fadefog 1 4", L"cut");
    Frames(10, 100.0f);
    // The blend moves by elapsed time over fade time, whatever the distance: one second of four
    // adds 0.25 to 0.5. A share of the remaining distance would give 0.625 instead.
    EXPECT_NEAR(scene->fogBlend, 0.75f, 1e-4f);
    Scripts().GetScripts().Clear();
    EXPECT_FLOAT_EQ(scene->fogBlend, 1.0f);
}

// The console keeps its commands across games: a fade begun on one game's
// scene neither fades nor sets the scene of the next game.
TEST_F(scriptWorldStateCommands, AConsoleFadeOutlivingItsSceneLeavesTheNextGamesSceneAlone) {
    scene->fogBlend = 1.0f;
    RV3ConsoleScript& console = Scripts().GetConsoleScript();
    console.AppendCommand(CreateCommand(L"fadefog 0 4"));
    Frames(5, 100.0f);
    // Makes sure the fade really began on the old scene; without that the rest would prove
    // nothing.
    ASSERT_LT(scene->fogBlend, 1.0f);

    // The game is given no scene before the scene is destroyed, and the scene goes before the game
    // it was built on is replaced.
    game().SetGameScene(nullptr);
    scene.reset();
    host.NewGame();
    scene = std::make_unique<KVEntityGameScene>(nullptr, &game());
    game().SetGameScene(scene.get());
    // Differs both from the fade's target of 0 and from the 0.875 it had reached after half a
    // second of four, so any write by the old fade would show.
    scene->fogBlend = 0.8f;
    Think();
    EXPECT_FLOAT_EQ(scene->fogBlend, 0.8f) << "the fade ended with its scene";
    // Clearing a running fade would normally put the blend at its target; this one has lost its
    // scene and must leave 0.8 alone.
    console.GetCommands().Clear();
    EXPECT_FLOAT_EQ(scene->fogBlend, 0.8f);
}

TEST_F(scriptWorldStateCommands, TheSeasonAndTheCalendarMoveAsTheLinesSay) {
    EXPECT_EQ(Run(L"changeseason 3.99"), RV3ScriptCommand::kDone);
    EXPECT_FLOAT_EQ(game().GetTerrain()->seasonPosition, 3.99f);
    game().SetGameDay(5.0f);
    // The days build on each other: 5 + 10 = 15, then 15 - 2.5 = 12.5. With -abs, before or after
    // the number, the number is the day itself. The leading dash of -2.5 does not make it an
    // option.
    const struct {
        const wchar_t* line;
        float          day;
    } cases[] = {{L"setday 10", 15.0f}, {L"setday -2.5", 12.5f}, {L"setday -abs 0", 0.0f}, {L"setday 7 -abs", 7.0f}};
    for (const auto& c : cases) {
        EXPECT_EQ(Run(c.line), RV3ScriptCommand::kDone);
        EXPECT_FLOAT_EQ(game().GetGameDay(), c.day) << ToUTF8(c.line);
    }
}

TEST_F(scriptWorldStateCommands, SetBoundaryTakesThreePointsOrMoreAndItsMessageKeyFirst) {
    const std::vector<RV3Vector> square = {{0.0f, 0.0f}, {100.0f, 0.0f}, {100.0f, 80.0f}};
    const std::wstring key = ToWide(kBoundaryKey);
    EXPECT_EQ(Run(L"setboundary -pt 0 0 -pt 100 0 -pt 100 80 -message " + key), RV3ScriptCommand::kDone);
    EXPECT_EQ(BoundaryPoints(), square);
    EXPECT_EQ(game().GetCommandErrorText(KVGame::kBoundaryMessageSlot), kBoundaryKey);

    // Nothing changes for two points, nor for a key no table holds.
    EXPECT_EQ(Raised([&] { Run(L"setboundary -pt 0 0 -pt 100 0 -message " + key); }),
              "Boundary needs at least 3 pts defined.");
    // Here the three points are valid and only the key is unknown. They differ from the current
    // ones, so a boundary replaced before the key was checked would show in the next comparison.
    EXPECT_NE(Raised([&] { Run(L"setboundary -pt 5 5 -pt 9 5 -pt 9 9 -message NoSuchBoundaryText"); }), kNoError);
    EXPECT_EQ(BoundaryPoints(), square);
    EXPECT_EQ(game().GetCommandErrorText(KVGame::kBoundaryMessageSlot), kBoundaryKey);

    // The message alone keeps the boundary.
    EXPECT_EQ(Run(L"setboundary -message cmderroutofbounds"), RV3ScriptCommand::kDone);
    EXPECT_EQ(BoundaryPoints(), square);
    EXPECT_EQ(game().GetCommandErrorText(KVGame::kBoundaryMessageSlot), "cmderroutofbounds");

    // The second round finds no boundary to remove and must still end as done, with the message
    // empty.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(Run(L"clearboundary"), RV3ScriptCommand::kDone) << "twice over";
        EXPECT_EQ(game().GetBoundary(), nullptr);
        EXPECT_EQ(game().GetCommandErrorText(KVGame::kBoundaryMessageSlot), "");
    }
}

TEST_F(scriptWorldStateCommands, DrawSwitchesTheWorldScenesLayersByItsMode) {
    using W = KVEntityWorldScene;
    const uint32_t extra = W::kDrawNodes;
    // Toggling the same layers twice restores the flags, and "set" replaces them all, so without
    // layers it leaves 0. The "off" row expects no nodes bit in its result, which holds only while
    // kDrawNodes is not part of kDrawDefault.
    const struct {
        const wchar_t* line;
        uint32_t       before, after;
    } cases[] = {
        {L"draw toggle grid fog", W::kDrawDefault, W::kDrawDefault | W::kDrawGrid | W::kDrawFog},
        {L"draw toggle grid fog", W::kDrawDefault | W::kDrawGrid | W::kDrawFog, W::kDrawDefault},
        {L"draw set", W::kDrawDefault, 0},
        {L"draw on default", extra, W::kDrawDefault | extra},
        {L"draw off trees units nodes", W::kDrawDefault | extra, W::kDrawDefault & ~(W::kDrawTrees | W::kDrawUnits)},
        {L"draw set boundary music", W::kDrawDefault, W::kDrawBoundary | W::kDrawMusic},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ToUTF8(c.line));
        scene->drawFlags = c.before;
        EXPECT_EQ(Run(c.line), RV3ScriptCommand::kDone);
        EXPECT_EQ(scene->drawFlags, c.after);
    }
    game().SetGameScene(nullptr);
    EXPECT_EQ(Raised([&] { Run(L"draw on grid"); }), ToUTF8(GetLanguageText("Strings::ScriptExceptionNoScene")));
    // The scene is put back so that the teardown finds the game as the other tests leave it.
    game().SetGameScene(scene.get());
}

}  // namespace
