// The sound engine from the command line.
//
//   rv3-sound convert IN.ogg OUT.wav
//       makes the game's wave copy of an Ogg Vorbis file.
//   rv3-sound play FILE.wav [--stream] [--loop] [--at X Y Z] [--volume DB]
//                  [--seconds S] [--capture OUT.wav]
//       plays a file through the sound manager (streamed, looping, at a
//       position from a listener at the origin looking along +z, at a volume
//       in dB) for S seconds (default 2). With --capture nothing is played:
//       the mix is written to OUT.wav: the null device's under
//       KESTRION_BACKEND=null or in a build without OpenAL, else what OpenAL
//       Soft's loopback device renders.
//   rv3-sound index FOLDER [OUT]
//       writes the game's list of its Ogg files (the sound cache's shipped
//       "cacheindex.txt"): one line "stamp<TAB>path" for every ".ogg" below
//       FOLDER, in path order, the stamp a hash of the file's bytes and the
//       path relative to FOLDER; to OUT (replaced whole) or standard output.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/Clock.h"
#include "platform/audio/WavFileWriter.h"
#include "platform/audio/null/NullAudio.h"
#ifdef KESTRION_HAVE_OPENAL
#include "platform/audio/openal/OpenALAudio.h"
#endif
#include "platform/null/ManualClock.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/files/RV3AppStrings.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/sound/RV3OggToWav.h"
#include "platform/fs/FileSystem.h"
#include "rv3/sound/RV3Sound.h"
#include "rv3/sound/RV3SoundCacheIndex.h"
#include "rv3/sound/RV3SoundHandle3D.h"
#include "rv3/sound/RV3SoundHost.h"
#include "rv3/sound/RV3SoundManager.h"
#include "rv3/sound/RV3SoundStreamFileHandler.h"
#include "rv3/win32/RV3Win32FileSystem.h"

namespace {

constexpr uint32_t kFrameMs = 10;
constexpr uint32_t kStreamChunk = 176400;

class ToolHost : public RV3SoundHost {
public:
    ToolHost() : m_files(&m_strings) {
        m_strings.company = L"Kestrion";
        m_strings.product = L"Kestrion";
        m_files.Mount(std::make_unique<RV3Win32FileSystem>(L""), 0);
    }
    RV3FileManager* GetFileManager() const override { return const_cast<RV3FileManager*>(&m_files); }
    plat::Window* GetSoundWindow() const override { return nullptr; }
    bool GetSoundDebugMode() const override { return true; }

private:
    RV3AppStrings  m_strings;
    RV3FileManager m_files;
};

struct PlayOptions {
    std::string file;
    bool        stream = false;
    bool        loop = false;
    bool        at = false;
    RV3Vector3D position;
    float       volume = 0;
    double      seconds = 2;
    std::string capture;
};

int Usage() {
    std::fputs("usage: rv3-sound convert IN.ogg OUT.wav\n"
               "       rv3-sound play FILE.wav [--stream] [--loop] [--at X Y Z] [--volume DB] [--seconds S]"
               " [--capture OUT.wav]\n"
               "       rv3-sound index FOLDER [OUT]\n",
               stderr);
    return 2;
}

bool ParsePlay(int argc, char** argv, PlayOptions& options) {
    if (argc < 3) return false;
    options.file = argv[2];
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        const int left = argc - i - 1;
        if (arg == "--stream") {
            options.stream = true;
        } else if (arg == "--loop") {
            options.loop = true;
        } else if (arg == "--at" && left >= 3) {
            options.at = true;
            options.position = RV3Vector3D(std::strtof(argv[i + 1], nullptr), std::strtof(argv[i + 2], nullptr),
                                           std::strtof(argv[i + 3], nullptr));
            i += 3;
        } else if (arg == "--volume" && left >= 1) {
            options.volume = std::strtof(argv[++i], nullptr);
        } else if (arg == "--seconds" && left >= 1) {
            options.seconds = std::strtod(argv[++i], nullptr);
        } else if (arg == "--capture" && left >= 1) {
            options.capture = argv[++i];
        } else {
            return false;
        }
    }
    return options.seconds >= 0;
}

RV3SoundHandle2D* MakeHandle(RV3SoundManager& manager, const PlayOptions& options) {
    if (options.stream) {
        auto stream = std::make_unique<RV3SoundStreamFileHandler>(options.file, kStreamChunk);
        if (options.at) return manager.CreateStreamHandle3D(std::move(stream), nullptr, nullptr);
        return manager.CreateStreamHandle2D(std::move(stream), nullptr, nullptr, 0, L"");
    }
    RV3Sound* sound = manager.GetSound(options.file, true, false);
    if (!sound->Cache()) return nullptr;
    if (options.at) return manager.CreateHandle3D(sound->GetIndex(), nullptr, nullptr);
    return manager.CreateHandle2D(sound->GetIndex(), nullptr, nullptr, 0, L"");
}

