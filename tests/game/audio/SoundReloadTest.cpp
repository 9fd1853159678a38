// Reading the sound definitions and the group cache again while the game
// runs, as a designer editing the data does: the object sounds are made anew
// while their voices play, the groups they name are read again in place (the
// units and layers keep pointers to them), and the group caching goes on
// across a reload without caching a sound twice or counting one a group no
// longer holds. Run under the sanitizers, these also watch that no handle
// calls back into a deleted voice.

#include <chrono>
#include <thread>

#include "SoundDesignFixture.h"
#include "SoundingObject.h"
#include "game/audio/KVObjectSound.h"
#include "game/audio/KVObjectSoundLayer.h"
#include "game/world/KVWorldObject.h"
#include "platform/null/ManualClock.h"
#include "rv3/sound/RV3Sound.h"
#include "rv3/sound/RV3SoundHandle2D.h"

namespace sounddesign {
namespace {

// The walk class with its group defined in place, as the data's definition files hold them.
std::string WalkClass(const char* file) {
    return std::string("<objectsound soundtype=\"walk\"><maxsources>4</maxsources>"
                       "<layer layertype=\"looping\" name=\"march\"><fadeouttime>200</fadeouttime>"
                       "<soundgroup name=\"steps\"><custrolloff type=\"vector2d\">100000, 0</custrolloff>"
                       "<sound wildcard=\"false\"><file>") +
           file + "</file></sound></soundgroup></layer></objectsound>";
}

std::string TwoSoundGroup(const char* second = "b.wav") {
    return std::string("<soundgroup name=\"g\"><sound wildcard=\"false\"><file>a.wav</file></sound>"
                       "<sound wildcard=\"false\"><file>") +
           second + "</file></sound></soundgroup>";
}

class SoundReloadTest : public SoundDesignTest {
protected:
    SoundReloadTest() {
        settings.SoundVariations = 1.0f;
        clock.SetMsec(plat::MsecNow());
        previous = plat::SetClock(&clock);
        for (const char* name : {"tone.wav", "tone2.wav", "a.wav", "b.wav"}) WriteWave(name);
        designer = MakeDesigner();
        sounds = app.GetSoundManager();
    }
    ~SoundReloadTest() override {
        designer.reset();
        objects.Clear();
        plat::SetClock(previous);
    }
    SoundingObject& Add(RV3Vector3D point) {
        auto* object = new SoundingObject(point);
        object->SetID(0x10001 + static_cast<uint32_t>(objects.Size()));
        object->link = objects.PushBack(object);
        return *object;
    }
    // A frame of the running game: the object asks for its sound, the designer and the handles think.
    void Frame(SoundingObject& object) {
        clock.Advance(50);
        RV3SoundManager::buffersCreatedThisFrame = 0;
        designer->PlayObjectSound(2, object, 1.0f, 0);
        designer->Think(50.0f);
        sounds->Think(50.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    RV3SoundHandle2D* PlayingVoice(const KVWorldObject& object) const {
        const KVObjectSound* walk = designer->GetObjectSound(2);
        if (!walk) return nullptr;
        for (const auto& instance : walk->GetInstances())
            if (instance->GetObject() == &object)
                for (const auto& voice : instance->voices)
                    if (voice->handle && voice->handle->playState == RV3SoundHandleBase::PlayStatePlaying)
                        return voice->handle;
        return nullptr;
    }
    int CachingNow() const {
        int caching = 0;
        for (int id = 0; id < sounds->GetSoundCount(); ++id)
            if (sounds->GetSoundByIndex(id, false)->GetCacheState() == Caching) ++caching;
        return caching;
    }
    // Designer updates until the group has that many sounds cached (or a while has passed).
    void CacheUntil(KVSoundGroup& group, uint32_t count) {
        for (int frame = 0; frame < 5000 && group.GetCachedCount() < count; ++frame) {
            designer->Think(10.0f);
            ASSERT_LE(CachingNow(), 1) << "one sound in the background at most";
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(count, group.GetCachedCount());
    }

    plat::ManualClock                clock;
    plat::Clock*                     previous = nullptr;
    RV3PtrList<KVWorldObject>        objects;
    std::unique_ptr<KVSoundDesigner> designer;
    RV3SoundManager*                 sounds = nullptr;
};

TEST_F(SoundReloadTest, ObjectSoundsReadAgainWhilePlayingLetTheOldVoicesGoAndKeepTheirGroups) {
    KVSoundGroup& steps = AddGroup(*designer, "<soundgroup name=\"steps\"><custrolloff type=\"vector2d\">100000, 0"
                                              "</custrolloff><sound wildcard=\"false\"><file>tone.wav</file></sound>"
                                              "</soundgroup>");
    designer->SetLoadingSoundGroups(true);
    ASSERT_NO_FATAL_FAILURE(CacheUntil(steps, 1));
    WriteData("resources/sounds/object sounds.xnt", WalkClass("tone.wav"));
    ASSERT_EQ(1, designer->LoadObjectSounds(false));
    SoundingObject& walker = Add({0, 0, 10});
    for (int frame = 0; frame < 20 && !PlayingVoice(walker); ++frame) Frame(walker);
    RV3SoundHandle2D* old = PlayingVoice(walker);
    ASSERT_NE(nullptr, old);
    EXPECT_NE(std::string::npos, old->GetSound()->GetPath().find("tone.wav"));
    old->refCount++;  // kept to look at after the designer lets it go

    // The designer edits the walk to another sound and reloads the objects' sounds.
    WriteData("resources/sounds/object sounds.xnt", WalkClass("tone2.wav"));
    designer->DeleteObjectSounds();
    EXPECT_EQ(nullptr, designer->GetObjectSound(2));
    ASSERT_EQ(1, designer->LoadObjectSounds(true));
    EXPECT_EQ(&steps, designer->LookupSoundGroup("steps")) << "the group is read again in place";
    ASSERT_EQ(1u, steps.GetSounds().size());
    EXPECT_NE(std::string::npos, steps.GetSounds()[0].file.find("tone2.wav"));

    RV3SoundHandle2D* heard = nullptr;
    for (int frame = 0; frame < 2000 && !heard; ++frame) {
        Frame(walker);
        heard = PlayingVoice(walker);
    }
    ASSERT_NE(nullptr, heard) << "the walker is heard again once the new sound is cached";
    EXPECT_NE(std::string::npos, heard->GetSound()->GetPath().find("tone2.wav"));
    for (int frame = 0; frame < 10; ++frame) Frame(walker);  // past the old voice's fade out
    EXPECT_EQ(RV3SoundHandleBase::PlayStateStopped, old->playState) << "the old voice was stopped with its class";
    EXPECT_EQ(1, old->refCount) << "only the test still holds the old handle";
    old->refCount--;
    EXPECT_EQ(1, designer->GetObjectSound(2)->GetLayers()[0]->voiceCount);
}

TEST_F(SoundReloadTest, ACacheReadAgainWhileASoundIsCachingWaitsForItInsteadOfCachingItTwice) {
    KVSoundGroup& group = AddGroup(*designer, TwoSoundGroup());
    ASSERT_EQ(1, designer->SaveSoundGroupCache());
    RV3Sound* first = sounds->GetSoundByIndex(group.GetSounds()[0].soundId, true);
    // The first sound's caching began before the groups were read again (the claim stands for
    // the background caching still on its way).
    ASSERT_TRUE(first->TryBeginCaching());
    designer->LoadRolloffCurves();
    designer->LoadSoundGroupCache(true);
    ASSERT_EQ(&group, designer->LookupSoundGroup("g"));
    for (int frame = 0; frame < 5; ++frame) {
        ASSERT_NO_THROW(designer->Think(10.0f));
        EXPECT_EQ(0u, group.GetCachedCount());
        EXPECT_EQ(1, CachingNow()) << "the second sound waits for the first";
    }
    ASSERT_TRUE(first->CacheClaimed());
    ASSERT_NO_FATAL_FAILURE(CacheUntil(group, 2));
}

TEST_F(SoundReloadTest, AGroupReadAgainWithoutTheSoundBeingCachedGoesOnWithTheSoundsItHolds) {
    KVSoundGroup& group = AddGroup(*designer, TwoSoundGroup());
    designer->SetLoadingSoundGroups(true);
    designer->Think(10.0f);
    ASSERT_EQ(1, CachingNow()) << "the first sound is on its way";
    // The edited definition drops that sound while it is cached.
    WriteWave("c.wav");
    std::unique_ptr<RV3ConfigNode> edited = Parse("<soundgroup name=\"g\"><sound wildcard=\"false\"><file>c.wav"
                                                  "</file></sound></soundgroup>");
    ASSERT_EQ(&group, designer->LookupSoundGroup(*edited, true).Get());
    ASSERT_NO_FATAL_FAILURE(CacheUntil(group, 1));
    ASSERT_EQ(1u, group.GetSounds().size());
    EXPECT_TRUE(group.GetSounds()[0].cached);
    for (int frame = 0; frame < 10; ++frame) ASSERT_NO_THROW(designer->Think(10.0f));
}

}  // namespace
}  // namespace sounddesign
