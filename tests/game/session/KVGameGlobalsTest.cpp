#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "KVGameTestSupport.h"
#include "game/ai/KVAIConstants.h"
#include "game/ai/KVAISession.h"
#include "game/session/GlobalsLoadItem.h"
#include "game/session/KVGame.h"
#include "game/world/KVSessionConstants.h"
#include "game/world/KVTuning.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/script/RV3LogConsole.h"
#include "rv3/script/RV3ScriptManager.h"
#include "rv3/types/RV3ExpressionManager.h"
#include "rv3/win32/RV3Win32FileSystem.h"

namespace kvglobalstest {

namespace fs = std::filesystem;

// An application whose files come from one folder (the game's data tree),
// holding a game that reads its tuning tables from there.
class TablesApp : public kvtest::TestSession {
public:
    explicit TablesApp(const fs::path& folder)
        : kvtest::TestSession({.files = kvtest::SessionFiles::DataFolder, .dataFolder = folder.string()}) {}

    std::vector<std::wstring> ConsoleLines() {
        auto* console = dynamic_cast<RV3LogConsole*>(GetScriptManager().GetConsoleScript().LogPlace().get());
        const std::list<std::wstring>& lines = console->GetBuffer().GetLines();
        return {lines.begin(), lines.end()};
    }
};

class GlobalsTest : public testing::Test {
protected:
    // A data folder of this test holding "resources/data/NAME" with the text.
    fs::path Folder(const std::string& name, const std::string& text) {
        const fs::path folder = fs::path(KESTRION_TEST_HOME) / testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(folder / "resources" / "data");
        std::ofstream(folder / "resources" / "data" / name) << text;
        return folder;
    }
    // The globals of a folder holding only this table text.
    fs::path Globals(const std::string& entries) {
        return Folder("globals.xnt", "<globals>\n<!-- a table written for one test -->\n" + entries + "\n</globals>\n");
    }
    // The shipped table's own constant lines, without the blocks that need the data set's types.
    static std::string ShippedConstants() {
        std::ifstream shipped(fs::path(KESTRION_DATA_DIR) / "resources" / "data" / "globals.xnt");
        std::string line, constants;
        while (std::getline(shipped, line))
            if (line.rfind("  <const", 0) == 0) constants += line + "\n";
        return constants;
    }
};

const fs::path kEveryKey = fs::path(KESTRION_TEST_DATA_DIR) / "globals";

}  // namespace kvglobalstest

using kvglobalstest::GlobalsTest;
using kvglobalstest::TablesApp;
using kvglobalstest::kEveryKey;
namespace fs = std::filesystem;

