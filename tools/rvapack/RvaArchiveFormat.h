#pragma once
// Layout of the game's ".rva" archives, shared by the writer and the lister.
//
// All integers are unsigned 32-bit little-endian; offsets count from the start
// of the file.
//
//   offset  size  field
//   0       4     magic: the bytes 30 41 56 52 ("RVA0" read as a little-endian
//                 value, first character in the most significant byte)
//   4       3     three single bytes the game does not interpret (written 0)
//   7       4     a value the game does not interpret (written 0)
//   11      4     entry count n
//   15      ...   n directory entries, back to back (so they are unaligned):
//                   4  name length L
//                   L  name bytes, no terminator (the game cuts at a NUL)
//                   4  offset of the entry's bytes
//                   4  size of the entry's bytes
//   ...     ...   the entries' bytes; this writer stores them in directory
//                 order right after the directory, the game accepts any place.
//
// The game reads sizes through a signed 32-bit file size, so no archive this
// tool writes or accepts is larger than 2^31 - 1 bytes.

#include <array>
#include <cstdint>

namespace rva {

inline constexpr std::array<unsigned char, 4> kMagic = {0x30, 0x41, 0x56, 0x52};
inline constexpr uint32_t kHeaderSize = 15;
inline constexpr uint32_t kCountOffset = 11;
// Length, offset and size around each name.
inline constexpr uint32_t kEntryFixedSize = 12;
inline constexpr uint64_t kMaxArchiveSize = 0x7FFFFFFF;

}  // namespace rva
