#pragma once
// Writes 16-bit PCM samples as a plain WAV file:
//   "RIFF" u32(36 + data bytes) "WAVE"
//   "fmt " u32(16) u16(1) u16(channels) u32(rate) u32(rate x channels x 2)
//          u16(channels x 2) u16(16)
//   "data" u32(data bytes) samples, little-endian, channels interleaved.
// The file is written under a temporary name and renamed over path.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plat::audio {

// Appends the "fmt " chunk laid out above for 16-bit PCM of that many
// channels at that rate.
void AppendPcmFormatChunk(std::vector<uint8_t>& out, uint32_t channels, uint32_t rate);

// False when the file cannot be written (no file is left behind then).
bool WriteWavFile(const std::string& path, const int16_t* samples, size_t frames, uint32_t channels, uint32_t rate);

}  // namespace plat::audio
