/*
 * Plays byte buffers with play and write cursors through OpenAL sources, one source per buffer
 * except the primary one, which carries the listener. The bytes stay in memory as the engine wrote
 * them. A static buffer is converted and uploaded whole at each Unlock, while a streaming buffer
 * is treated as a ring that Feed copies into a short queue of AL buffers. Feed runs from Play,
 * from a cursor move and from the device's Pump, which a background thread calls on a real output
 * and the caller calls on a loopback device. Buffers share one OpenALState holding the context,
 * window focus and rolloff, and its mutex is never waited for by code already inside a guard on
 * it.
 */
#include "platform/audio/openal/OpenALAudio.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <alsa/asoundlib.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/Window.h"

namespace plat::audio {

namespace {

class OpenALBuffer;

// In metres per second. The listener divides it by its distance factor to get units per second.
constexpr float kSpeedOfSound = 343.3f;
// Four pieces of 20 ms keep at most 80 ms queued, against a feeding round about every 10 ms.
// Longer queues survive longer stalls but push the streaming write cursor further ahead of what is
// heard.
constexpr uint32_t kPieceMs = 20;
constexpr int kQueuedPieces = 4;
constexpr uint32_t kStaticWriteLeadMs = 15;

// AL's axes are right-handed, with -z pointing forward, so z changes sign. Positions, velocities
// and directions must all pass through here, or sounds in front would be placed behind.
Vector3 ToAl(const Vector3& v) { return {v.x, v.y, -v.z}; }

}  // namespace

// Held through a shared_ptr by the device and by its buffers, so the context outlives the last
// buffer, whose destructor still makes AL calls.
struct OpenALState {
    ALCdevice*  device = nullptr;
    ALCcontext* context = nullptr;
    bool        loopback = false;

    std::mutex                 mutex;  // guards everything below
    // Not owned: a buffer adds itself at the end of its constructor and removes itself first thing
    // in its destructor.
    std::vector<OpenALBuffer*> buffers;
    Window*                    window = nullptr;
    bool                       muted = false;  // the window is inactive
    float                      rolloff = 1.0f;

