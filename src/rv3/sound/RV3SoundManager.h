#pragma once
// The sound engine's front end: owns the sound device, the primary buffer
// with its 3D listener, the registry of sounds and every live sound handle;
// keeps the millisecond clock that timed actions and streams are measured
// against; updates the handles once per frame; reads wave files; answers the
// expression variables "duration" and "durationL10n" (resolver "sound").
//
// Volumes are decibels: 0 full level, -80 the floor fades aim at.

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/audio/Audio.h"
#include "rv3/core/RV3Vector3D.h"
#include "rv3/types/RV3ExpressionVarResolver.h"

class RV3Sound;
class RV3SoundHandleBase;
class RV3SoundHandle2D;
class RV3SoundHandle3D;
class RV3SoundHost;
class RV3SoundStreamHandlerBase;

// An offset in dB added to a handle's volume whenever it is applied.
using SoundVolumeFunction = float (*)(void* context, RV3SoundHandleBase* handle);

class RV3SoundManager : public RV3ExpressionVarResolver {
public:
    RV3SoundManager();
    // Joins the cache workers, deletes the sounds and then the handles,
    // releases the device and clears the classes' manager pointers.
    ~RV3SoundManager() override;
    RV3SoundManager(const RV3SoundManager&) = delete;
    RV3SoundManager& operator=(const RV3SoundManager&) = delete;

    // Starts the clock, sets the manager pointers and opens the device with
    // its primary buffer and listener; false (and no device) when any fails.
    bool Init(RV3SoundHost* app);
    // Per frame: the clock, every handle's Think, removal of handles nobody
    // needs, and the commit of deferred 3D settings.
    void Think(float frameMs);
    // Sets the listener at once and marks deferred settings for the next commit.
    void SetListener(const RV3Vector3D& position, const RV3Vector3D& velocity, const RV3Vector3D& front,
                     const RV3Vector3D& top);
    // The listener's position; zero without a listener.
    RV3Vector3D GetListenerPosition() const;

    // The registered sound of that path, registered now when new; never null.
    RV3Sound* GetSound(const std::string& path, bool keepData, bool localized);
    // The index of the first sound registered under the path's file name
    // (registering the path when that name is new).
    int GetSoundIndex(const std::string& path, bool keepData);
    // The sound of that index, or null.
    RV3Sound* GetSoundByIndex(int index, bool keepData);
    // The sound's length in ms (its header read when needed); 0 without a rate.
    uint32_t GetSoundDuration(const std::string& path, bool localized);
    // Caches the sound on a worker thread this manager owns; returns at once.
    // Raises when the sound is being cached already.
    void CacheSoundAsync(RV3Sound* sound);
    // Reads a wave file (or its copy in the cache folder): the format as an
    // extensible one, the samples' byte size and, when data is given, the
    // samples. Raises "Sound File Not Found: %s" and "Unrecognized Wave
    // Format: %s"; false for a file without a RIFF WAVE format (or without
    // samples when they were asked for).
    bool LoadSoundData(const std::string& path, plat::audio::WaveFormat& format, uint32_t& size,
                       std::unique_ptr<uint8_t[]>* data);

    // New handles carry one reference for the caller; null on failure. The
    // manager owns them and deletes them once nobody needs them.
    RV3SoundHandle2D* CreateHandle2D(int index, SoundVolumeFunction volumeFunction, void* volumeContext,
                                     uint32_t speakerMask, const std::wstring& tag);
    RV3SoundHandle3D* CreateHandle3D(int index, SoundVolumeFunction volumeFunction, void* volumeContext);
    RV3SoundHandle2D* CreateStreamHandle2D(std::unique_ptr<RV3SoundStreamHandlerBase> stream,
                                           SoundVolumeFunction volumeFunction, void* volumeContext,
                                           uint32_t speakerMask, const std::wstring& tag);
    RV3SoundHandle3D* CreateStreamHandle3D(std::unique_ptr<RV3SoundStreamHandlerBase> stream,
                                           SoundVolumeFunction volumeFunction, void* volumeContext);
    // Plays a cached sound once at volume; false when it cannot.
    bool PlaySound2D(int index, float volume, SoundVolumeFunction volumeFunction, void* volumeContext,
                     const std::wstring& tag);
    // Streams a wave file once at volume; false when no handle could be made.
    bool PlayStreamedSound(const std::string& path, float volume, SoundVolumeFunction volumeFunction,
                           void* volumeContext, const std::wstring& tag, bool localized);
    // Fades (when fadeMs > 0) and stops every handle with that tag.
    void StopSoundByName(const std::wstring& tag, uint32_t fadeMs);
    // Applies every handle's own volume again.
    void RefreshVolumes();

