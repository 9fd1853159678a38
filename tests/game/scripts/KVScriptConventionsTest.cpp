/*
 * Checks the rules that script commands share: how object designators and string texts are
 * resolved, how usage errors are worded, and how a command reaches its host and game. The tests
 * run on one fixture whose game holds an object 7 and a city 12 tagged "gate". Raised turns an
 * exception into its text, so results and messages can be compared in one table. Whole scripts are
 * made with CreateScript and advanced with Think, after which the host's record shows which
 * commands ran.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../session/SessionTestKinds.h"
#include "ScriptCommandFixture.h"
#include "game/scripts/KVScriptCommandRow.h"
#include "game/scripts/KVScripts.h"
#include "game/session/KVGame.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"

using scriptstest::Raised;
using scriptstest::RecordCommand;

class scriptConventions : public scriptstest::ScriptCommandTest {
protected:
    scriptConventions() : ScriptCommandTest({.objects = {7}}) {
        city = sessiontest::Made<sessiontest::TestCity>(12, &host);
        city->SetScriptTag("gate");
        game().GetCities().Insert(city);
        // The record command is registered in the constructor, before a test creates a script that
        // uses it.
        const KVScriptCommandRow rows[] = {KVLiveRow<RecordCommand>(L"record")};
        KVRegisterScriptCommandRows(Scripts(), rows);
    }
    KVGame& game() { return *host.game; }
    KVScriptContext& context() { return *host.GetScriptContext(); }
    // What the designator names: the object's ID, or the error's text.
    std::string Resolved(const std::string& designator) {
        std::string text;
        // If resolving raises, text is never assigned and the error's text is returned instead;
        // the marker "<nothing raised>" tells the two outcomes apart.
        const std::string raised =
            Raised([&] { text = std::to_string(ResolveObjectDesignator(context(), designator)->GetID()); });
        return raised == "<nothing raised>" ? text : raised;
    }

    // Loads a string table file of the test's own into the game's table.
    void LoadGameStrings(const std::string& body) {
        // The name of the running test is part of the file name, so tests do not overwrite each
        // other's tables.
        const auto file = std::filesystem::path(KESTRION_TEST_HOME) /
                          (std::string("script-strings-") +
                           testing::UnitTest::GetInstance()->current_test_info()->name() + ".str");
        // The stream is a temporary, closed at the end of this statement, so the text is fully
        // written before LoadFile reads it.
        std::ofstream(file, std::ios::binary) << "%%LANGUAGE=English\n" << body;
        GetLanguage(kLanguageKV).LoadFile(file.string(), "English");
    }

    sessiontest::TestCity* city = nullptr;
};

TEST_F(scriptConventions, ADesignatorNamesTheSelectionAnIdOrAScriptTag) {
    // Has to come before the selection below, as it checks the word with nothing selected.
    EXPECT_EQ(Resolved("selected"), "Object ID not found (selected)");
    city->SetFogFlags(false, true);
    game().GetSelection().SelectObject(12);
    // A designator that starts with a digit is read as a number: "012" gives 12, and "12ab" fails
    // in the conversion without being tried as a tag. Tags and the word "selected" are matched
    // with their case, so "Gate" and "Selected" name nothing.
    const struct {
        const char* designator;
        const char* resolved;
    } cases[] = {
        {"selected", "12"},
        {"7", "7"},
        {"12", "12"},
        {"gate", "12"},
        {"012", "12"},  // digits are an ID, whatever they look like
        {"12ab", "Bad lexical cast."},
        {"1 2", "Bad lexical cast."},
        {"99", "Object ID not found (99)"},
        {"Gate", "Object ID not found (Gate)"},
        {"Selected", "Object ID not found (Selected)"},
        {"", "Object ID not found ()"},
    };
    for (const auto& c : cases) EXPECT_EQ(Resolved(c.designator), c.resolved) << '"' << c.designator << '"';
    // The table compares only texts; this checks the exception's type.
    EXPECT_THROW(ResolveObjectDesignator(context(), "nowhere"), RV3ScriptException);
}

TEST_F(scriptConventions, AStringTextShowsTheTablesTextAndAnyOtherTextAsItStands) {
    LoadGameStrings("%%NAME=script_test_greeting\n%%STRING=Welcome, general.\n\n"
                    "%%NAME=script_test_blank\n%%STRING=\n");
    EXPECT_EQ(ResolveScriptText(L"string:script_test_greeting"), L"Welcome, general.");
    // The prefix counts only in lower case and at the very start, so a capital S or a leading
    // space leaves the text as it is.
    for (const wchar_t* text : {L"String:script_test_greeting", L"plain words", L"", L" string:script_test_greeting"})
        EXPECT_EQ(ResolveScriptText(text), text) << ToUTF8(text);
    try {
        // An entry that exists but is blank raises a script error naming it, while a name absent
        // from the table, below, raises the language table's own exception.
        ResolveScriptText(L"string:script_test_blank");
        ADD_FAILURE() << "an empty entry was shown";
    } catch (const RV3ScriptException& error) {
        EXPECT_STREQ(error.what(), "Could not find string named 'script_test_blank'.");
    }
    EXPECT_THROW(ResolveScriptText(L"string:script_test_missing"), RV3LanguageException);
}

TEST_F(scriptConventions, EachUsageFormBuildsItsTextFromTheSyntax) {
    RV3Exception caught(std::string("Not enough parameters"), "RV3Serialize", 1);
    const struct {
        std::string raised;
        const char* text;
        bool        scriptError;
    } cases[] = {
        {Raised([] { ThrowUsage("disbandbrigade selected|<id>|<tag>"); }),
         "Usage: disbandbrigade selected|<id>|<tag>", true},
        {Raised([] { ThrowInvalidSyntax("attachleader <Leader Tag> <Brigade Tag>"); }),
         "Invalid syntax: attachleader <Leader Tag> <Brigade Tag>", true},
        {Raised([&] { ThrowSyntax(caught, "debugaigoal <faction>"); }),
         "Not enough parameters\nSyntax: debugaigoal <faction>", false},
        {Raised([] { ThrowSyntaxMessage("Unknown parameter hop", "aipause [pause|play|step|act]"); }),
         "Unknown parameter hop. Syntax: aipause [pause|play|step|act]", true},
    };
    for (const auto& c : cases) EXPECT_EQ(c.raised, c.text);
    EXPECT_THROW(ThrowUsage("x"), RV3ScriptException);
    try {
        // The new exception keeps the caught message but reports KVDebugScripts as its source
        // instead of RV3Serialize, and it is no script exception.
        ThrowSyntax(caught, "x");
    } catch (const RV3Exception& error) {
        // A dynamic_cast on a pointer gives null for another type, where one on a reference would
        // throw.
        EXPECT_EQ(dynamic_cast<const RV3ScriptException*>(&error), nullptr);
        EXPECT_STREQ(error.SourceFile(), "KVDebugScripts");
    }
}

// A failed command lets its script go on in the same update; one that raises
// ends the script, and its pending "!" commands get their last run.
TEST_F(scriptConventions, AFailedCommandLetsItsScriptGoOnAndARaisingOneEndsIt) {
    // Here a fails and b still runs; c is recorded and then raises, so d and f are skipped, while
    // e and g, marked "!", run once more in their order. One Think covers all of it and removes
    // the script.
    CreateScript(L"record a failed\nrecord b\nrecord c raise\nrecord d\n!record e\nrecord f\n!record g", L"quest");
    ASSERT_EQ(ScriptCount(), 1u);
    Think();
    EXPECT_EQ(host.record, (std::vector<std::wstring>{L"a", L"b", L"c", L"e", L"g"}));
    EXPECT_EQ(ScriptCount(), 0u);
}

// Commands reach the game through the host's context; without a game host there is nothing to reach.
TEST_F(scriptConventions, ACommandFindsItsHostAndGameFromItsScript) {
    RV3Script* script = CreateScript(L"", L"lone");
    EXPECT_EQ(KVScriptHost::Of(script), &host);
    ASSERT_NE(KVScriptHost::ContextOf(script), nullptr);
    // The game is cast to its base class so that both sides are compared as pointers of the same
    // type.
    EXPECT_EQ(&KVScriptHost::ContextOf(script)->World(), static_cast<KVWorldContext*>(host.game));
    EXPECT_EQ(KVScriptHost::Of(static_cast<const RV3Script*>(nullptr)), nullptr);

    // A second application whose script manager has no game host, so both lookups answer null
    // instead of failing.
    RV3App bare;
    RV3Script* elsewhere = bare.GetScriptManager().CreateScript(L"", L"bare");
    EXPECT_EQ(KVScriptHost::Of(elsewhere), nullptr);
    EXPECT_EQ(KVScriptHost::ContextOf(elsewhere), nullptr);
}
