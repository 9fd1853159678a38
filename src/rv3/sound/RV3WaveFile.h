#pragma once
// Reading RIFF WAVE files, shared by the sound manager's wave reader and the
// stream file handler. All numbers little-endian:
//   "RIFF" u32 size "WAVE", then sub-chunks, each: 4-byte id, u32 size, the
//   body, and one pad byte when the size is odd (not counted in the size).
//   "fmt "  16 or 18 bytes: the plain format (tag u16, channels u16,
//           samples per second u32, average bytes per second u32, block
//           align u16, bits per sample u16[, extra size u16]); only integer
//           PCM (tag 1) is accepted in this form;
//           40 bytes: the extensible format (the plain part with tag
//           0xFFFE and extra size 22, valid bits u16, channel mask u32,
//           sub-format GUID), taken as it is.
//   "data"  the samples.
// Other chunks and other RIFF forms are stepped over. A size that reaches
// past the end of the file is cut to the bytes that are there.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio/Audio.h"

class RV3File;
class RV3FileManager;

namespace rv3sound {

// The name a sound is known by: what follows the path's last separator.
std::string FileNameOf(const std::string& path);

struct ChunkHeader {
    uint32_t id = 0;
    uint32_t size = 0;   // as stored
    uint32_t start = 0;  // file offset of the body
};

// Opens path for reading through the file manager, or else the same relative
// path in the folder "cache" of its common data folder; null when neither opens.
std::unique_ptr<RV3File> OpenSoundFile(RV3FileManager& files, const std::string& path);
// Closes and drops a file from OpenSoundFile (null is allowed).
void CloseSoundFile(std::unique_ptr<RV3File>& file);

// Walks a file's chunks from its current position. The file's length is
// asked for once and the position kept here, so a chunk costs the read of
// its header, and a move only where a body is stepped over: a file of a
// million empty chunks is not a million rounds of questions to the disk.
// Every read and move of the file while walking goes through this.
class ChunkReader {
public:
    explicit ChunkReader(RV3File& file);

    // Reads the next chunk header; false when fewer than eight bytes are
    // left. The size is cut to the bytes left after the header.
    bool ReadHeader(ChunkHeader& header);
    // Moves to the byte after the chunk's body and pad byte (or to the end of the file).
    void Skip(const ChunkHeader& header);
    // Reads up to count bytes at the position; the number read.
    uint32_t Read(uint32_t count, void* destination);
    uint32_t Position() const { return m_position; }

private:
    RV3File& m_file;
    uint32_t m_size;
    uint32_t m_position;
};

// Reads a "fmt " chunk's body into format as an extensible format. Raises
// RV3Exception "Unrecognized Wave Format: %s" (source) for a size other than
// 16, 18 or 40, for a plain format whose tag is not PCM, and for a chunk cut
// short by the end of the file.
void ReadFormatChunk(ChunkReader& chunks, const ChunkHeader& header, const std::string& path,
                     plat::audio::WaveFormat& format, const char* source);
// Fills the fields of an extensible format from the first 16 bytes of a plain one.
void MakeExtensible(plat::audio::WaveFormat& format);
// Decodes 40 bytes of an extensible format.
plat::audio::WaveFormat DecodeFormat(const uint8_t* bytes, uint32_t size);

}  // namespace rv3sound
