#pragma once
// One playing (or playable) instance of a sound: a device buffer made from a
// cached sound or fed by a stream handler, with a volume, a play state, a
// queue of timed actions, a tag and a reference count. Only the sound
// manager makes handles; it deletes them once their owners let go and they
// have stopped (or loop).

#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "rv3/sound/RV3SoundManager.h"

class RV3SoundActionBase;
class RV3SoundStreamHandlerBase;

class RV3SoundHandleBase {
public:
    static constexpr int PlayStateStopped   = 0;
    static constexpr int PlayStateRequested = 1;  // play called, the buffer not yet seen playing
    static constexpr int PlayStatePlaying   = 2;

    explicit RV3SoundHandleBase(std::wstring tag);
    // Deletes the stream handler and every queued action.
    virtual ~RV3SoundHandleBase();
    RV3SoundHandleBase(const RV3SoundHandleBase&) = delete;
    RV3SoundHandleBase& operator=(const RV3SoundHandleBase&) = delete;

    // Keeps the stream and makes a buffer for it.
    virtual bool AttachStream(std::unique_ptr<RV3SoundStreamHandlerBase> stream) = 0;
    // Keeps the sound and makes a buffer with its samples.
    virtual bool AttachSound(RV3Sound* sound) = 0;
    virtual bool CacheFromSound() = 0;
    virtual bool CacheFromStream() = 0;
    // Stops a playing buffer and releases it: true.
    virtual bool ReleaseBuffers() = 0;
    // Locks exactly length bytes at offset in one piece.
    virtual bool LockBuffer(uint32_t offset, uint32_t length, void*& pointer) = 0;
    virtual bool UnlockBuffer(void* pointer, uint32_t length) = 0;
    // Runs the stream and the front action; false once finished.
    virtual bool Think(float frameMs);
    virtual bool Play() = 0;
    virtual bool PlayLooping() = 0;
    virtual bool Stop() = 0;
    // Lets a looping buffer play to its end and stop.
    virtual void EndLoop() = 0;
    // Applies volume plus the volume function's offset; stores volume.
    virtual bool SetVolume(float volume) = 0;
    // Forgets the volume function.
    virtual void DetachCallbacks();
    virtual bool SetPlayPosition(float seconds) = 0;
    virtual bool GetPlayPosition(float& seconds) = 0;
    virtual bool GetBufferPosition(uint32_t& play, uint32_t& write) = 0;
    virtual float GetDuration() = 0;
    virtual bool IsLooping() = 0;
    // The sound's file name, else the stream's name, else "unknown".
    virtual void GetName(std::string& name) = 0;
    // The front action answered 3 or 4.
    virtual bool IsFinished();

    // Appends an action and owns it.
    void QueueAction(std::unique_ptr<RV3SoundActionBase> action);
    RV3SoundActionBase* FrontAction();
    // Deletes the front action (when any) and sets lastActionResult to 1.
    void DropFrontAction();
    void ClearActions();
    size_t ActionCount() const { return actions.size(); }
    // The queued actions, the front first.
    const std::list<std::unique_ptr<RV3SoundActionBase>>& GetActions() const { return actions; }
    RV3SoundStreamHandlerBase* GetStream() const { return stream.get(); }
    float GetVolume() const { return volume; }

    // The manager every handle reaches the device and clock through.
    static RV3SoundManager* manager;

    int                 refCount = 0;
    int                 playState = PlayStateStopped;
    int                 is3D = 0;
    std::wstring        tag;
    int                 lastActionResult = 1;
    SoundVolumeFunction volumeFunction = nullptr;
    void*               volumeContext = nullptr;

protected:
    // The volume with the function's offset, as the handle would apply it.
    float EffectiveVolume(float nominal);

    std::list<std::unique_ptr<RV3SoundActionBase>> actions;
    float                                          volume = 0.0f;
    std::unique_ptr<RV3SoundStreamHandlerBase>     stream;
};