TEST_F(GlobalsTest, EveryKeyLandsInItsPlace) {
    TablesApp app(kEveryKey);
    KVGame& game = *app.game;
    ASSERT_EQ(game.LoadGlobals(), 1);

    EXPECT_EQ(game.GetGlobals().campfireEntities, (std::vector<KVGame::EntityName>{{"objectmesh", "campfire"},
                                                                         {"objectmesh", "campfirelarge"}}));
    EXPECT_EQ(game.GetGlobals().tagParts[0], KVGame::EntityName("sprite", "tagbackground"));
    EXPECT_EQ(game.GetGlobals().tagParts[8], KVGame::EntityName("sprite", "taggearsmall"));
    EXPECT_EQ(game.GetGlobals().walledCityMiniature.second, "walledcitymini");
    EXPECT_EQ(game.GetGlobals().miniatureBase.second, "minibase");
    EXPECT_EQ(game.GetGlobals().resourceChips[3].second, "chip3");
    EXPECT_EQ(game.GetGlobals().questPillarParts[3].second, "questpillarcriticalent");
    EXPECT_FLOAT_EQ(game.GetGlobals().maxCitySelectDistance, 700.0f);
    EXPECT_FLOAT_EQ(game.GetGlobals().maxBuildingSelectDistance, 240.0f);

    EXPECT_FLOAT_EQ(game.GetTuning().unitSupplyConsumption, 0.5f);
    EXPECT_FLOAT_EQ(game.GetTuning().garrisonUnitHitPoints, 45.5f);
    EXPECT_FLOAT_EQ(game.GetTuning().skillPointsPerLevel, 71.5f);
    EXPECT_FLOAT_EQ(game.GetTuning().wallCost, 120.0f);  // "constwallcost" given as the formula 40 3 *
    // The table gives the k-th key k + 0.5: each key sets a field of its own,
    // so every value comes back once.
    static_assert(sizeof(KVTuningConstants) == 72 * sizeof(float), "the constants record holds only its constants");
    std::array<float, 72> values{};
    std::memcpy(values.data(), static_cast<const KVTuningConstants*>(&game.GetTuning()), sizeof values);
    std::array<float, 72> expected{};
    for (std::size_t k = 0; k < expected.size(); ++k) expected[k] = k == 44 ? 120.0f : static_cast<float>(k) + 0.5f;
    std::sort(values.begin(), values.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(values, expected);

    EXPECT_FLOAT_EQ(game.GetTuning().interfaceColours[KVSession::kColourBuff].red, 0.7f);
    EXPECT_FLOAT_EQ(game.GetTuning().interfaceColours[KVSession::kColourBuff].blue, 0.5f);
    EXPECT_FLOAT_EQ(game.GetTuning().msecInDay, 5000.0f);
    // Worked out once at start; a new "msecinday" does not move it.
    EXPECT_FLOAT_EQ(KVTuning::kSecondsPerGameDay, KVSession::kDefaultMsecInDay / 1000.0f);
    EXPECT_FLOAT_EQ(game.GetTuning().daysInYear, 300.0f);
    EXPECT_FLOAT_EQ(game.GetTuning().milkRipeDate, 170.0f);

    EXPECT_EQ(game.GetGameTime().GetTimeRates(), (std::vector<float>{0.5f, 1.0f, 4.0f}));
    EXPECT_EQ(game.GetGameTime().GetDefaultTimeRateIndex(), 1);
    EXPECT_EQ(game.GetGameTime().GetTimeRateIndex(), 1);
    EXPECT_EQ(game.GetTuning().xpLevels, (std::vector<float>{100.0f, 250.0f, 500.0f}));
    // Rows in the order initiative, logistics, heroics, engineering.
    EXPECT_EQ(game.GetTuning().skillCosts[1], (std::array<int32_t, 4>{5, 6, 7, 8}));
    EXPECT_EQ(game.GetTuning().skillCosts[2], (std::array<int32_t, 4>{9, 10, 11, 12}));

    const KVGame::AIDifficulty& casual = game.GetGlobals().aiDifficulty[0];
    EXPECT_FLOAT_EQ(casual.minDefensiveThreatRatio, 1.5f);
    EXPECT_EQ(casual.maxManagedGoals, 6);
    EXPECT_FLOAT_EQ(casual.playerRecruitingBias, 1.25f);
    EXPECT_FLOAT_EQ(game.GetGlobals().recruitmentLevels[0], 0.0f);
    EXPECT_FLOAT_EQ(game.GetGlobals().recruitmentLevels[1], 0.0275f);
    EXPECT_FLOAT_EQ(game.GetGlobals().recruitmentLevels[2], 0.05f);
    // The table names no special types this application defines.
    EXPECT_EQ(game.GetTuning().specialBrigadeTypes[KVSession::kBrigadeWorker], nullptr);
    EXPECT_TRUE(app.ConsoleLines().empty());
}

// Lists are emptied before they are filled, so a second load changes nothing.
// The game's own table gives the rates raising and pulling down walls and buildings divide and
// multiply by: at the start-up 0 walls would stand whole at the first moment of work and nothing
// would ever come down.
TEST_F(GlobalsTest, TheGamesOwnTableGivesTheRatesOfBuildingAndPullingDown) {
    const std::string constants = ShippedConstants();
    ASSERT_FALSE(constants.empty());
    TablesApp app(Globals(constants));
    KVGame& game = *app.game;
    ASSERT_EQ(game.LoadGlobals(), 1);
    EXPECT_GT(game.GetTuning().wallConstructDays, 0.0f);
    EXPECT_GT(game.GetTuning().destructMult, 0.0f);
}

TEST_F(GlobalsTest, LoadingTwiceEqualsLoadingOnce) {
    TablesApp app(kEveryKey);
    KVGame& game = *app.game;
    ASSERT_EQ(game.LoadGlobals(), 1);
    ASSERT_EQ(game.LoadGlobals(), 1);
    EXPECT_EQ(game.GetGlobals().campfireEntities.size(), 2u);
    EXPECT_EQ(game.GetGameTime().GetTimeRates().size(), 3u);
    EXPECT_EQ(game.GetTuning().xpLevels.size(), 3u);
}

// The globals step's work is its one call: run to its end it reads the table, as the loading
// screen's call does.
TEST_F(GlobalsTest, TheGlobalsStepRunToItsEndReadsTheTable) {
    TablesApp app(kEveryKey);
    KVGame& game = *app.game;
    ASSERT_TRUE(game.GetGlobals().campfireEntities.empty());
    GlobalsLoadItem step(&app);
    float progress = 0.25f;
    EXPECT_EQ(step.RunToEnd(&progress), 1);
    EXPECT_EQ(game.GetGlobals().campfireEntities.size(), 2u);
    EXPECT_EQ(game.GetTuning().xpLevels.size(), 3u);
    EXPECT_FLOAT_EQ(progress, 0.25f);
}

// The values a table sets are the game's: a game made alongside starts from the start-up values
// and leaves the first one's alone, and so does the next game once the first is gone.
TEST_F(GlobalsTest, TheNextGameStartsFromTheStartUpValuesOnceTheLastGameIsGone) {
    auto first = std::make_unique<TablesApp>(kEveryKey);
    ASSERT_EQ(first->game->LoadGlobals(), 1);
    const KVTuning& loaded = first->game->GetTuning();
    ASSERT_FLOAT_EQ(loaded.msecInDay, 5000.0f);
    {
        TablesApp alongside(fs::path(KESTRION_TEST_HOME) / "no-such-folder");
        EXPECT_FLOAT_EQ(alongside.game->GetTuning().msecInDay, KVSession::kDefaultMsecInDay);
        EXPECT_FLOAT_EQ(loaded.msecInDay, 5000.0f);
    }
    // A game that goes while another lives leaves that one's values alone.
    EXPECT_FLOAT_EQ(loaded.msecInDay, 5000.0f);
    EXPECT_EQ(loaded.xpLevels.size(), 3u);
    first.reset();

    TablesApp next(fs::path(KESTRION_TEST_HOME) / "no-such-folder");
    const KVTuning& fresh = next.game->GetTuning();
    EXPECT_FLOAT_EQ(fresh.msecInDay, KVSession::kDefaultMsecInDay);
    EXPECT_FLOAT_EQ(fresh.daysInYear, 360.0f);
    EXPECT_FLOAT_EQ(fresh.milkRipeDate, 180.0f);
    EXPECT_TRUE(fresh.xpLevels.empty());
    EXPECT_EQ(fresh.skillCosts[1], (std::array<int32_t, 4>{}));
    EXPECT_FLOAT_EQ(fresh.interfaceColours[KVSession::kColourBuff].red, 0.0f);
}

// A table without a key leaves its value as it was: the defaults on a first load.
TEST_F(GlobalsTest, AbsentKeysKeepTheirDefaults) {
    TablesApp app(Globals("<timerate/>\n<aidifficulty level=\"expert\"><maxmanagedgoals>9</maxmanagedgoals></aidifficulty>"));
    KVGame& game = *app.game;
    KVGame::AIDifficulty expert = game.GetGlobals().aiDifficulty[2];
    expert.raidThreatRatio = 3.0f;
    game.SetAIDifficulty(2, expert);
    ASSERT_EQ(game.LoadGlobals(), 1);
    EXPECT_FLOAT_EQ(game.GetGlobals().maxCitySelectDistance, 650.0f);
    EXPECT_FLOAT_EQ(game.GetGlobals().maxUnitSelectDistance, 220.0f);
    EXPECT_FLOAT_EQ(game.GetTuning().msecInDay, KVSession::kDefaultMsecInDay);
    EXPECT_FLOAT_EQ(game.GetTuning().daysInYear, 360.0f);
    EXPECT_FLOAT_EQ(game.GetTuning().fallFarmRate, 0.0f);
    EXPECT_FLOAT_EQ(game.GetGlobals().recruitmentLevels[1], 0.0275f);
    EXPECT_TRUE(game.GetGlobals().tagParts[0].first.empty());
    // A time rate without a value is 1.
    EXPECT_EQ(game.GetGameTime().GetTimeRates(), std::vector<float>{1.0f});
    // A partial difficulty entry changes only what it names.
    EXPECT_EQ(game.GetGlobals().aiDifficulty[2].maxManagedGoals, 9);
    EXPECT_FLOAT_EQ(game.GetGlobals().aiDifficulty[2].raidThreatRatio, 3.0f);
    EXPECT_EQ(game.GetGlobals().aiDifficulty[1].maxManagedGoals, 0);
}

TEST_F(GlobalsTest, DefaultTimeRateRules) {
    const struct {
        const char* entries;
        int32_t     oldDefault;
        int32_t     defaultIndex;
        int32_t     currentIndex;
    } cases[] = {
        {"<defaulttimerateindex>2</defaulttimerateindex>", 0, 0, 7},  // no rates: stored as 0, none current
        {"<timerate>1</timerate><timerate>2</timerate><defaulttimerateindex>5</defaulttimerateindex>", 1, 0, 0},
        {"<timerate>1</timerate><timerate>2</timerate><timerate>3</timerate>"
         "<defaulttimerateindex>2</defaulttimerateindex>",
         0, 2, 2},
        // No index key: the old default becomes current when it fits the rates.
        {"<timerate>1</timerate><timerate>2</timerate>", 1, 1, 1},
        {"<timerate>1</timerate>", 3, 3, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entries);
        TablesApp app(Globals(c.entries));
        const KVGameTime& time = app.game->GetGameTime();
        app.game->SetDefaultTimeRateIndex(c.oldDefault);
        app.game->SetTimeRateIndex(7);
        ASSERT_EQ(app.game->LoadGlobals(), 1);
        EXPECT_EQ(time.GetDefaultTimeRateIndex(), c.defaultIndex);
        EXPECT_EQ(time.GetTimeRateIndex(), c.currentIndex);
    }
}

TEST_F(GlobalsTest, ContentErrorsStopTheLoadWithTheirMessage) {
    const struct {
        const char* entries;
        const char* message;
    } cases[] = {
        {"<xplevel>100</xplevel><xplevel>100</xplevel>", "XP Level (100.00) must be greater than previous level (100.00)."},
        {"<skillcost skill=\"charm\">1, 2, 3, 4</skillcost>", "Unrecognized skill in skill costs: charm"},
        {"<aidifficulty level=\"hard\"/>", "Unknown difficulty level found when parsing ai difficulty: hard"},
        {"<recruitment level=\"max\">1</recruitment>", "Unknown recruitment level found when parsing ai recruitment: max"},
        {"<brigadeconst brigadetype=\"hoplites\"/>", "Error loading brigade constants. Brigade type not found: hoplites"},
        {"<buildingconst buildingtype=\"farm\" buildingclass=\"farm\"/>",
         "Error loading Building constants. Building type not found: farm"},
        // The reader of these types' constants does not exist yet: no type is found.
        {"<factionconst name=\"corvane\"/>", "Error loading faction constants. Faction type not found: corvane"},
        {"<aiconst goaltype=\"managetraderoute\"/>", "Unknown ai goal type: managetraderoute"},
        {"<brigadethreatperunit class=\"archer\">2</brigadethreatperunit>", "Unknown threat class archer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entries);
        TablesApp app(Globals(c.entries));
        EXPECT_EQ(kvtest::RaisedBy([&] { app.game->LoadGlobals(); }), c.message);
    }
}

// A missing or unreadable table is no error, but it is said on the console.
TEST_F(GlobalsTest, MissingOrForeignTableAnswersZeroWithAConsoleLine) {
    {
        TablesApp app(fs::path(KESTRION_TEST_HOME) / "no-such-folder");
        EXPECT_EQ(app.game->LoadGlobals(), 0);
        const std::vector<std::wstring> lines = app.ConsoleLines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(L"resources\\data\\globals.xnt is missing"), std::wstring::npos) << ToUTF8(lines[0]);
    }
    {
        // A table that is a link out of the game's folders is refused, and the line says so.
        const fs::path folder = Folder("elsewhere.xnt", "<globals/>");
        const fs::path outside = folder.parent_path() / (folder.filename().string() + ".outside.xnt");
        fs::rename(folder / "resources" / "data" / "elsewhere.xnt", outside);
        fs::remove(folder / "resources" / "data" / "globals.xnt");
        fs::create_symlink(outside, folder / "resources" / "data" / "globals.xnt");
        TablesApp app(folder);
        EXPECT_EQ(app.game->LoadGlobals(), 0);
        const std::vector<std::wstring> lines = app.ConsoleLines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(L"resources\\data\\globals.xnt leads outside the game's folders"), std::wstring::npos)
            << ToUTF8(lines[0]);
        fs::remove_all(folder);
        fs::remove(outside);
    }
    {
        TablesApp app(Folder("globals.xnt", "<tuning>\n  <maxcityseldist>1</maxcityseldist>\n</tuning>\n"));
        EXPECT_EQ(app.game->LoadGlobals(), 0);
        EXPECT_FLOAT_EQ(app.game->GetGlobals().maxCitySelectDistance, 650.0f);
        ASSERT_EQ(app.ConsoleLines().size(), 1u);
        EXPECT_NE(app.ConsoleLines()[0].find(L"has no \"globals\" root"), std::wstring::npos);
    }
    {
        TablesApp app(Folder("globals.xnt", "<globals>\n  <maxcityseldist>1</other>\n</globals>\n"));
        EXPECT_EQ(app.game->LoadGlobals(), 0);
        EXPECT_FLOAT_EQ(app.game->GetGlobals().maxCitySelectDistance, 650.0f);
        ASSERT_EQ(app.ConsoleLines().size(), 1u);
        EXPECT_NE(app.ConsoleLines()[0].find(L"cannot be read"), std::wstring::npos);
    }
}

