#pragma once
// Sound files made by the project for its tests, benchmarks and fuzz seeds.

#include <cstdint>
#include <string>
#include <vector>

namespace soundfix {

// A RIFF WAVE file put together chunk by chunk; odd chunks get their pad byte.
class WaveBytes {
public:
    WaveBytes();
    // Appends a chunk with the id and body; declaredSize overrides the size field.
    WaveBytes& Chunk(const char* id, const std::vector<uint8_t>& body, int64_t declaredSize = -1);
    // The file, with the RIFF size filled in.
    std::vector<uint8_t> Bytes() const;

private:
    std::vector<uint8_t> m_bytes;
};

// A plain format body of size 16 or 18 (or any size, for refusals) or 40 (extensible).
std::vector<uint8_t> FormatBody(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, uint32_t size = 16,
                                uint32_t channelMask = 0);
// 16-bit samples as little-endian bytes.
std::vector<uint8_t> SampleBytes(const std::vector<int16_t>& samples);
// A plain 16-bit PCM wave file of interleaved samples.
std::vector<uint8_t> PcmWave(uint16_t channels, uint32_t rate, const std::vector<int16_t>& samples);
// Interleaved samples of a sine tone at amplitude (0..1) on every channel.
std::vector<int16_t> Tone(uint16_t channels, uint32_t rate, double seconds, double hertz, double amplitude);

// Ogg Vorbis bytes of interleaved samples (one logical stream, serial number
// as given), with the comments in order. Chained files are two encodes joined.
std::vector<uint8_t> EncodeOgg(uint16_t channels, uint32_t rate, const std::vector<int16_t>& samples,
                               const std::vector<std::string>& comments, int serial = 1);

// The Ogg bytes with the granule position of the last page set to frames and
// that page's checksum made again: the stream then declares that many sample
// frames, however few it holds, as a decompression bomb would. A reader takes
// a stream's length from its last page less what its first page of sound
// starts at, so the stream must fill more than one page of sound.
std::vector<uint8_t> DeclareOggLength(std::vector<uint8_t> ogg, int64_t frames);
// The Ogg bytes with the sample rate of the first identification header set
// and that page's checksum made again.
std::vector<uint8_t> DeclareOggRate(std::vector<uint8_t> ogg, uint32_t rate);

// Writes bytes to path; false when it cannot.
bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadBytes(const std::string& path);

}  // namespace soundfix
