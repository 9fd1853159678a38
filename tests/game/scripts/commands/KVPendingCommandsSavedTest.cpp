// Pending commands of one value or none and of the world's state, kept in a
// saved game ("scriptmanager") and read back: the same fields, a wait that
// goes on with the days it had left, and the lines a saved game may not hold.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../ScriptCommandFixture.h"
#include "game/scripts/KVScriptCommandRow.h"
#include "game/session/KVFrameStep.h"
#include "game/session/KVGame.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/script/RV3Script.h"
#include "rv3/script/RV3ScriptReader.h"
#include "rv3/script/RV3ScriptSerializer.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

using scriptstest::RecordCommand;

class scriptPendingCommandsSaved : public scriptstest::ScriptCommandTest {
protected:
    scriptPendingCommandsSaved() {
        const KVScriptCommandRow rows[] = {KVLiveRow<RecordCommand>(L"record")};
        KVRegisterScriptCommandRows(Scripts(), rows);
    }
    KVGame& game() { return *host.game; }
    void Frames(int count, float realMs) {
        for (int i = 0; i < count; ++i)
            game().StepWorld({.realMs = realMs, .phases = KVFrameStep::kClock | KVFrameStep::kScripts});
    }
    // The running scripts as a saved game keeps them, read back in their place.
    std::wstring SaveAndLoad() {
        RV3XMLTree element(L"scriptmanager");
        MakeBoundSerializer(&Scripts()).WriteXML(element);
        MakeBoundSerializer(&Scripts()).ReadXML(element);
        return PendingText();
    }
    std::wstring PendingText() {
        std::wstring text;
        for (RV3Script& script : Scripts().GetScripts()) text += WriteScriptText(Scripts(), script);
        return text;
    }
};

// Each line waits behind a blocked first line, is saved, read back and saved
// again as it was written: the fog's mode and patch and the dump's word too.
TEST_F(scriptPendingCommandsSaved, EveryPendingLineComesBackFromASavedGameAsItWasWritten) {
    const std::wstring lines =
        L"record hold blocked\n"
        L"awardgold -20\ndump soundstats\ndump resstats\ndump\npause false sys\npause true all\ntimerate 2\n"
        L"fog foggy 3 4\nfog clear -1 5\nfog on\nfog undiscover 3\nfadefog 0.5 2\ndraw toggle grid fog\n"
        L"draw set\nclipping false\nchangeseason 3.5\nsetday -abs 12\nsetday -2\nwait 2\n"
        L"setboundary -pt 0 0 -pt 100 0 -pt 100 80 -message GameBoundary::ERRMSG\nsetboundary -message ''\n"
        L"clearboundary\nsetgamephase corvanelost\nbuildcatapults true\nbuildtriremes false\n"
        L"buildphalangites true\nautosavereport\nsavegame -xml -numbered quick\nsavegame -nevermind save7\n"
        L"loadgame quick2\n";
    CreateScript(lines, L"pending");
    Think();
    ASSERT_EQ(host.record, std::vector<std::wstring>{L"hold"});
    const std::wstring written = PendingText();
    EXPECT_EQ(written, lines) << "each line is written as it was read";
    EXPECT_EQ(SaveAndLoad(), written);
}

// The city, building and cargo commands wait, are saved and come back as they were written; an
// empty city token stays the selected city's ''.
TEST_F(scriptPendingCommandsSaved, CityBuildingAndCargoLinesComeBackFromASavedGame) {
    const std::wstring lines =
        L"record hold blocked\n"
        L"editcity -dontupdate Abdera walls -1\neditcity selected pop -5\neditcity 700 defense 5000\n"
        L"buildingstage 31 2.5\nbuildingstage selected 3\nchangecitypop f '' 10\n"
        L"changecitypop Abdera Abdera 1 -abs\nchangecitypop kyme 700 -500\nsethitpoints 44 -5\n"
        L"sethitpoints Abdera 12.5\nsetburnlevel 31 -active 0.5\nsetburnlevel 31\n"
        L"setburnlevel field1 -burnlevel 0.25 -active 1\nignite field1\naddcargo -set 31 100 ore\n"
        L"addcargo 31 25\naddcargo nosuchtag 5 none\nmultiplycargo 31 0.5\nrewardore mine2 40\n"
        L"processcommand 31 camp\n";
    CreateScript(lines, L"pending");
    Think();
    ASSERT_EQ(host.record, std::vector<std::wstring>{L"hold"});
    const std::wstring written = PendingText();
    EXPECT_EQ(written, lines) << "each line is written as it was read";
    EXPECT_EQ(SaveAndLoad(), written);
}

