/*
 * Runs the sound engine: it registers sounds, makes the handles that play them and updates those
 * handles each frame. A sound is registered once per path and keeps its index until the manager is
 * destroyed. The create methods attach a sound or a stream to a new handle, and Adopt puts it on
 * the handle list with one reference. Think advances the clock, runs the handles and deletes those
 * no longer needed. Init has to come first, because it sets the static manager pointers and opens
 * the device. Caching can run on worker threads, which Think joins once they report that they are
 * done.
 */
#include "rv3/sound/RV3SoundManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/RV3FourCC.h"
#include "platform/Clock.h"
#include "platform/CrashReport.h"
#include "platform/DebugOutput.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3LanguageEntry.h"
#include "rv3/core/RV3Profiler.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/files/RV3File.h"
#include "rv3/sound/RV3Sound.h"
#include "rv3/sound/RV3SoundActionBase.h"
#include "rv3/sound/RV3SoundActionFade.h"
#include "rv3/sound/RV3SoundActionStop.h"
#include "rv3/sound/RV3SoundHandle3D.h"
#include "rv3/sound/RV3SoundHost.h"
#include "rv3/sound/RV3SoundStreamFileHandler.h"
#include "rv3/sound/RV3WaveFile.h"
#include "rv3/types/ParseTypedXMLValue.h"
#include "rv3/types/RV3ExpressionVar.h"
#include "rv3/types/RV3ValueKind.h"

uint32_t RV3SoundManager::buffersCreatedThisFrame = 0;

namespace {

constexpr uint32_t kClockStartMs = 32000;
constexpr uint32_t kLocalizeEntry = 40;
constexpr uint32_t kStreamChunkBytes = 176400;
constexpr uint32_t kFadeDelayMs = 50;
// In dB; VolumeToGain turns it into 2^-8 = 1/256, the same gain below which GainToVolume stops
// computing and answers this floor.
constexpr float kFadeFloor = -80.0f;

// Used when a handle is made without a volume function. The context must be the manager, as Adopt
// passes it. With masterVolume at -10, a handle set to -5 is applied at -15.
float DefaultVolumeFunction(void* context, RV3SoundHandleBase*) {
    return static_cast<RV3SoundManager*>(context)->masterVolume;
}

struct SpeakerName {
    const char* name;
    uint32_t    mask;
    // At most one row per mask has this set, so the way back from mask to name is unambiguous: 3
    // gives "stereo", although "lr" has the same mask and comes first. Masks 7 and 55 have no such
    // row and give an empty string.
    bool        written;  // the name SpeakerMaskToString gives for the mask
};

// In lookup order; "surrondright" is the spelling saved data uses.
constexpr SpeakerName kSpeakerNames[] = {
    {"l", 1, true},    {"left", 1, false},        {"r", 2, true},         {"right", 2, false},
    {"c", 4, true},    {"center", 4, false},      {"mono", 4, false},     {"lfe", 8, true},
    {"sl", 16, true},  {"surroundleft", 16, false}, {"backleft", 16, false}, {"sr", 32, true},
    {"surrondright", 32, false}, {"backright", 32, false}, {"lcr", 7, false}, {"lr", 3, false},
    {"stereo", 3, true}, {"quad", 51, true},     {"5.1", 63, true},      {"5", 55, false},
    {"7.1", 255, true},
};

// Folds only the ASCII letters A to Z, so the result does not depend on the locale.
bool EqualsIgnoringCase(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    // Both strings must end together; otherwise "le" would match "left".
    return i == a.size() && !b[i];
}

}  // namespace

// For example, 0 gives a gain of 1, -10 gives 0.5 and -20 gives 0.25.
float VolumeToGain(float volume) { return std::pow(2.0f, volume / 10.0f); }

float GainToVolume(float gain) {
    // Keeps zero and negative gains away from log2, which has no finite result for them. The curve
    // has no jump here, since 10 x log2(1/256) is -80 as well.
    if (gain < 1.0f / 256.0f) return kFadeFloor;
    return 10.0f * std::log2(gain);
}