    bool ResolveVariable(const RV3ExpressionVar* var, void* value, int32_t kind, bool write) override;
    // Writes the statistics line to standard output.
    void PrintStats();

    RV3SoundHost* GetApp() const { return app; }
    plat::audio::Device* GetDevice() const { return device.get(); }
    plat::audio::Listener* GetListener() const { return listener; }
    uint32_t GetCurrentTime() const { return currentTime; }
    // Reads the clock now, between two Thinks (which read it too).
    void RefreshClock();
    uint32_t GetTimeBase() const { return timeBase; }
    void SetListenerDirty() { listenerDirty = true; }
    bool IsListenerDirty() const { return listenerDirty; }
    const std::list<std::unique_ptr<RV3SoundHandleBase>>& GetHandles() const { return handles; }
    int GetSoundCount() const { return static_cast<int>(sounds.size()); }
    // The path with the localisation text inserted before its extension.
    static std::string LocalizePath(const std::string& path);
    // Writes one debug line of the sound engine to standard output.
    static void DebugLine(const std::string& text);

    // Buffers made since the last Think; the game's sound layers start a new
    // sound only while it is 0.
    static uint32_t buffersCreatedThisFrame;

    float masterVolume = 0.0f;
    float rolloffFactor = 1.0f;

private:
    struct Worker {
        std::thread                        thread;
        std::shared_ptr<std::atomic<bool>> done;
    };

    // Registers a new sound for path; its index is the number registered before.
    RV3Sound* Register(const std::string& path);
    // Gives a new handle its reference and volume function and keeps it.
    template <class Handle>
    Handle* Adopt(std::unique_ptr<Handle> handle, SoundVolumeFunction volumeFunction, void* volumeContext);
    // Attaches the stream and lets it write its first chunk, or deletes both.
    template <class Handle>
    Handle* AttachNewStream(std::unique_ptr<Handle> handle, std::unique_ptr<RV3SoundStreamHandlerBase> stream,
                            SoundVolumeFunction volumeFunction, void* volumeContext);
    void JoinFinishedWorkers();
    void SetManagerPointers(RV3SoundManager* manager);

    RV3SoundHost*                          app = nullptr;  // not owned
    std::unique_ptr<plat::audio::Device>   device;
    std::unique_ptr<plat::audio::Buffer>   primaryBuffer;
    plat::audio::Listener*                 listener = nullptr;  // lives with the primary buffer
    bool                                   listenerDirty = true;
    uint32_t                               timeBase = 0;
    uint32_t                               currentTime = 0;
    std::vector<std::unique_ptr<RV3Sound>> sounds;  // by index
    std::unordered_map<std::string, int>   soundsByPath;
    std::unordered_map<std::string, int>   soundsByName;  // the first sound of each file name
    std::list<std::unique_ptr<RV3SoundHandleBase>> handles;
    std::vector<Worker>                    workers;
};

// 2^(volume / 10): every 10 dB doubles the gain.
float VolumeToGain(float volume);
// 10 x log2(gain); -80 below a gain of 1/256.
float GainToVolume(float gain);
// The channel mask of a speaker name (case-insensitive), or 0.
uint32_t ParseSpeakerMask(const std::string& name);
// The short name of a mask that has one, else empty.
std::string SpeakerMaskToString(uint32_t mask);
