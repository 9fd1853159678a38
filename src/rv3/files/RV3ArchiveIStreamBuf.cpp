/*
 * Serves an archive entry through a get area that holds one chunk at a time. m_position names the
 * entry offset of that chunk's first byte, and the file itself stands just past the chunk, so
 * underflow can read on without seeking. A seek empties the get area and moves both together; a
 * failed one leaves m_position at -1, and reads then report end of file until a seek succeeds.
 */
#include "rv3/files/RV3ArchiveIStreamBuf.h"

#include <algorithm>

#include "platform/fs/FileSystem.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"

RV3ArchiveIStreamBuf::RV3ArchiveIStreamBuf(const std::string& archivePath, int64_t start, int64_t size)
    : m_start(start), m_size(size) {
    m_archive = plat::fs::Current().Open(archivePath, "rb");
    // Moves the file to the entry's first byte. An entry of size 0 has no such byte, so m_position
    // stays -1 and reads give end of file.
    if (m_archive != nullptr) seekpos(0, std::ios_base::in);
    setg(nullptr, nullptr, nullptr);
}

RV3ArchiveIStreamBuf::~RV3ArchiveIStreamBuf() {
    if (m_archive != nullptr) std::fclose(m_archive);
}

std::streambuf* RV3ArchiveIStreamBuf::setbuf(char_type* array, std::streamsize length) {
    m_chunk = array;
    m_chunkLength = length;
    // Dropping the get area does not advance m_position, so a buffer handed over after a chunk was
    // read would put it out of step with the file.
    setg(m_chunk, m_chunk, m_chunk);
    return this;
}

RV3ArchiveIStreamBuf::pos_type RV3ArchiveIStreamBuf::seekpos(pos_type position, std::ios_base::openmode) {
    setg(m_chunk, m_chunk, m_chunk);
    const int64_t target = off_type(position);
    m_position = -1;
    if (target < 0 || target >= m_size || m_archive == nullptr) return pos_type(off_type(-1));
    // long is 64 bits on the platforms we build for, so no offset is cut.
    if (std::fseek(m_archive, static_cast<long>(m_start + target), SEEK_SET) != 0) return pos_type(off_type(-1));
    m_position = target;
    return position;
}

RV3ArchiveIStreamBuf::pos_type RV3ArchiveIStreamBuf::seekoff(off_type offset, std::ios_base::seekdir way,
                                                             std::ios_base::openmode which) {
    off_type target;
    if (way == std::ios_base::beg) {
        target = offset;
    } else if (way == std::ios_base::cur) {
        if (m_position < 0) return pos_type(off_type(-1));
        // The read position is the chunk's offset plus the bytes consumed from it: with m_position
        // 4096, 100 bytes consumed and offset -50, the target is 4146.
        target = m_position + (gptr() - eback()) + offset;
    } else if (way == std::ios_base::end) {
        target = m_size + offset;
    } else {
        RV3_THROW(RV3Exception, std::string("Invalid 'way' parameter specified for RV3ArchiveIStreamBuf::seekoff()."),
                  "RV3ArchiveSystem");
    }
    return seekpos(pos_type(target), which);
}

RV3ArchiveIStreamBuf::int_type RV3ArchiveIStreamBuf::underflow() {
    // An invalid position means the archive is not where the entry is (or
    // not open at all): nothing can be read until a seek succeeds.
    if (m_position < 0 || m_position >= m_size) return traits_type::eof();
    // Steps over the chunk just used up; after a seek the get area is empty and this adds 0. With
    // 4096-byte chunks, a 10000-byte entry is read at 0, 4096 and 8192, the last time for 1808
    // bytes.
    m_position += egptr() - eback();
    setg(m_chunk, m_chunk, m_chunk);
    if (m_position >= m_size) return traits_type::eof();
    if (m_chunk == nullptr || m_chunkLength <= 0)
        RV3_THROW(RV3Exception, std::string("Not supporting unbuffered input"), "RV3ArchiveSystem");
    const int64_t wanted = std::min(m_chunkLength, m_size - m_position);
    const std::size_t got = std::fread(m_chunk, 1, static_cast<std::size_t>(wanted), m_archive);
    // Ends at the bytes really read, so after a short read the next step forward still matches the
    // file.
    setg(m_chunk, m_chunk, m_chunk + got);
    if (got == 0) return traits_type::eof();
    return traits_type::to_int_type(*gptr());
}

std::streamsize RV3ArchiveIStreamBuf::showmanyc() { return egptr() - gptr(); }

RV3ArchiveIStreamBuf::int_type RV3ArchiveIStreamBuf::pbackfail(int_type) {
    RV3_THROW(RV3Exception, std::string("Not supporting putback"), "RV3ArchiveSystem");
}
