// The interface sounds: their types by key, the definitions of
// "gui sounds.xnt" and what PlayGUISound plays.

#include "SoundDesignFixture.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/sound/RV3Sound.h"
#include "rv3/sound/RV3SoundHandleBase.h"

namespace sounddesign {
namespace {

// Type 17 is the answer for no match: "button" is only the start of a key and "buttondefaults"
// runs past one, so both miss, as does the empty key.
TEST(GUISoundTypes, KeysInAnyLetterCaseButWhole) {
    const struct {
        const char* key;
        int32_t     type;
    } cases[] = {{"buttondefault", 0}, {"ButtonDEFAULT", 0}, {"commanderror", 15}, {"NewsQuestComplete", 6},
                 {"button", 17},       {"buttondefaults", 17}, {"", 17}};
    for (const auto& c : cases) EXPECT_EQ(c.type, KVGUISound::FindType(c.key)) << c.key;
}

// Lays down the waves and the two sound groups, "click" and "link". Each test then writes or
// removes "gui sounds.xnt" itself before it makes a designer and calls Init.
class GUISoundTest : public SoundDesignTest {
protected:
    GUISoundTest() {
        WriteWave("click.wav");
        WriteWave("link.wav");
        WriteData("resources/sounds/composer.xnt", "<composer><section name=\"A\"></section></composer>");
        WriteData("resources/sounds/SoundsGroups.xnt",
                  "<soundgroupcache>"
                  "<soundgroup name=\"click\"><sound wildcard=\"false\"><file>click.wav</file></sound></soundgroup>"
                  "<soundgroup name=\"link\"><sound wildcard=\"false\"><file>link.wav</file></sound></soundgroup>"
                  "</soundgroupcache>");
    }
    // Counts the handles the manager holds, so an unchanged number after PlayGUISound shows that
    // nothing new started.
    std::size_t PlayingHandles() { return app.GetSoundManager()->GetHandles().size(); }
    // Loads each group's sounds and marks them cached in the group, which PlayGUISound needs
    // before it plays. A failed ASSERT here leaves only this helper, not the calling test.
    void CacheAll(KVSoundDesigner& designer) {
        for (std::size_t g = 0; g < designer.GetSoundGroupCount(); ++g) {
            KVSoundGroup& group = *designer.GetSoundGroup(g);
            // Walks a copy of the list, so the loop holds whatever MarkCached does to the group's
            // own entries.
            for (const KVSoundGroupEntry& entry : std::vector<KVSoundGroupEntry>(group.GetSounds())) {
                ASSERT_TRUE(app.GetSoundManager()->GetSoundByIndex(entry.soundId, true)->Cache());
                group.MarkCached(entry.soundId);
            }
        }
    }
};

TEST_F(GUISoundTest, TheLastDefinitionOfATypeIsPlayedAtItsVolume) {
    // The first two definitions name the same type in different letter case, so the second, with
    // "click" and -6, must replace the first. The third has no group.
    WriteData("resources/sounds/gui sounds.xnt",
              "<guisound soundtype=\"ButtonDefault\"><soundgroup name=\"link\"/></guisound>"
              "<guisound soundtype=\"buttondefault\"><soundgroup name=\"click\"/><volumedb>-6</volumedb></guisound>"
              "<guisound soundtype=\"link\"/>");
    settings.MasterVolume = -2.0f;
    settings.GUIVolume = -1.0f;
    std::unique_ptr<KVSoundDesigner> designer = MakeDesigner();
    ASSERT_EQ(1, designer->Init());
    ASSERT_NE(nullptr, designer->GetGUISound(0));
    EXPECT_EQ("click", designer->GetGUISound(0)->GetGroup()->GetName());
    EXPECT_FLOAT_EQ(-6.0f, designer->GetGUISound(0)->GetVolume());

    designer->PlayGUISound(0);
    EXPECT_EQ(0u, PlayingHandles()) << "nothing cached yet: nothing plays";
    CacheAll(*designer);
    designer->PlayGUISound(0);
    ASSERT_EQ(1u, PlayingHandles());
    // The levels add up: master -2, interface -1 and the definition's own -6 give -9.
    EXPECT_FLOAT_EQ(-2.0f - 1.0f - 6.0f, app.GetSoundManager()->GetHandles().front()->GetVolume());
    designer->PlayGUISound(2);
    EXPECT_EQ(1u, PlayingHandles()) << "a definition without a group plays nothing";

    // The "none" value is accepted quietly; an exception here, outside the try, would fail the
    // test.
    designer->PlayGUISound(KVSoundDesigner::kGUISoundNone);
    try {
        // No definition above fills type 5, so playing it must raise.
        designer->PlayGUISound(5);
        ADD_FAILURE() << "an empty slot";
    } catch (const RV3Exception& error) {
        EXPECT_STREQ("Error playing gui sound. Invalid sound type, or sound type node defined.", error.what());
    }
    // With the detail off, even the empty slot that raised just now is passed over, and the count
    // stays at the one handle from before.
    settings.AdvancedSoundDetail = KVSettings::AdvancedSoundDetail::Off;
    designer->PlayGUISound(5);
    designer->PlayGUISound(0);
    EXPECT_EQ(1u, PlayingHandles()) << "detail 0 plays nothing and raises nothing";
}

TEST_F(GUISoundTest, DefinitionFaultsFailTheStart) {
    const struct {
        // A null text stands for a missing file.
        const char* text;
        const char* message;  // null: Init answers 0
    } cases[] = {
        {"<guisound soundtype=\"button\"/>\n<guisound soundtype=\"link\"/>",
         "Error initializing gui sound. Soundtype not recognized."},
        {"<guisound soundtype=\"link\"><soundgroup name=\"nothing\"/></guisound>",
         "Sound Group not found: nothing"},
        {nullptr, nullptr},
    };
    // The cases share one folder, so a file written by one is still there for the next. The last
    // case therefore has to remove it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "no file");
        if (c.text)
            WriteData("resources/sounds/gui sounds.xnt", c.text);
        else
            std::filesystem::remove(folder / "resources/sounds/gui sounds.xnt");
        std::unique_ptr<KVSoundDesigner> designer = MakeDesigner();
        if (!c.message) {
            // A missing file is reported by the return value, while a faulty definition raises.
            EXPECT_EQ(0, designer->Init());
            continue;
        }
        try {
            designer->Init();
            ADD_FAILURE() << "no exception";
        } catch (const RV3Exception& error) {
            // Compares the whole message, so the unknown group's name must appear in it too.
            EXPECT_STREQ(c.message, error.what());
        }
    }
}

}  // namespace
}  // namespace sounddesign
