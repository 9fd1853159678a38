#pragma once
// The sound device over OpenAL Soft. One context on the default output
// device (HRTF off), the listener is the AL listener, and each secondary
// buffer is one AL source.
//
// Axes: the engine's are left-handed (+z ahead), AL's right-handed (-z
// ahead), so every position, velocity and direction crosses with z negated.
// 3D sources use inverse-distance clamped attenuation with reference = the
// buffer's minimum and max = its maximum distance and the listener's rolloff.
// 2D sources sit on the listener with direct channels; a 2D mono sound is
// duplicated to both front channels, more channels or a speaker mask go to
// a multichannel AL format (channel n in the slot of the n-th set mask bit,
// speakers the AL layouts lack are dropped); 24- and 32-bit integer samples
// become float.
//
// Static buffers are uploaded whole at Unlock. Streaming buffers keep their
// ring in memory and Pump() queues it to the source in pieces of about
// 20 ms: the play cursor is where the oldest queued piece started plus the
// source's offset, the write cursor where feeding stops. A device opened by
// Open() runs a feeder thread that pumps every 10 ms; a loopback device
// leaves pumping and rendering to its caller, so tests and captures need
// neither a sound card nor a clock.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/Audio.h"

namespace plat::audio {

struct OpenALState;
class OpenALFeeder;

class OpenALDevice final : public Device {
public:
    // The loopback device's output: 44,100 Hz stereo 32-bit float.
    static constexpr uint32_t kLoopbackRate = 44100;

    // The default output device with its feeder thread; null when none opens.
    static std::unique_ptr<OpenALDevice> Open();
    // Silences ALSA's error printer and, unless ALSOFT_LOGLEVEL is set,
    // OpenAL Soft's log (see QuietSoundLibraries).
    static void QuietLibraries();
    // A device that renders only when asked; null when the library lacks loopback.
    static std::unique_ptr<OpenALDevice> OpenLoopback();
    ~OpenALDevice() override;

    bool SetCooperativeLevel(Window* window, uint32_t level) override;
    std::unique_ptr<Buffer> CreateSoundBuffer(const BufferDesc& desc) override;

    // Queues what playing streaming buffers have ready and takes back what was played.
    void Pump();
    // Loopback device only: mixes the next frames and returns them as
    // interleaved stereo floats (left first); empty on other devices.
    std::vector<float> Render(uint32_t frames);

private:
    explicit OpenALDevice(std::shared_ptr<OpenALState> state);

    std::shared_ptr<OpenALState>  m_state;  // buffers kept past the device keep it too
    std::unique_ptr<OpenALFeeder> m_feeder;
};

}  // namespace plat::audio
