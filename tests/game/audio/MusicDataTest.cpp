// The music's data: "composer.xnt" read into sections, segments and
// compositions; a segment's time grid and the length its sound gives it;
// the layer weights' distribution; the composer's section, intensity and
// loop time.

#include "SoundDesignFixture.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/sound/RV3SoundHandle2D.h"

namespace sounddesign {
namespace {

// The Calm themes give no duration, so their length has to come from their waves. B is empty to
// show the default loop length, the second Calm composition and second universal element are
// duplicates that must lose, and "calm" is written in both cases because names are matched without
// regard to it.
const char* const kComposer =
    "<composer>"
    "<section name=\"A\"><looplength>16000</looplength>"
    "<intensity name=\"calm\"><theme><file>long.wav</file></theme><theme><file>short.wav</file></theme>"
    "<percussion><file>short.wav</file><duration>4000</duration><weight>2.5</weight></percussion></intensity>"
    "<intensity name=\"None\"><theme><file>short.wav</file></theme></intensity>"
    "</section>"
    "<section name=\"B\"></section>"
    "<universal name=\"U\"><intensity name=\"High\"><fill><file>short.wav</file></fill></intensity></universal>"
    "<universal name=\"second\"></universal>"
    "<composition intensity=\"Calm\"><numthemelayers intensity=\"Calm\">0 0 0</numthemelayers>"
    "<numpercussionlayers intensity=\"calm\">1 3</numpercussionlayers>"
    "<filltiming intensity=\"Low\" type=\"vector2d\">10, 20</filltiming></composition>"
    "<composition intensity=\"Calm\"><numthemelayers intensity=\"Calm\">1</numthemelayers></composition>"
    "<composition intensity=\"High\"></composition>"
    "</composer>";

// There is no manual clock and nothing thinks here: the tests call the composer directly and
// compare against its loop start or the sound manager's time.
class MusicDataTest : public SoundDesignTest {
protected:
    MusicDataTest() {
        // 7.6 and 7.4 seconds of tone at 8000 Hz.
        soundfix::WriteBytes((cache / "long.wav").string(),
                             soundfix::PcmWave(1, 8000, soundfix::Tone(1, 8000, 7.6, 440.0, 0.5)));
        // The two lengths lie on either side of 7.5 s, so that one is rounded up and the other
        // down.
        soundfix::WriteBytes((cache / "short.wav").string(),
                             soundfix::PcmWave(1, 8000, soundfix::Tone(1, 8000, 7.4, 440.0, 0.5)));
        WriteData("resources/sounds/composer.xnt", kComposer);
        WriteData("resources/sounds/gui sounds.xnt", "<!-- one sound without a group --><guisound soundtype=\"link\"/>");
        designer = MakeDesigner();
        EXPECT_EQ(1, designer->Init());
        composer = designer->GetComposer();
    }