uint32_t ParseSpeakerMask(const std::string& name) {
    for (const SpeakerName& row : kSpeakerNames)
        if (EqualsIgnoringCase(name, row.name)) return row.mask;
    return 0;
}

std::string SpeakerMaskToString(uint32_t mask) {
    for (const SpeakerName& row : kSpeakerNames)
        if (row.written && row.mask == mask) return row.name;
    return std::string();
}

RV3SoundManager::RV3SoundManager() {
    soundsByPath.max_load_factor(1.0f);
    soundsByName.max_load_factor(1.0f);
}

RV3SoundManager::~RV3SoundManager() {
    // Workers are joined first: each still reads its sound and the file manager.
    for (Worker& worker : workers) worker.thread.join();
    workers.clear();
    for (auto& sound : sounds) sound->WaitWhileCaching();
    sounds.clear();
    soundsByPath.clear();
    soundsByName.clear();
    handles.clear();
    // The listener lives with the primary buffer, so the pointer is dropped before the buffer
    // goes, and the buffer goes before the device that made it.
    listener = nullptr;
    primaryBuffer.reset();
    device.reset();
    // Cleared last, so the static pointers still lead to this manager while the sounds and handles
    // above are being destroyed.
    SetManagerPointers(nullptr);
}

// The pointers are static, one per class, so only one manager can serve sounds, handles, actions
// and streams at a time.
void RV3SoundManager::SetManagerPointers(RV3SoundManager* manager) {
    RV3Sound::manager = manager;
    RV3SoundHandleBase::manager = manager;
    RV3SoundActionBase::manager = manager;
    RV3SoundStreamHandlerBase::manager = manager;
}

bool RV3SoundManager::Init(RV3SoundHost* host) {
    app = host;
    const uint32_t now = plat::MsecNow();
    // Makes the clock start at 32000 instead of 0: with now at 100000, timeBase becomes 68000 and
    // currentTime 32000. If the system clock is still below 32000, timeBase stays 0, because the
    // subtraction would wrap.
    timeBase = now < kClockStartMs ? 0 : now - kClockStartMs;
    currentTime = now - timeBase;
    SetManagerPointers(this);

    device = plat::audio::CreateDevice();
    if (!device) return false;
    // The cooperative level is set before the first buffer is created. Without a host the window
    // passed is null.
    if (!device->SetCooperativeLevel(app ? app->GetSoundWindow() : nullptr, plat::audio::DSSCL_PRIORITY)) {
        device.reset();
        return false;
    }
    plat::audio::BufferDesc desc;
    desc.flags = plat::audio::DSBCAPS_PRIMARYBUFFER | plat::audio::DSBCAPS_CTRL3D;
    primaryBuffer = device->CreateSoundBuffer(desc);
    listener = primaryBuffer ? primaryBuffer->GetListener() : nullptr;
    // A device without a listener counts as a failure. Buffer and device are released again, so
    // GetDevice answers null after each failed Init.
    if (!listener) {
        primaryBuffer.reset();
        device.reset();
        return false;
    }
    return true;
}

// Unsigned subtraction gives the right distance even when the system clock has wrapped: a timeBase
// of 4294967000 and a reading of 200 give 496.
void RV3SoundManager::RefreshClock() { currentTime = plat::MsecNow() - timeBase; }

