/*
 * Tests what discovering a map region does to the game's messages, quests and fog of war, and how
 * a patch marked dirty enters the fog redraw queue. The fixture wires one game to a recording
 * scene and a recording quest manager, then calls DiscoverRegion and compares what was recorded.
 * The quest manager and the objectives append to one shared call list, so its order shows how
 * their calls interleave. Fog and area results are read back from the patches and the game itself.
 * The last test uses a bare game and two loose patches instead of the fixture.
 */
#include <gtest/gtest.h>

#include <array>
#include <list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../world/WorldPatchTestGrid.h"
#include "ScopedLanguageTables.h"
#include "ScopedValue.h"
#include "SessionTestKinds.h"
#include "game/map/KVMapRegion.h"
#include "game/quests/KVQuestManager.h"
#include "game/quests/KVQuestObjective.h"
#include "game/session/KVGame.h"
#include "game/world/KVSessionConstants.h"
#include "game/world/KVWorldPatch.h"
#include "game/world/KVWorldPatchType.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3LanguageEntry.h"
#include "rv3/core/RV3LanguageLoader.h"
#include "game/KVLanguageModule.h"
#include "rv3/core/RV3LanguageModule.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

using sessiontest::RecordingGameScene;

// What the quest system heard, in order: "discover <name>", "news <objective>", "start <objective>".
using Calls = std::vector<std::string>;

struct RecordingQuests : kvworldtest::TestQuestManager {
    explicit RecordingQuests(Calls& calls) : calls(calls) {}
    void NotifyDiscoverSubTasks(const std::string& regionName) override { calls.push_back("discover " + regionName); }
    // Defined after TestObjective, because its cast needs the complete type.
    void PostDiscoveredMessage(KVQuestObjective& objective, KVQuestTask* task) override;
    Calls& calls;
};

// An objective whose discovered state is set by the test and which logs its start in the shared
// list.
struct TestObjective : KVQuestObjective {
    TestObjective(Calls& calls, std::string name, bool discovered)
        : calls(calls), name(std::move(name)), discovered(discovered) {}
    bool IsDiscovered() const override { return discovered; }
    void Start() override {
        calls.push_back("start " + name);
        // Starting also discovers the objective, so the game has to ask IsDiscovered before it
        // calls Start; in the other order "news hidden" would never be logged.
        discovered = true;
    }
    void DrawPillar(KVRenderList&) override {}
    bool IsComplete() override { return false; }
    std::unique_ptr<RV3XMLTree> BuildQuestListEntry() override { return nullptr; }
    Calls&      calls;
    std::string name;
    bool        discovered;
};

void RecordingQuests::PostDiscoveredMessage(KVQuestObjective& objective, KVQuestTask* task) {
    // The downcast holds only while each objective that reaches this manager is a TestObjective. A
    // non-null task adds a suffix, so the plain "news hidden" expected below also proves that the
    // task was null.
    calls.push_back("news " + static_cast<TestObjective&>(objective).name + (task ? " with a task" : ""));
}

// The text of a tree as the writer gives it.
std::string Markup(const RV3XMLTree& tree) {
    std::ostringstream out;
    tree.Write(out);
    return out.str();
}

// Patches (0, 0) to (2, 1) and a region "thessaly" titled "Thessaly" whose
// camera anchor is (1234.5678, 20) and whose fog runs cross from patch (0, 0)
// into (1, 0), lie off the map's low edge and in a missing patch.
class sessionDiscoveryTest : public ::testing::Test {
protected:
    sessionDiscoveryTest() {
        static const RV3LanguageModule* const modules[] = {&KVLanguageModule()};
        LoadStringTables(KESTRION_TOOLS_DIR "/../data", "English", modules);
        title.text = L"Thessaly";
        region.m_name = "thessaly";
        region.m_titleText = &title;
        // The corners span x 3 to 9 and y 2 to 8, which gives the discovered area {3, 2, 9, 8}
        // expected below.
        region.SetOutline({RV3Vector(3.0f, 4.0f), RV3Vector(9.0f, 2.0f), RV3Vector(6.0f, 8.0f)});
        region.m_centre = RV3Vector(1234.5678f, 20.0f);
        // Each run is a cell row, a first column and a last column, both included. With 8 cells to
        // a patch side, row 3 columns 6 to 9 covers two cells on either side of a patch border,
        // and row 20 falls in patch row 2, while the grid ends at row 1.
        region.m_fogRuns = {{3, 6, 9}, {2, -3, -1}, {20, 0, 5}};
        region.m_objectives = {&hidden, &known};
        auto quests = std::make_unique<RecordingQuests>(calls);
        game.SetQuestManager(std::move(quests));
        game.SetGameScene(&scene);
    }
    // The scene is declared after the grid that holds the game, so it is destroyed first;
    // detaching it here keeps the game from holding a dangling pointer.
    ~sessionDiscoveryTest() override { game.SetGameScene(nullptr); }

