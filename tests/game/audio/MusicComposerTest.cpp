// The composer at play: the loop and its grid, the layers chosen from the
// compositions, percussion that joins in step and fades, one-shots on the
// grid, section changes at the loop start, the sound detail that silences
// it; and the designer's music level from the fighting. Time is a manual
// clock under the sound manager on the null device.

#include "SoundDesignFixture.h"
#include "platform/null/ManualClock.h"
#include "rv3/sound/RV3SoundActionBase.h"
#include "rv3/sound/RV3SoundActionFade.h"
#include "rv3/sound/RV3SoundHandle2D.h"

namespace sounddesign {
namespace {

// Weights "0 1" always give one layer, "1" none, "0 0 1" two.
const char* const kLayeredComposer =
    "<composer>"
    "<section name=\"A\"><looplength>16000</looplength>"
    "<intensity name=\"Calm\">"
    "<theme><file>theme.wav</file><duration>8000</duration></theme>"
    "<percussion><file>calm.wav</file><duration>4000</duration></percussion></intensity>"
    "<intensity name=\"Low\">"
    "<percussion><file>low1.wav</file><duration>4000</duration></percussion>"
    "<percussion><file>low2.wav</file><duration>4000</duration></percussion>"
    "<fill><file>fill.wav</file><duration>2000</duration></fill></intensity>"
    "</section>"
    "<section name=\"B\"><looplength>16000</looplength>"
    "<intensity name=\"Calm\"><percussion><file>b.wav</file><duration>4000</duration></percussion></intensity>"
    "</section>"
    "<composition intensity=\"Calm\"><numthemelayers intensity=\"Calm\">0 1</numthemelayers>"
    "<numpercussionlayers intensity=\"Calm\">0 1</numpercussionlayers></composition>"
    "<composition intensity=\"Low\"><numpercussionlayers intensity=\"Calm\">1</numpercussionlayers>"
    "<numpercussionlayers intensity=\"Low\">0 0 1</numpercussionlayers>"
    "<filltiming intensity=\"Low\" type=\"vector2d\">10, 10</filltiming></composition>"
    "</composer>";

// Each test gets its own designer, started on the files the constructor writes, and drives it with
// Run instead of waiting. In the times worked out below, S is the loop start that StartCalm
// leaves; the sound manager's time is then S + 100.
class MusicComposerTest : public SoundDesignTest {
protected:
    MusicComposerTest() {
        // Time goes on from the system clock's reading, which the sound manager started on.
        clock.SetMsec(plat::MsecNow());
        // SetClock hands back the clock it replaces, kept here for the destructor. The manual one
        // goes in before the designer is made, so that the designer runs on it from the start.
        previous = plat::SetClock(&clock);
        // Four seconds of tone, as long as the 4000 ms the percussion entries give as their
        // duration. A one-shot checked up to 2.4 s after its start is therefore still sounding.
        for (const char* name : {"theme.wav", "calm.wav", "low1.wav", "low2.wav", "fill.wav", "b.wav"})
            soundfix::WriteBytes((cache / name).string(),
                                 soundfix::PcmWave(1, 8000, soundfix::Tone(1, 8000, 4.0, 440.0, 0.5)));
        WriteData("resources/sounds/composer.xnt", kLayeredComposer);
        WriteData("resources/sounds/gui sounds.xnt", "<!-- one sound without a group --><guisound soundtype=\"link\"/>");
        designer = MakeDesigner();
        EXPECT_EQ(1, designer->Init());
        composer = designer->GetComposer();
        sounds = app.GetSoundManager();
    }
    // The designer goes while the manual clock is still installed. The old clock has to return
    // here, because the member clock dies right after this body and the platform would be left
    // with a pointer to it.
    ~MusicComposerTest() override {
        designer.reset();
        plat::SetClock(previous);
    }

