/*
 * Plays sound without hardware: a software mixer renders playing buffers into 16-bit stereo at
 * kNullMixRate, paced by the platform clock. Nothing runs in the background. Calls that change
 * playback first mix up to the present with MixToNow, so output already due keeps the old settings
 * and the change starts at the next frame. The device and its buffers share one NullMixerState,
 * where each buffer is listed while it lives. MixTo walks that list, lets the buffers add into a
 * float scratch, and rounds the sums into the recording.
 */
#include "platform/audio/null/NullAudio.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/Clock.h"
#include "platform/Window.h"
#include "platform/audio/WavFileWriter.h"

namespace plat::audio {

namespace {

// The square root of one half: a signal sent to both sides at this gain keeps its power, as 0.5 +
// 0.5 = 1.
constexpr float kCentreGain = 0.70710678f;
// How far the reported write cursor runs ahead of the play cursor while a buffer plays; at 44100
// Hz it is 661 frames.
constexpr uint32_t kWriteLeadMs = 15;

class NullBuffer;

struct PendingListener {
    bool           set = false;
    ListenerParams params{};
};

}  // namespace

// Clock origin, mixing progress and listener, shared by the device and its buffers. mixedFrames
// only grows, and playing buffers measure their position against it.
struct NullMixerState {
    uint32_t              originMs = 0;
    uint64_t              clockGeneration = 0;  // of the clock originMs was read from
    uint64_t              mixedFrames = 0;  // output frames mixed since origin
    // Left and right samples interleaved, so the size is twice the number of recorded frames.
    std::vector<int16_t>  mixed;
    bool                  recording = true;
    std::vector<float>    scratch;
    // These pointers do not own: NullBuffer adds itself when constructed and removes itself when
    // destroyed.
    std::vector<NullBuffer*> buffers;  // live buffers, creation order
    Window*               window = nullptr;
    ListenerParams        listener{};
    PendingListener       pendingListener{};

    uint64_t FramesAt(uint32_t nowMs) const {
        // Unsigned subtraction stays right when the millisecond count wraps: 0x00000010 -
        // 0xFFFFFFF0 is 32 ms.
        return static_cast<uint64_t>(static_cast<uint32_t>(nowMs - originMs)) * kNullMixRate / 1000;
    }
    void MixTo(uint64_t frames);
    // The origin is a reading of the clock the device was made under. Once
    // another clock is installed (a test's clock put in or taken out), or a
    // reading lies more than an hour past what was mixed (a clock set far
    // ahead), the span since the origin was never played: mixing it would
    // record up to an hour of samples, a stall of a minute, so the device
    // counts on from what it has mixed.
    void MixToNow() {
        const uint64_t generation = plat::ClockGeneration();
        const uint32_t nowMs = plat::MsecNow();
        if (generation != clockGeneration || FramesAt(nowMs) > mixedFrames + uint64_t{kNullMixRate} * 3600) {
            // Moves the origin back by the time already mixed. The division rounds down, so
            // FramesAt(nowMs) lands at or just below mixedFrames and this call adds no samples.
            originMs = nowMs - static_cast<uint32_t>(mixedFrames * 1000 / kNullMixRate);
            clockGeneration = generation;
        }
        // A reading that falls short of what is already mixed leaves the target where it is.
        MixTo(std::max(mixedFrames, FramesAt(nowMs)));
    }
    void Commit();
};

namespace {

// The 3D settings of one buffer: a live copy that the mixer reads and a pending copy for deferred
// changes. Setters mix to now before they write, so sound already due is placed by the old values.
class NullBuffer3D final : public Buffer3D {
public:
    explicit NullBuffer3D(NullMixerState& state) : m_state(state) {}