// The game's own table feeds, moves, grows, houses and buries: every figure a rate, a store, a
// garrison or a divisor needs is there (each missing one is 0 in the game), and those that go
// together agree.
TEST_F(GlobalsTest, TheGamesOwnTableGivesSuppliesFarmsGarrisonsIncomeAndDecay) {
    TablesApp app(Globals(ShippedConstants()));
    ASSERT_EQ(app.game->LoadGlobals(), 1);
    const KVTuning& t = app.game->GetTuning();
    const struct {
        const char* what;
        float       value;
    } needed[] = {
        {"supplies drawn a day", t.brigadeTransferRate},  {"cargo carried a day", t.cargoTransferRate},
        {"winter's crop", t.winterFarmRate},              {"spring's crop", t.springFarmRate},
        {"summer's crop", t.summerFarmRate},              {"autumn's crop", t.fallFarmRate},
        {"winter's high crop", t.winterFarmRateHigh},     {"spring's high crop", t.springFarmRateHigh},
        {"summer's high crop", t.summerFarmRateHigh},     {"autumn's high crop", t.fallFarmRateHigh},
        {"work to set a farm alight", t.farmSetFireWork}, {"days a farm heals in", t.farmHealDays},
        {"a farm's store", t.farmCapacity},               {"a city's garrison per native", t.cityGarrisonSize},
        {"days the fallen lie", t.daysTillUnitDecay},     {"days the fallen sink in", t.unitDecayDays},
        {"a shrine's saving of food", t.shrineSupplyReduction},
        {"a city's saving of food", t.citySupplyReduction},
    };
    for (const auto& n : needed) EXPECT_GT(n.value, 0.0f) << n.what;
    // Counted in whole men and whole gold: a figure below one man or half a coin is none.
    EXPECT_GE(t.fortGarrisonSize, 1.0f);
    EXPECT_GE(t.villaGarrisonSize, 1.0f);
    EXPECT_GE(t.mineIncomePerDay, 0.5f);
    EXPECT_GE(t.villaIncomePerDay, 0.5f);

    // The high food setting grows more in every season, and the season messages give the others
    // as shares of autumn's harvest.
    const float normal[] = {t.winterFarmRate, t.springFarmRate, t.summerFarmRate, t.fallFarmRate};
    const float high[] = {t.winterFarmRateHigh, t.springFarmRateHigh, t.summerFarmRateHigh, t.fallFarmRateHigh};
    for (int season = 0; season < 4; ++season) {
        EXPECT_GT(high[season], normal[season]) << season;
        EXPECT_LE(normal[season], t.fallFarmRate) << season;
    }
}

