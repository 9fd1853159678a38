#pragma once
// The sounds objects on the map make: one class per object sound key (55 of
// them, read from "object sounds.xnt"), to which world objects attach with
// an amount and their sound flags. Each update a class hands a few sound
// sources to the instances that matter most (large, near, in front of the
// camera), lets its layers (KVObjectSoundLayer.h) turn them into voices,
// sets the voices' levels by distance and forgets instances gone quiet.
//
// Times are the sound manager's clock, unsigned milliseconds.

#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

#include "rv3/core/RV3PtrList.h"
#include "rv3/core/RV3Vector3D.h"

class KVObjectSound;
class KVObjectSoundLayerBase;
class KVSoundDesigner;
class KVSoundGroup;
class KVWorldObject;
class RV3ConfigNode;
class RV3SoundHandle2D;
class RV3SoundHandle3D;
class RV3SoundStreamHandlerBase;

using KVWorldObjectRef = RV3PtrListIterTypes::tracked_iterator<KVWorldObject>;

// A timed sound an object queued on its instance (a sword blow).
struct KVObjectSoundEvent {
    uint32_t      time = 0;
    uint32_t      window = 400;  // how late it may still play
    bool          seek = false;
    KVSoundGroup* group = nullptr;  // not owned; none: the layer's first group
};

// One playing sound of a layer.
class KVObjectSoundVoice {
public:
    KVObjectSoundVoice(KVWorldObjectRef emitter, KVObjectSoundLayerBase* layer, KVSoundGroup* group);
    // Takes the position callback off the handle and lets it go.
    ~KVObjectSoundVoice();
    KVObjectSoundVoice(const KVObjectSoundVoice&) = delete;
    KVObjectSoundVoice& operator=(const KVObjectSoundVoice&) = delete;

    // The 3D handle's keep-alive: places the handle at the emitter's sound
    // position; false (the handle stops) once the emitter is gone.
    static bool UpdatePosition(void* voice, RV3SoundHandle3D* handle);
    // Lets the handle go (callbacks removed, reference released).
    void ReleaseHandle();
    KVWorldObject* GetEmitter() const;

    KVWorldObjectRef           emitter;
    RV3SoundHandle2D*          handle = nullptr;  // one reference held
    RV3SoundStreamHandlerBase* stream = nullptr;  // the handle's
    bool                       confirmed = true;
    KVObjectSoundLayerBase*    layer;  // not owned
    KVSoundGroup*              group;  // not owned
    uint64_t                   lastQueued = 0;  // the time of the last sound queued on the stream
};

// One attached world object.
class KVObjectSoundInstance {
public:
    KVObjectSoundInstance(KVObjectSound* objectSound, KVWorldObject& object, uint32_t flags, float size);
    ~KVObjectSoundInstance();
    KVObjectSoundInstance(const KVObjectSoundInstance&) = delete;
    KVObjectSoundInstance& operator=(const KVObjectSoundInstance&) = delete;

    // Inserted after every event of the same or an earlier time.
    KVObjectSoundEvent& QueueEvent(uint32_t time, KVSoundGroup* group);
    // Null once the object is gone.
    KVWorldObject* GetObject() const;
    float Priority() const { return (size - covered) * weight; }

    KVObjectSound*                                  objectSound;  // not owned
    KVWorldObjectRef                                object;
    uint32_t                                        objectId = 0;
    std::list<std::unique_ptr<KVObjectSoundVoice>> voices;
    std::list<KVObjectSoundEvent>                   events;
    uint32_t                                        flags = 0;
    float                                           weight = 0.0f;
    RV3Vector3D                                     point;  // where the object sounded at this update
    float                                           size = 1.0f;
    std::vector<float>                              coverage;  // per layer
    float                                           covered = 0.0f;
};

// (2 in front of the camera, else 1) / the distance from the listener.
float ObjectSoundWeight(const RV3Vector3D& point, const RV3Vector3D& listener, float viewX, float viewZ);
// The multiplier of a sound's distance: up to 3 behind a level camera at
// the ground, between 0.5 and about 0.91 from 20 units up. (ux, uz): the unit
// direction to the sound, (cx, cz): the view's, h: the listener's height above the ground.
float ObjectSoundDistanceFactor(float ux, float uz, float cx, float cz, float h);

class KVObjectSound {
public:
    static constexpr int32_t kClassCount = 55;

    explicit KVObjectSound(KVSoundDesigner& designer);
    virtual ~KVObjectSound();
    KVObjectSound(const KVObjectSound&) = delete;
    KVObjectSound& operator=(const KVObjectSound&) = delete;

    // An "objectsound" element: 1, or 0 for none or an unknown "soundtype".
    // Raises for an unknown layer type or a layer that does not load.
    virtual int Load(RV3ConfigNode* node, bool reload);
    // Stops every voice, deletes the instances and the layers: 1.
    virtual int Clear();
    // dt in milliseconds: 1.
    virtual int Think(float dt);

    // The object's instance (its flags refreshed), a new one, or null when
    // the class is full and the object would not be heard.
    KVObjectSoundInstance* Attach(KVWorldObject& object, float amount, uint32_t flags);
    // Each layer follows the settings' sound detail.
    void ApplySoundDetail();

    int32_t GetSoundClass() const { return soundClass; }
    KVSoundDesigner& GetDesigner() const { return designer; }
    const std::vector<std::unique_ptr<KVObjectSoundLayerBase>>& GetLayers() const { return layers; }
    const std::list<std::unique_ptr<KVObjectSoundInstance>>& GetInstances() const { return instances; }
    float GetThreshold() const { return threshold; }
    int32_t GetMaxSources() const { return maxSources; }
    // The listener, the camera's ground direction and the listener's height above the ground.
    void ReadView(RV3Vector3D& listener, float& viewX, float& viewZ, float& height) const;

private:
    bool RunLayers(KVObjectSoundInstance& instance);
    // Puts the instances in order of strength (size times weight), greatest first.
    void OrderInstances();
    // Stops a voice by its layer and deletes it.
    void StopAndDelete(KVObjectSoundInstance& instance,
                       std::list<std::unique_ptr<KVObjectSoundVoice>>::iterator voice, bool stop);

    KVSoundDesigner&                                     designer;  // not owned
    std::vector<std::unique_ptr<KVObjectSoundLayerBase>> layers;
    std::list<std::unique_ptr<KVObjectSoundInstance>>    instances;
    // The live instance of each object id, so that attaching every sounding
    // object each frame stays linear in their number.
    std::unordered_map<uint32_t, KVObjectSoundInstance*> byObject;
    float                                                updateInterval = 0.0f;
    float                                                sinceUpdate = 9e9f;
    int32_t                                              soundClass = 56;
    bool                                                 playPaused = false;
    int32_t                                              maxSources = 4;
    float                                                threshold = 0.0f;
};
