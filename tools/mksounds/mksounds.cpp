// Makes sound files for tests, benchmarks and fuzz seeds: a sine tone as a
// 16-bit wave file, or encoded as Ogg Vorbis with the comments given.
//
//   mksounds wav OUT.wav CHANNELS RATE SECONDS
//   mksounds ogg OUT.ogg CHANNELS RATE SECONDS [COMMENT...]

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "SoundFixtures.h"

int main(int argc, char** argv) {
    if (argc < 6) {
        std::fputs("usage: mksounds wav|ogg OUT CHANNELS RATE SECONDS [COMMENT...]\n", stderr);
        return 2;
    }
    const std::string kind = argv[1];
    const auto channels = static_cast<uint16_t>(std::atoi(argv[3]));
    const auto rate = static_cast<uint32_t>(std::atol(argv[4]));
    const double seconds = std::atof(argv[5]);
    if (channels < 1 || channels > 8 || rate == 0 || seconds < 0) {
        std::fputs("mksounds: channels 1-8, a rate and a length are needed\n", stderr);
        return 2;
    }
    const std::vector<int16_t> samples = soundfix::Tone(channels, rate, seconds, 440.0, 0.5);
    std::vector<uint8_t> bytes;
    if (kind == "wav") {
        bytes = soundfix::PcmWave(channels, rate, samples);
    } else if (kind == "ogg") {
        const std::vector<std::string> comments(argv + 6, argv + argc);
        bytes = soundfix::EncodeOgg(channels, rate, samples, comments);
    } else {
        std::fputs("mksounds: the kind is wav or ogg\n", stderr);
        return 2;
    }
    if (bytes.empty() || !soundfix::WriteBytes(argv[2], bytes)) {
        std::fprintf(stderr, "mksounds: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
