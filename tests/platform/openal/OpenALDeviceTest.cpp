// The OpenAL Soft device on its loopback output: buffers are played and
// rendered by hand, pumped between renders, so nothing here depends on a
// sound card or on thread timing.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/audio/openal/OpenALAudio.h"
#include "platform/null/NullWindow.h"

namespace {

using namespace plat::audio;

// Sample rate of the loopback device. The formats, tone periods and block lengths below are
// derived from it.
constexpr uint32_t kRate = OpenALDevice::kLoopbackRate;
constexpr uint32_t kBlockFrames = 441;  // 10 ms

// The block alignment is set before the byte rate, which is computed from it. Stereo gives 4 bytes
// a frame, mono 2.
WaveFormat Pcm16(uint16_t channels) {
    WaveFormat f;
    f.formatTag = WAVE_FORMAT_PCM;
    f.channels = channels;
    f.samplesPerSec = kRate;
    f.bitsPerSample = 16;
    f.blockAlign = static_cast<uint16_t>(channels * 2);
    f.avgBytesPerSec = kRate * f.blockAlign;
    return f;
}

// Copies samples into a buffer through Lock/Unlock at a byte offset.
void Write(Buffer& buffer, uint32_t offset, const std::vector<int16_t>& samples) {
    // A range that runs past the end of the ring comes back in two parts, so the second copy
    // continues where the first stopped. The second part is empty when nothing wraps, and the copy
    // is then skipped. A failed assertion here ends only this helper; the calling test goes on,
    // with the failure recorded.
    void* first = nullptr;
    void* second = nullptr;
    uint32_t firstBytes = 0, secondBytes = 0;
    const auto bytes = static_cast<uint32_t>(samples.size() * 2);
    ASSERT_TRUE(buffer.Lock(offset, bytes, &first, &firstBytes, &second, &secondBytes, 0));
    std::memcpy(first, samples.data(), firstBytes);
    if (secondBytes) std::memcpy(second, reinterpret_cast<const char*>(samples.data()) + firstBytes, secondBytes);
    ASSERT_TRUE(buffer.Unlock(first, firstBytes, second, secondBytes));
}

// A 441 Hz sine (a whole number of periods per 10 ms) of the given peak.
std::vector<int16_t> MonoTone(uint32_t frames, double peak) {
    // The sine starts at phase zero, and a whole second of it holds 441 full periods, so a
    // one-second looping buffer joins end to start without a click.
    std::vector<int16_t> out(frames);
    for (uint32_t i = 0; i < frames; ++i)
        out[i] = static_cast<int16_t>(std::lround(peak * std::sin(2 * M_PI * 441.0 * i / kRate)));
    return out;
}

// Samples are interleaved, so channel 0 starts at the first float and channel 1 at the second, and
// both step by two. The divisor is the number of frames, not of floats. An empty vector gives NaN,
// not zero.
double Rms(const std::vector<float>& stereo, int channel) {
    double sum = 0;
    for (size_t i = channel; i < stereo.size(); i += 2) sum += double{stereo[i]} * stereo[i];
    return std::sqrt(sum / static_cast<double>(stereo.size() / 2));
}

class OpenALLoopbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        device = OpenALDevice::OpenLoopback();
        ASSERT_NE(nullptr, device);
        // The primary buffer is created with 3D control because the tests reach the listener
        // through it. The listener is put at its default parameters at once, so that positions
        // given to sounds are relative to a known place.
        BufferDesc desc;
        desc.flags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D;
        primary = device->CreateSoundBuffer(desc);
        ASSERT_NE(nullptr, primary);
        ASSERT_NE(nullptr, primary->GetListener());
        ASSERT_TRUE(primary->GetListener()->SetAllParameters(ListenerParams{}, DS3D_IMMEDIATE));
    }
    void TearDown() override {
        // The primary buffer goes before the device that created it. Buffers made in a test body
        // are locals and are already destroyed by now.
        primary.reset();
        device.reset();
    }

    // The length is in bytes, not frames. Volume control is added to every buffer, and creation
    // may give null, which callers check before use.
    std::unique_ptr<Buffer> Create(uint32_t flags, uint16_t channels, uint32_t bytes, bool streaming = false) {
        BufferDesc desc;
        desc.flags = flags | DSBCAPS_CTRLVOLUME;
        desc.format = Pcm16(channels);
        desc.bufferBytes = bytes;
        desc.streaming = streaming;
        return device->CreateSoundBuffer(desc);
    }
    // Pumps and renders 10 ms blocks until frames are rendered.
    std::vector<float> RenderPumped(uint32_t frames) {
        // The count is rounded up to whole blocks: 2205 frames make 5 blocks, and 2206 would make
        // 6. Pumping comes before each render so that a streaming buffer is served at least every
        // 10 ms of output.
        std::vector<float> out;
        for (uint32_t done = 0; done < frames; done += kBlockFrames) {
            device->Pump();
            const std::vector<float> block = device->Render(kBlockFrames);
            out.insert(out.end(), block.begin(), block.end());
        }
        return out;
    }
    // The RMS of a 3D mono tone at a position, left and right.
    void Render3D(float x, float y, float z, double& left, double& right) {
        // The tone loops for as long as this function runs. The buffer is destroyed on return, so
        // the next call measures its own sound alone.
        auto buffer = Create(DSBCAPS_CTRL3D, 1, kRate * 2);
        ASSERT_NE(nullptr, buffer);
        Write(*buffer, 0, MonoTone(kRate, 16384));
        ASSERT_TRUE(buffer->Get3D()->SetPosition(x, y, z, DS3D_IMMEDIATE));
        ASSERT_TRUE(buffer->Play(DSBPLAY_LOOPING));
        device->Render(kBlockFrames);  // let the source settle on its gains
        const std::vector<float> out = device->Render(kRate / 2);
        left = Rms(out, 0);
        right = Rms(out, 1);
    }

    std::unique_ptr<OpenALDevice> device;
    std::unique_ptr<Buffer>       primary;
};

