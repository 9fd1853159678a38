/*
 * Runs the rv3-savehdr command and checks its exit code and printed text. The saves it reads come
 * from the tool's own write command, from plain text files, from a Fast Infoset body made through
 * RV3XMLTree, or from the save maker program. What write printed is kept as the expected text for
 * a later read of the same file, so the two commands check each other. Tests that create files use
 * separate folders below KESTRION_TEST_HOME and do not depend on one another's output.
 */
#include <gtest/gtest.h>

#include "ToolRun.h"
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/gfx9/ImageFile.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

// The redirection folds standard error into out, so error texts and normal output are compared in
// one string. It is also why callers put paths in single quotes.
ToolRunResult RunSaveHdr(const std::string& arguments) { return RunTool("rv3-savehdr", arguments + " 2>&1"); }

// Stream buffer iterators copy the raw bytes without skipping white space. A file that cannot be
// opened gives an empty vector, which the caller's size assertion catches before it indexes.
std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(savedgame_tool, WritesAHeaderWithTheApplicationsThumbnailAndReadsItBack) {
    const std::filesystem::path folder = std::filesystem::path(KESTRION_TEST_HOME) / "savehdr";
    std::filesystem::create_directories(folder);
    const std::string file = (folder / "a.KestrionSaveGame").string();

    const ToolRunResult written = RunSaveHdr("write '" + file + "' --save Test --thumb app");
    ASSERT_EQ(written.exitCode, 0) << written.out;

    const std::vector<uint8_t> bytes = ReadFileBytes(file);
    // An assertion, not an expectation, because the code below reads bytes 0 to 23 and the eight
    // bytes after offset 8232.
    ASSERT_GT(bytes.size(), 8232u + 8u);
    const std::vector<uint8_t> fixed = {0x52, 0x47, 0x4d, 0x48, 0x01, 0x00, 0x00, 0x00, 0x28, 0x20,
                                        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    // The first 20 bytes are the same for this command on each run. The size that follows depends
    // on the encoded image and is checked separately.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 20), fixed);
    // The size is stored low byte first: bytes 34 12 00 00 would give 0x1234 = 4660. The last byte
    // is widened to unsigned before the shift, since shifting a promoted int by 24 could reach its
    // sign bit.
    const uint32_t thumbnailSize = bytes[20] | bytes[21] << 8 | bytes[22] << 16 | uint32_t{bytes[23]} << 24;
    // No --body was given, so the thumbnail runs to the end of the file and its size is everything
    // past offset 8232.
    EXPECT_EQ(thumbnailSize, bytes.size() - 8232u);

    const uint8_t* png = bytes.data() + 8232;
    // These are the eight signature bytes that begin a PNG file.
    EXPECT_EQ(std::vector<uint8_t>(png, png + 8),
              (std::vector<uint8_t>{0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a}));
    std::optional<gfx9::ImageFile> image;
    // Decoding has to succeed before the optional image is dereferenced below.
    ASSERT_EQ(gfx9::ImageFile::Decode(png, thumbnailSize, &image), gfx9::D3D_OK);
    EXPECT_EQ(image->Info().Width, 256u);
    EXPECT_EQ(image->Info().Height, 256u);

    EXPECT_NE(written.out.find("save: Test\n"), std::string::npos) << written.out;
    EXPECT_NE(written.out.find("gameid: {4D64964F-EF15-4126-B428-4D1B05B7D03E}\n"), std::string::npos) << written.out;
    const ToolRunResult read = RunSaveHdr("read '" + file + "'");
    EXPECT_EQ(read.exitCode, 0);
    // Comparing the whole output covers the header lines not looked for above.
    EXPECT_EQ(read.out, written.out);
}

TEST(savedgame_tool, ReportsACorruptHeader) {
    const ToolRunResult read =
        RunSaveHdr("read '" + std::string(KESTRION_TEST_DATA_DIR) + "/savedgame/offset1.KestrionSaveGame'");
    EXPECT_EQ(read.exitCode, 1);
    EXPECT_EQ(read.out,
              "rv3-savehdr: Invalid saved game; only saved games with a screenshot-offset of zero are supported.\n");

    // Without --body, a file that has no header is an error. With --body, the same lack is
    // reported as "header: none" and the document is still printed, as the next test shows.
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
    // The printed form differs from the input on purpose: an element holding just text stays on
    // one line, mixed content is split over lines with "Welcome " losing its trailing space, and
    // attribute quotes become single.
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
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // tool starts.
    std::ofstream(plain) << document;
    const ToolRunResult fromPlain = RunSaveHdr("read '" + plain + "' --body");
    EXPECT_EQ(fromPlain.exitCode, 0);
    EXPECT_EQ(fromPlain.out, "header: none\n" + body);

    RV3XMLTree tree;
    tree.LoadTextFromMemory(document);
    const std::string fastInfoset = (folder / "body.fi").string();
    {
        // The inner block closes the stream before the write command below reads this file.
        std::ofstream out(fastInfoset, std::ios::binary);
        tree.WriteFastInfoset(out);
    }
    const std::string binary = (folder / "binary.KestrionSaveGame").string();
    const ToolRunResult written = RunSaveHdr("write '" + binary + "' --save Body --thumb app --body '" + fastInfoset + "'");
    ASSERT_EQ(written.exitCode, 0) << written.out;
    const ToolRunResult fromBinary = RunSaveHdr("read '" + binary + "' --body");
    EXPECT_EQ(fromBinary.exitCode, 0);
    // Reading with --body prints the header lines first and the body after them, so the text of
    // write plus the body from the plain save is the full answer.
    EXPECT_EQ(fromBinary.out, written.out + body);

    const ToolRunResult headerOnly = RunSaveHdr("read '" + binary + "'");
    EXPECT_EQ(headerOnly.out, written.out) << "without --body the document is not read";
    const std::string damaged = (folder / "damaged.KestrionSaveGame").string();
    // The end tag does not match the open verminor element. The check below pins the failure and
    // the tool's prefix, not the wording of the parse error.
    std::ofstream(damaged) << "<scenario><verminor>5</scenario>";
    const ToolRunResult refused = RunSaveHdr("read '" + damaged + "' --body");
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.out.find("rv3-savehdr: "), std::string::npos) << refused.out;

    const std::string bare = (folder / "bare.KestrionSaveGame").string();
    // With neither thumbnail nor body the save is a bare header, which still reads with exit code
    // 0.
    const ToolRunResult headerWritten = RunSaveHdr("write '" + bare + "' --save Bare --thumb none");
    ASSERT_EQ(headerWritten.exitCode, 0) << headerWritten.out;
    const ToolRunResult fromBare = RunSaveHdr("read '" + bare + "' --body");
    EXPECT_EQ(fromBare.exitCode, 0);
    EXPECT_EQ(fromBare.out, headerWritten.out + "body: none\n") << "a save without a body says so";
}