    // The fog cells of a patch row still unexplored.
    std::vector<uint32_t> Unexplored(uint32_t column, uint32_t row, uint32_t cellRow) {
        // Cells are stored row by row, so cell row 3, column 6 is index 30. The returned columns
        // count from the patch's own edge: map column 8 is column 0 of patch (1, 0).
        std::vector<uint32_t> columns;
        for (uint32_t c = 0; c < KVWorldPatch::kFogCellsPerSide; ++c)
            if (grid.At(column, row).fogCells[cellRow * 8 + c] & KVWorldPatch::kFogUnexplored) columns.push_back(c);
        return columns;
    }
    void ResetFog() {
        for (uint32_t row = 0; row < 2; ++row)
            for (uint32_t column = 0; column < 3; ++column) grid.At(column, row).ResetFog();
    }

    ScopedLanguageTables   tables;
    // Must stay above the game reference, which is bound to a member of this grid.
    kvworldtest::PatchGrid grid{{0, 0}, {2, 1}};
    KVGame&                game = grid.game;
    RecordingGameScene     scene;
    // Declared before the objectives, which bind a reference to it when they are constructed.
    Calls                  calls;
    TestObjective          hidden{calls, "hidden", false};
    TestObjective          known{calls, "known", true};
    RV3LanguageEntry       title;
    KVMapRegion            region;
};

TEST_F(sessionDiscoveryTest, TheFirstDiscoveryAnnouncesTheRegionWithACameraLinkAndStartsItsObjectives) {
    // Gives the scene a last region, so that the null check below can show that discovery cleared
    // it.
    scene.SetLastRegion(&region);
    game.DiscoverRegion(&region);

    ASSERT_EQ(scene.captionManager.captions.size(), 1u);
    EXPECT_EQ(Markup(scene.captionManager.captions[0].first),
              "<><p align='center'>Entering <b id='region'>Thessaly</b></p></>");
    EXPECT_EQ(scene.captionManager.captions[0].second, 4.0f);
    EXPECT_EQ(scene.GetLastRegion(), nullptr) << "the region rollover is built anew";

    ASSERT_EQ(scene.log.size(), 1u);
    // The anchor's 1234.5678 appears in the link as 1234.57, six significant digits, and 20 has no
    // decimals.
    EXPECT_EQ(Markup(*scene.log[0].markup),
              "<>Discovered <a id='gotoanchor' script='cameramove -move 1234.57 20 -zoom 3.0'>"
              "<b id='region'>Thessaly</b></a></>");
    EXPECT_EQ(scene.log[0].sound, 4);
    EXPECT_FALSE(scene.log[0].continued);

    // Only the undiscovered objective makes news, but both are started, even the one already
    // known.
    EXPECT_EQ(calls, (Calls{"discover thessaly", "news hidden", "start hidden", "start known"}));
    EXPECT_TRUE(region.m_discovered);
}

