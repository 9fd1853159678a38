/*
 * Runs the rv3-script program on fixture scripts and compares its exit code and output.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "ToolRun.h"

namespace {

// The tool's relative paths are the script's own: it runs in the fixtures' folder.
class ScopedWorkingFolder {
public:
    // The old folder is stored before the body changes it, since members are initialised first.
    explicit ScopedWorkingFolder(const std::filesystem::path& folder) : m_saved(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    // Runs on every way out of the scope, so later tests find the old working folder again.
    ~ScopedWorkingFolder() { std::filesystem::current_path(m_saved); }

private:
    std::filesystem::path m_saved;
};

TEST(script_tool, RunsAScriptFileAndPrintsWhatReachedTheConsole) {
    ScopedWorkingFolder folder(std::filesystem::path(KESTRION_TEST_DATA_DIR) / "scripts");
    // "2>&1" joins the error stream to the captured output, so lines from either stream land in
    // one text.
    const ToolRunResult run = RunTool("rv3-script", "--frames 3 --step 40 tool_demo.gsc 2>&1");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out,
              "scriptman: tool_demo.gsc: start\n"
              "scriptman: tool_demo.gsc: found the next script\n"
              "scriptman: tool_demo.gsc: no such file\n"
              "scriptman: tool_demo.gsc: after the delay\n"
              "scriptman: tool_next.gsc: from the next script\n");

    // A missing file gives exit code 1 and an output that names the file.
    const ToolRunResult missing = RunTool("rv3-script", "no_such_file.gsc 2>&1");
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.out.find("no_such_file.gsc"), std::string::npos) << missing.out;
}

}  // namespace
