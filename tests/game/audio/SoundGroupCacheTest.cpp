// The sound groups' cache file: written byte for byte as the start reads it,
// read back and written again the same; names and files with markup
// characters; the caching rules that must survive it.

#include "SoundDesignFixture.h"
#include "rv3/core/RV3Exception.h"

namespace sounddesign {
namespace {

// Takes sound groups through a full round trip: definitions are parsed into one designer, saved to
// the cache file, and loaded by a second designer that has nothing but that file and the curves.
// The first designer lives in an inner scope, so nothing it held in memory can help the second.
// Curves are loaded before groups in both, because a group names its curve and keeps the index
// found for it. One test compares the text with a stored golden file, the other checks values that
// are easily lost on the way.
const char* const kCacheCurves =
    "<rolloffcurves>"
    "<rolloffcurve name=\"near\"><pt type=\"vector2d\">1, -10</pt><pt type=\"vector2d\">3, -30</pt></rolloffcurve>"
    "<rolloffcurve name=\"far\"><pt type=\"vector2d\">10, -5</pt></rolloffcurve>"
    "</rolloffcurves>";

class SoundGroupCacheTest : public SoundDesignTest {
protected:
    // The base fixture's constructor has already emptied and recreated both folders, so the curves
    // and waves written here stay for the test.
    SoundGroupCacheTest() {
        WriteData("resources/sounds/RolloffCurves.xnt", kCacheCurves);
        // One match of the pattern: the order of several would be the folder's.
        for (const char* name : {"hoof1.wav", "tone.wav", "wind.wav"}) WriteWave(name);
    }
    // Gives an empty string when the file does not exist, as ReadText reports no error.
    std::string CacheText() { return ReadText(folder / "resources/sounds/SoundsGroups.xnt"); }
};

// Any change to the order, spacing or number format of the saved text fails this test, even if the
// file still loads, and then the golden file has to change with it.
TEST_F(SoundGroupCacheTest, TheCacheIsWrittenAsTheGoldenFileAndReadBackTheSame) {
    settings.SoundVariations = 1.0f;
    {
        std::unique_ptr<KVSoundDesigner> designer = MakeDesigner();
        designer->LoadRolloffCurves();
        AddGroup(*designer,
                 "<soundgroup name=\"cavalry_walk\" normalize=\"false\">"
                 "<flags type=\"stringlist\">Cavalry, grassshort</flags>"
                 "<notflags type=\"stringlist\">waterdeep</notflags>"
                 "<minsize>2</minsize><maxsize>12.5</maxsize><probability>0.75</probability>"
                 "<lod type=\"vector2d\">0.8, 2</lod><lod type=\"vector2d\">0.3, 4</lod>"
                 "<volume>-3</volume>"
                 "<custrolloff type=\"vector2d\">5, -6</custrolloff><custrolloff type=\"vector2d\">40, -60</custrolloff>"
                 "<sound><file>hoof*.wav</file><weight>0.5</weight></sound>"
                 "<sound wildcard=\"false\"><file>tone.wav</file><weight>1</weight>"
                 "<channels type=\"stringlist\">l, r</channels></sound>"
                 "</soundgroup>");
        AddGroup(*designer, "<soundgroup name=\"wind\"><sound wildcard=\"false\"><file>wind.wav</file></sound>"
                            "</soundgroup>");
        ASSERT_EQ(1, designer->SaveSoundGroupCache());
    }
    const std::string golden = ReadText(std::filesystem::path(KESTRION_AUDIO_GOLDEN_DIR) / "SoundsGroups.xnt");
    // A missing golden file reads as empty text, and would match a cache that was never written.
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(golden, CacheText());

    std::unique_ptr<KVSoundDesigner> designer = MakeDesigner();
    designer->LoadRolloffCurves();
    designer->LoadSoundGroupCache(false);
    ASSERT_EQ(2u, designer->GetSoundGroupCount());
    const KVSoundGroup& cavalry = *designer->FindSoundGroup("cavalry_walk");
    // The two flag names come back as two bits, 32 and 64, combined in one value.
    EXPECT_EQ(32u | 64u, cavalry.GetFlags());
    ASSERT_EQ(2u, cavalry.GetSounds().size());
    // Both channels, l and r, give the bits 1 and 2, together 3.
    EXPECT_EQ(3u, cavalry.GetSounds()[1].channels);
    // The custom point at distance 5 gives -6 and the group's volume adds -3, so the result is -9.
    EXPECT_FLOAT_EQ(-6.0f + -3.0f, cavalry.GetRolloff(5.0f)) << "the custom points, not a curve";
    EXPECT_TRUE(designer->IsLoadingSoundGroups()) << "reading the cache turns the group caching on";
    ASSERT_EQ(1, designer->SaveSoundGroupCache());
    EXPECT_EQ(golden, CacheText()) << "read back and written again";

    try {
        // The groups are still defined from the first load, so the first name in the file,
        // cavalry_walk, already collides.
        designer->LoadSoundGroupCache(false);
        ADD_FAILURE() << "a second load without reload";
    } catch (const RV3Exception& error) {
        EXPECT_STREQ("Sound group already defined: cavalry_walk", error.what());
    }
    // Passing true allows names that are already defined; the count stays at 2 instead of growing
    // to 4.
    designer->LoadSoundGroupCache(true);
    EXPECT_EQ(2u, designer->GetSoundGroupCount()) << "a reload reads the groups it has again";
}

TEST_F(SoundGroupCacheTest, MarkupInNamesAndFilesAndTheCachingRulesSurviveTheCache) {
    WriteWave("x<1>.wav");
    {
        std::unique_ptr<KVSoundDesigner> designer = MakeDesigner();
        designer->LoadRolloffCurves();
        // Parsing turns the entities into plain characters, so the group is named A&B in memory.
        // Saving must escape them again, or the cache would not parse.
        AddGroup(*designer, "<soundgroup name=\"A&amp;B\"><sound wildcard=\"false\"><file>x&lt;1&gt;.wav</file>"
                            "</sound></soundgroup>");
        AddGroup(*designer, "<soundgroup name=\"river\"><mintocache>2</mintocache><streamonly>true</streamonly>"
                            "<rollofftype>far</rollofftype>"
                            "<sound wildcard=\"false\"><file>wind.wav</file></sound>"
                            "<sound wildcard=\"false\"><file>tone.wav</file></sound></soundgroup>");
        ASSERT_EQ(1, designer->SaveSoundGroupCache());
    }
    std::unique_ptr<KVSoundDesigner> designer = MakeDesigner();
    designer->LoadRolloffCurves();
    designer->LoadSoundGroupCache(false);
    ASSERT_EQ(2u, designer->GetSoundGroupCount());
    // Looks up the plain name; a name escaped twice on the way would not be found.
    const KVSoundGroup* marked = designer->FindSoundGroup("A&B").Get();
    ASSERT_NE(nullptr, marked) << CacheText();
    ASSERT_EQ(1u, marked->GetSounds().size());
    // The definition gave a bare file name, while the loaded sound carries the full path in the
    // wave cache.
    EXPECT_EQ((cache / "x<1>.wav").string(), marked->GetSounds()[0].file);

    const KVSoundGroup* river = designer->FindSoundGroup("river").Get();
    ASSERT_NE(nullptr, river);
    EXPECT_TRUE(river->IsStreamOnly());
    EXPECT_EQ(2u, river->GetMinToCache());
    // "far" is second in kCacheCurves, so its index is 1; falling back to the first curve would
    // give 0.
    EXPECT_EQ(1, river->GetRolloffCurve()) << "the second curve, by name";
}

}  // namespace
}  // namespace sounddesign
