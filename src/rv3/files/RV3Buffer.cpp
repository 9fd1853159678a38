/*
 * Keeps a growable block of bytes with one position shared by reads and writes. Typed reads copy
 * through Take and decode as little-endian; typed writes encode and go through Put, which asks
 * Reserve for room and raises the size to the furthest byte written. The bounds checks rely on 0
 * <= position <= size <= capacity. A pointer from GetBuffer dangles once a write, Grow or Allocate
 * replaces the memory.
 */
#include "rv3/files/RV3Buffer.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "rv3/files/RV3LittleEndian.h"

namespace {

// Memory is set aside in steps of this many bytes as writes run past it.
constexpr int64_t kGrowthStep = 1024;

}  // namespace

// The status starts as failed and turns to ok with Allocate or a typed write. Until then
// ReadTextLine, which checks the status, finds no lines.
RV3Buffer::RV3Buffer(RV3FileSystem* owner) : RV3File(owner) {}

RV3Buffer::~RV3Buffer() = default;

bool RV3Buffer::Seek(int origin, int32_t offset) {
    switch (origin) {
    case 0:
        // The size itself is refused here, so even offset 0 fails on empty data; origin 2 with
        // offset 0 reaches the end.
        if (offset < 0 || offset >= m_size) return false;
        m_position = offset;
        return true;
    case 1: {
        // Compared as unsigned, so a move before the start counts as past the end.
        const uint32_t target = static_cast<uint32_t>(m_position) + static_cast<uint32_t>(offset);
        // At position 2 an offset of -5 wraps to 0xFFFFFFFD, which is above any size, so the
        // position goes to the end.
        if (target < static_cast<uint32_t>(m_size)) {
            m_position = static_cast<int>(target);
            return true;
        }
        m_position = m_size;
        return false;
    }
    case 2: {
        // The offset counts back from the end; a target outside the data is
        // refused so no later read can start before the memory.
        const int64_t target = static_cast<int64_t>(m_size) - offset;
        // With size 100, offset 10 leads to 90, while offset -1 would give 101 and is refused.
        if (target < 0 || target > m_size) return false;
        m_position = static_cast<int>(target);
        return true;
    }
    default:
        return false;
    }
}

int RV3Buffer::GetSize() { return m_size; }

uint8_t* RV3Buffer::GetBuffer() { return m_memory.get(); }

bool RV3Buffer::Take(void* bytes, int count) {
    // Subtracting keeps the check free of overflow, which position + count could run into.
    if (count < 0 || count > m_size - m_position) return false;
    if (count > 0) std::memcpy(bytes, m_memory.get() + m_position, static_cast<std::size_t>(count));
    m_position += count;
    return true;
}

template <class T>
T RV3Buffer::ReadValue() {
    uint8_t bytes[sizeof(T)];
    if (!Take(bytes, sizeof(T))) return static_cast<T>(3);
    return DecodeLittleEndian<T>(bytes);
}

int8_t RV3Buffer::ReadInt8() { return ReadValue<int8_t>(); }
int16_t RV3Buffer::ReadInt16() { return ReadValue<int16_t>(); }
int32_t RV3Buffer::ReadInt32() { return ReadValue<int32_t>(); }
uint8_t RV3Buffer::ReadUInt8() { return ReadValue<uint8_t>(); }
uint16_t RV3Buffer::ReadUInt16() { return ReadValue<uint16_t>(); }
uint32_t RV3Buffer::ReadUInt32() { return ReadValue<uint32_t>(); }
float RV3Buffer::ReadFloat() { return ReadValue<float>(); }
double RV3Buffer::ReadDouble() { return ReadValue<double>(); }