    ~OpenALState() {
        // A context must not be current while it is destroyed, and the device can close only after
        // its contexts are gone. Both tests for null matter because a failed open ends here with
        // one or both unset.
        if (alcGetCurrentContext() == context) alcMakeContextCurrent(nullptr);
        if (context) alcDestroyContext(context);
        if (device) alcCloseDevice(device);
    }
    // Re-reads the window's focus; sources follow a change.
    void RefreshFocus();
    // AL has no rolloff on the listener, so the value is written to each 3D source and remembered
    // for sources made later.
    void ApplyRolloff(float value);
};

namespace {

// The AL layouts beyond stereo, by speaker bit in AL's channel order.
struct AlLayout {
    uint32_t                channels;
    std::array<uint32_t, 8> speakers;
    ALenum                  formats[3];  // 8-bit, 16-bit, float
};

constexpr uint32_t FL = SPEAKER_FRONT_LEFT, FR = SPEAKER_FRONT_RIGHT, FC = SPEAKER_FRONT_CENTER,
                   LF = SPEAKER_LOW_FREQUENCY, BL = SPEAKER_BACK_LEFT, BR = SPEAKER_BACK_RIGHT,
                   BC = SPEAKER_BACK_CENTER, SL = SPEAKER_SIDE_LEFT, SR = SPEAKER_SIDE_RIGHT;

// Ordered from fewest to most channels, because ChooseFormat takes the first row that covers the
// wanted speakers. The speaker order in a row is the order in which samples are interleaved for
// AL.
constexpr AlLayout kLayouts[] = {
    {2, {FL, FR}, {AL_FORMAT_STEREO8, AL_FORMAT_STEREO16, AL_FORMAT_STEREO_FLOAT32}},
    {4, {FL, FR, BL, BR}, {AL_FORMAT_QUAD8, AL_FORMAT_QUAD16, AL_FORMAT_QUAD32}},
    {6, {FL, FR, FC, LF, BL, BR}, {AL_FORMAT_51CHN8, AL_FORMAT_51CHN16, AL_FORMAT_51CHN32}},
    {7, {FL, FR, FC, LF, BC, SL, SR}, {AL_FORMAT_61CHN8, AL_FORMAT_61CHN16, AL_FORMAT_61CHN32}},
    {8, {FL, FR, FC, LF, BL, BR, SL, SR}, {AL_FORMAT_71CHN8, AL_FORMAT_71CHN16, AL_FORMAT_71CHN32}},
};

// The speakers of a format without a channel mask of its own.
uint32_t AlDefaultChannelMask(uint32_t channels) {
    // Indexed by channel count. For example, 4 gives 0x33, which is front left, front right, back
    // left and back right.
    static constexpr uint32_t kMasks[9] = {0, FC, FL | FR, FL | FR | FC, 0x33, 0x37, 0x3F, 0x13F, 0x63F};
    return channels < 9 ? kMasks[channels] : 0;
}

// How a buffer's samples are laid out for AL: out channel i takes source
// channel source[i] (-1: silence), as 8-bit, 16-bit or float samples.
struct AlFormat {
    ALenum   format = AL_FORMAT_MONO16;
    uint32_t channels = 1;
    uint32_t sampleBytes = 2;  // 1, 2 or 4 (float)
    int8_t   source[8] = {0, -1, -1, -1, -1, -1, -1, -1};
};

// The result indexes the three formats of a layout. Widths other than 8 and 16 bits go to float,
// since AL's basic formats have no 24- or 32-bit integers.
int TypeIndex(uint32_t bits) { return bits == 8 ? 0 : bits == 16 ? 1 : 2; }

// Picks the AL format and the channel routing. Three channels without a mask mean front left,
// right and centre: stereo and quad lack a centre, so the 5.1 row is taken, source becomes {0, 1,
// 2, -1, -1, -1} and the last three channels are silent.
AlFormat ChooseFormat(const BufferDesc& desc) {
    const WaveFormat& wf = desc.format;
    AlFormat out;
    const int type = TypeIndex(wf.bitsPerSample);
    out.sampleBytes = type == 0 ? 1 : type == 1 ? 2 : 4;
    // AL places only mono buffers in space, so a 3D buffer is sent as one channel. The defaults of
    // AlFormat already route source channel 0 to it.
    if (desc.flags & DSBCAPS_CTRL3D) {
        const ALenum mono[3] = {AL_FORMAT_MONO8, AL_FORMAT_MONO16, AL_FORMAT_MONO_FLOAT32};
        out.format = mono[type];
        return out;
    }
    const uint32_t ownMask = wf.formatTag == WAVE_FORMAT_EXTENSIBLE ? wf.channelMask : 0;
    uint32_t mask = ownMask ? ownMask : wf.channels == 1 ? FL | FR : AlDefaultChannelMask(wf.channels);
    // The widest layout stands when no row covers the mask; speakers it has no slot for are then
    // left out by the loop below.
    const AlLayout* layout = &kLayouts[std::size(kLayouts) - 1];
    for (const AlLayout& candidate : kLayouts) {
        uint32_t covered = 0;
        for (uint32_t i = 0; i < candidate.channels; ++i) covered |= candidate.speakers[i];
        if ((mask & ~covered) == 0) {
            layout = &candidate;
            break;
        }
    }
    out.format = layout->formats[type];
    out.channels = layout->channels;
    std::fill(std::begin(out.source), std::end(out.source), int8_t{-1});
    if (wf.channels == 1 && !ownMask) {
        out.source[0] = out.source[1] = 0;  // a 2D mono sound is heard on both sides
        return out;
    }
    for (uint32_t n = 0; n < wf.channels && mask; ++n) {
        // Isolates the lowest set bit. Wave data interleaves its channels in rising order of mask
        // bits, so mask 0x33 yields 0x1, 0x2, 0x10 and 0x20 for channels 0 to 3.
        const uint32_t speaker = mask & (~mask + 1);
        mask &= ~speaker;
        for (uint32_t slot = 0; slot < layout->channels; ++slot)
            if (layout->speakers[slot] == speaker) out.source[slot] = static_cast<int8_t>(n);
    }
    return out;
}

// One source sample as a float in -1..1 (24- and 32-bit integers only).
float WideSample(const uint8_t* p, uint32_t bytes) {
    if (bytes == 3) {
        // The three bytes go into the top of the word so that the sample's sign bit becomes the
        // integer's. Bytes 00 00 C0 make 0xC0000000, which divided by 2^31 is -0.5.
        const auto v = static_cast<int32_t>(static_cast<uint32_t>(p[0]) << 8 | static_cast<uint32_t>(p[1]) << 16 |
                                            static_cast<uint32_t>(p[2]) << 24);
        return static_cast<float>(v) / 2147483648.0f;
    }
    int32_t v;
    // Copied rather than cast, as a sample inside a frame need not be aligned for an int32_t.
    std::memcpy(&v, p, 4);
    return static_cast<float>(v) / 2147483648.0f;
}

// Converts whole source frames to the AL layout, appending to out.
void ConvertFrames(const WaveFormat& wf, const AlFormat& al, const uint8_t* src, uint32_t frames,
                   std::vector<uint8_t>& out) {
    const uint32_t inBytes = wf.bitsPerSample / 8;
    // The old size is kept as an offset because resize may move the storage; the pointer is taken
    // only afterwards.
    const size_t at = out.size();
    out.resize(at + size_t{frames} * al.channels * al.sampleBytes);
    uint8_t* dst = out.data() + at;
    for (uint32_t f = 0; f < frames; ++f) {
        const uint8_t* frame = src + size_t{f} * wf.blockAlign;
        for (uint32_t c = 0; c < al.channels; ++c, dst += al.sampleBytes) {
            const int ch = al.source[c];
            if (ch < 0) {
                // Unsigned 8-bit samples rest at 0x80, so zero bytes would be a full negative
                // swing and not silence.
                if (al.sampleBytes == 1)
                    *dst = 0x80;
                else
                    std::memset(dst, 0, al.sampleBytes);
            } else if (al.sampleBytes == 4) {
                const float v = WideSample(frame + ch * inBytes, inBytes);
                std::memcpy(dst, &v, 4);
            } else {
                // 8- and 16-bit samples already have AL's form and are only moved to their new
                // channel.
                std::memcpy(dst, frame + ch * inBytes, al.sampleBytes);
            }
        }
    }
}

class OpenALBuffer3D;

// Keeps the parameters as the engine gave them and converts on the way to AL, so what is read back
// has its z sign unchanged.
class OpenALListener final : public Listener {
public:
    explicit OpenALListener(OpenALState& state) : m_state(state) {}
    bool SetAllParameters(const ListenerParams& params, uint32_t apply) override {
        // Deferral covers the whole context: changes are held back until CommitDeferredSettings,
        // so listener and sources can move in the same instant.
        if (apply == DS3D_DEFERRED) alDeferUpdatesSOFT();
        m_params = params;
        const Vector3 p = ToAl(params.position), v = ToAl(params.velocity);
        const Vector3 f = ToAl(params.orientFront), t = ToAl(params.orientTop);
        const ALfloat orientation[6] = {f.x, f.y, f.z, t.x, t.y, t.z};
        alListener3f(AL_POSITION, p.x, p.y, p.z);
        alListener3f(AL_VELOCITY, v.x, v.y, v.z);
        alListenerfv(AL_ORIENTATION, orientation);
        // The distance factor is metres per unit. At 0.5, sound covers 343.3 / 0.5 = 686.6 units a
        // second, which keeps Doppler shifts right. AL refuses a speed that is not positive, so
        // other factors leave the old speed.
        if (params.distanceFactor > 0) alSpeedOfSound(kSpeedOfSound / params.distanceFactor);
        alDopplerFactor(std::max(0.0f, params.dopplerFactor));
        m_state.ApplyRolloff(std::max(0.0f, params.rolloffFactor));
        // AL holds the first error until it is read, so one check answers for all the calls above.
        return alGetError() == AL_NO_ERROR;
    }
    bool GetAllParameters(ListenerParams& params) override {
        params = m_params;
        return true;
    }
    bool GetPosition(Vector3& position) override {
        position = m_params.position;
        return true;
    }
    bool CommitDeferredSettings() override {
        alProcessUpdatesSOFT();
        return true;
    }

private:
    OpenALState&   m_state;
    ListenerParams m_params{};
};

// One sound on one source. A static buffer lets the AL source keep the playing state and position;
// a streaming one keeps its own in m_playing, m_playBase and m_feedPos, because its source sees
// just the queued part of the ring.
class OpenALBuffer final : public Buffer {
public:
    OpenALBuffer(std::shared_ptr<OpenALState> state, const BufferDesc& desc);
    ~OpenALBuffer() override;

