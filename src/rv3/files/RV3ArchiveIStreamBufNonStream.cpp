/*
 * Lays the get area once over the whole buffered entry, so reading and seeking only move pointers
 * within it and no refill ever happens. The owned buffer must live as long as this object, because
 * the get area points into its memory.
 */
#include "rv3/files/RV3ArchiveIStreamBufNonStream.h"

#include <utility>

#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"

RV3ArchiveIStreamBufNonStream::RV3ArchiveIStreamBufNonStream(std::unique_ptr<RV3Buffer> buffer)
    : m_buffer(std::move(buffer)) {
    // A null buffer, or one without memory, gives an empty get area: reads report end of file and
    // every seek fails.
    char* begin = m_buffer ? reinterpret_cast<char*>(m_buffer->GetBuffer()) : nullptr;
    const int size = m_buffer && begin ? m_buffer->GetSize() : 0;
    setg(begin, begin, begin + size);
}

RV3ArchiveIStreamBufNonStream::~RV3ArchiveIStreamBufNonStream() = default;

RV3ArchiveIStreamBufNonStream::int_type RV3ArchiveIStreamBufNonStream::underflow() {
    // to_int_type keeps a 0xFF byte distinct from the end-of-file value.
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    return traits_type::eof();
}

std::streamsize RV3ArchiveIStreamBufNonStream::showmanyc() { return egptr() - gptr(); }

RV3ArchiveIStreamBufNonStream::pos_type RV3ArchiveIStreamBufNonStream::seekoff(off_type offset,
                                                                               std::ios_base::seekdir way,
                                                                               std::ios_base::openmode which) {
    off_type target;
    if (way == std::ios_base::beg)
        target = offset;
    else if (way == std::ios_base::cur)
        target = (gptr() - eback()) + offset;
    else if (way == std::ios_base::end)
        target = (egptr() - eback()) + offset;
    else
        RV3_THROW(RV3Exception, std::string("Invalid 'way' parameter specified for RV3ArchiveIStreamBuf::seekoff()."),
                  "RV3ArchiveSystem");
    // For a 10-byte entry, offset -1 from the end gives 9 and is accepted, while offset 0 gives 10
    // and is refused.
    return seekpos(pos_type(target), which);
}

RV3ArchiveIStreamBufNonStream::pos_type RV3ArchiveIStreamBufNonStream::seekpos(pos_type position,
                                                                               std::ios_base::openmode) {
    const off_type target = position;
    if (target < 0 || target >= egptr() - eback()) {
        // A refused seek also moves the read position to the end, so the next read reports end of
        // file instead of carrying on from the old place.
        setg(eback(), egptr(), egptr());
        return pos_type(off_type(-1));
    }
    setg(eback(), eback() + target, egptr());
    return position;
}

RV3ArchiveIStreamBufNonStream::int_type RV3ArchiveIStreamBufNonStream::pbackfail(int_type) {
    RV3_THROW(RV3Exception, std::string("Not supporting putback"), "RV3ArchiveSystem");
}
