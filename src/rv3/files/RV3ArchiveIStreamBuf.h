#pragma once
// A stream buffer that reads one archive entry in chunks straight from the
// archive file, through a handle of its own, instead of reading the entry
// whole first. It needs a read buffer (setbuf) before its first read;
// RV3IStream's second constructor hands it one.

#include <cstdint>
#include <cstdio>
#include <streambuf>
#include <string>

class RV3ArchiveIStreamBuf : public std::streambuf {
public:
    // Opens the archive (UTF-8 path) for reading; the entry is size bytes at start.
    RV3ArchiveIStreamBuf(const std::string& archivePath, int64_t start, int64_t size);
    ~RV3ArchiveIStreamBuf() override;
    RV3ArchiveIStreamBuf(const RV3ArchiveIStreamBuf&) = delete;
    RV3ArchiveIStreamBuf& operator=(const RV3ArchiveIStreamBuf&) = delete;

protected:
    // Keeps the caller's array as the chunk buffer; empties the get area.
    std::streambuf* setbuf(char_type* array, std::streamsize length) override;
    // Positions the archive file at the entry's byte; -1 outside the entry or when that fails.
    pos_type seekpos(pos_type position, std::ios_base::openmode which) override;
    // Turns the offset into a position and seeks there; an unknown way raises RV3Exception.
    pos_type seekoff(off_type offset, std::ios_base::seekdir way, std::ios_base::openmode which) override;
    // Reads the next chunk of the entry; raises RV3Exception without a chunk buffer.
    int_type underflow() override;
    // The bytes left in the current chunk.
    std::streamsize showmanyc() override;
    // Raises RV3Exception.
    int_type pbackfail(int_type c) override;

private:
    int64_t m_start;
    int64_t m_position = -1;  // offset in the entry of the get area's first byte; -1 when invalid
    int64_t m_size;
    char* m_chunk = nullptr;
    int64_t m_chunkLength = 0;
    std::FILE* m_archive = nullptr;
};