// The ramp's value at a global frame: half scale, never repeating within a few rings.
int16_t Ramp(uint32_t frame) { return static_cast<int16_t>(static_cast<int32_t>(frame * 7 % 32768) - 16384); }

// Interleaved stereo with the right side negated, so swapped or merged channels show up as wrong
// values. Frame 0 is -16384 on the left and 16384 on the right. The ramp stays within -16384 to
// 16383, so the negation cannot overflow.
std::vector<int16_t> RampFrames(uint32_t from, uint32_t count) {
    std::vector<int16_t> out;
    for (uint32_t g = from; g < from + count; ++g) {
        out.push_back(Ramp(g));
        out.push_back(static_cast<int16_t>(-Ramp(g)));
    }
    return out;
}

TEST_F(OpenALLoopbackTest, StreamedRampRendersExactlyAcrossRefillsAndLoopWraps) {
    // The ring is 8820 frames or 35280 bytes. The run of six chunks is 26460 frames, and the ramp
    // repeats only after 32768, so a stale or misplaced chunk cannot pass for the right one.
    constexpr uint32_t kChunk = 4410;  // frames; the ring holds two
    auto stream = Create(0, 2, 2 * kChunk * 4, true);
    ASSERT_NE(nullptr, stream);
    Write(*stream, 0, RampFrames(0, 2 * kChunk));
    ASSERT_TRUE(stream->Play(DSBPLAY_LOOPING));

    // Both counters are running totals of frames and never wrap; only offsets derived from them
    // do. The ring starts full, so the first refill is due when 4410 frames have been rendered.
    uint32_t written = 2 * kChunk;
    uint32_t rendered = 0;
    std::vector<float> out;
    while (rendered < 6 * kChunk) {
        // Refill the chunk just played once the play cursor has left it.
        if (rendered >= written - kChunk) {
            // The total is reduced to a ring position and then turned into bytes. The first refill
            // has 8820 % 8820 = 0 and goes to the start; the next has 13230 % 8820 = 4410 and goes
            // to byte 17640.
            Write(*stream, written % (2 * kChunk) * 4, RampFrames(written, kChunk));
            written += kChunk;
        }
        const std::vector<float> block = RenderPumped(kBlockFrames);
        out.insert(out.end(), block.begin(), block.end());
        rendered += kBlockFrames;
        uint32_t play = 0, write = 0;
        ASSERT_TRUE(stream->GetCurrentPosition(play, write));
        // The play cursor is a byte offset that must follow the rendered frames exactly, returning
        // to 0 after 8820 of them.
        ASSERT_EQ(rendered % (2 * kChunk) * 4, play) << "after " << rendered << " frames";
    }
    // Each output sample may differ from its source by at most one 16-bit step, over two full loop
    // wraps and every refill.
    for (uint32_t g = 0; g < rendered; ++g) {
        ASSERT_NEAR(Ramp(g) / 32768.0, out[2 * g], 1.0 / 32768) << "left, frame " << g;
        ASSERT_NEAR(-Ramp(g) / 32768.0, out[2 * g + 1], 1.0 / 32768) << "right, frame " << g;
    }
}

