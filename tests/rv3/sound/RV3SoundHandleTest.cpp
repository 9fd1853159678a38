/*
 * Drives sound handles through a manager and checks their volume, lifetime and queued actions. A
 * sound must be written, registered and cached before a handle can be made from its index. Actions
 * are queued on a handle with a time in milliseconds and take effect when the manager thinks, so
 * the tests queue first, then advance time, and then look at the handle and its buffer.
 */
#include <gtest/gtest.h>

#include "SoundTestSupport.h"
#include "rv3/sound/RV3SoundActionFade.h"
#include "rv3/sound/RV3SoundActionPlay.h"
#include "rv3/sound/RV3SoundActionStop.h"
#include "rv3/sound/RV3SoundHandle3D.h"

namespace {

// A volume function that ignores its arguments and lowers the sound by a fixed 6 decibels.
float MinusSix(void*, RV3SoundHandleBase*) { return -6.0f; }

int32_t BufferVolume(RV3SoundHandle2D* handle) {
    // Starts at 1, a value no test expects, so a GetVolume call that stores nothing makes the
    // comparison fail.
    int32_t volume = 1;
    handle->GetBuffer()->GetVolume(volume);
    return volume;
}

}  // namespace

class SoundHandleTest : public SoundTest {
protected:
    // A cached sound of the given channels, 44,100 Hz, seconds long.
    int CachedSound(const std::string& name, uint16_t channels, double seconds) {
        // Counts frames, not samples: 0.1 seconds in stereo are 4,410 frames and 8,820 samples.
        const auto frames = static_cast<size_t>(seconds * 44100);
        std::vector<int16_t> samples(frames * channels, 1000);
        const std::string path = Write(name, soundfix::PcmWave(channels, 44100, samples));
        RV3Sound* sound = manager->GetSound(path, true, false);
        EXPECT_TRUE(sound->Cache());
        return sound->GetIndex();
    }
};

TEST_F(SoundHandleTest, SetVolumeSendsCeiledHundredthsWithTheFunctionsOffset) {
    RV3SoundHandle2D* handle = manager->CreateHandle2D(CachedSound("v.wav", 1, 0.1), nullptr, nullptr, 0, L"");
    ASSERT_NE(nullptr, handle);
    // Volumes are limited to -100 to 0 decibels and rounded up to hundredths: -12.345 is -1234.5
    // hundredths and becomes -1234, and -0.004 becomes 0. Rounding to the lower value would give
    // -1235 and -1.
    const std::pair<float, int32_t> plain[] = {{-80, -8000}, {-120, -10000}, {3, 0}, {-0.004f, 0}, {-12.345f, -1234}};
    for (const auto& [volume, hundredths] : plain) {
        EXPECT_TRUE(handle->SetVolume(volume));
        EXPECT_EQ(hundredths, BufferVolume(handle)) << volume;
    }
    handle->volumeFunction = &MinusSix;
    EXPECT_TRUE(handle->SetVolume(-10));
    // The buffer gets -10 - 6 = -16 decibels, while the handle goes on reporting the -10 it was
    // given.
    EXPECT_EQ(-1600, BufferVolume(handle));
    EXPECT_FLOAT_EQ(-10.0f, handle->GetVolume());
    handle->DetachCallbacks();
    // Play sends the volume again, now without the detached function, so the buffer returns to
    // -1000.
    EXPECT_TRUE(handle->Play());
    EXPECT_EQ(-1000, BufferVolume(handle));
}

TEST_F(SoundHandleTest, UnreferencedHandlesGoWhenPlayedOutOrAtOnceWhenLooping) {
    const int index = CachedSound("short.wav", 2, 0.1);
    RV3SoundHandle2D* once = manager->CreateHandle2D(index, nullptr, nullptr, 0, L"");
    RV3SoundHandle2D* loop = manager->CreateHandle2D(index, nullptr, nullptr, 0, L"");
    ASSERT_TRUE(once && loop);
    once->Play();
    loop->PlayLooping();
    // Gives up the test's hold on both handles. From here on the manager may destroy them, so the
    // pointers must not be followed; the check below only compares one of them.
    --once->refCount;
    --loop->refCount;
    Frame(16);
    ASSERT_EQ(1u, manager->GetHandles().size());
    EXPECT_EQ(once, manager->GetHandles().front().get());
    for (int i = 0; i < 4; ++i) Frame(16);
    EXPECT_EQ(1u, manager->GetHandles().size());  // 80 ms of 100 played
    // Brings the total to 110 ms, past the 100 ms of the sound, so the handle that played once
    // goes too.
    Frame(30);
    EXPECT_TRUE(manager->GetHandles().empty());
    EXPECT_EQ(1, Null()->LiveBufferCount());  // the primary buffer alone
}

// The same call succeeds for a mono sound, which shows that the channel count alone causes the
// refusal.
TEST_F(SoundHandleTest, ThreeDimensionalHandlesRefuseStereoSounds) {
    EXPECT_EQ(nullptr, manager->CreateHandle3D(CachedSound("stereo.wav", 2, 0.1), nullptr, nullptr));
    RV3SoundHandle3D* mono = manager->CreateHandle3D(CachedSound("mono.wav", 1, 0.1), nullptr, nullptr);
    ASSERT_NE(nullptr, mono);
    EXPECT_EQ(1, mono->is3D);
    EXPECT_NE(nullptr, mono->buffer3D);
    // A handle is made only from a registered, cached sound.
    EXPECT_EQ(nullptr, manager->CreateHandle2D(manager->GetSoundCount(), nullptr, nullptr, 0, L""));
}

