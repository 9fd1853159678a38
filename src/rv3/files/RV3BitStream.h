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

#include <cstdint>
#include <streambuf>

#include <boost/circular_buffer.hpp>

class RV3BitStream {
public:
    // The stream buffer is borrowed; bigEndian fixes how whole values assemble.
    RV3BitStream(std::streambuf* buffer, bool bigEndian);

    // The next bit, 0 or 1.
    uint8_t ReadBit();
    // The next n bits (n <= 8), first bit most significant.
    uint8_t ReadBits8(unsigned n);
    // The next n bits (n <= 16).
    uint16_t ReadBits16(unsigned n);
    // The next n bits (n <= 32).
    uint32_t ReadBits32(unsigned n);
    // The next n bits (n <= 64).
    uint64_t ReadBits64(unsigned n);
    // The next n bits (n <= 8) as ReadBits8 would return them, left unconsumed.
    uint8_t PeekBits8(unsigned n);
    // Consumes n bits.
    void SkipBits(unsigned n);
    // Drops what is left of the current byte.
    void AlignToByte();
    // Next bit of the current byte, counted from its most significant bit; 0 on a boundary.
    unsigned GetBitIndex() const { return m_bitIndex; }
    // True once a consumed bit lay beyond the end of the stream buffer.
    bool HasReadPastEnd() const { return m_readPastEnd; }

private:
    // One look-ahead element: the bit in the low bit, PastEndMark when the bit
    // came from beyond the end of the stream buffer.
    static constexpr char PastEndMark = 2;

    void TakeByte();
    uint8_t TakeBitFromStream(unsigned& bitIndex);
    void AdvanceBitIndex();
    uint64_t ReadWide(unsigned n, unsigned width);
    uint64_t ReadWholeBytes(unsigned byteCount);

    std::streambuf* m_buffer;
    uint8_t m_currentByte;
    unsigned m_bitIndex;
    boost::circular_buffer<char> m_lookAhead;
    bool m_bigEndian;
    bool m_currentPastEnd;   // the current byte came from beyond the end
    bool m_readPastEnd;
};