// What a capture records: the null device mixes into memory by itself, the
// loopback device is pumped and rendered after every frame.
class Capture {
public:
    // Before the manager opens its device.
    void Prepare() {
#ifdef KESTRION_HAVE_OPENAL
        const char* backend = std::getenv("KESTRION_BACKEND");
        if (backend && std::string(backend) == "null") return;
        auto loopback = plat::audio::OpenALDevice::OpenLoopback();
        m_loopback = loopback.get();
        plat::audio::InstallDevice(std::move(loopback));
#endif
    }
    // The device the manager opened; false when it cannot be captured.
    bool Attach(plat::audio::Device* device) {
        m_null = dynamic_cast<plat::audio::NullDevice*>(device);
#ifdef KESTRION_HAVE_OPENAL
        if (m_loopback && device != m_loopback) m_loopback = nullptr;
        return m_null || m_loopback;
#else
        return m_null != nullptr;
#endif
    }
    void Frame(uint32_t ms) {
#ifdef KESTRION_HAVE_OPENAL
        if (!m_loopback) return;
        m_loopback->Pump();
        for (const float sample : m_loopback->Render(plat::audio::OpenALDevice::kLoopbackRate * ms / 1000))
            m_rendered.push_back(static_cast<int16_t>(std::lround(std::clamp(sample * 32768.0f, -32768.0f, 32767.0f))));
#endif
    }
    bool Write(const std::string& path) {
        if (m_null) return m_null->WriteMixed(path);
        return plat::audio::WriteWavFile(path, m_rendered.data(), m_rendered.size() / 2, 2, kCaptureRate);
    }

private:
    static constexpr uint32_t kCaptureRate = 44100;

    plat::audio::NullDevice* m_null = nullptr;
    std::vector<int16_t>     m_rendered;
#ifdef KESTRION_HAVE_OPENAL
    plat::audio::OpenALDevice* m_loopback = nullptr;
#endif
};

int Play(const PlayOptions& options) {
    plat::ManualClock manual;
    const bool capture = !options.capture.empty();
    Capture recording;
    if (capture) {
        plat::SetClock(&manual);
        recording.Prepare();
    }
    ToolHost host;
    RV3SoundManager manager;
    if (!manager.Init(&host)) {
        std::fputs("rv3-sound: no sound device\n", stderr);
        return 1;
    }
    if (capture && !recording.Attach(manager.GetDevice())) {
        std::fputs("rv3-sound: this sound device cannot be captured\n", stderr);
        return 1;
    }
    manager.SetListener(RV3Vector3D(), RV3Vector3D(), RV3Vector3D(0, 0, 1), RV3Vector3D(0, 1, 0));
    RV3SoundHandle2D* handle = MakeHandle(manager, options);
    if (!handle) {
        std::fprintf(stderr, "rv3-sound: %s cannot be played\n", options.file.c_str());
        return 1;
    }
    if (auto* positioned = dynamic_cast<RV3SoundHandle3D*>(handle)) positioned->SetPosition(options.position);
    handle->SetVolume(options.volume);
    if (options.loop ? !handle->PlayLooping() : !handle->Play()) {
        std::fputs("rv3-sound: the device refused to play\n", stderr);
        return 1;
    }
    const auto frames = static_cast<uint64_t>(options.seconds * 1000.0 / kFrameMs);
    for (uint64_t frame = 0; frame < frames; ++frame) {
        if (capture)
            manual.Advance(kFrameMs);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(kFrameMs));
        manager.Think(static_cast<float>(kFrameMs));
        if (capture) recording.Frame(kFrameMs);
    }
    if (capture && !recording.Write(options.capture)) {
        std::fprintf(stderr, "rv3-sound: cannot write %s\n", options.capture.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string command = argv[1];
    try {
        if (command == "convert" && argc == 4) {
            if (ConvertOggToWav(ToWide(argv[2]), ToWide(argv[3]), nullptr)) return 0;
            std::fprintf(stderr, "rv3-sound: cannot open %s\n", argv[2]);
            return 1;
        }
        if (command == "index" && (argc == 3 || argc == 4)) {
            std::string list;
            for (const RV3SoundCacheEntry& entry : ListOggStamps(argv[2]))
                list += FormatSoundCacheLine(entry.stamp, entry.path);
            if (argc == 3) {
                std::fwrite(list.data(), 1, list.size(), stdout);
                return 0;
            }
            std::string reason;
            if (plat::fs::WriteFileReplacing(plat::fs::Current(), argv[3], list, &reason)) return 0;
            std::fprintf(stderr, "rv3-sound: cannot write %s: %s\n", argv[3], reason.c_str());
            return 1;
        }
        PlayOptions options;
        if (command == "play" && ParsePlay(argc, argv, options)) {
            const int result = Play(options);
            plat::SetClock(nullptr);
            return result;
        }
    } catch (const RV3Exception& error) {
        std::fprintf(stderr, "rv3-sound: %s\n", error.what());
        return 1;
    }
    return Usage();
}
