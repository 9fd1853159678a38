/*
 * Checks sounds that are fed to the device in chunks, either from a file or from a queue of cached
 * sounds mixed together. The file tests play a handle through the manager, step the clock in
 * frames and compare the whole mix with the ramp in the file, so a gap, a repeat or a late refill
 * shows as a wrong sample. The queue tests call MixChunk directly with a start time in
 * milliseconds and look into the chunk it fills, without a device.
 */
#include <gtest/gtest.h>

#include "SoundTestSupport.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/sound/RV3SoundHandle2D.h"
#include "rv3/sound/RV3SoundStreamFileHandler.h"
#include "rv3/sound/RV3SoundStreamQueuedMemHandler.h"

namespace {

constexpr uint32_t kHalfSecond = 88200;  // bytes of 44,100 Hz 16-bit stereo
// The exact figure is 88.2, so a count over a longer time adds the lost 2 samples for each 10 ms:
// 1,500 ms is 1500 * 88 + 150 * 2 = 132,300.
constexpr size_t kSamplesPerMs = 88;     // stereo samples per ms (at whole tens of ms: 882 per 10 ms)

std::vector<int16_t> Constant(size_t frames, int16_t value) { return std::vector<int16_t>(frames * 2, value); }

}  // namespace

class SoundStreamTest : public SoundTest {
protected:
    RV3SoundHandle2D* Stream(const std::string& path, uint32_t chunk) {
        return manager->CreateStreamHandle2D(std::make_unique<RV3SoundStreamFileHandler>(path, chunk), nullptr, nullptr,
                                             0, L"");
    }
    // Runs frames of ms each until totalMs have passed.
    void Run(uint32_t totalMs, uint32_t ms) {
        // ms must be above zero, and a total that is not a multiple of it is overshot: 25 in steps
        // of 10 runs 30.
        for (uint32_t t = 0; t < totalMs; t += ms) Frame(ms);
    }
    RV3Sound* Cached(const std::string& name, const std::vector<int16_t>& samples) {
        RV3Sound* sound = manager->GetSound(Write(name, soundfix::PcmWave(2, 44100, samples)), true, false);
        // An EXPECT, because an ASSERT returns without a value and does not compile in a function
        // that returns one.
        EXPECT_TRUE(sound->Cache());
        return sound;
    }
    plat::audio::WaveFormat StereoFormat() {
        RV3Sound* sound = manager->GetSound(Write("format.wav", soundfix::PcmWave(2, 44100, {0, 0})), false, false);
        EXPECT_TRUE(sound->Cache());
        return sound->GetFormat();
    }
};

TEST_F(SoundStreamTest, FileStreamPlaysItsSamplesThenSilenceAndStops) {
    // The file has 132,300 bytes: the first chunk takes 88,200, and the second gets the remaining
    // 44,100 and must be filled up with silence.
    const std::vector<int16_t> ramp = StereoRamp(33075);  // 0.75 s: ends inside the second chunk
    RV3SoundHandle2D* handle = Stream(Write("ramp.wav", soundfix::PcmWave(2, 44100, ramp)), kHalfSecond);
    ASSERT_NE(nullptr, handle);
    ASSERT_TRUE(handle->Play());
    // Gives up the test's own reference, so that the manager may drop the handle once the stream
    // has ended; the empty handle list at the end depends on it.
    --handle->refCount;
    Run(2500, 10);
    const std::vector<int16_t> mixed = Mixed();
    ASSERT_GE(mixed.size(), 2 * 44100u);
    EXPECT_TRUE(std::equal(ramp.begin(), ramp.end(), mixed.begin()));
    EXPECT_TRUE(std::all_of(mixed.begin() + static_cast<long>(ramp.size()), mixed.end(), [](int16_t s) { return s == 0; }));
    EXPECT_TRUE(manager->GetHandles().empty());
}