TEST_F(SoundHandleTest, PlayActionsStartLateWithSeekOrAreMissed) {
    const int index = CachedSound("ramp.wav", 2, 1.0);
    RV3SoundHandle2D* late = manager->CreateHandle2D(index, nullptr, nullptr, 0, L"");
    RV3SoundHandle2D* missed = manager->CreateHandle2D(index, nullptr, nullptr, 0, L"");
    const uint32_t now = manager->GetCurrentTime();
    // Due 150 ms ago with 200 ms of grace, so it still starts, at 0.15 seconds into the sound as
    // if it had begun on time. The other handle is 250 ms late, beyond the grace, and does not
    // start.
    late->QueueAction(std::make_unique<RV3SoundActionPlay>(late, false, now - 150, 200, true));
    missed->QueueAction(std::make_unique<RV3SoundActionPlay>(missed, false, now - 250, 200, true));
    // A step of 0 keeps the clock at the time the delays were computed from.
    manager->Think(0);
    float seconds = 0;
    ASSERT_TRUE(late->GetPlayPosition(seconds));
    EXPECT_FLOAT_EQ(0.15f, seconds);
    EXPECT_EQ(RV3SoundHandleBase::PlayStatePlaying, late->playState);
    EXPECT_EQ(0u, late->ActionCount());
    EXPECT_EQ(RV3SoundHandleBase::PlayStateStopped, missed->playState);
    // A missed play marks the handle as finished through the action left in its queue; dropping
    // that action clears the mark again.
    EXPECT_TRUE(missed->IsFinished());
    EXPECT_EQ(1u, missed->ActionCount());  // stays until an owner drops it
    missed->DropFrontAction();
    EXPECT_FALSE(missed->IsFinished());
}

TEST_F(SoundHandleTest, StopsInsideTheLookAheadRunThisFrame) {
    RV3SoundHandle2D* handle = manager->CreateHandle2D(CachedSound("s.wav", 2, 1.0), nullptr, nullptr, 0, L"");
    handle->PlayLooping();
    // Set 10 ms ahead of the current time; the single Think below must carry it out and remove it
    // from the queue.
    handle->QueueAction(std::make_unique<RV3SoundActionStop>(handle, manager->GetCurrentTime() + 10));
    manager->Think(16.7f);
    EXPECT_EQ(RV3SoundHandleBase::PlayStateStopped, handle->playState);
    EXPECT_EQ(0u, handle->ActionCount());
}

TEST_F(SoundHandleTest, FadesFollowAStraightLineInDecibels) {
    RV3SoundHandle2D* handle = manager->CreateHandle2D(CachedSound("f.wav", 2, 1.0), nullptr, nullptr, 0, L"");
    handle->SetVolume(-10);
    const uint32_t start = manager->GetCurrentTime() + 20;
    handle->QueueAction(std::make_unique<RV3SoundActionFade>(handle, -80.0f, start, start + 1000));
    Frame(10);  // inside the 16 ms look-ahead, before the start: no change yet
    EXPECT_FLOAT_EQ(-10.0f, handle->GetVolume());
    // Now 520 ms have passed since the fade was queued, 500 of its 1,000. Halfway from -10 to -80
    // is -45, and the buffer gets -4500.
    Frame(510);
    EXPECT_FLOAT_EQ(-45.0f, handle->GetVolume());
    EXPECT_EQ(-4500, BufferVolume(handle));
    EXPECT_EQ(1u, handle->ActionCount());
    // Reaches the end time exactly: the target volume is set and the action leaves the queue.
    Frame(500);
    EXPECT_FLOAT_EQ(-80.0f, handle->GetVolume());
    EXPECT_EQ(0u, handle->ActionCount());
}

TEST_F(SoundHandleTest, StopSoundByNameFadesAndStopsTheTaggedHandles) {
    const int index = CachedSound("t.wav", 2, 1.0);
    RV3SoundHandle2D* tagged = manager->CreateHandle2D(index, nullptr, nullptr, 0, L"cutscene");
    RV3SoundHandle2D* other = manager->CreateHandle2D(index, nullptr, nullptr, 0, L"");
    manager->StopSoundByName(L"cutscene", 500);
    // No frame has run since the call, so both actions, the fade and the stop after it, are still
    // in the queue.
    ASSERT_EQ(2u, tagged->ActionCount());
    auto* fade = dynamic_cast<RV3SoundActionFade*>(tagged->FrontAction());
    ASSERT_NE(nullptr, fade);
    // The fade begins 50 ms from now and lasts the 500 ms asked for, so it ends at 550.
    EXPECT_EQ(manager->GetCurrentTime() + 50, fade->GetTime());
    EXPECT_EQ(manager->GetCurrentTime() + 550, fade->GetEndTime());
    EXPECT_EQ(0u, other->ActionCount());
    // With a fade time of 0 there is no fade in front: the stop is the only action queued.
    manager->StopSoundByName(L"", 0);
    EXPECT_EQ(1u, other->ActionCount());
    EXPECT_EQ(RV3SoundActionBase::KindStop, other->FrontAction()->GetKind());
}
