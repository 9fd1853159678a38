#pragma once
// The null sound device: buffers are byte arrays, and a mixer on the
// platform clock plays them into memory as 44,100 Hz 16-bit stereo, which
// tests read back sample for sample or write out as a WAV file.
//
// Time: the device's output frame for a clock reading t is
// (t - creation time) x 44,100 / 1000. A buffer playing since output frame
// f0 from source frame s0 is at source frame s0 + (f - f0) x rate / 44,100,
// so its play cursor moves by elapsed ms x bytes per second / 1000 in whole
// blocks; the write cursor is 15 ms of blocks ahead of it. Every call first
// mixes up to now, so what a call changes is heard from now on. When another
// clock is installed, time goes on from what was mixed, read on the new one.
//
// The mix: gain 10^(hundredths / 2000); a 2D mono buffer on both channels;
// other 2D channels by speaker (left-side speakers left, right-side right,
// centre both x 0.7071, low frequency dropped); a 3D mono buffer attenuated
// by min / (min + rolloff x (d - min)) with d clamped to min..max, and
// panned at constant power; other rates interpolated linearly; the sum
// saturated to 16 bits. Buffers without global focus are silent while the
// cooperative-level window is inactive.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/Audio.h"

namespace plat::audio {

inline constexpr uint32_t kNullMixRate = 44100;

struct NullMixerState;

class NullDevice final : public Device {
public:
    NullDevice();
    ~NullDevice() override;

    bool SetCooperativeLevel(Window* window, uint32_t level) override;
    std::unique_ptr<Buffer> CreateSoundBuffer(const BufferDesc& desc) override;

    // Mixes every playing buffer up to the clock's now.
    void MixToNow();
    // The stereo samples mixed since creation or the last ClearMixed, left first.
    std::vector<int16_t> Mixed();
    // Forgets the samples mixed so far (mixing goes on from now).
    void ClearMixed();
    // Whether what is mixed is kept for Mixed (on at first). Off, mixing goes
    // on as before (cursors move, buffers end) and keeps nothing: a long
    // headless run would otherwise hold every sample it played.
    void SetRecording(bool recording);
    // Writes Mixed() as a 16-bit stereo WAV file (temporary file, then
    // renamed over path); false when it cannot be written.
    bool WriteMixed(const std::string& path);
    // Buffers created and not yet destroyed (the primary buffer included).
    int32_t LiveBufferCount() const;

private:
    std::shared_ptr<NullMixerState> m_state;
};

}  // namespace plat::audio
