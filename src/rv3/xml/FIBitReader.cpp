#include "rv3/xml/FIBitReader.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"

namespace {

using Traits = std::streambuf::traits_type;

// The block of the last reader on this thread, for the next: a block is a
// large heap request, and glibc answers each by merging every small block
// freed since the last one (a document's worth, when documents are read one
// after another). Only whole blocks are kept.
thread_local std::unique_ptr<uint8_t[]> t_spareBlock;

}  // namespace

FIBitReader::FIBitReader(std::streambuf* buffer)
    : m_source(buffer), m_taken(0), m_bitIndex(0), m_exhausted(false), m_readPastEnd(false) {
    if (t_spareBlock) {
        m_block = std::move(t_spareBlock);
        m_room  = Chunk;
    } else {
        // A document its buffer holds whole, and smaller than a block (a
        // settings file), gets a block of its own size: a first document
        // then touches no memory it does not read.
        const std::streamsize held = buffer ? buffer->in_avail() : 0;
        m_room  = held > 0 && static_cast<std::size_t>(held) < Chunk ? static_cast<std::size_t>(held) : Chunk;
        m_block = std::unique_ptr<uint8_t[]>(new uint8_t[Carry + m_room + Pad]);
    }
    m_at = m_limit = m_realEnd = m_block.get() + Carry;
}

FIBitReader::~FIBitReader() {
    if (!t_spareBlock && m_room == Chunk) t_spareBlock = std::move(m_block);
}

void FIBitReader::RefuseWidth(unsigned width) {
    RV3_THROW(RV3Exception, "Can not read more than " + std::to_string(width) + " bits", "RV3BitStream");
}

void FIBitReader::Refill() {
    if (m_exhausted) {
        // Only padding is left, every byte 0xFF: step back to its start.
        m_at = m_realEnd;
        return;
    }
    std::streamsize available = m_source ? m_source->in_avail() : -1;
    if (available <= 0 && m_source && !Traits::eq_int_type(m_source->sgetc(), Traits::eof()))
        available = m_source->in_avail();
    // A small block that more input outgrows becomes a whole one.
    std::unique_ptr<uint8_t[]> outgrown;
    if (available > static_cast<std::streamsize>(m_room) && m_room < Chunk) {
        outgrown = std::move(m_block);
        m_block  = std::unique_ptr<uint8_t[]>(new uint8_t[Carry + Chunk + Pad]);
        m_room   = Chunk;
    }
    // A peek across the end of the block keeps the byte it started in.
    uint8_t* const    block = m_block.get();
    const std::size_t kept  = static_cast<std::size_t>(m_limit - m_at);
    uint8_t* const    start = block + Carry - kept;
    std::memmove(start, m_at, kept);
    m_at = start;

    uint8_t* const  fill = block + Carry;
    std::streamsize got  = 0;
    if (available > 0) {
        // Only what the get area holds, so no read goes further into the
        // input than it must and GiveBackUnread can put every byte back.
        got = std::max<std::streamsize>(
            m_source->sgetn(reinterpret_cast<char*>(fill), std::min<std::streamsize>(available, m_room)), 0);
    } else if (m_source) {
        // A buffer without a get area: one byte at a time.
        const Traits::int_type c = m_source->sbumpc();
        if (!Traits::eq_int_type(c, Traits::eof())) {
            *fill = static_cast<uint8_t>(Traits::to_char_type(c));
            got   = 1;
        }
    }
    m_taken += static_cast<std::size_t>(got);
    m_realEnd = m_limit = fill + got;
    if (got == 0) {
        m_exhausted = true;
        // The end of the input reads as 0xFF, two bytes at least for a
        // peek; only the padding is written, so that a small document does
        // not touch the whole block.
        std::memset(fill, 0xFF, Pad);
        m_limit = fill + Pad - 1;
    }
}

uint64_t FIBitReader::TakeBitsSlowly(unsigned n) {
    // Near the end of the block or of the input: a run of bits at a time,
    // refilling and noting the end as it comes.
    uint64_t value = 0;
    while (n > 0) {
        if (m_at == m_limit) Refill();
        if (m_at >= m_realEnd) m_readPastEnd = true;
        const unsigned available = 8 - m_bitIndex;
        const unsigned run       = std::min(available, n);
        value = (value << run) | ((static_cast<unsigned>(*m_at) >> (available - run)) & ((1u << run) - 1));
        n -= run;
        m_bitIndex += run;
        if (m_bitIndex == 8) {
            m_bitIndex = 0;
            ++m_at;
        }
    }
    return value;
}

uint8_t FIBitReader::PeekBitsSlowly(unsigned n) {
    if (n > 8) RefuseWidth(8);
    if (n == 0) return 0;
    if (m_at == m_limit) Refill();
    const unsigned available   = 8 - m_bitIndex;
    const unsigned fromCurrent = static_cast<unsigned>(*m_at) & ((1u << available) - 1);
    if (n <= available) return static_cast<uint8_t>(fromCurrent >> (available - n));
    while (m_at + 1 >= m_limit) Refill();
    const unsigned fromNext = n - available;
    return static_cast<uint8_t>((fromCurrent << fromNext) | (static_cast<unsigned>(m_at[1]) >> (8 - fromNext)));
}

void FIBitReader::SkipManyBits(unsigned n) {
    while (n > 0) {
        const unsigned run = std::min(n, 32u);
        TakeBits(run);
        n -= run;
    }
}

void FIBitReader::ReadOctets(char* out, std::size_t count) {
    for (; count > 0 && m_bitIndex != 0; --count) *out++ = static_cast<char>(TakeBits(8));
    while (count > 0) {
        if (m_at >= m_realEnd) {
            if (m_exhausted) {
                std::memset(out, 0xFF, count);
                m_readPastEnd = true;
                return;
            }
            Refill();
            continue;
        }
        const std::size_t step = std::min(count, static_cast<std::size_t>(m_realEnd - m_at));
        std::memcpy(out, m_at, step);
        m_at += step;
        out += step;
        count -= step;
    }
}

void FIBitReader::GiveBackUnread() {
    if (!m_source) return;
    // A partly read byte counts as read.
    const uint8_t* const read = m_at + (m_bitIndex > 0 ? 1 : 0);
    for (const uint8_t* byte = m_realEnd; byte > read; --byte)
        if (Traits::eq_int_type(m_source->sungetc(), Traits::eof())) break;
    m_source = nullptr;
}
