/*
 * Checks how script text and script files are cut into commands, and which errors are logged and
 * which are thrown. Scripts are created but never advanced, so the pending commands show just what
 * the parser made, and an empty console means that no error was logged. Text goes through
 * CreateScript and fixture files through LoadScriptFile. The last test drives the UTF-8 line
 * reader on its own, without a manager.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "ScriptTestSupport.h"
#include "rv3/core/RV3UTF8GetLine.h"
#include "rv3/script/RV3ScriptCommandEcho.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using scripttest::ProbeCommand;
using scripttest::ScriptTest;

namespace {

const std::string kScriptFixtures = std::string(KESTRION_TEST_DATA_DIR) + "/scripts/";

class script_text : public ScriptTest {
protected:
    // The pending commands of a script as "name argument" for echo and probe.
    static std::vector<std::wstring> Pending(RV3Script& script) {
        // Commands of other types add nothing to the list, so a test sees only the echo and probe
        // commands of a script.
        std::vector<std::wstring> out;
        for (RV3ScriptCommand& command : script.GetCommands()) {
            if (auto* echo = dynamic_cast<RV3ScriptCommandEcho*>(&command)) out.push_back(L"echo " + echo->text);
            if (auto* probe = dynamic_cast<ProbeCommand*>(&command))
                out.push_back((command.runOnDestroy ? L"!probe " : L"probe ") + probe->tag);
        }
        return out;
    }

    std::wstring FixturePath(const char* name) { return ToWide(kScriptFixtures + name); }

    // Gives the error's text, or "(no error)" when the load succeeds, so that a missing error
    // shows up as a plain text mismatch.
    std::wstring LoadError(const char* name) {
        try {
            Manager().LoadScriptFile(FixturePath(name));
        } catch (const RV3Exception& error) {
            return error.WideMessage();
        }
        return L"(no error)";
    }
};

TEST_F(script_text, SemicolonsSplitOutsideDoubleQuotesOnly) {
    // Splitting comes before the comment check: "# note" ends at its semicolon and "echo f" is
    // still a command. In the last line the escaped quote opens a quoted part for the splitter, so
    // "x; y" is not cut there, and echo takes only the first word of it as its text.
    RV3Script* script = Manager().CreateScript(
        L"echo a; echo \"b;c\" ;echo d\n  # note; echo f\necho \\\"x; y", L"split");
    EXPECT_THAT(Pending(*script), ElementsAre(L"echo a", L"echo b;c", L"echo d", L"echo f", L"echo \"x;"))
        << "an escaped double quote counts too, so the last ';' stays inside";
    EXPECT_TRUE(ConsoleLines().empty());
}

// The carriage return is removed before the end of the line is looked at, so the backslash in
// front of it still continues the line, and the blanks before "two" are dropped. A doubled
// backslash is a literal one and continues nothing. A comment can be continued too, which swallows
// "probe hidden".
TEST_F(script_text, ContinuationsJoinLinesAndCarriageReturnsAreTrimmed) {
    RV3Script* script = Manager().CreateScript(
        L"probe one\\\r\n   two\r\nprobe three\\\\\r\n#comment\\\nprobe hidden\nprobe last", L"joined");
    EXPECT_THAT(Pending(*script), ElementsAre(L"probe onetwo", L"probe three\\", L"probe last"));
}

// A line of many commands, and a command continued over lines after others
// on its line or inside double quotes, read as the commands they hold.
TEST_F(script_text, ManyCommandsOnOneLineAndContinuedPartsReadInOrder) {
    constexpr int kCommands = 20000;
    std::wstring line;
    std::vector<std::wstring> expected;
    for (int i = 0; i < kCommands; ++i) {
        line += L"probe " + std::to_wstring(i) + L";";
        expected.push_back(L"probe " + std::to_wstring(i));
    }
    // The quoted part stays open across the continuation, so the semicolon before the line end
    // does not split: the command is "echo a;b". The last probe spans three lines and gives "yzw".
    line += L"echo \"a;\\\nb\"; probe x; probe y\\\n z\\\n w";
    expected.insert(expected.end(), {L"echo a;b", L"probe x", L"probe yzw"});
    RV3Script* script = Manager().CreateScript(line, L"long");
    EXPECT_EQ(Pending(*script), expected);
    EXPECT_TRUE(ConsoleLines().empty());
}

TEST_F(script_text, AnErrorInTextIsLoggedWithItsLineAndKeepsTheCommandsBefore) {
    RV3Script* script = Manager().CreateScript(L"probe a\nprobe b; nosuch x; probe c\nprobe d", L"faulty");
    EXPECT_THAT(Pending(*script), ElementsAre(L"probe a", L"probe b"));
    // The texts nest: the unknown-command text is filled in first and then takes the place of
    // %EXCEPTION% in the text that names the line and the script.
    std::wstring unknown = scripttest::EngineText(49);
    ReplaceAll(unknown, L"%COMMAND%", L"nosuch");
    std::wstring expected = scripttest::EngineText(47);
    ReplaceAll(expected, L"%LINE%", L"2");
    ReplaceAll(expected, L"%NAME%", L"faulty");
    ReplaceAll(expected, L"%EXCEPTION%", unknown);
    EXPECT_THAT(ConsoleLines(), ElementsAre(L"scriptman: " + expected));
    EXPECT_EQ(ScriptCount(), 1u);
}

// Unlike an unknown command, an open continuation is thrown even for text, and the commands before
// it are given up as well. The message quotes the command without its backslash.
TEST_F(script_text, ATextEndingInAContinuationStartsNoScript) {
    try {
        Manager().CreateScript(L"probe a\nprobe b\\", L"open");
        ADD_FAILURE() << "no error";
    } catch (const RV3ScriptException& error) {
        EXPECT_EQ(error.WideMessage(),
                  L"This command ends with a backslash, indicating that it should continue to the next line, but no "
                  L"more lines were written!\nWith command: probe b");
    }
    EXPECT_EQ(ScriptCount(), 0u);
}

TEST_F(script_text, AFileHoldsOneCommandPerLineWithCRLFAndNoFinalLineFeed) {
    RV3Script* script = Manager().LoadScriptFile(FixturePath("lines.gsc"));
    // A loaded script is named by the path exactly as the caller gave it, and error messages use
    // that same name.
    EXPECT_EQ(script->GetName(), FixturePath("lines.gsc"));
    EXPECT_THAT(Pending(*script), ElementsAre(L"echo one; two", L"!probe flagged", L"probe joinedpart", L"probe last"));
}

// The error text is built as for CreateScript, but from a file it is thrown instead of logged: the
// console stays empty and no script is left behind.
TEST_F(script_text, AnErrorInAFileIsThrownAndStartsNoScript) {
    std::wstring unknown = scripttest::EngineText(49);
    ReplaceAll(unknown, L"%COMMAND%", L"nosuch");
    std::wstring expected = scripttest::EngineText(47);
    ReplaceAll(expected, L"%LINE%", L"2");
    ReplaceAll(expected, L"%NAME%", FixturePath("bad_line.gsc"));
    ReplaceAll(expected, L"%EXCEPTION%", unknown);
    EXPECT_EQ(LoadError("bad_line.gsc"), expected);

    std::wstring missing = scripttest::EngineText(46);
    ReplaceAll(missing, L"%FILE%", L"no/such/file.gsc");
    try {
        Manager().LoadScriptFile(L"no/such/file.gsc");
        ADD_FAILURE() << "no error";
    } catch (const RV3ScriptException& error) {
        EXPECT_EQ(error.WideMessage(), missing);
    }
    EXPECT_EQ(ScriptCount(), 0u);
    EXPECT_TRUE(ConsoleLines().empty());
}

// These messages must arrive as they were raised, without the line and script name that an unknown
// command's error is wrapped in; the whole text is compared for that reason.
TEST_F(script_text, FileErrorsOfTheDecoderAndOfAnOpenContinuationPassThrough) {
    const std::pair<const char*, std::wstring> cases[] = {
        {"continued_then_empty.gsc",
         L"This command ends with a backslash, indicating that it should continue to the next line, but no more "
         L"lines were written!\nWith command: echo a"},
        {"broken_continuation_byte.gsc", L"Expected 10xxxxxx while parsing UTF8 char."},
        {"lone_continuation_byte.gsc", L"Invalid bit pattern 10xxxxxx at start of UTF8 char."},
        {"four_byte_char.gsc", L"A 32 bit character was found, but your platform only supports 16 bit characters."},
        {"cut_off_char.gsc", L"Expected 10xxxxxx while parsing UTF8 char."},
    };
    for (const auto& [file, message] : cases) EXPECT_EQ(LoadError(file), message) << file;
    EXPECT_EQ(ScriptCount(), 0u);
}

// The loader depends on the exact stream flags, so both the lines and the end-of-file state after
// each of them are checked.
TEST(utf8_get_line, SetsEndOfFileAndFailureAsTheLoaderExpects) {
    struct Case {
        std::string              bytes;
        std::vector<std::wstring> lines;  // what each read gives until it fails
        std::vector<bool>        eof;     // end-of-file after each successful read
    };
    // End-of-file is set as soon as nothing follows the line feed: "ab\n" reports it with its only
    // line. In "ab\n\n" one more line feed follows, so the flag is still clear after "ab", yet the
    // next read fails and the empty last line is not given. An empty line in the middle is given
    // as a line.
    const Case cases[] = {
        {"ab\ncd", {L"ab", L"cd"}, {false, true}},
        {"ab\n", {L"ab"}, {true}},
        {"ab\n\n", {L"ab"}, {false}},
        {"\xC3\xA9\xE2\x82\xAC\n\nx", {L"\u00E9\u20AC", L"", L"x"}, {false, false, true}},
        {"", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        std::istringstream in(c.bytes);
        std::wstring line;
        std::vector<std::wstring> lines;
        std::vector<bool> eof;
        // The loop tests for failure, not end-of-file, because the last good line may already have
        // end-of-file set.
        while (!RV3UTF8GetLine(in, line, L'\n').fail()) {
            lines.push_back(line);
            eof.push_back(in.eof());
        }
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(eof, c.eof);
        // The failing read empties the line, so a caller does not see the previous one again.
        EXPECT_TRUE(line.empty());
    }
}

}  // namespace
