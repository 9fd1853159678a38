// The sound of soldiers on the march as a player hears it: in the demo campaign the player
// selects the hoplites and drags them across the field; while they walk the object sounds' "walk"
// class serves them and its looping layer plays (read from the voice's handle on the null device),
// and once they stand still again the loop is no longer confirmed and fades out.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

#include "MapPointer.h"
#include "PlayTest.h"
#include "game/app/KVApp.h"
#include "game/audio/KVObjectSound.h"
#include "game/audio/KVSoundDesigner.h"
#include "game/brigades/KVBrigade.h"
#include "game/scenes/KVEntityGameScene.h"
#include "game/session/KVGame.h"
#include "game/session/KVSelection.h"
#include "game/world/KVScreenAnchor.h"
#include "game/world/KVSoundEvents.h"
#include "game/world/KVWorldObject.h"
#include "platform/Window.h"
#include "rv3/3d/RV3Camera.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/core/RV3Vector.h"
#include "rv3/resources/RV3ScreenResource.h"
#include "rv3/sound/RV3SoundHandle2D.h"
#include "rv3/sound/RV3SoundManager.h"

namespace {

// The hoplites of the demo campaign, in the west fields at (40, 60) facing east.
constexpr uint32_t kMarchingHoplites = 65536;

class WalkingSound : public playtest::MapPointerPlayTest {
protected:

    KVBrigade* Hoplites() const { return dynamic_cast<KVBrigade*>(Game().FindCmdObject(kMarchingHoplites).Get()); }

    const KVObjectSound* Walk() const {
        const KVSoundDesigner* designer = App().GetSoundDesigner();
        return designer ? designer->GetObjectSound(FindSoundEventIndex("walk")) : nullptr;
    }

    float ListenerDistance() const {
        return App().GetSoundManager()->GetListenerPosition().Distance(Hoplites()->GetPosition3D(0, 0));
    }

    // The walk class's voices the hoplites sound through that are playing.
    int PlayingWalkVoices() const {
        const KVObjectSound* walk = Walk();
        if (!walk) return 0;
        int playing = 0;
        for (const auto& instance : walk->GetInstances()) {
            if (instance->objectId != kMarchingHoplites) continue;
            for (const auto& voice : instance->voices)
                if (voice->handle && voice->handle->playState != RV3SoundHandleBase::PlayStateStopped) ++playing;
        }
        return playing;
    }
};

TEST_F(WalkingSound, TheHoplitesMarchIsHeardWhileTheyWalkAndFadesWhenTheyStop) {
    ASSERT_NO_FATAL_FAILURE(StartGame({playtest::Device::Null, {playtest::kDemoCampaign}}));
    Window().SetCursorPosition(960, 400);
    ASSERT_TRUE(RunToGameScene());
    KVBrigade* hoplites = Hoplites();
    ASSERT_NE(nullptr, hoplites);
    ASSERT_NE(nullptr, Walk()) << "the data's object sounds have no walk class";
    ASSERT_FALSE(Walk()->GetLayers().empty());
    ASSERT_TRUE(RunFrames(30));
    EXPECT_EQ(0, PlayingWalkVoices()) << "standing hoplites are heard marching";

    const RV3Vector start = hoplites->GetPosition();
    const RV3Vector target(start.x + 14.0f, start.y);
    for (int notch = 0; notch < 12 && !(OnScreen(start) && OnScreen(target)); ++notch) {
        Wheel(-1);
        ASSERT_TRUE(RunFrames(60));
    }
    ASSERT_TRUE(OnScreen(start) && OnScreen(target)) << "the wheel never brought the hoplites into view";
    ASSERT_TRUE(ClickFigures(*hoplites)) << "the hoplites show no figures";
    ASSERT_TRUE(RunFrames(2));
    ASSERT_EQ(1u, Game().GetSelection().GetLiveBrigades().size());
    const std::optional<RV3Vector> field = PixelOfMapPoint(target);
    ASSERT_TRUE(field);
    const std::optional<RV3Vector> from = FigurePixel(*hoplites);
    ASSERT_TRUE(from);
    ASSERT_TRUE(Drag(static_cast<int>(from->x), static_cast<int>(from->y), static_cast<int>(field->x),
                     static_cast<int>(field->y)));
    // The march is heard only close by: the player, the game still paused, turns the wheel
    // forward until the view is down among the hoplites.
    for (int notch = 0; notch < 16 && ListenerDistance() > 25.0f; ++notch) {
        Wheel(1);
        ASSERT_TRUE(RunFrames(60));
    }
    ASSERT_LT(ListenerDistance(), 25.0f) << "the wheel never brought the view down to the hoplites";
    ASSERT_NO_FATAL_FAILURE(LetTimeRun());

    // On the way: the march loop plays while they are still well short of the field.
    EXPECT_TRUE(RunUntil([&] { return PlayingWalkVoices() > 0; }, 600))
        << "no march was heard; the hoplites are " << start.Distance(Hoplites()->GetPosition())
        << " from where they stood, " << ListenerDistance() << " from the listener; the walk class serves "
        << Walk()->GetInstances().size() << " objects";
    EXPECT_GT(target.Distance(Hoplites()->GetPosition()), 3.0f) << "heard only on arrival";

    ASSERT_TRUE(RunUntil([&] { return !Hoplites()->IsMoving(); }, 2400)) << "the hoplites never came to a halt";
    EXPECT_LT(target.Distance(Hoplites()->GetPosition()), 3.0f) << "they halted short of the field";
    // Still within hearing where they stand: the silence is theirs, not the distance's.
    ASSERT_LT(ListenerDistance(), 30.0f);
    // The loop is no longer confirmed and fades out (0.8 s in the data).
    EXPECT_TRUE(RunUntil([&] { return PlayingWalkVoices() == 0; }, 120)) << "the march goes on after they halted";
    ASSERT_TRUE(RunFrames(60));
    EXPECT_EQ(0, PlayingWalkVoices()) << "the march started again without a step";
}

}  // namespace
