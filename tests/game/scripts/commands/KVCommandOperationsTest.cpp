// The operations of the commands' owners that the flow and interface
// commands call: the fog bits of a map patch, the calendar's advance in a
// frame, a camera move at the present angle, releasing the music's held
// intensity and clearing the tutorial caption.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "CommandSceneFixture.h"
#include "game/audio/KVMusicComposer.h"
#include "game/session/KVGameTime.h"
#include "game/world/KVSessionConstants.h"
#include "game/world/KVWorldPatch.h"
#include "rv3/core/RV3Vector.h"

namespace {

// Calls single operations on their owners and compares the state before and after. The world
// patch, the game clock and the music composer are made on their own, without a session, while the
// camera and the captions come from the scene fixture. Where a call could pass by leaving an old
// value in place, the test first puts a different value there.
TEST(scriptCommandOperations, FogFlagsChangeOnlyTheirBitsInEveryCell) {
    KVWorldPatch patch(nullptr);
    // The values wrap at 256: cell 51 holds 255 and cell 52 would hold 4. The varied bits show
    // whether a call disturbs more than its mask.
    for (std::size_t i = 0; i < patch.fogCells.size(); ++i) patch.fogCells[i] = static_cast<uint8_t>(i * 5);
    const auto before = patch.fogCells;

    patch.SetFogFlags(KVWorldPatch::kFogUnexplored, false);
    for (std::size_t i = 0; i < patch.fogCells.size(); ++i) {
        EXPECT_EQ(patch.fogCells[i], before[i] & ~KVWorldPatch::kFogUnexplored) << i;
    }
    // Sets two bits at once. The call works on what the clearing left, so the expected value is
    // the old one without the unexplored bit, with 0x21 added.
    patch.SetFogFlags(0x21, true);
    for (std::size_t i = 0; i < patch.fogCells.size(); ++i) {
        EXPECT_EQ(patch.fogCells[i], (before[i] & ~KVWorldPatch::kFogUnexplored) | 0x21) << i;
    }
}

TEST(scriptCommandOperations, FrameDaysAreTheScaledFrameOverTheDayLengthAndNoneWhilePaused) {
    struct Case {
        const char* what;
        float       msecInDay;
        bool        paused;
        bool        locked;
        float       days;
    };
    // In the second row a frame of 250 ms at rate 2 is 500 scaled ms, and 500 / 2000 gives 0.25
    // days.
    const Case cases[] = {
        {"the compiled-in day", KVSession::kDefaultMsecInDay, false, false, 500.0f / KVSession::kDefaultMsecInDay},
        {"a day the globals set", 2000.0f, false, false, 0.25f},
        {"paused", 2000.0f, true, false, 0.0f},
        {"pause-locked", 2000.0f, false, true, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KVGameTime time;
        time.GetTimeRates() = {1.0f, 2.0f};
        time.SetTimeRateIndex(0);
        // A first frame at rate 1 leaves 0.125 days when the day is 2000 ms long. The second frame
        // has to replace that: adding would give 0.375, and a paused frame that kept it would not
        // give 0.
        time.Update(250.0f, c.msecInDay);
        time.SetTimeRateIndex(1);
        time.SetPaused(c.paused);
        time.SetPauseLock(c.locked);
        time.Update(250.0f, c.msecInDay);
        EXPECT_FLOAT_EQ(time.GetFrameDays(), c.days) << "this frame's, at its rate";
    }
}

TEST(scriptCommandOperations, ReleasingTheHeldIntensityLetsTheMusicLogicSetItAgain) {
    KVMusicComposer composer(nullptr);
    composer.OverrideIntensity(kMusicHigh);
    // While the override holds, the ordinary SetIntensity that follows is ignored and not
    // remembered for later.
    composer.SetIntensity(kMusicCalm);
    EXPECT_EQ(composer.GetIntensity(), kMusicHigh);
    composer.ClearIntensityOverride();
    EXPECT_EQ(composer.GetIntensity(), kMusicHigh) << "releasing changes nothing by itself";
    composer.SetIntensity(kMusicCalm);
    EXPECT_EQ(composer.GetIntensity(), kMusicCalm);
}

using scriptCommandSceneOperations = scriptcommandstest::CommandSceneTest;

TEST_F(scriptCommandSceneOperations, AMoveKeepingRotationKeepsTheAngleAtTheCall) {
    constexpr float kKeep = std::numeric_limits<float>::infinity();
    const RV3Vector start(10.0f, 10.0f), target(40.0f, 25.0f);
    // Both flights have to start from the same place, zoom and angle with no action left over, or
    // comparing them would mean nothing.
    auto setUp = [&] {
        Camera().DeleteAllActions();
        Camera().SetPosition(start, 30.0f);
        Camera().SetAngle(0.7f);
    };

    setUp();
    ASSERT_TRUE(Camera().MoveToKeepingRotation(scene.get(), target, false, kKeep));
    // A move without flight lands in an update of zero length.
    Camera().Update(0.0f);
    EXPECT_FLOAT_EQ(Camera().GetAngle(), 0.7f);
    EXPECT_FLOAT_EQ(Camera().GetMapPosition().x, target.x);
    EXPECT_FLOAT_EQ(Camera().GetMapPosition().y, target.y);

    // A flight at the normal time scale: where MoveTo at that angle and scale 1 is after the same time.
    setUp();
    // The flight is compared with a MoveTo given the angle 0.7 and scale 1 outright, so the test
    // needs no knowledge of the flight's curve.
    ASSERT_TRUE(Camera().MoveTo(scene.get(), target, true, 20.0f, 0.7f, 1.0f));
    Camera().Update(400.0f);
    const RV3Vector expected = Camera().GetMapPosition();
    const float     expectedZoom = Camera().GetZoom();
    setUp();
    ASSERT_TRUE(Camera().MoveToKeepingRotation(scene.get(), target, true, 20.0f));
    Camera().Update(400.0f);
    EXPECT_FLOAT_EQ(Camera().GetMapPosition().x, expected.x);
    EXPECT_FLOAT_EQ(Camera().GetMapPosition().y, expected.y);
    EXPECT_FLOAT_EQ(Camera().GetZoom(), expectedZoom);
    EXPECT_FLOAT_EQ(Camera().GetAngle(), 0.7f);
    EXPECT_FALSE(Camera().MoveToKeepingRotation(scene.get(), RV3Vector(NAN, 0.0f), false, kKeep))
        << "a point that is no number is refused as MoveTo refuses it";
}

TEST_F(scriptCommandSceneOperations, AClearedTutorialCaptionShowsAgainWhenRepeated) {
    KVCaptionManager& captions = Captions();
    captions.SetCaption(2250, false);
    const uint32_t first = captions.tutorial.number;
    captions.SetCaption(2250, false);
    EXPECT_EQ(captions.tutorial.number, first) << "a repeated caption is ignored";

    captions.ClearCaption();
    EXPECT_FALSE(captions.tutorial.HasText());
    EXPECT_EQ(captions.tutorial.number, 0u);
    EXPECT_EQ(captions.tutorial.shownAt, 0.0);
    // lastIndex is what makes a repeated caption look already shown. Back at 0, it lets 2250
    // through again.
    EXPECT_EQ(captions.lastIndex, 0);

    captions.SetCaption(2250, false);
    EXPECT_TRUE(captions.tutorial.HasText());
    // The cleared caption's number went to 0, yet the next one is higher than the first, so
    // numbering goes on across a clear and a number is not used twice here.
    EXPECT_GT(captions.tutorial.number, first);
}

}  // namespace
