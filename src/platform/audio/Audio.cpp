/*
 * Holds what the sound backends share: the volume curve, the format check, the ring-lock
 * arithmetic and the choice of device. A device given to InstallDevice waits under a mutex until
 * CreateDevice moves it out. With none waiting, CreateDevice tries OpenAL where the build has it
 * and otherwise ends at the null device, so callers get a device either way.
 */
#include "platform/audio/Audio.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/audio/null/NullAudio.h"

#ifdef KESTRION_HAVE_OPENAL
#include "platform/audio/openal/OpenALAudio.h"
#endif

namespace plat::audio {

// 0 gives 1, -2000 gives 0.1 and -10000 gives 0.00001.
float GainOfVolume(int32_t hundredths) { return std::pow(10.0f, static_cast<float>(hundredths) / 2000.0f); }

bool IsPlayableFormat(const BufferDesc& desc) {
    const WaveFormat& f = desc.format;
    const bool extensiblePcm = f.formatTag == WAVE_FORMAT_EXTENSIBLE &&
                               f.subFormat == KSDATAFORMAT_SUBTYPE_PCM;
    if (f.formatTag != WAVE_FORMAT_PCM && !extensiblePcm) return false;
    if (f.channels < 1 || f.channels > 8 || f.samplesPerSec == 0) return false;
    if (f.bitsPerSample != 8 && f.bitsPerSample != 16 && f.bitsPerSample != 24 && f.bitsPerSample != 32) return false;
    // 16-bit stereo must have 2 * 16 / 8 = 4 here, so code that steps by blockAlign lands on whole
    // frames.
    if (f.blockAlign != f.channels * f.bitsPerSample / 8) return false;
    if ((desc.flags & DSBCAPS_CTRL3D) && f.channels != 1) return false;
    return desc.bufferBytes >= f.blockAlign;
}

bool LockRing(uint8_t* ring, uint32_t size, uint32_t offset, uint32_t bytes, void** first, uint32_t* firstBytes,
              void** second, uint32_t* secondBytes) {
    if (size == 0 || offset >= size || bytes > size || bytes == 0 || !first || !firstBytes) return false;
    // Locking 300 bytes at offset 900 of a 1000-byte ring gives 100 bytes at 900 and 200 at the
    // start.
    const uint32_t head = std::min(bytes, size - offset);
    if (head < bytes && !second) return false;
    *first = ring + offset;
    *firstBytes = head;
    if (second) *second = head < bytes ? ring : nullptr;
    if (secondBytes) *secondBytes = bytes - head;
    return true;
}

namespace {

std::mutex              installedMutex;
std::unique_ptr<Device> installedDevice;

}  // namespace

void InstallDevice(std::unique_ptr<Device> device) {
    std::lock_guard guard(installedMutex);
    installedDevice = std::move(device);
}

std::unique_ptr<Device> CreateDevice() {
    {
        std::lock_guard guard(installedMutex);
        // The move leaves the slot null, so an installed device serves one call.
        if (installedDevice) return std::move(installedDevice);
    }
#ifdef KESTRION_HAVE_OPENAL
    // Sound needs no screen: only an explicit request picks the null device.
    const char* backend = std::getenv("KESTRION_BACKEND");
    if (!backend || std::strcmp(backend, "null") != 0) {
        if (std::unique_ptr<Device> device = OpenALDevice::Open()) return device;
        static std::once_flag said;
        std::call_once(said, [] { std::fputs("no sound device: sound is off\n", stderr); });
    }
#endif
    return std::make_unique<NullDevice>();
}

void QuietSoundLibraries() {
#ifdef KESTRION_HAVE_OPENAL
    OpenALDevice::QuietLibraries();
#endif
}

}  // namespace plat::audio
