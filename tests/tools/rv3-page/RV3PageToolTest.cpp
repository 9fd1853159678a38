/*
 * Runs the rv3-page tool on fixture pages and checks the picture it writes and the text it prints.
 * The first test decodes the PNG again to verify its size and that something was drawn; the second
 * compares the printed text with and without a controls file; the third checks that bad command
 * lines end with status 2.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "ToolRun.h"
#include "platform/gfx9/ImageBgra.h"
#include "platform/gfx9/ImageFile.h"

namespace {

TEST(RV3PageToolTest, DrawsAFixtureAtTheAskedSize) {
    const std::string out = std::string(KESTRION_TEST_HOME) + "/page.png";
    // An image left by an earlier run would otherwise be decoded and could hide that the tool
    // wrote nothing.
    std::filesystem::remove(out);
    const ToolRunResult run = RunTool(
        "rv3-page", "'" KESTRION_TEST_DATA_DIR "/pages/headings.xml' --out '" + out + "' --size 200x150 --em 12 2>&1");
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(run.out.rfind("content ", 0), 0u) << run.out;

    std::ifstream file(out, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::optional<gfx9::ImageFile> decoded;
    ASSERT_TRUE(gfx9::SUCCEEDED(gfx9::ImageFile::Decode(bytes.data(), bytes.size(), &decoded)));
    const gfx9::ImageBgra image = decoded->DecodeLevel(0, 0, 1);
    EXPECT_EQ(image.Width(), 200u);
    EXPECT_EQ(image.Height(), 150u);
    std::size_t drawn = 0;
    for (uint32_t y = 0; y < image.Height(); ++y)
        for (uint32_t x = 0; x < image.Width(); ++x) drawn += image.At(x, y) != 0;
    // The picture has 200 x 150 = 30000 pixels; more than 500 must be non-zero, which an empty
    // page would miss without tying the test to exact glyph shapes.
    EXPECT_GT(drawn, 500u);
}

TEST(RV3PageToolTest, FillsKeyPlaceholdersFromAControlsFile) {
    const std::string out = std::string(KESTRION_TEST_HOME) + "/keys.png";
    const std::string in = "'" KESTRION_TEST_DATA_DIR "/pages/keys.xml' --out '" + out + "' --size 300x100";
    const ToolRunResult plain = RunTool("rv3-page", in + " 2>&1");
    const ToolRunResult filled =
        RunTool("rv3-page", in + " --controls '" KESTRION_TEST_DATA_DIR "/../../data/controls.xml' 2>&1");
    // Both runs must succeed first, since an error message in one of them would also make the
    // texts differ.
    ASSERT_EQ(plain.exitCode, 0) << plain.out;
    ASSERT_EQ(filled.exitCode, 0) << filled.out;
    // The binding texts take room the empty placeholders did not.
    EXPECT_NE(plain.out, filled.out);
}

TEST(RV3PageToolTest, RefusesBadArguments) {
    EXPECT_EQ(RunTool("rv3-page", "--size 10x10 2>&1").exitCode, 2);
    EXPECT_EQ(RunTool("rv3-page", "in.xml --out x.png --size big 2>&1").exitCode, 2);
}

}  // namespace
