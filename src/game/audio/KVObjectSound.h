#pragma once
// The sounds objects on the map make: one class per object sound key (55 of
// them, read from "object sounds.xnt"), to which world objects attach with
// an amount and their sound flags. Each update a class hands a few sound
// sources to the instances that matter most (large, near, in front of the
// camera), lets its layers (KVObjectSoundLayer.h) turn them into voices,
// sets the voices' levels by distance and forgets instances gone quiet.
//
// Times are the sound manager's clock, unsigned milliseconds.

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <list>
#include <memory>
#include <optional>
#include <utility>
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

// How much of an instance's size each layer of its class covered in this
// update. The few layers a class has are kept inside the instance, so that
// the per-frame pass over thousands of instances does not also visit as many
// separate allocations.
class KVObjectSoundCoverage {
public:
    void assign(std::size_t count, float value);
    float& at(std::size_t i);
    float* begin() { return data(); }
    float* end() { return data() + count; }
    const float* begin() const { return data(); }
    const float* end() const { return data() + count; }
    std::size_t size() const { return count; }
    bool empty() const { return count == 0; }

private:
    static constexpr std::size_t kInline = 4;
    float* data() { return count > kInline ? more.data() : few.data(); }
    const float* data() const { return count > kInline ? more.data() : few.data(); }

    std::array<float, kInline> few{};
    uint32_t                   count = 0;
    std::vector<float>         more;  // only for a class of more layers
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

    // What attaching reads and writes first, in one cache line with the
    // amounts of the update; the rest follows.
    KVObjectSound*                                  objectSound;  // not owned
    KVWorldObjectRef                                object;
    uint32_t                                        objectId = 0;
    uint32_t                                        flags = 0;
    float                                           size = 1.0f;
    float                                           weight = 0.0f;
    float                                           covered = 0.0f;
    RV3Vector3D                                     point;  // where the object sounded at this update
    std::list<std::unique_ptr<KVObjectSoundVoice>> voices;
    std::list<KVObjectSoundEvent>                   events;
    KVObjectSoundCoverage                           coverage;  // per layer
};

// (2 in front of the camera, else 1) / the distance from the listener.
float ObjectSoundWeight(const RV3Vector3D& point, const RV3Vector3D& listener, float viewX, float viewZ);
// The multiplier of a sound's distance: up to 3 behind a level camera at
// the ground, between 0.5 and about 0.91 from 20 units up. (ux, uz): the unit
// direction to the sound, (cx, cz): the view's, h: the listener's height above the ground.
float ObjectSoundDistanceFactor(float ux, float uz, float cx, float cz, float h);

class KVObjectSound {
    // An instance's place in the order of strength: the strength (size times
    // weight) of the last update and the instance's slot.
    struct Ranked {
        float    strength;
        uint32_t slot;
    };

public:
    static constexpr int32_t kClassCount = 55;

    // The instances in order of strength, strongest first, as the last update
    // put them (those attached since at the end).
    class InstanceRange {
    public:
        class const_iterator {
        public:
            using value_type = const KVObjectSoundInstance*;
            using difference_type = std::ptrdiff_t;
            using pointer = void;
            using reference = value_type;
            using iterator_category = std::forward_iterator_tag;

            const_iterator() = default;
            const_iterator(const KVObjectSound* owner, std::vector<Ranked>::const_iterator at) : owner(owner), at(at) {}
            value_type operator*() const { return &owner->SlotAt(at->slot); }
            const_iterator& operator++() {
                ++at;
                return *this;
            }
            const_iterator operator++(int) {
                const_iterator before = *this;
                ++at;
                return before;
            }
            bool operator==(const const_iterator& other) const { return at == other.at; }

        private:
            const KVObjectSound*                owner = nullptr;
            std::vector<Ranked>::const_iterator at;
        };

