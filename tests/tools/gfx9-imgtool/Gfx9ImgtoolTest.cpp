// The image tool, run as a person runs it on files the loader refuses.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "ToolRun.h"

namespace {

// Binary mode keeps the bytes exact; a file that cannot be opened gives an empty string.
std::string ReadFixture(const std::string& name) {
    std::ifstream in(std::string(KESTRION_TEST_DATA_DIR) + "/images/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(gfx9_imgtool, NamesTheReasonALoaderRefusesAFile) {
    const std::filesystem::path folder = std::filesystem::path(KESTRION_TEST_HOME) / "gfx9-imgtool";
    std::filesystem::create_directories(folder);
    const std::string dds = ReadFixture("dxt5_64.dds");
    const std::string png = ReadFixture("quadrants_rgba_64.png");
    // A DDS file starts with 128 bytes of magic and header. More than that must be there for the
    // cases below: cutting one byte then shortens the pixels, while keeping 100 bytes cuts into
    // the header itself.
    ASSERT_GT(dds.size(), 128u);

    const struct {
        const char* name;
        std::string bytes;
        const char* command;
        std::string reason;  // how the line after the result code begins
    } cases[] = {
        {"cut.dds", dds.substr(0, dds.size() - 1), "info", "the pixels end early: "},
        {"header.dds", dds.substr(0, 100), "topng", "the file holds 100 bytes, less than a DDS header"},
        {"cut.png", png.substr(0, png.size() / 2), "topng", "the image library refuses it: "},
        {"note.txt", "not an image, only words", "info",
         "the file is no DDS, PNG, BMP or JPG file and has no TGA header read here"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (folder / c.name).string();
        // The temporary stream closes at the end of this statement, so the whole file is on disk
        // before the tool reads it.
        std::ofstream(path, std::ios::binary) << c.bytes;
        // topng gets a second path for its output, info only the input; the quotes keep the shell
        // from splitting the paths.
        const std::string command = std::string(c.command) + " '" + path + "'" +
                                    (std::string(c.command) == "topng" ? " '" + path + ".png'" : "") + " 2>&1";
        const ToolRunResult run = RunTool("gfx9-imgtool", command);
        EXPECT_EQ(run.exitCode, 1);
        // Only the beginning is compared, as some reasons end in a colon with further detail after
        // it.
        const std::string start = "gfx9-imgtool: " + path + ": D3DXERR_INVALIDDATA: " + c.reason;
        EXPECT_EQ(run.out.substr(0, start.size()), start);
    }
}

}  // namespace
