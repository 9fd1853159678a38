#pragma once
// The ways an object sound class sounds, one "layer" element each: a looping
// sound kept running while its object is served, one-shots at random periods
// (separate sounds or mixed into one stream), and the timed events objects
// queue. A layer picks the group that fits its object's size, starts voices
// and confirms or stops them at each update of its class.

#include <cstdint>
#include <string>
#include <vector>

#include "game/audio/KVObjectSound.h"

class KVObjectSoundLayerBase {
public:
    enum Placement : int32_t { kPlaceNone = 0, kPlaceLeft = 1, kPlaceRight = 2, kPlaceSub = 3 };
    enum Kind : int32_t { kLooping = 1, kPeriodic = 2, kQueued = 3 };

    KVObjectSoundLayerBase(Kind kind, KVObjectSound& objectSound);
    virtual ~KVObjectSoundLayerBase();
    KVObjectSoundLayerBase(const KVObjectSoundLayerBase&) = delete;
    KVObjectSoundLayerBase& operator=(const KVObjectSoundLayerBase&) = delete;

    // The element's base keys: 1, or 0 for none. Raises for an unknown
    // detail level or flag word.
    virtual int Load(RV3ConfigNode* node, bool reload);
    // Serves the instance in this update (entry index of its coverage): whether it did.
    virtual bool Update(KVObjectSoundInstance& instance, int32_t index);
    virtual bool StartVoice(KVObjectSoundInstance& instance, KVSoundGroup& group, int32_t unused) = 0;
    virtual bool CanKeepVoice(KVObjectSoundInstance& instance, KVObjectSoundVoice& voice) = 0;
    virtual void StopVoice(KVObjectSoundVoice& voice) = 0;
    // Whether the voices need a new confirmation at each update.
    virtual bool ExpiresVoices() const { return true; }
    virtual bool IsStreamless() const { return !stream; }

    // Enabled when the settings' sound detail reaches the layer's minimum.
    void UpdateEnabled(int32_t soundDetail) { enabled = soundDetail >= minDetail; }

    Placement               placement = kPlaceNone;
    Kind                    layerKind;
    KVObjectSound&          objectSound;  // the owner
    bool                    muted = false;
    std::string             name, className;
    std::vector<KVSoundGroup*> groups;  // the designer's
    bool                    enabled = true;
    int32_t                 minDetail = 1;
    int32_t                 maxSoundsPlaying = 0;
    int32_t                 voiceCount = 0;
    bool                    stream = false;
    uint32_t                flags = 0;

protected:
    uint32_t Now() const;
    // Whether a sound buffer was already made in this frame (one a frame).
    static bool BufferMadeThisFrame();
    // The object's emitter of that group; null when there is none.
    KVWorldObject* EmitterOf(KVObjectSoundInstance& instance, KVSoundGroup* group) const;
    // The position callback, the distances and one update with 0 ms.
    void SetUp3D(KVObjectSoundVoice& voice);
    // Appends the voice with a handle and counts it: true; deletes one without: false.
    bool Adopt(KVObjectSoundInstance& instance, std::unique_ptr<KVObjectSoundVoice> voice);
};

class KVObjectSoundLayerLooping : public KVObjectSoundLayerBase {
public:
    explicit KVObjectSoundLayerLooping(KVObjectSound& owner) : KVObjectSoundLayerBase(kLooping, owner) {}
    int Load(RV3ConfigNode* node, bool reload) override;
    bool StartVoice(KVObjectSoundInstance& instance, KVSoundGroup& group, int32_t unused) override;
    bool CanKeepVoice(KVObjectSoundInstance& instance, KVObjectSoundVoice& voice) override;
    void StopVoice(KVObjectSoundVoice& voice) override;

    uint32_t fadeOutTime = 500;
};

class KVObjectSoundLayerPeriodic : public KVObjectSoundLayerBase {
public:
    explicit KVObjectSoundLayerPeriodic(KVObjectSound& owner) : KVObjectSoundLayerBase(kPeriodic, owner) {}
    int Load(RV3ConfigNode* node, bool reload) override;
    bool StartVoice(KVObjectSoundInstance& instance, KVSoundGroup& group, int32_t unused) override;
    bool CanKeepVoice(KVObjectSoundInstance& instance, KVObjectSoundVoice& voice) override;
    void StopVoice(KVObjectSoundVoice& voice) override;
    // Queues sounds on the voice's stream up to two buffer lengths ahead:
    // false when it was already that far.
    bool FillStream(KVObjectSoundVoice& voice);

    uint32_t edge = 0;
    uint32_t edgeOffset = 0;
    uint32_t minPeriod = 1000;
    uint32_t maxPeriod = 1000;
    bool     sharePeriod = false;
    uint64_t sharedLast = 0;

private:
    // minPeriod plus a random part when maxPeriod is above it.
    uint32_t DrawPeriod() const;
};

class KVObjectSoundLayerQueued : public KVObjectSoundLayerBase {
public:
    explicit KVObjectSoundLayerQueued(KVObjectSound& owner) : KVObjectSoundLayerBase(kQueued, owner) {}
    int Load(RV3ConfigNode* node, bool reload) override;
    bool Update(KVObjectSoundInstance& instance, int32_t index) override;
    bool StartVoice(KVObjectSoundInstance&, KVSoundGroup&, int32_t) override { return false; }
    bool CanKeepVoice(KVObjectSoundInstance&, KVObjectSoundVoice&) override { return false; }
    void StopVoice(KVObjectSoundVoice& voice) override;
    bool ExpiresVoices() const override { return false; }
    bool IsStreamless() const override { return true; }
    virtual bool PlayEvent(KVObjectSoundInstance& instance, const KVObjectSoundEvent& event);

    uint32_t lastEventTime = 0;
    uint32_t minTimeSinceLastQueue = 0;
};

// Writes the debug line for an event dropped for that reason.
void DropObjectSoundEventLine(const KVObjectSoundEvent& event, const char* reason);
