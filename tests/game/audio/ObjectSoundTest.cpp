// Object sounds as the map's objects make them: sources handed to the
// instances that matter most, a large instance served until covered, the
// distance factor of the view, looping voices that fade when they are not
// confirmed, queued events played or dropped by their time, the sound
// detail against a "high" layer, and a streaming layer without a period.
// World objects are stand-ins at fixed points; the listener stands at the
// origin looking along +z (no camera); time is a manual clock.

#include <algorithm>
#include <vector>

#include "SoundDesignFixture.h"
#include "SoundingObject.h"
#include "game/audio/KVObjectSoundLayer.h"
#include "game/world/KVWorldObject.h"
#include "platform/null/ManualClock.h"
#include "rv3/sound/RV3Sound.h"
#include "rv3/sound/RV3SoundActionFade.h"
#include "rv3/sound/RV3SoundHandle3D.h"
#include "rv3/sound/RV3SoundStreamQueuedMemHandler.h"

namespace sounddesign {
namespace {

// Heard at full level everywhere: the tests look at who is served, not how loud.
const char* const kGroups[] = {
    "<soundgroup name=\"one\"><maxsize>1</maxsize><custrolloff type=\"vector2d\">100000, 0</custrolloff>"
    "<sound wildcard=\"false\"><file>tone.wav</file></sound></soundgroup>",
    "<soundgroup name=\"raw\" ><custrolloff type=\"vector2d\">100000, 0</custrolloff>"
    "<sound wildcard=\"false\"><file>raw.wav</file></sound></soundgroup>"};

class ObjectSoundTest : public SoundDesignTest {
protected:
    ObjectSoundTest() {
        clock.SetMsec(plat::MsecNow());
        previous = plat::SetClock(&clock);
        WriteWave("tone.wav");
        // The streams mix mono 16-bit sound at 44,100 Hz.
        soundfix::WriteBytes((cache / "raw.wav").string(),
                             soundfix::PcmWave(1, 44100, soundfix::Tone(1, 44100, 3.0, 440.0, 0.5)));
        designer = MakeDesigner();
        sounds = app.GetSoundManager();
        for (const char* definition : kGroups) {
            KVSoundGroup& group = AddGroup(*designer, definition);
            for (const auto& entry : group.GetSounds()) {
                EXPECT_TRUE(sounds->GetSoundByIndex(entry.soundId, true)->Cache());
                group.MarkCached(entry.soundId);
            }
        }
    }
    ~ObjectSoundTest() override {
        designer.reset();
        objects.Clear();
        plat::SetClock(previous);
    }

    // Reads classes of "object sounds.xnt".
    void LoadClasses(const std::string& text) {
        WriteData("resources/sounds/object sounds.xnt", text);
        ASSERT_EQ(1, designer->LoadObjectSounds(false));
    }
    // A walking class whose one looping layer plays a group without sounds: it serves nobody,
    // so every instance stays and is looked at.
    void LoadMuteWalk() {
        AddGroup(*designer, "<soundgroup name=\"mute\"><mintocache>0</mintocache><custrolloff type=\"vector2d\">100000, 0</custrolloff></soundgroup>");
        LoadClasses("<objectsound soundtype=\"walk\"><maxsources>4</maxsources>"
                    "<layer layertype=\"looping\"><soundgroup name=\"mute\"/></layer>"
                    "</objectsound>");
    }
    SoundingObject& Add(RV3Vector3D point, float amount = 1.0f) {
        auto* object = new SoundingObject(point, amount);
        object->SetID(++lastId);
        object->link = objects.PushBack(object);
        return *object;
    }
    // One frame: the class's update, then the handles.
    void Frame(KVObjectSound& sound, uint32_t ms = 100) {
        clock.Advance(ms);
        RV3SoundManager::buffersCreatedThisFrame = 0;
        sound.Think(static_cast<float>(ms));
        sounds->Think(static_cast<float>(ms));
    }
    // An update in which every layer may start as many voices as it likes.
    void FreeUpdate(KVObjectSound& sound) {
        RV3SoundManager::buffersCreatedThisFrame = 0;
        sound.Think(100.0f);
    }
    static const KVObjectSoundInstance* InstanceOf(const KVObjectSound& sound, const KVWorldObject& object) {
        for (const auto& instance : sound.GetInstances())
            if (instance->GetObject() == &object) return instance;
        return nullptr;
    }
    static std::size_t Voices(const KVObjectSound& sound, const KVWorldObject& object) {
        const KVObjectSoundInstance* instance = InstanceOf(sound, object);
        return instance ? instance->voices.size() : 0;
    }
    bool Captured(const std::string& line) const {
        for (const std::string& captured : plat::CapturedDebugOutput())
            if (captured == line) return true;
        return false;
    }