void RV3SoundManager::Think(float frameMs) {
    RV3ProfileScope section("RV3SoundManager::Think", __LINE__);
    currentTime = plat::MsecNow() - timeBase;  // modulo 2^32, so the clock runs on through a wrap
    // Reset before the handles run, so buffers made during their update count towards the new
    // frame.
    buffersCreatedThisFrame = 0;
    JoinFinishedWorkers();
    {
        RV3ProfileScope updating("updatinghandles", __LINE__);
        if (RV3Profiler::Instance().IsRecording())
            RV3Profiler::Instance().TagFrame("Num: " + std::to_string(handles.size()));
        for (auto it = handles.begin(); it != handles.end();) {
            RV3SoundHandleBase& handle = **it;
            handle.Think(frameMs);
            const bool active = handle.playState == RV3SoundHandleBase::PlayStateRequested ||
                                handle.playState == RV3SoundHandleBase::PlayStatePlaying;
            // A handle goes only when nobody holds a reference and no action is queued. A one-shot
            // sound may still play to its end, but a looping one is removed while playing, since
            // it would not end by itself. Queued actions keep even an unreferenced handle alive,
            // so a fade can finish.
            if (handle.refCount <= 0 && handle.ActionCount() == 0 && (!active || handle.IsLooping()))
                it = handles.erase(it);
            else
                ++it;
        }
    }
    if (listenerDirty && listener) {
        RV3ProfileScope commit("commitlistenersettings", __LINE__);
        listener->CommitDeferredSettings();
        listenerDirty = false;
    }
}

void RV3SoundManager::SetListener(const RV3Vector3D& position, const RV3Vector3D& velocity, const RV3Vector3D& front,
                                  const RV3Vector3D& top) {
    if (listener) {
        plat::audio::ListenerParams params;
        params.position = {position.x, position.y, position.z};
        params.velocity = {velocity.x, velocity.y, velocity.z};
        params.orientFront = {front.x, front.y, front.z};
        params.orientTop = {top.x, top.y, top.z};
        params.distanceFactor = 1.0f;
        params.rolloffFactor = rolloffFactor;
        params.dopplerFactor = 1.0f;
        listener->SetAllParameters(params, plat::audio::DS3D_IMMEDIATE);
    }
    // The parameters above take effect at once; the flag makes the next Think commit settings that
    // were deferred elsewhere, such as on 3D buffers.
    listenerDirty = true;
}

RV3Vector3D RV3SoundManager::GetListenerPosition() const {
    plat::audio::Vector3 position;
    if (!listener || !listener->GetPosition(position)) return RV3Vector3D();
    return RV3Vector3D(position.x, position.y, position.z);
}

std::string RV3SoundManager::LocalizePath(const std::string& path) {
    std::string text;
    const RV3LanguageEntry* entry = nullptr;
    // Without the language entry the text stays empty and the path comes back unchanged. With a
    // text of "_x", "a/b.wav" becomes "a/b_x.wav".
    if (GetLanguage(kLanguageRV3).TryGetString(kLocalizeEntry, entry) && entry) text = ToUTF8(entry->text);
    // A path without an extension gets the text at its end.
    const size_t dot = path.rfind('.');
    std::string localized = path;
    localized.insert(dot == std::string::npos ? path.size() : dot, text);
    return localized;
}

void RV3SoundManager::DebugLine(const std::string& text) {
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
}

RV3Sound* RV3SoundManager::Register(const std::string& path) {
    auto sound = std::make_unique<RV3Sound>();
    // The index is the position in sounds. Entries are only appended until the destructor runs, so
    // an index handed out stays valid.
    const int index = static_cast<int>(sounds.size());
    const std::string name = rv3sound::FileNameOf(path);
    sound->SetNames(path, name, index);
    soundsByPath.emplace(path, index);
    soundsByName.emplace(name, index);  // keeps the first sound of the name
    // The vector holds pointers, so its growth does not move the RV3Sound objects that callers and
    // workers point to.
    sounds.push_back(std::move(sound));
    return sounds.back().get();
}

RV3Sound* RV3SoundManager::GetSound(const std::string& path, bool keepData, bool localized) {
    const std::string key = localized ? LocalizePath(path) : path;
    const auto found = soundsByPath.find(key);
    RV3Sound* sound = found != soundsByPath.end() ? sounds[found->second].get() : Register(key);
    sound->RequireData(keepData);
    return sound;
}

int RV3SoundManager::GetSoundIndex(const std::string& path, bool keepData) {
    // Looks up the file name alone: once "a/x.wav" is registered, "b/x.wav" gets the index of
    // "a/x.wav". The full path matters only when the name is new.
    const auto found = soundsByName.find(rv3sound::FileNameOf(path));
    RV3Sound* sound = found != soundsByName.end() ? sounds[found->second].get() : GetSound(path, false, false);
    sound->RequireData(keepData);
    return sound->GetIndex();
}

