#pragma once
// The game's sound designer: the ambient sounds and music that follow what
// the camera sees, and the interface's clicks (KVSessionSound). The loading
// pipeline creates it and the application owns it until shutdown.
//
// Declared here is what the load steps and the loading screen use of it:
// its start-up, its mode, the switch under which it caches its sound groups
// itself, the music composer with its sections, and the sound groups with
// what they have cached. The designer's own working comes with the sound
// design; until then tests answer it.

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/session/KVSessionSound.h"

// One section of the music: segments in five intensities of three layers each.
class KVMusicSection {
public:
    virtual ~KVMusicSection() = default;
    // Loads the section's segments of one intensity (0 to 4), or of all for kAllIntensities.
    virtual void CacheSounds(int32_t intensity) = 0;
    // Loads the first segment not yet loaded and answers true; false when
    // every segment is loaded. Raises RV3Exception "Error caching music
    // segment." when one cannot be loaded.
    virtual bool LoadNextSegment() = 0;

    static constexpr int32_t kAllIntensities = 6;
};

// The music composer: its sections in file order (entries may be empty) and
// the section it plays now.
class KVMusicComposer {
public:
    virtual ~KVMusicComposer() = default;
    // The first section of that name, or null.
    virtual KVMusicSection* FindSection(const std::string& name) = 0;
    virtual std::size_t GetSectionCount() const = 0;
    // The section at that place, or null for an empty entry.
    virtual KVMusicSection* GetSection(std::size_t index) = 0;
    // The section playing now, or null.
    virtual KVMusicSection* GetCurrentSection() = 0;
};

// A group of alternative sounds of which one is picked at random among
// those that can play: the cached ones, or all of a stream-only group.
class KVSoundGroup {
public:
    virtual ~KVSoundGroup() = default;
    // "streamonly": its sounds play from their files, never cached.
    virtual bool IsStreamOnly() const = 0;
    // "mintocache": how many of its sounds the start caches.
    virtual uint32_t GetMinToCache() const = 0;
    virtual uint32_t GetCachedCount() const = 0;
    // The sound-manager index of its first sound not yet cached; -1 when there is none.
    virtual int32_t GetNextUncachedSound() const = 0;
    // Marks the sound cached, counts it and recomputes the weights.
    virtual void AddCachedSound(int32_t sound) = 0;
    // Recomputes each sound's selection weight from the sounds that can play.
    virtual void UpdateWeights() = 0;
};

class KVSoundDesigner : public KVSessionSound {
public:
    // The modes of SetMode.
    static constexpr int32_t kModeLoading = 0;  // volume levels at -80, section "A" at high intensity
    static constexpr int32_t kModeGame = 2;     // volume levels at 0, section "A" calm

    KVSoundDesigner() = default;
    ~KVSoundDesigner() override;

    // Reads "resources\sounds\composer.xnt" and the designer's sound files: 1 on success.
    virtual int Init() = 0;
    virtual void SetMode(int32_t mode) = 0;
    // While on, the designer's think caches the sound groups' remaining sounds.
    virtual void SetLoadingSoundGroups(bool on) = 0;
    // Null before Init made it.
    virtual KVMusicComposer* GetComposer() = 0;
    // The sound groups in the designer's order.
    virtual std::size_t GetSoundGroupCount() const = 0;
    virtual KVSoundGroup* GetSoundGroup(std::size_t index) = 0;
};
