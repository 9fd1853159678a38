/*
 * Moves fixed-size values, strings and raw blocks between memory and one stdio stream, and splits
 * text into lines. Typed reads fill a small byte array through ReadBytes and decode it; typed
 * writes encode into such an array and pass it to WriteBytes, while blocks go through ReadRaw and
 * WriteRaw. The operations share the stream's position and m_status, which a later call
 * overwrites, so a status must be read straight after the call it concerns. The object can outlive
 * its stream: once CloseStream has run, Missing turns operations into failures before they touch
 * the null pointer.
 */
#include "rv3/win32/RV3Win32File.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/files/RV3FileSystem.h"
#include "rv3/files/RV3LittleEndian.h"

RV3Win32File::RV3Win32File(RV3FileSystem* owner, std::FILE* stream) : RV3File(owner), m_stream(stream) {
    m_status = stream != nullptr ? kStatusOk : kStatusFailed;
}

// CloseFile finds the file by its address and closes the stream, so it has to run while this
// object still exists. After Detach the owner is null and the call is skipped, because the system
// may be gone by then.
RV3Win32File::~RV3Win32File() {
    if (m_owner != nullptr) {
        RV3FileSystem* owner = m_owner;
        m_owner = nullptr;
        owner->CloseFile(this);
    }
    // Only a stream its system never knew can still be open here.
    CloseStream();
}

bool RV3Win32File::Missing() {
    if (m_stream != nullptr) return false;
    m_status = kStatusFailed;
    return true;
}

// Clearing first gives a short read a defined value: with only the bytes 34 12 left, ReadInt32
// yields 0x00001234.
template <std::size_t N>
std::size_t RV3Win32File::ReadBytes(uint8_t (&bytes)[N]) {
    std::memset(bytes, 0, N);
    return std::fread(bytes, 1, N, m_stream);
}

int RV3Win32File::WriteBytes(const uint8_t* bytes, int count) {
    std::fwrite(bytes, 1, static_cast<std::size_t>(count), m_stream);
    m_status = kStatusOk;
    return count;
}

long RV3Win32File::StreamLength() {
    const long position = std::ftell(m_stream);
    std::fseek(m_stream, 0, SEEK_END);
    const long length = std::ftell(m_stream);
    // The seeks also clear the stream's end-of-file flag, so after a size query IsEOF is false
    // until another read runs into the end.
    std::fseek(m_stream, position, SEEK_SET);
    return length;
}

// A position past the end gives 0, not a negative count: length 10 at position 12 leaves 0.
int64_t RV3Win32File::BytesRemaining() {
    const long position = std::ftell(m_stream);
    const long length = StreamLength();
    return position >= 0 && length > position ? length - position : 0;
}

// Origin 0 counts from the start, 1 from the current position, 2 from the end. The result alone
// tells of a bad origin or a failed seek, since the status is already 1 by then. On a stream open
// for both reading and writing, C requires a reposition when turning from reads to writes, unless
// the read hit the end.
bool RV3Win32File::Seek(int origin, int32_t offset) {
    static constexpr int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    if (Missing()) return false;
    m_status = kStatusOk;
    if (origin < 0 || origin > 2) return false;
    return std::fseek(m_stream, offset, kWhence[origin]) == 0;
}

int RV3Win32File::GetSize() {
    if (Missing()) return 0;
    m_status = kStatusOk;
    if (m_memory) return m_memorySize;
    return static_cast<int>(StreamLength());
}

// The buffer is sized for the whole stream but filled from the current position. For a 100-byte
// file at position 40, 100 zeroed bytes are allocated, 60 are read, and GetSize answers 60 from
// then on. The object keeps ownership of the returned memory; an empty file gives null.
uint8_t* RV3Win32File::GetBuffer() {
    const int size = GetSize();
    if (m_memory || size <= 0) return m_memory.get();
    std::unique_ptr<uint8_t[]> memory(new (std::nothrow) uint8_t[size]());
    if (!memory) RV3_THROW(RV3Exception, std::wstring(L"Error allocating file memory buffer."), "Win32\\RV3Win32File");
    m_memorySize = static_cast<int>(ReadRaw(static_cast<uint32_t>(size), memory.get()));
    // Stored only after the read: if ReadRaw raises, m_memory stays null and GetSize still
    // measures the stream.
    m_memory = std::move(memory);
    return m_memory.get();
}

int8_t RV3Win32File::ReadInt8() {
    if (Missing()) return 0;
    uint8_t bytes[1];
    ReadBytes(bytes);
    m_status = kStatusOk;
    return static_cast<int8_t>(bytes[0]);
}

int16_t RV3Win32File::ReadInt16() {
    if (Missing()) return 0;
    uint8_t bytes[2];
    ReadBytes(bytes);
    m_status = kStatusOk;
    return DecodeLittleEndian<int16_t>(bytes);
}

