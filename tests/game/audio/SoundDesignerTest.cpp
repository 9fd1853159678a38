// The designer's rolloff curves, its levels over the frames (the music's
// offset by the listener's height, the fades of the system pause) and its
// background caching of the sound groups.

#include <algorithm>
#include <chrono>
#include <thread>

#include "SoundDesignFixture.h"
#include "game/session/KVGame.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/sound/RV3Sound.h"

namespace sounddesign {
namespace {

// Drives a KVSoundDesigner by hand and checks the numbers it reports back. Three tests write the
// curve text below, or a broken one, into the scratch folder and load it; the fade tests call
// Think with chosen milliseconds in place of real frames, so the offsets can be worked out
// exactly. Pause tests hand a KVGame to the application first, since the designer is given only
// the application and the settings. The caching test runs real background loads, so it polls with
// a limit on its frames instead of counting exact steps.
const char* const kCurves =
    "<rolloffcurves>"
    "<rolloffcurve name=\"main\"><pt type=\"vector2d\">1, -10</pt><pt type=\"vector2d\">3, -30</pt></rolloffcurve>"
    "<rolloffcurve name=\"flat\"></rolloffcurve>"
    "<rolloffcurve name=\"main\"><pt type=\"vector2d\">1, -99</pt></rolloffcurve>"
    "</rolloffcurves>";

// The three curves are a normal one, one without points and a second "main" whose -99 would show
// at once if the later definition won. Between points the value is linear: at 2, halfway from (1,
// -10) to (3, -30), it is -20. Below the first point the line starts at (0, 0), so 0.5 gives -5. A
// curve without points gives 0 at any distance tried here.
TEST_F(SoundDesignTest, RolloffCurvesInterpolateTheirPointsInFileOrder) {
    WriteData("resources/sounds/RolloffCurves.xnt", kCurves);
    std::unique_ptr<KVSoundDesigner> designer = MakeDesigner();
    designer->LoadRolloffCurves();
    ASSERT_EQ(3u, designer->GetRolloffCurveCount());
    const int32_t main = designer->FindRolloffCurve("main");
    EXPECT_EQ(0, main) << "the first of two of one name";
    EXPECT_FLOAT_EQ(-5.0f, designer->EvaluateRolloffCurve(main, 0.5f)) << "rising from (0, 0)";
    EXPECT_FLOAT_EQ(-20.0f, designer->EvaluateRolloffCurve(main, 2.0f));
    EXPECT_FLOAT_EQ(-30.0f, designer->EvaluateRolloffCurve(main, 5.0f)) << "the last value beyond";
    EXPECT_FLOAT_EQ(0.0f, designer->EvaluateRolloffCurve(designer->FindRolloffCurve("flat"), 7.0f));
    try {
        // With three curves the valid indices are 0 to 2, so 3 is the first one out of range.
        designer->EvaluateRolloffCurve(3, 1.0f);
        ADD_FAILURE() << "no exception";
    } catch (const RV3Exception& error) {
        EXPECT_STREQ("CurveIndex 3 exceeds number of curves 3.", error.what());
    }
}

// A group holds its curve as an index, here 1 for "flat", so a failed reload must leave the old
// list in place. With the list emptied, that index would lie past its end, which
// EvaluateRolloffCurve answers with an exception.
TEST_F(SoundDesignTest, ABrokenCurveFileKeepsTheCurvesTheGroupsRollOffOn) {
    WriteData("resources/sounds/RolloffCurves.xnt", kCurves);
    std::unique_ptr<KVSoundDesigner> designer = MakeDesigner();
    designer->LoadRolloffCurves();
    WriteWave("a.wav");
    KVSoundGroup& group = AddGroup(*designer, "<soundgroup name=\"g\" normalize=\"false\"><rollofftype>flat</rollofftype>"
                                              "<sound wildcard=\"false\"><file>a.wav</file></sound></soundgroup>");
    ASSERT_EQ(1, group.GetRolloffCurve());

    // A bad edit: the root misspelt.
    WriteData("resources/sounds/RolloffCurves.xnt", "<rollofcurves><rolloffcurve name=\"main\"><pt>1, -10</pt>"
                                                    "</rolloffcurve></rollofcurves>");
    // The same designer loads again, so the three curves from the first load are what must
    // survive.
    designer->LoadRolloffCurves();
    EXPECT_EQ(3u, designer->GetRolloffCurveCount());
    EXPECT_FLOAT_EQ(0.0f, group.GetRolloff(2.0f));
    designer->Think(33.0f);
}

// A table that is a link leading out of the game's folders is left out, and the debug output says
// which and why, where a missing one is simply the data set's choice.
TEST_F(SoundDesignTest, ACurveFileLinkedOutOfTheGamesFoldersIsLeftOutAndSaidSo) {
    // The target sits beside the scratch folder, not in it. Its text is the valid curve set, so a
    // count of 0 comes from the link being refused and not from a parse error.
    const std::filesystem::path outside = folder.parent_path() / "sounddesign-outside.xnt";
    std::ofstream(outside, std::ios::binary) << kCurves;
    std::filesystem::create_symlink(outside, folder / "resources" / "sounds" / "RolloffCurves.xnt");
    std::unique_ptr<KVSoundDesigner> designer = MakeDesigner();
    designer->LoadRolloffCurves();
    EXPECT_EQ(0u, designer->GetRolloffCurveCount());
    const std::vector<std::string> lines = plat::CapturedDebugOutput();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "Unable to open resources/sounds/RolloffCurves.xnt: the file leads outside the game's folders\n"),
              lines.end());
    // The fixture clears only its own scratch folder, so this file has to be removed here.
    std::filesystem::remove(outside);
}

