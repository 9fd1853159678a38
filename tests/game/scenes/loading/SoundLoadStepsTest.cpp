// The sound design's load steps over a test designer: the designer made and
// started once, the sound groups' first sounds cached one per call (a sound
// that does not cache ends its group's share), and the music loaded a
// segment per call, section by section.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../../audio/QuietSoundDesigner.h"
#include "SoundFixtures.h"
#include "game/audio/KVSoundLoadItems.h"
#include "platform/DebugOutput.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/sound/RV3Sound.h"
#include "rv3/sound/RV3SoundManager.h"
#include "rv3/win32/RV3Win32FileSystem.h"

namespace {

// A group of the sound files given (unnormalized weights of 0.9, which the
// step's Normalize replaces), read as the designer reads a definition.
std::unique_ptr<KVSoundGroup> MakeGroup(RV3SoundManager* sounds, bool streamOnly, uint32_t minToCache,
                                        const std::vector<std::string>& files) {
    // The element carries normalize="false", so the weights stay at 0.9 when the group is loaded
    // and a different weight afterwards comes from the step.
    std::string text = "<soundgroup name=\"g\" normalize=\"false\"><mintocache>" + std::to_string(minToCache) +
                       "</mintocache><streamonly>" + (streamOnly ? "true" : "false") + "</streamonly>";
    // An empty file list is allowed and gives a group without sounds, which the cache test uses
    // for its second group.
    for (const std::string& file : files)
        text += "<sound wildcard=\"false\"><file>" + file + "</file><weight>0.9</weight></sound>";
    text += "</soundgroup>";
    RV3ConfigNode root(nullptr, std::string(), 0);
    // EXPECT is used here and below because the ASSERT macros return without a value and cannot
    // stand in a function that returns the group.
    EXPECT_EQ(1, root.ParseText(text.data(), text.size()));
    auto group = std::make_unique<KVSoundGroup>(sounds, nullptr);
    root.Rewind();
    EXPECT_EQ(1, root.FindChild("soundgroup"));
    // The group is read from the child that FindChild stopped on, so the search has to come first.
    group->Load(root.CurrentChild());
    return group;
}

// The weight the step's Normalize gives the first sound.
float NormalizedFirstWeight(const KVSoundGroup& group) {
    // A stream-only group shares the weight among all its sounds, any other group only among the
    // cached ones. Three sounds with two cached give 1/2 each; two stream-only sounds also give
    // 1/2, although none is cached.
    const uint32_t available = group.IsStreamOnly() ? static_cast<uint32_t>(group.GetSounds().size())
                                                    : group.GetCachedCount();
    // With nothing cached in a group that is not stream-only the answer is 0, which also avoids
    // dividing by zero.
    return available == 0 ? 0.0f : 1.0f / static_cast<float>(available);
}

// Stands in for a music section with a fixed number of segments. Asking for whole intensities is
// only recorded and does not use up segments, so the two ways of loading can be checked apart.
struct TestSection : KVMusicSection {
    explicit TestSection(int segments) : left(segments) {}
    int CacheSegments(int32_t intensity) override {
        cachedIntensities.push_back(intensity);
        return 1;
    }
    // False comes on the call after the last segment, not with it: a section of two segments
    // answers true, true, false and so takes three calls to finish.
    bool CacheNextSegment() override {
        if (left == 0) return false;
        --left;
        ++loaded;
        return true;
    }
    int              left, loaded = 0;
    std::vector<int> cachedIntensities;
};

// The sections are borrowed pointers to the test's own objects and may include null entries. Only
// the name "A" is found, and it gives the first entry; at() throws if a test lets that search run
// with no sections.
struct TestComposer : KVMusicComposer {
    KVMusicSection* FindSection(const std::string& name) override { return name == "A" ? sections.at(0) : nullptr; }
    std::size_t GetSectionCount() const override { return sections.size(); }
    KVMusicSection* GetSection(std::size_t index) override { return sections.at(index); }
    KVMusicSection* GetCurrentSection() override { return current; }
    std::vector<KVMusicSection*> sections;
    KVMusicSection*              current = nullptr;
};

// Holds plain pointers to groups and composer, so the test must keep these alive as long as the
// designer is used. By default Init succeeds, there is no composer and there are no groups; each
// test sets just what it needs.
struct TestDesigner : QuietSoundDesigner {
    int Init() override {
        ++inits;
        return initAnswer;
    }
    KVMusicComposer* GetComposer() override { return composer; }
    std::size_t GetSoundGroupCount() const override { return groups.size(); }
    KVSoundGroup* GetSoundGroup(std::size_t index) override { return groups.at(index); }