        explicit InstanceRange(const KVObjectSound& owner) : owner(owner) {}
        const_iterator begin() const { return {&owner, owner.order.begin()}; }
        const_iterator end() const { return {&owner, owner.order.end()}; }
        std::size_t size() const { return owner.order.size(); }
        bool empty() const { return owner.order.empty(); }

    private:
        const KVObjectSound& owner;
    };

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
    InstanceRange GetInstances() const { return InstanceRange(*this); }
    float GetThreshold() const { return threshold; }
    int32_t GetMaxSources() const { return maxSources; }
    // The listener, the camera's ground direction and the listener's height above the ground.
    void ReadView(RV3Vector3D& listener, float& viewX, float& viewZ, float& height) const;

private:
    // Instances live in blocks of slots that never move, so that the pointer
    // Attach answers stays good while its instance lives, and the instances of
    // a class lie together in memory instead of in a node each.
    // Each slot starts a cache line, so an instance's first line holds what
    // attaching touches.
    static constexpr uint32_t kSlotsPerBlock = 32;
    struct alignas(64) Slot {
        std::optional<KVObjectSoundInstance> instance;
    };
    using SlotBlock = std::array<Slot, kSlotsPerBlock>;

    std::optional<KVObjectSoundInstance>& PlaceAt(uint32_t slot) const {
        return (*blocks[slot / kSlotsPerBlock])[slot % kSlotsPerBlock].instance;
    }
    KVObjectSoundInstance& SlotAt(uint32_t slot) const { return *PlaceAt(slot); }
    // A free slot, made when there is none.
    uint32_t TakeSlot();
    // Deletes the instance in the slot and frees it.
    void FreeSlot(uint32_t slot);
    // The slot of the object id's instance, or kNoSlot.
    uint32_t FindSlot(uint32_t objectId) const;
    // The object id's instance is now the one in that slot.
    void IndexSlot(uint32_t objectId, uint32_t slot);
    // Forgets the order and index entries of the slots freed in this update.
    void DropFreed();
    // Calls visit(slot) for each live instance: forward through the slots while
    // most are taken, else in the order of strength, so that the empty slots a
    // crowd gone quiet left are not walked every frame. fetchObjects: fetch the
    // objects a few instances ahead.
    template <typename Visit>
    void ForEachLive(bool fetchObjects, Visit&& visit);

    bool RunLayers(KVObjectSoundInstance& instance);
    // Puts the instances in order of strength (size times weight), greatest first.
    void OrderInstances();
    // Stops a voice by its layer and deletes it.
    void StopAndDelete(KVObjectSoundInstance& instance,
                       std::list<std::unique_ptr<KVObjectSoundVoice>>::iterator voice, bool stop);

    KVSoundDesigner&                                     designer;  // not owned
    std::vector<std::unique_ptr<KVObjectSoundLayerBase>> layers;
    static constexpr uint32_t kNoSlot = ~0u;
    static constexpr uint32_t kFetchAhead = 4;
    std::vector<std::unique_ptr<SlotBlock>>              blocks;
    std::vector<uint32_t>                                freeSlots;
    uint32_t                                             slotsUsed = 0;  // slots ever handed out
    std::vector<Ranked>                                  order;
    // The slot of each object id's live instance, for attaching every sounding
    // object each frame: (id, slot) in order of ids, and the few attached since
    // they were last merged in. A sorted array keeps the search in a few cache
    // lines, where a hash table would visit a node of its own per object.
    std::vector<std::pair<uint32_t, uint32_t>>           index;
    std::vector<std::pair<uint32_t, uint32_t>>           recent;
    mutable std::size_t                                  lastFound = 0;  // in index
    std::vector<uint8_t>                                 freedNow;  // per slot: freed in this update
    std::vector<float>                                   strengthOf;  // per slot, at this update
    bool                                                 anyFreed = false;
    float                                                updateInterval = 0.0f;
    float                                                sinceUpdate = 9e9f;
    int32_t                                              soundClass = 56;
    bool                                                 playPaused = false;
    int32_t                                              maxSources = 4;
    float                                                threshold = 0.0f;
};