    bool SetAllParameters(const Buffer3DParams& params, uint32_t apply) override {
        m_state.MixToNow();
        Target(apply) = params;
        if (apply == DS3D_DEFERRED) m_pendingSet = true;
        return true;
    }
    bool GetAllParameters(Buffer3DParams& params) override {
        params = m_params;
        return true;
    }
    bool SetPosition(float x, float y, float z, uint32_t apply) override {
        m_state.MixToNow();
        Target(apply).position = {x, y, z};
        return true;
    }
    bool SetMinDistance(float distance, uint32_t apply) override {
        // The negated comparison refuses NaN as well as zero and negative distances.
        if (!(distance > 0)) return false;
        m_state.MixToNow();
        Target(apply).minDistance = distance;
        return true;
    }
    bool SetMaxDistance(float distance, uint32_t apply) override {
        if (!(distance > 0)) return false;
        m_state.MixToNow();
        Target(apply).maxDistance = distance;
        return true;
    }
    void Commit() {
        if (m_pendingSet) m_params = m_pending;
        m_pendingSet = false;
    }
    const Buffer3DParams& Params() const { return m_params; }

private:
    // A deferred change starts from what is already pending.
    Buffer3DParams& Target(uint32_t apply) {
        if (apply != DS3D_DEFERRED) {
            if (m_pendingSet) m_pending = m_params;
            return m_params;
        }
        // The first deferred change copies the live values, so fields it does not touch keep them
        // when the commit replaces the whole structure.
        if (!m_pendingSet) m_pending = m_params;
        m_pendingSet = true;
        return m_pending;
    }

