/*
 * Gathers octets in a fixed block, hands them to the stream buffer when room runs short, and
 * remembers any refusal until Finish reports it.
 */
#include "rv3/xml/FIBitWriter.h"

#include <algorithm>

FIBitWriter::FIBitWriter(std::streambuf& target) : m_target(target), m_at(m_block), m_end(m_block + Block) {}

FIBitWriter::~FIBitWriter() { Drain(); }

void FIBitWriter::WriteBits64(uint64_t value, unsigned n) {
    // For n = 40, bits 39 to 32 go first, then the low 32.
    if (n > 32) {
        WriteBits(static_cast<uint32_t>(value >> 32), n - 32);
        n = 32;
    }
    WriteBits(static_cast<uint32_t>(value), n);
}

void FIBitWriter::WriteOctetsAcross(const void* octets, std::size_t count) {
    const char* from = static_cast<const char*>(octets);
    while (count > 0) {
        if (m_at == m_end) Drain();
        const std::size_t step = std::min(count, static_cast<std::size_t>(m_end - m_at));
        std::memcpy(m_at, from, step);
        m_at += step;
        from += step;
        count -= step;
    }
}

void FIBitWriter::Drain() {
    const std::streamsize pending = m_at - m_block;
    if (!m_failed && pending > 0 && m_target.sputn(m_block, pending) != pending) m_failed = true;
    // Emptied even after a refusal, so later writes still find room.
    m_at = m_block;
}

bool FIBitWriter::Finish() {
    // Must precede Drain, which leaves a partial octet's bits in m_pending.
    PadToByte();
    Drain();
    if (m_target.pubsync() == -1) m_failed = true;
    return !m_failed;
}
