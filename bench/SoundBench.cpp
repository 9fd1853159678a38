// The sound engine's two hot loops against what they cannot beat: the game's
// wave copy of an Ogg file against a bare vorbisfile decode of the same file
// into memory, and the queued-sound mixer filling half-second chunks from
// eight overlapping voices against memcpy of the same input bytes; and the
// start's conversion step over 200 one-second files against the same
// conversions called one by one. Inputs are made at start-up in a temporary
// folder.

#include <benchmark/benchmark.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "SoundFixtures.h"
#include "game/session/OggConvertLoadItem.h"
#include "platform/fs/FileSystem.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/files/RV3AppStrings.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/sound/RV3OggToWav.h"
#include "rv3/sound/RV3Sound.h"
#include "BenchSoundHost.h"
#include "rv3/sound/RV3SoundManager.h"
#include "rv3/sound/RV3SoundStreamQueuedMemHandler.h"
#include "rv3/win32/RV3Win32FileSystem.h"

namespace {

constexpr uint32_t kRate = 44100;
constexpr uint32_t kChunkBytes = 88200;  // half a second of 16-bit stereo
constexpr int kVoices = 8;


// The files every benchmark reads, made once.
struct Inputs {
    std::string folder;
    std::string ogg;
    std::string voices[kVoices];

    Inputs() {
        char pattern[] = "/tmp/kestrion-bench-sound-XXXXXX";
        folder = mkdtemp(pattern);
        ogg = folder + "/minute.ogg";
        soundfix::WriteBytes(ogg, soundfix::EncodeOgg(2, kRate, soundfix::Tone(2, kRate, 60.0, 440.0, 0.5), {"TITLE=bench"}));
        for (int v = 0; v < kVoices; ++v) {
            voices[v] = folder + "/voice" + std::to_string(v) + ".wav";
            soundfix::WriteBytes(voices[v], soundfix::PcmWave(2, kRate, soundfix::Tone(2, kRate, 2.0, 220.0 * (v + 1), 0.1)));
        }
    }
    ~Inputs() { std::filesystem::remove_all(folder); }
};

Inputs& TheInputs() {
    static Inputs inputs;
    return inputs;
}

void BM_ConvertOggToWav(benchmark::State& state) {
    const Inputs& in = TheInputs();
    const std::wstring ogg = ToWide(in.ogg), wav = ToWide(in.folder + "/minute.wav");
    for (auto _ : state)
        if (!ConvertOggToWav(ogg, wav, nullptr)) state.SkipWithError("conversion failed");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 60 * kRate * 4);
}
BENCHMARK(BM_ConvertOggToWav)->Unit(benchmark::kMillisecond);

