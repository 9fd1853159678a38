#pragma once
// A stream buffer over an archive entry that has been read whole into an
// RV3Buffer, which it owns: the entry's bytes are its get area from start to
// end. Seeks land only on a byte of the entry (the end itself is refused),
// and putting bytes back is not supported.

#include <memory>
#include <streambuf>

#include "rv3/files/RV3Buffer.h"

class RV3ArchiveIStreamBufNonStream : public std::streambuf {
public:
    explicit RV3ArchiveIStreamBufNonStream(std::unique_ptr<RV3Buffer> buffer);
    ~RV3ArchiveIStreamBufNonStream() override;

protected:
    // The byte at the read position (0..255), or end of file.
    int_type underflow() override;
    // The bytes left to read.
    std::streamsize showmanyc() override;
    // Turns the offset into a position and seeks there; an unknown way raises RV3Exception.
    pos_type seekoff(off_type offset, std::ios_base::seekdir way, std::ios_base::openmode which) override;
    // A position inside the entry becomes the read position; any other gives -1.
    pos_type seekpos(pos_type position, std::ios_base::openmode which) override;
    // Raises RV3Exception.
    int_type pbackfail(int_type c) override;

private:
    std::unique_ptr<RV3Buffer> m_buffer;
};