    int                        inits = 0, initAnswer = 1;
    KVMusicComposer*           composer = nullptr;
    std::vector<KVSoundGroup*> groups;
};

// An application with a sound manager on the null device over a scratch
// folder holding a good wave file and a damaged one.
class SoundLoadStepsTest : public testing::Test {
protected:
    SoundLoadStepsTest() {
        folder = std::filesystem::path(KESTRION_TEST_HOME) / "soundsteps";
        std::filesystem::create_directories(folder);
        soundfix::WriteBytes((folder / "good.wav").string(),
                             soundfix::PcmWave(1, 8000, soundfix::Tone(1, 8000, 0.05, 440.0, 0.5)));
        // The seven bytes begin with the RIFF tag but break off inside the four-byte size field,
        // so there is no complete wave header to read.
        soundfix::WriteBytes((folder / "damaged.wav").string(), {'R', 'I', 'F', 'F', 1, 2, 3});
        app.GetStrings().company = L"KestrionTests";
        app.GetStrings().product = L"SoundSteps";
        auto files = std::make_unique<RV3FileManager>(&app.GetStrings());
        files->Mount(std::make_unique<RV3Win32FileSystem>(L""), 0);
        app.AdoptFileManager(std::move(files));
        // The sound manager is started with the application, which already has its file manager
        // and names by then.
        app.AdoptSoundManager(std::make_unique<RV3SoundManager>());
        EXPECT_TRUE(app.GetSoundManager()->Init(&app));
        good = app.GetSoundManager()->GetSoundIndex((folder / "good.wav").string(), true);
        good2 = app.GetSoundManager()->GetSoundIndex((folder / "good2.wav").string(), true);
        // The fixture is built anew for each test, so good2.wav may be left from an earlier one;
        // without overwrite_existing copy_file would throw.
        std::filesystem::copy_file(folder / "good.wav", folder / "good2.wav",
                                   std::filesystem::copy_options::overwrite_existing);
        damaged = app.GetSoundManager()->GetSoundIndex((folder / "damaged.wav").string(), true);
        // Capturing begins last and the buffer is emptied, so output of the setup above does not
        // mix with that of the steps.
        plat::CaptureDebugOutput(true);
        plat::ClearCapturedDebugOutput();
    }
    // The capture is switched through a free function and not held by the fixture, so it has to be
    // turned off here or it would stay on for later tests.
    ~SoundLoadStepsTest() override { plat::CaptureDebugOutput(false); }