    // Frames of 100 ms as the game runs them: the composer (on the clock the
    // sound manager read in the frame before), then the handles.
    void Run(uint32_t milliseconds) {
        // The time is rounded up to whole frames: 250 would run three, 300 ms. Callers that pass a
        // target time minus the current time need the target ahead of them, as the unsigned
        // difference would otherwise wrap to billions. After a run the composer has seen
        // GetCurrentTime() - 100, one frame less than the handles.
        for (uint32_t passed = 0; passed < milliseconds; passed += 100) {
            clock.Advance(100);
            composer->Think(100.0f);
            sounds->Think(100.0f);
        }
    }
    // Starts section A at Calm at the next frame's loop start.
    void StartCalm() {
        composer->SetIntensity(kMusicCalm);
        ASSERT_TRUE(composer->SetSection("A"));
        // With 100 ms left in the loop two frames are enough: the first think still sees the old
        // loop, the second sees its end and lets A take over. This has to happen before anything
        // is tracked, or SetLoopTime refuses.
        ASSERT_TRUE(composer->SetLoopTime(composer->GetLoopLength() - 100));
        Run(200);
        // A failed ASSERT leaves this helper but not its caller, which is why the tests wrap the
        // call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(composer->FindSection("A"), composer->GetCurrentSection());
    }
    // Gives the composer's own segment, not a copy, so its handle and address can be checked. The
    // section must be one from the data, since the result of FindSection is dereferenced directly;
    // an index past the list makes at() throw.
    KVMusicSegment& Segment(const char* section, KVMusicSegmentKind kind, KVMusicIntensity intensity,
                            std::size_t index = 0) {
        return *composer->FindSection(section)->Segments(kind, intensity).at(index);
    }
    // A segment without a handle counts as silent. Every state but Stopped counts as playing, so
    // one that is fading out still does.
    static bool Playing(const KVMusicSegment& segment) {
        return segment.handle && segment.handle->playState != RV3SoundHandleBase::PlayStateStopped;
    }
    bool Tracked(const KVMusicSegment& segment) const {
        const auto& tracked = composer->GetTracked();
        return std::find(tracked.begin(), tracked.end(), &segment) != tracked.end();
    }

