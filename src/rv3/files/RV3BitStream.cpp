#include "rv3/files/RV3BitStream.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"

// Bits are taken in runs from the current byte rather than one at a time. A
// byte is still taken from the stream buffer exactly when a bit-by-bit reader
// would take it (when its first bit is read or peeked), so the stream
// buffer's position and the past-end report are those of reading bit by bit.

RV3BitStream::RV3BitStream(std::streambuf* buffer, bool bigEndian)
    : m_buffer(buffer),
      m_bitIndex(0),
      m_haveCurrent(false),
      m_haveNext(false),
      m_bigEndian(bigEndian),
      m_readPastEnd(false) {}

RV3BitStream::Byte RV3BitStream::TakeByte() {
    const int c = m_buffer ? m_buffer->sbumpc() : std::char_traits<char>::eof();
    // The end-of-file value's low byte is 0xFF, so bits past the end read as 1.
    return {static_cast<uint8_t>(c), std::char_traits<char>::eq_int_type(c, std::char_traits<char>::eof())};
}

uint64_t RV3BitStream::TakeBitsSlowly(unsigned n) {
    uint64_t value = 0;
    while (n > 0) {
        if (!m_haveCurrent) TakeCurrent();
        if (m_current.pastEnd) m_readPastEnd = true;
        const unsigned available = 8 - m_bitIndex;
        const unsigned run = std::min(available, n);
        value = (value << run) | ((static_cast<unsigned>(m_current.value) >> (available - run)) & ((1u << run) - 1));
        n -= run;
        m_bitIndex += run;
        if (m_bitIndex == 8) NextByte();
    }
    return value;
}

void RV3BitStream::RefuseWidth(unsigned width) {
    RV3_THROW(RV3Exception, "Can not read more than " + std::to_string(width) + " bits", "RV3BitStream");
}

uint16_t RV3BitStream::ReadBits16(unsigned n) {
    if (n > 16) RefuseWidth(16);
    return static_cast<uint16_t>(ReadWide(n, 16));
}

uint64_t RV3BitStream::ReadBits64(unsigned n) {
    if (n > 64) RefuseWidth(64);
    return ReadWide(n, 64);
}

// The bits are gathered into bytes, the first holding the n mod 8 leading
// bits, and each byte is placed where a whole value of the chosen byte order
// would have it. Big-endian thus yields the n bits right-aligned, first bit
// most significant; a whole value on a byte boundary is its bytes in order.
uint64_t RV3BitStream::ReadWide(unsigned n, unsigned width) {
    if (m_bigEndian) return TakeBits(n);
    uint64_t value = 0;
    unsigned remaining = n;
    for (unsigned k = 0; remaining > 0; ++k) {
        const unsigned groupBits = (k == 0 && n % 8 != 0) ? n % 8 : 8;
        const uint64_t group = TakeBits(groupBits);
        remaining -= groupBits;
        const unsigned index = (width - n) / 8 + k;
        value |= group << (8 * index);
    }
    return value;
}

uint8_t RV3BitStream::PeekBitsSlowly(unsigned n) {
    if (n > 8) RefuseWidth(8);
    if (n == 0) return 0;
    if (!m_haveCurrent) TakeCurrent();
    const unsigned available = 8 - m_bitIndex;
    const unsigned fromCurrent = static_cast<unsigned>(m_current.value) & ((1u << available) - 1);
    if (n <= available) return static_cast<uint8_t>(fromCurrent >> (available - n));
    if (!m_haveNext) {
        m_next = TakeByte();
        m_haveNext = true;
    }
    const unsigned fromNext = n - available;
    return static_cast<uint8_t>((fromCurrent << fromNext) | (static_cast<unsigned>(m_next.value) >> (8 - fromNext)));
}

void RV3BitStream::SkipManyBits(unsigned n) {
    while (n > 0) {
        const unsigned run = std::min(n, 64u);
        TakeBits(run);
        n -= run;
    }
}

void RV3BitStream::AlignToByte() {
    if (m_bitIndex == 0) return;
    if (m_current.pastEnd) m_readPastEnd = true;
    NextByte();
}

void RV3BitStream::ReadOctets(char* out, std::size_t count) {
    // Bytes a peek already took, and bytes straddling a boundary, go bit-wise.
    while (count > 0 && (m_haveCurrent || !m_buffer)) {
        *out++ = static_cast<char>(TakeBits(8));
        --count;
    }
    if (count == 0) return;
    const std::streamsize got = std::max<std::streamsize>(m_buffer->sgetn(out, static_cast<std::streamsize>(count)), 0);
    const std::size_t read = static_cast<std::size_t>(got);
    if (read < count) {
        std::memset(out + read, 0xFF, count - read);
        m_readPastEnd = true;
    }
}