RV3Sound* RV3SoundManager::GetSoundByIndex(int index, bool keepData) {
    if (index < 0 || index >= static_cast<int>(sounds.size())) return nullptr;
    sounds[index]->RequireData(keepData);
    return sounds[index].get();
}

uint32_t RV3SoundManager::GetSoundDuration(const std::string& path, bool localized) {
    RV3Sound* sound = GetSound(path, false, localized);
    // A worker may be caching this sound; its size and format are read only after that has ended.
    sound->WaitWhileCaching();
    if (sound->GetCacheState() != Cached) sound->Cache();
    const uint32_t rate = sound->GetFormat().avgBytesPerSec;
    if (rate == 0) return 0;
    // The product is taken in 64 bits, as 32 bits would overflow above 4294967 bytes. For example,
    // 352800 bytes at 176400 bytes per second give 2000 ms.
    return static_cast<uint32_t>(uint64_t{sound->GetDataSize()} * 1000 / rate);
}

void RV3SoundManager::CacheSoundAsync(RV3Sound* sound) {
    if (!sound || sound->GetCacheState() == Cached) return;
    // The state is taken here, before the worker exists, so neither a second
    // call nor the main thread can cache the sound beside it.
    if (!sound->TryBeginCaching()) {
        // The sound may have become cached between the first check and the failed claim; that is a
        // success, not an error.
        if (sound->GetCacheState() == Cached) return;
        RV3_THROW(RV3Exception, std::string("Error caching sound. Sound is already being cached."), "RV3SoundManager");
    }
    // The flag is shared by the worker and its entry in workers, so it stays valid when the vector
    // moves or erases entries.
    auto done = std::make_shared<std::atomic<bool>>(false);
    workers.push_back({std::thread([sound, done] {
                           plat::crash::PrepareThread();
                           try {
                               sound->CacheClaimed();
                           } catch (const std::exception& error) {
                               plat::DebugOutput("Sound " + sound->GetPath() + " not cached: " + error.what() + "\n");
                           }
                           // Stored as the last step, after a failure too, so that the worker is
                           // always joined. The release pairs with the acquire in
                           // JoinFinishedWorkers.
                           done->store(true, std::memory_order_release);
                       }),
                       done});
}

void RV3SoundManager::JoinFinishedWorkers() {
    for (auto it = workers.begin(); it != workers.end();) {
        if (it->done->load(std::memory_order_acquire)) {
            // The join hardly waits, because the flag is the thread's last act. It has to come
            // before the erase: destroying a thread that is still joinable terminates the process.
            it->thread.join();
            it = workers.erase(it);
        } else {
            ++it;
        }
    }
}

