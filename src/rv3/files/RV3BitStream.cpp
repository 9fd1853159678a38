#include "rv3/files/RV3BitStream.h"

#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"

RV3BitStream::RV3BitStream(std::streambuf* buffer, bool bigEndian)
    : m_buffer(buffer),
      m_currentByte(0),
      m_bitIndex(0),
      m_bigEndian(bigEndian),
      m_currentPastEnd(false),
      m_readPastEnd(false) {}

void RV3BitStream::TakeByte() {
    const int c = m_buffer ? m_buffer->sbumpc() : std::char_traits<char>::eof();
    m_currentPastEnd = std::char_traits<char>::eq_int_type(c, std::char_traits<char>::eof());
    // The end-of-file value's low byte is 0xFF, so bits past the end read as 1.
    m_currentByte = static_cast<uint8_t>(c);
}

uint8_t RV3BitStream::TakeBitFromStream(unsigned& bitIndex) {
    if (bitIndex == 0) TakeByte();
    const uint8_t bit = (m_currentByte >> (7 - bitIndex)) & 1;
    bitIndex = (bitIndex + 1) & 7;
    return bit;
}

void RV3BitStream::AdvanceBitIndex() {
    m_bitIndex = (m_bitIndex + 1) & 7;
}

uint8_t RV3BitStream::ReadBit() {
    if (!m_lookAhead.empty()) {
        const char element = m_lookAhead.front();
        m_lookAhead.pop_front();
        AdvanceBitIndex();
        if (element & PastEndMark) m_readPastEnd = true;
        return static_cast<uint8_t>(element & 1);
    }
    const uint8_t bit = TakeBitFromStream(m_bitIndex);
    if (m_currentPastEnd) m_readPastEnd = true;
    return bit;
}

uint8_t RV3BitStream::ReadBits8(unsigned n) {
    if (n > 8) RV3_THROW(RV3Exception, "Can not read more than 8 bits", "RV3BitStream");
    if (m_lookAhead.empty() && n == 8 && m_bitIndex == 0) {
        TakeByte();
        if (m_currentPastEnd) m_readPastEnd = true;
        return m_currentByte;
    }
    uint8_t value = 0;
    for (unsigned i = 0; i < n; ++i) value = static_cast<uint8_t>((value << 1) | ReadBit());
    return value;
}

uint16_t RV3BitStream::ReadBits16(unsigned n) {
    if (n > 16) RV3_THROW(RV3Exception, "Can not read more than 16 bits", "RV3BitStream");
    return static_cast<uint16_t>(ReadWide(n, 16));
}

uint32_t RV3BitStream::ReadBits32(unsigned n) {
    if (n > 32) RV3_THROW(RV3Exception, "Can not read more than 32 bits", "RV3BitStream");
    return static_cast<uint32_t>(ReadWide(n, 32));
}

uint64_t RV3BitStream::ReadBits64(unsigned n) {
    if (n > 64) RV3_THROW(RV3Exception, "Can not read more than 64 bits", "RV3BitStream");
    return ReadWide(n, 64);
}

uint64_t RV3BitStream::ReadWholeBytes(unsigned byteCount) {
    uint64_t value = 0;
    for (unsigned i = 0; i < byteCount; ++i) {
        TakeByte();
        if (m_currentPastEnd) m_readPastEnd = true;
        if (m_bigEndian)
            value = (value << 8) | m_currentByte;
        else
            value |= static_cast<uint64_t>(m_currentByte) << (8 * i);
    }
    return value;
}

// Off a byte boundary the bits are gathered into bytes, the first holding the
// n mod 8 leading bits, and each byte is placed where a whole value of the
// chosen byte order would have it; big-endian thus yields the bits
// right-aligned, first bit most significant.
uint64_t RV3BitStream::ReadWide(unsigned n, unsigned width) {
    if (m_lookAhead.empty() && n == width && m_bitIndex == 0) return ReadWholeBytes(width / 8);

    const unsigned byteCount = width / 8;
    uint64_t value = 0;
    unsigned remaining = n;
    for (unsigned k = 0; remaining > 0; ++k) {
        const unsigned groupBits = (k == 0 && n % 8 != 0) ? n % 8 : 8;
        uint64_t group = 0;
        for (unsigned b = 0; b < groupBits; ++b) group = (group << 1) | ReadBit();
        remaining -= groupBits;
        const unsigned index = (width - n) / 8 + k;
        const unsigned significance = m_bigEndian ? byteCount - 1 - index : index;
        value |= group << (8 * significance);
    }
    return value;
}

uint8_t RV3BitStream::PeekBits8(unsigned n) {
    if (m_lookAhead.capacity() < n) m_lookAhead.set_capacity(n);
    if (n > 8) RV3_THROW(RV3Exception, "Can not read more than 8 bits", "RV3BitStream");

    // Bits beyond those already peeked continue where the peeked ones end;
    // the real bit index stays put until the bits are consumed.
    unsigned streamIndex = static_cast<unsigned>((m_bitIndex + m_lookAhead.size()) & 7);
    uint8_t value = 0;
    for (unsigned i = 0; i < n; ++i) {
        uint8_t bit;
        if (i < m_lookAhead.size()) {
            bit = static_cast<uint8_t>(m_lookAhead[i] & 1);
        } else {
            bit = TakeBitFromStream(streamIndex);
            m_lookAhead.push_back(static_cast<char>(bit | (m_currentPastEnd ? PastEndMark : 0)));
        }
        value = static_cast<uint8_t>((value << 1) | bit);
    }
    return value;
}

void RV3BitStream::SkipBits(unsigned n) {
    for (unsigned i = 0; i < n; ++i) ReadBit();
}

void RV3BitStream::AlignToByte() {
    if (m_bitIndex == 0) return;
    if (!m_lookAhead.empty())
        SkipBits(8 - m_bitIndex);
    else
        m_bitIndex = 0;
}