// A wait saved half-way keeps only the days it had left.
TEST_F(scriptPendingCommandsSaved, AWaitSavedHalfWayGoesOnWithTheDaysItHadLeft) {
    CreateScript(L"wait 2\nrecord after", L"waiting");
    Frames(10, 1000.0f);  // 10 s of a day of 9863.0137 ms
    const std::wstring saved = SaveAndLoad();
    ASSERT_EQ(saved.substr(0, 5), L"wait ");
    EXPECT_NEAR(std::stof(saved.substr(5)), 2.0f - 10000.0f / 9863.0137f, 1e-4f);
    Frames(9, 1000.0f);
    EXPECT_TRUE(host.record.empty());
    Frames(1, 1000.0f);
    EXPECT_EQ(host.record, std::vector<std::wstring>{L"after"});
}

// Lines that act outside the session are refused at that line: the lines
// before it stay, the ones after it are not read.
TEST_F(scriptPendingCommandsSaved, ASavedGameMayNotHoldTheCommandsThatActOutsideTheSession) {
    for (const wchar_t* refused : {L"launchwei", L"setgamma 1.2", L"debugfontsize 30", L"reloadentities",
                                   L"reloadtextures", L"loadglobals"}) {
        SCOPED_TRACE(ToUTF8(refused));
        RV3Script* script = CreateScript(L"", L"saved");
        std::wstringstream log;
        script->SetLog(std::make_unique<std::wostream>(log.rdbuf()));
        ReadSavedScriptText(Scripts(), *script, std::wstring(L"fog on\nwait 1\n") + refused + L"\nrecord late\n");
        EXPECT_EQ(WriteScriptText(Scripts(), *script), L"fog on\nwait 1\n");
        EXPECT_FALSE(log.str().empty()) << "the refusal is written to the script's log";
        Scripts().GetScripts().Clear();
    }
}

// The brigade, unit and debug commands wait behind a blocked line, are saved and read back as they
// were written: the debug lines too, which keep their words.
TEST_F(scriptPendingCommandsSaved, PendingBrigadeAndUnitDebugLinesComeBackFromASavedGame) {
    const std::wstring lines =
        L"record hold blocked\n"
        L"disbandbrigade selected\nsetfaction -keepcaptor -wholefaction athens sparta\nsetfaction 12 Sparta\n"
        L"capture 12 athens\nsetskills -faction sparta -subclass general -relative -initiative 7\n"
        L"select\nselect -tag a -id 5 -add\n"
        L"addgeneral cmdgeneral -initiative 1 -logistics 2 -heroics 0 -engineering 3 -name Abdera\n"
        L"expandunit scouts\nunitaction scouts Dance jig\nunitaction scouts Taunt\n"
        L"listactions hoplite routing\nlistactions hoplite\ndebugaction unit 812 Walk\n"
        L"debugaction Walk stride Stop halt\ndebugaction\ndebugunitstance combat\ndebugunitstance none\n"
        L"debugbrigadeformation scouts\ndebugbrigadegoal 17\n";
    CreateScript(lines, L"pending");
    Think();
    ASSERT_EQ(host.record, std::vector<std::wstring>{L"hold"});
    const std::wstring written = PendingText();
    EXPECT_EQ(written, lines) << "each line is written as it was read";
    EXPECT_EQ(SaveAndLoad(), written);
}

}  // namespace
