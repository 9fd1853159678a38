// The scenario document read into a session and written back through the
// game's bound serializer: the items' order and defaults, the version check,
// includes, the boundary, AI goals that are skipped, items the game cannot
// load yet, and the links a message log may keep.

#include "game/session/KVGameScenario.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "../../rv3/types/SznTestSupport.h"
#include "KVGameTestSupport.h"
#include "SessionFixture.h"
#include "SessionTestKinds.h"
#include "../ai/AITestKinds.h"
#include "game/ai/KVAIGoal.h"
#include "game/ai/KVAIPointOfInterest.h"
#include "game/ai/KVAISession.h"
#include "game/factions/KVEntityFaction.h"
#include "game/factions/KVFactionTaskForce.h"
#include "game/world/KVSessionConstants.h"
#include "rv3/2d/RV3StaticPoly.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/win32/RV3Win32FileSystem.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

using szntest::Parse;
using szntest::Raised;

// The indented text form: one element per line, blank character data gone.
std::string Canonical(const RV3XMLTree& tree) {
    // Used for comparisons, so a hand-indented literal and a tree built in memory compare equal
    // when their elements, order and text agree.
    std::ostringstream out;
    tree.WriteIndented(out, "", true);
    return out.str();
}

// Takes the direct element children in document order and keeps repeated names, so a test can
// check both the order of the items and how many rows an item wrote. Character data has no tree
// form and is skipped.
std::vector<std::wstring> ChildNames(const RV3XMLTree& tree) {
    std::vector<std::wstring> names;
    for (const RV3XMLElement* child : tree.GetChildren())
        if (const RV3XMLTree* element = child->AsTree()) names.push_back(element->GetName());
    return names;
}

// Gives the scenario tests a session whose world already holds what their documents point at:
// objects 7, 101 and 300 for the quickselect rows, and region 4 for the static plate. Read and
// Write each bind a new serializer to the one game, so state passes between them through the
// session alone.
class sessionScenarioTest : public sessiontest::SessionFixture {
protected:
    // Path region 4 is the one the document's static plate stands on.
    sessionScenarioTest() : m_world(*game, {7, 101, 205, 300}) {
        game->GetRegionIndex().AddPathRegion(std::make_unique<KVPathRegion>(nullptr, 4));
    }
    // The factions go while their types are still there.
    ~sessionScenarioTest() override {
        // A derived destructor's body runs before its members and its base are destroyed, so the
        // world and the base fixture's game both still exist here.
        game->ClearWorld(true);
    }

    // Writing is not a pure query on the session: it also banks the play time and moves the
    // session start, as a test below pins down. Two calls can therefore differ in timeplayed when
    // time has passed between them.
    RV3XMLTree Write() {
        RV3XMLTree scenario(L"scenario");
        MakeScenarioSerializer(*game).WriteXML(scenario);
        return scenario;
    }
    // Nothing is cleared beforehand, so a second read lands on what the first one left. Tests rely
    // on that to tell items that are reset from items that are kept; a test that wants an empty
    // session calls ClearWorld itself.
    void Read(const RV3XMLTree& scenario) { MakeScenarioSerializer(*game).ReadXML(scenario); }
    void Read(const std::string& text) { Read(Parse(text.c_str())); }
    // The error reading text raises; empty when it reads.
    std::string ReadRaising(const std::string& text) {
        // Raised reports a quiet run with a marker text. Turning that into an empty string lets
        // the case tables below use "" for a document that must read.
        const std::string error = Raised([&] { Read(text); });
        return error == "<nothing raised>" ? std::string() : error;
    }

    // Factions of these names, added as the game adds them.
    void AddFactions(std::initializer_list<const char*> names) {
        // The order of the names decides the faction indices: {"Athens", "Sparta"} puts Athens at
        // 0 and Sparta at 1, which the player faction test depends on.
        for (const char* name : names) {
            auto* faction = new kvworldtest::TestFaction(&app.FactionType(name));
            // The session is set before the faction enters the table, so the table never holds a
            // faction without its AI session.
            faction->SetAISession(&game->GetAISession());
            game->GetFactionTable().AddFaction(faction);
        }
    }

    // Declared in the derived fixture, so it is built after the base has made the game it
    // registers with, and destroyed before that game.
    kvtest::FakeWorld m_world;
};

