/*
 * Converts generated Ogg files to wave files and checks the bytes of the copy, or the error and
 * what is left on disk. Each test writes its input into the fixture's folder, runs ConvertOggToWav
 * through Convert, and then reads the result at fixed offsets. Failures come in two forms: a
 * missing input returns false, while invalid, changing, oversized or unplayable streams throw.
 * After a refusal the tests also check that no output file, or no output folder, was left.
 */
#include <gtest/gtest.h>

#include "SoundTestSupport.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/sound/RV3OggToWav.h"

namespace {

// Reads four bytes, lowest first, as RIFF files store them. The top byte is cast before the shift
// so that it stays unsigned. The offset is not checked: the caller must know that at + 3 lies
// inside the bytes.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
uint16_t U16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }
std::string Id(const std::vector<uint8_t>& b, size_t at) { return std::string(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at) + 4); }

}  // namespace

class OggToWavTest : public SoundTest {
protected:
    // Writes a fifth of a second of tone with the given comments and returns the path of the file.
    std::string Ogg(const std::string& name, uint16_t channels, uint32_t rate, const std::vector<std::string>& comments) {
        return Write(name, soundfix::EncodeOgg(channels, rate, soundfix::Tone(channels, rate, 0.2, 440, 0.5), comments));
    }
    // Counts the direct entries of the folder, which also reveals a temporary file left under an
    // unexpected name.
    std::size_t FolderEntries() const {
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder),
                                                      std::filesystem::directory_iterator()));
    }
    bool Convert(const std::string& ogg, const std::string& wav) {
        return ConvertOggToWav(ToWide(ogg), ToWide(wav), &host);
    }
};

TEST_F(OggToWavTest, CopyKeepsTheCommentsAheadOfTheFormat) {
    const std::string wav = Path("copy.wav");
    ASSERT_TRUE(Convert(Ogg("two.ogg", 2, 44100, {"DATE=2024", "ENCODER=kestrion-test"}), wav));
    const std::vector<uint8_t> b = soundfix::ReadBytes(wav);
    ASSERT_GT(b.size(), 100u);
    EXPECT_EQ("RIFF", Id(b, 0));
    EXPECT_EQ(b.size() - 8, U32(b, 4));
    EXPECT_EQ("list", Id(b, 12));
    // The list holds its 4-byte type, the 8-byte header of the note, the note's 4-byte number and
    // the text: 16 + 32 = 48.
    EXPECT_EQ(16u + 32u, U32(b, 16));
    EXPECT_EQ("note", Id(b, 24));
    EXPECT_EQ(4u + 32u, U32(b, 28));
    // Each comment ends in a line feed, 10 and 22 bytes here. The text starts at 36 and ends at
    // 68, which is where "fmt " begins.
    EXPECT_EQ("DATE=2024\nENCODER=kestrion-test\n", std::string(b.begin() + 36, b.begin() + 68));
    EXPECT_EQ("fmt ", Id(b, 68));
    // 44,100 frames of two 16-bit channels are 44,100 * 4 = 176,400 bytes a second; the 4 bytes of
    // a frame are checked next.
    EXPECT_EQ(176400u, U32(b, 68 + 16));
    EXPECT_EQ(4, U16(b, 68 + 20));
    EXPECT_EQ("data", Id(b, 68 + 24));
    // The samples start 32 bytes after "fmt ": its 8-byte header, 16 bytes of format and the
    // 8-byte header of "data". That is byte 100, the same offset as in the size check below.
    EXPECT_EQ(b.size() - 68 - 32, U32(b, 68 + 28));
    // The wave reader reads the copy.
    plat::audio::WaveFormat format;
    uint32_t size = 0;
    EXPECT_TRUE(manager->LoadSoundData(wav, format, size, nullptr));
    EXPECT_EQ(b.size() - 100, size);
}

TEST_F(OggToWavTest, OddCommentTextGetsAPadThatOnlyTheListCounts) {
    const std::string wav = Path("odd.wav");
    ASSERT_TRUE(Convert(Ogg("even.ogg", 1, 22050, {"DATE=2024"}), wav));  // an older copy, replaced below
    // "DATE=202" and its line feed make 9 bytes. Chunks start on even offsets, so one zero byte
    // follows: the list counts it (26), the note does not (13), and "fmt " moves to 46. Writing to
    // the same path also shows that an existing copy is replaced.
    ASSERT_TRUE(Convert(Ogg("odder.ogg", 1, 22050, {"DATE=202"}), wav));  // 9 bytes
    const std::vector<uint8_t> b = soundfix::ReadBytes(wav);
    EXPECT_EQ(16u + 9u + 1u, U32(b, 16));
    EXPECT_EQ(4u + 9u, U32(b, 28));
    EXPECT_EQ(0, b[36 + 9]);
    EXPECT_EQ("fmt ", Id(b, 46));
    EXPECT_EQ(1, U16(b, 46 + 10));
    EXPECT_EQ(22050u, U32(b, 46 + 12));
    EXPECT_EQ(44100u, U32(b, 46 + 16));
    EXPECT_EQ(2, U16(b, 46 + 20));
}

