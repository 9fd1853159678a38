#pragma once
// A file held wholly in memory. Archive entries are delivered in one, and
// programs build binary data in one before writing it out.
//
// Reads never fail loudly: a read that does not fit in the bytes left leaves
// the position alone and returns the value 3 (3.0 for floating values) and
// the status untouched, so callers that care check the room first.
// Writes extend the data as far as they reach; the size counts written bytes
// only, however much memory has been set aside behind them.

#include <cstdint>
#include <memory>
#include <string>

#include "rv3/files/RV3File.h"

class RV3Buffer : public RV3File {
public:
    explicit RV3Buffer(RV3FileSystem* owner = nullptr);
    ~RV3Buffer() override;

    // Origin 0: a position from 0 to size - 1. Origin 1: position + offset;
    // reaching or passing the end (or before the start) stops at the end and
    // answers false. Origin 2: size - offset, refused outside 0..size.
    bool Seek(int origin, int32_t offset) override;
    int GetSize() override;
    uint8_t* GetBuffer() override;

    int8_t ReadInt8() override;
    int16_t ReadInt16() override;
    int32_t ReadInt32() override;
    uint8_t ReadUInt8() override;
    uint16_t ReadUInt16() override;
    uint32_t ReadUInt32() override;
    float ReadFloat() override;
    double ReadDouble() override;
    // A length that does not fit in the bytes left gives the empty text and leaves the position.
    std::string ReadString() override;
    // All zero, position unchanged, when 16 bytes do not remain.
    GUID ReadGUID() override;
    // count bytes, or 3 without copying when they do not remain.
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
    // 0 for count 0, 3 for a null source, else count.
    uint32_t WriteRaw(uint32_t count, const void* source) override;

    int Tell() override;
    // True when the position has reached the size.
    bool IsEOF() override;
    void SetBufferMode(int mode) override;

    // Replaces the content with size bytes of fill; position 0, status 1.
    virtual void Allocate(int size, uint8_t fill);
    // Sets every byte to 0.
    virtual void Clear();
    // Appends extra zero bytes; the position stays. Returns the new size.
    virtual int Grow(int extra);
    // The offset of the first occurrence of text that starts before the
    // position and lies within the data; -1 when none or at position 0.
    virtual int Find(const std::string& text);

    // The sum of all bytes as unsigned values.
    int ByteSum() const;

private:
    // Makes room for the data to reach `end` bytes; false when it cannot.
    bool Reserve(int64_t end);
    // Stores count bytes at the position, extending the data; false when no room can be made.
    bool Put(const void* bytes, int count);
    // Copies count bytes from the position when they remain; false otherwise.
    bool Take(void* bytes, int count);
    template <class T> T ReadValue();
    template <class T> int WriteValue(T value);

    std::unique_ptr<uint8_t[]> m_memory;
    int m_position = 0;
    int m_size = 0;      // bytes of data
    int m_capacity = 0;  // bytes of memory
};