TEST_F(GlobalsTest, GroundCoverTypesFollowTheFileOrder) {
    TablesApp app(Folder("groundcover.xnt", "<groundcover>\n  <gcpatch name=\"grass\"/>\n  <gcpatch name=\"cropsdense\"/>\n"
                                            "  <other name=\"cropsdense\"/>\n  <gcpatch name=\"ferns\"/>\n</groundcover>\n"));
    KVGame& game = *app.game;
    game.LoadGroundCover();
    ASSERT_EQ(game.GetGroundCoverTypes().size(), 3u);
    EXPECT_EQ(game.GetGroundCoverTypes()[2]->GetName(), "ferns");
    EXPECT_EQ(game.GetTuning().denseCropsIndex, 1);
    // A second reading replaces the list.
    game.LoadGroundCover();
    EXPECT_EQ(game.GetGroundCoverTypes().size(), 3u);

    TablesApp empty(fs::path(KESTRION_TEST_HOME) / "no-such-folder");
    empty.game->LoadGroundCover();
    EXPECT_TRUE(empty.game->GetGroundCoverTypes().empty());

    // A table that does not parse gives an empty list and a console line.
    TablesApp broken(Folder("groundcover.xnt", "<groundcover>\n  <gcpatch name=\"grass\"/>\n</other>\n"));
    broken.game->LoadGroundCover();
    EXPECT_TRUE(broken.game->GetGroundCoverTypes().empty());
    ASSERT_EQ(broken.ConsoleLines().size(), 1u);
    EXPECT_NE(broken.ConsoleLines()[0].find(L"groundcover.xnt cannot be read"), std::wstring::npos);
}