int32_t RV3Win32File::ReadInt32() {
    if (Missing()) return 0;
    uint8_t bytes[4];
    ReadBytes(bytes);
    m_status = kStatusOk;
    return DecodeLittleEndian<int32_t>(bytes);
}

uint8_t RV3Win32File::ReadUInt8() {
    if (Missing()) return 0;
    uint8_t bytes[1];
    // NextByte relies on this status to notice that no byte came.
    m_status = ReadBytes(bytes) == 1 ? kStatusOk : kStatusFailed;
    return bytes[0];
}

uint16_t RV3Win32File::ReadUInt16() {
    if (Missing()) return 0;
    uint8_t bytes[2];
    ReadBytes(bytes);
    m_status = kStatusOk;
    return DecodeLittleEndian<uint16_t>(bytes);
}

uint32_t RV3Win32File::ReadUInt32() {
    if (Missing()) return 0;
    uint8_t bytes[4];
    m_status = ReadBytes(bytes) == 4 ? kStatusOk : kStatusFailed;
    return DecodeLittleEndian<uint32_t>(bytes);
}

float RV3Win32File::ReadFloat() {
    if (Missing()) return 0.0f;
    uint8_t bytes[4];
    m_status = ReadBytes(bytes) == 4 ? kStatusOk : kStatusFailed;
    return DecodeLittleEndian<float>(bytes);
}

double RV3Win32File::ReadDouble() {
    if (Missing()) return 0.0;
    uint8_t bytes[8];
    ReadBytes(bytes);
    m_status = kStatusOk;
    return DecodeLittleEndian<double>(bytes);
}

std::string RV3Win32File::ReadString() {
    const int32_t length = ReadInt32();
    if (length < 0)
        RV3_THROW(RV3Exception, FormatString("Unable to load string. Insufficient memory to create buffer: %d", length + 1),
                  "Win32\\RV3Win32File");
    // Without a stream ReadInt32 gave 0, which passes the check above; this must come before
    // BytesRemaining, which uses the stream unchecked.
    if (Missing()) return std::string();
    // The length comes from the file: a damaged or hostile one must not make
    // us allocate more than the file can still deliver.
    const auto count = static_cast<uint32_t>(std::min<int64_t>(length, BytesRemaining()));
    // The extra zeroed byte ends the text even when all count bytes are filled. A length of 1000
    // with 20 bytes left allocates 21.
    std::unique_ptr<char[]> text(new (std::nothrow) char[static_cast<std::size_t>(count) + 1]());
    if (!text)
        RV3_THROW(RV3Exception,
                  FormatString("Unable to load string. Insufficient memory to create buffer: %d",
                               static_cast<int>(count + 1u)),
                  "Win32\\RV3Win32File");
    ReadRaw(count, text.get());
    // Built from a terminated text, so the result stops at the first zero byte, though the
    // position has moved past all the bytes read.
    return std::string(text.get());
}

GUID RV3Win32File::ReadGUID() {
    GUID guid{};
    if (Missing()) return guid;
    uint8_t bytes[16];
    ReadBytes(bytes);
    m_status = kStatusOk;
    guid.Data1 = DecodeLittleEndian<uint32_t>(bytes);
    guid.Data2 = DecodeLittleEndian<uint16_t>(bytes + 4);
    guid.Data3 = DecodeLittleEndian<uint16_t>(bytes + 6);
    // Data4 is an array of single bytes, so it is copied without any byte-order step.
    std::memcpy(guid.Data4, bytes + 8, 8);
    return guid;
}

uint32_t RV3Win32File::ReadRaw(uint32_t count, void* destination) {
    if (Missing()) return 0;
    m_status = kStatusOk;
    if (count == 0 || destination == nullptr) return 0;
    const std::size_t read = std::fread(destination, 1, count, m_stream);
    // A short read at the end of the file is no error: the caller sees it only in the returned
    // count, with status 1.
    if (read < count && std::ferror(m_stream) != 0)
        RV3_THROW(RV3Exception,
                  FormatString("Error reading raw file data. (%d, %d/%d)", std::ferror(m_stream),
                               static_cast<int>(read), static_cast<int>(count)),
                  "Win32\\RV3Win32File");
    return static_cast<uint32_t>(read);
}

int RV3Win32File::WriteInt8(int8_t value) { return WriteUInt8(static_cast<uint8_t>(value)); }

int RV3Win32File::WriteInt16(int16_t value) { return WriteUInt16(static_cast<uint16_t>(value)); }

// The cast keeps the bits: -1 is written as FF FF FF FF, which ReadInt32 turns back into -1.
int RV3Win32File::WriteInt32(int32_t value) { return WriteUInt32(static_cast<uint32_t>(value)); }

int RV3Win32File::WriteUInt8(uint8_t value) {
    if (Missing()) return 0;
    return WriteBytes(&value, 1);
}

int RV3Win32File::WriteUInt16(uint16_t value) {
    if (Missing()) return 0;
    uint8_t bytes[2];
    EncodeLittleEndian(value, bytes);
    return WriteBytes(bytes, 2);
}