    bool Lock(uint32_t offset, uint32_t bytes, void** first, uint32_t* firstBytes, void** second,
              uint32_t* secondBytes, uint32_t flags) override;
    bool Unlock(void* first, uint32_t firstBytes, void* second, uint32_t secondBytes) override;
    bool Play(uint32_t flags) override;
    bool Stop() override;
    bool GetStatus(uint32_t& status) override;
    bool GetCurrentPosition(uint32_t& play, uint32_t& write) override;
    bool SetCurrentPosition(uint32_t play) override;
    bool SetVolume(int32_t hundredths) override;
    bool GetVolume(int32_t& hundredths) override {
        hundredths = m_volume;
        return true;
    }
    uint32_t  GetSize() const override { return static_cast<uint32_t>(m_bytes.size()); }
    Buffer3D* Get3D() override;
    Listener* GetListener() override { return m_listener.get(); }

    // Called with the device's lock held.
    void ApplyGain(bool muted) const;
    void ApplyRolloff(float rolloff) const;
    bool IsStreaming() const { return m_streaming; }
    // One round of feeding, unless the engine holds the buffer locked.
    void TryPump() {
        // Only tries the lock. Pump holds the state mutex here, and a thread between Lock and
        // Unlock may itself want that mutex, for SetVolume say; waiting would deadlock the two. A
        // skipped round is made up by a later one.
        std::unique_lock lock(m_lock, std::try_to_lock);
        if (lock.owns_lock()) Feed();
    }

private:
    bool     IsPrimary() const { return (m_desc.flags & DSBCAPS_PRIMARYBUFFER) != 0; }
    ALint    SourceState() const;
    // Rounds down to whole frames. A primary buffer keeps m_block at 1, so the remainder is never
    // taken by zero.
    uint32_t AlignDown(uint32_t bytes) const { return bytes - bytes % m_block; }
    void     UploadStatic();
    void     TakeBackPlayed();
    void     Feed();
    void     ClearQueue();

    std::shared_ptr<OpenALState>    m_state;
    BufferDesc                      m_desc;
    AlFormat                        m_al;
    std::vector<uint8_t>            m_bytes;
    // Scratch for converted samples, kept between uploads to reuse its storage.
    std::vector<uint8_t>            m_converted;
    std::unique_ptr<OpenALBuffer3D> m_3d;
    std::unique_ptr<OpenALListener> m_listener;
    uint32_t                        m_block = 1;
    bool                            m_streaming = false;
    int32_t                         m_volume = 0;
    ALuint                          m_source = 0;
    ALuint                          m_staticBuffer = 0;
    uint32_t                        m_restFrame = 0;  // where a stopped static buffer starts next