// The dense-crops index names an entry of the list last read, or none.
TEST_F(GlobalsTest, EveryGroundCoverLoadSetsTheDenseCropsIndexAfresh) {
    const fs::path withCrops = Folder("groundcover.xnt", "<groundcover>\n  <gcpatch name=\"grass\"/>\n"
                                                         "  <gcpatch name=\"cropsdense\"/>\n</groundcover>\n");
    TablesApp app(withCrops);
    struct Case {
        const char* table;  // null: no file
        int32_t     index;
    };
    const Case cases[] = {
        {"<groundcover>\n  <gcpatch name=\"ferns\"/>\n</groundcover>\n", -1},
        {"<groundcover>\n  <gcpatch name=\"cropsdense\"/>\n</groundcover>\n", 0},
        {"<groundcover>\n  <gcpatch name=\"grass\"/>\n</other>\n", -1},
        {nullptr, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table ? c.table : "no file");
        std::ofstream(withCrops / "resources" / "data" / "groundcover.xnt") << "<groundcover>\n  <gcpatch name=\"a\"/>\n"
                                                                              "  <gcpatch name=\"cropsdense\"/>\n</groundcover>\n";
        app.game->LoadGroundCover();
        ASSERT_EQ(app.game->GetTuning().denseCropsIndex, 1);
        if (c.table)
            std::ofstream(withCrops / "resources" / "data" / "groundcover.xnt") << c.table;
        else
            fs::remove(withCrops / "resources" / "data" / "groundcover.xnt");
        app.game->LoadGroundCover();
        EXPECT_EQ(app.game->GetTuning().denseCropsIndex, c.index);
    }
}

