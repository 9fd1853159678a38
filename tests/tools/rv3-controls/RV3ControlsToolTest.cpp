#include <gtest/gtest.h>

#include "ToolRun.h"

namespace {

TEST(RV3ControlsToolTest, ChecksTheShippedFile) {
    const ToolRunResult run = RunTool("rv3-controls", "check '" KESTRION_TEST_DATA_DIR "/../../data/controls.xml'");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find("useDirectInputMouse false\n"), std::string::npos) << run.out;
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

}  // namespace
