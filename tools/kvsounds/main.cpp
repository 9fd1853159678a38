// The sound design's build tool.
//
//   kvsounds cache DATA OUT
//       writes the sound-group cache of the data folder DATA to OUT: every
//       "soundgroup" element of its interface, object and ambient sound
//       definitions ("resources/sounds/gui sounds.xnt", "object sounds.xnt",
//       "atmos sounds.xnt"; a missing file has none) read as a definition
//       (wildcards expanded under the sound cache folder), the first of each
//       name kept, with the rolloff curves of DATA's
//       "resources/sounds/RolloffCurves.xnt"; OUT is replaced whole. It
//       prints one line per group: its name and its number of sounds.
//
//   kvsounds music DATA --intensity I --seconds S --capture OUT.wav
//       plays the music of the data folder DATA (a built one: its Ogg sounds
//       and its "resources/sounds/SoundsGroups.xnt"; for a source folder
//       without them, the build's data folder beside the tool's folder
//       stands in) on the null sound device (whatever sound card there is)
//       as the game's designer plays it, at intensity I (Calm, Low, Mid or
//       High) held from the start, for S seconds of a clock that moves 33 ms
//       a frame, and writes the mix to OUT.wav (44,100 Hz 16-bit stereo,
//       replaced whole). The Ogg sounds are converted first into the wave
//       copies of a cache of the tool's own. It prints the sound engine's
//       debug lines, then the mix's level each second (RMS in dB of full
//       scale; -inf for silence).

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ToolStrings.h"
#include "game/app/settings/KVSettings.h"
#include "game/audio/KVSoundDesigner.h"
#include "platform/Clock.h"
#include "platform/DebugOutput.h"
#include "platform/audio/null/NullAudio.h"
#include "platform/fs/FileSystem.h"
#include "platform/null/ManualClock.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/sound/RV3OggToWav.h"
#include "rv3/files/RV3File.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/files/RV3FileReference.h"
#include "rv3/sound/RV3SoundManager.h"
#include "rv3/win32/RV3Win32FileSystem.h"

namespace {

constexpr const char* kDefinitionFiles[] = {"resources/sounds/gui sounds.xnt", "resources/sounds/object sounds.xnt",
                                            "resources/sounds/atmos sounds.xnt"};

// Every "soundgroup" element below node that defines sounds, in file order.
void AddGroups(RV3App& app, KVSoundDesigner& designer, RV3ConfigNode& node) {
    for (const auto& child : node.Children()) {
        if (child->GetName() == "soundgroup" && child->CountChildren("sound") > 0) {
            const std::string name = KVSoundGroup::ReadName(*child);
            if (designer.FindSoundGroup(name).Get()) continue;
            auto group = std::make_unique<KVSoundGroup>(app.GetSoundManager(), &designer);
            group->Load(child.get());
            designer.AddSoundGroup(std::move(group));
        }
        AddGroups(app, designer, *child);
    }
}

int Cache(const std::string& data, const std::string& out) {
    RV3App app;
    app.GetStrings().company = L"Kestrion";
    app.GetStrings().product = L"Kestrion";
    auto files = std::make_unique<RV3FileManager>(&app.GetStrings());
    files->Mount(std::make_unique<RV3Win32FileSystem>(ToWide(data)), 1);
    files->Mount(std::make_unique<RV3Win32FileSystem>(L""), 2);
    app.AdoptFileManager(std::move(files));
    app.AdoptSoundManager(std::make_unique<RV3SoundManager>());
    KVSettings settings;
    KVSoundDesigner designer(&app, &settings);
    designer.LoadRolloffCurves();
    for (const char* path : kDefinitionFiles) {
        std::unique_ptr<RV3File> file = app.GetFileManager()->Open(RV3FileReference(path), RV3_FILE_READ | RV3_FILE_BINARY);
        if (!file) continue;
        RV3ConfigNode tree(&app, std::string(), 0);
        const int parsed = tree.ParseStream(file.get(), std::string(), 0, path);
        file->Close();
        if (parsed != 1) {
            std::fprintf(stderr, "kvsounds: %s/%s does not parse\n", data.c_str(), path);
            return 1;
        }
        AddGroups(app, designer, tree);
    }
    std::string text = "<soundgroupcache>\n";
    for (std::size_t g = 0; g < designer.GetSoundGroupCount(); ++g) {
        const KVSoundGroup& group = *designer.GetSoundGroup(g);
        group.WriteCache(text);
        std::printf("%s\t%zu\n", group.GetName().c_str(), group.GetSounds().size());
    }
    text += "</soundgroupcache>";
    const std::filesystem::path parent = std::filesystem::path(out).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent);
    std::string reason;
    if (!plat::fs::WriteFileReplacing(plat::fs::Current(), out, text, &reason)) {
        std::fprintf(stderr, "kvsounds: cannot write %s: %s\n", out.c_str(), reason.c_str());
        return 1;
    }
    return 0;
}

// The application of a data folder: its file manager reads DATA first.
void MountData(RV3App& app, const std::string& data, const wchar_t* product) {
    app.GetStrings().company = L"Kestrion";
    app.GetStrings().product = product;
    auto files = std::make_unique<RV3FileManager>(&app.GetStrings());
    files->Mount(std::make_unique<RV3Win32FileSystem>(ToWide(data)), 1);
    files->Mount(std::make_unique<RV3Win32FileSystem>(L""), 2);
    app.AdoptFileManager(std::move(files));
}

int MusicUsage() {
    std::fputs("usage: kvsounds music DATA --intensity Calm|Low|Mid|High --seconds S --capture OUT.wav\n", stderr);
    return 2;
}