    NullMixerState& m_state;
    Buffer3DParams  m_params{};
    Buffer3DParams  m_pending{};
    bool            m_pendingSet = false;
};

// Keeps no values of its own: it reads and writes the listener in the mixer state, where the
// mixing of 3D buffers picks it up.
class NullListener final : public Listener {
public:
    explicit NullListener(NullMixerState& state) : m_state(state) {}
    bool SetAllParameters(const ListenerParams& params, uint32_t apply) override {
        m_state.MixToNow();
        if (apply == DS3D_DEFERRED) {
            m_state.pendingListener = {true, params};
        } else {
            m_state.listener = params;
            // An immediate set replaces every field, so an older deferred set is dropped;
            // otherwise the next commit would bring it back.
            m_state.pendingListener.set = false;
        }
        return true;
    }
    bool GetAllParameters(ListenerParams& params) override {
        // Reports the live values; deferred ones do not show until they are committed.
        params = m_state.listener;
        return true;
    }
    bool GetPosition(Vector3& position) override {
        position = m_state.listener.position;
        return true;
    }
    bool CommitDeferredSettings() override {
        m_state.MixToNow();
        m_state.Commit();
        return true;
    }

private:
    NullMixerState& m_state;
};

// Left and right gains of one speaker of a 2D buffer.
void SpeakerGains(uint32_t speaker, float& left, float& right) {
    constexpr uint32_t kLeft = SPEAKER_FRONT_LEFT | SPEAKER_BACK_LEFT | SPEAKER_FRONT_LEFT_OF_CENTER | SPEAKER_SIDE_LEFT;
    constexpr uint32_t kRight =
        SPEAKER_FRONT_RIGHT | SPEAKER_BACK_RIGHT | SPEAKER_FRONT_RIGHT_OF_CENTER | SPEAKER_SIDE_RIGHT;
    if (speaker & kLeft) {
        left = 1, right = 0;
    } else if (speaker & kRight) {
        left = 0, right = 1;
    } else if (speaker == SPEAKER_LOW_FREQUENCY || speaker == 0) {
        // The low-frequency channel is left out of the stereo mix. A speaker of 0 means that the
        // mask had fewer bits than the format has channels.
        left = right = 0;
    } else {
        left = right = kCentreGain;
    }
}

// The speakers of a format without a channel mask of its own.
uint32_t DefaultChannelMask(uint32_t channels) {
    // Indexed by channel count, with one bit per channel: 4 channels get 0x33, front left and
    // right plus back left and right.
    static constexpr uint32_t kMasks[9] = {0, 0x4, 0x3, 0x7, 0x33, 0x37, 0x3F, 0x13F, 0xFF};
    return channels < 9 ? kMasks[channels] : 0;
}

float Length(const Vector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// One voice of the mixer over a ring of PCM bytes. While stopped, its position is m_cursorFrame;
// while playing, it follows from an anchor, which pairs a source frame with the output frame it
// was due at. A primary buffer has no bytes and cannot play; made with DSBCAPS_CTRL3D, it hands
// out the listener.
class NullBuffer final : public Buffer {
public:
    NullBuffer(NullMixerState& state, std::shared_ptr<NullMixerState> keep, const BufferDesc& desc)
        : m_state(state), m_keep(std::move(keep)), m_desc(desc) {
        if (!(desc.flags & DSBCAPS_PRIMARYBUFFER)) m_bytes.assign(desc.bufferBytes, 0);
        if (desc.flags & DSBCAPS_CTRL3D) {
            if (desc.flags & DSBCAPS_PRIMARYBUFFER)
                m_listener = std::make_unique<NullListener>(state);
            else
                m_3d = std::make_unique<NullBuffer3D>(state);
        }
        // Primary buffers skip the format check, so blockAlign may be 0; the floor of 1 keeps the
        // division below defined.
        m_block = std::max<uint32_t>(1, desc.format.blockAlign);
        m_frames = static_cast<uint32_t>(m_bytes.size() / m_block);
        m_state.buffers.push_back(this);
    }
    ~NullBuffer() override {
        // The mix must reach now while this buffer is still listed, or its last stretch of sound
        // would be missing.
        m_state.MixToNow();
        std::erase(m_state.buffers, this);
    }

    bool Lock(uint32_t offset, uint32_t bytes, void** first, uint32_t* firstBytes, void** second,
              uint32_t* secondBytes, uint32_t flags) override {
        // Frames due before now are read from the old bytes before the caller can overwrite them.
        m_state.MixToNow();
        const uint32_t size = GetSize();
        if (flags & DSBLOCK_FROMWRITECURSOR) {
            uint32_t play = 0;
            // The write cursor replaces the caller's offset. On a primary buffer the call leaves
            // offset alone, and LockRing then refuses the size of 0.
            GetCurrentPosition(play, offset);
        }
        if (flags & DSBLOCK_ENTIREBUFFER) offset = 0, bytes = size;
        return LockRing(m_bytes.data(), size, offset, bytes, first, firstBytes, second, secondBytes);
    }
    // Lock hands out pointers straight into m_bytes, so there is nothing to copy back.
    bool Unlock(void*, uint32_t, void*, uint32_t) override { return !m_bytes.empty(); }

    bool Play(uint32_t flags) override {
        if (IsPrimary()) return false;
        m_state.MixToNow();
        // Anchoring only from a stopped state keeps a second Play from jumping back to the old
        // cursor.
        if (!m_playing) Anchor(m_cursorFrame);
        m_playing = true;
        m_looping = (flags & DSBPLAY_LOOPING) != 0;
        return true;
    }
    bool Stop() override {
        m_state.MixToNow();
        // The mix above may have run a one-shot sound to its end, which clears m_playing and
        // rewinds the cursor; the check keeps that rewind.
        if (m_playing) m_cursorFrame = CurrentFrame();
        m_playing = false;
        return true;
    }
    bool GetStatus(uint32_t& status) override {
        // Mixing is what discovers the end of a one-shot sound; without it a finished buffer would
        // still report that it plays.
        m_state.MixToNow();
        status = (m_playing ? DSBSTATUS_PLAYING : 0) | (m_playing && m_looping ? DSBSTATUS_LOOPING : 0);
        return true;
    }
    bool GetCurrentPosition(uint32_t& play, uint32_t& write) override {
        if (IsPrimary()) return false;
        m_state.MixToNow();
        const uint32_t frame = m_playing ? CurrentFrame() : m_cursorFrame;
        play = frame * m_block;
        const uint32_t rate = m_desc.format.samplesPerSec;
        const uint32_t lead = m_playing ? static_cast<uint32_t>(uint64_t{kWriteLeadMs} * rate / 1000) : 0;
        // With 1000 frames, a play frame of 900 and a lead of 330 (22050 Hz), write falls on frame
        // 1230 % 1000 = 230.
        write = m_frames ? static_cast<uint32_t>((uint64_t{frame} + lead) % m_frames) * m_block : 0;
        return true;
    }
    bool SetCurrentPosition(uint32_t play) override {
        if (IsPrimary() || play > GetSize()) return false;
        m_state.MixToNow();
        // Rounds down to a whole frame; a position equal to the buffer size passes the check and
        // wraps to frame 0.
        const uint32_t frame = m_frames ? play / m_block % m_frames : 0;
        m_cursorFrame = frame;
        // A playing buffer takes its position from the anchor, so setting the cursor alone would
        // not move it.
        if (m_playing) Anchor(frame);
        return true;
    }
    bool SetVolume(int32_t hundredths) override {
        if (!(m_desc.flags & DSBCAPS_CTRLVOLUME) || hundredths < DSBVOLUME_MIN || hundredths > DSBVOLUME_MAX)
            return false;
        m_state.MixToNow();
        m_volume = hundredths;
        return true;
    }
    bool GetVolume(int32_t& hundredths) override {
        hundredths = m_volume;
        return true;
    }
    uint32_t GetSize() const override { return static_cast<uint32_t>(m_bytes.size()); }
    Buffer3D* Get3D() override { return m_3d.get(); }
    Listener* GetListener() override { return m_listener.get(); }

    void Commit() {
        if (m_3d) m_3d->Commit();
    }

    // Adds this buffer's output for output frames [from, to) into mix (stereo floats).
    void MixInto(uint64_t from, uint64_t to, float* mix) {
        if (!m_playing || m_frames == 0) return;
        float gains[8][2];
        const uint32_t channels = m_desc.format.channels;
        // Volume, 3D and listener setters mix up to now before they store, so one set of gains
        // serves the whole span.
        const bool audible = Gains(gains);
        // Source frames per output frame: a source at half the mix rate advances 0.5, so every
        // second output frame falls between two source frames.
        const double step = static_cast<double>(m_desc.format.samplesPerSec) / kNullMixRate;
        for (uint64_t f = from; f < to; ++f) {
            double pos = m_anchorSource + static_cast<double>(f - m_anchorOutput) * step;
            if (pos >= m_frames) {
                if (!m_looping) {
                    // A one-shot sound stops itself and rewinds, so the next Play starts at the
                    // beginning.
                    m_playing = false;
                    m_cursorFrame = 0;
                    return;
                }
                // Re-anchoring at every wrap keeps the position exact however long a loop runs.
                pos = std::fmod(pos, static_cast<double>(m_frames));
                m_anchorSource = pos;
                m_anchorOutput = f;
            }
            // Skipped only after the position check, so a muted buffer still wraps or ends on
            // time.
            if (!audible) continue;
            const auto index = static_cast<uint32_t>(pos);
            const double frac = pos - index;
            uint32_t next = index + 1;
            // At the last frame a loop blends towards frame 0, while a one-shot holds its last
            // sample; neither reads past the ring.
            if (next >= m_frames) next = m_looping ? 0 : index;
            float* out = mix + 2 * (f - from);
            for (uint32_t c = 0; c < channels && c < 8; ++c) {
                const float a = Sample(index, c);
                const float v = frac == 0 ? a : static_cast<float>(a + (Sample(next, c) - a) * frac);
                out[0] += v * gains[c][0];
                out[1] += v * gains[c][1];
            }
        }
    }

private:
    bool IsPrimary() const { return (m_desc.flags & DSBCAPS_PRIMARYBUFFER) != 0; }

    // Relies on mixedFrames being current, so callers mix to now first. The next output frame then
    // plays sourceFrame.
    void Anchor(uint32_t sourceFrame) {
        m_anchorSource = sourceFrame;
        m_anchorOutput = m_state.mixedFrames;
    }
    // Anchored at source frame 100 with 200 output frames mixed since at a step of 0.5, this gives
    // 200. The modulo is needed because MixInto wraps only when it mixes a frame beyond the end,
    // so right after a span the position may already have reached it.
    uint32_t CurrentFrame() const {
        const double step = static_cast<double>(m_desc.format.samplesPerSec) / kNullMixRate;
        const double pos = m_anchorSource + static_cast<double>(m_state.mixedFrames - m_anchorOutput) * step;
        return m_frames ? static_cast<uint32_t>(static_cast<uint64_t>(pos) % m_frames) : 0;
    }

    // One sample on the 16-bit scale.
    float Sample(uint32_t frame, uint32_t channel) const {
        const uint32_t bytes = m_desc.format.bitsPerSample / 8;
        const uint8_t* p = m_bytes.data() + static_cast<size_t>(frame) * m_block + channel * bytes;
        switch (bytes) {
        // 8-bit PCM is unsigned with silence at 128, so 0 maps to -32768 and 255 to 32512.
        case 1: return (static_cast<float>(p[0]) - 128.0f) * 256.0f;
        case 2: return static_cast<float>(static_cast<int16_t>(p[0] | p[1] << 8));
        case 3: {
            // The three bytes fill the top of the word so that the sign bit falls into place.
            // Bytes 00 00 40 make 0x40000000, and dividing by 65536 gives 16384; lower bits
            // survive as a fraction.
            const int32_t v = static_cast<int32_t>(static_cast<uint32_t>(p[0]) << 8 | static_cast<uint32_t>(p[1]) << 16 |
                                                   static_cast<uint32_t>(p[2]) << 24);
            return static_cast<float>(v) / 65536.0f;
        }
        case 4: {
            int32_t v;
            std::memcpy(&v, p, 4);
            return static_cast<float>(v) / 65536.0f;
        }
        default: return 0;
        }
    }

    // The left and right gain of each channel; false when nothing is heard.
    bool Gains(float (&gains)[8][2]) const {
        for (auto& g : gains) g[0] = g[1] = 0;
        // Muting needs a window to ask; until SetCooperativeLevel supplies one, every buffer is
        // heard.
        if (!(m_desc.flags & DSBCAPS_GLOBALFOCUS) && m_state.window && !m_state.window->IsActive()) return false;
        const float volume = GainOfVolume(m_volume);
        // With 3D processing disabled, the buffer takes the mono path below, since a playable 3D
        // buffer has one channel.
        if (m_3d && m_3d->Params().mode != DS3DMODE_DISABLE) {
            float left = 0, right = 0;
            Spatialise(left, right);
            gains[0][0] = volume * left;
            gains[0][1] = volume * right;
            return true;
        }
        const uint32_t channels = m_desc.format.channels;
        if (channels == 1) {
            // Plain mono goes to both sides at full volume, without the centre gain of
            // SpeakerGains.
            gains[0][0] = gains[0][1] = volume;
            return true;
        }
        uint32_t mask = m_desc.format.formatTag == WAVE_FORMAT_EXTENSIBLE ? m_desc.format.channelMask : 0;
        if (mask == 0) mask = DefaultChannelMask(channels);
        for (uint32_t c = 0; c < channels && c < 8; ++c) {
            // Channels follow the mask's bits from the lowest up: 0x33 yields 0x1, 0x2, 0x10,
            // 0x20. Once the bits run out, speaker is 0 and the channel stays silent.
            const uint32_t speaker = mask & (~mask + 1);  // the lowest bit left
            mask &= ~speaker;
            SpeakerGains(speaker, gains[c][0], gains[c][1]);
            gains[c][0] *= volume;
            gains[c][1] *= volume;
        }
        return true;
    }

    // Reduces a position to a distance attenuation and a left-right pan. Velocity, cones,
    // dopplerFactor and distanceFactor play no part in it.
    void Spatialise(float& left, float& right) const {
        const Buffer3DParams& p = m_3d->Params();
        const ListenerParams& l = m_state.listener;
        Vector3 rel = p.position;
        Vector3 front = {0, 0, 1}, top = {0, 1, 0};
        if (p.mode != DS3DMODE_HEADRELATIVE) {
            rel = {p.position.x - l.position.x, p.position.y - l.position.y, p.position.z - l.position.z};
            front = l.orientFront;
            top = l.orientTop;
        }
        // Left-handed axes: right = top x front.
        const Vector3 side = {top.y * front.z - top.z * front.y, top.z * front.x - top.x * front.z,
                              top.x * front.y - top.y * front.x};
        const float distance = Length(rel);
        // maxD is raised to at least minD because std::clamp requires ordered bounds.
        const float minD = p.minDistance, maxD = std::max(p.minDistance, p.maxDistance);
        const float d = std::clamp(distance, minD, maxD);
        // With minD 1 and rolloff 1, the gain is 1 up to distance 1, 0.5 at 2 and 0.25 at 4;
        // beyond maxD it falls no further.
        const float attenuation = minD / (minD + l.rolloffFactor * (d - minD));
        const float sideLength = Length(side);
        // The cosine between the source direction and the right-hand axis: -1 is left, 1 is right.
        // A source at the listener, or parallel front and top vectors, would divide by zero and
        // stays centred instead.
        float pan = 0;
        if (distance > 0 && sideLength > 0)
            pan = (rel.x * side.x + rel.y * side.y + rel.z * side.z) / (distance * sideLength);
        // Maps -1..1 onto 0..pi/2, so the squares of left and right add up to attenuation squared
        // at any pan. The clamp absorbs rounding that carries pan past 1.
        const float angle = (std::clamp(pan, -1.0f, 1.0f) + 1.0f) * 0.78539816f;
        left = attenuation * std::cos(angle);
        right = attenuation * std::sin(angle);
    }

    NullMixerState&                 m_state;
    std::shared_ptr<NullMixerState> m_keep;  // the state outlives a buffer kept past its device
    BufferDesc                      m_desc;
    std::vector<uint8_t>            m_bytes;
    std::unique_ptr<NullBuffer3D>   m_3d;
    std::unique_ptr<NullListener>   m_listener;
    uint32_t                        m_block = 1;
    uint32_t                        m_frames = 0;
    bool                            m_playing = false;
    bool                            m_looping = false;
    uint32_t                        m_cursorFrame = 0;
    double                          m_anchorSource = 0;
    uint64_t                        m_anchorOutput = 0;
    int32_t                         m_volume = 0;
};

}  // namespace

void NullMixerState::MixTo(uint64_t frames) {
    // A second at a time: a span that nothing mixed for long (a run that asked
    // nothing of the device until its end) must not need a scratch as long.
    while (mixedFrames < frames) {
        const uint64_t end = std::min(frames, mixedFrames + kNullMixRate);
        const uint64_t count = end - mixedFrames;
        // Buffers add to what is there, so the scratch must start at zero for each piece.
        scratch.assign(count * 2, 0.0f);
        for (NullBuffer* buffer : buffers) buffer->MixInto(mixedFrames, end, scratch.data());
        mixedFrames = end;
        // With recording off the buffers have still run, so cursors and ends keep moving; only the
        // samples are dropped.
        if (!recording) continue;
        const size_t at = mixed.size();
        mixed.resize(at + count * 2);
        // Sums of several buffers can exceed 16 bits; the clamp makes them saturate instead of
        // wrapping round.
        for (size_t i = 0; i < count * 2; ++i)
            mixed[at + i] = static_cast<int16_t>(std::clamp(std::lround(scratch[i]), -32768L, 32767L));
    }
}

// Listener and buffers switch together between two output frames, as CommitDeferredSettings mixes
// to now just before.
void NullMixerState::Commit() {
    if (pendingListener.set) listener = pendingListener.params;
    pendingListener.set = false;
    for (NullBuffer* buffer : buffers) buffer->Commit();
}

NullDevice::NullDevice() : m_state(std::make_shared<NullMixerState>()) {
    m_state->clockGeneration = plat::ClockGeneration();
    // Output frame 0 belongs to this moment, so time before the device existed is not mixed.
    m_state->originMs = plat::MsecNow();
}

NullDevice::~NullDevice() = default;

bool NullDevice::SetCooperativeLevel(Window* window, uint32_t level) {
    if (level != DSSCL_NORMAL && level != DSSCL_PRIORITY) return false;
    m_state->MixToNow();
    // Kept as a plain pointer and asked for its active state by later mixes, so the window must
    // stay alive until it is replaced here.
    m_state->window = window;
    return true;
}

std::unique_ptr<Buffer> NullDevice::CreateSoundBuffer(const BufferDesc& desc) {
    // A primary buffer holds no samples, so its format need not be playable.
    if (!(desc.flags & DSBCAPS_PRIMARYBUFFER) && !IsPlayableFormat(desc)) return nullptr;
    m_state->MixToNow();
    return std::make_unique<NullBuffer>(*m_state, m_state, desc);
}

void NullDevice::MixToNow() { m_state->MixToNow(); }

std::vector<int16_t> NullDevice::Mixed() {
    m_state->MixToNow();
    return m_state->mixed;
}

void NullDevice::ClearMixed() {
    // Mixing first drops the sound due before this call too. mixedFrames is untouched, so playing
    // buffers keep their positions.
    m_state->MixToNow();
    m_state->mixed.clear();
}

void NullDevice::SetRecording(bool recording) {
    m_state->MixToNow();
    m_state->recording = recording;
    // Swapping with an empty vector gives the memory back, which clear() need not do.
    if (!recording) std::vector<int16_t>().swap(m_state->mixed);
}

bool NullDevice::WriteMixed(const std::string& path) {
    const std::vector<int16_t> samples = Mixed();
    // Two interleaved samples make one frame, hence the halved size.
    return WriteWavFile(path, samples.data(), samples.size() / 2, 2, kNullMixRate);
}

// Counts primary buffers as well, since they enter the same list.
int32_t NullDevice::LiveBufferCount() const { return static_cast<int32_t>(m_state->buffers.size()); }

}  // namespace plat::audio