// A document of every item the session can hold away from its default, in
// the order this program writes them.
const char* const kFullDocument = R"(<scenario>
	<verminor>5</verminor>
	<difficulty>expert</difficulty>
	<recruitment>off</recruitment>
	<foodproduction>high</foodproduction>
	<gamephase>rurevuz</gamephase>
	<canbuildcatapults>true</canbuildcatapults>
	<canbuildtriremes>true</canbuildtriremes>
	<canbuildphalangites>true</canbuildphalangites>
	<allowalliances>false</allowalliances>
	<buildcatapulterror>Abdera::TITLE</buildcatapulterror>
	<buildtriremeerror>Abdera::TOOLTIP</buildtriremeerror>
	<buildphalangiteerror>Strings::GenericError</buildphalangiteerror>
	<timeplayed>3725.5</timeplayed>
	<seasonpart>7</seasonpart>
	<time>
		<day>123.25</day>
	</time>
	<pressureplates>
		<static>
			<name>gate</name>
			<region>4</region>
			<origin>0 0</origin>
		</static>
		<dynamic>
			<name>follow</name>
			<unittag>hero</unittag>
			<radius>8</radius>
		</dynamic>
	</pressureplates>
	<scriptmanager/>
	<quest>
		<CriticalCompleteScriptFile/>
	</quest>
	<alerttipfirstenemy>true</alerttipfirstenemy>
	<alerttiprurevuzspotted>true</alerttiprurevuzspotted>
	<alerttipfirstraiders>true</alerttipfirstraiders>
	<alerttipoutoffood>true</alerttipoutoffood>
	<alerttipbuildingattacked>true</alerttipbuildingattacked>
	<autopausesupply>true</autopausesupply>
	<autopausecombat>true</autopausecombat>
	<autopausevisible>true</autopausevisible>
	<tipmanager>
		<resupply>true</resupply>
		<fires>true</fires>
	</tipmanager>
	<quickselect slot="0">
		<obj>7</obj>
	</quickselect>
	<quickselect slot="9">
		<obj>300</obj>
		<obj>101</obj>
	</quickselect>
	<boundarymsg>Abdera</boundarymsg>
	<boundarypt>0 0</boundarypt>
	<boundarypt>100 0</boundarypt>
	<boundarypt>100 50</boundarypt>
	<boundarypt>0 50</boundarypt>
	<messages>
		<p>Line</p>
	</messages>
</scenario>)";

// Reads one document into the session twice, first from text and then from a Fast Infoset copy of
// what was written, and expects the same text each time. The comparison covers order as well as
// values, so moving an item in the writing order means moving it in the literal too.
TEST_F(sessionScenarioTest, ADocumentOfEveryItemReadsBackAsWrittenAsTextAndThroughFastInfoset) {
    const RV3XMLTree document = Parse(kFullDocument);
    Read(document);
    const RV3XMLTree written = Write();
    EXPECT_EQ(Canonical(document), Canonical(written));

    std::stringstream binary;
    written.WriteFastInfoset(binary);
    binary.seekg(0);
    RV3XMLTree decoded;
    decoded.ReadFastInfoset(binary);
    // Without this the second comparison could pass on state left over from the first read, even
    // if the decoded tree had lost items.
    game->ClearWorld(true);
    Read(decoded);
    EXPECT_EQ(Canonical(document), Canonical(Write()));
}

// Checks two sides of a default: an item equal to its default leaves no element behind, and a
// document lacking that element puts the default back. The second side makes leaving it out
// harmless, because a missing element still means a definite value.
TEST_F(sessionScenarioTest, ItemsAtTheirDefaultsAreNotWrittenAndAnAbsentItemWithADefaultIsReset) {
    const RV3XMLTree fresh = Write();
    // The quest state is written always, its script file's element at least.
    EXPECT_EQ(ChildNames(fresh), (std::vector<std::wstring>{L"verminor", L"time", L"pressureplates", L"scriptmanager",
                                                            L"quest", L"tipmanager", L"messages"}))
        << Canonical(fresh);
    EXPECT_EQ("<verminor>5</verminor>", szntest::Xml(*fresh.FindChild(L"verminor", false)))
        << "the major version is 1, its default, and never written";

    // Moves the items away from their defaults first. Reading the empty document straight away
    // would prove nothing, since the values would already be the defaults.
    Read(kFullDocument);
    Read("<scenario/>");
    EXPECT_EQ(KVGame::Difficulty::Normal, game->GetDifficulty());
    EXPECT_EQ(KVGame::RecruitmentRate::Normal, game->GetRecruitmentRate());
    EXPECT_EQ(KVGame::FoodProduction::Normal, game->GetFoodProduction());
    EXPECT_EQ(KVGame::GamePhase::Game, game->GetGamePhase());
    for (uint32_t unlock = 0; unlock < KVGame::kUnlockCount; ++unlock) EXPECT_FALSE(game->CanBuild(unlock));
    EXPECT_TRUE(game->GetFactionTable().GetAllowAlliances());
    for (uint32_t code : {2u, 14u, 15u, 16u}) EXPECT_EQ("", game->GetCommandErrorText(code)) << code;
    EXPECT_EQ(0.0, game->GetPlayTime());
    EXPECT_EQ(0u, game->GetSeasonPart());
    for (uint32_t tip = 0; tip < KVGame::kAlertTipCount; ++tip) EXPECT_FALSE(game->IsAlertTipShown(tip));
    for (uint32_t alert = 0; alert < KVGame::kAutoPauseCount; ++alert) EXPECT_FALSE(game->GetAutoPause(alert));
    EXPECT_EQ(nullptr, game->GetBoundary()) << "a document without points leaves no boundary";

    // Items without a default keep what the first document gave them.
    EXPECT_EQ(123.25f, game->GetGameTime().GetDay());
    // Slots 0 and 9 still hold the one and two objects of the first document, although the second
    // has no quickselect at all.
    EXPECT_EQ(1u, game->GetSelectGroup(0).members.size());
    EXPECT_EQ(2u, game->GetSelectGroup(9).members.size());
    // quickselect appears twice because each of the two filled slots writes a row of its own. The
    // eight empty slots between them write nothing.
    EXPECT_EQ(ChildNames(Write()),
              (std::vector<std::wstring>{L"verminor", L"time", L"pressureplates", L"scriptmanager", L"quest",
                                         L"tipmanager", L"quickselect", L"quickselect", L"messages"}));
}

