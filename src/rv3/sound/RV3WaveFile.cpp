/*
 * Supplies the file opening, chunk walking and format decoding for wave files. ChunkReader keeps
 * its own copy of the file position, which stays right only while all reads and moves go through
 * it. A caller reads a header, then either consumes the body or skips it, and ReadFormatChunk does
 * both for the format chunk.
 */
#include "rv3/sound/RV3WaveFile.h"

#include <algorithm>
#include <cstring>

#include "base/RV3FourCC.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/core/RV3Base.h"
#include "rv3/files/RV3FileSystem.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/files/RV3File.h"
#include "rv3/files/RV3FileManager.h"

namespace rv3sound {

// "a/b.wav" gives "b.wav"; a path ending in a separator gives an empty name.
std::string FileNameOf(const std::string& path) {
    const size_t at = path.find_last_of("/\\:");
    return at == std::string::npos ? path : path.substr(at + 1);
}

namespace {

uint16_t U16At(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t U32At(const uint8_t* p) {
    // Widened before shifting, since a top byte of 0x80 or more would not fit a signed int after a
    // shift by 24.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

std::unique_ptr<RV3File> OpenSoundFile(RV3FileManager& files, const std::string& path) {
    if (std::unique_ptr<RV3File> file = files.Open(RV3FileReference(path), RV3_FILE_READ | RV3_FILE_BINARY)) return file;
    const std::wstring cached = files.GetCommonDataFolder() + L"/cache/" + ToWide(path);
    return files.Open(RV3FileReference(cached), RV3_FILE_READ | RV3_FILE_BINARY);
}

void CloseSoundFile(std::unique_ptr<RV3File>& file) {
    if (file) file->Close();
    // Leaves the pointer null, so closing twice does nothing.
    file.reset();
}

ChunkReader::ChunkReader(RV3File& file)
    : m_file(file),
      m_size(static_cast<uint32_t>(std::max(file.GetSize(), 0))),
      m_position(static_cast<uint32_t>(std::max(file.Tell(), 0))) {}

bool ChunkReader::ReadHeader(ChunkHeader& header) {
    uint8_t bytes[8];
    // The first test keeps the unsigned subtraction from wrapping.
    if (m_position > m_size || m_size - m_position < 8 || Read(8, bytes) != 8) return false;
    header.id = U32At(bytes);
    header.start = m_position;
    // Read has already moved m_position to the body. With 12 bytes left, a stored size of 50
    // becomes 12.
    header.size = std::min(U32At(bytes + 4), m_size - m_position);
    return true;
}

void ChunkReader::Skip(const ChunkHeader& header) {
    // Counted from the header, so a partly read body does not matter. A body at 20 of size 5 leads
    // to 26; the 64-bit sum cannot wrap.
    const uint64_t next = std::min<uint64_t>(uint64_t{header.start} + header.size + (header.size & 1), m_size);
    if (next == m_position) return;
    m_file.Seek(0, static_cast<int32_t>(next));
    m_position = static_cast<uint32_t>(next);
}

uint32_t ChunkReader::Read(uint32_t count, void* destination) {
    const uint32_t read = m_file.ReadRaw(count, destination);
    // Advances by what was really read, to stay in step with the file after a short read.
    m_position += read;
    return read;
}

void MakeExtensible(plat::audio::WaveFormat& format) {
    format.formatTag = plat::audio::WAVE_FORMAT_EXTENSIBLE;
    format.cbSize = 22;
    format.validBitsPerSample = format.bitsPerSample;
    format.channelMask = 0;
    format.subFormat = plat::audio::KSDATAFORMAT_SUBTYPE_PCM;
}

// Needs at least 16 readable bytes, and 40 when size says so. For shorter forms the extension
// fields are left to MakeExtensible.
plat::audio::WaveFormat DecodeFormat(const uint8_t* b, uint32_t size) {
    plat::audio::WaveFormat f;
    f.formatTag = U16At(b);
    f.channels = U16At(b + 2);
    f.samplesPerSec = U32At(b + 4);
    f.avgBytesPerSec = U32At(b + 8);
    f.blockAlign = U16At(b + 12);
    f.bitsPerSample = U16At(b + 14);
    if (size >= 40) {
        f.cbSize = U16At(b + 16);
        f.validBitsPerSample = U16At(b + 18);
        f.channelMask = U32At(b + 20);
        f.subFormat.Data1 = U32At(b + 24);
        f.subFormat.Data2 = U16At(b + 28);
        f.subFormat.Data3 = U16At(b + 30);
        std::memcpy(f.subFormat.Data4, b + 32, 8);
    }
    return f;
}

void ReadFormatChunk(ChunkReader& chunks, const ChunkHeader& header, const std::string& path,
                     plat::audio::WaveFormat& format, const char* source) {
    uint8_t bytes[40] = {};
    const uint32_t size = header.size;
    // Checked before reading, so the body always fits the 40-byte buffer. A 16-byte chunk cut to
    // 10 by the end of the file fails here too.
    const bool known = size == 16 || size == 18 || size == 40;
    const bool read = known && chunks.Read(std::min<uint32_t>(size, 40), bytes) == std::min<uint32_t>(size, 40);
    // A plain format says nothing of its samples but its tag: anything but
    // integer PCM would play as noise.
    if (!read || (size != 40 && U16At(bytes) != plat::audio::WAVE_FORMAT_PCM))
        throw RV3Exception("Unrecognized Wave Format: " + path, source, __LINE__);
    // Reached only after the checks, so format is untouched when this raises.
    format = DecodeFormat(bytes, size);
    if (size != 40) MakeExtensible(format);
    chunks.Skip(header);
}

}  // namespace rv3sound
