/*
 * Checks the sound manager on the null device: reading wave files, its clock, unit conversions,
 * sound lookup, caching on a worker thread and playback. The fixture moves a manual clock by hand,
 * and the tests see sound as the samples the device mixed, so they can compare exact values. A
 * playback test caches a sound, creates a handle from the sound's index, plays it, advances time
 * and compares the mix with the ramp it wrote. Tests of the worker wait on the sound or destroy
 * the manager before they look at the outcome.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "SoundTestSupport.h"
#include "platform/DebugOutput.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/files/RV3Buffer.h"
#include "rv3/files/RV3FileReference.h"
#include "rv3/files/RV3FileSystem.h"
#include "rv3/sound/RV3SoundHandle2D.h"
#include "rv3/types/RV3ExpressionVar.h"
#include "rv3/types/RV3ValueKind.h"

using soundfix::FormatBody;
using soundfix::SampleBytes;
using soundfix::WaveBytes;

namespace {

using Bytes = std::vector<uint8_t>;

// Six 16-bit samples make 12 bytes, the size the reader cases expect wherever the data chunk
// counts.
const Bytes kSamples = SampleBytes({1, 2, 3, 4, 5, 6});

// One wave file and what LoadSoundData must report for it. withData says whether the caller passes
// a pointer to receive the samples. The channels and channelMask values are compared when answer
// is true, so in a refused case they have no effect.
struct ReaderCase {
    const char* name;
    Bytes       file;
    bool        withData;
    bool        answer;
    uint32_t    size;
    uint16_t    channels;
    uint32_t    channelMask;
};

}  // namespace

TEST_F(SoundTest, WaveReaderReadsTheFormatsItKnowsAndStepsOverTheRest) {
    // A data chunk ahead of "fmt " does not count: size stays 0, which fails a caller who wants
    // samples but satisfies one who wants the header. Format bodies of 16, 18 and 40 bytes are all
    // accepted, and of these cases the 40-byte one alone brings a channel mask, 0x3.
    const ReaderCase cases[] = {
        {"fmt16", WaveBytes().Chunk("fmt ", FormatBody(1, 2, 44100, 16, 16)).Chunk("data", kSamples).Bytes(), true,
         true, 12, 2, 0},
        {"fmt18", WaveBytes().Chunk("fmt ", FormatBody(1, 1, 22050, 16, 18)).Chunk("data", kSamples).Bytes(), true,
         true, 12, 1, 0},
        {"fmt40", WaveBytes().Chunk("fmt ", FormatBody(0xFFFE, 2, 44100, 16, 40, 0x3)).Chunk("data", kSamples).Bytes(),
         true, true, 12, 2, 0x3},
        {"dataBeforeFmt",
         WaveBytes().Chunk("data", kSamples).Chunk("fmt ", FormatBody(1, 2, 44100, 16)).Bytes(), true, false, 0, 2, 0},
        {"dataBeforeFmtHeaderOnly",
         WaveBytes().Chunk("data", kSamples).Chunk("fmt ", FormatBody(1, 2, 44100, 16)).Bytes(), false, true, 0, 2, 0},
        {"headerOnly", WaveBytes().Chunk("fmt ", FormatBody(1, 2, 44100, 16)).Chunk("data", kSamples).Bytes(), false,
         true, 12, 2, 0},
        // The pad byte after the odd chunk must be stepped over, or "fmt " is never found.
        {"oddChunkFirst",
         WaveBytes().Chunk("junk", {9, 9, 9}).Chunk("fmt ", FormatBody(1, 2, 44100, 16)).Chunk("data", kSamples).Bytes(),
         true, true, 12, 2, 0},
        // A size past the end of the file reads what is there, never more.
        {"dataBeyondFile",
         WaveBytes().Chunk("fmt ", FormatBody(1, 2, 44100, 16)).Chunk("data", kSamples, 1 << 30).Bytes(), true, true,
         12, 2, 0},
        {"noRiff", Bytes{'J', 'U', 'N', 'K', 4, 0, 0, 0, 1, 2, 3, 4}, true, false, 0, 0, 0},
    };
    for (const ReaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Write(std::string(c.name) + ".wav", c.file);
        plat::audio::WaveFormat format;
        // Starts at a value that no case expects, so a refused file passes only if the reader sets
        // the size to 0.
        uint32_t size = 99;
        std::unique_ptr<uint8_t[]> data;
        EXPECT_EQ(c.answer, manager->LoadSoundData(path, format, size, c.withData ? &data : nullptr));
        EXPECT_EQ(c.size, size);
        if (!c.answer) continue;
        // Plain PCM files, tag 1, come back in the extensible form too, with the valid bits filled
        // in and a mask of 0 where the file gives none.
        EXPECT_EQ(plat::audio::WAVE_FORMAT_EXTENSIBLE, format.formatTag);
        EXPECT_EQ(c.channels, format.channels);
        EXPECT_EQ(16, format.validBitsPerSample);
        EXPECT_EQ(c.channelMask, format.channelMask);
        // headerOnly reports 12 bytes and still leaves data null, because it passed no pointer to
        // fill.
        EXPECT_EQ(c.withData && c.size > 0, data != nullptr);
        if (data) {
            EXPECT_EQ(0, std::memcmp(data.get(), kSamples.data(), c.size));
        }
    }
}

// A wave file in an unsupported format throws, whereas one without a RIFF header just returns
// false. A 20-byte format body is none of the lengths 16, 18 and 40 that are read, and tag 3 is
// floating point. The message carries the path, so the failing file can be told from its text.
TEST_F(SoundTest, WaveReaderRefusesFormatsItCannotPlayByName) {
    const std::pair<const char*, Bytes> cases[] = {
        {"fmt20.wav", WaveBytes().Chunk("fmt ", FormatBody(1, 2, 44100, 16, 20)).Chunk("data", kSamples).Bytes()},
        {"float.wav", WaveBytes().Chunk("fmt ", FormatBody(3, 2, 44100, 32, 16)).Chunk("data", kSamples).Bytes()},
    };
    for (const auto& [name, bytes] : cases) {
        const std::string path = Write(name, bytes);
        plat::audio::WaveFormat format;
        uint32_t size = 0;
        try {
            // No sample pointer is passed, so the refusal has to come from the header alone.
            manager->LoadSoundData(path, format, size, nullptr);
            ADD_FAILURE() << name << " was read";
        } catch (const RV3Exception& error) {
            EXPECT_EQ("Unrecognized Wave Format: " + path, error.NarrowMessage());
        }
    }
    plat::audio::WaveFormat format;
    uint32_t size = 0;
    try {
        // A missing file also throws, with a message that sets it apart from an unknown format.
        manager->LoadSoundData(Path("missing.wav"), format, size, nullptr);
        ADD_FAILURE() << "a missing file was read";
    } catch (const RV3Exception& error) {
        EXPECT_EQ("Sound File Not Found: " + Path("missing.wav"), error.NarrowMessage());
    }
}

// The file is written under the cache folder of the common data folder, but LoadSoundData gets the
// bare relative path, so success shows that the reader adds the cache folder itself.
TEST_F(SoundTest, WaveReaderFallsBackToTheCacheFolder) {
    const std::string relative = "sounds/only-cached.wav";
    const std::string cached = ToUTF8(host.files.GetCommonDataFolder()) + "/cache/" + relative;
    std::filesystem::create_directories(std::filesystem::path(cached).parent_path());
    soundfix::WriteBytes(cached, soundfix::PcmWave(1, 22050, {7, 8}));
    plat::audio::WaveFormat format;
    uint32_t size = 0;
    std::unique_ptr<uint8_t[]> data;
    EXPECT_TRUE(manager->LoadSoundData(relative, format, size, &data));
    // Two mono 16-bit samples are 4 bytes.
    EXPECT_EQ(4u, size);
    EXPECT_EQ(22050u, format.samplesPerSec);
    // The cache folder is not derived from the scratch folder that SetUp empties, so the file is
    // deleted here rather than left for the next run. The checks above are EXPECTs, which let a
    // failing test still reach this line.
    std::filesystem::remove(cached);
}

// The manager takes its time base in Init as the clock less 32,000 ms, so its own time starts at
// 32,000: SetUp puts the clock at 100,000, which gives a base of 68,000.
TEST_F(SoundTest, ClockStartsAt32SecondsAndRunsThroughTheCounterWrap) {
    EXPECT_EQ(68000u, manager->GetTimeBase());
    EXPECT_EQ(32000u, manager->GetCurrentTime());
    // The base is fixed in Init, so the clock must be moved before a new manager is initialized;
    // the old one would keep 68,000.
    manager.reset();
    clock.SetMsec(4294932000u);
    manager = std::make_unique<RV3SoundManager>();
    manager->Init(&host);
    EXPECT_EQ(4294900000u, manager->GetTimeBase());
    clock.SetMsec(500);
    manager->Think(16);
    // The clock has wrapped past 2^32 to 500, but the unsigned difference still holds: 4294967296
    // - 4294900000 is 67,296, and 500 more makes 67,796.
    EXPECT_EQ(67796u, manager->GetCurrentTime());
}

// Ten volume units halve the gain: -10 is 0.5, and 1/256, eight halvings, is -80. Volume stops at
// -80, so a gain of 0 gives that floor and not minus infinity.
TEST(SoundConversionTest, VolumesGainsAndSpeakerNamesConvert) {
    EXPECT_FLOAT_EQ(0.5f, VolumeToGain(-10));
    EXPECT_FLOAT_EQ(1.0f, VolumeToGain(0));
    EXPECT_FLOAT_EQ(-80.0f, GainToVolume(1.0f / 256.0f));
    EXPECT_FLOAT_EQ(-80.0f, GainToVolume(0));
    EXPECT_FLOAT_EQ(-10.0f, GainToVolume(0.5f));
    // Names match whatever their case, and an unknown or empty name gives 0. The parser knows the
    // spelling "surrondright", so the form with the extra u counts as unknown. "5" is 55, which is
    // the 63 of "5.1" without bit 8.
    const std::pair<const char*, uint32_t> names[] = {
        {"LEFT", 1}, {"Mono", 4}, {"surrondright", 32}, {"surroundright", 0}, {"5", 55}, {"stereo", 3}, {"7.1", 255},
        {"backleft", 16}, {"", 0}};
    for (const auto& [name, mask] : names) EXPECT_EQ(mask, ParseSpeakerMask(name)) << name;
    // A mask that matches no named layout, such as 7, becomes an empty string; it is not spelled
    // out speaker by speaker.
    EXPECT_EQ("", SpeakerMaskToString(7));
    EXPECT_EQ("stereo", SpeakerMaskToString(3));
    EXPECT_EQ("sr", SpeakerMaskToString(32));
    EXPECT_EQ("5.1", SpeakerMaskToString(63));
}

// 10,584,000 bytes at 176,400 bytes a second last 60 s. Multiplying the byte count by 1,000 before
// dividing would pass 2^32, so the sum must not be done that way in 32 bits.
TEST_F(SoundTest, DurationOfTenMillionBytesDoesNotWrap) {
    const std::vector<uint8_t> samples(10584000, 0);
    const std::string path =
        Write("minute.wav", WaveBytes().Chunk("fmt ", FormatBody(1, 2, 44100, 16)).Chunk("data", samples).Bytes());
    EXPECT_EQ(60000u, manager->GetSoundDuration(path, false));
    // Only the header was read.
    EXPECT_EQ(nullptr, manager->GetSound(path, false, false)->GetData());

    // The expression form of the same question: a variable named "duration" whose member is the
    // path of the sound.
    RV3ExpressionVar variable(-1, "duration");
    variable.SetMember(std::make_unique<RV3ExpressionVar>(-1, path));
    float value = 0;
    EXPECT_TRUE(manager->ResolveVariable(&variable, &value, RV3ValueFloat, false));
    EXPECT_FLOAT_EQ(60000.0f, value);
    // An unknown ending still resolves, but to 0. value held 60,000 before the call, so the 0 must
    // have been written by it.
    RV3ExpressionVar misspelt(-1, "durationl10n");
    misspelt.SetMember(std::make_unique<RV3ExpressionVar>(-1, path));
    EXPECT_TRUE(manager->ResolveVariable(&misspelt, &value, RV3ValueFloat, false));
    EXPECT_FLOAT_EQ(0.0f, value);
    // With the last argument true the manager declines the same variable that it resolved above.
    EXPECT_FALSE(manager->ResolveVariable(&variable, &value, RV3ValueFloat, true));
}

// The full path identifies a sound, so equal file names in different folders get separate entries,
// numbered in the order they were first asked for. Asking again for a known path returns the
// existing entry and leaves the count at 2.
TEST_F(SoundTest, SoundsOfOneFileNameInTwoFoldersAreTwoSounds) {
    std::filesystem::create_directories(Path("a"));
    std::filesystem::create_directories(Path("b"));
    const std::string first = Write("a/hit.wav", soundfix::PcmWave(1, 22050, {1}));
    const std::string second = Write("b/hit.wav", soundfix::PcmWave(1, 22050, {2}));
    RV3Sound* a = manager->GetSound(first, false, false);
    RV3Sound* b = manager->GetSound(second, false, false);
    EXPECT_NE(a, b);
    EXPECT_EQ(0, a->GetIndex());
    EXPECT_EQ(1, b->GetIndex());
    EXPECT_EQ(b, manager->GetSound(second, false, false));
    EXPECT_EQ(2, manager->GetSoundCount());
    // The file-name view answers the first sound of the name.
    EXPECT_EQ(0, manager->GetSoundIndex(second, false));
    EXPECT_EQ(b, manager->GetSoundByIndex(1, false));
    // An index one past the end gives null.
    EXPECT_EQ(nullptr, manager->GetSoundByIndex(2, false));
}

// The loading runs on a worker while the playing is done here. The handle is created after the
// wait, when the state is known to be Cached and the samples are in place.
TEST_F(SoundTest, WorkerCachesASoundTheMainThreadThenPlays) {
    const std::string path = Write("tone.wav", soundfix::PcmWave(2, 44100, StereoRamp(4410)));
    RV3Sound* sound = manager->GetSound(path, true, false);
    manager->CacheSoundAsync(sound);
    sound->WaitWhileCaching();
    ASSERT_EQ(Cached, sound->GetCacheState());
    ASSERT_NE(nullptr, sound->GetData());
    Frame(16);  // joins the finished worker
    RV3SoundHandle2D* handle = manager->CreateHandle2D(sound->GetIndex(), nullptr, nullptr, 0, L"");
    ASSERT_NE(nullptr, handle);
    // Drops what the device mixed before the sound started, so that the first recorded sample is
    // the first of the ramp.
    Null()->ClearMixed();
    EXPECT_TRUE(handle->Play());
    Frame(50);
    const std::vector<int16_t> mixed = Mixed();
    const std::vector<int16_t> ramp = StereoRamp(4410);
    ASSERT_GE(mixed.size(), 200u);
    EXPECT_TRUE(std::equal(mixed.begin(), mixed.begin() + 200, ramp.begin()));
}

// A null device told to keep no recording plays on as before (a sound of a tenth of a second ends
// after it) and holds none of it, so that a long headless run does not keep every sample; told to
// keep it again, it records from then on.
TEST_F(SoundTest, ANullDeviceKeepingNoRecordingStillPlaysItsSoundsToTheirEnd) {
    const std::string path = Write("tone.wav", soundfix::PcmWave(2, 44100, StereoRamp(4410)));
    RV3Sound* sound = manager->GetSound(path, true, false);
    ASSERT_TRUE(sound && sound->Cache());
    RV3SoundHandle2D* handle = manager->CreateHandle2D(sound->GetIndex(), nullptr, nullptr, 0, L"");
    ASSERT_NE(nullptr, handle);
    Null()->SetRecording(false);
    EXPECT_TRUE(handle->Play());
    uint32_t status = 0;
    ASSERT_TRUE(handle->GetBuffer() && handle->GetBuffer()->GetStatus(status));
    EXPECT_NE(status & plat::audio::DSBSTATUS_PLAYING, 0u);
    // Ten frames of 20 ms are 200 ms, twice the length of the sound, so it must have stopped by
    // then even though nothing is recorded.
    for (int frame = 0; frame < 10; ++frame) Frame(20);
    ASSERT_TRUE(handle->GetBuffer()->GetStatus(status));
    EXPECT_EQ(status & plat::audio::DSBSTATUS_PLAYING, 0u) << "the tenth of a second did not end";
    EXPECT_TRUE(Mixed().empty());
    Null()->SetRecording(true);
    RV3SoundHandle2D* again = manager->CreateHandle2D(sound->GetIndex(), nullptr, nullptr, 0, L"");
    ASSERT_NE(nullptr, again);
    EXPECT_TRUE(again->Play());
    Frame(50);
    const std::vector<int16_t> mixed = Mixed();
    const std::vector<int16_t> ramp = StereoRamp(4410);
    ASSERT_GE(mixed.size(), 200u);
    EXPECT_TRUE(std::equal(mixed.begin(), mixed.begin() + 200, ramp.begin()));

    // A span nothing asked the device about, longer than the second it mixes at a time, plays on
    // across its seconds as one mix would: the looping ramp repeats sample for sample.
    Null()->ClearMixed();
    RV3SoundHandle2D* looping = manager->CreateHandle2D(sound->GetIndex(), nullptr, nullptr, 0, L"");
    ASSERT_NE(nullptr, looping);
    EXPECT_TRUE(looping->PlayLooping());
    // The clock moves without a Think, so the whole 2.5 s is mixed in one go when Mixed asks for
    // it.
    clock.Advance(2500);
    const std::vector<int16_t> spanned = Mixed();
    ASSERT_EQ(spanned.size(), 2u * 44100 * 25 / 10);
    // These are the frames on both sides of the first second's end, the start of the third second
    // and the last frame of all. The loop is 4,410 frames, so frame 44,099 maps to ramp frame
    // 4,409 and frame 44,100 to 0. The sound played before still had 50 ms to run when the loop
    // began, which ends long before the first frame checked.
    for (const std::size_t frame : {std::size_t{44099}, std::size_t{44100}, std::size_t{88200}, std::size_t{110249}})
        EXPECT_EQ(spanned[2 * frame], ramp[2 * (frame % 4410)]) << frame;
}

// Ten seconds of stereo make the load long enough that the worker is likely still busy when the
// manager goes away.
TEST_F(SoundTest, ManagerDestroyedRightAfterAsyncCachingJoinsTheWorker) {
    const std::string path = Write("big.wav", soundfix::PcmWave(2, 44100, StereoRamp(441000)));
    RV3Sound* sound = manager->GetSound(path, true, false);
    manager->CacheSoundAsync(sound);
    manager.reset();  // under ASan a worker left running would touch freed memory
    SUCCEED();
}

// The exception for a missing file must not leave the worker thread, where it would end the
// process. It becomes one debug line, and the state returns to NotCached so that WaitWhileCaching
// can finish.
TEST_F(SoundTest, MissingFileOnAWorkerLeavesTheSoundNotCachedWithOneDebugLine) {
    plat::CaptureDebugOutput(true);
    plat::ClearCapturedDebugOutput();
    RV3Sound* sound = manager->GetSound(Path("absent.wav"), true, false);
    manager->CacheSoundAsync(sound);
    sound->WaitWhileCaching();
    EXPECT_EQ(NotCached, sound->GetCacheState());
    // Destroying the manager joins the worker, so its line is complete before the lines are read.
    manager.reset();
    const std::vector<std::string> lines = plat::CapturedDebugOutput();
    // Capturing is global, so it is switched off before the ASSERT, which could leave the test
    // early.
    plat::CaptureDebugOutput(false);
    ASSERT_EQ(1u, lines.size());
    EXPECT_NE(std::string::npos, lines[0].find("Sound File Not Found"));
}

// TryBeginCaching claims the sound and moves it to Caching. Until the claim is completed by
// CacheClaimed, any other attempt to load or flush it throws and leaves the state alone.
TEST_F(SoundTest, ASoundBeingCachedRefusesASecondCaching) {
    const std::string path = Write("once.wav", soundfix::PcmWave(1, 22050, {1, 2}));
    RV3Sound* sound = manager->GetSound(path, true, false);
    ASSERT_TRUE(sound->TryBeginCaching());  // as a worker that has just taken it
    EXPECT_THROW(sound->Cache(), RV3Exception);
    EXPECT_THROW(sound->Flush(), RV3Exception);
    EXPECT_THROW(manager->CacheSoundAsync(sound), RV3Exception);
    EXPECT_EQ(Caching, sound->GetCacheState());
    EXPECT_TRUE(sound->CacheClaimed());
    // Once cached, a further Cache succeeds at once instead of throwing.
    EXPECT_TRUE(sound->Cache());
    EXPECT_NO_THROW(manager->CacheSoundAsync(sound));  // cached: nothing to do
}

namespace {

// Operations that a file on disk turns into system calls, counted over every file opened.
struct FileOperations {
    int count = 0;
};

// Adds one to a shared count for each call and then passes it to RV3Buffer. The counter is held by
// reference, so it must outlive every buffer opened.
class CountingBuffer : public RV3Buffer {
public:
    CountingBuffer(RV3FileSystem* owner, FileOperations& operations) : RV3Buffer(owner), m_operations(operations) {}
    bool Seek(int origin, int32_t offset) override { return ++m_operations.count, RV3Buffer::Seek(origin, offset); }
    int GetSize() override { return ++m_operations.count, RV3Buffer::GetSize(); }
    int Tell() override { return ++m_operations.count, RV3Buffer::Tell(); }
    uint32_t ReadRaw(uint32_t count, void* destination) override {
        ++m_operations.count;
        return RV3Buffer::ReadRaw(count, destination);
    }

private:
    FileOperations& m_operations;
};

// One file, "counted.wav", whose every open counts its operations.
class CountingFileSystem : public RV3FileSystem {
public:
    CountingFileSystem(std::vector<uint8_t> bytes, FileOperations& operations)
        : m_bytes(std::move(bytes)), m_operations(operations) {}
    using RV3FileSystem::Exists;
    int List(const std::wstring&, const std::wstring&, bool, FileNameInserterBase&) override { return 1; }
    std::unique_ptr<RV3File> Open(const RV3FileReference& reference, int) override {
        // Any other path yields null, so this system answers for its single file and nothing else.
        if (reference.path != L"counted.wav") return nullptr;
        auto file = std::make_unique<CountingBuffer>(this, m_operations);
        // Every open gets a fresh copy of the bytes with its own position, while the counter is
        // shared between them.
        file->Allocate(static_cast<int>(m_bytes.size()), 0);
        std::memcpy(file->GetBuffer(), m_bytes.data(), m_bytes.size());
        return file;
    }
    void OpenStream(RV3IStream&, const RV3FileReference&) override {}
    int CloseFile(RV3File* file) override { return file ? 1 : 2; }
    bool Exists(const std::wstring& path) override { return path == L"counted.wav"; }

private:
    std::vector<uint8_t> m_bytes;
    FileOperations&      m_operations;
};

}  // namespace

// Chunks a reader steps over cost it the read of their header and nothing
// more: asking the file its length and position again at every chunk made a
// file of a million empty chunks take 16 system calls each.
TEST_F(SoundTest, WaveReaderWalksManyEmptyChunksWithOneFileOperationEach) {
    constexpr int kChunks = 5000;
    WaveBytes wave;
    wave.Chunk("fmt ", FormatBody(1, 2, 44100, 16));
    for (int i = 0; i < kChunks; ++i) wave.Chunk("junk", {});
    wave.Chunk("data", kSamples);
    FileOperations operations;
    host.files.Mount(std::make_unique<CountingFileSystem>(wave.Bytes(), operations), 0);

    plat::audio::WaveFormat format;
    uint32_t size = 0;
    std::unique_ptr<uint8_t[]> data;
    ASSERT_TRUE(manager->LoadSoundData("counted.wav", format, size, &data));
    EXPECT_EQ(size, kSamples.size());
    EXPECT_EQ(format.channels, 2);
    // One operation for each of the 5,000 empty chunks leaves 20 for opening the file and reading
    // the RIFF header, the format and the samples. A second operation per chunk would bring the
    // count to about 10,000 and fail.
    EXPECT_LE(operations.count, kChunks + 20);
}