TEST_F(OpenALLoopbackTest, TwoDimensionalMonoAtMinusSixDecibelsPlaysAtHalfAmplitudeOnBothSides) {
    auto sound = Create(0, 1, kRate * 2);
    ASSERT_NE(nullptr, sound);
    Write(*sound, 0, MonoTone(kRate, 16384));
    // Volume is in hundredths of a decibel, so -600 is -6 dB, a factor of about 0.501.
    ASSERT_TRUE(sound->SetVolume(-600));
    ASSERT_TRUE(sound->Play(DSBPLAY_LOOPING));
    device->Render(kBlockFrames);
    const std::vector<float> out = device->Render(kRate / 2);
    // A peak of 16384 is 0.5 of full scale, and a sine's RMS is its peak over the square root of
    // two, here about 0.354.
    const double sourceRms = 0.5 / std::sqrt(2.0);
    for (int channel : {0, 1}) {
        const double db = 20 * std::log10(Rms(out, channel) / sourceRms);
        EXPECT_NEAR(-6.02, db, 0.5) << "channel " << channel;
    }
}

TEST_F(OpenALLoopbackTest, ThreeDimensionalToneHalvesAtTwiceTheDistanceAndPansToItsSide) {
    double near[2], far[2], right[2];
    Render3D(0, 0, 1, near[0], near[1]);
    Render3D(0, 0, 2, far[0], far[1]);
    Render3D(1, 0, 0, right[0], right[1]);
    // The two channels are combined into one level, so the distance check does not depend on how
    // the sound is panned.
    const double nearRms = std::hypot(near[0], near[1]), farRms = std::hypot(far[0], far[1]);
    // Silence must fail here, before the ratio below divides by it.
    ASSERT_GT(nearRms, 0.01);
    EXPECT_NEAR(-6.02, 20 * std::log10(farRms / nearRms), 1.0);
    EXPECT_NEAR(near[0], near[1], near[0] * 0.05) << "a sound ahead is centred";
    // Squares are compared, so a factor of 4 means at least twice the amplitude. The product form
    // also holds when the left side is fully silent.
    EXPECT_GE(right[1] * right[1], 4 * right[0] * right[0]) << "left " << right[0] << " right " << right[1];
}

TEST_F(OpenALLoopbackTest, OneShotsReportStoppedOncePlayedOut) {
    for (const bool streaming : {false, true}) {
        SCOPED_TRACE(streaming ? "streaming" : "static");
        auto sound = Create(0, 2, kRate / 10 * 4, streaming);  // 100 ms
        ASSERT_NE(nullptr, sound);
        Write(*sound, 0, RampFrames(0, kRate / 10));
        ASSERT_TRUE(sound->Play(0));
        uint32_t status = 0;
        // 50 ms of the 100 ms sound are rendered here and another 100 ms below, so the first
        // status is taken midway and the second well past the end. Pumping is kept for the static
        // case too, so both run the same steps.
        RenderPumped(kRate / 20);
        ASSERT_TRUE(sound->GetStatus(status));
        EXPECT_EQ(DSBSTATUS_PLAYING, status);
        RenderPumped(kRate / 10);
        ASSERT_TRUE(sound->GetStatus(status));
        EXPECT_EQ(0u, status);
        const std::vector<float> after = RenderPumped(kBlockFrames);
        // Exact zero is expected: a finished sound must leave no residue in the mix.
        EXPECT_EQ(0.0, Rms(after, 0));
    }
}

