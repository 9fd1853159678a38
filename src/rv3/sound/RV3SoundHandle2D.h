#pragma once
// A sound handle that plays without position, optionally on chosen speakers.

#include <memory>

#include "platform/audio/Audio.h"
#include "rv3/sound/RV3SoundHandleBase.h"

class RV3SoundHandle2D : public RV3SoundHandleBase {
public:
    // speakerMask 0 keeps the format's own channel mask.
    RV3SoundHandle2D(uint32_t speakerMask, std::wstring tag);
    ~RV3SoundHandle2D() override;

    bool AttachStream(std::unique_ptr<RV3SoundStreamHandlerBase> stream) override;
    bool AttachSound(RV3Sound* sound) override;
    bool CacheFromSound() override;
    bool CacheFromStream() override;
    bool ReleaseBuffers() override;
    bool LockBuffer(uint32_t offset, uint32_t length, void*& pointer) override;
    bool UnlockBuffer(void* pointer, uint32_t length) override;
    // The base Think, then the play state from the buffer's status.
    bool Think(float frameMs) override;
    bool Play() override;
    bool PlayLooping() override;
    bool Stop() override;
    void EndLoop() override;
    bool SetVolume(float volume) override;
    bool SetPlayPosition(float seconds) override;
    bool GetPlayPosition(float& seconds) override;
    bool GetBufferPosition(uint32_t& play, uint32_t& write) override;
    float GetDuration() override;
    bool IsLooping() override;
    void GetName(std::string& name) override;

    RV3Sound* GetSound() const { return sound; }
    plat::audio::Buffer* GetBuffer() const { return buffer.get(); }
    uint32_t GetSpeakerMask() const { return speakerMask; }

protected:
    // Flags every buffer of this handle gets: volume control, and global
    // focus while the application is in debug mode.
    uint32_t BaseFlags() const;
    // The sound's or stream's format with the speaker mask put in.
    plat::audio::WaveFormat FormatFor(const plat::audio::WaveFormat& source) const;
    // Makes the buffer; counts it on success.
    bool CreateBuffer(const plat::audio::BufferDesc& desc);
    // Copies the sound's samples into the whole buffer.
    bool FillFromSound();
    // Starts the buffer with flags after applying the volume.
    bool StartBuffer(uint32_t flags);

    RV3Sound*                            sound = nullptr;  // not owned
    uint32_t                             speakerMask = 0;
    std::unique_ptr<plat::audio::Buffer> buffer;
};