int RV3Win32File::WriteUInt32(uint32_t value) {
    if (Missing()) return 0;
    uint8_t bytes[4];
    EncodeLittleEndian(value, bytes);
    return WriteBytes(bytes, 4);
}

// The bit pattern is written, not a converted number: 1.0f is 0x3F800000, stored as 00 00 80 3F.
int RV3Win32File::WriteFloat(float value) { return WriteUInt32(std::bit_cast<uint32_t>(value)); }

// Writes all 8 bytes: a double dropped here would shift every later field of
// the record it belongs to.
int RV3Win32File::WriteDouble(double value) {
    if (Missing()) return 0;
    uint8_t bytes[8];
    EncodeLittleEndian(value, bytes);
    return WriteBytes(bytes, 8);
}

int RV3Win32File::WriteString(const std::string& text) {
    if (Missing()) return 0;
    const auto length = static_cast<uint32_t>(text.size());
    return WriteInt32(static_cast<int32_t>(length)) + static_cast<int>(WriteRaw(length, text.data()));
}

// No length is written, so ReadString cannot read this back; the reader has to know the size.
int RV3Win32File::WriteStringRaw(const std::string& text) {
    return static_cast<int>(WriteRaw(static_cast<uint32_t>(text.size()), text.data()));
}

int RV3Win32File::WriteGUID(const GUID& guid) {
    if (Missing()) return 0;
    uint8_t bytes[16];
    EncodeLittleEndian(guid.Data1, bytes);
    EncodeLittleEndian(guid.Data2, bytes + 4);
    EncodeLittleEndian(guid.Data3, bytes + 6);
    std::memcpy(bytes + 8, guid.Data4, 8);
    return WriteBytes(bytes, 16);
}

// Returns what the stream accepted, so a short write shows in the count while the status stays 1.
uint32_t RV3Win32File::WriteRaw(uint32_t count, const void* source) {
    if (Missing()) return 0;
    m_status = kStatusOk;
    if (count == 0 || source == nullptr) return 0;
    return static_cast<uint32_t>(std::fwrite(source, 1, count, m_stream));
}

int RV3Win32File::Tell() {
    if (Missing()) return 0;
    m_status = kStatusOk;
    return static_cast<int>(std::ftell(m_stream));
}

bool RV3Win32File::IsEOF() {
    if (Missing()) return false;
    m_status = kStatusOk;
    return std::feof(m_stream) != 0;
}

void RV3Win32File::SetBufferMode(int mode) {
    if (m_stream == nullptr)
        RV3_THROW(RV3Exception, std::string("Attempted to set buffer mode before opening a file."), "Win32\\RV3Win32File");
    // Any mode other than 0 or 1 turns buffering off. The C library expects this call before the
    // stream's first read or write.
    const int kind = mode == 0 ? _IOFBF : mode == 1 ? _IOLBF : _IONBF;
    std::setvbuf(m_stream, nullptr, kind, BUFSIZ);
}

// A read that brings no byte ends the line even when the end-of-file flag is
// not set (a stream error, or no stream at all): waiting for the flag alone
// would loop for ever.
bool RV3Win32File::NextByte(uint8_t& byte) {
    byte = ReadUInt8();
    // Taken before IsEOF, which sets the status to 1 itself and would hide a failed read.
    const bool read = m_status == kStatusOk;
    const bool atEnd = IsEOF();
    return read && !atEnd;
}

// Breaks are consumed until a byte that cannot belong to the same one. In "a", CR, LF, CR, LF, "b"
// the second CR ends the first line and is put back; the next call takes CR LF, meets "b" and
// returns an empty line; the third returns "b".
std::string RV3Win32File::ReadLine() {
    std::string line;
    uint8_t byte = 0;
    if (!NextByte(byte)) return line;
    bool sawCarriageReturn = false;
    bool sawLineFeed = false;
    for (;;) {
        bool endsLine = false;
        if (byte == '\r') {
            // A second CR cannot be part of the same break, so CR CR encloses an empty line; LF LF
            // works alike.
            endsLine = sawCarriageReturn;
            sawCarriageReturn = true;
        } else if (byte == '\n') {
            endsLine = sawLineFeed;
            sawLineFeed = true;
        } else if (sawCarriageReturn || sawLineFeed) {
            endsLine = true;
        } else {
            line.push_back(static_cast<char>(byte));
        }
        if (endsLine) {
            // This byte starts the next line: leave it to be read again.
            Seek(1, -1);
            return line;
        }
        if (!NextByte(byte)) return line;
    }
}

void RV3Win32File::CloseStream() {
    if (m_stream == nullptr) return;
    std::fflush(m_stream);
    std::fclose(m_stream);
    // Nulling the pointer makes a second call harmless, as when the destructor runs after
    // CloseFile.
    m_stream = nullptr;
}

// Called by the system's destructor after CloseStream, so that this file's own destructor does not
// call into a destroyed system.
void RV3Win32File::Detach() { m_owner = nullptr; }