// As on a first start: no old copy to replace. Removing the last one is left
// out of the time, because freeing ten megabytes of disk is the file
// system's cost (a synchronous discard on a volume mounted with it).
void BM_ConvertOggToWavNewCopy(benchmark::State& state) {
    const Inputs& in = TheInputs();
    const std::string wav = in.folder + "/first.wav";
    const std::wstring ogg = ToWide(in.ogg), wideWav = ToWide(wav);
    for (auto _ : state) {
        state.PauseTiming();
        std::remove(wav.c_str());
        state.ResumeTiming();
        if (!ConvertOggToWav(ogg, wideWav, nullptr)) state.SkipWithError("conversion failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 60 * kRate * 4);
}
BENCHMARK(BM_ConvertOggToWavNewCopy)->Unit(benchmark::kMillisecond);

void BM_PlainOvRead(benchmark::State& state) {
    const Inputs& in = TheInputs();
    std::vector<char> pcm;
    for (auto _ : state) {
        OggVorbis_File file;
        if (ov_fopen(in.ogg.c_str(), &file) != 0) {
            state.SkipWithError("cannot open");
            break;
        }
        pcm.resize(static_cast<size_t>(ov_pcm_total(&file, -1)) * 4);
        size_t at = 0;
        int section = 0;
        while (at < pcm.size()) {
            const auto got = ov_read(&file, pcm.data() + at, static_cast<int>(std::min<size_t>(4096, pcm.size() - at)),
                                     0, 2, 1, &section);
            if (got <= 0) break;
            at += static_cast<size_t>(got);
        }
        ov_clear(&file);
        benchmark::DoNotOptimize(pcm.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 60 * kRate * 4);
}
BENCHMARK(BM_PlainOvRead)->Unit(benchmark::kMillisecond);

// What the file system alone costs the copy: the same ten megabytes written in
// large blocks to a temporary file that the platform's durable rename puts in
// place of the last one (the copy's own path to the disk), without decoding.
void BM_PlainWriteCopy(benchmark::State& state) {
    const Inputs& in = TheInputs();
    const std::string part = in.folder + "/plain.wav.part", wav = in.folder + "/plain.wav";
    const std::vector<char> block(1 << 18, 1);
    const size_t total = size_t{60} * kRate * 4;
    for (auto _ : state) {
        std::FILE* file = std::fopen(part.c_str(), "wb");
        if (!file) {
            state.SkipWithError("cannot create");
            break;
        }
        for (size_t at = 0; at < total; at += block.size())
            std::fwrite(block.data(), 1, std::min(block.size(), total - at), file);
        std::fclose(file);
        if (!plat::fs::Current().Move(part, wav)) state.SkipWithError("cannot rename");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(total));
}
BENCHMARK(BM_PlainWriteCopy)->Unit(benchmark::kMillisecond);

plat::audio::WaveFormat StereoFormat() {
    plat::audio::WaveFormat f;
    f.formatTag = plat::audio::WAVE_FORMAT_PCM;
    f.channels = 2;
    f.samplesPerSec = kRate;
    f.bitsPerSample = 16;
    f.blockAlign = 4;
    f.avgBytesPerSec = kRate * 4;
    return f;
}

// Seconds of sound made per second of work.
void ReportRealTime(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kChunkBytes);
    state.counters["xRealTime"] = benchmark::Counter(static_cast<double>(state.iterations()) * kChunkBytes /
                                                         StereoFormat().avgBytesPerSec,
                                                     benchmark::Counter::kIsRate);
}

void BM_QueuedMixEightVoices(benchmark::State& state) {
    const Inputs& in = TheInputs();
    setenv("KESTRION_BACKEND", "null", 1);
    benchsupport::BenchSoundHost host;
    RV3SoundManager manager;
    if (!manager.Init(&host)) {
        state.SkipWithError("no sound device");
        return;
    }
    RV3Sound* sounds[kVoices];
    for (int v = 0; v < kVoices; ++v) {
        sounds[v] = manager.GetSound(in.voices[v], true, false);
        sounds[v]->Cache();
    }
    RV3SoundStreamQueuedMemHandler queue(StereoFormat(), kChunkBytes);
    std::vector<int16_t> chunk(kChunkBytes / 2);
    uint64_t chunkStart = 1000;
    for (auto _ : state) {
        // Two-second voices: every four chunks the eight of them start again together.
        if (queue.QueuedCount() == 0)
            for (RV3Sound* sound : sounds) queue.Enqueue(chunkStart, sound);
        queue.MixChunk(chunk.data(), kChunkBytes, chunkStart);
        chunkStart += 500;
        benchmark::DoNotOptimize(chunk.data());
    }
    ReportRealTime(state);
}
BENCHMARK(BM_QueuedMixEightVoices);

void BM_MemcpyEightVoices(benchmark::State& state) {
    std::vector<std::vector<int16_t>> voices(kVoices, soundfix::Tone(2, kRate, 0.5, 440.0, 0.1));
    std::vector<int16_t> chunk(kChunkBytes / 2);
    for (auto _ : state) {
        for (const auto& voice : voices) std::memcpy(chunk.data(), voice.data(), kChunkBytes);
        benchmark::DoNotOptimize(chunk.data());
        benchmark::ClobberMemory();
    }
    ReportRealTime(state);
}
BENCHMARK(BM_MemcpyEightVoices);

// 200 one-second stereo files, the shipped list naming them, and a cache
// folder emptied before each run.
struct ConvertInputs {
    static constexpr int kFiles = 200;
    std::string program, shared;
    std::vector<std::string> names;

    ConvertInputs() {
        const std::string root = TheInputs().folder + "/convert";
        program = root + "/program";
        shared = root + "/shared";
        std::filesystem::create_directories(program + "/sounds");
        const std::vector<uint8_t> bytes =
            soundfix::EncodeOgg(2, kRate, soundfix::Tone(2, kRate, 1.0, 440.0, 0.5), {"TITLE=bench"});
        std::string list;
        for (int i = 0; i < kFiles; ++i) {
            names.push_back("sounds/s" + std::to_string(1000 + i) + ".ogg");
            soundfix::WriteBytes(program + "/" + names.back(), bytes);
            list += "1\t" + names.back() + "\n";
        }
        soundfix::WriteBytes(program + "/cacheindex.txt", std::vector<uint8_t>(list.begin(), list.end()));
    }
    void EmptyCache() const { std::filesystem::remove_all(shared); }
};

ConvertInputs& TheConvertInputs() {
    static ConvertInputs inputs;
    return inputs;
}

void BM_OggConvertStep200Files(benchmark::State& state) {
    ConvertInputs& in = TheConvertInputs();
    for (auto _ : state) {
        state.PauseTiming();
        in.EmptyCache();
        state.ResumeTiming();
        OggConvertLoadItem step(nullptr, "*.ogg", ToWide(in.shared), ToWide(in.program));
        step.Init();
        float progress = 0.0f;
        while (!step.IsDone()) step.Step(&progress);
        benchmark::DoNotOptimize(step.GetConvertedCount());
    }
}
BENCHMARK(BM_OggConvertStep200Files)->Unit(benchmark::kMillisecond);

// The same 200 conversions into the same places, called directly.
void BM_ConvertOggToWav200Files(benchmark::State& state) {
    ConvertInputs& in = TheConvertInputs();
    for (auto _ : state) {
        state.PauseTiming();
        in.EmptyCache();
        std::filesystem::create_directories(in.shared + "/cache/sounds");
        state.ResumeTiming();
        for (const std::string& name : in.names) {
            const std::string wav = in.shared + "/cache/" + name.substr(0, name.size() - 4) + ".wav";
            benchmark::DoNotOptimize(ConvertOggToWav(ToWide(in.program + "/" + name), ToWide(wav), nullptr));
        }
    }
}
BENCHMARK(BM_ConvertOggToWav200Files)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