TEST_F(SoundStreamTest, LoopingFileStreamWrapsWithoutAGap) {
    // The file is 52,920 bytes, shorter than a chunk of 88,200, so one refill has to wrap inside
    // the chunk and start the file again. The 1.5 s played are exactly five passes.
    const std::vector<int16_t> ramp = StereoRamp(13230);  // 0.3 s
    RV3SoundHandle2D* handle = Stream(Write("loop.wav", soundfix::PcmWave(2, 44100, ramp)), kHalfSecond);
    ASSERT_TRUE(handle->PlayLooping());
    Run(1500, 10);
    const std::vector<int16_t> mixed = Mixed();
    ASSERT_EQ(1500 * kSamplesPerMs + 1500 / 10 * 2, mixed.size());
    for (size_t i = 0; i < mixed.size(); ++i)
        ASSERT_EQ(ramp[i % ramp.size()], mixed[i]) << "sample " << i;
}

// A loop over no samples has nothing to go back to, so the refill must end with silence instead of
// reading the file's start over and over.
TEST_F(SoundStreamTest, EmptyLoopingFilePlaysSilence) {
    RV3SoundHandle2D* handle = Stream(Write("empty.wav", soundfix::PcmWave(2, 44100, {})), kHalfSecond);
    ASSERT_NE(nullptr, handle);
    ASSERT_TRUE(handle->PlayLooping());
    Run(1200, 20);
    const std::vector<int16_t> mixed = Mixed();
    EXPECT_FALSE(mixed.empty());
    EXPECT_TRUE(std::all_of(mixed.begin(), mixed.end(), [](int16_t s) { return s == 0; }));
}

TEST_F(SoundStreamTest, OneLongFrameReplaysNoStaleAudio) {
    // The ramp outlasts the 1.5 s played, so silence is nowhere expected. The buffer holds two
    // chunks, 44,100 frames; audio left from one turn earlier would differ by 14,100 on the left
    // channel and be noticed.
    const std::vector<int16_t> ramp = StereoRamp(88200);  // 2 s
    RV3SoundHandle2D* handle = Stream(Write("long.wav", soundfix::PcmWave(2, 44100, ramp)), kHalfSecond);
    ASSERT_TRUE(handle->Play());
    Run(200, 50);
    Frame(300);  // the write cursor passes the refill mark by more than half a chunk
    Run(1000, 50);
    const std::vector<int16_t> mixed = Mixed();
    ASSERT_EQ(1500 * kSamplesPerMs + 1500 / 10 * 2, mixed.size());
    for (size_t i = 0; i < mixed.size(); ++i) ASSERT_EQ(ramp[i], mixed[i]) << "sample " << i;
}

// A chunk is cut down to whole sample blocks, since a part of a block would shift the channels.
// Stereo blocks are 4 bytes, so 88,201 becomes 88,200, while mono blocks of 2 leave 176,400 as it
// is. The buffer is two chunks.
TEST_F(SoundStreamTest, StreamsRoundTheirChunksToWholeBlocksAndRefuseMissingFiles) {
    const std::string mono = Write("mono.wav", soundfix::PcmWave(1, 44100, {1, 2}));
    EXPECT_EQ(176400u, RV3SoundStreamFileHandler(mono, 176400).GetChunkSize());
    const std::string stereo = Write("stereo.wav", soundfix::PcmWave(2, 44100, {1, 2}));
    RV3SoundStreamFileHandler odd(stereo, 88201);
    EXPECT_EQ(88200u, odd.GetChunkSize());
    EXPECT_EQ(176400u, odd.GetBufferSize());
    try {
        RV3SoundStreamFileHandler missing(Path("nothing.wav"), 88200);
        ADD_FAILURE() << "a missing file opened";
    } catch (const RV3Exception& error) {
        EXPECT_EQ("Error opening streaming sound file: " + Path("nothing.wav"), error.NarrowMessage());
    }
    plat::audio::WaveFormat eight = StereoFormat();
    // Only the sample width is changed, so the refusal is due to the 8 bits.
    eight.bitsPerSample = 8;
    EXPECT_THROW(RV3SoundStreamQueuedMemHandler(eight, 88200), RV3Exception);
}

