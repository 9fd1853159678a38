#pragma once
// An open file as a file system hands it out: little-endian typed reads and
// writes, seeking, and a status that tells whether the last operation worked.
// The caller owns the object; it calls Close() to hand the file back to the
// system that opened it, then destroys it.

#include <cstdint>
#include <string>

#include "base/RV3Guid.h"

class RV3FileSystem;

class RV3File {
public:
    // Status values.
    static constexpr int kStatusOk = 1;
    static constexpr int kStatusFailed = 2;

    explicit RV3File(RV3FileSystem* owner);
    virtual ~RV3File();
    RV3File(const RV3File&) = delete;
    RV3File& operator=(const RV3File&) = delete;

    // 1 when the last operation succeeded, 2 when it failed or no file is behind the object.
    virtual int GetStatus() const;
    // Hands the file back to its system and returns the system's answer;
    // a second call raises RV3Exception.
    virtual int Close();
    // Moves the position; origin 0 start, 1 current, 2 end.
    virtual bool Seek(int origin, int32_t offset) = 0;
    // The size in bytes.
    virtual int GetSize() = 0;
    // The whole content in memory, or null when the file has none.
    virtual uint8_t* GetBuffer();

    virtual int8_t ReadInt8() = 0;
    virtual int16_t ReadInt16() = 0;
    virtual int32_t ReadInt32() = 0;
    virtual uint8_t ReadUInt8() = 0;
    virtual uint16_t ReadUInt16() = 0;
    virtual uint32_t ReadUInt32() = 0;
    virtual float ReadFloat() = 0;
    virtual double ReadDouble() = 0;
    // A 32-bit length, then that many bytes; the text ends at the first NUL.
    virtual std::string ReadString() = 0;
    // 16 bytes as stored.
    virtual GUID ReadGUID() = 0;
    // Copies up to count bytes to destination; returns the bytes read. A file
    // held in memory (RV3Buffer) refuses a read longer than what remains and
    // answers 3, copying nothing: a caller that reads to the end asks for no
    // more than GetSize() - Tell().
    virtual uint32_t ReadRaw(uint32_t count, void* destination) = 0;

    // Each write returns the bytes written.
    virtual int WriteInt8(int8_t value) = 0;
    virtual int WriteInt16(int16_t value) = 0;
    virtual int WriteInt32(int32_t value) = 0;
    virtual int WriteUInt8(uint8_t value) = 0;
    virtual int WriteUInt16(uint16_t value) = 0;
    virtual int WriteUInt32(uint32_t value) = 0;
    virtual int WriteFloat(float value) = 0;
    virtual int WriteDouble(double value) = 0;
    // A 32-bit length, then the bytes, no terminator.
    virtual int WriteString(const std::string& text) = 0;
    // The bytes only.
    virtual int WriteStringRaw(const std::string& text) = 0;
    // 16 bytes.
    virtual int WriteGUID(const GUID& guid) = 0;
    virtual uint32_t WriteRaw(uint32_t count, const void* source) = 0;

    // The position.
    virtual int Tell() = 0;
    virtual bool IsEOF() = 0;
    // 0 full buffering, 1 line buffering, other values none (files in memory ignore it).
    virtual void SetBufferMode(int mode) = 0;

    // Reads one line ended by CR, LF, CR LF or LF CR into text (without the
    // break); false at the end of the file or when nothing could be read.
    bool ReadTextLine(std::string& text);

protected:
    int m_status = kStatusFailed;
    RV3FileSystem* m_owner;  // not owned; cleared by Close
};

// Reads a RIFF palette ("RIFF" size "PAL " "data" size version count, then
// entries of red, green, blue, flags) and stores at most maxEntries entries
// into colours as blue, green, red, flags (4 bytes each). Returns 1, or 0 for
// a null file or a wrong tag.
int ReadRiffPalette(RV3File* file, uint8_t* colours, int maxEntries);