std::string RV3Buffer::ReadString() {
    // The length comes from the data, so it is trusted only as far as the
    // bytes that remain; a length that overreaches reads nothing at all.
    const int start = m_position;
    // Checked before reading, because ReadUInt32 would answer 3 for a missing length and that
    // would pass for a real one.
    if (m_size - m_position < 4) return std::string();
    const uint32_t length = ReadUInt32();
    // The position is already past the four length bytes here, so a refusal has to put back the
    // saved start.
    if (length > static_cast<uint32_t>(m_size - m_position)) {
        m_position = start;
        return std::string();
    }
    const char* text = reinterpret_cast<const char*>(m_memory.get() + m_position);
    // The position passes the full stored length even if the text stops sooner: five bytes "ab",
    // NUL, "cd" give "ab" and move it by 5.
    m_position += static_cast<int>(length);
    return std::string(text, std::find(text, text + length, '\0'));
}

GUID RV3Buffer::ReadGUID() {
    GUID guid{};
    uint8_t bytes[16];
    if (!Take(bytes, sizeof bytes)) return guid;
    // The first three fields are stored as little-endian numbers, the last eight bytes in plain
    // order.
    guid.Data1 = DecodeLittleEndian<uint32_t>(bytes);
    guid.Data2 = DecodeLittleEndian<uint16_t>(bytes + 4);
    guid.Data3 = DecodeLittleEndian<uint16_t>(bytes + 6);
    std::memcpy(guid.Data4, bytes + 8, 8);
    return guid;
}

uint32_t RV3Buffer::ReadRaw(uint32_t count, void* destination) {
    if (count > static_cast<uint32_t>(m_size - m_position) || (destination == nullptr && count > 0)) return 3;
    Take(destination, static_cast<int>(count));
    return count;
}

bool RV3Buffer::Reserve(int64_t end) {
    if (end <= m_capacity) return true;
    if (end > INT_MAX) return false;
    // The room at least doubles, so that a long run of writes copies the
    // buffer a few times rather than once a kilobyte.
    const int64_t steps = (end - m_capacity + kGrowthStep - 1) / kGrowthStep;
    // From capacity 0, an end of 10 gives 1024. From 4096, an end of 4097 needs one step, 5120,
    // but doubling wins with 8192.
    const int64_t capacity =
        std::min<int64_t>(std::max<int64_t>(m_capacity + steps * kGrowthStep, int64_t{2} * m_capacity), INT_MAX);
    // A failed allocation gives null instead of throwing, and the old memory and capacity are
    // still in place when false is returned.
    std::unique_ptr<uint8_t[]> memory(new (std::nothrow) uint8_t[static_cast<std::size_t>(capacity)]());
    if (!memory) return false;
    if (m_size > 0) std::memcpy(memory.get(), m_memory.get(), static_cast<std::size_t>(m_size));
    m_memory = std::move(memory);
    m_capacity = static_cast<int>(capacity);
    return true;
}

bool RV3Buffer::Put(const void* bytes, int count) {
    // The sum is made in 64 bits, so a position near INT_MAX cannot wrap before Reserve refuses
    // it.
    if (!Reserve(static_cast<int64_t>(m_position) + count)) return false;
    std::memcpy(m_memory.get() + m_position, bytes, static_cast<std::size_t>(count));
    m_position += count;
    // Overwriting inside the data leaves the size alone: 4 bytes written at position 2 of 10 move
    // the position to 6 and keep size 10.
    m_size = std::max(m_size, m_position);
    return true;
}

template <class T>
int RV3Buffer::WriteValue(T value) {
    uint8_t bytes[sizeof(T)];
    EncodeLittleEndian(value, bytes);
    if (!Put(bytes, sizeof(T))) {
        m_status = kStatusFailed;
        return 0;
    }
    m_status = kStatusOk;
    return sizeof(T);
}

