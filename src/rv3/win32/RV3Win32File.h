#pragma once
// An open file on disk: an RV3File over a stdio stream, as the disk file
// system hands it out. Values are read and written little-endian, field by
// field, with no conversion:
//   8/16/32-bit integers    1, 2, 4 bytes
//   float, double           IEEE single (4 bytes), IEEE double (8 bytes)
//   string                  int32 length n, then n bytes, no terminator
//   GUID                    Data1 (4), Data2 (2), Data3 (2), Data4 (8 bytes)
// Typed reads never raise; bytes past the end read as 0. Only ReadUInt8,
// ReadUInt32 and ReadFloat report a short read (status 2); the other reads
// set status 1 whatever they got. Every operation on a file without a stream
// sets status 2 and answers 0, false or empty.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "rv3/files/RV3File.h"

class RV3Win32File : public RV3File {
public:
    // A file over stream (may be null), handed out by owner; status 1 with a
    // stream, 2 without.
    RV3Win32File(RV3FileSystem* owner, std::FILE* stream);
    // Hands a file that was never closed back to its system first, so the
    // system never keeps a pointer to a dead object.
    ~RV3Win32File() override;

    bool Seek(int origin, int32_t offset) override;
    // The memory copy's size once GetBuffer made one, else the stream's length.
    int GetSize() override;
    // Reads the bytes from the current position to the end into memory, once.
    uint8_t* GetBuffer() override;

    int8_t ReadInt8() override;
    int16_t ReadInt16() override;
    int32_t ReadInt32() override;
    uint8_t ReadUInt8() override;
    uint16_t ReadUInt16() override;
    uint32_t ReadUInt32() override;
    float ReadFloat() override;
    double ReadDouble() override;
    std::string ReadString() override;
    GUID ReadGUID() override;
    // Raises RV3Exception when a short read leaves the stream's error flag set.
    uint32_t ReadRaw(uint32_t count, void* destination) override;

    int WriteInt8(int8_t value) override;
    int WriteInt16(int16_t value) override;
    int WriteInt32(int32_t value) override;
    int WriteUInt8(uint8_t value) override;
    int WriteUInt16(uint16_t value) override;
    int WriteUInt32(uint32_t value) override;
    int WriteFloat(float value) override;
    int WriteDouble(double value) override;
    int WriteString(const std::string& text) override;
    int WriteStringRaw(const std::string& text) override;
    int WriteGUID(const GUID& guid) override;
    uint32_t WriteRaw(uint32_t count, const void* source) override;

    int Tell() override;
    // True once a read has run into the end.
    bool IsEOF() override;
    // Raises RV3Exception without a stream.
    void SetBufferMode(int mode) override;

    // One line without its break: a line ends at CR, LF, CR LF or LF CR; an
    // empty text at the end of the file.
    std::string ReadLine();

    // Flushes and closes the stream; the system calls this when it takes the
    // file back.
    void CloseStream();
    // Forgets the system, which is going away; a later Close() raises.
    void Detach();

private:
    // Reads up to N bytes, zero-filling what the file does not hold; returns
    // the number read.
    template <std::size_t N>
    std::size_t ReadBytes(uint8_t (&bytes)[N]);
    // Reads one byte for ReadLine; false when none came or the end was reached.
    bool NextByte(uint8_t& byte);
    // Writes the bytes; status 1 whatever the stream did with them.
    int WriteBytes(const uint8_t* bytes, int count);
    // Status 2 for an operation that needs a stream; true when there is none.
    bool Missing();
    // The stream's length in bytes; the position is left where it was.
    long StreamLength();
    // Bytes from the current position to the end (0 when unknown).
    int64_t BytesRemaining();

    std::FILE* m_stream;                  // or null; the system closes it when it takes the file back
    std::unique_ptr<uint8_t[]> m_memory;  // GetBuffer's copy, or null
    int m_memorySize = 0;
};
