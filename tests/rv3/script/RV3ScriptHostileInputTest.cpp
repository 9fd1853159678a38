// Scripts as mods and saved games hand them over: the files they name stay
// inside the game's folders, and no line is read whole past its bound.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ScriptTestSupport.h"
#include "rv3/script/RV3ScriptReader.h"
#include "rv3/script/RV3ScriptSerializer.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLTree.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using scripttest::ScriptTest;

namespace {

// The test's own folder is the working folder, where the game's disk system looks.
class script_hostile_input : public ScriptTest {
protected:
    // The previous working folder is read before the body changes it. Each test gets a folder
    // named after itself, so tests do not meet each other's files.
    script_hostile_input()
        : m_previous(std::filesystem::current_path()),
          m_root(std::filesystem::path(KESTRION_TEST_HOME) /
                 ("script-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()))) {
        // Leftovers of an earlier run must go first; creating the symbolic link again over an
        // existing one would throw.
        std::filesystem::remove_all(m_root);
        std::filesystem::create_directories(m_root / "work" / "scripts");
        // The working folder lies one level below m_root, so "../outside.gsc" names a file that
        // can really exist.
        std::filesystem::current_path(m_root / "work");
    }
    // The working folder belongs to the whole process, so it is put back for the tests that
    // follow.
    ~script_hostile_input() override { std::filesystem::current_path(m_previous); }

    // Paths are relative to m_root, not to the working folder, and the parent folder must exist.
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // script reads it.
    void Put(const std::filesystem::path& relative, const std::string& text) {
        std::ofstream(m_root / relative, std::ios::binary) << text;
    }

    std::filesystem::path m_previous;
    std::filesystem::path m_root;
};

// The outside file really exists, so a refusal cannot be mistaken for a missing file. The link has
// a plain relative name inside the folder, which shows that the name alone is not enough: what it
// leads to must be a file. The last case finds the file although its letters differ in case.
TEST_F(script_hostile_input, LoadAndFileExistsReachOnlyFilesInsideTheGamesFolders) {
    Put("outside.gsc", "probe escaped\n");
    Put("work/scripts/inside.gsc", "probe inside\n");
    std::filesystem::create_symlink("/dev/null", m_root / "work" / "scripts" / "device.gsc");
    const std::string outside = (m_root / "outside.gsc").string();
    const std::wstring refusedPath =
        L"' cannot be read: a data file may name only a relative path inside the game's folders, without \"..\".";

    const struct {
        std::wstring command;
        std::wstring logged;  // empty: loads and runs
    } cases[] = {
        {L"load \"" + ToWide(outside) + L"\"", L"The file '" + ToWide(outside) + refusedPath},
        {L"load ../outside.gsc", L"The file '../outside.gsc" + refusedPath},
        {L"load scripts/device.gsc", L"The file 'scripts/device.gsc' is not a file in the game's folders."},
        {L"load SCRIPTS/INSIDE.gsc", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ToUTF8(c.command));
        scripttest::ProbeRuns().clear();
        Manager().GetScripts().Clear();
        // Remembered so that the last console line is known to come from this case and not the one
        // before.
        const std::size_t linesBefore = ConsoleLines().size();
        Manager().CreateScript(c.command, L"loader");
        // The loaded script may run in the update that loads it or in the next; two updates cover
        // both, and the probe must still show up once.
        Manager().Think(1.0f, 1.0f);
        Manager().Think(1.0f, 1.0f);
        if (c.logged.empty()) {
            EXPECT_THAT(ProbeTags(), ElementsAre(L"inside"));
            continue;
        }
        // No probe at all means that "probe escaped" was not run, whatever was logged.
        EXPECT_TRUE(ProbeTags().empty());
        const std::vector<std::wstring> lines = ConsoleLines();
        ASSERT_GT(lines.size(), linesBefore);
        EXPECT_THAT(lines.back(), HasSubstr(c.logged));
    }

    const struct {
        std::wstring path;
        const wchar_t* answer;
    } exists[] = {
        {ToWide(outside), L"No"}, {L"../outside.gsc", L"No"}, {L"scripts/inside.gsc", L"Yes"}, {L"SCRIPTS", L"Yes"}};
    for (const auto& e : exists) {
        SCOPED_TRACE(ToUTF8(e.path));
        scripttest::ProbeRuns().clear();
        // The script checks its own answer: fileexists sets it, and the probe runs when the if
        // matches. An existing file outside is answered with No, and a folder counts as existing.
        Manager().CreateScript(L"fileexists \"" + e.path + L"\"; if " + e.answer + L"; probe right; endif", L"probe");
        Manager().Think(1.0f, 1.0f);
        EXPECT_THAT(ProbeTags(), ElementsAre(L"right"));
    }
}

TEST_F(script_hostile_input, LinesPastTheBoundAreRefusedBeforeTheyAreReadWhole) {
    // "probe " takes 6 characters, so this line comes to exactly 65536, the longest allowed; the
    // next string makes 65537.
    const std::string longest(kMaxScriptLineLength - 6, 'a');
    const std::string tooLong(kMaxScriptLineLength - 5, 'a');
    const std::string half(kMaxScriptLineLength / 2, 'a');
    Put("work/longest.gsc", "probe " + longest + "\n");
    Put("work/long.gsc", "probe ok\nprobe " + tooLong + "\n");
    Put("work/joined.gsc", "probe \\\n" + half + "\\\n" + half + "\n");

    EXPECT_EQ(Manager().LoadScriptFile(L"longest.gsc")->GetCommands().Size(), 1u);
    const std::wstring bound = L"A script line may hold at most 65536 characters.";
    for (const auto& [file, line] : {std::pair{L"long.gsc", L"2"}, std::pair{L"joined.gsc", L"3"}}) {
        SCOPED_TRACE(ToUTF8(file));
        std::wstring expected = scripttest::EngineText(47);
        ReplaceAll(expected, L"%LINE%", line);
        ReplaceAll(expected, L"%NAME%", file);
        ReplaceAll(expected, L"%EXCEPTION%", bound);
        // One long line makes the whole file fail to load, even though "probe ok" before it was
        // good.
        try {
            Manager().LoadScriptFile(file);
            ADD_FAILURE() << "loaded";
        } catch (const RV3ScriptException& error) {
            EXPECT_EQ(error.WideMessage(), expected);
        }
    }

    // Script text (a typed line, a link's script) stops at the command, as at any other bad one.
    Manager().GetScripts().Clear();
    // Unlike a file, text keeps what came before the bad command: one probe stays, and neither the
    // long one nor the one after it is added.
    Manager().CreateScript(L"probe before; probe " + ToWide(tooLong) + L"; probe after", L"text");
    ASSERT_EQ(ScriptCount(), 1u);
    EXPECT_EQ(Manager().GetScripts().Begin()->GetCommands().Size(), 1u);
    EXPECT_THAT(ConsoleLines().back(), HasSubstr(bound));

    // A saved script's lines are written quoted and escaped: they may be longer, up to their own bound.
    const std::wstring savedBound = L"A script line may hold at most 262144 characters.";
    // The first length is 65546, past the bound for plain lines but within the one for saved
    // lines; the second is one past the saved bound.
    for (const std::size_t length : {kMaxScriptLineLength + 10, kMaxSavedScriptLineLength + 1}) {
        SCOPED_TRACE(length);
        Manager().GetScripts().Clear();
        RV3XMLTree element(L"scriptmanager");
        const std::wstring line = L"probe " + std::wstring(length - 6, L'a');
        element.AddChild(new RV3XMLTree(L"script", new RV3XMLCData(L"probe before\n" + line + L"\nprobe after\n")));
        // Restoring does not throw on the long line; it logs the error and leaves a shortened
        // script.
        MakeBoundSerializer(&Manager()).ReadXML(element);
        ASSERT_EQ(ScriptCount(), 1u);
        const bool kept = length <= kMaxSavedScriptLineLength;
        // Three commands when the line fits; otherwise reading stops there and "probe before" is
        // all that remains.
        EXPECT_EQ(Manager().GetScripts().Begin()->GetCommands().Size(), kept ? 3u : 1u);
        if (!kept) {
            EXPECT_THAT(ConsoleLines().back(), HasSubstr(savedBound));
        }
    }
}

}  // namespace
