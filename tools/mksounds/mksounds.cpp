// Makes sound files for tests, benchmarks and fuzz seeds: a sine tone as a
// 16-bit wave file, or encoded as Ogg Vorbis with the comments given.
//
//   mksounds wav OUT.wav CHANNELS RATE SECONDS [--pitch HZ | --noise]
//   mksounds ogg OUT.ogg CHANNELS RATE SECONDS [--pitch HZ | --noise] [--declare-frames N] [--declare-rate R]
//                [COMMENT...]
//
// The tone is 440 Hz unless --pitch gives another; --noise makes a burst of
// white noise instead (the same bytes on every run), which fades out over its
// last quarter so that it ends without a click.
// --declare-frames makes the Ogg stream declare N sample frames however few
// it holds (a decompression bomb's header; the tone must fill more than one
// page of the stream, as two seconds of stereo sound do), --declare-rate
// writes another sample rate into its header; wave files take 1 to 8
// channels, Ogg files up to 255. OUT's folder is made when it is missing, so
// that a set of sounds can have a folder of its own.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "SoundFixtures.h"
#include "platform/fs/FileSystem.h"

int main(int argc, char** argv) {
    if (argc < 6) {
        std::fputs("usage: mksounds wav|ogg OUT CHANNELS RATE SECONDS [--pitch HZ | --noise] [--declare-frames N] "
                   "[--declare-rate R] [COMMENT...]\n",
                   stderr);
        return 2;
    }
    const std::string kind = argv[1];
    const long channels = std::atol(argv[3]);
    const auto rate = static_cast<uint32_t>(std::atol(argv[4]));
    const double seconds = std::atof(argv[5]);
    if (channels < 1 || channels > (kind == "ogg" ? 255 : 8) || rate == 0 || seconds < 0) {
        std::fputs("mksounds: channels 1-8 (Ogg: 1-255), a rate and a length are needed\n", stderr);
        return 2;
    }
    long long declaredFrames = -1;
    long declaredRate = -1;
    double pitch = 440.0;
    bool noise = false;
    std::vector<std::string> comments;
    for (int i = 6; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--declare-frames" && i + 1 < argc)
            declaredFrames = std::atoll(argv[++i]);
        else if (word == "--declare-rate" && i + 1 < argc)
            declaredRate = std::atol(argv[++i]);
        else if (word == "--pitch" && i + 1 < argc)
            pitch = std::atof(argv[++i]);
        else if (word == "--noise")
            noise = true;
        else
            comments.push_back(word);
    }
    const auto shape = static_cast<uint16_t>(channels);
    std::vector<int16_t> samples = soundfix::Tone(shape, rate, seconds, pitch, 0.5);
    if (noise) {
        uint32_t state = 12345;
        const std::size_t frames = samples.size() / shape;
        for (std::size_t f = 0; f < frames; ++f) {
            const double left = static_cast<double>(frames - f) / static_cast<double>(frames);
            const double fade = left < 0.25 ? left / 0.25 : 1.0;
            for (uint16_t c = 0; c < shape; ++c) {
                state = state * 1664525u + 1013904223u;
                const double v = (static_cast<double>(state >> 16) / 32768.0 - 1.0) * 0.4 * fade;
                samples[f * shape + c] = static_cast<int16_t>(v * 32767.0);
            }
        }
    }
    std::vector<uint8_t> bytes;
    if (kind == "wav") {
        bytes = soundfix::PcmWave(shape, rate, samples);
    } else if (kind == "ogg") {
        bytes = soundfix::EncodeOgg(shape, rate, samples, comments);
        if (declaredFrames >= 0) bytes = soundfix::DeclareOggLength(std::move(bytes), declaredFrames);
        if (declaredRate > 0) bytes = soundfix::DeclareOggRate(std::move(bytes), static_cast<uint32_t>(declaredRate));
    } else {
        std::fputs("mksounds: the kind is wav or ogg\n", stderr);
        return 2;
    }
    const std::string out = argv[2];
    const std::string::size_type slash = out.find_last_of('/');
    if (slash != std::string::npos && slash > 0) plat::fs::Current().MakeFolder(out.substr(0, slash));
    if (bytes.empty() || !soundfix::WriteBytes(out, bytes)) {
        std::fprintf(stderr, "mksounds: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
