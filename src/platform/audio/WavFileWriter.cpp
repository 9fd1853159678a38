/*
 * Builds the whole WAV file in memory, header first and samples after, then writes it in one call,
 * so memory use grows with the length of the sound.
 */
#include "platform/audio/WavFileWriter.h"

#include <vector>

#include "base/RV3LittleEndian.h"
#include "platform/fs/FileSystem.h"

namespace plat::audio {

void AppendPcmFormatChunk(std::vector<uint8_t>& out, uint32_t channels, uint32_t rate) {
    AppendOctets(out, "fmt ");
    AppendU32LE(out, 16);
    AppendU16LE(out, 1);
    AppendU16LE(out, static_cast<uint16_t>(channels));
    AppendU32LE(out, rate);
    AppendU32LE(out, rate * channels * 2);
    AppendU16LE(out, static_cast<uint16_t>(channels * 2));
    AppendU16LE(out, 16);
}

bool WriteWavFile(const std::string& path, const int16_t* samples, size_t frames, uint32_t channels, uint32_t rate) {
    const uint64_t dataBytes = uint64_t{frames} * channels * 2;
    // The RIFF size field is 32 bits and counts 36 header bytes besides the data; a larger total
    // would wrap.
    if (channels == 0 || dataBytes > 0xFFFFFFFFull - 36) return false;
    std::vector<uint8_t> bytes;
    bytes.reserve(44 + dataBytes);
    AppendOctets(bytes, "RIFF");
    AppendU32LE(bytes, static_cast<uint32_t>(36 + dataBytes));
    AppendOctets(bytes, "WAVE");
    AppendPcmFormatChunk(bytes, channels, rate);
    AppendOctets(bytes, "data");
    AppendU32LE(bytes, static_cast<uint32_t>(dataBytes));
    // Samples are interleaved, so frames * channels counts single values, each appended as its
    // unsigned bit pattern.
    for (size_t i = 0; i < frames * channels; ++i) AppendU16LE(bytes, static_cast<uint16_t>(samples[i]));

    return fs::WriteFileReplacing(fs::Current(), path, std::string(bytes.begin(), bytes.end()));
}

}  // namespace plat::audio
