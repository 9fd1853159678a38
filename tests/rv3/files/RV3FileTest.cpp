/*
 * Tests the reading helpers of RV3File on in-memory buffers: closing, splitting text into lines
 * and loading a RIFF palette. Input is written into an RV3Buffer and rewound, then read back
 * through the file interface. Close is tested against a fake file system that the buffer is given
 * at construction.
 */
#include "rv3/files/RV3File.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "FakeFileSystem.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/files/RV3Buffer.h"

namespace {

// The text goes in without a length prefix, and the final Seek puts the position back on the first
// byte, where reading has to start.
std::unique_ptr<RV3Buffer> MakeTextBuffer(const std::string& text) {
    auto buffer = std::make_unique<RV3Buffer>();
    buffer->Allocate(0, 0);
    buffer->WriteStringRaw(text);
    buffer->Seek(0, 0);
    return buffer;
}

// Reads lines until ReadTextLine answers false; stops after a few more lines
// than the text could hold so a reader that never ends fails the test.
std::vector<std::string> ReadAllLines(RV3File& file, std::size_t limit) {
    // The loop gives up at limit + 1 lines. Callers pass two more than they expect, so surplus
    // lines show up in the comparison.
    std::vector<std::string> lines;
    std::string line;
    while (lines.size() <= limit && file.ReadTextLine(line)) lines.push_back(line);
    return lines;
}

}  // namespace

TEST(RV3File, CloseHandsTheFileBackOnceThenRaises) {
    // Declared before the file so that it is still alive when the file is destroyed.
    FakeFileSystem system("disk");
    RV3Buffer file(&system);
    EXPECT_EQ(file.Close(), 1);
    try {
        file.Close();
        FAIL() << "a second Close must raise";
    } catch (const RV3Exception& e) {
        EXPECT_STREQ(e.what(), "Error closing file. File already closed.");
        EXPECT_STREQ(e.SourceFile(), "RV3File");
    }
}

TEST(RV3File, ReadTextLineEndsLinesAtEachKindOfBreak) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    // Two different break characters in a row form one break, in either order; the same character
    // twice makes two breaks with an empty line between them.
    const Case cases[] = {
        {"ab\r\ncd", {"ab", "cd"}},
        {"ab\n\rcd", {"ab", "cd"}},
        {"ab\r\rcd", {"ab", "", "cd"}},
        {"ab\n\ncd", {"ab", "", "cd"}},
        {"ab\rcd\n", {"ab", "cd"}},
        {"ab\r\n", {"ab"}},
        {"ab\r", {"ab"}},  // a break as the last byte ends the text, not an endless run of empty lines
        {"\n", {""}},
        {"x", {"x"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        auto buffer = MakeTextBuffer(c.text);
        EXPECT_EQ(ReadAllLines(*buffer, c.lines.size() + 2), c.lines) << '"' << c.text << '"';
    }
}

TEST(RV3File, ReadRiffPaletteStoresEntriesAsBlueGreenRedFlags) {
    RV3Buffer file;
    file.WriteStringRaw("RIFF");
    // The size covers what follows it: the form tag (4), the chunk's tag and size (8), two 16-bit
    // fields (4) and three 4-byte entries, 28 bytes in all.
    file.WriteUInt32(4 + 8 + 4 + 3 * 4);
    file.WriteStringRaw("PAL data");
    file.WriteUInt32(4 + 3 * 4);
    file.WriteUInt16(0x300);
    file.WriteInt16(3);
    const uint8_t entries[] = {10, 20, 30, 0, 40, 50, 60, 1, 70, 80, 90, 2};
    file.WriteRaw(sizeof entries, entries);
    file.Seek(0, 0);

    uint8_t colours[12];
    // The filler shows any write beyond the two entries asked for, although the file holds three.
    std::fill(std::begin(colours), std::end(colours), 0xEE);
    EXPECT_EQ(ReadRiffPalette(&file, colours, 2), 1);
    // The first and third byte of an entry change places: 10, 20, 30, 0 becomes 30, 20, 10, 0.
    const uint8_t expected[] = {30, 20, 10, 0, 60, 50, 40, 1, 0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_TRUE(std::equal(std::begin(colours), std::end(colours), std::begin(expected)));
}

TEST(RV3File, ReadRiffPaletteRefusesOtherFiles) {
    uint8_t colours[4] = {};
    EXPECT_EQ(ReadRiffPalette(nullptr, colours, 1), 0);
    for (const char* text : {"RIFX\4\0\0\0PAL data", "RIFF\4\0\0\0WAVEdata", "RIFF\4\0\0\0PAL fmt "}) {
        // The explicit length of 16 is needed because the sizes contain zero bytes, at which a
        // plain conversion would stop. Each text has one wrong tag.
        auto file = MakeTextBuffer(std::string(text, 16));
        EXPECT_EQ(ReadRiffPalette(file.get(), colours, 1), 0) << text;
    }
}
