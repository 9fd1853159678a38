/*
 * Plays a cached sound or a stream through one device buffer, without a position. Attaching a
 * source creates the buffer at once: a sound is copied into it whole, while a stream's buffer is
 * created without samples and can be filled through LockBuffer and UnlockBuffer. Play and
 * PlayLooping only request a start; Think then reads the buffer's status and moves the play state
 * on to playing or stopped. Without a buffer, the playback calls answer false.
 */
#include "rv3/sound/RV3SoundHandle2D.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "rv3/core/RV3Profiler.h"
#include "rv3/sound/RV3Sound.h"
#include "rv3/sound/RV3SoundHost.h"
#include "rv3/sound/RV3SoundStreamHandlerBase.h"

using namespace plat::audio;

RV3SoundHandle2D::RV3SoundHandle2D(uint32_t mask, std::wstring handleTag)
    : RV3SoundHandleBase(std::move(handleTag)), speakerMask(mask) {}

// The qualified call names the release that runs here in any case, because a virtual call in a
// destructor does not reach a derived class. RV3SoundHandle3D therefore clears its own pointer in
// its own destructor, which runs before this one.
RV3SoundHandle2D::~RV3SoundHandle2D() { RV3SoundHandle2D::ReleaseBuffers(); }

bool RV3SoundHandle2D::AttachStream(std::unique_ptr<RV3SoundStreamHandlerBase> feed) {
    // The handle owns the stream from here on, even when creating the buffer fails, so
    // CacheFromStream can be tried again later.
    stream = std::move(feed);
    return CacheFromStream();
}

// The pointer is kept although the sound may not be Cached yet; the answer is then false, and
// CacheFromSound can be called again once it is. The sound must outlive its use by this handle.
bool RV3SoundHandle2D::AttachSound(RV3Sound* attached) {
    sound = attached;
    return CacheFromSound();
}

uint32_t RV3SoundHandle2D::BaseFlags() const {
    RV3SoundHost* app = manager ? manager->GetApp() : nullptr;
    // Global focus keeps the buffer audible while another window has the focus.
    return DSBCAPS_CTRLVOLUME | (app && app->GetSoundDebugMode() ? DSBCAPS_GLOBALFOCUS : 0);
}

WaveFormat RV3SoundHandle2D::FormatFor(const WaveFormat& source) const {
    WaveFormat format = source;
    if (speakerMask != 0 && speakerMask != format.channelMask) format.channelMask = speakerMask;
    return format;
}

bool RV3SoundHandle2D::CreateBuffer(const BufferDesc& desc) {
    Device* device = manager ? manager->GetDevice() : nullptr;
    if (!device) return false;
    buffer = device->CreateSoundBuffer(desc);
    return buffer != nullptr;
}

bool RV3SoundHandle2D::FillFromSound() {
    void* first = nullptr;
    void* second = nullptr;
    uint32_t firstBytes = 0, secondBytes = 0;
    if (!buffer->Lock(0, 0, &first, &firstBytes, &second, &secondBytes, DSBLOCK_ENTIREBUFFER)) return false;
    // The smaller of the two sizes is copied, so neither the locked region nor the sound's samples
    // are overrun. A sound without kept samples has a null pointer and copies nothing.
    const uint32_t count = std::min(firstBytes, sound->GetDataSize());
    if (count && sound->GetData()) std::memcpy(first, sound->GetData(), count);
    buffer->Unlock(first, firstBytes, second, secondBytes);
    return true;
}

bool RV3SoundHandle2D::CacheFromSound() {
    RV3ProfileScope section("RV3SoundHandle2D::CacheFromSound", __LINE__);
    if (buffer) return true;
    if (!sound || sound->GetCacheState() != Cached) return false;
    BufferDesc desc;
    desc.flags = BaseFlags();
    desc.bufferBytes = sound->KeepsData() ? sound->GetDataSize() : 0;
    desc.format = FormatFor(sound->GetFormat());
    if (!CreateBuffer(desc)) return false;
    if (!FillFromSound()) {
        // A buffer left behind here would make the next call return true at the top, with no
        // samples in it.
        buffer.reset();
        return false;
    }
    ++RV3SoundManager::buffersCreatedThisFrame;
    return true;
}

bool RV3SoundHandle2D::CacheFromStream() {
    RV3ProfileScope section("RV3SoundHandle2D::CacheFromStream", __LINE__);
    if (buffer) return true;
    if (!stream) return false;
    BufferDesc desc;
    desc.flags = BaseFlags();
    desc.bufferBytes = stream->GetBufferSize();
    desc.format = FormatFor(stream->GetFormat());
    desc.streaming = true;
    if (!CreateBuffer(desc)) return false;
    ++RV3SoundManager::buffersCreatedThisFrame;
    return true;
}

bool RV3SoundHandle2D::ReleaseBuffers() {
    if (buffer && playState == PlayStatePlaying) buffer->Stop();
    buffer.reset();
    return true;
}

bool RV3SoundHandle2D::LockBuffer(uint32_t offset, uint32_t length, void*& pointer) {
    if (!buffer) return false;
    void* first = nullptr;
    void* second = nullptr;
    uint32_t firstBytes = 0, secondBytes = 0;
    if (!buffer->Lock(offset, length, &first, &firstBytes, &second, &secondBytes, 0)) return false;
    // A range that runs past the end of the buffer is locked in two parts, which one pointer
    // cannot describe. In a buffer of 1000 bytes, offset 900 with length 200 gives 100 and 100
    // bytes, so the lock is undone and the answer is false. Callers must keep each range within
    // the buffer.
    if (firstBytes != length || secondBytes != 0) {
        buffer->Unlock(first, firstBytes, second, secondBytes);
        return false;
    }
    pointer = first;
    return true;
}