bool RV3SoundManager::LoadSoundData(const std::string& path, plat::audio::WaveFormat& format, uint32_t& size,
                                    std::unique_ptr<uint8_t[]>* data) {
    using namespace rv3sound;
    RV3FileManager* files = app ? app->GetFileManager() : nullptr;
    std::unique_ptr<RV3File> file = files ? OpenSoundFile(*files, path) : nullptr;
    // The outputs are emptied before the file check, so a caller that catches the exception finds
    // no stale size, format or samples.
    size = 0;
    if (data) data->reset();
    format = plat::audio::WaveFormat{};
    if (!file) RV3_THROW(RV3Exception, "Sound File Not Found: " + path, "RV3SoundManager");

    // Closes the file on every way out, including exceptions raised while the format chunk is
    // read.
    struct Closer {
        std::unique_ptr<RV3File>& file;
        ~Closer() { CloseSoundFile(file); }
    } closer{file};

    bool haveFormat = false;
    bool haveData = false;
    ChunkReader chunks(*file);
    ChunkHeader riff;
    while (chunks.ReadHeader(riff)) {
        uint8_t form[4];
        // The tests run in this order so that the four form bytes are read only from a RIFF chunk
        // large enough to hold them. Other chunks are skipped, and an empty one ends the search.
        if (riff.id != RV3MakeFourCC("RIFF") || riff.size < 4 || chunks.Read(4, form) != 4 ||
            RV3MakeFourCC(static_cast<char>(form[0]), static_cast<char>(form[1]), static_cast<char>(form[2]),
                          static_cast<char>(form[3])) != RV3MakeFourCC("WAVE")) {
            if (riff.size == 0) break;
            chunks.Skip(riff);
            continue;
        }
        const uint32_t riffEnd = riff.start + riff.size;
        ChunkHeader chunk;
        while (chunks.Position() < riffEnd && chunks.ReadHeader(chunk)) {
            if (chunk.id == RV3MakeFourCC("fmt ") && !haveFormat) {
                ReadFormatChunk(chunks, chunk, path, format, "RV3SoundManager");
                haveFormat = true;
            } else if (chunk.id == RV3MakeFourCC("data") && haveFormat && !haveData) {
                size = chunk.size;
                // Without a data pointer only format and size are wanted, so the samples are not
                // read at all.
                if (!data) return true;
                // The size was cut to the bytes the file holds, so the array never outgrows it.
                data->reset(new uint8_t[std::max<uint32_t>(size, 1)]);
                if (chunks.Read(size, data->get()) != size) {
                    data->reset();
                    size = 0;
                    return false;
                }
                haveData = true;
                chunks.Skip(chunk);
            } else {
                chunks.Skip(chunk);
            }
        }
        chunks.Skip(riff);
    }
    return haveFormat && (!data || haveData);
}

template <class Handle>
Handle* RV3SoundManager::Adopt(std::unique_ptr<Handle> handle, SoundVolumeFunction volumeFunction,
                               void* volumeContext) {
    handle->refCount = 1;
    if (volumeFunction) {
        handle->volumeFunction = volumeFunction;
        handle->volumeContext = volumeContext;
    } else {
        handle->volumeFunction = &DefaultVolumeFunction;
        handle->volumeContext = this;
    }
    // The raw pointer is taken before the move empties handle. It stays valid until Think erases
    // the list entry.
    Handle* kept = handle.get();
    handles.push_back(std::move(handle));
    return kept;
}

RV3SoundHandle2D* RV3SoundManager::CreateHandle2D(int index, SoundVolumeFunction volumeFunction, void* volumeContext,
                                                  uint32_t speakerMask, const std::wstring& tag) {
    RV3Sound* sound = GetSoundByIndex(index, true);
    if (!sound) return nullptr;
    auto handle = std::make_unique<RV3SoundHandle2D>(speakerMask, tag);
    // On failure the unique_ptr deletes the handle, which has not yet joined the list that Think
    // walks.
    if (!handle->AttachSound(sound)) return nullptr;
    return Adopt(std::move(handle), volumeFunction, volumeContext);
}

RV3SoundHandle3D* RV3SoundManager::CreateHandle3D(int index, SoundVolumeFunction volumeFunction, void* volumeContext) {
    RV3Sound* sound = GetSoundByIndex(index, true);
    if (!sound) return nullptr;
    auto handle = std::make_unique<RV3SoundHandle3D>();
    if (!handle->AttachSound(sound)) return nullptr;
    return Adopt(std::move(handle), volumeFunction, volumeContext);
}

template <class Handle>
Handle* RV3SoundManager::AttachNewStream(std::unique_ptr<Handle> handle,
                                         std::unique_ptr<RV3SoundStreamHandlerBase> stream,
                                         SoundVolumeFunction volumeFunction, void* volumeContext) {
    if (!stream) return nullptr;
    // The stream is about to be moved into the handle, so its address is kept for the two calls
    // that follow.
    RV3SoundStreamHandlerBase* feed = stream.get();
    if (!handle->AttachStream(std::move(stream))) return nullptr;
    feed->SetHandle(handle.get());
    // Writes the first samples now, so the buffer already has data when the caller starts
    // playback.
    feed->WriteNextChunk();
    return Adopt(std::move(handle), volumeFunction, volumeContext);
}

