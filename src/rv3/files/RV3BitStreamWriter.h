#pragma once
// Writes values of 1 to 64 bits into a stream buffer, most significant bit
// first: the counterpart of RV3BitStream, with the same layout.
//
// A value written with its full width on a byte boundary goes out as whole
// bytes in the byte order chosen at construction; any other value goes out bit
// by bit, most significant first, whatever the byte order. Bits of a byte not
// yet written are 0. Failures of the stream buffer itself are not reported.

#include <cstdint>
#include <streambuf>

class RV3BitStreamWriter {
public:
    // The stream buffer is borrowed; bigEndian fixes how whole values are laid out.
    RV3BitStreamWriter(std::streambuf* buffer, bool bigEndian);

    // Appends one bit; any non-zero value is a set bit.
    void WriteBit(unsigned bit);
    // Appends the low n bits of the value, bit n - 1 first.
    void WriteBits8(uint8_t value, unsigned n);
    void WriteBits16(uint16_t value, unsigned n);
    void WriteBits32(uint32_t value, unsigned n);
    void WriteBits64(uint64_t value, unsigned n);
    // Puts out one whole byte, first completing a partly written one with 0 bits.
    void WriteByte(uint8_t value);
    // Puts out a partly written byte but keeps its place inside it, so that
    // byte goes out again when it is completed or flushed once more.
    void Flush();
    // Puts out the current byte as it is, even an empty one, and starts a new one.
    void PadToByte();
    // Next bit position of the current byte, from its most significant bit; 0 on a boundary.
    unsigned GetBitIndex() const { return m_bitIndex; }

private:
    void PutByte(uint8_t value);
    void WriteWide(uint64_t value, unsigned n, unsigned width);

    std::streambuf* m_buffer;
    uint8_t m_currentByte;
    unsigned m_bitIndex;
    bool m_bigEndian;
};