    plat::ManualClock                clock;
    plat::Clock*                     previous = nullptr;
    std::unique_ptr<KVSoundDesigner> designer;
    // Borrowed from the designer, so it dangles once the designer is reset.
    KVMusicComposer*                 composer = nullptr;
    RV3SoundManager*                 sounds = nullptr;
};

// An intensity alone starts nothing, as there is no section to take segments from. Once StartCalm
// supplies one, Calm's weights of 0 1 make one theme and one percussion layer certain.
TEST_F(MusicComposerTest, NoMusicPlaysBeforeASectionTakesOverAtALoopStart) {
    composer->SetIntensity(kMusicCalm);
    Run(2000);
    EXPECT_TRUE(composer->GetTracked().empty());
    EXPECT_EQ(nullptr, composer->GetCurrentSection());
    ASSERT_NO_FATAL_FAILURE(StartCalm());
    EXPECT_EQ(composer->GetLoopStart(), sounds->GetCurrentTime() - 100) << "the new loop began at the last frame";
    EXPECT_EQ(16000u, composer->GetLoopLength()) << "the section's loop length from its start on";
    Run(200);
    EXPECT_TRUE(Playing(Segment("A", kSegmentTheme, kMusicCalm))) << "the theme layer starts on the grid";
    EXPECT_TRUE(Playing(Segment("A", kSegmentPercussion, kMusicCalm))) << "the percussion layer";
    EXPECT_FALSE(Tracked(Segment("A", kSegmentTheme, kMusicCalm))) << "one-shots are not tracked";
    std::string state;
    composer->DescribeState(state);
    EXPECT_NE(std::string::npos, state.find("calm.wav")) << state;
}

TEST_F(MusicComposerTest, AnIntensityChangeMidLoopFadesLayersInAtOnceAndOutOnTheGrid) {
    ASSERT_NO_FATAL_FAILURE(StartCalm());
    KVMusicSegment& calm = Segment("A", kSegmentPercussion, kMusicCalm);
    ASSERT_TRUE(Tracked(calm));
    // Brings the time to S + 5100, past the fade-in and between the grid points S + 4000 and S +
    // 8000.
    Run(5000);
    const uint32_t start = composer->GetLoopStart();
    EXPECT_FLOAT_EQ(0.0f, calm.handle->GetVolume()) << "faded in over two seconds";

    composer->SetIntensity(kMusicLow);
    Run(100);
    const uint32_t changed = sounds->GetCurrentTime() - 100;  // the time the composer's think saw
    KVMusicSegment& low1 = Segment("A", kSegmentPercussion, kMusicLow, 0);
    KVMusicSegment& low2 = Segment("A", kSegmentPercussion, kMusicLow, 1);
    EXPECT_TRUE(Tracked(low1) && Tracked(low2)) << "two layers of Low";
    EXPECT_FALSE(Tracked(calm)) << "the Calm layer is let go";
    // The change is seen at S + 5100, yet both layers count from S + 4000, the last multiple of
    // their 4000 ms. Waiting for the next grid point would hold Low back until S + 8000.
    for (KVMusicSegment* added : {&low1, &low2}) {
        EXPECT_TRUE(Playing(*added)) << added->file << " starts at once";
        EXPECT_EQ(start + 4000, added->startTime) << "in step with its last grid point";
        EXPECT_LT(added->handle->GetVolume(), 0.0f) << "still fading in";
    }
    // The order matters: with the stop in front the layer would be cut off, and the cast of the
    // front action below would give null.
    ASSERT_EQ(2u, calm.handle->ActionCount()) << "a fade, then a stop";
    auto* fade = dynamic_cast<RV3SoundActionFade*>(calm.handle->FrontAction());
    ASSERT_NE(nullptr, fade);
    EXPECT_FLOAT_EQ(-80.0f, fade->GetTargetVolume());
    // 5100 + 4000 is 9100, and the next multiple of 4000 is 12000. S + 8000 is passed over because
    // it would leave only 2.9 s.
    EXPECT_EQ(start + 12000, fade->GetEndTime()) << "the first grid point at least 4 s after " << changed - start;
    EXPECT_TRUE(Playing(calm));

    Run(2000);
    EXPECT_FLOAT_EQ(0.0f, low1.handle->GetVolume()) << "faded in within two seconds";
    // Runs 5000 ms, from S + 7200 to S + 12200, so that the stop behind the fade has had its turn
    // too.
    Run(start + 12000 - sounds->GetCurrentTime() + 200);
    EXPECT_FALSE(Playing(calm)) << "stopped once faded out";

    // Both Low layers go: the second fades until a grid point at least 2 s after the first one's.
    composer->SetIntensity(kMusicCalm);
    Run(100);
    const uint32_t now = sounds->GetCurrentTime() - 100;
    std::vector<uint32_t> ends;
    for (KVMusicSegment* removed : {&low1, &low2}) {
        auto* out = dynamic_cast<RV3SoundActionFade*>(removed->handle->FrontAction());
        ASSERT_NE(nullptr, out) << removed->file;
        ends.push_back(out->GetEndTime());
    }
    // Which of the two layers goes first is left open, so the end times are sorted before they are
    // compared.
    std::sort(ends.begin(), ends.end());
    // The change was seen at S + 12200. The first end is the grid point from S + 16200 on, S +
    // 20000; the second is the one from S + 22000 on, S + 24000. Both layers last 4000 ms, so
    // low1's grid serves for either.
    EXPECT_EQ(low1.NextBoundary(now + 4000), ends[0]);
    EXPECT_EQ(low1.NextBoundary(ends[0] + 2000), ends[1]);
}

TEST_F(MusicComposerTest, ARequestedSectionTakesOverAtTheNextLoopStart) {
    ASSERT_NO_FATAL_FAILURE(StartCalm());
    const uint32_t start = composer->GetLoopStart();
    KVMusicSegment& calm = Segment("A", kSegmentPercussion, kMusicCalm);
    Run(17000);  // into the second loop, whose layers are not chosen yet
    ASSERT_TRUE(Tracked(calm));
    ASSERT_TRUE(composer->SetSection("B"));
    // The lookup ignores case, so this names A. Asking for the section that is already current is
    // refused and does not cancel the request for B.
    EXPECT_FALSE(composer->SetSection("a")) << "the current section";
    EXPECT_EQ(composer->FindSection("B"), composer->GetNextSection()) << "the pending change stays";
    // Ends at S + 24200. The second loop runs from S + 16000 to S + 32000, so the composer, at S +
    // 24100, has just entered its last 8 s.
    Run(start + 16000 + 8200 - sounds->GetCurrentTime());  // into the last 8 s of the loop
    EXPECT_FALSE(Tracked(calm)) << "no layers are wanted while a change is pending";
    EXPECT_TRUE(Playing(calm)) << "it fades out on its grid";
    EXPECT_EQ(composer->FindSection("A"), composer->GetCurrentSection());
    Run(start + 32000 + 200 - sounds->GetCurrentTime());
    EXPECT_EQ(composer->FindSection("B"), composer->GetCurrentSection());
    EXPECT_EQ(composer->GetNextSection(), composer->GetCurrentSection());
    EXPECT_EQ(start + 32000, composer->GetLoopStart());
    // Ends at S + 40400. B's loop started at S + 32000, so its last 8 s began at S + 40000, and
    // the one-shot waits for S + 44000. The final run reaches S + 44400.
    Run(8200);
    KVMusicSegment& b = Segment("B", kSegmentPercussion, kMusicCalm);
    ASSERT_NE(nullptr, b.handle);
    ASSERT_EQ(1u, b.handle->ActionCount()) << "B's layers are chosen in its loop's last 8 s";
    EXPECT_EQ(start + 44000, b.handle->FrontAction()->GetTime()) << "a one-shot on its next grid point";
    EXPECT_FALSE(Tracked(b));
    Run(4000);
    EXPECT_TRUE(Playing(b));
}

TEST_F(MusicComposerTest, SetLoopTimeIsRefusedWhileSegmentsAreTracked) {
    ASSERT_NO_FATAL_FAILURE(StartCalm());
    // The tracked Calm percussion is the condition for the refusal. Grid points are counted from
    // the loop start, so moving it would put a playing segment out of step.
    ASSERT_FALSE(composer->GetTracked().empty());
    const uint32_t start = composer->GetLoopStart();
    EXPECT_FALSE(composer->SetLoopTime(1000));
    EXPECT_EQ(start, composer->GetLoopStart());
}

TEST_F(MusicComposerTest, SoundDetailOffStopsEveryTrackedSegmentAndSchedulesNothing) {
    ASSERT_NO_FATAL_FAILURE(StartCalm());
    Run(500);
    KVMusicSegment& calm = Segment("A", kSegmentPercussion, kMusicCalm);
    ASSERT_TRUE(Playing(calm));
    // Emptied first, so that the line looked for below can come from this switch-off alone.
    plat::ClearCapturedDebugOutput();
    settings.AdvancedSoundDetail = KVSettings::AdvancedSoundDetail::Off;
    composer->Reevaluate();
    Run(200);
    EXPECT_TRUE(composer->GetTracked().empty());
    EXPECT_FALSE(Playing(calm));
    const std::vector<std::string> lines = plat::CapturedDebugOutput();
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "Segment Stopped: calm.wav\n"));
    // Longer than the 16 s loop, so the run passes both the last 8 s of one loop and the start of
    // the next without anything being scheduled.
    Run(20000);
    EXPECT_TRUE(composer->GetTracked().empty()) << "nothing is scheduled";
    EXPECT_TRUE(composer->IsReevaluating()) << "the choice waits for the music to be heard again";
}