TEST_F(sessionDiscoveryTest, EveryDiscoveryExploresTheFogRunsAndWidensTheDiscoveredArea) {
    game.DiscoverRegion(&region);
    // Row 3, columns 6-9: the last two of patch (0, 0) and the first two of (1, 0).
    EXPECT_EQ(Unexplored(0, 0, 3), (std::vector<uint32_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(Unexplored(1, 0, 3), (std::vector<uint32_t>{2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(Unexplored(2, 0, 3).size(), 8u);
    EXPECT_EQ(Unexplored(0, 0, 2).size(), 8u) << "a run off the map's low edge clears nothing";
    EXPECT_EQ(game.GetDiscoveredArea(), (RV3VRect{3.0f, 2.0f, 9.0f, 8.0f}));

    // A second discovery announces nothing, but the fog and the area come back.
    ResetFog();
    // An inverted rectangle is the empty area: the minimum of 5000 and 3 is 3 and the maximum of
    // -5000 and 9 is 9, so the first region merged in sets all four sides.
    game.SetDiscoveredArea(RV3VRect{5000.0f, 5000.0f, -5000.0f, -5000.0f});
    game.DiscoverRegion(&region);
    EXPECT_EQ(Unexplored(1, 0, 3), (std::vector<uint32_t>{2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(game.GetDiscoveredArea(), (RV3VRect{3.0f, 2.0f, 9.0f, 8.0f}));
    EXPECT_EQ(scene.captionManager.captions.size(), 1u);
    EXPECT_EQ(scene.log.size(), 1u);
    EXPECT_EQ(calls.size(), 4u) << "no quest step runs twice";

    // The area only grows.
    KVMapRegion inside;
    // These bounds are {4, 4, 5, 5}, inside the current area. Replacing the area instead of
    // merging would shrink it to them.
    inside.SetOutline({RV3Vector(4.0f, 4.0f), RV3Vector(5.0f, 4.0f), RV3Vector(5.0f, 5.0f)});
    game.DiscoverRegion(&inside);
    EXPECT_EQ(game.GetDiscoveredArea(), (RV3VRect{3.0f, 2.0f, 9.0f, 8.0f}));
}

TEST_F(sessionDiscoveryTest, WithoutAGameSceneTheRegionIsStillDiscoveredAndTheQuestsHearOfIt) {
    // The fixture's scene still exists but is detached, so its empty records show that nothing
    // reached it.
    game.SetGameScene(nullptr);
    game.DiscoverRegion(&region);
    EXPECT_TRUE(region.m_discovered);
    EXPECT_EQ(calls, (Calls{"discover thessaly", "news hidden", "start hidden", "start known"}));
    EXPECT_TRUE(scene.captionManager.captions.empty());
    EXPECT_TRUE(scene.log.empty());
}

TEST_F(sessionDiscoveryTest, WithTheFogOfWarOffTheRegionIsAnnouncedButNoFogOrAreaChanges) {
    game.EditTuning().fogOfWar = false;
    game.DiscoverRegion(&region);
    EXPECT_TRUE(region.m_discovered);
    EXPECT_EQ(scene.log.size(), 1u);
    // Every cell of all six patches must keep the value 0x30, including those under the region's
    // runs.
    for (uint32_t row = 0; row < 2; ++row)
        for (uint32_t column = 0; column < 3; ++column)
            for (uint8_t fog : grid.At(column, row).fogCells) EXPECT_EQ(fog, 0x30);
    // Still the inverted rectangle that a new game starts with.
    EXPECT_EQ(game.GetDiscoveredArea(), (RV3VRect{5000.0f, 5000.0f, -5000.0f, -5000.0f}));
    EXPECT_TRUE(game.GetFogRedrawQueue().empty());
}

TEST_F(sessionDiscoveryTest, ARegionWithoutATitleAndAGameWithoutQuestsStillDiscover) {
    region.m_titleText = nullptr;
    game.SetQuestManager(nullptr);
    game.DiscoverRegion(&region);
    EXPECT_TRUE(region.m_discovered);
    // The region still lists both objectives, so the empty list shows that none is started without
    // a quest manager.
    EXPECT_TRUE(calls.empty());
    ASSERT_EQ(scene.log.size(), 1u);
    // A missing title leaves the bold element in place with no text, and the message is still
    // logged.
    EXPECT_NE(Markup(*scene.log[0].markup).find("<b id='region'></b>"), std::string::npos);
}

}  // namespace

TEST(sessionDiscoveryFogTest, MarkingAPatchQueuesItEachTimeAndWidensTheRedrawAreaByItsTexels) {
    KVWorldPatchType type(nullptr, nullptr);
    KVWorldPatch patch(&type), other(&type);
    patch.gridX = 14;
    patch.gridZ = 7;
    other.gridX = 16;
    other.gridZ = 3;
    // Declared after the patches so that it is destroyed before them, since its queue holds plain
    // pointers to them.
    KVGame game;
    game.MarkWorldPatchDirty(patch);
    // A patch covers 8 texels a side, and the area reaches from 2 before its first texel to 9
    // after it. Here the first texel is (4, 0), giving 2 to 13 and -2 to 9.
    EXPECT_EQ(game.GetFogRedrawArea(), (std::array<int32_t, 4>{2, -2, 13, 9}));
    EXPECT_TRUE(patch.queued);
    // The queued flag does not stop a second entry, while merging the same bounds again leaves the
    // area as it was.
    game.MarkWorldPatchDirty(patch);
    EXPECT_EQ(game.GetFogRedrawArea(), (std::array<int32_t, 4>{2, -2, 13, 9}));
    game.MarkWorldPatchDirty(other);  // texels (20, -32)
    // The second patch alone spans 18 to 29 and -34 to -23, so the union moves only the low z side
    // and the high x side.
    EXPECT_EQ(game.GetFogRedrawArea(), (std::array<int32_t, 4>{2, -34, 29, 9}));
    EXPECT_EQ(game.GetFogRedrawQueue(), (std::list<KVWorldPatch*>{&patch, &patch, &other}));
}
