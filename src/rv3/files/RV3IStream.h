#pragma once
// An input stream that owns the stream buffer it reads from, so a file
// system can hand out a stream over bytes only it knows how to reach (a disk
// file, an archive entry) and the bytes live as long as the stream.

#include <istream>
#include <memory>
#include <streambuf>

class RV3IStream : public std::istream {
public:
    // The read buffer some stream buffers need handed to them (pubsetbuf).
    struct Buffer {
        explicit Buffer(std::streamsize size) : bytes(new char[size]), size(size) {}
        std::unique_ptr<char[]> bytes;
        std::streamsize size;
    };

    // A stream over nothing: in the bad state until Reset gives it a buffer.
    RV3IStream();
    // A stream over the buffer, which it owns; a null buffer leaves it bad.
    explicit RV3IStream(std::unique_ptr<std::streambuf> buffer);
    // As above, and hands the buffer a read buffer of readBufferSize bytes.
    RV3IStream(std::unique_ptr<std::streambuf> buffer, std::streamsize readBufferSize);
    ~RV3IStream() override;

    // Drops what the stream reads from and reads from the new buffer, with a
    // fresh state; with readBufferSize > 0 the buffer gets a read buffer too.
    void Reset(std::unique_ptr<std::streambuf> buffer, std::streamsize readBufferSize = 0);
    // Lets go of the stream buffer and the read buffer; the stream turns bad.
    void Release();

private:
    // Declared first so it is freed last: the stream buffer may point into it.
    std::shared_ptr<Buffer> m_readBuffer;
    std::shared_ptr<std::streambuf> m_streamBuffer;
};
