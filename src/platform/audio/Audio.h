#pragma once
// The sound interface the engine plays through, shaped like the positional
// sound API it was written for: a device, its primary buffer with the 3D
// listener, and secondary buffers (2D, or 3D with a position) that the
// engine locks, fills and plays, reading the ring-buffer cursors that
// streams rely on. Volumes are hundredths of a decibel (-10000..0).
//
// Two backends: a null device that mixes into memory on the platform clock
// (tests and headless runs) and OpenAL Soft. CreateDevice picks one.

#include <cstdint>
#include <memory>

#include "base/RV3Guid.h"

namespace plat {
class Window;
}

namespace plat::audio {

// Buffer description flags.
inline constexpr uint32_t DSBCAPS_PRIMARYBUFFER = 0x00000001;
inline constexpr uint32_t DSBCAPS_STATIC        = 0x00000002;
inline constexpr uint32_t DSBCAPS_CTRL3D        = 0x00000010;
inline constexpr uint32_t DSBCAPS_CTRLFREQUENCY = 0x00000020;
inline constexpr uint32_t DSBCAPS_CTRLPAN       = 0x00000040;
inline constexpr uint32_t DSBCAPS_CTRLVOLUME    = 0x00000080;
inline constexpr uint32_t DSBCAPS_GLOBALFOCUS   = 0x00008000;

// Buffer status bits.
inline constexpr uint32_t DSBSTATUS_PLAYING    = 0x00000001;
inline constexpr uint32_t DSBSTATUS_BUFFERLOST = 0x00000002;
inline constexpr uint32_t DSBSTATUS_LOOPING    = 0x00000004;

// Play flags.
inline constexpr uint32_t DSBPLAY_LOOPING = 0x00000001;

// Lock flags.
inline constexpr uint32_t DSBLOCK_FROMWRITECURSOR = 0x00000001;
inline constexpr uint32_t DSBLOCK_ENTIREBUFFER    = 0x00000002;

// When 3D settings take effect.
inline constexpr uint32_t DS3D_IMMEDIATE = 0;
inline constexpr uint32_t DS3D_DEFERRED  = 1;

// 3D processing modes.
inline constexpr uint32_t DS3DMODE_NORMAL       = 0;
inline constexpr uint32_t DS3DMODE_HEADRELATIVE = 1;
inline constexpr uint32_t DS3DMODE_DISABLE      = 2;

// Cooperative levels.
inline constexpr uint32_t DSSCL_NORMAL   = 1;
inline constexpr uint32_t DSSCL_PRIORITY = 2;

inline constexpr int32_t DSBVOLUME_MIN = -10000;
inline constexpr int32_t DSBVOLUME_MAX = 0;

// Wave format tags.
inline constexpr uint16_t WAVE_FORMAT_PCM        = 0x0001;
inline constexpr uint16_t WAVE_FORMAT_IEEE_FLOAT = 0x0003;
inline constexpr uint16_t WAVE_FORMAT_EXTENSIBLE = 0xFFFE;

// Channel mask bits.
inline constexpr uint32_t SPEAKER_FRONT_LEFT            = 0x1;
inline constexpr uint32_t SPEAKER_FRONT_RIGHT           = 0x2;
inline constexpr uint32_t SPEAKER_FRONT_CENTER          = 0x4;
inline constexpr uint32_t SPEAKER_LOW_FREQUENCY         = 0x8;
inline constexpr uint32_t SPEAKER_BACK_LEFT             = 0x10;
inline constexpr uint32_t SPEAKER_BACK_RIGHT            = 0x20;
inline constexpr uint32_t SPEAKER_FRONT_LEFT_OF_CENTER  = 0x40;
inline constexpr uint32_t SPEAKER_FRONT_RIGHT_OF_CENTER = 0x80;
inline constexpr uint32_t SPEAKER_BACK_CENTER           = 0x100;
inline constexpr uint32_t SPEAKER_SIDE_LEFT             = 0x200;
inline constexpr uint32_t SPEAKER_SIDE_RIGHT            = 0x400;

// The sub-format of integer PCM samples in an extensible format.
inline constexpr GUID KSDATAFORMAT_SUBTYPE_PCM = {
    0x00000001, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

// A wave format; the first seven fields are the plain format (18 bytes in a
// file), the rest the extensible part (40 bytes in all).
struct WaveFormat {
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint32_t avgBytesPerSec = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
    uint16_t cbSize = 0;
    uint16_t validBitsPerSample = 0;
    uint32_t channelMask = 0;
    GUID     subFormat{};
};

// Byte size of WaveFormat in a file, and of its plain part.
inline constexpr uint32_t kWaveFormatExtensibleSize = 40;
inline constexpr uint32_t kWaveFormatPlainSize = 18;

// The 3D processing a buffer asks for.
enum class Algorithm3D { Default, NoVirtualization };

struct BufferDesc {
    uint32_t    flags = 0;
    uint32_t    bufferBytes = 0;
    WaveFormat  format{};
    Algorithm3D algorithm3D = Algorithm3D::Default;
    // The buffer will be refilled as a two-chunk ring while it plays.
    bool        streaming = false;
};

struct Vector3 {
    float x = 0, y = 0, z = 0;
};

struct Buffer3DParams {
    Vector3  position{};
    Vector3  velocity{};
    uint32_t insideConeAngle = 360;
    uint32_t outsideConeAngle = 360;
    Vector3  coneOrientation{0, 0, 1};
    int32_t  coneOutsideVolume = 0;
    float    minDistance = 1.0f;
    float    maxDistance = 1.0e9f;
    uint32_t mode = DS3DMODE_NORMAL;
};

struct ListenerParams {
    Vector3 position{};
    Vector3 velocity{};
    Vector3 orientFront{0, 0, 1};
    Vector3 orientTop{0, 1, 0};
    float   distanceFactor = 1.0f;
    float   rolloffFactor = 1.0f;
    float   dopplerFactor = 1.0f;
};

// The 3D side of a secondary buffer; it lives as long as its buffer.
class Buffer3D {
public:
    virtual ~Buffer3D() = default;
    virtual bool SetAllParameters(const Buffer3DParams& params, uint32_t apply) = 0;
    virtual bool GetAllParameters(Buffer3DParams& params) = 0;
    virtual bool SetPosition(float x, float y, float z, uint32_t apply) = 0;
    virtual bool SetMinDistance(float distance, uint32_t apply) = 0;
    virtual bool SetMaxDistance(float distance, uint32_t apply) = 0;
};

// The listener, obtained from the primary buffer; it lives as long as the device.
class Listener {
public:
    virtual ~Listener() = default;
    virtual bool SetAllParameters(const ListenerParams& params, uint32_t apply) = 0;
    virtual bool GetAllParameters(ListenerParams& params) = 0;
    virtual bool GetPosition(Vector3& position) = 0;
    // Applies every setting made with DS3D_DEFERRED since the last commit.
    virtual bool CommitDeferredSettings() = 0;
};

// A primary or secondary buffer. Cursors and sizes are in bytes.
class Buffer {
public:
    virtual ~Buffer() = default;
    // Locks bytes from offset (wrapping at the end: the second piece starts
    // at 0). Flags DSBLOCK_*; false when the range does not fit.
    virtual bool Lock(uint32_t offset, uint32_t bytes, void** first, uint32_t* firstBytes, void** second,
                      uint32_t* secondBytes, uint32_t flags) = 0;
    virtual bool Unlock(void* first, uint32_t firstBytes, void* second, uint32_t secondBytes) = 0;
    // Plays from the current position; DSBPLAY_LOOPING wraps at the end.
    // Playing again while playing only changes the flags.
    virtual bool Play(uint32_t flags) = 0;
    // Stops; the position is kept.
    virtual bool Stop() = 0;
    virtual bool GetStatus(uint32_t& status) = 0;
    virtual bool GetCurrentPosition(uint32_t& play, uint32_t& write) = 0;
    virtual bool SetCurrentPosition(uint32_t play) = 0;
    virtual bool SetVolume(int32_t hundredths) = 0;
    virtual bool GetVolume(int32_t& hundredths) = 0;
    virtual uint32_t GetSize() const = 0;
    // The 3D side of a buffer made with DSBCAPS_CTRL3D, else null.
    virtual Buffer3D* Get3D() = 0;
    // The listener of a primary buffer made with DSBCAPS_CTRL3D, else null.
    virtual Listener* GetListener() = 0;
};

class Device {
public:
    virtual ~Device() = default;
    // Buffers without DSBCAPS_GLOBALFOCUS are silent while window is inactive.
    virtual bool SetCooperativeLevel(Window* window, uint32_t level) = 0;
    // A new buffer, or null when the description cannot be played: a 3D
    // buffer of two or more channels, a format of another kind than 8-, 16-,
    // 24- or 32-bit integer PCM of 1 to 8 channels, a secondary buffer of 0 bytes.
    virtual std::unique_ptr<Buffer> CreateSoundBuffer(const BufferDesc& desc) = 0;
};

// The device of this process's backend: the null device under
// KESTRION_BACKEND=null or in a build without OpenAL, else the default
// OpenAL Soft device. When no sound device opens, the null device too, after
// one line on stderr (once a process): "no sound device: sound is off".
std::unique_ptr<Device> CreateDevice();

// Keeps the sound libraries' own error printing off stderr: ALSA's error
// handler, and OpenAL Soft's log unless ALSOFT_LOGLEVEL says otherwise. A
// machine without a sound card would otherwise get a dozen lines of their
// probing before the one CreateDevice writes. It sets an environment
// variable, so call it while the process has one thread.
void QuietSoundLibraries();

// Makes the next CreateDevice hand out this device instead of opening one,
// so that a tool can run the engine over a loopback device it renders itself.
void InstallDevice(std::unique_ptr<Device> device);

// 10^(hundredths / 2000), the linear gain of a volume.
float GainOfVolume(int32_t hundredths);

// Whether a buffer of this description can be played by every backend.
bool IsPlayableFormat(const BufferDesc& desc);

// The pieces a lock of bytes at offset in a ring of size bytes gives (the
// second from the ring's start when the range wraps); false when the range
// does not fit or wraps without a second piece to take it.
bool LockRing(uint8_t* ring, uint32_t size, uint32_t offset, uint32_t bytes, void** first, uint32_t* firstBytes,
              void** second, uint32_t* secondBytes);

}  // namespace plat::audio
