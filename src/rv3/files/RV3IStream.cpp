/*
 * Swaps the buffer under a standard input stream while keeping ownership of it. Both owning
 * constructors go through Reset, which also serves to point an existing stream at new bytes.
 */
#include "rv3/files/RV3IStream.h"

#include <utility>

RV3IStream::RV3IStream() : std::istream(nullptr) {}

RV3IStream::RV3IStream(std::unique_ptr<std::streambuf> buffer) : std::istream(nullptr) {
    Reset(std::move(buffer));
}

RV3IStream::RV3IStream(std::unique_ptr<std::streambuf> buffer, std::streamsize readBufferSize)
    : std::istream(nullptr) {
    Reset(std::move(buffer), readBufferSize);
}

RV3IStream::~RV3IStream() = default;

void RV3IStream::Reset(std::unique_ptr<std::streambuf> buffer, std::streamsize readBufferSize) {
    // Detached first, so the stream never points at a freed buffer; the old stream buffer then
    // goes before the read buffer it may use.
    rdbuf(nullptr);
    m_streamBuffer = std::move(buffer);
    m_readBuffer.reset();
    if (m_streamBuffer && readBufferSize > 0) {
        m_readBuffer = std::make_shared<Buffer>(readBufferSize);
        m_streamBuffer->pubsetbuf(m_readBuffer->bytes.get(), readBufferSize);
    }
    // rdbuf clears the state, and sets the bad bit itself when there is no buffer.
    rdbuf(m_streamBuffer.get());
}

void RV3IStream::Release() {
    rdbuf(nullptr);
    m_streamBuffer.reset();
    m_readBuffer.reset();
    setstate(std::ios_base::badbit);
}
