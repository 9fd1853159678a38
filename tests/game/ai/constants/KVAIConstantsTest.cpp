/*
 * Checks how the AI's tuning numbers get from globals text into one table per goal kind, plus a
 * threat table that belongs to the caller. A test parses its text into config nodes, loads them
 * into the fixture's tables and reads single entries back by index, so the expected indexes depend
 * on the order of each kind's layout. Load errors come back as strings, which lets good and
 * refused input be checked the same way. The last test runs the command line tool on the same
 * fixture folder and compares its whole output with a golden text.
 */
#include "game/ai/KVAIConstants.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ToolRun.h"
#include "game/ai/KVAIGoal.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/entities/RV3ConfigNode.h"

namespace kvaiconsttest {

namespace fs = std::filesystem;

const fs::path kFixture = fs::path(KESTRION_TEST_DATA_DIR) / "ai";

// Binary mode keeps the line endings as they are, which the golden comparison needs. A file that
// can't be opened gives an empty string, not an error, so it shows up in the check that follows.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A globals document parsed from text, its root at hand.
struct Globals {
    // The entries of a globals root, or (document) a whole file's text.
    explicit Globals(const std::string& entries, bool isDocument = false) {
        const std::string whole = isDocument ? entries : "<globals>" + entries + "</globals>";
        document.ParseText(whole.c_str(), whole.size());
        // Points into the document and doesn't own the node, so it is valid as long as the
        // document is. The text needs at least one element, since front() on an empty list is
        // undefined.
        root = document.Children().front().get();
    }
    // Loads into the tables as the game does; the message of the error it raises, or empty.
    std::string Load(KVAIConstants& tables) {
        try {
            tables.LoadGlobals(*root, threat);
        } catch (const RV3Exception& e) {
            return e.what();
        }
        return {};
    }
    RV3ConfigNode document{nullptr, std::string(), 0};
    RV3ConfigNode* root = nullptr;
    // Starts at zero and is filled by LoadGlobals beside the per-kind tables. Each Globals has its
    // own, while the tables can be shared by several loads.
    std::array<float, KVAIConstants::kThreatClassCount> threat{};
};

class AIConstantsTest : public testing::Test {
protected:
    KVAIConstants tables;
};

}  // namespace kvaiconsttest

using namespace kvaiconsttest;

TEST_F(AIConstantsTest, TheFixtureFillsEveryKindsTablesAndTheGlobalThreatTable) {
    Globals globals(ReadText(kFixture / "globals.xnt"), true);
    ASSERT_EQ(globals.Load(tables), "");
    EXPECT_FLOAT_EQ(globals.threat[0], 1.5f);
    EXPECT_FLOAT_EQ(globals.threat[9], 10.5f);
    // Each kind: its last shared entry and its last own one (kind number x 100 + entry).
    const struct {
        // For rout, row 1, entry 23 holds 100 + 23 = 123. Its last entry is 135.25, that is 100 +
        // 35 plus a quarter marking an entry of its own, so its layout is 36 long. The defense
        // manager ends at 424.25, one own entry after the shared ones, and has no threat table.
        int32_t goalType;
        float   shared23, last;
        bool    threat;
    } kinds[] = {
        {KVAIGoal::kGoalRout, 123.0f, 135.25f, true},       {KVAIGoal::kGoalHoldGround, 223.0f, 228.25f, true},
        {KVAIGoal::kGoalRaid, 323.0f, 328.25f, true},       {KVAIGoal::kGoalDefenseManager, 423.0f, 424.25f, false},
        {KVAIGoal::kGoalDefend, 523.0f, 535.25f, true},     {KVAIGoal::kGoalOffense, 623.0f, 627.25f, true},
        {KVAIGoal::kGoalPlayer, 723.0f, 726.25f, true},     {KVAIGoal::kGoalCombat, 823.0f, 826.25f, true},
        {KVAIGoal::kGoalSeaPatrol, 923.0f, 928.25f, true},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(KVAIGoal::GoalTypeKey(kind.goalType));
        const float* table = tables.Constants(kind.goalType);
        ASSERT_NE(table, nullptr);
        EXPECT_FLOAT_EQ(table[23], kind.shared23);
        EXPECT_FLOAT_EQ(table[KVAIConstants::LayoutOf(kind.goalType)->length - 1], kind.last);
        EXPECT_EQ(tables.ThreatTable(kind.goalType) != nullptr, kind.threat);
    }
    EXPECT_FLOAT_EQ(tables.Constants(KVAIGoal::kGoalManageMigrants)[0], 12.5f);
    EXPECT_FLOAT_EQ(tables.Constants(KVAIGoal::kGoalManageSheep)[0], 4.0f);
    EXPECT_FLOAT_EQ(tables.Constants(KVAIGoal::kGoalManageSheep)[2], 2.5f);
    // A kind without constants gives a null pointer, not an empty table, so callers have to check
    // before indexing.
    EXPECT_EQ(tables.Constants(KVAIGoal::kGoalManageTradeRoute), nullptr);
}