    std::filesystem::path folder;
    RV3App                app;
    int32_t               good = -1, good2 = -1, damaged = -1;
};

TEST_F(SoundLoadStepsTest, SoundGroupsCacheTheirFirstSoundsOnePerCallAndAlwaysEnd) {
    struct Case {
        const char*          name;
        bool                 streamOnly;
        uint32_t             minToCache;
        std::vector<int32_t> sounds;  // by the fixture's names: 0 good, 1 good2, 2 damaged
        // Calls include the one that ends the group. Two cached sounds take 2 + 1 = 3 calls, and a
        // group with nothing to cache takes 1. With good, damaged, good2 the first call caches,
        // the second meets the damaged sound and ends the group, so good2 is never reached: 2
        // calls, 1 cached.
        int                  calls;
        std::size_t          cached;
    };
    const Case cases[] = {
        {"two of three cached, then the group ends", false, 2, {0, 1, 2}, 3, 2},
        {"stream-only: nothing cached", true, 2, {0, 1}, 1, 0},
        {"nothing to cache", false, 0, {0, 1}, 1, 0},
        {"a sound that does not cache ends the group", false, 3, {0, 2, 1}, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> files;
        for (int32_t sound : c.sounds)
            files.push_back((folder / (sound == 0 ? "good.wav" : sound == 1 ? "good2.wav" : "damaged.wav")).string());
        // The same sounds may have been cached by an earlier case: flush them.
        for (int32_t index : {good, good2, damaged}) app.GetSoundManager()->GetSoundByIndex(index, true)->Flush();
        std::unique_ptr<KVSoundGroup> made = MakeGroup(app.GetSoundManager(), c.streamOnly, c.minToCache, files);
        // The empty second group keeps the step unfinished when the first one ends. Progress then
        // stops at 1/2, where the state of the first group can be checked.
        std::unique_ptr<KVSoundGroup> second = MakeGroup(app.GetSoundManager(), true, 0, {});
        KVSoundGroup& group = *made;
        TestDesigner designer;
        designer.groups = {&group, second.get()};
        // The step is given a function that yields the designer. It captures by reference, so the
        // designer is declared before the step and outlives it.
        SoundGroupLoadItem step(&app, [&] { return static_cast<KVSoundDesigner*>(&designer); });
        float progress = -1.0f;
        int calls = 0;
        // The limit of 20 calls makes a step that never advances fail the checks below instead of
        // hanging the test. Progress starts at -1, outside the range of 0 to 1 that is checked
        // here.
        while (calls < 20 && !(calls > 0 && progress >= 0.5f)) {
            step.Step(&progress);
            ++calls;
        }
        EXPECT_EQ(c.calls, calls);
        EXPECT_FLOAT_EQ(0.5f, progress) << "one of two groups finished";
        EXPECT_EQ(c.cached, group.GetCachedCount());
        // Stops the test on an empty group, since front() on an empty vector is undefined.
        ASSERT_FALSE(group.GetSounds().empty());
        EXPECT_FLOAT_EQ(NormalizedFirstWeight(group), group.GetSounds().front().weight)
            << "recomputed as the group is left";
        EXPECT_FALSE(step.IsDone());
        // The second group has nothing to cache, so a single further call finishes it and the
        // step.
        step.Step(&progress);
        EXPECT_TRUE(step.IsDone());
        EXPECT_FLOAT_EQ(1.0f, progress);
    }
}

TEST_F(SoundLoadStepsTest, DesignersWithoutGroupsOrWithAMissingSound) {
    TestDesigner none;
    SoundGroupLoadItem empty(&app, [&] { return static_cast<KVSoundDesigner*>(&none); });
    float progress = 0.0f;
    empty.Step(&progress);
    EXPECT_TRUE(empty.IsDone());
    EXPECT_FLOAT_EQ(1.0f, progress);

    // Without a sound manager the group's sound has no index.
    std::unique_ptr<KVSoundGroup> lost = MakeGroup(nullptr, false, 1, {"lost.wav"});
    // One sound is wanted and the only one has no index, so the search for the next uncached sound
    // comes up empty and the step raises instead of ending the group quietly.
    TestDesigner designer;
    designer.groups = {lost.get()};
    SoundGroupLoadItem step(&app, [&] { return static_cast<KVSoundDesigner*>(&designer); });
    try {
        step.Step(&progress);
        // Reached only if Step returns normally; otherwise the missing exception would go
        // unnoticed.
        ADD_FAILURE() << "no exception";
    } catch (const RV3Exception& error) {
        EXPECT_STREQ("Error caching sound group. Could not find next uncached sound.", error.what());
    }
}

TEST_F(SoundLoadStepsTest, TheDesignerIsMadeAndStartedOnceAndLoadsTheMainSection) {
    TestSection a(2), current(1);
    TestComposer composer;
    composer.sections = {&a};
    composer.current = &current;
    std::unique_ptr<KVSoundDesigner> held;
    TestDesigner* made = nullptr;
    // The slot is a getter and a setter over held, which owns the designer. The step hands its
    // designer over through the setter, so held must be declared before it and live longer.
    KVSoundDesignerSlot slot{[&] { return held.get(); }, [&](std::unique_ptr<KVSoundDesigner> d) { held = std::move(d); }};
    SoundDesignerLoadItem step(&app, slot, [&](RV3App*) {
        auto designer = std::make_unique<TestDesigner>();
        designer->composer = &composer;
        // Set to true beforehand so that finding it false after the step shows that the step
        // cleared it.
        designer->loadingSoundGroups = true;
        // The plain pointer is taken before the move below, which leaves the unique_ptr empty.
        made = designer.get();
        return std::unique_ptr<KVSoundDesigner>(std::move(designer));
    });
    EXPECT_FALSE(step.IsDone());
    float progress = 0.0f;
    step.Step(&progress);
    EXPECT_TRUE(step.IsDone());
    EXPECT_FLOAT_EQ(1.0f, progress);
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(held.get(), made);
    EXPECT_EQ(1, made->inits);
    EXPECT_FALSE(made->loadingSoundGroups) << "the groups are cached by the steps until the screen ends";
    // Comparing whole vectors checks both the intensity and that each section was asked exactly
    // once: one is found by the name "A", the other is the composer's current section.
    EXPECT_EQ(std::vector<int>{KVMusicSection::kAllIntensities}, a.cachedIntensities);
    EXPECT_EQ(std::vector<int>{KVMusicSection::kAllIntensities}, current.cachedIntensities);
    step.Step(&progress);
    EXPECT_EQ(1, made->inits) << "made once";

    const struct {
        const char* name;
        bool        makes;
        int         initAnswer;
        const char* message;
    } failures[] = {{"no designer", false, 1, "Could not create sound designer."},
                    {"Init fails", true, 0, "Could not initialize sound designer."}};
    for (const auto& f : failures) {
        SCOPED_TRACE(f.name);
        // Empties the slot so that each failing step starts without a designer. The designer that
        // made points to is destroyed here, so made must not be used from this point on.
        held.reset();
        SoundDesignerLoadItem failing(&app, slot, [&](RV3App*) {
            // Both returns have to be of the same type, since the lambda's return type is deduced;
            // hence the explicit base class pointer here and below.
            if (!f.makes) return std::unique_ptr<KVSoundDesigner>();
            auto designer = std::make_unique<TestDesigner>();
            designer->initAnswer = f.initAnswer;
            return std::unique_ptr<KVSoundDesigner>(std::move(designer));
        });
        try {
            failing.Step(&progress);
            ADD_FAILURE() << "no exception";
        } catch (const RV3Exception& error) {
            EXPECT_STREQ(f.message, error.what());
        }
    }
}

TEST_F(SoundLoadStepsTest, TheMusicLoadsASegmentPerCallSectionBySection) {
    TestSection a(2), b(1);
    TestComposer composer;
    // Three entries make each finished one worth 1/3. Calls 1 and 2 load A's segments (0), call 3
    // gets false from A (1/3), call 4 passes the null entry (2/3), call 5 loads B's segment (still
    // 2/3) and call 6 ends B (1).
    composer.sections = {&a, nullptr, &b};
    TestDesigner designer;
    designer.composer = &composer;
    ComposerLoadItem step(&app, [&] { return static_cast<KVSoundDesigner*>(&designer); });
    std::vector<float> progress;
    for (int call = 0; call < 20 && !step.IsDone(); ++call) {
        float p = 0.0f;
        step.Step(&p);
        progress.push_back(p);
    }
    // A: two segments then its end; the empty entry; B: one segment then its end.
    const std::vector<float> expected = {0.0f, 0.0f, 1.0f / 3, 2.0f / 3, 2.0f / 3, 1.0f};
    // Sizes must match before the loop below indexes both vectors.
    ASSERT_EQ(expected.size(), progress.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_FLOAT_EQ(expected[i], progress[i]) << i;
    EXPECT_EQ(2, a.loaded);
    EXPECT_EQ(1, b.loaded);

    TestDesigner silent;
    ComposerLoadItem none(&app, [&] { return static_cast<KVSoundDesigner*>(&silent); });
    // Without a composer the step is done before its first call, yet a call still reports full
    // progress.
    EXPECT_TRUE(none.IsDone());
    float p = 0.0f;
    none.Step(&p);
    EXPECT_FLOAT_EQ(1.0f, p);
}

}  // namespace
