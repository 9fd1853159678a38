#include "platform/audio/WavFileWriter.h"

#include <cstdio>
#include <vector>

#include "platform/fs/FileSystem.h"

namespace plat::audio {

namespace {

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void PutU16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void PutTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

}  // namespace

bool WriteWavFile(const std::string& path, const int16_t* samples, size_t frames, uint32_t channels, uint32_t rate) {
    const uint64_t dataBytes = uint64_t{frames} * channels * 2;
    if (channels == 0 || dataBytes > 0xFFFFFFFFull - 36) return false;
    std::vector<uint8_t> bytes;
    bytes.reserve(44 + dataBytes);
    PutTag(bytes, "RIFF");
    PutU32(bytes, static_cast<uint32_t>(36 + dataBytes));
    PutTag(bytes, "WAVE");
    PutTag(bytes, "fmt ");
    PutU32(bytes, 16);
    PutU16(bytes, 1);
    PutU16(bytes, static_cast<uint16_t>(channels));
    PutU32(bytes, rate);
    PutU32(bytes, rate * channels * 2);
    PutU16(bytes, static_cast<uint16_t>(channels * 2));
    PutU16(bytes, 16);
    PutTag(bytes, "data");
    PutU32(bytes, static_cast<uint32_t>(dataBytes));
    for (size_t i = 0; i < frames * channels; ++i) PutU16(bytes, static_cast<uint16_t>(samples[i]));

    fs::FileSystem& files = fs::Current();
    const std::string temporary = path + ".tmp";
    std::FILE* file = files.Open(temporary, "wb");
    if (!file) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed || !files.Move(temporary, path)) {
        files.RemoveFile(temporary);
        return false;
    }
    return true;
}

}  // namespace plat::audio