RV3SoundHandle2D* RV3SoundManager::CreateStreamHandle2D(std::unique_ptr<RV3SoundStreamHandlerBase> stream,
                                                        SoundVolumeFunction volumeFunction, void* volumeContext,
                                                        uint32_t speakerMask, const std::wstring& tag) {
    return AttachNewStream(std::make_unique<RV3SoundHandle2D>(speakerMask, tag), std::move(stream), volumeFunction,
                           volumeContext);
}

RV3SoundHandle3D* RV3SoundManager::CreateStreamHandle3D(std::unique_ptr<RV3SoundStreamHandlerBase> stream,
                                                        SoundVolumeFunction volumeFunction, void* volumeContext) {
    return AttachNewStream(std::make_unique<RV3SoundHandle3D>(), std::move(stream), volumeFunction, volumeContext);
}

bool RV3SoundManager::PlaySound2D(int index, float volume, SoundVolumeFunction volumeFunction, void* volumeContext,
                                  const std::wstring& tag) {
    RV3SoundHandle2D* handle = CreateHandle2D(index, volumeFunction, volumeContext, 0, tag);
    if (!handle) return false;
    handle->SetVolume(volume);
    handle->Play();
    // Gives back the reference Adopt set. From here on the handle lives only through its play
    // state and queued actions, and Think deletes it after the sound has stopped.
    --handle->refCount;
    return true;
}

bool RV3SoundManager::PlayStreamedSound(const std::string& path, float volume, SoundVolumeFunction volumeFunction,
                                        void* volumeContext, const std::wstring& tag, bool localized) {
    const std::string file = localized ? LocalizePath(path) : path;
    auto stream = std::make_unique<RV3SoundStreamFileHandler>(file, kStreamChunkBytes);
    RV3SoundHandle2D* handle = CreateStreamHandle2D(std::move(stream), volumeFunction, volumeContext, 0, tag);
    if (!handle) return false;
    handle->SetVolume(volume);
    handle->Play();
    --handle->refCount;
    return true;
}

void RV3SoundManager::StopSoundByName(const std::wstring& tag, uint32_t fadeMs) {
    for (auto& handle : handles) {
        if (handle->tag != tag) continue;
        if (fadeMs > 0)
            handle->QueueAction(std::make_unique<RV3SoundActionFade>(
                handle.get(), kFadeFloor, currentTime + kFadeDelayMs, currentTime + kFadeDelayMs + fadeMs));
        // Queued behind the fade. A handle runs only its front action, so the stop waits until the
        // fade and anything queued earlier have left the queue. With the clock at 32000 and fadeMs
        // at 500, the fade is given the times 32050 and 32550.
        handle->QueueAction(std::make_unique<RV3SoundActionStop>(handle.get(), 0));
    }
}

void RV3SoundManager::RefreshVolumes() {
    // Looks like a no-op, but SetVolume stores the plain volume and applies it with the current
    // offset. This is how a changed masterVolume reaches handles that already exist.
    for (auto& handle : handles) handle->SetVolume(handle->GetVolume());
}

bool RV3SoundManager::ResolveVariable(const RV3ExpressionVar* var, void* value, int32_t kind, bool write) {
    if (write || !var || !var->GetMember()) return false;
    // The variable's member name is the sound's path. Writes and variables without a member are
    // refused; a name other than the two below yields 0.
    const std::string& path = var->GetMember()->GetName();
    int32_t duration = 0;
    if (var->GetName() == "duration")
        duration = static_cast<int32_t>(GetSoundDuration(path, false));
    else if (var->GetName() == "durationL10n")
        duration = static_cast<int32_t>(GetSoundDuration(path, true));
    ParseTypedXMLValue(value, kind, &duration, RV3ValueInt);
    return true;
}

void RV3SoundManager::PrintStats() { DebugLine("RV3 Sound Manager Stats\n"); }