TEST_F(OpenALLoopbackTest, OnlyGlobalFocusSoundsAreHeardWhileTheWindowIsInactive) {
    plat::NullWindow window{plat::WindowDesc{}};
    ASSERT_TRUE(device->SetCooperativeLevel(&window, DSSCL_PRIORITY));
    auto local = Create(0, 1, kRate * 2);
    auto global = Create(DSBCAPS_GLOBALFOCUS, 1, kRate * 2);
    ASSERT_TRUE(local && global);
    Write(*local, 0, MonoTone(kRate, 8000));
    Write(*global, 0, MonoTone(kRate, 8000));
    uint32_t status = 0;
    // The two sounds are played one after the other, so each level is measured alone. The result
    // holds the local sound first and the global one second.
    auto levels = [&](bool active) {
        window.SetActive(active);
        local->GetStatus(status);  // the engine asks every frame; that is when focus is read
        std::vector<double> rms;
        for (Buffer* buffer : {local.get(), global.get()}) {
            EXPECT_TRUE(buffer->Play(DSBPLAY_LOOPING));
            device->Render(kBlockFrames);
            rms.push_back(Rms(device->Render(kBlockFrames * 4), 0));
            EXPECT_TRUE(buffer->Stop());
        }
        return rms;
    };
    const std::vector<double> inactive = levels(false);
    EXPECT_EQ(0.0, inactive[0]);
    // A peak of 8000 has an RMS of about 0.17 of full scale, comfortably above this floor.
    EXPECT_GT(inactive[1], 0.1);
    const std::vector<double> active = levels(true);
    EXPECT_NEAR(inactive[1], active[0], 0.01);
    // The window is a local of this test while the device lives until TearDown, so the device must
    // let go of it here.
    ASSERT_TRUE(device->SetCooperativeLevel(nullptr, DSSCL_PRIORITY));
}

TEST_F(OpenALLoopbackTest, EightTwentyFourAndThirtyTwoBitSamplesRenderAtTheirValue) {
    for (const uint16_t bits : {8, 24, 32}) {
        SCOPED_TRACE(bits);
        BufferDesc desc;
        desc.flags = DSBCAPS_CTRLVOLUME;
        desc.format = Pcm16(2);
        desc.format.bitsPerSample = bits;
        // The frame size follows the width: 2, 6 and 8 bytes for 8, 24 and 32 bits.
        desc.format.blockAlign = static_cast<uint16_t>(2 * bits / 8);
        desc.format.avgBytesPerSec = kRate * desc.format.blockAlign;
        desc.bufferBytes = kRate / 10 * desc.format.blockAlign;
        auto sound = device->CreateSoundBuffer(desc);
        ASSERT_NE(nullptr, sound);
        void* first = nullptr;
        uint32_t firstBytes = 0;
        // With the entire-buffer flag the size of 0 is not used. Locking from the start cannot
        // wrap, so no second part is asked for.
        ASSERT_TRUE(sound->Lock(0, 0, &first, &firstBytes, nullptr, nullptr, DSBLOCK_ENTIREBUFFER));
        // Left a quarter of full scale, right minus an eighth, in each width's own coding.
        auto* bytes = static_cast<uint8_t*>(first);
        const uint32_t width = bits / 8;
        for (uint32_t at = 0; at < firstBytes; at += 2 * width) {
            // For 24 bits full scale is 8388608, giving 2097152 and -1048576. Eight-bit samples
            // are unsigned around 128, so 32 and -16 are stored as 160 and 112.
            const int64_t full = int64_t{1} << (bits - 1);
            const int64_t values[2] = {full / 4, -full / 8};
            for (int c = 0; c < 2; ++c) {
                const auto v = static_cast<uint64_t>(bits == 8 ? values[c] + 128 : values[c]);
                // Bytes are written lowest first, and the higher bits of a negative value are
                // dropped. At 24 bits, -1048576 becomes 00 00 F0.
                for (uint32_t b = 0; b < width; ++b) bytes[at + c * width + b] = static_cast<uint8_t>(v >> (8 * b));
            }
        }
        ASSERT_TRUE(sound->Unlock(first, firstBytes, nullptr, 0));
        ASSERT_TRUE(sound->Play(0));
        const std::vector<float> out = device->Render(kBlockFrames);
        // The values are constant over the buffer, so checking every 40th frame is enough.
        for (uint32_t f = 0; f < kBlockFrames; f += 40) {
            ASSERT_NEAR(0.25, out[2 * f], 1.0 / 32768) << "frame " << f;
            ASSERT_NEAR(-0.125, out[2 * f + 1], 1.0 / 32768) << "frame " << f;
        }
    }
}

}  // namespace