    // Streaming state, guarded by m_lock (the feeder thread pumps it). A
    // successful Lock keeps m_lock until Unlock, so feeding never reads
    // bytes the engine is writing.
    std::recursive_mutex m_lock;
    std::vector<ALuint>  m_freePieces;
    std::deque<uint32_t> m_queuedBytes;  // ring bytes of each queued piece, oldest first
    uint32_t             m_playBase = 0;  // ring offset of the oldest queued piece
    // Ring offset of the next byte to convert. It may equal the ring size until Feed wraps it,
    // hence the remainder taken when it is reported.
    uint32_t             m_feedPos = 0;
    bool                 m_playing = false;
    bool                 m_looping = false;
};

// Position, cone and distance settings of one source. It borrows the source from its OpenALBuffer,
// which drops this object before deleting the source.
class OpenALBuffer3D final : public Buffer3D {
public:
    OpenALBuffer3D(OpenALState& state, ALuint source) : m_state(state), m_source(source) { Apply(); }

    bool SetAllParameters(const Buffer3DParams& params, uint32_t apply) override {
        // Written as a negated comparison so that NaN is refused along with zero and negative
        // distances.
        if (!(params.minDistance > 0) || !(params.maxDistance > 0)) return false;
        return Set(apply, [&](Buffer3DParams& p) { p = params; });
    }
    bool GetAllParameters(Buffer3DParams& params) override {
        params = m_params;
        return true;
    }
    bool SetPosition(float x, float y, float z, uint32_t apply) override {
        return Set(apply, [&](Buffer3DParams& p) { p.position = {x, y, z}; });
    }
    bool SetMinDistance(float distance, uint32_t apply) override {
        if (!(distance > 0)) return false;
        return Set(apply, [&](Buffer3DParams& p) { p.minDistance = distance; });
    }
    bool SetMaxDistance(float distance, uint32_t apply) override {
        if (!(distance > 0)) return false;
        return Set(apply, [&](Buffer3DParams& p) { p.maxDistance = distance; });
    }
    void ApplyRolloff(float rolloff) const {
        // With rolloff 0 the distance formula gives gain 1 at any distance, which is how a
        // disabled source stays unattenuated.
        alSourcef(m_source, AL_ROLLOFF_FACTOR, m_params.mode == DS3DMODE_DISABLE ? 0.0f : rolloff);
    }

private:
    template <typename Change>
    bool Set(uint32_t apply, Change change) {
        if (apply == DS3D_DEFERRED) alDeferUpdatesSOFT();
        // Stores the change first, then sends the full set, because some AL values depend on
        // several parameters, such as the mode and both distances.
        change(m_params);
        Apply();
        return alGetError() == AL_NO_ERROR;
    }
    void Apply() {
        const Buffer3DParams& p = m_params;
        const bool disabled = p.mode == DS3DMODE_DISABLE;
        // A disabled source sits at the origin and is listener-relative, so it stays on the
        // listener's head wherever the listener goes.
        const Vector3 pos = disabled ? Vector3{} : ToAl(p.position);
        const Vector3 vel = disabled ? Vector3{} : ToAl(p.velocity);
        const Vector3 dir = ToAl(p.coneOrientation);
        alSourcei(m_source, AL_SOURCE_RELATIVE, p.mode == DS3DMODE_NORMAL ? AL_FALSE : AL_TRUE);
        alSource3f(m_source, AL_POSITION, pos.x, pos.y, pos.z);
        alSource3f(m_source, AL_VELOCITY, vel.x, vel.y, vel.z);
        alSource3f(m_source, AL_DIRECTION, dir.x, dir.y, dir.z);
        // AL accepts cone angles up to 360 degrees and would reject a larger one.
        alSourcef(m_source, AL_CONE_INNER_ANGLE, static_cast<float>(std::min<uint32_t>(p.insideConeAngle, 360)));
        alSourcef(m_source, AL_CONE_OUTER_ANGLE, static_cast<float>(std::min<uint32_t>(p.outsideConeAngle, 360)));
        alSourcef(m_source, AL_CONE_OUTER_GAIN, GainOfVolume(std::clamp(p.coneOutsideVolume, DSBVOLUME_MIN, 0)));
        alSourcef(m_source, AL_REFERENCE_DISTANCE, p.minDistance);
        // The two distances can be set one at a time and may cross for a while. With minimum 50
        // and maximum 10, AL gets 50 for both instead of an inverted range.
        alSourcef(m_source, AL_MAX_DISTANCE, std::max(p.minDistance, p.maxDistance));
        std::lock_guard guard(m_state.mutex);
        ApplyRolloff(m_state.rolloff);
    }