// Two complete streams are joined into one file. The first is always stereo at 44,100 Hz, and the
// second differs in just one property, so each case can raise only its own message.
TEST_F(OggToWavTest, ChainedFilesThatChangeTheirStreamFailAndLeaveNoFile) {
    const auto tone = [](uint16_t channels, uint32_t rate, int serial) {
        return soundfix::EncodeOgg(channels, rate, soundfix::Tone(channels, rate, 0.2, 440, 0.5), {"DATE=2024"}, serial);
    };
    struct Case {
        const char* name;
        uint16_t    channels;
        uint32_t    rate;
        const char* message;
    };
    const Case cases[] = {{"rate.ogg", 2, 22050, "Variable sample rate found in ogg file '"},
                          {"channels.ogg", 1, 44100, "Variable channel count found in ogg file '"}};
    for (const Case& c : cases) {
        std::vector<uint8_t> chained = tone(2, 44100, 1);
        const std::vector<uint8_t> second = tone(c.channels, c.rate, 2);
        chained.insert(chained.end(), second.begin(), second.end());
        const std::string ogg = Write(c.name, chained);
        const std::string wav = Path(std::string(c.name) + ".wav");
        try {
            Convert(ogg, wav);
            ADD_FAILURE() << c.name << " converted";
        } catch (const RV3Exception& error) {
            EXPECT_EQ(std::string(c.message) + ogg + "'.", error.NarrowMessage());
        }
        // The change is met only in the second stream, after a valid first one, so a copy begun by
        // then must be gone too.
        EXPECT_FALSE(std::filesystem::exists(wav));
        EXPECT_EQ(1u, FolderEntries()) << "the Ogg file only";
        // The next case counts the folder's entries again and expects to find only its own file.
        std::filesystem::remove(ogg);
    }
}

// Small files that declare more sound than a copy may take, or a shape the
// sound layer cannot play, are refused before the copy or its folder exists.
TEST_F(OggToWavTest, BombsAndUnplayableStreamsAreRefusedBeforeAnythingIsWritten) {
    // Two seconds fill several pages: a stream's length is its last page's position less its first's.
    const auto tone = [](uint16_t channels, uint32_t rate, int serial = 1) {
        return soundfix::EncodeOgg(channels, rate, soundfix::Tone(channels, rate, 2.0, 440, 0.5), {"DATE=2024"}, serial);
    };
    // 12,600 seconds at 44,100 Hz are 555,660,000 frames, and at 4 bytes each 2,222,640,000 bytes
    // of samples.
    const int64_t threeHalfHours = int64_t{44100} * 3600 * 7 / 2;  // 2.2 GB of stereo samples
    // Each half declares 160,000,000 bytes, which is under the limit; only their sum of
    // 320,000,000 is over it. The streams have to be added up before the check.
    std::vector<uint8_t> chained = soundfix::DeclareOggLength(tone(2, 44100, 1), 40'000'000);
    const std::vector<uint8_t> second = soundfix::DeclareOggLength(tone(2, 44100, 2), 40'000'000);
    chained.insert(chained.end(), second.begin(), second.end());
    const std::vector<uint8_t> nine = tone(9, 22050);
    // Stops here if the encoder gave nothing for nine channels; the case would otherwise test an
    // empty file.
    ASSERT_FALSE(nine.empty());

    struct Case {
        const char*          name;
        std::vector<uint8_t> bytes;
        std::string          message;  // after "'<ogg path>'"
    };
    const std::string tooLong = " bytes, more than the 268435456 bytes (256 MiB) a wave copy may take.";
    // The 78 bytes are what comes before the samples: 36 up to the text, 10 of "DATE=2024" with
    // its line feed, and 32 for the format and the data header. The message counts the whole file,
    // not just the sound.
    const Case cases[] = {
        {"hours.ogg", soundfix::DeclareOggLength(tone(2, 44100), threeHalfHours),
         " would take " + std::to_string(78 + threeHalfHours * 4) + tooLong},
        {"chained.ogg", chained, " would take " + std::to_string(78 + int64_t{80'000'000} * 4) + tooLong},
        {"nine.ogg", nine,
         " has 9 channels at 22050 samples a second: the sound layer plays 1 to 8 channels at up to 192000 samples a "
         "second."},
        {"fast.ogg", soundfix::DeclareOggRate(tone(1, 22050), 400000),
         " has 1 channels at 400000 samples a second: the sound layer plays 1 to 8 channels at up to 192000 samples "
         "a second."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string ogg = Write(c.name, c.bytes);
        // The folder "cache" does not exist yet. A refusal that came after the folder was made
        // would be caught by the check at the end of the loop.
        const std::string wav = Path("cache/" + std::string(c.name) + ".wav");
        try {
            Convert(ogg, wav);
            ADD_FAILURE() << "converted into " << std::filesystem::file_size(wav) << " bytes";
        } catch (const RV3Exception& error) {
            // Size errors speak of the wave copy and shape errors of the Ogg file itself; the
            // start of the expected text tells which prefix belongs to it.
            const std::string prefix = c.message.starts_with(" would") ? "The wave copy of ogg file '" : "Ogg file '";
            EXPECT_EQ(prefix + ogg + "'" + c.message, error.NarrowMessage());
        }
        EXPECT_FALSE(std::filesystem::exists(Path("cache")));
    }
}

// An absent input is an ordinary false, while a file that is there but cannot be read as Ogg
// throws. A valid stream without any comment throws as well, and leaves no wave file.
TEST_F(OggToWavTest, MissingOrInvalidFilesAndFilesWithoutComments) {
    EXPECT_FALSE(Convert(Path("absent.ogg"), Path("absent.wav")));
    const std::string junk = Write("junk.ogg", {1, 2, 3, 4, 5});
    try {
        Convert(junk, Path("junk.wav"));
        ADD_FAILURE() << "junk converted";
    } catch (const RV3Exception& error) {
        EXPECT_EQ(junk + " is not a valid ogg file.", error.NarrowMessage());
    }
    const std::string bare = Ogg("bare.ogg", 1, 22050, {});
    EXPECT_THROW(Convert(bare, Path("bare.wav")), RV3Exception);
    EXPECT_FALSE(std::filesystem::exists(Path("bare.wav")));
}
