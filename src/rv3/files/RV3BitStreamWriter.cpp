/*
 * Bits gather in one pending byte from its top bit down, and WriteBit puts that byte out once its
 * eighth bit is in. The fixed-width calls all go through WriteWide, which on a byte boundary puts
 * out whole bytes directly and otherwise feeds WriteBit. Finish with Flush or PadToByte, since up
 * to seven bits may still be pending.
 */
#include "rv3/files/RV3BitStreamWriter.h"

RV3BitStreamWriter::RV3BitStreamWriter(std::streambuf* buffer, bool bigEndian)
    : m_buffer(buffer), m_currentByte(0), m_bitIndex(0), m_bigEndian(bigEndian) {}

void RV3BitStreamWriter::PutByte(uint8_t value) {
    if (m_buffer) m_buffer->sputc(static_cast<char>(value));
}

void RV3BitStreamWriter::WriteBit(unsigned bit) {
    // At index 2 a set bit adds 0x80 >> 2 = 0x20; a clear bit needs no work because the pending
    // byte starts at 0.
    if (bit) m_currentByte = static_cast<uint8_t>(m_currentByte | (0x80u >> m_bitIndex));
    if (m_bitIndex == 7) {
        PutByte(m_currentByte);
        m_currentByte = 0;
        m_bitIndex = 0;
    } else {
        ++m_bitIndex;
    }
}

void RV3BitStreamWriter::WriteBits8(uint8_t value, unsigned n) { WriteWide(value, n, 8); }
void RV3BitStreamWriter::WriteBits16(uint16_t value, unsigned n) { WriteWide(value, n, 16); }
void RV3BitStreamWriter::WriteBits32(uint32_t value, unsigned n) { WriteWide(value, n, 32); }
void RV3BitStreamWriter::WriteBits64(uint64_t value, unsigned n) { WriteWide(value, n, 64); }

void RV3BitStreamWriter::WriteWide(uint64_t value, unsigned n, unsigned width) {
    if (n == width && m_bitIndex == 0) {
        const unsigned byteCount = width / 8;
        for (unsigned i = 0; i < byteCount; ++i) {
            // For 0x1234 at width 16, big-endian puts out 0x12 then 0x34, little-endian 0x34 then
            // 0x12.
            const unsigned significance = m_bigEndian ? byteCount - 1 - i : i;
            PutByte(static_cast<uint8_t>(value >> (8 * significance)));
        }
        return;
    }
    // Asked for more bits than the value has, the extra leading bits are 0.
    for (unsigned i = n; i-- > 0;) WriteBit(i < width ? static_cast<unsigned>((value >> i) & 1) : 0);
}

void RV3BitStreamWriter::WriteByte(uint8_t value) {
    if (m_bitIndex != 0) {
        PutByte(m_currentByte);
        m_currentByte = 0;
        m_bitIndex = 0;
    }
    PutByte(value);
}

void RV3BitStreamWriter::Flush() {
    if (m_bitIndex != 0) PutByte(m_currentByte);
}

void RV3BitStreamWriter::PadToByte() {
    PutByte(m_currentByte);
    m_currentByte = 0;
    m_bitIndex = 0;
}
