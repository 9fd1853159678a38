// A sound group's weights and random pick over what it has cached, its cache
// target from the settings and its "lod" pairs, and its definition errors.

#include "SoundDesignFixture.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/sound/RV3Sound.h"

#include <set>

namespace sounddesign {
namespace {

// Builds sound groups from small XML-like definitions and checks what they expose. The constructor
// writes the wave files first, so that each test can name them through Sounds or in its own
// markup. A test then makes a designer, adds or loads a group, changes which sounds count as
// cached, and reads back entries, weights, picks or the cache target. The failure tests compare
// the whole exception text. Settings come from the fixture and are set before the designer is
// made.
class SoundGroupTest : public SoundDesignTest {
protected:
    SoundGroupTest() {
        for (const char* name : {"a.wav", "b.wav", "c.wav", "d.wav", "e.wav"}) WriteWave(name);
    }
    // Entry i names the file with letter 'a' + i, so Sounds(2) gives a.wav and b.wav. Only a to e
    // are written, which makes 5 the largest useful count.
    static std::string Sounds(int count) {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += std::string("<sound wildcard=\"false\"><file>") + static_cast<char>('a' + i) + ".wav</file></sound>";
        return text;
    }
};

TEST_F(SoundGroupTest, WeightsAndPicksFollowTheAvailableSounds) {
    struct Case {
        const char*        name;
        bool               streamOnly;
        std::vector<int>   cached;  // entries marked cached
        std::vector<float> weights;
        // Over many picks, how often each entry is answered (-1 for none).
        std::vector<int> picked;
    };
    // The expected weights are running totals: position divided by the number of available sounds.
    // With two of four cached that is 1/2, 2/2, 3/2, 4/2, so entry 1 already reaches 1.0 and is
    // the only answer expected. With nothing available the weights are all 0 rather than a
    // division by zero.
    const Case cases[] = {
        {"all four available", true, {}, {0.25f, 0.5f, 0.75f, 1.0f}, {0, 1, 2, 3}},
        {"second and third cached", false, {1, 2}, {0.5f, 1.0f, 1.5f, 2.0f}, {1}},
        {"none available", false, {}, {0.0f, 0.0f, 0.0f, 0.0f}, {-1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<KVSoundDesigner> designer = MakeDesigner();
        KVSoundGroup& group = AddGroup(*designer, std::string("<soundgroup name=\"g\"><mintocache>0</mintocache>") +
                                                      "<streamonly>" + (c.streamOnly ? "true" : "false") +
                                                      "</streamonly>" + Sounds(4) + "</soundgroup>");
        for (int entry : c.cached) group.MarkCached(group.GetSounds()[static_cast<std::size_t>(entry)].soundId);
        // Read after the marking above, because the weights depend on how many sounds are cached.
        std::vector<float> weights;
        for (const KVSoundGroupEntry& entry : group.GetSounds()) weights.push_back(entry.weight);
        ASSERT_EQ(c.weights.size(), weights.size());
        for (std::size_t i = 0; i < weights.size(); ++i) EXPECT_FLOAT_EQ(c.weights[i], weights[i]) << i;

        std::set<int> seen;
        // Only which entries turn up is compared, not their frequency. With four equal shares, 400
        // draws make missing one practically impossible.
        for (int draw = 0; draw < 400; ++draw) {
            const int32_t id = group.Pick();
            // Stays -1 when the picked id belongs to no entry, which is how the case with no
            // available sound shows up.
            int entry = -1;
            for (std::size_t i = 0; i < group.GetSounds().size(); ++i)
                if (group.GetSounds()[i].soundId == id) entry = static_cast<int>(i);
            seen.insert(entry);
        }
        EXPECT_EQ(std::set<int>(c.picked.begin(), c.picked.end()), seen);
    }
}

TEST_F(SoundGroupTest, TheCacheTargetFollowsTheShareAndTheLodPairs) {
    struct Case {
        const char* name;
        float       share;
        int         sounds;
        const char* lod;
        uint32_t    target;
    };
    // Half of five is 2.5, giving 3. With pairs, a share of 0.5 passes over the 0.3 threshold and
    // takes the 2 that goes with 0.8. A share of 1.5 on four sounds would be 6 and is held to 4,
    // just as a pair asking for 6 is held to 2.
    const Case cases[] = {
        {"half of five, rounded up", 0.5f, 5, "", 3},
        {"the pairs whose threshold is not below the share", 0.5f, 5,
         "<lod type=\"vector2d\">0.8, 2</lod><lod type=\"vector2d\">0.3, 4</lod>", 2},
        {"a pair with one value: every sound", 0.5f, 5, "<lod>0.5</lod>", 5},
        {"a share above 1 never asks for more sounds than there are", 1.5f, 4, "", 4},
        {"nor do the pairs", 0.5f, 2, "<lod type=\"vector2d\">0.8, 6</lod>", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings.SoundVariations = c.share;
        std::unique_ptr<KVSoundDesigner> designer = MakeDesigner();
        KVSoundGroup& group =
            AddGroup(*designer, std::string("<soundgroup name=\"g\">") + c.lod + Sounds(c.sounds) + "</soundgroup>");
        EXPECT_EQ(c.target, group.GetCacheTarget());
    }
}

TEST_F(SoundGroupTest, DefinitionErrors) {
    std::unique_ptr<KVSoundDesigner> designer = MakeDesigner();
    const struct {
        const char* definition;
        const char* message;
    } cases[] = {
        {"<soundgroup name=\"few\"><mintocache>3</mintocache><sound wildcard=\"false\"><file>a.wav</file></sound>"
         "<sound wildcard=\"false\"><file>b.wav</file></sound></soundgroup>",
         "Error initializing sound group: few. Min sounds to cache exceeds number of defined soudns."},
        {"<soundgroup name=\"f\"><flags type=\"stringlist\">cavalry, dragons</flags></soundgroup>",
         "Unrecognized object sound layer: dragons"},
        {"<soundgroup name=\"r\"><rollofftype>nowhere</rollofftype></soundgroup>", "Unknown rolloff curve: nowhere."},
    };
    // The texts must match character for character, so a changed spelling or full stop in a
    // message fails here.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.definition);
        // A fresh group for each case, loaded directly, keeps a failed load from affecting the
        // next definition.
        KVSoundGroup group(app.GetSoundManager(), designer.get());
        std::unique_ptr<RV3ConfigNode> node = Parse(c.definition);
        try {
            group.Load(node.get());
            ADD_FAILURE() << "no exception";
        } catch (const RV3Exception& error) {
            EXPECT_STREQ(c.message, error.what());
        }
    }
    try {
        // This group was never loaded, so it has no name when it is handed over.
        designer->AddSoundGroup(std::make_unique<KVSoundGroup>(app.GetSoundManager(), designer.get()));
        ADD_FAILURE() << "a group without a name";
    } catch (const RV3Exception& error) {
        EXPECT_STREQ("Error adding sound group. Shared sound groups must have names.", error.what());
    }
}

TEST_F(SoundGroupTest, AReloadOfAnElementWithoutSoundsEmptiesTheGroupAndFails) {
    std::unique_ptr<KVSoundDesigner> designer = MakeDesigner();
    KVSoundGroup& group = AddGroup(*designer, "<soundgroup name=\"steps\">" + Sounds(2) + "</soundgroup>");
    ASSERT_EQ(2u, group.GetSounds().size());
    std::unique_ptr<RV3ConfigNode> empty = Parse("<soundgroup name=\"steps\"/>");
    try {
        // The element names a group the designer already holds, and true asks for it to be read
        // again. The old sounds are gone even though the load throws, and the reference taken
        // earlier must still be valid for the check below.
        designer->LookupSoundGroup(*empty, true);
        ADD_FAILURE() << "no exception";
    } catch (const RV3Exception& error) {
        EXPECT_STREQ("Error initializing sound group: steps. Min sounds to cache exceeds number of defined soudns.",
                     error.what());
    }
    EXPECT_TRUE(group.GetSounds().empty());
    std::unique_ptr<RV3ConfigNode> unknown = Parse("<soundgroup name=\"none\"/>");
    try {
        // With false, a name the designer does not hold is an error that quotes the name.
        designer->LookupSoundGroup(*unknown, false);
        ADD_FAILURE() << "no exception";
    } catch (const RV3Exception& error) {
        EXPECT_STREQ("Sound Group not found: none", error.what());
    }
}

TEST_F(SoundGroupTest, SurplusSoundsAreDroppedFromTheEnd) {
    settings.SoundVariations = 0.5f;
    std::unique_ptr<KVSoundDesigner> designer = MakeDesigner();
    KVSoundGroup& group = AddGroup(*designer, "<soundgroup name=\"g\">" + Sounds(4) + "</soundgroup>");
    ASSERT_EQ(2u, group.GetCacheTarget());
    // Loops over a copy, since MarkCached changes the group whose entries are being walked.
    for (const KVSoundGroupEntry& entry : std::vector<KVSoundGroupEntry>(group.GetSounds()))
        group.MarkCached(entry.soundId);
    // All four sounds are cached against a target of 2 (0.5 * 4). Entry 1 stays and entry 2 goes,
    // and the first weight becomes 1/2 for the two that are left, where four cached sounds would
    // give 1/4.
    group.DropSurplus();
    EXPECT_EQ(2u, group.GetCachedCount());
    EXPECT_TRUE(group.GetSounds()[1].cached);
    EXPECT_FALSE(group.GetSounds()[2].cached);
    EXPECT_FLOAT_EQ(0.5f, group.GetSounds()[0].weight);
}

}  // namespace
}  // namespace sounddesign
