#pragma once
// The bit writer the Fast Infoset encoder writes documents with: values of 1
// to 64 bits, most significant bit first, gathered in a block of memory and
// handed to a stream buffer a block at a time (the counterpart of
// FIBitReader).
//
// Layout of the data written:
//   - bits fill each octet from its most significant bit;
//   - a value of n bits is written as its n low bits, the highest first (so
//     whole 16-, 32- and 64-bit values on an octet boundary are big-endian);
//   - a partly written octet is completed with zero bits by PadToByte or
//     Finish.
//
// The stream buffer's refusals are remembered rather than ignored: a saved
// game that did not reach the disk must not be reported as saved.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <streambuf>
#include <string>

class FIBitWriter {
public:
    // The stream buffer is borrowed.
    explicit FIBitWriter(std::streambuf& target);
    // A writer stopped by an error still leaves its whole octets in the target.
    ~FIBitWriter();
    FIBitWriter(const FIBitWriter&) = delete;
    FIBitWriter& operator=(const FIBitWriter&) = delete;

    // Appends one bit; any non-zero value is a set bit.
    void WriteBit(unsigned bit) { WriteBits(bit ? 1u : 0u, 1); }
    // Appends the low n bits of the value (n up to the value's width), bit n - 1 first.
    void WriteBits8(uint8_t value, unsigned n) { WriteBits(value, n); }
    void WriteBits16(uint16_t value, unsigned n) { WriteBits(value, n); }
    void WriteBits32(uint32_t value, unsigned n) { WriteBits(value, n); }
    void WriteBits64(uint64_t value, unsigned n);
    // Appends whole octets; the writer must stand on an octet boundary.
    void WriteOctets(const void* octets, std::size_t count) {
        if (count <= static_cast<std::size_t>(m_end - m_at)) {
            // Values are mostly short: two words that may overlap copy up
            // to sixteen octets without a call.
            const char* from = static_cast<const char*>(octets);
            if (count - 8 <= 8) {
                uint64_t first, last;
                std::memcpy(&first, from, 8);
                std::memcpy(&last, from + count - 8, 8);
                std::memcpy(m_at, &first, 8);
                std::memcpy(m_at + count - 8, &last, 8);
            } else if (count - 4 < 4) {
                uint32_t first, last;
                std::memcpy(&first, from, 4);
                std::memcpy(&last, from + count - 4, 4);
                std::memcpy(m_at, &first, 4);
                std::memcpy(m_at + count - 4, &last, 4);
            } else {
                std::memcpy(m_at, from, count);
            }
            m_at += count;
            return;
        }
        WriteOctetsAcross(octets, count);
    }
    // Appends one whole octet; the writer must stand on an octet boundary.
    void WriteOctet(uint8_t octet) {
        if (m_at == m_end) Drain();
        *m_at++ = static_cast<char>(octet);
    }
    // Completes a partly written octet with zero bits; nothing on a boundary.
    void PadToByte() {
        if (m_bitIndex != 0) WriteBits(0, 8 - m_bitIndex);
    }
    // Next bit position of the current octet, from its most significant bit; 0 on a boundary.
    unsigned GetBitIndex() const { return m_bitIndex; }

    // Pads, hands everything over and flushes the target; false when the
    // target refused any octet, now or before.
    bool Finish();
    // True once the target refused octets.
    bool Failed() const { return m_failed; }

    // A buffer for a value's octets before they are written (its UTF-8
    // form, its table key): kept with the writer so that values cost no
    // allocation each.
    std::string& Scratch() { return m_scratch; }

private:
    static constexpr std::size_t Block = 16384;

    // n <= 32. The whole octets, up to four, are stored as one word: the
    // block keeps room for a word past them.
    void WriteBits(uint32_t value, unsigned n) {
        const uint64_t bits  = (static_cast<uint64_t>(m_pending) << n) | (value & ((uint64_t{1} << n) - 1));
        const unsigned total = m_bitIndex + n;
        const unsigned rest  = total % 8;
        if (total >= 8) {
            if (m_end - m_at < static_cast<std::ptrdiff_t>(sizeof(uint64_t))) Drain();
            const unsigned whole = total / 8;
            const uint64_t word  = __builtin_bswap64((bits >> rest) << (64 - 8 * whole));
            std::memcpy(m_at, &word, sizeof word);
            m_at += whole;
        }
        m_pending  = static_cast<uint32_t>(bits & ((1u << rest) - 1));
        m_bitIndex = rest;
    }
    // WriteOctets of more than the block has room for.
    void WriteOctetsAcross(const void* octets, std::size_t count);
    // Hands the whole octets gathered so far to the target.
    void Drain();

    std::streambuf& m_target;
    char            m_block[Block];
    char*           m_at;
    char*           m_end;
    uint32_t        m_pending  = 0;  // the m_bitIndex bits of the current octet, right-aligned
    unsigned        m_bitIndex = 0;
    bool            m_failed   = false;
    std::string     m_scratch;
};
