#include <gtest/gtest.h>

#include "ToolRun.h"
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/gfx9/ImageFile.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

ToolRunResult RunSaveHdr(const std::string& arguments) { return RunTool("rv3-savehdr", arguments + " 2>&1"); }

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(savedgame_tool, WritesAHeaderWithTheApplicationsThumbnailAndReadsItBack) {
    const std::filesystem::path folder = std::filesystem::path(KESTRION_TEST_HOME) / "savehdr";
    std::filesystem::create_directories(folder);
    const std::string file = (folder / "a.KestrionSaveGame").string();

    const ToolRunResult written = RunSaveHdr("write '" + file + "' --save Test --thumb app");
    ASSERT_EQ(written.exitCode, 0) << written.out;

    const std::vector<uint8_t> bytes = ReadFile(file);
    ASSERT_GT(bytes.size(), 8232u + 8u);
    const std::vector<uint8_t> fixed = {0x52, 0x47, 0x4d, 0x48, 0x01, 0x00, 0x00, 0x00, 0x28, 0x20,
                                        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 20), fixed);
    const uint32_t thumbnailSize = bytes[20] | bytes[21] << 8 | bytes[22] << 16 | uint32_t{bytes[23]} << 24;
    EXPECT_EQ(thumbnailSize, bytes.size() - 8232u);

    const uint8_t* png = bytes.data() + 8232;
    EXPECT_EQ(std::vector<uint8_t>(png, png + 8),
              (std::vector<uint8_t>{0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a}));
    std::optional<gfx9::ImageFile> image;
    ASSERT_EQ(gfx9::ImageFile::Decode(png, thumbnailSize, &image), gfx9::D3D_OK);
    EXPECT_EQ(image->Info().Width, 256u);
    EXPECT_EQ(image->Info().Height, 256u);

    EXPECT_NE(written.out.find("save: Test\n"), std::string::npos) << written.out;
    EXPECT_NE(written.out.find("gameid: {4D64964F-EF15-4126-B428-4D1B05B7D03E}\n"), std::string::npos) << written.out;
    const ToolRunResult read = RunSaveHdr("read '" + file + "'");
    EXPECT_EQ(read.exitCode, 0);
    EXPECT_EQ(read.out, written.out);
}

TEST(savedgame_tool, ReportsACorruptHeader) {
    const ToolRunResult read =
        RunSaveHdr("read '" + std::string(KESTRION_TEST_DATA_DIR) + "/savedgame/offset1.KestrionSaveGame'");
    EXPECT_EQ(read.exitCode, 1);
    EXPECT_EQ(read.out,
              "rv3-savehdr: Invalid saved game; only saved games with a screenshot-offset of zero are supported.\n");

    const std::string plain = std::string(KESTRION_TEST_DATA_DIR) + "/lang/lang.txt";
    const ToolRunResult none = RunSaveHdr("read '" + plain + "'");
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_EQ(none.out, "rv3-savehdr: " + plain + " does not begin with a saved-game header\n");
}

TEST(savedgame_tool, PrintsTheBodyOfAPlainAndOfABinarySaveAsIndentedText) {
    const std::filesystem::path folder = std::filesystem::path(KESTRION_TEST_HOME) / "savehdr-body";
    std::filesystem::create_directories(folder);
    const char* document =
        "<scenario><verminor>5</verminor><time><day>123.25</day></time>"
        "<messages><p>Welcome <a gotoid=\"41\">home</a></p></messages></scenario>";
    const std::string body =
        "body:\n"
        "<scenario>\n"
        "\t<verminor>5</verminor>\n"
        "\t<time>\n"
        "\t\t<day>123.25</day>\n"
        "\t</time>\n"
        "\t<messages>\n"
        "\t\t<p>\n"
        "\t\t\tWelcome\n"
        "\t\t\t<a gotoid='41'>home</a>\n"
        "\t\t</p>\n"
        "\t</messages>\n"
        "</scenario>\n";

    const std::string plain = (folder / "plain.KestrionSaveGame").string();
    std::ofstream(plain) << document;
    const ToolRunResult fromPlain = RunSaveHdr("read '" + plain + "' --body");
    EXPECT_EQ(fromPlain.exitCode, 0);
    EXPECT_EQ(fromPlain.out, "header: none\n" + body);

    RV3XMLTree tree;
    tree.LoadTextFromMemory(document);
    const std::string fastInfoset = (folder / "body.fi").string();
    {
        std::ofstream out(fastInfoset, std::ios::binary);
        tree.WriteFastInfoset(out);
    }
    const std::string binary = (folder / "binary.KestrionSaveGame").string();
    const ToolRunResult written = RunSaveHdr("write '" + binary + "' --save Body --thumb app --body '" + fastInfoset + "'");
    ASSERT_EQ(written.exitCode, 0) << written.out;
    const ToolRunResult fromBinary = RunSaveHdr("read '" + binary + "' --body");
    EXPECT_EQ(fromBinary.exitCode, 0);
    EXPECT_EQ(fromBinary.out, written.out + body);

    const ToolRunResult headerOnly = RunSaveHdr("read '" + binary + "'");
    EXPECT_EQ(headerOnly.out, written.out) << "without --body the document is not read";
    const std::string damaged = (folder / "damaged.KestrionSaveGame").string();
    std::ofstream(damaged) << "<scenario><verminor>5</scenario>";
    const ToolRunResult refused = RunSaveHdr("read '" + damaged + "' --body");
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.out.find("rv3-savehdr: "), std::string::npos) << refused.out;
}

}  // namespace