// A body nested as deep as a hostile save's message log is refused as a load
// refuses it, not printed: indented, it would run to gigabytes.
TEST(savedgame_tool, ABodyNestedDeeperThanALoadAcceptsIsRefused) {
    const std::filesystem::path folder = std::filesystem::path(KESTRION_TEST_HOME) / "savehdr-deep";
    std::filesystem::create_directories(folder);
    // The two outer elements are levels 1 and 2, so the loops start at 3: nested(256) adds 254
    // paragraphs, and the text sits at level 256.
    const auto nested = [](uint32_t levels) {
        std::string text = "<scenario><messages>";
        for (uint32_t level = 3; level <= levels; ++level) text += "<p>";
        text += "deep";
        for (uint32_t level = 3; level <= levels; ++level) text += "</p>";
        return text + "</messages></scenario>";
    };
    const std::string deep = (folder / "deep.KestrionSaveGame").string();
    std::ofstream(deep) << nested(105'000);
    const ToolRunResult refused = RunSaveHdr("read '" + deep + "' --body");
    EXPECT_EQ(refused.exitCode, 1);
    // The header line is printed before the body is examined, so it precedes the error even though
    // the run fails.
    EXPECT_EQ(refused.out, "header: none\nrv3-savehdr: The document nests elements more than 256 levels deep.\n");

    const std::string limit = (folder / "limit.KestrionSaveGame").string();
    // The limit is inclusive: 256 levels print, and the message speaks of more than 256.
    std::ofstream(limit) << nested(256);
    const ToolRunResult printed = RunSaveHdr("read '" + limit + "' --body");
    // A failure shows the first 200 characters, as the indented output is long.
    EXPECT_EQ(printed.exitCode, 0) << printed.out.substr(0, 200);
    EXPECT_NE(printed.out.find("deep"), std::string::npos);
    // The closing tag and its line feed make 12 characters, so the last match must start 12 before
    // the end. Text cut short or followed by something else fails.
    EXPECT_EQ(printed.out.size() - 12, printed.out.rfind("</scenario>\n")) << "the document is printed whole";
}

// A save of the game itself (the save maker's session, saved by
// KVGame::SaveGame), not a document made for the tool: both forms print the
// same document, the binary one after the header the game wrote.
TEST(savedgame_tool, PrintsTheHeaderAndBodyOfTheGamesOwnSaveInBothForms) {
    const std::filesystem::path folder = std::filesystem::path(KESTRION_TEST_HOME) / "savehdr-game";
    // Removing the folder keeps saves of an earlier run from passing for this run's.
    std::filesystem::remove_all(folder);
    // The header shows local time, so the zone is pinned to make the 22:13 expected below hold on
    // any machine.
    const std::string made = "TZ=UTC " KESTRION_SAVEMAKER " '" + folder.string() + "' > /dev/null";
    ASSERT_EQ(0, std::system(made.c_str())) << made;

    const ToolRunResult plain = RunSaveHdr("read '" + (folder / "plain" / "out.KestrionSaveGame").string() + "' --body");
    ASSERT_EQ(plain.exitCode, 0) << plain.out;
    const std::string none = "header: none\n";
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    ASSERT_EQ(0u, plain.out.rfind(none, 0)) << plain.out;
    const std::string body = plain.out.substr(none.size());
    EXPECT_EQ(0u, body.rfind("body:\n<scenario>\n\t<verminor>5</verminor>\n", 0)) << body;
    // 3725.5 seconds are 1 hour, 2 minutes and 5.5 seconds, which the header of the binary save
    // rounds down to "1 h 2 min".
    EXPECT_NE(std::string::npos, body.find("\t<timeplayed>3725.5</timeplayed>\n")) << body;
    EXPECT_NE(std::string::npos, body.find("\t<quickselect slot='4'>\n\t\t<obj>101</obj>\n\t\t<obj>7</obj>\n"))
        << body;
    EXPECT_EQ(body.size() - 12, body.rfind("</scenario>\n")) << "the document is printed whole";

    const std::string binaryPath = (folder / "binary" / "out.KestrionSaveGame").string();
    const ToolRunResult binary = RunSaveHdr("read '" + binaryPath + "' --body");
    ASSERT_EQ(binary.exitCode, 0) << binary.out;
    const std::size_t bodyAt = binary.out.find("body:\n");
    // Without this stop, a missing body would pass npos to substr, which throws.
    ASSERT_NE(std::string::npos, bodyAt) << binary.out;
    EXPECT_EQ(body, binary.out.substr(bodyAt)) << "the Fast Infoset body prints as the text one";
    EXPECT_EQ("game: Kestrion\n"
              "save: " + binaryPath + "\n"
              "level:  (Expert), saved 2023-11-14 22:13 after 1 h 2 min of play\n"
              "comments: \n"
              "gameid: {4D64964F-EF15-4126-B428-4D1B05B7D03E}\n"
              "thumbnail: none\n",
              binary.out.substr(0, bodyAt))
        << "the name the game was given (here a path), the description at the fixed clock, no thumbnail on the null device";
}

}  // namespace