// The version is compared major first, then minor: 0.9 reads although its minor is above 5, while
// 1.6 and 2.0 are refused. A missing major counts as 1, and a missing version reads as well.
TEST_F(sessionScenarioTest, ADocumentOfALaterVersionIsRefusedBeforeAnyItemIsRead) {
    const struct {
        const char* version;
        const char* error;
    } cases[] = {
        {"", ""},
        {"<verminor>5</verminor>", ""},
        {"<vermajor>1</vermajor><verminor>5</verminor>", ""},
        {"<vermajor>0</vermajor><verminor>9</verminor>", ""},
        {"<verminor>6</verminor>", "RV3Exception: This savegame requires Kestrion ver. 1.6 or greater to play."},
        {"<vermajor>2</vermajor>", "RV3Exception: This savegame requires Kestrion ver. 2.0 or greater to play."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        // Casual is neither the document's value (Expert) nor the default (Normal), so the check
        // after the read can tell an untouched session from one that was read or reset.
        game->SetDifficulty(KVGame::Difficulty::Casual);
        // The difficulty stands ahead of the version in the document on purpose: if items were
        // applied as they are met, a refused document would already have changed it.
        EXPECT_EQ(c.error, ReadRaising(std::string("<scenario><difficulty>expert</difficulty>") + c.version +
                                       "</scenario>"));
        // A non-empty expected error means the document is refused, so the difficulty must still
        // be Casual; otherwise it must have become Expert.
        EXPECT_EQ(*c.error ? KVGame::Difficulty::Casual : KVGame::Difficulty::Expert, game->GetDifficulty());
    }
}

class sessionScenarioIncludeTest : public sessionScenarioTest {
protected:
    // Mounts a real folder with the file manager, so the file attribute of an include resolves
    // against it: "sub/base.xml" is found at data/sub/base.xml below the saves folder.
    sessionScenarioIncludeTest() {
        std::filesystem::create_directories(DataFolder() + "/sub");
        app.GetFileManager()->Mount(std::make_unique<RV3Win32FileSystem>(ToWide(DataFolder())), RV3MakeId("DFLT"));
    }
    std::string DataFolder() { return SavesFolder() + "/data"; }
    void Put(const std::string& name, const std::string& bytes) { WriteBytes(DataFolder() + "/" + name, bytes); }
};

// The two documents are applied one after the other to the same session. Difficulty goes to Expert
// from the include and then back to Normal, because the outer document lacks it; recruitment goes
// from Off to High; the day stays 50 because no default overwrites it.
TEST_F(sessionScenarioIncludeTest, AnIncludedDocumentIsReadFirstSoTheIncludingDocumentsItemsAndDefaultsWin) {
    Put("sub/base.xml",
        "<scenario><difficulty>expert</difficulty><recruitment>off</recruitment><time><day>50</day></time>"
        "<messages><p>from the included file</p></messages></scenario>");
    Read("<scenario><include file=\"sub/base.xml\"/><recruitment>high</recruitment></scenario>");
    EXPECT_EQ(KVGame::Difficulty::Normal, game->GetDifficulty()) << "the including document's default replaces it";
    EXPECT_EQ(KVGame::RecruitmentRate::High, game->GetRecruitmentRate()) << "the including document's value wins";
    EXPECT_EQ(50.0f, game->GetGameTime().GetDay()) << "an item without a default stays as included";
    EXPECT_EQ(nullptr, game->GetMessageLog()) << "only a top-level document has a message log";

    // Errors of an included document's items are reported as that file's.
    Put("later.xml", "<scenario><verminor>6</verminor></scenario>");
    // Keeping Casual afterwards shows two things: the included document changed nothing, and the
    // error left the outer read before its defaults were applied, which would have given Normal.
    game->SetDifficulty(KVGame::Difficulty::Casual);
    const std::string error = ReadRaising("<scenario><include file=\"later.xml\"/></scenario>");
    // Searching backwards from position 0 can match only at the start of the text, so this is a
    // prefix test on the exception's type name.
    EXPECT_EQ(0u, error.rfind("KVScenarioLoadRecoverableException:", 0)) << error;
    EXPECT_NE(std::string::npos, error.find("later.xml")) << error;
    EXPECT_NE(std::string::npos, error.find("requires Kestrion ver. 1.6")) << error;
    EXPECT_EQ(KVGame::Difficulty::Casual, game->GetDifficulty());
}

TEST_F(sessionScenarioTest, TheBoundaryIsReplacedByTheDocumentsPointsOrRemovedWithoutThem) {
    // The scene lives on this test's stack while the game outlives it, so the game has to be given
    // a null scene again before the test returns.
    kvworldtest::TestGameScene scene;
    game->SetGameScene(&scene);
    Read(kFullDocument);
    ASSERT_NE(nullptr, game->GetBoundary());
    ASSERT_EQ(4u, game->GetBoundary()->GetCount());
    // Index 2 is the third point of the document, "100 50", so the points keep their document
    // order.
    EXPECT_EQ(50.0f, game->GetBoundary()->GetPoints()[2].y);
    // One update for four points: the scene is told once about the finished boundary, not once per
    // point.
    EXPECT_EQ(1, scene.boundaryUpdates) << "the scene draws the new boundary";

    // The message and the points are independent items: the text is set here although no boundary
    // remains to go with it.
    Read("<scenario><boundarymsg>Abdera</boundarymsg></scenario>");
    EXPECT_EQ(nullptr, game->GetBoundary());
    EXPECT_EQ("Abdera", game->GetCommandErrorText(KVGame::kBoundaryMessageSlot));
    game->SetGameScene(nullptr);
}

// Separates two outcomes for a goal row. An unknown type or faction costs that row alone and a
// console line, whereas an error inside the goal's own reader ends the whole read. Goal types are
// matched with their case, so "Raid" is not "raid".
TEST_F(sessionScenarioTest, AIGoalsThatCannotBePlacedAreSkippedWithAConsoleLine) {
    AddFactions({"Athens"});
    const struct {
        const char* goal;
        const char* line;   // the console's last line; empty: none
        const char* error;  // empty: read
    } cases[] = {
        {R"(<aigoal goaltype="holdground" faction="athens"/>)", "Unable to load ai goal. Goal type not found: holdground.",
         ""},
        {R"(<aigoal goaltype="Raid" faction="Athens"/>)", "Unable to load ai goal. Goal type not found: Raid.", ""},
        {R"(<aigoal goaltype="raid" faction="Sparta"/>)", "Unable to load ai goal. Faction not found: Sparta.", ""},
        {R"(<aigoal goaltype="raid"/>)", "Unable to load ai goal. Faction not found: .", ""},
        // A raid names its node: one without raises from the goal's own reader.
        {R"(<aigoal goaltype="raid" faction="Athens"/>)", "", "RV3Exception: Raid node not found."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.goal);
        // Console lines pile up over the cases, so each case compares against the count taken just
        // before its own read.
        const size_t before = ConsoleLines().size();
        // The boundary message follows the goal in the document, which makes it a marker: it can
        // be set only if reading went on past the skipped goal.
        EXPECT_EQ(c.error, ReadRaising(std::string("<scenario>") + c.goal + "<boundarymsg>Abdera</boundarymsg></scenario>"));
        const std::vector<std::wstring> lines = ConsoleLines();
        if (*c.line) {
            ASSERT_EQ(before + 1, lines.size());
            // Compares the end of the line only, so whatever the console puts in front of the
            // message does not matter.
            EXPECT_TRUE(lines.back().ends_with(ToWide(c.line))) << ToUTF8(lines.back());
            EXPECT_EQ("Abdera", game->GetCommandErrorText(KVGame::kBoundaryMessageSlot)) << "the read goes on";
        } else {
            EXPECT_EQ(before, lines.size());
        }
        // Empties the marker, so that the next case cannot pass on the text this one left behind.
        game->SetCommandErrorText(KVGame::kBoundaryMessageSlot, "");
    }
}

TEST_F(sessionScenarioTest, ItemsWhoseObjectsTheGameCannotMakeYetAreRefusedByName) {
    std::vector<std::wstring> notBuilt;
    // Goes over the table the serializer's items are described in, so a new row is picked up here
    // without editing the test's loop.
    for (const KVScenarioItem& item : GetScenarioItems())
        if (!item.built) notBuilt.push_back(item.name);
    // Every row of the table reads its objects now; a row added before its objects exist joins
    // this list and is refused by name below.
    EXPECT_EQ(notBuilt, std::vector<std::wstring>{});
    for (const std::wstring& name : notBuilt) {
        SCOPED_TRACE(ToUTF8(name));
        EXPECT_EQ("RV3Exception: The scenario item \"" + ToUTF8(name) + "\" cannot be loaded by this version.",
                  ReadRaising("<scenario><" + ToUTF8(name) + " id=\"1\"/></scenario>"));
    }
    EXPECT_EQ(nullptr, FindScenarioItem(L"Difficulty")) << "names are exact";
    ASSERT_NE(nullptr, FindScenarioItem(L"boundarymsg"));
    EXPECT_TRUE(FindScenarioItem(L"boundarymsg")->built);
}

// Covers the player faction both ways, stored as a name and held as an index, and the recount that
// ends a top-level read.
TEST_F(sessionScenarioTest, ThePlayerFactionIsReadByNameAndTopLevelDocumentsRecountHoldings) {
    EXPECT_EQ(nullptr, Write().FindChild(L"playerfaction", false)) << "no faction at the player's index";

    AddFactions({"Athens", "Sparta"});
    game->GetFactionTable().SetPlayerFactionIndex(0);
    // The document holds the faction rows, so it may name one of them.
    EXPECT_EQ("<playerfaction>Athens</playerfaction>", szntest::Xml(*Write().FindChild(L"playerfaction", false)));
    // The name is matched without regard to case: "SPARTA" finds Sparta, the second faction added,
    // hence index 1.
    Read("<scenario><playerfaction>SPARTA</playerfaction></scenario>");
    EXPECT_EQ(1, game->GetPlayerFactionIndex());
    for (KVEntityFaction* faction : game->GetFactions())
        EXPECT_EQ(1, static_cast<kvworldtest::TestFaction*>(faction)->recounts);

    // The true makes this serializer read as for an included document. The counts stay at the 1
    // left by the read above, so a document with includes does not recount once for each file.
    RV3Serializer<KVGame>(true).Bind(game).ReadXML(Parse("<scenario/>"));
    for (KVEntityFaction* faction : game->GetFactions())
        EXPECT_EQ(1, static_cast<kvworldtest::TestFaction*>(faction)->recounts) << "an included document does not";
}

// Play time is kept as a banked total plus the time since the session start. Writing and reading
// must both move the start to now, or the same seconds would be counted again later.
TEST_F(sessionScenarioTest, WritingBanksThePlayTimeSinceTheSessionStartAndReadingRestartsIt) {
    game->SetPlayTime(10.0);
    // The session has run 125 seconds on top of the 10 already banked, so the document must say 10
    // + 125 = 135.
    game->SetSessionStart(sessiontest::kFixedNow - 125);
    EXPECT_EQ("<timeplayed>135</timeplayed>", szntest::Xml(*Write().FindChild(L"timeplayed", false)));
    EXPECT_EQ(sessiontest::kFixedNow, game->GetSessionStart());

    // Zero is a start the read has to replace; leaving the value from the write above would hide a
    // read that does not touch it.
    game->SetSessionStart(0);
    Read("<scenario><timeplayed>99.5</timeplayed></scenario>");
    EXPECT_EQ(sessiontest::kFixedNow, game->GetSessionStart());
    EXPECT_EQ(99.5, game->GetPlayTime());
}

// With a 360-day year a season lasts 90 days and position 0 falls on day 45, so the position is
// (day - 45) / 90 wrapped into 0 up to 4. Day 0 gives -0.5, which wraps to 3.5; day 135 gives 1;
// day 405 gives 4, which wraps to 0.
TEST_F(sessionScenarioTest, TheTerrainsSeasonFollowsTheDayRead) {
    const struct {
        float day;
        float season;
    } cases[] = {{0.0f, 3.5f}, {22.5f, 3.75f}, {45.0f, 0.0f}, {135.0f, 1.0f}, {359.0f, 314.0f / 90.0f},
                 {405.0f, 0.0f}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(c.season, KVSeasonPosition(c.day, 360.0f)) << c.day;

    Read("<scenario><time><day>135</day></time></scenario>");  // no terrain: nothing to set
    game->GetRegionIndex().SetTerrain(std::make_unique<RV3TerrainEngine>());
    Read("<scenario><time><day>22.5</day></time></scenario>");
    // Uses the year length from the game's tuning, not the 360 of the table above, so the check
    // holds if that tuning changes.
    EXPECT_FLOAT_EQ(KVSeasonPosition(22.5f, game->GetTuning().daysInYear), game->GetTerrain()->seasonPosition);
    game->GetRegionIndex().SetTerrain(nullptr);
}

// The cleaning walks a log of any depth on the heap: the check bounds what
// a load hands it, but the walk itself must not be what fails.
TEST(sessionUntrustedLinksTest, CleaningALogOfAnyDepthTakesNoStack) {
    constexpr uint32_t kLevels = 200'000;
    RV3XMLTree log(L"messages");
    // Walks down as it builds, adding each new element to the last one, so building the chain
    // needs no recursion either.
    RV3XMLTree* level = &log;
    for (uint32_t i = 0; i < kLevels; ++i) {
        auto* inner = new RV3XMLTree(L"p");
        level->AddChild(inner);
        level = inner;
    }
    // The deepest element carries two attributes that must go and one that must stay, so the
    // result shows both that the walk got there and that it removes selectively.
    auto* deepest = new RV3XMLTree(L"a");
    deepest->SetAttribute(L"script", new RV3XMLCData(L"quit"));
    deepest->SetAttribute(L"scriptfile", new RV3XMLCData(L"cheat.gsc"));
    deepest->SetAttribute(L"href", new RV3XMLCData(L"Athens"));
    level->AddChild(deepest);
    // An allowed script on the root itself shows that the starting element is judged by the same
    // rule and does not lose its script merely for having one.
    log.SetAttribute(L"script", new RV3XMLCData(L"cameramove -move 1 2 -zoom 3.0"));

    KVRemoveUntrustedLinks(log);
    EXPECT_EQ(nullptr, deepest->FindAttribute(L"script"));
    EXPECT_EQ(nullptr, deepest->FindAttribute(L"scriptfile"));
    EXPECT_NE(nullptr, deepest->FindAttribute(L"href"));
    EXPECT_NE(nullptr, log.FindAttribute(L"script")) << "a camera jump stays";
}

// Saved games travel between players: a log link may keep only the camera
// jump that a region's discovery writes.
TEST_F(sessionScenarioTest, AMessageLogReadFromADocumentKeepsOnlyCameraJumpScripts) {
    // Coordinates may be negative or in exponent form, because large and small floats are printed
    // that way, as in 1e+06 and 1.5e-05.
    for (const char* script : {"cameramove -move 1234.5 678 -zoom 3.0", "cameramove -move -0.25 1e+06 -zoom 3.0",
                               "cameramove -move 1.5e-05 0 -zoom 3.0"})
        EXPECT_TRUE(KVIsCameraJumpScript(ToWide(script))) << script;
    // The whole text has to match, not just its beginning: a second command after a semicolon or
    // line break, a leading space, another zoom, a missing coordinate or "1." followed by a lone
    // dot each make it fail.
    for (const char* script : {"", "launchbrowser http://example.org", "cameramove -move 1 2 -zoom 3.0; quit",
                               "cameramove -move 1 2 -zoom 3.0\nlaunchbrowser x", "cameramove -move 1 2 -zoom 4.0",
                               "cameramove -move x 2 -zoom 3.0", "cameramove -move 1 -zoom 3.0",
                               " cameramove -move 1 2 -zoom 3.0", "cameramove -move 1. . -zoom 3.0"})
        EXPECT_FALSE(KVIsCameraJumpScript(ToWide(script))) << script;

    // What a region's discovery puts in the log survives a save.
    kvworldtest::TestGameScene scene;
    // DiscoverRegion puts its message into the scene's log, so a scene must be attached for the
    // call. It is detached right after, since it is a local of this test.
    game->SetGameScene(&scene);
    KVMapRegion region;
    region.m_centre = RV3Vector(1234.56f, -77.125f);
    game->DiscoverRegion(&region);
    game->SetGameScene(nullptr);
    ASSERT_EQ(1u, scene.log.size());
    RV3XMLTree discovery(*scene.log.front().markup);

    RV3XMLTree document = Parse(R"(<scenario><messages><p>
        <a script="launchbrowser http://example.org">site</a>
        <a scriptfile="cheat.txt" href="Athens">Athens</a>
        <b><a script="cameramove -move 1 2 -zoom 3.0" scriptfile="x.txt">deep</a></b>
        </p></messages></scenario>)");
    // Added last, so the discovery's link comes last in the collected list. The document gets its
    // own copy because the original is searched again below.
    document.FindChild(L"messages", false)->AddChild(new RV3XMLTree(discovery));
    Read(document);
    ASSERT_NE(nullptr, game->GetMessageLog());
    const RV3XMLTree& log = *game->GetMessageLog();
    // The log's root does not keep the "messages" name of the element it was read from.
    EXPECT_EQ(L"", log.GetName());
    std::vector<std::string> links;
    // Collects the attributes of each link depth first, in document order. It is a std::function
    // because the lambda has to call itself by name.
    std::function<void(const RV3XMLTree&)> collect = [&](const RV3XMLTree& tree) {
        if (tree.GetName() == L"a") {
            std::string attributes;
            for (const auto& [name, value] : tree.GetAttributes())
                attributes += ToUTF8(name.Get()) + "=" + ToUTF8(std::wstring(value->GetString().Get())) + " ";
            links.push_back(attributes);
        }
        for (const RV3XMLElement* child : tree.GetChildren())
            if (const RV3XMLTree* element = child->AsTree()) collect(*element);
    };
    collect(log);
    const RV3XMLTree* jump = discovery.FindChildById(L"gotoanchor", true);
    ASSERT_NE(nullptr, jump);
    const std::string script = ToUTF8(std::wstring(jump->FindAttribute(L"script")->GetString().Get()));
    EXPECT_EQ("cameramove -move 1234.56 -77.125 -zoom 3.0", script);
    // The links survive even when their attributes do not: the first is left bare, the second
    // keeps its href, the nested third loses just its scriptfile, and the discovery's link is
    // unchanged.
    EXPECT_EQ(links, (std::vector<std::string>{"", "href=Athens ", "script=cameramove -move 1 2 -zoom 3.0 ",
                                               "id=gotoanchor script=" + script + " "}));
}


// A task force is saved with its faction's name and its id, so the faction must exist before the
// rows are read, and an id may be used once within it.
TEST_F(sessionScenarioTest, TaskForcesAreWrittenByFactionAndReadBackWithTheirIds) {
    AddFactions({"Athens"});
    KVEntityFaction& athens = *game->GetFactions()[0];
    athens.MakeTaskForce(L"north", 1.5f, 2.0f);
    athens.MakeTaskForce(L"", 3.0f, 4.0f)->SetScripted(true);
    // The task-force rows of a document written now.
    auto rowsWritten = [this] {
        const RV3XMLTree document = Write();
        RV3XMLTree rows(L"scenario");
        // Copies the rows, because the document they belong to is a local of the lambda and goes
        // away when it returns.
        for (const RV3XMLElement* child : document.GetChildren())
            if (const RV3XMLTree* element = child->AsTree(); element && element->GetName() == L"aitaskforce")
                rows.AddChild(element->Clone());
        return rows;
    };
    const RV3XMLTree rows = rowsWritten();
    ASSERT_EQ(rows.GetChildren().size(), 2u);
    const std::string written = Canonical(rows);
    EXPECT_NE(written.find("<aitaskforce faction='Athens' id='1'>"), std::string::npos) << written;

    // The faction stays while its task forces go; otherwise the ids 1 and 2 in the rows would
    // collide with the ones still there.
    athens.GetTaskForces().Clear();
    Read(rows);
    ASSERT_EQ(athens.GetTaskForces().Size(), 2u);
    EXPECT_EQ(athens.FindTaskForce(L"north")->GetId(), 1u);
    EXPECT_TRUE(athens.FindTaskForceById(2)->IsScripted());
    // After ids 1 and 2 were read the next one handed out is 3, so a task force made after loading
    // cannot take a saved id.
    EXPECT_EQ(athens.NewId(), 3u) << "the ids read are taken";
    EXPECT_EQ(Canonical(rowsWritten()), written);

    const size_t before = ConsoleLines().size();
    EXPECT_EQ("", ReadRaising(R"(<scenario><aitaskforce id="9" faction="Sparta"/></scenario>)"));
    ASSERT_EQ(ConsoleLines().size(), before + 1);
    EXPECT_TRUE(ConsoleLines().back().ends_with(L"Unable to load ai task force. Faction not found: Sparta."));
    EXPECT_FALSE(athens.FindTaskForceById(9).IsValid());
    // Unlike an unknown faction, which skips the row, a repeated id raises: id 2 already belongs
    // to the unnamed task force read above.
    EXPECT_EQ("RV3Exception: Faction id collision",
              ReadRaising(R"(<scenario><aitaskforce id="2" faction="Athens"/></scenario>)"));
}

// The goals and task forces of a document, each goal without its "region" children (they are
// never read back: a loaded goal grows its regions again), as canonical text.
std::string GoalRows(const RV3XMLTree& document) {
    RV3XMLTree rows(L"scenario");
    for (const RV3XMLElement* child : document.GetChildren())
        if (const RV3XMLTree* element = child->AsTree();
            element && (element->GetName() == L"aigoal" || element->GetName() == L"aitaskforce"))
            rows.AddChild(element->Clone());
    // The whitespace between tags has to go first, since the pattern that removes the regions
    // leaves no room for line breaks or indentation.
    const std::string compact = std::regex_replace(Canonical(rows), std::regex(">\\s+<"), "><");
    return std::regex_replace(compact, std::regex("<region><id>[0-9]+</id></region>"), "");
}


// Saves a goal with two kinds of point and a region, loads it into a cleared session and writes it
// again. Equal text for goals and task forces before and after is the main check; the lookups in
// between show that ids and flags arrived in the objects as well.
TEST_F(sessionScenarioTest, AGoalsPointsAndItsFactionsTaskForcesReadBackAndWriteTheSameAgain) {
    // The loader needs a maker to turn the "defend" in a goaltype attribute into an object.
    game->GetAISession().RegisterSavedKind("defend", [](KVEntityFaction& faction) -> KVAIGoal* {
        return new kvaitest::KindGoal(&faction, KVAIGoal::kGoalDefend);
    });
    AddFactions({"Athens"});
    KVEntityFaction& athens = *game->GetFactions()[0];
    KVPathRegion* ground = game->GetRegionIndex().GetRegionById(4);
    ASSERT_NE(ground, nullptr);
    athens.MakeTaskForce(L"north", 1.5f, 2.0f);
    // Making a goal with its faction is enough to attach it: no separate add follows, yet the
    // faction's goals include it when the session is written.
    auto* goal = new kvaitest::KindGoal(&athens, KVAIGoal::kGoalDefend);
    goal->SetScriptTag(L"hold the pass");
    // The ids of this point and of the volatile one are remembered, because a loaded point must
    // answer to its saved id and not to a new one.
    const uint32_t objectPoint =
        goal->InsertPOI(new KVAIPointOfInterest(goal, m_world.Ref(101), {4.0f, 5.0f}, ground, false), true)->id;
    goal->AddPositionPOI({2.0f, 3.0f}, ground, false);
    const uint32_t loosePoint = goal->AddPositionPOI({9.0f, 3.0f}, ground, true)->id;
    goal->AddRegion(ground);
    goal->UpdateRegions(0.0f);
    new kvaitest::KindGoal(&athens, KVAIGoal::kGoalHoldGround);  // a kind that is never saved

    const RV3XMLTree document = Write();
    const std::string written = GoalRows(document);
    EXPECT_NE(written.find("<aigoal faction='Athens' goaltype='defend'><scripttag>hold the pass</scripttag>"),
              std::string::npos)
        << written;
    EXPECT_NE(written.find("<objid>101</objid>"), std::string::npos) << written;
    EXPECT_EQ(written.find("holdground"), std::string::npos);
    // Looks in the full document, because GoalRows has already taken the regions out of the text
    // held in written.
    EXPECT_NE(std::regex_replace(Canonical(document), std::regex(">\\s+<"), "><").find("<region><id>4</id></region>"),
              std::string::npos)
        << "the goal's regions are written";

    // A fresh session of the same objects reads it.
    game->ClearWorld(true);
    m_world.RegisterWith(*game);
    if (!game->GetRegionIndex().GetRegionById(4))
        game->GetRegionIndex().AddPathRegion(std::make_unique<KVPathRegion>(nullptr, 4));
    // The goal and task force rows name Athens but do not create it, so it has to be there before
    // the read.
    AddFactions({"Athens"});
    Read(document);
    KVEntityFaction& loaded = *game->GetFactions()[0];
    ASSERT_EQ(loaded.GetGoals().Size(), 1u);
    KVAIGoal& read = *loaded.GetGoals().Begin();
    EXPECT_EQ(read.GetScriptTag(), L"hold the pass");
    ASSERT_TRUE(read.FindPOI(101).IsValid());
    EXPECT_EQ(read.FindPOI(101)->id, objectPoint) << "the point keeps its saved id";
    ASSERT_TRUE(read.FindPOIById(loosePoint).IsValid());
    EXPECT_TRUE(read.FindPOIById(loosePoint)->isVolatile);
    EXPECT_EQ(loaded.FindTaskForce(L"north")->GetId(), 1u);
    EXPECT_EQ(GoalRows(Write()), written);

    // Without a maker for its kind the document is refused by name.
    game->GetAISession().RegisterSavedKind("defend", nullptr);
    EXPECT_EQ("RV3Exception: The scenario item \"aigoal\" cannot be loaded by this version.",
              ReadRaising(R"(<scenario><aigoal goaltype="defend" faction="Athens"/></scenario>)"));
}

}  // namespace