TEST_F(AIConstantsTest, AnEntryFillsOnlyWhatItGivesAndTheFirstKeyButTheLastClassWins) {
    Globals globals(R"(<aiconst goaltype="offense">
        <constmaxbrigades>7</constmaxbrigades>
        <constfriendlyweight>2</constfriendlyweight>
        <constfriendlyweight>9</constfriendlyweight>
        <brigadethreatperunit class="heavy">3</brigadethreatperunit>
        <brigadethreatperunit class="heavy">5</brigadethreatperunit>
      </aiconst>)");
    ASSERT_EQ(globals.Load(tables), "");
    const float* offense = tables.Constants(KVAIGoal::kGoalOffense);
    for (int32_t e = 0; e < 28; ++e) {
        // Entry 0 got 2 and then 9, and the first stays. Entry 27 got 7, and the others were not
        // given and read 0. The class values below go the other way: heavy gets 3, then 5, and
        // ends at 5.
        const float expected = e == 0 ? 2.0f : e == 27 ? 7.0f : 0.0f;
        EXPECT_FLOAT_EQ(offense[e], expected) << KVAIConstants::EntryKey(*KVAIConstants::LayoutOf(8), e);
    }
    const float* threat = tables.ThreatTable(KVAIGoal::kGoalOffense);
    for (int32_t c = 0; c < 10; ++c) EXPECT_FLOAT_EQ(threat[c], c == 4 ? 5.0f : 0.0f) << c;
    EXPECT_FLOAT_EQ(globals.threat[4], 0.0f) << "a kind's classes are not the global table's";
}

TEST_F(AIConstantsTest, AReloadClearsWhatItsEntryOwnsAndKeepsKindsItLeavesOut) {
    Globals first(R"(<aiconst goaltype="raid"><constmaxbrigades>4</constmaxbrigades>
        <brigadethreatperunit class="trireme">8</brigadethreatperunit></aiconst>
        <aiconst goaltype="defend"><constmaxships>3</constmaxships></aiconst>)");
    ASSERT_EQ(first.Load(tables), "");
    Globals second(R"(<aiconst goaltype="raid"><constsearchrange>40</constsearchrange></aiconst>)");
    ASSERT_EQ(second.Load(tables), "");
    // The second raid entry gives nothing but the search range, so raid's 4 at entry 28 and its 8
    // for class 9 are back to 0. Clearing goes by kind: defend isn't named in the second text and
    // keeps its 3.
    EXPECT_FLOAT_EQ(tables.Constants(KVAIGoal::kGoalRaid)[28], 0.0f);
    EXPECT_FLOAT_EQ(tables.Constants(KVAIGoal::kGoalRaid)[24], 40.0f);
    EXPECT_FLOAT_EQ(tables.ThreatTable(KVAIGoal::kGoalRaid)[9], 0.0f);
    EXPECT_FLOAT_EQ(tables.Constants(KVAIGoal::kGoalDefend)[35], 3.0f);
}

TEST_F(AIConstantsTest, TheCombatAndSeaPatrolKindsLoadAndAnythingElseStopsTheLoad) {
    Globals kinds(R"(<aiconst goaltype="combat"><constevalplandays>2</constevalplandays></aiconst>
        <aiconst goaltype="seapatrol"><constmaxbrigades>6</constmaxbrigades></aiconst>)");
    ASSERT_EQ(kinds.Load(tables), "");
    EXPECT_FLOAT_EQ(tables.Constants(KVAIGoal::kGoalCombat)[25], 2.0f);
    EXPECT_FLOAT_EQ(tables.Constants(KVAIGoal::kGoalSeaPatrol)[28], 6.0f);
    // Names are matched by case, so Raid is refused although raid loads. A missing attribute is
    // treated as an empty name, which is why two of the messages end in a space.
    const struct {
        const char* entry;
        const char* message;
    } refused[] = {
        {R"(<aiconst goaltype="managetraderoute"/>)", "Unknown ai goal type: managetraderoute"},
        {R"(<aiconst goaltype="Raid"/>)", "Unknown ai goal type: Raid"},
        {R"(<aiconst/>)", "Unknown ai goal type: "},
        {R"(<aiconst goaltype="raid"><brigadethreatperunit class="archer">1</brigadethreatperunit></aiconst>)",
         "Unknown threat class archer"},
        {R"(<brigadethreatperunit>1</brigadethreatperunit>)", "Unknown threat class "},
    };
    for (const auto& c : refused) {
        Globals globals(c.entry);
        EXPECT_EQ(globals.Load(tables), c.message) << c.entry;
    }
}

TEST_F(AIConstantsTest, ASharedTableShorterThanTheSharedConstantsIsRefused) {
    Globals globals("");
    std::array<float, 24> table{};
    // The shared constants fill entries 0 to 23, so a length of 23 is one short. The array itself
    // has 24 entries, and the length passed is what gets refused.
    EXPECT_THROW(KVAIGoal::LoadSharedConstants(*globals.root, table.data(), 23), RV3Exception);
}

TEST(AITablesToolTest, TheFixturesTablesMatchTheGoldenTextAndABadFileFails) {
    const ToolRunResult run = RunTool("aitables", (kFixture).string());
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(run.out, ReadText(kFixture / "aitables.golden"));

    const fs::path bad = fs::path(KESTRION_TEST_HOME) / "aitables-bad";
    fs::create_directories(bad);
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // tool starts.
    std::ofstream(bad / "globals.xnt") << "<globals><aiconst goaltype=\"migrants\"/></globals>\n";
    // The redirection joins the error stream to the captured output; the check below looks for the
    // message there.
    const ToolRunResult refused = RunTool("aitables", bad.string() + " 2>&1");
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.out.find("Unknown ai goal type: migrants"), std::string::npos) << refused.out;
}