// The target is -15 up to height 15 and -6 from height 30, and linear between: 22.5 is halfway,
// giving -10.5. The offset itself then moves towards the target at 10 units a second.
TEST_F(SoundDesignTest, TheMusicOffsetFollowsTheListenersHeightTenUnitsASecond) {
    std::unique_ptr<KVSoundDesigner> designer = MakeDesigner();
    const struct {
        float height, target;
    } cases[] = {{0.0f, -15.0f}, {15.0f, -15.0f}, {22.5f, -10.5f}, {30.0f, -6.0f}, {100.0f, -6.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        app.GetSoundManager()->SetListener(RV3Vector3D(5.0f, c.height, 7.0f), RV3Vector3D(), RV3Vector3D(0, 0, 1),
                                           RV3Vector3D(0, 1, 0));
        // A step of zero milliseconds updates the target without moving the offset.
        designer->Think(0.0f);
        EXPECT_FLOAT_EQ(c.target, designer->GetMusicOffsetTarget());
    }
    // The listener belongs to the sound manager, which both designers share, so it is put back to
    // height 0 before the second one runs.
    app.GetSoundManager()->SetListener(RV3Vector3D(), RV3Vector3D(), RV3Vector3D(0, 0, 1), RV3Vector3D(0, 1, 0));
    std::unique_ptr<KVSoundDesigner> fresh = MakeDesigner();
    fresh->Think(500.0f);
    EXPECT_FLOAT_EQ(-5.0f, fresh->GetMusicOffset());
    fresh->Think(500.0f);
    EXPECT_FLOAT_EQ(-10.0f, fresh->GetMusicOffset());
    // A full second would carry the offset from -10 to -20, so this step shows it being held at
    // -15.
    fresh->Think(1000.0f);
    EXPECT_FLOAT_EQ(-15.0f, fresh->GetMusicOffset()) << "never past its target";

    fresh->SetState(KVSoundDesigner::kStateLoading);
    // No time passes in this step, so the -80 of effects and ambience in the loading state is set
    // at once and not faded to.
    fresh->Think(0.0f);
    EXPECT_FLOAT_EQ(-3.0f, fresh->GetMusicOffsetTarget());
    EXPECT_FLOAT_EQ(-80.0f, fresh->GetEffectsOffset());
    EXPECT_FLOAT_EQ(-80.0f, fresh->GetAtmosOffset());
}

TEST_F(SoundDesignTest, TheSystemPauseSilencesEffectsAndAmbienceWithinASecondAndBack) {
    auto owned = std::make_unique<KVGame>(&app);
    // The application takes ownership on the next line; the reference stays good until the game is
    // released at the end of the test.
    KVGame& game = *owned;
    app.AdoptGame(std::move(owned));
    std::unique_ptr<KVSoundDesigner> designer = MakeDesigner();
    game.SetPauseLock(true);
    // Nine steps make 900 ms, just short of the second the fade takes; the tenth step completes
    // it.
    for (int frame = 0; frame < 9; ++frame) designer->Think(100.0f);
    EXPECT_GT(designer->GetEffectsOffset(), -80.0f) << "not before the second is out";
    designer->Think(100.0f);
    EXPECT_FLOAT_EQ(-80.0f, designer->GetEffectsOffset());
    EXPECT_FLOAT_EQ(-80.0f, designer->GetAtmosOffset());
    EXPECT_FLOAT_EQ(-40.0f, designer->GetPauseOffset()) << "40 units a second";
    designer->Think(500.0f);
    EXPECT_FLOAT_EQ(-80.0f, designer->GetEffectsOffset()) << "and stays";

    game.SetPauseLock(false);
    for (int frame = 0; frame < 10; ++frame) designer->Think(100.0f);
    EXPECT_FLOAT_EQ(0.0f, designer->GetEffectsOffset());
    EXPECT_FLOAT_EQ(0.0f, designer->GetAtmosOffset());
    designer->Think(100.0f);
    EXPECT_FLOAT_EQ(0.0f, designer->GetEffectsOffset()) << "and stays";
    // Destroys the designer while the application still has its game. Left to the end of the
    // scope, it would go after the game.
    designer.reset();
    app.AdoptGame(nullptr);
}

TEST_F(SoundDesignTest, TheUserPauseSilencesOnlyTheSoundsThatDoNotPlayPaused) {
    auto owned = std::make_unique<KVGame>(&app);
    KVGame& game = *owned;
    app.AdoptGame(std::move(owned));
    std::unique_ptr<KVSoundDesigner> designer = MakeDesigner();
    game.SetPaused(true);
    // Twenty steps make two seconds, which at 40 units a second is just enough for the pause
    // offset to go from 0 to -80.
    for (int frame = 0; frame < 20; ++frame) designer->Think(100.0f);
    EXPECT_FLOAT_EQ(-80.0f, designer->GetPauseOffset());
    EXPECT_FLOAT_EQ(0.0f, designer->GetEffectsOffset()) << "the world goes on sounding";
    EXPECT_FLOAT_EQ(0.0f, designer->GetAtmosOffset());
    game.SetPaused(false);
    for (int frame = 0; frame < 20; ++frame) designer->Think(100.0f);
    EXPECT_FLOAT_EQ(0.0f, designer->GetPauseOffset());
    designer.reset();
    app.AdoptGame(nullptr);
}

// The broken file stands between the two good ones, so the group has to get past a failure to
// reach its second cached sound. The stream-only group is added first, to show that it is passed
// over and does not hold up the next.
TEST_F(SoundDesignTest, GroupsAreCachedOneStepAFrameWithOneSoundInTheBackgroundAtMost) {
    settings.SoundVariations = 1.0f;
    WriteWave("a.wav");
    WriteWave("b.wav");
    WriteWave("bad.wav", true);
    WriteWave("s.wav");
    std::unique_ptr<KVSoundDesigner> designer = MakeDesigner();
    KVSoundGroup& streamed =
        AddGroup(*designer, "<soundgroup name=\"stream\"><streamonly>true</streamonly>"
                            "<sound wildcard=\"false\"><file>s.wav</file></sound></soundgroup>");
    KVSoundGroup& group = AddGroup(*designer, "<soundgroup name=\"g\"><sound wildcard=\"false\"><file>a.wav</file>"
                                              "</sound><sound wildcard=\"false\"><file>bad.wav</file></sound>"
                                              "<sound wildcard=\"false\"><file>b.wav</file></sound></soundgroup>");
    ASSERT_EQ(3u, group.GetCacheTarget());
    designer->SetLoadingSoundGroups(true);
    RV3SoundManager& sounds = *app.GetSoundManager();
    int frames = 0;
    // Loading runs beside this loop, so the number of frames needed varies. The loop ends at two
    // cached sounds, the most this group can reach, or gives up after 5000 frames.
    for (; frames < 5000 && group.GetCachedCount() < 2; ++frames) {
        designer->Think(10.0f);
        int caching = 0;
        // Counts over the whole sound manager, not just this group, because the limit of one
        // background load holds across groups.
        for (int id = 0; id < sounds.GetSoundCount(); ++id)
            if (sounds.GetSoundByIndex(id, false)->GetCacheState() == Caching) ++caching;
        ASSERT_LE(caching, 1);
        // Gives the background load real time to proceed; the 10 ms passed to Think are only
        // simulated.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(2u, group.GetCachedCount());
    EXPECT_TRUE(group.GetSounds()[1].failed);
    // Two of a target of three are cached, yet -1 says there is nothing left to request.
    EXPECT_EQ(-1, group.FirstUncachedSound()) << "the failed sound is not asked for again";
    EXPECT_EQ(NotCached, sounds.GetSoundByIndex(streamed.GetSounds()[0].soundId, false)->GetCacheState())
        << "stream-only groups are skipped";
    bool reported = false;
    for (const std::string& line : plat::CapturedDebugOutput()) reported |= line.find("bad.wav") != std::string::npos;
    EXPECT_TRUE(reported);
    for (int frame = 0; frame < 10; ++frame) designer->Think(10.0f);
    EXPECT_EQ(2u, group.GetCachedCount()) << "the caching goes round without stopping at the failed sound";
}

}  // namespace
}  // namespace sounddesign