TEST_F(MusicComposerTest, AFillComesOnTheFirstTickAfterItsTimeAndAMissedOneShotCanPlayAgain) {
    composer->SetIntensity(kMusicLow);
    ASSERT_TRUE(composer->SetSection("A"));
    ASSERT_TRUE(composer->SetLoopTime(composer->GetLoopLength() - 100));
    KVMusicSegment& fill = Segment("A", kSegmentFill, kMusicLow);
    // The loop starts 100 ms into this run, which ends 7.9 s after that start; the next one ends
    // 16.1 s after it. The checks thus lie on either side of the fill's 10 s.
    Run(8000);
    EXPECT_EQ(0u, fill.handle ? fill.handle->ActionCount() : 0u) << "not before 10 s";
    EXPECT_FALSE(Playing(fill));
    Run(8200);
    EXPECT_TRUE(Playing(fill)) << "fillMin equal to fillMax: certain at the first tick after 10 s";

    // A frame far longer than the play's tolerance: the play is missed.
    fill.handle->Stop();
    ASSERT_TRUE(composer->QueueSegment(&fill, sounds->GetCurrentTime(), true));
    // One step of 3000 ms without the composer: the handle meets its play 3 s after the time it
    // was queued for.
    clock.Advance(3000);
    sounds->Think(3000.0f);
    ASSERT_TRUE(fill.handle->IsFinished());
    ASSERT_TRUE(composer->QueueSegment(&fill, sounds->GetCurrentTime() + 100, true));
    Run(2500);
    EXPECT_TRUE(Playing(fill)) << "the missed play does not keep the segment silent for good";
}