    std::unique_ptr<KVSoundDesigner> designer;
    // Belongs to the designer above and is valid as long as that lives.
    KVMusicComposer*                 composer = nullptr;
};

TEST_F(MusicDataTest, TheFileGivesSectionsSegmentsAndCompositions) {
    ASSERT_NE(nullptr, composer);
    ASSERT_EQ(2u, composer->GetSectionCount());
    KVMusicSection& a = *composer->FindSection("a");
    EXPECT_EQ(16000u, a.GetLoopLength());
    EXPECT_EQ(2u, a.Segments(kSegmentTheme, kMusicCalm).size());
    ASSERT_EQ(1u, a.Segments(kSegmentPercussion, kMusicCalm).size());
    EXPECT_FLOAT_EQ(2.5f, a.Segments(kSegmentPercussion, kMusicCalm)[0]->weight);
    EXPECT_EQ(0u, a.Segments(kSegmentTheme, kMusicOff).size()) << "a block named None adds nothing";
    EXPECT_EQ(KVMusicSection::kDefaultLoopLength, composer->FindSection("B")->GetLoopLength());
    ASSERT_NE(nullptr, composer->GetUniversalSection());
    EXPECT_EQ("U", composer->GetUniversalSection()->GetName()) << "the first universal element";

    const KVMusicComposition* calm = composer->GetComposition(kMusicCalm);
    ASSERT_NE(nullptr, calm);
    // Weights are kept as running totals divided by their sum. A list that adds up to zero, as 0 0
    // 0 does, is treated as equal weights, hence 1/3, 2/3 and 1.
    const std::vector<float> thirds = calm->themeWeights[kMusicCalm];
    ASSERT_EQ(3u, thirds.size()) << "the first composition of an intensity wins";
    EXPECT_FLOAT_EQ(1.0f / 3, thirds[0]);
    EXPECT_FLOAT_EQ(2.0f / 3, thirds[1]);
    EXPECT_FLOAT_EQ(1.0f, thirds[2]);
    ASSERT_EQ(2u, calm->percussionWeights[kMusicCalm].size());
    // 1 3 adds up to 4, so the totals become 1/4 and 4/4: no layer in a quarter of the draws, one
    // layer in the rest.
    EXPECT_FLOAT_EQ(0.25f, calm->percussionWeights[kMusicCalm][0]);
    EXPECT_FLOAT_EQ(1.0f, calm->percussionWeights[kMusicCalm][1]);
    EXPECT_EQ(kMusicLow, calm->fillIntensity);
    EXPECT_FLOAT_EQ(10.0f, calm->fillMin);
    EXPECT_FLOAT_EQ(20.0f, calm->fillMax);
    EXPECT_EQ(kMusicOff, composer->GetComposition(kMusicHigh)->fillIntensity) << "no fill without filltiming";

    // The third slot is there to catch a count of 2. Some 150 zeros and 450 ones are expected, too
    // far apart for chance to upset the comparison.
    int counts[3] = {};
    for (int draw = 0; draw < 600; ++draw) ++counts[calm->PickLayerCount(kSegmentPercussion, kMusicCalm)];
    EXPECT_EQ(0, counts[2]) << "1 3: never two layers";
    EXPECT_GT(counts[1], counts[0]);
    EXPECT_EQ(0, calm->PickLayerCount(kSegmentTheme, kMusicHigh)) << "an empty list plays no layer";
}

TEST_F(MusicDataTest, SegmentsGetTheirLengthFromTheirSoundAndKeepAGrid) {
    KVMusicSection& a = *composer->FindSection("A");
    KVMusicSegment& longer = *a.Segments(kSegmentTheme, kMusicCalm)[0];
    KVMusicSegment& shorter = *a.Segments(kSegmentTheme, kMusicCalm)[1];
    // Caching comes first because it sets the duration, and the grid checks below step by that
    // duration.
    ASSERT_EQ(1, longer.Cache(true));
    ASSERT_EQ(1, shorter.Cache(true));
    EXPECT_EQ(8000u, longer.duration) << "7.6 s rounds to 8 s";
    EXPECT_EQ(7000u, shorter.duration) << "7.4 s rounds to 7 s";

    // From here on the longer theme has grid points every 8000 ms. At 30 ms past one the given
    // time itself comes back; at 60 ms the tolerance is exceeded and the next point, s + 16000, is
    // the answer.
    const uint32_t s = composer->GetLoopStart();
    EXPECT_EQ(s + 8000 + 30, longer.NextBoundary(s + 8000 + 30)) << "within 50 ms of a grid point: at once";
    EXPECT_EQ(s + 16000, longer.NextBoundary(s + 8000 + 60));
    EXPECT_EQ(s + 8000, longer.PrevBoundary(s + 8000 + 60));
    // Without a duration there is no grid to round to, so the time comes back unchanged.
    KVMusicSegment gridless(kSegmentFill, kMusicLow, &a, nullptr);
    EXPECT_EQ(1234u, gridless.NextBoundary(1234u));

    // Both themes were cached above and the None block added no segment, so the percussion is all
    // that is left: one call finds it, the next finds nothing.
    EXPECT_TRUE(a.CacheNextSegment()) << "the percussion segment has no handle yet";
    EXPECT_FALSE(a.CacheNextSegment()) << "every segment cached";
    // A has no fill of its own and U's stands under High, so one can be found only across all
    // intensities and with the universal section included.
    KVMusicSegment* picked = a.PickSegment(kSegmentFill, KVMusicSection::kAllIntensities, true);
    ASSERT_NE(nullptr, picked);
    EXPECT_EQ(composer->GetUniversalSection(), picked->section) << "the universal section's fills are offered too";
}

TEST_F(MusicDataTest, TheComposersSectionIntensityAndLoopTime) {
    EXPECT_EQ(nullptr, composer->GetCurrentSection());
    EXPECT_TRUE(composer->SetSection("b"));
    EXPECT_EQ(composer->FindSection("B"), composer->GetNextSection());
    EXPECT_FALSE(composer->SetSection("nowhere"));
    EXPECT_EQ(composer->FindSection("B"), composer->GetNextSection()) << "a pending change stays pending";

    // The override comes first; the SetIntensity after it must leave Mid in place.
    composer->OverrideIntensity(kMusicMid);
    composer->SetIntensity(kMusicLow);
    EXPECT_EQ(kMusicMid, composer->GetIntensity()) << "a script holds the intensity";

    RV3SoundManager& sounds = *app.GetSoundManager();
    // The loop start is the current time less the loop time. A loop time greater than the current
    // time would put it below zero and is refused, while 500 simply sets the start 500 ms back.
    EXPECT_FALSE(composer->SetLoopTime(sounds.GetCurrentTime() + 100000)) << "before the clock's start";
    ASSERT_TRUE(composer->SetLoopTime(500));
    EXPECT_EQ(sounds.GetCurrentTime() - 500, composer->GetLoopStart());

    // Entering the loading state replaces the pending request for B with one for A and asks for a
    // new choice of layers.
    designer->SetState(KVSoundDesigner::kStateLoading);
    EXPECT_EQ(composer->FindSection("A"), composer->GetNextSection());
    EXPECT_TRUE(composer->IsReevaluating());
}

}  // namespace
}  // namespace sounddesign
