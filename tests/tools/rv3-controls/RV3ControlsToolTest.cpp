/*
 * Runs the rv3-controls tool as a child process through RunTool and judges it by exit code and
 * captured text. The check command is given the shipped controls file, a fixture with a bad key
 * and a copy cut short by the test itself; the probe command is run where no display is expected.
 * The failing runs add 2>&1, because the messages they look for would otherwise be missing from
 * the captured text.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "ToolRun.h"

namespace {

TEST(RV3ControlsToolTest, ChecksTheShippedFile) {
    const ToolRunResult run = RunTool("rv3-controls", "check '" KESTRION_TEST_DATA_DIR "/../../data/controls.xml'");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find("useDirectInputMouse false\n"), std::string::npos) << run.out;
    // The binding line and its axis element are searched as one string, so the match also proves
    // that the element directly follows its own binding.
    EXPECT_NE(run.out.find("binding 'GUIScroll' sustain 0\n"
                           "  <axis><device>mouse</device><sensitivity>0.025</sensitivity><positive>false</positive>"
                           "<guid>GUID_ZAxis</guid><axisid>1</axisid></axis>\n"),
              std::string::npos)
        << run.out;
}

TEST(RV3ControlsToolTest, BadFileExitsWithTheLoadersMessage) {
    const ToolRunResult run =
        RunTool("rv3-controls", "check '" KESTRION_TEST_DATA_DIR "/input/controls_bad_vkey.xml' 2>&1");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.out.find("Couldn't convert the following VKey while loading button binding: 0x41"),
              std::string::npos)
        << run.out;
}

// A controls file cut short (a crash while it was written) must not pass as
// a smaller set of bindings: the check refuses it, naming where it ends.
TEST(RV3ControlsToolTest, FileWithoutItsClosingTagExitsWithTheReason) {
    std::ifstream shipped(KESTRION_TEST_DATA_DIR "/../../data/controls.xml", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(shipped)), std::istreambuf_iterator<char>());
    // The last "</" starts the root's closing tag, so the cut leaves the bindings before it whole
    // and takes away just the end of the document.
    const std::size_t end = text.rfind("</");
    ASSERT_NE(end, std::string::npos);
    text.erase(end);
    const std::string path = std::string(KESTRION_TEST_HOME) + "/unclosed-controls.xml";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the tool opens it.
    std::ofstream(path, std::ios::binary) << text;
    const ToolRunResult run = RunTool("rv3-controls", "check '" + path + "' 2>&1");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.out.find("end of input"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("line "), std::string::npos) << run.out;
}

TEST(RV3ControlsToolTest, ProbeWithoutADisplayExitsSayingItNeedsOne) {
    const ToolRunResult run = RunTool("rv3-controls", "probe 2>&1 </dev/null");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.out.find("needs a display"), std::string::npos) << run.out;
}

}  // namespace