int RV3Buffer::WriteInt8(int8_t value) { return WriteValue(value); }
int RV3Buffer::WriteInt16(int16_t value) { return WriteValue(value); }
int RV3Buffer::WriteInt32(int32_t value) { return WriteValue(value); }
int RV3Buffer::WriteUInt8(uint8_t value) { return WriteValue(value); }
int RV3Buffer::WriteUInt16(uint16_t value) { return WriteValue(value); }
int RV3Buffer::WriteUInt32(uint32_t value) { return WriteValue(value); }
int RV3Buffer::WriteFloat(float value) { return WriteValue(value); }
int RV3Buffer::WriteDouble(double value) { return WriteValue(value); }

int RV3Buffer::WriteString(const std::string& text) {
    const uint32_t length = static_cast<uint32_t>(text.size());
    return WriteUInt32(length) + static_cast<int>(WriteRaw(length, text.data()));
}

int RV3Buffer::WriteStringRaw(const std::string& text) {
    return static_cast<int>(WriteRaw(static_cast<uint32_t>(text.size()), text.data()));
}

int RV3Buffer::WriteGUID(const GUID& guid) {
    uint8_t bytes[16];
    EncodeLittleEndian(guid.Data1, bytes);
    EncodeLittleEndian(guid.Data2, bytes + 4);
    EncodeLittleEndian(guid.Data3, bytes + 6);
    std::memcpy(bytes + 8, guid.Data4, 8);
    if (!Put(bytes, sizeof bytes)) {
        m_status = kStatusFailed;
        return 0;
    }
    m_status = kStatusOk;
    return sizeof bytes;
}

uint32_t RV3Buffer::WriteRaw(uint32_t count, const void* source) {
    // Count 0 is answered before the source is looked at, so a null source is accepted with it.
    // Unlike the typed writes, this call leaves the status as it was.
    if (count == 0) return 0;
    if (source == nullptr) return 3;
    if (count > static_cast<uint32_t>(INT_MAX) || !Put(source, static_cast<int>(count))) return 0;
    return count;
}

int RV3Buffer::Tell() { return m_position; }

bool RV3Buffer::IsEOF() { return m_position >= m_size; }

void RV3Buffer::SetBufferMode(int) {}

void RV3Buffer::Allocate(int size, uint8_t fill) {
    m_memory.reset();
    m_size = m_capacity = 0;
    if (size > 0) {
        m_memory.reset(new uint8_t[static_cast<std::size_t>(size)]);
        std::memset(m_memory.get(), fill, static_cast<std::size_t>(size));
        // Capacity equals the size exactly, so the first write past the end makes Reserve move the
        // data.
        m_size = m_capacity = size;
    }
    m_position = 0;
    m_status = kStatusOk;
}

void RV3Buffer::Clear() {
    // Covers the whole capacity, not just the data; size and position stay.
    if (m_memory) std::memset(m_memory.get(), 0, static_cast<std::size_t>(m_capacity));
}

int RV3Buffer::Grow(int extra) {
    // A request that is not positive or finds no room returns the old size, so a caller notices
    // failure by comparing sizes.
    if (extra <= 0 || !Reserve(static_cast<int64_t>(m_size) + extra)) return m_size;
    std::memset(m_memory.get() + m_size, 0, static_cast<std::size_t>(extra));
    m_size += extra;
    return m_size;
}

int RV3Buffer::Find(const std::string& text) {
    // Only the start of a match must lie before the position. In "abcd" at position 2, "bc" is
    // found at 1 but "cd" is not found. An empty text matches at 0 once the position has moved.
    if (m_position == 0) return -1;
    const int64_t length = static_cast<int64_t>(text.size());
    for (int i = 0; i < m_position && i + length <= m_size; ++i)
        if (std::memcmp(m_memory.get() + i, text.data(), text.size()) == 0) return i;
    return -1;
}

int RV3Buffer::ByteSum() const {
    // The sum is unsigned so that it wraps on overflow; a large one can come back negative.
    uint32_t sum = 0;
    for (int i = 0; i < m_size; ++i) sum += m_memory[i];
    return static_cast<int>(sum);
}