    plat::ManualClock                clock;
    plat::Clock*                     previous = nullptr;
    RV3PtrList<KVWorldObject>        objects;
    uint32_t                         lastId = 0x10000;
    std::unique_ptr<KVSoundDesigner> designer;
    RV3SoundManager*                 sounds = nullptr;
};

const char* const kWalk = "<objectsound soundtype=\"Walk\"><maxsources>4</maxsources>"
                          "<layer layertype=\"Looping\" name=\"march\"><fadeouttime>800</fadeouttime>"
                          "<soundgroup name=\"one\"/></layer></objectsound>";

// Objects the buffer rule would spread over frames are served in one update here.
void AllowEveryBuffer() { RV3SoundManager::buffersCreatedThisFrame = 0; }

TEST_F(ObjectSoundTest, FourSourcesGoToTheFourOfGreatestWeightAndALowerSeventhIsRefused) {
    ASSERT_NO_FATAL_FAILURE(LoadClasses(kWalk));
    KVObjectSound& walk = *designer->GetObjectSound(2);
    // In front (+z) the weight counts double: 2/10, 2/20, 2/30 ahead; 1/5, 1/8, 1/12 behind.
    SoundingObject& ahead10 = Add({0, 0, 10});
    SoundingObject& ahead20 = Add({0, 0, 20});
    SoundingObject& ahead30 = Add({0, 0, 30});
    SoundingObject& behind5 = Add({0, 0, -5});
    SoundingObject& behind8 = Add({0, 0, -8});
    SoundingObject& behind12 = Add({0, 0, -12});
    for (SoundingObject* object : {&ahead10, &ahead20, &ahead30, &behind5, &behind8, &behind12})
        ASSERT_NE(nullptr, designer->PlayObjectSound(2, *object, 1.0f, 0));
    // A layer starts one voice a frame: four updates serve four instances.
    for (int start = 0; start < 4; ++start) {
        AllowEveryBuffer();
        walk.Think(100.0f);
    }
    EXPECT_EQ(1u, Voices(walk, ahead10));
    EXPECT_EQ(1u, Voices(walk, ahead20));
    EXPECT_EQ(1u, Voices(walk, behind5));
    EXPECT_EQ(1u, Voices(walk, behind8));
    EXPECT_EQ(0u, Voices(walk, ahead30));
    EXPECT_EQ(0u, Voices(walk, behind12));
    EXPECT_FLOAT_EQ(0.1f, walk.GetThreshold()) << "the last one served: 2/20";
    EXPECT_EQ(nullptr, InstanceOf(walk, ahead30)) << "unheard and below the threshold: forgotten";

    SoundingObject& ahead40 = Add({0, 0, 40});
    EXPECT_EQ(nullptr, designer->PlayObjectSound(2, ahead40, 1.0f, 0)) << "the class is full";
    SoundingObject& ahead2 = Add({0, 0, 2});
    EXPECT_NE(nullptr, designer->PlayObjectSound(2, ahead2, 1.0f, 0)) << "one that would be heard joins";
    EXPECT_EQ(nullptr, designer->PlayObjectSound(55, ahead2, 1.0f, 0)) << "no class 55";
    EXPECT_EQ(nullptr, designer->PlayObjectSound(3, ahead2, 1.0f, 0)) << "an empty slot";
}

// The think keeps its instances in order of strength (size times weight), the
// strongest first and equals in their last order, however far the objects
// moved since the last update.
TEST_F(ObjectSoundTest, InstancesStayInOrderOfStrengthWithEqualsInTheirLastOrder) {
    ASSERT_NO_FATAL_FAILURE(LoadMuteWalk());
    KVObjectSound& walk = *designer->GetObjectSound(2);
    std::vector<SoundingObject*> crowd;
    for (int i = 0; i < 60; ++i) {
        // Pairs mirrored across the line of sight are equally strong.
        const float side = i % 2 ? 3.0f : -3.0f;
        crowd.push_back(&Add({side, 0, static_cast<float>(5 + (i * 37) % 50) * (i % 3 ? 1.0f : -1.0f)}));
        ASSERT_NE(nullptr, designer->PlayObjectSound(2, *crowd.back(), 1.0f, 0));
    }
    const auto strength = [](const KVObjectSoundInstance* i) { return i->size * i->weight; };
    const auto order = [&] {
        std::vector<const KVObjectSoundInstance*> now;
        for (const KVObjectSoundInstance* instance : walk.GetInstances()) now.push_back(instance);
        return now;
    };
    const struct {
        const char* what;
        void (*move)(std::vector<SoundingObject*>&);
    } moves[] = {
        {"attached in any order", [](std::vector<SoundingObject*>&) {}},
        {"nobody moved", [](std::vector<SoundingObject*>&) {}},
        {"a few stepped past their neighbours",
         [](std::vector<SoundingObject*>& objects) {
             for (std::size_t i = 0; i < objects.size(); i += 7) objects[i]->point.z += 1.5f;
         }},
        {"the listener's view swung round: ahead is behind",
         [](std::vector<SoundingObject*>& objects) {
             for (SoundingObject* object : objects) object->point.z = -object->point.z;
         }},
        {"the far are near and the near far",
         [](std::vector<SoundingObject*>& objects) {
             for (SoundingObject* object : objects) object->point.z = (object->point.z > 0 ? 60.0f : -60.0f) - object->point.z;
         }},
        {"one came close, one went quiet",
         [](std::vector<SoundingObject*>& objects) {
             objects[40]->point = {0, 0, 1};
             objects[2]->amount = 0.0f;
         }},
    };
    for (const auto& move : moves) {
        SCOPED_TRACE(move.what);
        move.move(crowd);
        std::vector<const KVObjectSoundInstance*> expected = order();
        FreeUpdate(walk);
        // A quiet instance is forgotten by the update: the rest keep their places.
        const std::vector<const KVObjectSoundInstance*> now = order();
        std::erase_if(expected, [&](const auto* i) { return std::find(now.begin(), now.end(), i) == now.end(); });
        std::stable_sort(expected.begin(), expected.end(),
                         [&](const auto* a, const auto* b) { return strength(a) > strength(b); });
        EXPECT_EQ(expected, now);
    }
    EXPECT_EQ(nullptr, InstanceOf(walk, *crowd[2]));
}

// Attaching again answers the object's own instance, the same one while it
// lives, as instances are forgotten, objects deleted and new ones attached in
// their place, over more instances than attach between two updates.
TEST_F(ObjectSoundTest, AttachingAgainAnswersEachObjectsOwnInstanceAsInstancesComeAndGo) {
    ASSERT_NO_FATAL_FAILURE(LoadMuteWalk());
    KVObjectSound& walk = *designer->GetObjectSound(2);
    std::vector<SoundingObject*> crowd;
    std::vector<KVObjectSoundInstance*> first;
    for (int i = 0; i < 100; ++i) {
        crowd.push_back(&Add({static_cast<float>(i % 10), 0, static_cast<float>(5 + i)}));
        first.push_back(designer->PlayObjectSound(2, *crowd.back(), 1.0f, 0));
        ASSERT_NE(nullptr, first.back());
    }
    // Each object's instance, and no object with two.
    const auto expectOwnInstances = [&](const char* when) {
        SCOPED_TRACE(when);
        std::vector<const KVWorldObject*> seen;
        for (const KVObjectSoundInstance* instance : walk.GetInstances()) {
            ASSERT_NE(nullptr, instance->GetObject());
            EXPECT_EQ(std::find(seen.begin(), seen.end(), instance->GetObject()), seen.end());
            seen.push_back(instance->GetObject());
        }
        for (SoundingObject* object : crowd) {
            KVObjectSoundInstance* instance = designer->PlayObjectSound(2, *object, 1.0f, 7);
            ASSERT_NE(nullptr, instance);
            EXPECT_EQ(object, instance->GetObject());
            EXPECT_EQ(7u, instance->flags);
        }
        EXPECT_EQ(crowd.size(), walk.GetInstances().size());
    };
    expectOwnInstances("all attached before an update");
    FreeUpdate(walk);
    for (std::size_t i = 0; i < crowd.size(); ++i)
        EXPECT_EQ(first[i], designer->PlayObjectSound(2, *crowd[i], 1.0f, 0)) << "the same instance while it lives";

    // Every third goes quiet and is forgotten (none farther than the farthest
    // heard, so that all are heard again); every seventh is deleted.
    for (std::size_t i = 1; i < crowd.size(); i += 3) crowd[i]->amount = 0.0f;
    for (std::size_t i = 0; i < crowd.size(); i += 7)
        if (crowd[i]->amount > 0.0f) {
            objects.Erase(RV3PtrList<KVWorldObject>::iterator(crowd[i]->link));
            crowd[i] = nullptr;
        }
    FreeUpdate(walk);
    std::erase(crowd, nullptr);
    std::size_t quiet = 0;
    for (SoundingObject* object : crowd)
        if (!(object->amount > 0.0f)) {
            EXPECT_EQ(nullptr, InstanceOf(walk, *object)) << "forgotten";
            object->amount = 1.0f;
            ++quiet;
        }
    EXPECT_EQ(crowd.size() - quiet, walk.GetInstances().size());
    // The forgotten come back, and new objects (near enough to be heard in the
    // full class) take the places left.
    for (int i = 0; i < 40; ++i) crowd.push_back(&Add({static_cast<float>(i % 10), 0, 2.0f + 0.05f * static_cast<float>(i)}));
    expectOwnInstances("forgotten ones back, new ones in the places left");
    FreeUpdate(walk);
    expectOwnInstances("after the next update");

    // Nearly all go quiet: the few left, among many empty places, are still
    // weighed where their objects now are and put in order at each update.
    std::vector<SoundingObject*> few;
    for (std::size_t i = 0; i < crowd.size(); ++i) {
        if (i % 20 == 0)
            few.push_back(crowd[i]);
        else
            crowd[i]->amount = 0.0f;
    }
    FreeUpdate(walk);
    crowd = few;
    expectOwnInstances("the few left");
    for (std::size_t i = 0; i < few.size(); ++i) few[i]->point = {0, 0, 3.0f + static_cast<float>(few.size() - i)};
    FreeUpdate(walk);
    std::vector<const KVWorldObject*> nearestFirst(few.rbegin(), few.rend());
    std::vector<const KVWorldObject*> now;
    for (const KVObjectSoundInstance* instance : walk.GetInstances()) {
        now.push_back(instance->GetObject());
        EXPECT_EQ(static_cast<const SoundingObject*>(instance->GetObject())->point.z, instance->point.z)
            << "weighed where it is now";
    }
    EXPECT_EQ(nearestFirst, now);
    expectOwnInstances("after the few moved");
}

TEST_F(ObjectSoundTest, ALargeInstanceIsServedAgainUntilItsLayersCoverIt) {
    ASSERT_NO_FATAL_FAILURE(LoadClasses(kWalk));
    KVObjectSound& walk = *designer->GetObjectSound(2);
    SoundingObject& big = Add({0, 0, 10}, 3.0f);
    SoundingObject& small = Add({0, 0, 12}, 1.0f);
    designer->PlayObjectSound(2, big, 3.0f, 0);
    designer->PlayObjectSound(2, small, 1.0f, 0);
    for (int update = 0; update < 4; ++update) {
        AllowEveryBuffer();
        walk.Think(100.0f);
    }
    EXPECT_EQ(3u, Voices(walk, big)) << "a group covering a size of 1, three times";
    EXPECT_EQ(1u, Voices(walk, small)) << "the fourth source";
}

TEST_F(ObjectSoundTest, TheDistanceFactorOfTheView) {
    const struct {
        float ux, uz, h, factor;
        const char* what;
    } cases[] = {
        {0, 1, 0, 1.0f, "ahead at ground level"},
        {0, -1, 0, 3.0f, "straight behind at ground level"},
        {0, 1, 20, 0.5f, "ahead 20 units up"},
        {0, 1, 40, 0.5f, "higher changes nothing"},
        {0, -1, 20, (3.0f - 2.0f * 1.0f / 1.707f) / 2.0f, "behind 20 units up"},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(c.factor, ObjectSoundDistanceFactor(c.ux, c.uz, 0.0f, 1.0f, c.h), 1e-5f) << c.what;
    EXPECT_FLOAT_EQ(0.2f, ObjectSoundWeight({0, 0, 10}, {}, 0.0f, 1.0f));
    EXPECT_FLOAT_EQ(0.1f, ObjectSoundWeight({0, 0, -10}, {}, 0.0f, 1.0f));
}

TEST_F(ObjectSoundTest, ALoopingVoiceNotConfirmedFadesOutOverItsFadeOutTime) {
    ASSERT_NO_FATAL_FAILURE(LoadClasses(kWalk));
    KVObjectSound& walk = *designer->GetObjectSound(2);
    SoundingObject& object = Add({0, 0, 10});
    designer->PlayObjectSound(2, object, 1.0f, 0);
    Frame(walk);
    ASSERT_EQ(1u, Voices(walk, object));
    RV3SoundHandle2D* handle = InstanceOf(walk, object)->voices.front()->handle;
    handle->refCount++;  // the test keeps it to look at after the voice lets it go
    for (int frame = 0; frame < 5; ++frame) Frame(walk);
    ASSERT_EQ(RV3SoundHandleBase::PlayStatePlaying, handle->playState) << "playing from 100 ms on";

    object.amount = 0.0f;  // the object goes quiet
    Frame(walk);
    EXPECT_EQ(nullptr, InstanceOf(walk, object)) << "no voice and no size: forgotten";
    auto* fade = dynamic_cast<RV3SoundActionFade*>(handle->FrontAction());
    ASSERT_NE(nullptr, fade);
    EXPECT_FLOAT_EQ(-80.0f, fade->GetTargetVolume());
    EXPECT_EQ(800u, fade->GetEndTime() - fade->GetTime()) << "the layer's fadeouttime";
    EXPECT_EQ(0, walk.GetLayers()[0]->voiceCount);
    for (int frame = 0; frame < 10; ++frame) Frame(walk);
    EXPECT_EQ(RV3SoundHandleBase::PlayStateStopped, handle->playState) << "stopped after the fade";
    handle->refCount--;

    // A muted layer confirms none of its voices: they fade out at the next update.
    SoundingObject& other = Add({0, 0, 5});
    designer->PlayObjectSound(2, other, 1.0f, 0);
    Frame(walk);
    ASSERT_EQ(1u, Voices(walk, other));
    designer->MuteObjectLayers({"march"}, false, true);
    Frame(walk);
    EXPECT_EQ(0u, Voices(walk, other));
    designer->SoloObjectLayers({"march"}, false);
    EXPECT_FALSE(walk.GetLayers()[0]->muted);
}

const char* const kBlows = "<objectsound soundtype=\"battleactions\">"
                           "<layer layertype=\"queued\" name=\"blows\"><mintimesincelastqueue>150</mintimesincelastqueue>"
                           "<soundgroup name=\"one\"/></layer></objectsound>"
                           "<objectsound soundtype=\"battledeaths\">"
                           "<layer layertype=\"queued\"><maxsoundsplaying>1</maxsoundsplaying>"
                           "<soundgroup name=\"one\"/></layer></objectsound>";

TEST_F(ObjectSoundTest, QueuedEventsWaitPlayAtTheirTimeOrAreDropped) {
    ASSERT_NO_FATAL_FAILURE(LoadClasses(kBlows));
    KVObjectSound& blows = *designer->GetObjectSound(24);
    SoundingObject& object = Add({0, 0, 10}, 0.0f);  // makes none of the sound itself
    const uint32_t now = sounds->GetCurrentTime();
    designer->QueueObjectSoundEvent(24, object, now + 600, nullptr);
    AllowEveryBuffer();
    blows.Think(1.0f);
    ASSERT_NE(nullptr, InstanceOf(blows, object)) << "kept with size 1 while its event waits";
    EXPECT_EQ(1u, InstanceOf(blows, object)->events.size()) << "600 ms ahead: it waits";
    EXPECT_EQ(0u, Voices(blows, object));

    clock.Advance(150);
    sounds->RefreshClock();
    AllowEveryBuffer();
    blows.Think(1.0f);
    ASSERT_EQ(1u, Voices(blows, object)) << "450 ms ahead: played";
    RV3SoundHandle2D* handle = InstanceOf(blows, object)->voices.front()->handle;
    ASSERT_EQ(1u, handle->ActionCount());
    EXPECT_EQ(now + 600, handle->FrontAction()->GetTime()) << "starting at its time";
    const std::string described = designer->DescribeSoundEvent(24);
    EXPECT_EQ(0u, described.find("battleactions (")) << described;
    EXPECT_NE(std::string::npos, described.find(FormatString("    ID:%d, 0.01km (x1.00), size:1", object.GetID())))
        << described;
    EXPECT_NE(std::string::npos, described.find("tone.wav")) << described;

    // 100 ms apart against a minimum of 150: the second is too close.
    const uint32_t t = sounds->GetCurrentTime();
    designer->QueueObjectSoundEvent(24, object, t + 900, nullptr);
    designer->QueueObjectSoundEvent(24, object, t + 1000, nullptr);
    clock.Advance(600);
    sounds->RefreshClock();
    AllowEveryBuffer();
    blows.Think(1.0f);
    EXPECT_EQ(2u, Voices(blows, object));
    EXPECT_TRUE(Captured(std::to_string(t + 1000) + " dropping unknown queue. Sounds too close together.\n"));
    // Before the last one played is too close as well.
    designer->QueueObjectSoundEvent(24, object, t + 850, nullptr);
    AllowEveryBuffer();
    blows.Think(1.0f);
    EXPECT_TRUE(Captured(std::to_string(t + 850) + " dropping unknown queue. Sounds too close together.\n"));

    // More than 400 ms late: missed.
    const uint32_t late = sounds->GetCurrentTime() - 401;
    designer->QueueObjectSoundEvent(24, object, late, nullptr);
    blows.Think(1.0f);
    EXPECT_TRUE(Captured(std::to_string(late) + " dropping unknown queue. Missed time.\n"));

    // One voice alive on a layer of at most one: the next due event is dropped.
    KVObjectSound& deaths = *designer->GetObjectSound(25);
    SoundingObject& dying = Add({0, 0, 3}, 0.0f);
    const uint32_t at = sounds->GetCurrentTime() + 100;
    designer->QueueObjectSoundEvent(25, dying, at, nullptr);
    designer->QueueObjectSoundEvent(25, dying, at + 200, nullptr);
    AllowEveryBuffer();
    deaths.Think(1.0f);
    EXPECT_EQ(1u, Voices(deaths, dying));
    EXPECT_TRUE(Captured(std::to_string(at + 200) + " dropping unknown queue. Too Many Sounds.\n"));
}

TEST_F(ObjectSoundTest, TheSoundDetailSwitchesAHighLayer) {
    ASSERT_NO_FATAL_FAILURE(LoadClasses("<objectsound soundtype=\"city\"><layer layertype=\"looping\">"
                                        "<mindetaillevel>High</mindetaillevel><soundgroup name=\"one\"/></layer>"
                                        "</objectsound>"));
    KVObjectSound& city = *designer->GetObjectSound(48);
    const struct {
        enum KVSettings::AdvancedSoundDetail detail;
        bool enabled;
    } cases[] = {{KVSettings::AdvancedSoundDetail::Low, false},
                 {KVSettings::AdvancedSoundDetail::High, true},
                 {KVSettings::AdvancedSoundDetail::Off, false}};
    for (const auto& c : cases) {
        settings.AdvancedSoundDetail = c.detail;
        designer->Think(1.0f);  // the designer applies a changed setting at once
        EXPECT_EQ(c.enabled, city.GetLayers()[0]->enabled) << static_cast<int>(c.detail);
    }
    SoundingObject& object = Add({0, 0, 10});
    designer->PlayObjectSound(48, object, 1.0f, 0);
    FreeUpdate(city);
    EXPECT_EQ(0u, Voices(city, object)) << "a disabled layer serves nothing";

    EXPECT_THROW(LoadClasses("<objectsound soundtype=\"city\"><layer layertype=\"looping\">"
                             "<mindetaillevel>medium</mindetaillevel></layer></objectsound>"),
                 RV3Exception);
    EXPECT_THROW(LoadClasses("<objectsound soundtype=\"city\"><layer layertype=\"echo\"/></objectsound>"),
                 RV3Exception);
    EXPECT_THROW(LoadClasses("<objectsound soundtype=\"city\"><layer layertype=\"looping\">"
                             "<flags>Cavalry, hooves</flags></layer></objectsound>"),
                 RV3Exception);
}

TEST_F(ObjectSoundTest, AStreamingLayerWithoutAPeriodQueuesOneSoundAnUpdate) {
    ASSERT_NO_FATAL_FAILURE(LoadClasses("<objectsound soundtype=\"run\"><layer layertype=\"periodic\">"
                                        "<stream>true</stream><minperiod>0</minperiod><maxperiod>0</maxperiod>"
                                        "<soundgroup name=\"raw\"/></layer></objectsound>"));
    KVObjectSound& run = *designer->GetObjectSound(1);
    SoundingObject& object = Add({0, 0, 10});
    designer->PlayObjectSound(1, object, 1.0f, 0);
    Frame(run);
    ASSERT_EQ(1u, Voices(run, object));
    auto* stream = dynamic_cast<RV3SoundStreamQueuedMemHandler*>(InstanceOf(run, object)->voices.front()->stream);
    ASSERT_NE(nullptr, stream);
    std::size_t queued = stream->QueuedCount();
    EXPECT_EQ(1u, queued) << "the filling ends instead of hanging";
    Frame(run, 10);
    EXPECT_LE(stream->QueuedCount(), queued + 1) << "one more sound an update at most";
}


// What the debug overlays show of a walking object: its distance and
// factor, its class and size, its voice and the voice's pending play; and
// the class's own report with the same lines indented further.
TEST_F(ObjectSoundTest, TheDebugTextsNameTheObjectsClassVoiceAndPendingActions) {
    ASSERT_NO_FATAL_FAILURE(LoadClasses(kWalk));
    KVObjectSound& walk = *designer->GetObjectSound(2);
    SoundingObject& marcher = Add({0, 0, 10});
    SoundingObject& quiet = Add({0, 0, 20});
    ASSERT_NE(nullptr, designer->PlayObjectSound(2, marcher, 1.0f, 0));
    AllowEveryBuffer();
    walk.Think(100.0f);
    ASSERT_EQ(1u, Voices(walk, marcher));
    const std::string play = FormatString(
        "%d Play\n", static_cast<int>(InstanceOf(walk, marcher)->voices.front()->handle->FrontAction()->GetTime()));

    const std::string text = designer->GetObjectDebugText(marcher);
    EXPECT_EQ(0u, text.find(FormatString("ID:%d 0.01km (x1.00)\nwalk size:1\n    tone.wav (", marcher.GetID())))
        << text;
    EXPECT_NE(std::string::npos, text.find("dB)\n          " + play)) << text;
    EXPECT_EQ("", designer->GetObjectDebugText(quiet));

    const std::string report = designer->DescribeSoundEvent(2);
    EXPECT_NE(std::string::npos, report.find("        tone.wav (")) << report;
    EXPECT_NE(std::string::npos, report.find("dB)\n            " + play)) << report;
}

}  // namespace
}  // namespace sounddesign