TEST_F(SoundStreamTest, QueuedSoundsAreSummedOnlyWhereTheyOverlapAndSaturate) {
    RV3SoundStreamQueuedMemHandler queue(StereoFormat(), kHalfSecond);
    RV3Sound* loud = Cached("loud.wav", Constant(8820, 20000));   // 200 ms
    RV3Sound* other = Cached("other.wav", Constant(8820, 15000));  // 200 ms
    // Queued out of order on purpose: the name reported below is that of the earliest start, 1100,
    // and not of the first sound queued.
    ASSERT_TRUE(queue.Enqueue(1200, other));
    ASSERT_TRUE(queue.Enqueue(1100, loud));
    std::string name;
    queue.GetName(name);
    EXPECT_EQ("1100, loud.wav", name);
    // Filled with 7 so that the zeros checked below must have been written by MixChunk.
    std::vector<int16_t> chunk(kHalfSecond / 2, 7);
    queue.MixChunk(chunk.data(), kHalfSecond, 1000);
    const size_t ms = 88;  // samples in 1 ms, rounded down; checked at 10 ms boundaries
    // Each 10 ms is 882 samples, so at(25) reads 250 ms into the chunk, time 1250. There loud,
    // from 1100 to 1300, and other, from 1200 to 1400, overlap.
    auto at = [&](size_t tenMs) { return chunk[tenMs * 10 * ms + tenMs * 2]; };
    EXPECT_EQ(0, at(5));
    EXPECT_EQ(20000, at(15));
    EXPECT_EQ(32767, at(25));  // 35,000 saturated
    EXPECT_EQ(15000, at(35));
    EXPECT_EQ(0, at(45));
    // Both sounds end before the chunk does, at 1500, so the queue lets go of them.
    EXPECT_EQ(0u, queue.QueuedCount());
}

TEST_F(SoundStreamTest, QueuedSoundsOfAnotherFormatAreRefusedNamingTheSound) {
    RV3SoundStreamQueuedMemHandler queue(StereoFormat(), kHalfSecond);
    const struct {
        const char* name;
        int         channels;
        int         rate;
        const char* format;
    } cases[] = {
        {"mono.wav", 1, 44100, "44100 Hz, 1 channel, 16 bits"},
        {"slow.wav", 2, 22050, "22050 Hz, 2 channels, 16 bits"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RV3Sound* sound = manager->GetSound(Write(c.name, soundfix::PcmWave(c.channels, c.rate, {1, 2, 3, 4})), true, false);
        try {
            queue.Enqueue(1000, sound);
            ADD_FAILURE() << "queued";
        } catch (const RV3Exception& error) {
            EXPECT_EQ(std::string("The sound '") + c.name + "' (" + c.format +
                          ") cannot be queued on a stream of 44100 Hz, 2 channels, 16 bits.",
                      error.NarrowMessage());
        }
    }
    // A refused sound leaves nothing behind, and the queue still takes one of the right format.
    EXPECT_EQ(0u, queue.QueuedCount());
    EXPECT_TRUE(queue.Enqueue(1000, Cached("same.wav", Constant(10, 1))));
}

TEST_F(SoundStreamTest, QueuedSoundStartedLateJoinsPartWay) {
    RV3SoundStreamQueuedMemHandler queue(StereoFormat(), kHalfSecond);
    std::vector<int16_t> chunk(kHalfSecond / 2);
    queue.MixChunk(chunk.data(), kHalfSecond, 1000);  // the stream is half a second in
    const std::vector<int16_t> ramp = StereoRamp(13230);  // 300 ms
    RV3Sound* sound = Cached("late.wav", ramp);
    RV3Sound* gone = Cached("gone.wav", StereoRamp(4410));  // 100 ms, over before the chunk
    // Started at 1300 and over at 1400, it must add nothing to the chunk that begins at 1500.
    ASSERT_TRUE(queue.Enqueue(1300, gone));
    // It should have started 100 ms before the next chunk, so its first 4,410 frames are skipped
    // to keep it in time, and the remaining 200 ms open the chunk.
    ASSERT_TRUE(queue.Enqueue(1400, sound));
    queue.MixChunk(chunk.data(), kHalfSecond, 1500);
    const size_t skipped = 4410 * 2;  // 100 ms of stereo samples
    EXPECT_TRUE(std::equal(ramp.begin() + static_cast<long>(skipped), ramp.end(), chunk.begin()));
    EXPECT_TRUE(std::all_of(chunk.begin() + static_cast<long>(ramp.size() - skipped), chunk.end(),
                            [](int16_t s) { return s == 0; }));
}