// The global threat table is the game's; the goal kinds' tables are the AI's, read in the same load.
TEST_F(GlobalsTest, TheThreatTableAndTheGoalKindsTablesAreReadWithTheGlobals) {
    TablesApp app(Globals("<brigadethreatperunit class=\"trireme\">6</brigadethreatperunit>"
                          "<aiconst goaltype=\"raid\"><constmaxbrigades>3</constmaxbrigades></aiconst>"));
    ASSERT_EQ(app.game->LoadGlobals(), 1);
    EXPECT_FLOAT_EQ(app.game->GetBrigadeThreatTable()[9], 6.0f);
    EXPECT_FLOAT_EQ(app.game->GetBrigadeThreatTable()[0], 0.0f);
    EXPECT_FLOAT_EQ(app.game->GetAISession().constants.Constants(KVAIGoal::kGoalRaid)[28], 3.0f);
}

// The game's own table gives morale, sieges, healing, the catapults' fire, sight, skill points and
// skill costs figures that work in play: every rate or divisor a formula needs is there with its
// sign, and the figures stand in the relations a game asks of them (things heal in days, not
// frames; a siege gets somewhere; a city sees what its catapults reach).
TEST_F(GlobalsTest, TheGamesOwnTableGivesMoraleSiegesHealingFireSightAndSkillFiguresThatWorkInPlay) {
    std::ifstream shipped(fs::path(KESTRION_DATA_DIR) / "resources" / "data" / "globals.xnt");
    std::string line, constants;
    while (std::getline(shipped, line))
        if (line.rfind("  <const", 0) == 0 || line.rfind("  <skillcost", 0) == 0) constants += line + "\n";
    TablesApp app(Globals(constants));
    ASSERT_EQ(app.game->LoadGlobals(), 1);
    const KVTuning& t = app.game->GetTuning();

    // Rates and divisors: 0 would stop a capability or let one hit end it all.
    const struct {
        const char* what;
        float       value;
    } positive[] = {
        {"morale heals", t.moraleHealRate},
        {"heroics raise the ceiling", t.moraleHeroicsBuff},
        {"a shrine raises the ceiling", t.moraleShrineBuff},
        {"a rebel brigade's rebellion moves", t.brigadeRebelDays},
        {"men heal", t.unitHealRate},
        {"a catapult's stone wears walls", t.catapultSiegeDamage},
        {"besiegers wear walls", t.siegeDamagePerDay},
        {"walls rebuild", t.siegeHealPerDay},
        {"a calmed city's unrest falls", t.cityRebelHealDays},
        {"walls defend", t.wallDefenseVal},
        {"a siege hit kills one defender, not all", t.garrisonUnitHitPoints},
        {"a catapult's stone hurts a man", t.catapultUnitDamage},
        {"a city's catapults fire", t.firingRatePerCityGarrisonUnit},
        {"a fort's catapults fire", t.firingRatePerFortGarrisonUnit},
        {"a city sees", t.cityViewRange},
        {"initiative lengthens sight", t.initiativeViewRange},
    };
    for (const auto& c : positive) EXPECT_GT(c.value, 0.0f) << c.what;
    // Losses are added to morale or its ceiling, so they are negative, and leave a ceiling.
    EXPECT_LT(t.moraleLowSupplyBuff, 0.0f);
    EXPECT_LT(t.moraleMercenaryBuff, 0.0f);
    EXPECT_LT(t.moraleAllyBuff, 0.0f);
    EXPECT_GT(1.0f + t.moraleMercenaryBuff, 0.5f);
    EXPECT_GT(1.0f + t.moraleAllyBuff, 0.5f);
    // Skill points are added truncated to whole points, and a level's points buy a rank of any
    // skill; no rank is free.
    EXPECT_GE(static_cast<int32_t>(t.skillPointsPerLevel), 1);
    for (const std::array<int32_t, 4>& costs : t.skillCosts) {
        EXPECT_GE(costs[0], 1);
        EXPECT_LE(costs[0], static_cast<int32_t>(t.skillPointsPerLevel));
        EXPECT_TRUE(std::is_sorted(costs.begin(), costs.end())) << "a higher rank costs no less";
    }

    // Broken morale heals whole in days, a starving brigade breaks in days.
    EXPECT_GE(1.0f / t.moraleHealRate, 2.0f);
    EXPECT_LE(1.0f / t.moraleHealRate, 20.0f);
    EXPECT_GE(-1.0f / t.moraleLowSupplyBuff, 2.0f);
    // A hoplite of 10 hit points heals in days, more slowly than a fight hurts him (4 a day).
    EXPECT_GE(10.0f / t.unitHealRate, 2.0f);
    EXPECT_LT(t.unitHealRate, 4.0f);
    // Ten besiegers bring a five-person city's whole, unmanned walls down in days, and the walls
    // rebuild in days; a captive city at its highest unrest calms no slower than it grew restless.
    const float walls = 5.0f / 5.0f * t.wallDefenseVal;
    EXPECT_GE(walls / (10.0f * t.siegeDamagePerDay), 1.0f);
    EXPECT_LE(walls / (10.0f * t.siegeDamagePerDay), 15.0f);
    EXPECT_GE(walls / t.siegeHealPerDay, 2.0f);
    EXPECT_LE(walls / t.siegeHealPerDay, 30.0f);
    EXPECT_LE(t.cityRebelHealDays, 1.0f);
    // A besieging brigade's day kills a defender in some days, not a garrison at once.
    EXPECT_GT(t.garrisonUnitHitPoints, 10.0f * t.siegeDamagePerDay);
    // A city sees at least as far as its catapults reach; no single stone kills a fresh hoplite.
    EXPECT_GE(t.cityViewRange, t.cityCatapultRange);
    EXPECT_LT(t.catapultUnitDamage, 10.0f);
}