TEST_F(MusicComposerTest, ThreeAttackedUnitsGiveHighAtTheNextSecondAndMidAfterAbout102Seconds) {
    composer->SetIntensity(kMusicCalm);
    float seconds = 0.0f;
    // Neither the clock nor the composer runs here; time comes from the first argument. Ten
    // updates make 1000 ms, not yet more than a second, and the eleventh makes 1100. The bound of
    // 5 s ends the loop if High does not come.
    while (composer->GetIntensity() != kMusicHigh && seconds < 5.0f) {
        designer->UpdateMusicIntensity(100.0f, 3.0f);
        seconds += 0.1f;
    }
    EXPECT_NEAR(1.1f, seconds, 0.05f) << "the first update after more than a second";
    EXPECT_FLOAT_EQ(1.0f, designer->GetMusicLevel());
    seconds = 0.0f;
    // The same three units are passed in throughout, so High gives way although the fighting has
    // not let up.
    while (composer->GetIntensity() == kMusicHigh && seconds < 200.0f) {
        designer->UpdateMusicIntensity(100.0f, 3.0f);
        seconds += 0.1f;
    }
    EXPECT_EQ(kMusicMid, composer->GetIntensity());
    EXPECT_NEAR(102.0f, seconds, 2.0f);
    // At 1001 ms each call is more than a second and so counts as an update by itself.
    for (int update = 0; update < 3; ++update) designer->UpdateMusicIntensity(1001.0f, 0.0f);
    EXPECT_EQ(kMusicLow, composer->GetIntensity()) << "the fall of the counts lowers the level in proportion";
    EXPECT_FLOAT_EQ(0.0f, designer->GetMusicLevel());
}

TEST_F(MusicComposerTest, AfterTenQuietMinutesInOneSectionAnotherIsRequested) {
    ASSERT_NO_FATAL_FAILURE(StartCalm());
    // Ten minutes are 600000 ms, passed here in one step instead of some 6000 frames. The sound
    // manager has to think next to take up the new time. The composer does not think afterwards,
    // so the request is still pending, and B is the one section besides A.
    clock.Advance(600500);
    sounds->Think(100.0f);
    designer->UpdateMusicIntensity(1001.0f, 0.0f);
    EXPECT_EQ(composer->FindSection("B"), composer->GetNextSection());
}

}  // namespace
}  // namespace sounddesign