int Music(std::string data, const std::vector<std::string>& args) {
    KVMusicIntensity intensity = kMusicOff;
    double seconds = 0.0;
    std::string capture;
    for (std::size_t k = 0; k + 1 < args.size(); k += 2) {
        if (args[k] == "--intensity")
            intensity = ParseMusicIntensity(args[k + 1]);
        else if (args[k] == "--seconds")
            seconds = std::strtod(args[k + 1].c_str(), nullptr);
        else if (args[k] == "--capture")
            capture = args[k + 1];
        else
            return MusicUsage();
    }
    if (args.size() % 2 != 0 || intensity == kMusicOff || !(seconds > 0.0 && seconds <= 3600.0) || capture.empty())
        return MusicUsage();

    const std::filesystem::path groups = std::filesystem::path("resources") / "sounds" / "SoundsGroups.xnt";
    if (!std::filesystem::exists(std::filesystem::path(data) / groups)) {
        std::error_code error;
        const std::filesystem::path built =
            std::filesystem::read_symlink("/proc/self/exe", error).parent_path().parent_path() / "data";
        if (error || !std::filesystem::exists(built / groups)) {
            std::fprintf(stderr, "kvsounds: %s holds no built sounds, nor does the build's data folder\n", data.c_str());
            return 1;
        }
        std::printf("kvsounds: the sounds of %s stand for those %s lacks\n", built.string().c_str(), data.c_str());
        data = built.string();
    }

    plat::ManualClock clock;
    plat::Clock* previous = plat::SetClock(&clock);
    struct ClockBack {
        plat::Clock* clock;
        ~ClockBack() { plat::SetClock(clock); }
    } restore{previous};

    RV3App app;
    MountData(app, data, L"kvsounds");
    app.AdoptSoundManager(std::make_unique<RV3SoundManager>());
    RV3SoundManager* sounds = app.GetSoundManager();
    // The capture mixes on the null device, whatever sound card there is.
    plat::audio::InstallDevice(std::make_unique<plat::audio::NullDevice>());
    if (!sounds->Init(&app)) {
        std::fputs("kvsounds: the sound device does not open\n", stderr);
        return 1;
    }
    auto* device = dynamic_cast<plat::audio::NullDevice*>(sounds->GetDevice());
    if (!device) {
        std::fputs("kvsounds: the null sound device did not open\n", stderr);
        return 1;
    }
    KVSettings settings;
    KVSoundDesigner designer(&app, &settings);
    // The wave copies the game's Ogg step would make, in the tool's own cache.
    const std::filesystem::path sources = std::filesystem::path(data) / "resources" / "sounds";
    const std::filesystem::path copies = std::filesystem::path(designer.GetSoundCacheFolder()) / "resources" / "sounds";
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(sources, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (it->path().extension() != ".ogg") continue;
        std::filesystem::path copy = copies / std::filesystem::relative(it->path(), sources);
        copy.replace_extension(".wav");
        std::filesystem::create_directories(copy.parent_path());
        if (!ConvertOggToWav(it->path().wstring(), copy.wstring(), &app))
            std::fprintf(stderr, "kvsounds: cannot read %s\n", it->path().string().c_str());
    }
    if (designer.Init() != 1) {
        std::fprintf(stderr, "kvsounds: the sound definitions of %s do not load\n", data.c_str());
        return 1;
    }
    KVMusicComposer* composer = designer.GetComposer();
    for (std::size_t s = 0; s < composer->GetSectionCount(); ++s)
        while (composer->GetSection(s)->CacheNextSegment()) {
        }
    // As the game starts it: the loading screen's state sets the loop time
    // that lets section A take over at once (a clock that has run past it, as
    // the program's has by then), then the game's state at the intensity
    // asked for.
    clock.Advance(60000);
    designer.SetState(KVSoundDesigner::kStateLoading);
    designer.SetState(KVSoundDesigner::kStateGame);
    composer->OverrideIntensity(intensity);
    composer->Reevaluate();
    device->ClearMixed();
    constexpr uint32_t kFrameMs = 33;
    for (uint32_t t = 0; t < static_cast<uint32_t>(seconds * 1000.0); t += kFrameMs) {
        clock.Advance(kFrameMs);
        RV3SoundManager::buffersCreatedThisFrame = 0;
        designer.Think(static_cast<float>(kFrameMs));
        sounds->Think(static_cast<float>(kFrameMs));
    }
    device->MixToNow();
    const std::vector<int16_t> mixed = device->Mixed();
    const std::filesystem::path parent = std::filesystem::path(capture).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent);
    if (!device->WriteMixed(capture)) {
        std::fprintf(stderr, "kvsounds: cannot write %s\n", capture.c_str());
        return 1;
    }
    const std::size_t perSecond = 2 * plat::audio::kNullMixRate;
    for (std::size_t start = 0; start < mixed.size(); start += perSecond) {
        const std::size_t end = std::min(mixed.size(), start + perSecond);
        double sum = 0.0;
        for (std::size_t k = start; k < end; ++k) sum += static_cast<double>(mixed[k]) * mixed[k];
        const double rms = std::sqrt(sum / static_cast<double>(end - start)) / 32768.0;
        std::printf("second %zu\t%.1f dB\n", start / perSecond, rms > 0.0 ? 20.0 * std::log10(rms) : -INFINITY);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    return toolsupport::RunReportingErrors("kvsounds", [&] {
        const std::string command = argc > 1 ? argv[1] : "";
        if (command == "cache" && argc == 4) return Cache(argv[2], argv[3]);
        if (command == "music" && argc >= 3) return Music(argv[2], {argv + 3, argv + argc});
        std::fputs("usage: kvsounds cache DATA OUT\n"
                   "       kvsounds music DATA --intensity Calm|Low|Mid|High --seconds S --capture OUT.wav\n",
                   stderr);
        return 2;
    });
}
