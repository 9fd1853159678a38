#pragma once
// Reads values of 1 to 64 bits from a stream buffer, most significant bit
// first, with a small look-ahead so callers can peek before they consume.
//
// Layout of the data read:
//   - bits are taken from each byte starting at its most significant bit;
//   - a value of n bits is read bit after bit, its first bit most significant,
//     and returned right-aligned;
//   - a whole 16-, 32- or 64-bit value met on a byte boundary (with nothing
//     peeked) is 2, 4 or 8 bytes in the byte order chosen at construction:
//     big-endian puts the most significant byte first, little-endian the least.
//
// A byte is taken from the stream buffer only when its first bit is needed, so
// while GetBitIndex() is 0 and nothing is peeked, the reader holds no partly
// used byte and other code may read the stream buffer directly.
//
// Past the end of the stream buffer every byte reads as 0xFF and no error is
// raised; callers that must tell a truncated input from a complete one ask
// HasReadPastEnd() after reading.

#include <cstddef>
#include <cstdint>
#include <streambuf>

class RV3BitStream {
public:
    // The stream buffer is borrowed; bigEndian fixes how whole values assemble.
    RV3BitStream(std::streambuf* buffer, bool bigEndian);

    // The next bit, 0 or 1.
    uint8_t ReadBit() { return static_cast<uint8_t>(TakeBits(1)); }
    // The next n bits (n <= 8), first bit most significant.
    uint8_t ReadBits8(unsigned n) {
        if (n > 8) RefuseWidth(8);
        return static_cast<uint8_t>(TakeBits(n));
    }
    // The next n bits (n <= 16).
    uint16_t ReadBits16(unsigned n);
    // The next n bits (n <= 32).
    uint32_t ReadBits32(unsigned n) {
        if (n > 32) RefuseWidth(32);
        return static_cast<uint32_t>(m_bigEndian ? TakeBits(n) : ReadWide(n, 32));
    }
    // The next n bits (n <= 64).
    uint64_t ReadBits64(unsigned n);
    // The next n bits (n <= 8) as ReadBits8 would return them, left unconsumed.
    uint8_t PeekBits8(unsigned n);
    // Consumes n bits.
    void SkipBits(unsigned n) { n <= 64 ? static_cast<void>(TakeBits(n)) : SkipManyBits(n); }
    // Drops what is left of the current byte.
    void AlignToByte();
    // Next bit of the current byte, counted from its most significant bit; 0 on a boundary.
    unsigned GetBitIndex() const { return m_bitIndex; }
    // True once a consumed bit lay beyond the end of the stream buffer.
    bool HasReadPastEnd() const { return m_readPastEnd; }

    // The next count octets into out, as count calls of ReadBits8(8) would
    // give them; on a byte boundary with nothing peeked they are copied from
    // the stream buffer in one go.
    void ReadOctets(char* out, std::size_t count);

private:
    // Peeked bits are never copied: they are the rest of the current byte
    // and, when a peek reached past it, the whole next byte. So the current
    // byte may have been taken while the bit index is still 0.
    struct Byte {
        uint8_t value = 0;
        bool    pastEnd = false;  // taken from beyond the end of the stream buffer
    };

    Byte TakeByte();
    // Takes the byte at the read position from the stream buffer.
    void TakeCurrent();
    // The next n bits (n <= 64), first bit most significant, right-aligned.
    uint64_t TakeBits(unsigned n);
    uint64_t TakeBitsSlowly(unsigned n);
    uint8_t PeekBitsSlowly(unsigned n);
    void SkipManyBits(unsigned n);
    [[noreturn]] static void RefuseWidth(unsigned width);
    // Moves on to the byte after the current one.
    void NextByte();
    uint64_t ReadWide(unsigned n, unsigned width);

    std::streambuf* m_buffer;
    Byte m_current;
    Byte m_next;
    unsigned m_bitIndex;
    bool m_haveCurrent;  // m_current holds the byte at the read position
    bool m_haveNext;     // a peek took the byte after it too
    bool m_bigEndian;
    bool m_readPastEnd;
};

inline void RV3BitStream::TakeCurrent() {
    const int c = m_buffer ? m_buffer->sbumpc() : std::char_traits<char>::eof();
    // The end-of-file value's low byte is 0xFF, so bits past the end read as 1.
    m_current = {static_cast<uint8_t>(c), std::char_traits<char>::eq_int_type(c, std::char_traits<char>::eof())};
    m_haveCurrent = true;
}

inline uint64_t RV3BitStream::TakeBits(unsigned n) {
    // Most reads stay inside one byte: a byte already taken, or the next one
    // when the read starts on a boundary.
    if (n - 1 >= 8u - m_bitIndex) return TakeBitsSlowly(n);
    if (!m_haveCurrent) TakeCurrent();
    if (m_current.pastEnd) m_readPastEnd = true;
    const unsigned available = 8 - m_bitIndex;
    const uint64_t bits = (static_cast<unsigned>(m_current.value) >> (available - n)) & ((1u << n) - 1);
    m_bitIndex += n;
    if (m_bitIndex == 8) NextByte();
    return bits;
}

inline void RV3BitStream::NextByte() {
    m_bitIndex = 0;
    m_haveCurrent = m_haveNext;
    if (m_haveNext) m_current = m_next;
    m_haveNext = false;
}

inline uint8_t RV3BitStream::PeekBits8(unsigned n) {
    if (n - 1 >= 8u - m_bitIndex) return PeekBitsSlowly(n);
    if (!m_haveCurrent) TakeCurrent();
    const unsigned available = 8 - m_bitIndex;
    return static_cast<uint8_t>((static_cast<unsigned>(m_current.value) >> (available - n)) & ((1u << n) - 1));
}