    OpenALState&   m_state;
    ALuint         m_source;
    Buffer3DParams m_params{};
};

OpenALBuffer::OpenALBuffer(std::shared_ptr<OpenALState> state, const BufferDesc& desc)
    : m_state(std::move(state)), m_desc(desc), m_streaming(desc.streaming) {
    // The primary buffer has no source, no bytes and no entry in the state's list, which is why
    // the other methods test for it before touching AL.
    if (IsPrimary()) {
        if (desc.flags & DSBCAPS_CTRL3D) m_listener = std::make_unique<OpenALListener>(*m_state);
        return;
    }
    m_al = ChooseFormat(desc);
    m_block = desc.format.blockAlign;
    // Starts as silence, cut to whole frames: 1003 bytes with 4-byte frames become 1000.
    m_bytes.assign(AlignDown(desc.bufferBytes), desc.format.bitsPerSample == 8 ? 0x80 : 0);
    alGenSources(1, &m_source);
    if (desc.flags & DSBCAPS_CTRL3D) {
        m_3d = std::make_unique<OpenALBuffer3D>(*m_state, m_source);
    } else {
        // Pins a 2D sound to the listener with no attenuation, so listener moves do not change it.
        // Direct channels send front left straight to the left output instead of treating it as a
        // virtual speaker.
        alSourcei(m_source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(m_source, AL_POSITION, 0, 0, 0);
        alSourcef(m_source, AL_ROLLOFF_FACTOR, 0);
        alSourcei(m_source, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
    }
    if (m_streaming) {
        m_freePieces.resize(kQueuedPieces);
        alGenBuffers(kQueuedPieces, m_freePieces.data());
    } else {
        alGenBuffers(1, &m_staticBuffer);
        UploadStatic();
    }
    // Taken only now, since building the 3D part above locks the same non-recursive mutex. Joining
    // the list comes last so that the feeder never meets a half-built buffer.
    std::lock_guard guard(m_state->mutex);
    ApplyGain(m_state->muted);
    m_state->buffers.push_back(this);
}

OpenALBuffer::~OpenALBuffer() {
    {
        // Leaving the list comes first. Pump holds this mutex for its whole pass, so once the
        // entry is gone no feeding round can be using this buffer.
        std::lock_guard guard(m_state->mutex);
        std::erase(m_state->buffers, this);
    }
    if (IsPrimary()) return;
    std::lock_guard lock(m_lock);
    m_3d.reset();
    alSourceStop(m_source);
    // Moves the queued pieces back to m_freePieces, so the final delete covers them as well. AL
    // will not delete a buffer that is still queued or attached, hence the stop and detach before
    // it.
    if (m_streaming) ClearQueue();
    alSourcei(m_source, AL_BUFFER, 0);
    alDeleteSources(1, &m_source);
    if (m_staticBuffer) alDeleteBuffers(1, &m_staticBuffer);
    alDeleteBuffers(static_cast<ALsizei>(m_freePieces.size()), m_freePieces.data());
}

Buffer3D* OpenALBuffer::Get3D() { return m_3d.get(); }

ALint OpenALBuffer::SourceState() const {
    ALint state = AL_INITIAL;
    alGetSourcei(m_source, AL_SOURCE_STATE, &state);
    return state;
}

void OpenALBuffer::ApplyGain(bool muted) const {
    // SetVolume can bring a primary buffer here, and it has no source to set.
    if (IsPrimary()) return;
    // Muting leaves m_volume alone, so the volume returns as it was when the window becomes
    // active.
    const bool silent = muted && !(m_desc.flags & DSBCAPS_GLOBALFOCUS);
    alSourcef(m_source, AL_GAIN, silent ? 0.0f : GainOfVolume(m_volume));
}

void OpenALBuffer::ApplyRolloff(float rolloff) const {
    if (m_3d) m_3d->ApplyRolloff(rolloff);
}

bool OpenALBuffer::Lock(uint32_t offset, uint32_t bytes, void** first, uint32_t* firstBytes, void** second,
                        uint32_t* secondBytes, uint32_t flags) {
    if (IsPrimary()) return false;
    // Held until Unlock on success, so Unlock must come from the same thread. The mutex is
    // recursive, which lets that thread ask for the cursors or call Play in between.
    m_lock.lock();
    const uint32_t size = GetSize();
    if (flags & DSBLOCK_FROMWRITECURSOR) {
        uint32_t play = 0;
        // The write cursor lands in offset, replacing the caller's value.
        GetCurrentPosition(play, offset);
    }
    if (flags & DSBLOCK_ENTIREBUFFER) offset = 0, bytes = size;
    const bool locked = LockRing(m_bytes.data(), size, offset, bytes, first, firstBytes, second, secondBytes);
    if (!locked) m_lock.unlock();
    return locked;
}

bool OpenALBuffer::Unlock(void* first, uint32_t, void*, uint32_t) {
    // A null first pointer is taken as no lock held, and nothing is released. Call this only after
    // a Lock that succeeded.
    if (IsPrimary() || !first) return false;
    // The whole buffer is uploaded again, whatever part was written, so small writes to a large
    // static buffer cost its full size. Streaming bytes wait for Feed.
    if (!m_streaming) UploadStatic();
    m_lock.unlock();
    return true;
}

void OpenALBuffer::UploadStatic() {
    // AL refuses new storage for a buffer a source holds: detach, upload, and put back where it was.
    const ALint state = SourceState();
    const bool running = state == AL_PLAYING || state == AL_PAUSED;
    ALint frame = 0;
    // Must be read before the stop, which resets the offset to 0.
    if (running) alGetSourcei(m_source, AL_SAMPLE_OFFSET, &frame);
    alSourceStop(m_source);
    alSourcei(m_source, AL_BUFFER, 0);
    m_converted.clear();
    ConvertFrames(m_desc.format, m_al, m_bytes.data(), GetSize() / m_block, m_converted);
    alBufferData(m_staticBuffer, m_al.format, m_converted.data(), static_cast<ALsizei>(m_converted.size()),
                 static_cast<ALsizei>(m_desc.format.samplesPerSec));
    alSourcei(m_source, AL_BUFFER, static_cast<ALint>(m_staticBuffer));
    if (running) {
        alSourcei(m_source, AL_SAMPLE_OFFSET, frame);
        alSourcePlay(m_source);
        // AL pauses only a playing source, so a paused one is started and paused again to keep its
        // place.
        if (state == AL_PAUSED) alSourcePause(m_source);
    }
}

bool OpenALBuffer::Play(uint32_t flags) {
    if (IsPrimary()) return false;
    // Locks the state mutex, so it comes before m_lock is taken.
    m_state->RefreshFocus();
    std::lock_guard lock(m_lock);
    // Can change on a sound already playing; for a streaming one, Feed reads it when it reaches
    // the end of the ring.
    m_looping = (flags & DSBPLAY_LOOPING) != 0;
    if (m_streaming) {
        const bool starting = !m_playing;
        m_playing = true;
        // m_playing has to be set first, or Feed returns at once. Queueing before the start gives
        // the source something to play.
        Feed();
        // Starts a new or paused source. Starting one that is already playing would send it back
        // to the front of its queue.
        if (starting && SourceState() != AL_PLAYING) alSourcePlay(m_source);
        return true;
    }
    alSourcei(m_source, AL_LOOPING, m_looping ? AL_TRUE : AL_FALSE);
    const ALint state = SourceState();
    if (state == AL_PLAYING) return true;
    // A paused source resumes where it is; others start from the remembered frame, which is then
    // used up, so a replay after the end starts at 0.
    if (state != AL_PAUSED) alSourcei(m_source, AL_SAMPLE_OFFSET, static_cast<ALint>(m_restFrame));
    m_restFrame = 0;
    alSourcePlay(m_source);
    return alGetError() == AL_NO_ERROR;
}

bool OpenALBuffer::Stop() {
    if (IsPrimary()) return false;
    std::lock_guard lock(m_lock);
    m_playing = false;
    // Paused rather than stopped, as a stop would lose the position and mark the whole queue as
    // played.
    if (SourceState() == AL_PLAYING) alSourcePause(m_source);
    return true;
}

bool OpenALBuffer::GetStatus(uint32_t& status) {
    status = 0;
    if (IsPrimary()) return true;
    m_state->RefreshFocus();
    std::lock_guard lock(m_lock);
    if (m_streaming) {
        TakeBackPlayed();
        if (m_playing && m_queuedBytes.empty() && !m_looping && m_feedPos >= GetSize()) m_playing = false;
        // Reported from m_playing and not from the source, which may stop for a moment when its
        // queue runs dry although the sound goes on.
        if (m_playing) status = DSBSTATUS_PLAYING | (m_looping ? DSBSTATUS_LOOPING : 0);
        return true;
    }
    if (SourceState() == AL_PLAYING) status = DSBSTATUS_PLAYING | (m_looping ? DSBSTATUS_LOOPING : 0);
    return true;
}

bool OpenALBuffer::GetCurrentPosition(uint32_t& play, uint32_t& write) {
    if (IsPrimary() || GetSize() == 0) return false;
    std::lock_guard lock(m_lock);
    const uint32_t size = GetSize();
    if (m_streaming) {
        TakeBackPlayed();
        ALint frame = 0;
        if (!m_queuedBytes.empty()) alGetSourcei(m_source, AL_SAMPLE_OFFSET, &frame);
        // The AL offset counts from the oldest piece still queued. With m_playBase 7056, 100
        // frames and 4-byte blocks, the cursor is at 7456.
        play = static_cast<uint32_t>((uint64_t{m_playBase} + uint64_t(frame) * m_block) % size);
        // Bytes before this point are already copied into the queue, so rewriting them is not
        // heard until the ring comes round again.
        write = m_feedPos % size;
        return true;
    }
    const ALint state = SourceState();
    if (state == AL_PLAYING || state == AL_PAUSED) {
        ALint frame = 0;
        alGetSourcei(m_source, AL_SAMPLE_OFFSET, &frame);
        play = static_cast<uint32_t>(frame) * m_block % size;
    } else {
        play = m_restFrame * m_block;
    }
    // At 176,400 bytes a second, 15 ms is 2646 bytes, cut to 2644 for 4-byte frames. A sound that
    // is not playing has no lead, and both cursors agree.
    const uint32_t lead =
        state == AL_PLAYING ? AlignDown(static_cast<uint32_t>(uint64_t{kStaticWriteLeadMs} * m_desc.format.avgBytesPerSec / 1000)) : 0;
    write = static_cast<uint32_t>((uint64_t{play} + lead) % size);
    return true;
}

bool OpenALBuffer::SetCurrentPosition(uint32_t play) {
    if (IsPrimary() || play > GetSize()) return false;
    std::lock_guard lock(m_lock);
    // Rounded down to a frame, and a position equal to the size becomes 0. With 1000 bytes of
    // 4-byte frames, 403 gives 400 and 1000 gives 0.
    const uint32_t at = GetSize() ? AlignDown(play) % GetSize() : 0;
    if (m_streaming) {
        // The queue holds sound from the old position. Stopping marks all pieces as played, which
        // lets ClearQueue take them back.
        alSourceStop(m_source);
        ClearQueue();
        m_playBase = m_feedPos = at;
        if (m_playing) {
            Feed();
            alSourcePlay(m_source);
        }
        return true;
    }
    // A playing or paused source jumps directly. Otherwise the frame is remembered for the next
    // Play.
    const ALint state = SourceState();
    if (state == AL_PLAYING || state == AL_PAUSED)
        alSourcei(m_source, AL_SAMPLE_OFFSET, static_cast<ALint>(at / m_block));
    else
        m_restFrame = at / m_block;
    return true;
}

bool OpenALBuffer::SetVolume(int32_t hundredths) {
    if (!(m_desc.flags & DSBCAPS_CTRLVOLUME) || hundredths < DSBVOLUME_MIN || hundredths > DSBVOLUME_MAX) return false;
    // Locks and releases the state mutex itself, so it cannot move below the guard.
    m_state->RefreshFocus();
    std::lock_guard guard(m_state->mutex);
    m_volume = hundredths;
    ApplyGain(m_state->muted);
    return true;
}

void OpenALBuffer::TakeBackPlayed() {
    ALint processed = 0;
    alGetSourcei(m_source, AL_BUFFERS_PROCESSED, &processed);
    // m_queuedBytes runs parallel to the AL queue, so the front entry belongs to the piece just
    // unqueued.
    while (processed-- > 0 && !m_queuedBytes.empty()) {
        ALuint piece = 0;
        alSourceUnqueueBuffers(m_source, 1, &piece);
        m_freePieces.push_back(piece);
        // Advances by source bytes, not converted ones, as the cursor is in the engine's format.
        // In a 9000-byte ring, a last piece of 1944 bytes at 7056 brings the base to 9000, which
        // wraps to 0.
        m_playBase = static_cast<uint32_t>((uint64_t{m_playBase} + m_queuedBytes.front()) % GetSize());
        m_queuedBytes.pop_front();
    }
}

void OpenALBuffer::ClearQueue() {
    // A stopped source hands back every queued piece.
    ALint queued = 0;
    alGetSourcei(m_source, AL_BUFFERS_QUEUED, &queued);
    std::vector<ALuint> pieces(static_cast<size_t>(queued));
    if (queued > 0) alSourceUnqueueBuffers(m_source, queued, pieces.data());
    m_freePieces.insert(m_freePieces.end(), pieces.begin(), pieces.end());
    m_queuedBytes.clear();
}

void OpenALBuffer::Feed() {
    // Feeding stops with m_playing, so a paused stream keeps its queue and position untouched.
    if (!m_streaming || !m_playing) return;
    TakeBackPlayed();
    const uint32_t size = GetSize();
    // At least one frame, since a piece of 0 bytes would never move m_feedPos and the loop below
    // would queue empty buffers.
    const uint32_t piece = std::max(m_block, AlignDown(static_cast<uint32_t>(
                                                 uint64_t{kPieceMs} * m_desc.format.avgBytesPerSec / 1000)));
    while (!m_freePieces.empty()) {
        if (m_feedPos >= size) {
            if (!m_looping) break;  // a one-shot drains what is queued and stops
            m_feedPos = 0;
        }
        // A piece stops at the end of the ring, so the conversion reads one unbroken run. At
        // 176,400 bytes a second, a 9000-byte ring gives 3528, 3528 and 1944 bytes, then starts
        // over at 0 when looping.
        const uint32_t bytes = std::min(piece, size - m_feedPos);
        m_converted.clear();
        ConvertFrames(m_desc.format, m_al, m_bytes.data() + m_feedPos, bytes / m_block, m_converted);
        const ALuint id = m_freePieces.back();
        m_freePieces.pop_back();
        alBufferData(id, m_al.format, m_converted.data(), static_cast<ALsizei>(m_converted.size()),
                     static_cast<ALsizei>(m_desc.format.samplesPerSec));
        alSourceQueueBuffers(m_source, 1, &id);
        m_queuedBytes.push_back(bytes);
        m_feedPos += bytes;
    }
    // A source that ran dry before the next round restarts on what is queued now.
    if (!m_queuedBytes.empty() && SourceState() == AL_STOPPED) alSourcePlay(m_source);
    // A one-shot ends once its last piece has been taken back, not when that piece is queued. Both
    // offsets return to 0 so that the next Play starts from the front.
    if (m_queuedBytes.empty() && !m_looping && m_feedPos >= size) {
        m_playing = false;
        m_playBase = m_feedPos = 0;
    }
}

}  // namespace

// Focus is polled from Play, GetStatus, SetVolume and SetCooperativeLevel, so a change of window
// is heard at the next of these calls. Without a window nothing is muted.
void OpenALState::RefreshFocus() {
    std::lock_guard guard(mutex);
    const bool nowMuted = window && !window->IsActive();
    if (nowMuted == muted) return;
    muted = nowMuted;
    for (OpenALBuffer* buffer : buffers) buffer->ApplyGain(muted);
}

void OpenALState::ApplyRolloff(float value) {
    std::lock_guard guard(mutex);
    rolloff = value;
    for (OpenALBuffer* buffer : buffers) buffer->ApplyRolloff(value);
}

// Pumps a device's streaming buffers every 10 ms until destroyed.
class OpenALFeeder {
public:
    explicit OpenALFeeder(OpenALDevice& device) : m_thread([this, &device] { Run(device); }) {}
    ~OpenALFeeder() {
        {
            std::lock_guard guard(m_mutex);
            // Set under the mutex so that the thread cannot miss it between testing the flag and
            // going to sleep.
            m_stop = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }

private:
    void Run(OpenALDevice& device) {
        std::unique_lock lock(m_mutex);
        while (!m_wake.wait_for(lock, std::chrono::milliseconds(10), [this] { return m_stop; })) {
            // Released while pumping, so a destructor can set the stop flag without waiting for
            // the round; the thread sees it before it sleeps again.
            lock.unlock();
            device.Pump();
            lock.lock();
        }
    }

    std::mutex              m_mutex;
    std::condition_variable m_wake;
    bool                    m_stop = false;
    std::thread             m_thread;  // last: it starts once the rest exists
};

OpenALDevice::OpenALDevice(std::shared_ptr<OpenALState> state) : m_state(std::move(state)) {}

// The thread calls Pump on this device, so it is joined before the members go away.
OpenALDevice::~OpenALDevice() { m_feeder.reset(); }

namespace {

// ALSA prints every failed step of its configuration; OpenAL Soft loads the
// same library and gets this handler with it.
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

// Has to run before a device is opened, as the log level is read then. The last argument of setenv
// keeps a level the user has already set.
void OpenALDevice::QuietLibraries() {
    snd_lib_error_set_handler(IgnoreAlsaError);
    // Read by OpenAL Soft when it first opens a device; 0 logs nothing.
    ::setenv("ALSOFT_LOGLEVEL", "0", 0);
}

std::unique_ptr<OpenALDevice> OpenALDevice::Open() {
    auto state = std::make_shared<OpenALState>();
    state->device = alcOpenDevice(nullptr);
    // On this and the later failure returns, the state's destructor closes whatever was opened.
    if (!state->device) return nullptr;
    const ALCint attributes[] = {ALC_HRTF_SOFT, ALC_FALSE, 0};
    state->context = alcCreateContext(state->device, attributes);
    if (!state->context || !alcMakeContextCurrent(state->context)) return nullptr;
    // Gain is min / (min + rolloff x (d - min)) with d clamped to the two distances. It is a
    // setting of the current context, so it follows alcMakeContextCurrent.
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    std::unique_ptr<OpenALDevice> device(new OpenALDevice(std::move(state)));
    // Started last, once the context is current. That setting is process-wide, so the feeder's AL
    // calls reach the same context.
    device->m_feeder = std::make_unique<OpenALFeeder>(*device);
    return device;
}

// Opens a device that renders into memory on request. No feeder is started, so the caller runs
// Pump between renders to keep streams filled, which ties feeding to rendered frames instead of
// real time.
std::unique_ptr<OpenALDevice> OpenALDevice::OpenLoopback() {
    auto state = std::make_shared<OpenALState>();
    state->loopback = true;
    state->device = alcLoopbackOpenDeviceSOFT(nullptr);
    if (!state->device ||
        !alcIsRenderFormatSupportedSOFT(state->device, kLoopbackRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT))
        return nullptr;
    // Must agree with Render, which reserves two floats per frame.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY, static_cast<ALCint>(kLoopbackRate), ALC_HRTF_SOFT, ALC_FALSE, 0};
    state->context = alcCreateContext(state->device, attributes);
    if (!state->context || !alcMakeContextCurrent(state->context)) return nullptr;
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    return std::unique_ptr<OpenALDevice>(new OpenALDevice(std::move(state)));
}

bool OpenALDevice::SetCooperativeLevel(Window* window, uint32_t level) {
    if (level != DSSCL_NORMAL && level != DSSCL_PRIORITY) return false;
    {
        std::lock_guard guard(m_state->mutex);
        // Kept as a plain pointer and asked for its focus later, so the window must stay valid
        // until another or null is set. The block ends before RefreshFocus, which takes the same
        // mutex.
        m_state->window = window;
    }
    m_state->RefreshFocus();
    return true;
}

std::unique_ptr<Buffer> OpenALDevice::CreateSoundBuffer(const BufferDesc& desc) {
    if (!(desc.flags & DSBCAPS_PRIMARYBUFFER) && !IsPlayableFormat(desc)) return nullptr;
    // Clears an error left by earlier calls, which would otherwise be blamed on this buffer. A
    // buffer that fails the check below is destroyed and takes itself off the list.
    alGetError();
    auto buffer = std::make_unique<OpenALBuffer>(m_state, desc);
    if (alGetError() != AL_NO_ERROR) return nullptr;
    return buffer;
}

void OpenALDevice::Pump() {
    // Held for the whole pass: a buffer being destroyed on another thread waits here before it can
    // leave the list.
    std::lock_guard guard(m_state->mutex);
    for (OpenALBuffer* buffer : m_state->buffers)
        if (buffer->IsStreaming()) buffer->TryPump();
}

std::vector<float> OpenALDevice::Render(uint32_t frames) {
    if (!m_state->loopback) return {};
    // Left and right samples alternate, so 441 frames return 882 floats. A device on real output
    // returns an empty vector.
    std::vector<float> out(size_t{frames} * 2);
    alcRenderSamplesSOFT(m_state->device, out.data(), static_cast<ALCsizei>(frames));
    return out;
}

}  // namespace plat::audio
