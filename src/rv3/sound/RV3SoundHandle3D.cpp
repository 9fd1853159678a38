/*
 * Gives a handle a place in space by creating its buffer with 3D control and keeping a pointer to
 * the buffer's 3D interface. The 2D class still owns the buffer and does the playing, stopping and
 * volume; its attach calls reach the caching steps here through virtual dispatch. buffer3D belongs
 * with buffer, so it is cleared before the buffer is released.
 */
#include "rv3/sound/RV3SoundHandle3D.h"

#include "rv3/core/RV3Profiler.h"
#include "rv3/sound/RV3Sound.h"
#include "rv3/sound/RV3SoundStreamHandlerBase.h"

using namespace plat::audio;

namespace {

constexpr float kMinDistance = 1.0f;
constexpr float kMaxDistance = 500.0f;

}  // namespace

RV3SoundHandle3D::RV3SoundHandle3D() : RV3SoundHandle2D(0, std::wstring()) { is3D = 1; }

RV3SoundHandle3D::~RV3SoundHandle3D() { buffer3D = nullptr; }

// The format is rebuilt field by field as plain PCM, so neither the source's channel mask nor a
// speaker mask is carried over as FormatFor would do.
BufferDesc RV3SoundHandle3D::Describe3D(uint32_t bytes, const WaveFormat& source) const {
    BufferDesc desc;
    desc.flags = BaseFlags() | DSBCAPS_CTRL3D;
    desc.bufferBytes = bytes;
    desc.algorithm3D = Algorithm3D::NoVirtualization;
    desc.format.formatTag = WAVE_FORMAT_PCM;
    desc.format.channels = source.channels;
    desc.format.samplesPerSec = source.samplesPerSec;
    desc.format.avgBytesPerSec = source.avgBytesPerSec;
    desc.format.blockAlign = source.blockAlign;
    desc.format.bitsPerSample = source.bitsPerSample;
    desc.format.cbSize = 0;
    return desc;
}

bool RV3SoundHandle3D::SetInitialParameters() {
    Buffer3DParams params;
    // A cone of 360 degrees covers every direction, so the sound is equally loud all round and the
    // orientation and outside volume have no effect.
    params.insideConeAngle = 360;
    params.outsideConeAngle = 360;
    params.coneOrientation = {0, 1, 0};
    params.coneOutsideVolume = 0;
    // Closer than the minimum distance the sound gets no louder, and beyond the maximum it gets no
    // quieter.
    params.minDistance = kMinDistance;
    params.maxDistance = kMaxDistance;
    params.mode = DS3DMODE_NORMAL;
    return buffer3D->SetAllParameters(params, DS3D_IMMEDIATE);
}

bool RV3SoundHandle3D::CacheFromSound() {
    RV3ProfileScope section("RV3SoundHandle3D::CacheFromSound", __LINE__);
    if (buffer) return true;
    // A 3D buffer takes a single channel, so a stereo sound is refused before any buffer is made.
    if (!sound || sound->GetCacheState() != Cached || sound->GetFormat().channels >= 2) return false;
    const BufferDesc desc = Describe3D(sound->KeepsData() ? sound->GetDataSize() : 0, sound->GetFormat());
    if (!CreateBuffer(desc)) return false;
    buffer3D = buffer->Get3D();
    if (!buffer3D || !FillFromSound()) {
        // Releasing clears both pointers; otherwise the next call would find buffer set and report
        // a half-made handle as ready.
        ReleaseBuffers();
        return false;
    }
    SetInitialParameters();
    ++RV3SoundManager::buffersCreatedThisFrame;
    return true;
}

bool RV3SoundHandle3D::CacheFromStream() {
    RV3ProfileScope section("RV3SoundHandle3D::CacheFromStream", __LINE__);
    if (buffer) return true;
    if (!stream) return false;
    BufferDesc desc = Describe3D(stream->GetBufferSize(), stream->GetFormat());
    desc.streaming = true;
    if (!CreateBuffer(desc)) return false;
    buffer3D = buffer->Get3D();
    if (!buffer3D) {
        ReleaseBuffers();
        return false;
    }
    SetInitialParameters();
    ++RV3SoundManager::buffersCreatedThisFrame;
    return true;
}

bool RV3SoundHandle3D::ReleaseBuffers() {
    buffer3D = nullptr;
    return RV3SoundHandle2D::ReleaseBuffers();
}

bool RV3SoundHandle3D::Think(float frameMs) {
    RV3ProfileScope section("RV3SoundHandle3D::Think", __LINE__);
    RV3SoundHandle2D::Think(frameMs);
    // The callback is asked after the 2D Think has updated the play state; when it answers false,
    // the sound is stopped.
    if (keepAliveCallback && !keepAliveCallback(keepAliveContext, this)) Stop();
    return true;
}

void RV3SoundHandle3D::DetachCallbacks() {
    RV3SoundHandle2D::DetachCallbacks();
    keepAliveCallback = nullptr;
    keepAliveContext = nullptr;
}

void RV3SoundHandle3D::SetPosition(const RV3Vector3D& where) {
    position = where;
    // Without a 3D buffer the position is only remembered, and the listener is not marked dirty.
    if (!buffer3D) return;
    buffer3D->SetPosition(where.x, where.y, where.z, DS3D_IMMEDIATE);
    if (manager) manager->SetListenerDirty();
}
