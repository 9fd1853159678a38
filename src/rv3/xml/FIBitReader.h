#pragma once
// The bit reader the Fast Infoset decoder reads documents with: values of 1
// to 32 bits, most significant bit first, taken from a block of bytes held in
// memory rather than a byte at a time from a stream buffer.
//
// Layout of the data read:
//   - bits are taken from each byte starting at its most significant bit;
//   - a value of n bits is its n next bits, the first most significant,
//     returned right-aligned (so whole 16- and 32-bit values on a byte
//     boundary are big-endian).
//
// The block is refilled from the stream buffer with whatever its get area
// holds (at most Chunk bytes a time, and at first no more than the get area
// held when reading began; one byte at a time from buffers that keep no get
// area), so an input held in memory is copied in a few large pieces and a
// file in the pieces its buffer reads. GiveBackUnread returns
// the bytes taken ahead of the read position, leaving the stream buffer just
// past the last byte a bit was read or skipped from.
//
// Past the end of the input every byte reads as 0xFF and no error is raised;
// HasReadPastEnd answers true once a consumed bit lay beyond the end (a peek
// alone never sets it), as RV3BitStream reports it.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <streambuf>

class FIBitReader {
public:
    // The most bytes taken from the stream buffer in one refill.
    static constexpr std::size_t Chunk = 64 * 1024;

    // The stream buffer is borrowed and read from its current position.
    explicit FIBitReader(std::streambuf* buffer);
    ~FIBitReader();
    FIBitReader(const FIBitReader&) = delete;
    FIBitReader& operator=(const FIBitReader&) = delete;

    // The next bit, 0 or 1.
    uint8_t ReadBit() { return static_cast<uint8_t>(TakeBits(1)); }
    // The next n bits (n <= 8).
    uint8_t ReadBits8(unsigned n) {
        if (n > 8) RefuseWidth(8);
        return static_cast<uint8_t>(TakeBits(n));
    }
    // The next n bits (n <= 16).
    uint16_t ReadBits16(unsigned n) {
        if (n > 16) RefuseWidth(16);
        return static_cast<uint16_t>(TakeBits(n));
    }
    // The next n bits (n <= 32).
    uint32_t ReadBits32(unsigned n) {
        if (n > 32) RefuseWidth(32);
        return static_cast<uint32_t>(TakeBits(n));
    }
    // The next n bits (n <= 8) as ReadBits8 would return them, left unconsumed.
    uint8_t PeekBits8(unsigned n);
    // Consumes n bits.
    void SkipBits(unsigned n) { n <= 32 ? static_cast<void>(TakeBits(n)) : SkipManyBits(n); }
    // Drops what is left of the current byte.
    void AlignToByte() {
        if (m_bitIndex == 0) return;
        if (m_at >= m_realEnd) m_readPastEnd = true;
        m_bitIndex = 0;
        ++m_at;
    }
    // Next bit of the current byte, counted from its most significant bit; 0 on a boundary.
    unsigned GetBitIndex() const { return m_bitIndex; }
    // True once a consumed bit lay beyond the end of the input.
    bool HasReadPastEnd() const { return m_readPastEnd; }
    // The octets taken from the stream buffer so far; once a bit was read
    // past the end, the length of the whole input.
    std::size_t OctetsTaken() const { return m_taken; }
    // The next count octets into out, as count calls of ReadBits8(8) would give them.
    void ReadOctets(char* out, std::size_t count);
    // The next count octets where they lie in the block, consumed, when the
    // reader is on a byte boundary and the block holds them all; otherwise
    // null and nothing consumed. Valid until the next read.
    const char* TakeOctetsInPlace(std::size_t count) {
        if (m_bitIndex != 0 || m_realEnd - m_at < static_cast<std::ptrdiff_t>(count)) return nullptr;
        const char* octets = reinterpret_cast<const char*>(m_at);
        m_at += count;
        return octets;
    }
    // The count octets from the one the next bit lies in, where they lie in
    // the block, left unconsumed; null when the block does not hold them all.
    // Valid until the next read. For decoders that recognise a whole item.
    const uint8_t* OctetsInPlace(std::size_t count) const {
        return m_realEnd - m_at >= static_cast<std::ptrdiff_t>(count) ? m_at : nullptr;
    }
    // Consumes every bit up to the end of the count-th octet from the one the
    // next bit lies in; only after OctetsInPlace answered for count octets.
    void FinishOctetsInPlace(std::size_t count) {
        m_at += count;
        m_bitIndex = 0;
    }
    // Returns the bytes taken from the stream buffer but not yet read to it.
    // Reading on afterwards is not allowed.
    void GiveBackUnread();

private:
    // Room kept before the block for bytes carried over a refill, and after
    // it for the 0xFF bytes that stand for the input past its end.
    static constexpr std::size_t Carry = 8;
    // The bytes one fast read loads at once.
    static constexpr std::ptrdiff_t Word = 8;
    static constexpr std::size_t Pad   = 16;

    // The next n bits (n <= 32), right-aligned.
    uint64_t TakeBits(unsigned n);
    uint64_t TakeBitsSlowly(unsigned n);
    uint8_t PeekBitsSlowly(unsigned n);
    void SkipManyBits(unsigned n);
    // Makes the byte at m_at readable: keeps the bytes from m_at on and
    // appends more from the stream buffer, or the 0xFF bytes past the end.
    void Refill();
    [[noreturn]] static void RefuseWidth(unsigned width);

    std::streambuf*            m_source;
    std::unique_ptr<uint8_t[]> m_block;      // Carry + m_room + Pad bytes
    std::size_t                m_room;       // bytes one refill may bring: Chunk, or less for a small input
    const uint8_t*             m_at;         // the byte the next bit comes from
    const uint8_t*             m_limit;      // bytes before it can be read without a refill
    const uint8_t*             m_realEnd;    // bytes from here on lie past the end of the input
    std::size_t                m_taken;      // octets taken from the stream buffer
    unsigned                   m_bitIndex;
    bool                       m_exhausted;  // the stream buffer has nothing more
    bool                       m_readPastEnd;
};

inline uint64_t FIBitReader::TakeBits(unsigned n) {
    // Away from the end of the block, any value is cut out of the next eight
    // bytes read as one big-endian word: no refill, end or boundary to test.
    if (m_realEnd - m_at >= Word) {
        uint64_t word;
        std::memcpy(&word, m_at, sizeof word);
        if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
        // Shifted in two steps so that n = 0 gives 0.
        const uint64_t bits = (word << m_bitIndex) >> 1 >> (63 - n);
        const unsigned end  = m_bitIndex + n;
        m_at += end / 8;
        m_bitIndex = end % 8;
        return bits;
    }
    return TakeBitsSlowly(n);
}

inline uint8_t FIBitReader::PeekBits8(unsigned n) {
    if (n <= 8 && m_realEnd - m_at >= Word) {
        const unsigned pair = (static_cast<unsigned>(m_at[0]) << 8) | m_at[1];
        return static_cast<uint8_t>(((pair << m_bitIndex) & 0xFFFFu) >> (16 - n));
    }
    return PeekBitsSlowly(n);
}