bool RV3SoundHandle2D::UnlockBuffer(void* pointer, uint32_t length) {
    return buffer && buffer->Unlock(pointer, length, nullptr, 0);
}

bool RV3SoundHandle2D::Think(float frameMs) {
    RV3ProfileScope section("RV3SoundHandle2D::Think", __LINE__);
    RV3SoundHandleBase::Think(frameMs);
    uint32_t status = 0;
    // A missing buffer, or one whose status cannot be read, counts as stopped.
    if (!buffer || !buffer->GetStatus(status)) {
        playState = PlayStateStopped;
    } else if (status & (DSBSTATUS_PLAYING | DSBSTATUS_LOOPING)) {
        // A requested start becomes playing only when the device reports it. Until then the state
        // stays at requested, so a start that does not show yet is not mistaken for a sound that
        // has ended.
        if (playState == PlayStateRequested) playState = PlayStatePlaying;
    } else if (playState == PlayStatePlaying) {
        playState = PlayStateStopped;
    }
    return true;
}

bool RV3SoundHandle2D::StartBuffer(uint32_t flags) {
    // Setting the nominal volume again passes it through EffectiveVolume afresh, so the start uses
    // the value that holds now. A failure here does not prevent the start.
    SetVolume(volume);
    return buffer && buffer->Play(flags);
}

bool RV3SoundHandle2D::Play() {
    if (sound)
        RV3SoundManager::DebugLine(std::to_string(manager ? manager->GetCurrentTime() : 0) + " Playing Sound " +
                                   sound->GetName() + "\n");
    // A stream's buffer loops on the device even for a single pass, since new samples go into the
    // same memory; whether the stream itself repeats is decided by SetLooping below.
    if (!StartBuffer(stream ? DSBPLAY_LOOPING : 0)) return false;
    playState = PlayStateRequested;
    if (stream) stream->SetLooping(false);
    return true;
}

bool RV3SoundHandle2D::PlayLooping() {
    if (sound) RV3SoundManager::DebugLine("Looping Sound " + sound->GetName() + "\n");
    if (!StartBuffer(DSBPLAY_LOOPING)) return false;
    playState = PlayStateRequested;
    if (stream) stream->SetLooping(true);
    return true;
}

bool RV3SoundHandle2D::Stop() {
    if (sound) RV3SoundManager::DebugLine("Stopping Sound " + sound->GetName() + "\n");
    if (!buffer || !buffer->Stop()) return false;
    playState = PlayStateStopped;
    return true;
}

void RV3SoundHandle2D::EndLoop() {
    uint32_t status = 0;
    // Playing a looping buffer again without the looping flag drops the loop but keeps the
    // position, so the current pass runs to the end of the buffer and stops there.
    if (buffer && buffer->GetStatus(status) && (status & DSBSTATUS_LOOPING)) buffer->Play(0);
}

bool RV3SoundHandle2D::SetVolume(float nominal) {
    const float effective = EffectiveVolume(nominal);
    if (!buffer) return false;
    // The device counts in hundredths of a decibel: -6.5 dB becomes -650. A value of -120 dB gives
    // -12000 and is set to the device's minimum, and anything above 0 is cut to 0.
    const auto hundredths = static_cast<int32_t>(std::ceil(effective * 100.0f));
    const int32_t device = hundredths < -9999 ? DSBVOLUME_MIN : std::min(hundredths, 0);
    if (!buffer->SetVolume(device)) return false;
    // The nominal value is stored, not the effective one, or StartBuffer would put an already
    // adjusted volume through EffectiveVolume a second time.
    volume = nominal;
    return true;
}

bool RV3SoundHandle2D::SetPlayPosition(float seconds) {
    if (!buffer) return false;
    if (stream) {
        // A stream can be moved only before its start is requested or after it has stopped.
        if (playState == PlayStateRequested || playState == PlayStatePlaying) return false;
        return stream->SetPlayPosition(seconds);
    }
    // A negative time gives a negative byte count, which would turn into a huge unsigned offset;
    // it is raised to 0.
    if (sound) return buffer->SetCurrentPosition(static_cast<uint32_t>(std::max(sound->BytesForSeconds(seconds), 0)));
    return false;
}

bool RV3SoundHandle2D::GetPlayPosition(float& seconds) {
    uint32_t play = 0, write = 0;
    if (!buffer || !buffer->GetCurrentPosition(play, write)) return false;
    // The play cursor wraps round with the buffer, so on its own it does not tell how far a stream
    // has come; the stream works out the time from it.
    if (stream) return stream->GetPlayPosition(seconds, play);
    if (sound) {
        seconds = sound->SecondsForBytes(play);
        return true;
    }
    return false;
}

bool RV3SoundHandle2D::GetBufferPosition(uint32_t& play, uint32_t& write) {
    return buffer && buffer->GetCurrentPosition(play, write);
}

float RV3SoundHandle2D::GetDuration() {
    if (stream) return stream->GetDuration();
    if (sound) return sound->GetDuration();
    return 0.0f;
}

bool RV3SoundHandle2D::IsLooping() {
    // The device reports looping for any playing stream, even one heard once, so the stream is
    // asked instead.
    if (stream) return playState == PlayStatePlaying && stream->IsStreamLooping();
    uint32_t status = 0;
    return buffer && buffer->GetStatus(status) && (status & DSBSTATUS_LOOPING);
}

void RV3SoundHandle2D::GetName(std::string& name) {
    if (sound)
        name = sound->GetName();
    else if (stream)
        stream->GetName(name);
    else
        name = "unknown";
}
