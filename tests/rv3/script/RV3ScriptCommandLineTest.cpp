/*
 * Checks how one line of script text becomes a command object and how that object turns back into
 * text. Most tests pass a line to the manager's CreateCommand and look at the command returned or
 * the exception raised; no update is run, so no command acts. The round-trip table reads a line,
 * writes it with WrittenLine and reads the result again. The last two tests need no script manager
 * and drive the bound serializer of MsgBox directly, first from text to flags and then from flags
 * to text.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ScriptTestSupport.h"
#include "rv3/gui/RV3MsgBox.h"
#include "rv3/script/RV3ScriptCommandEcho.h"
#include "rv3/script/RV3ScriptCommandLaunchBrowser.h"
#include "rv3/types/RV3BoundSerializer.h"

using ::testing::HasSubstr;
using scripttest::ScriptTest;

namespace {

class command_lines : public ScriptTest {
protected:
    // The line a command is written back as (the script writer's form).
    std::wstring WrittenLine(RV3ScriptCommand& command) {
        // The name is looked up from the command object and the result is dereferenced, so the
        // command must be of a type registered with the manager.
        std::wstring line = *Manager().FindCommandName(command);
        // WriteParam adds to the name already in the string, so a command without arguments, such
        // as crash, is left as its bare name.
        Manager().FindCommandFactory(command)->Bind(&command)->WriteParam(line);
        // The bang is no part of the name; it lives in runOnDestroy and is put back here, which is
        // how "!endif" survives the round trip.
        return (command.runOnDestroy ? L"!" : L"") + line;
    }

    // Starts from the engine's own string 49, so the tests follow its wording and fix just the
    // name put into it.
    std::wstring UnknownCommandMessage(const std::wstring& name) {
        std::wstring message = scripttest::EngineText(49);
        ReplaceAll(message, L"%COMMAND%", name);
        return message;
    }
};

// Nothing to run is a null pointer, not an error, so callers have to test the result before they
// use it. Blanks and tabs before the # make no difference.
TEST_F(command_lines, BlankAndCommentLinesGiveNoCommand) {
    for (const wchar_t* line : {L"", L"   ", L"\t \r\n", L"# echo hi", L"  \t#comment", L"#"})
        EXPECT_EQ(Manager().CreateCommand(line), nullptr) << ToUTF8(line);
}

TEST_F(command_lines, NamesAreCaseSensitiveAndTheBangIsPartOfTheNameRules) {
    // The name starts right after the bang and ends at the first blank. In "! echo hi" a blank
    // follows the bang at once, so the name is empty and the message reports an empty command, not
    // "echo".
    for (const auto& [line, name] : std::vector<std::pair<std::wstring, std::wstring>>{
             {L"Echo hi", L"Echo"}, {L"ECHO", L"ECHO"}, {L"!", L""}, {L"! echo hi", L""}, {L"nosuch", L"nosuch"}}) {
        try {
            Manager().CreateCommand(line);
            ADD_FAILURE() << "no error for " << ToUTF8(line);
        } catch (const RV3ScriptException& error) {
            EXPECT_EQ(error.WideMessage(), UnknownCommandMessage(name)) << ToUTF8(line);
        }
    }
    // Outer blanks go before the bang is looked for, so two leading spaces do not hide the flag.
    auto flagged = Manager().CreateCommand(L"  !echo hi  ");
    ASSERT_NE(flagged, nullptr);
    EXPECT_TRUE(flagged->runOnDestroy);
    EXPECT_FALSE(Manager().CreateCommand(L"echo hi")->runOnDestroy);
}

TEST_F(command_lines, ATabEndsTheNameAndSurplusArgumentsAreIgnored) {
    auto tabbed = Manager().CreateCommand(L"echo\tfirst second third");
    // Must stop the test on a mismatch, because the next line casts without a check.
    ASSERT_NE(dynamic_cast<RV3ScriptCommandEcho*>(tabbed.get()), nullptr);
    EXPECT_EQ(static_cast<RV3ScriptCommandEcho&>(*tabbed).text, L"first");
    EXPECT_NE(Manager().CreateCommand(L"quit now please"), nullptr);
}

// The refusal has to leave the first entry untouched: after the exception, "echo" must still build
// an echo command and not a browser launch.
TEST_F(command_lines, ADuplicateRegistrationIsRefusedAndTheFirstStays) {
    try {
        Manager().RegisterCommand<RV3ScriptCommandLaunchBrowser>(L"echo");
        ADD_FAILURE() << "a second \"echo\" was registered";
    } catch (const RV3Exception& error) {
        EXPECT_EQ(error.WideMessage(), L"Command named 'echo' has already been registered with the script manager!");
    }
    EXPECT_NE(dynamic_cast<RV3ScriptCommandEcho*>(Manager().CreateCommand(L"echo hi").get()), nullptr);
}

TEST_F(command_lines, MissingAndBadArgumentsStopTheLine) {
    // A missing argument is found while the line is read, so the caller gets an exception and no
    // command at all.
    EXPECT_THROW(Manager().CreateCommand(L"echo"), RV3ExceptionUnexpectedEndOfParams);
    EXPECT_THROW(Manager().CreateCommand(L"if"), RV3ExceptionUnexpectedEndOfParams);
    try {
        Manager().CreateCommand(L"bind onlykeys");
        ADD_FAILURE() << "bind took one argument";
    } catch (const RV3Exception& error) {
        EXPECT_EQ(error.WideMessage(), L"Usage: bind <key stroke> <script>");
    }
    // Each argument is present but does not convert: a word that is no accepted switch value, a
    // negative size, a word for a number, and a number with a letter behind it. The error is
    // caught as std::bad_cast, so code that handles bad lines must expect that type too.
    for (const wchar_t* line : {L"debug yes", L"setscrollback -1", L"delay soon", L"sethistory 5x"}) {
        try {
            Manager().CreateCommand(line);
            ADD_FAILURE() << "no error for " << ToUTF8(line);
        } catch (const std::bad_cast& error) {
            EXPECT_STREQ(error.what(), "Bad lexical cast.");
        }
    }
}

// Every engine command: the line read, written back (defaults left out,
// switches as their token, texts escaped), and the written line read again
// gives the same fields, so it writes back the same text once more.
TEST_F(command_lines, EveryCommandReadsWritesAndReadsBackItsArguments) {
    struct Case {
        const wchar_t* line;
        const wchar_t* written;
    };
    // Some rows change the text on purpose. Empty pieces vanish ("Yes||No|" gives "Yes|No"),
    // dialog flags take the writer's order, and a leading or trailing space brings quotes as well
    // as escapes. Numbers keep six significant digits: 1234567 is written as 1.23457e+06, which
    // reads as 1234570 and writes the same text again.
    const Case cases[] = {
        {L"echo \"two words\"", LR"(echo two\ words)"},
        {L"echo 'say \"hi\"' ignored", LR"(echo say\ \"hi\")"},
        {L"echo ''", L"echo ''"},
        {LR"(echo back\\)", LR"(echo back\\)"},
        {L"echo \" leading\"", LR"(echo "\ leading")"},
        {L"echo 'trailing '", LR"(echo "trailing\ ")"},
        {L"echo \"a;b\"", L"echo a;b"},
        {L"echo 'ends in a carriage return\r'", L"echo \"ends\\ in\\ a\\ carriage\\ return\r\""},
        {L"echo tab\\there", LR"(echo tab\there)"},
        {L"crash", L"crash"},
        {L"commands", L"commands"},
        {L"debug ON", L"debug true"},
        {L"debug 0", L"debug false"},
        {L"load scripts/next.gsc", L"load scripts/next.gsc"},
        {L"load a.gsc intro", L"load a.gsc intro"},
        {L"blockonscript intro", L"blockonscript intro"},
        {L"setscrollback 50", L"setscrollback 50"},
        {L"sethistory 7", L"sethistory 7"},
        {L"if Yes||No|", L"if Yes|No"},
        {L"else", L"else"},
        {L"endif", L"endif"},
        {L"resetdevice", L"resetdevice"},
        {L"delay 2.5", L"delay 2.5"},
        {L"delay 1234567", L"delay 1.23457e+06"},
        {L"bind \"ctrl k\" 'echo hi; quit'", LR"(bind ctrl\ k echo\ hi;\ quit)"},
        {L"profiler off", L"profiler false"},
        {L"tagprofilerframe 'frame one'", LR"(tagprofilerframe frame\ one)"},
        {L"reloadshaders", L"reloadshaders"},
        {L"killscript cutscene", L"killscript cutscene"},
        {L"launchbrowser https://example.org -quit", L"launchbrowser https://example.org -quit"},
        {L"launchbrowser -quit https://example.org", L"launchbrowser -quit"},
        {L"quit now", L"quit"},
        {LR"(fileexists data\\x.gsc)", LR"(fileexists data\\x.gsc)"},
        {L"!endif", L"!endif"},
        {L"dialog Modal|Cancel|Yes|OK 'Save now?' Question", LR"(dialog Yes|OK|Cancel|Modal Save\ now? Question)"},
        {L"dialog OK||Cancel string:Intro", L"dialog OK|Cancel string:Intro"},
        {L"addwindow panel top -setfocus", L"addwindow -setfocus panel top"},
        {L"addwindow panel", L"addwindow panel"},
        {L"removewindow door", L"removewindow door"},
        {L"showwindow door true", L"showwindow door"},
        {L"showwindow door false", L"showwindow door false"},
        {L"windowanimationplay door false", L"windowanimationplay door false"},
        {L"blockonwindow door", L"blockonwindow door"},
        {L"settext Story Intro", L"settext Story Intro"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUTF8(c.line));
        auto first = Manager().CreateCommand(c.line);
        // Asserted, not just expected, since the command is dereferenced next.
        ASSERT_NE(first, nullptr);
        const std::wstring written = WrittenLine(*first);
        EXPECT_EQ(written, c.written);
        auto again = Manager().CreateCommand(written);
        ASSERT_NE(again, nullptr);
        // Compares the types of the objects behind the pointers, so a written name that led to
        // another command would show.
        EXPECT_EQ(typeid(*again), typeid(*first));
        // The written form must be stable: "debug ON" becomes "debug true", and that must come
        // back as "debug true".
        EXPECT_EQ(WrittenLine(*again), written);
    }
}

// The first argument is taken as the target even when it looks like the switch, and what follows
// is then surplus. The addwindow row in the table above differs: there the switch is accepted
// before or after the other arguments.
TEST_F(command_lines, TheLaunchBrowserSwitchCountsOnlyAfterTheTarget) {
    auto after = Manager().CreateCommand(L"launchbrowser https://example.org -quit");
    // A cast to a reference throws when the type is wrong, so no separate check is needed.
    auto& afterCommand = dynamic_cast<RV3ScriptCommandLaunchBrowser&>(*after);
    EXPECT_EQ(afterCommand.target, "https://example.org");
    EXPECT_TRUE(afterCommand.quit);
    auto before = Manager().CreateCommand(L"launchbrowser -quit https://example.org");
    auto& beforeCommand = dynamic_cast<RV3ScriptCommandLaunchBrowser&>(*before);
    EXPECT_EQ(beforeCommand.target, "-quit");
    EXPECT_FALSE(beforeCommand.quit);
}

TEST(msgbox_text, ReadsBarSeparatedNamesAndRefusesAnUnknownPiece) {
    MsgBox box;
    MakeBoundSerializer(&box).FromString(RV3StringRef(std::wstring(L"OK||Cancel")));
    EXPECT_EQ(box.flags, MsgBox::kOK | MsgBox::kCancel);

    MsgBox partial;
    try {
        // Pieces are applied from left to right: "Yes" sets its flag, "yes" raises the error, and
        // "No" is not reached. A caller that catches the error therefore holds a half-read value.
        MakeBoundSerializer(&partial).FromString(RV3StringRef(std::wstring(L"Yes|yes|No")));
        ADD_FAILURE() << "a lower-case name was taken";
    } catch (const RV3Exception& error) {
        EXPECT_EQ(error.WideMessage(), L"Attempted to load MsgBox variable, but found unrecognized value 'yes'.");
    }
    EXPECT_EQ(partial.flags, MsgBox::kYes) << "the flags before the bad piece stay";
}

TEST(msgbox_text, WritesTheNamedFlagsInTheirFixedOrder) {
    // 71 is 64 + 4 + 2 + 1, four bits and so four names. Flags without a name, such as kAutoClose,
    // write nothing and are lost when the text is read back.
    for (const auto& [flags, text] : std::vector<std::pair<uint16_t, std::wstring>>{
             {71, L"Yes|OK|Cancel|Modal"}, {0, L""}, {MsgBox::kAutoClose | MsgBox::kHalfPage, L""},
             {MsgBox::kClose | MsgBox::kNo | MsgBox::kNext, L"No|Next|Close"}}) {
        MsgBox box{flags};
        // Starts with other text to show that ToString replaces the string, where WriteParam adds
        // to it.
        std::wstring out = L"old";
        MakeBoundSerializer(&box).ToString(out);
        EXPECT_EQ(out, text) << flags;
    }
}

}  // namespace
