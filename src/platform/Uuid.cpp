/*
 * Makes identifiers from libuuid's random bytes or from a process-wide counter, and writes them as
 * text. The first NewUuid settles which source is used unless SetUuidCounting came earlier, and
 * switching sources leaves the counter where it was.
 */
#include "platform/Uuid.h"

#include <uuid/uuid.h>

#include <cstdint>
#include <optional>

#include "platform/Headless.h"

namespace plat {

namespace {

std::optional<bool>& CountingChoice() {
    static std::optional<bool> choice;
    return choice;
}

bool Counting() {
    std::optional<bool>& choice = CountingChoice();
    if (!choice) choice = NullBackendRequested();
    return *choice;
}

uint32_t& Count() {
    static uint32_t count = 0;
    return count;
}

// libuuid keeps the 16 bytes in text order; the record's first three fields
// read them as big-endian numbers, so the text of both forms is the same.
GUID FromBytes(const uuid_t bytes) {
    GUID id{};
    // Bytes 12 34 56 78 (hexadecimal) become 0x12345678, whatever the machine's own byte order.
    id.Data1 = (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | bytes[3];
    id.Data2 = static_cast<uint16_t>((bytes[4] << 8) | bytes[5]);
    id.Data3 = static_cast<uint16_t>((bytes[6] << 8) | bytes[7]);
    for (int i = 0; i < 8; ++i) id.Data4[i] = bytes[8 + i];
    return id;
}

void AppendHex(std::wstring& text, uint32_t value, int digits) {
    static const wchar_t kDigits[] = L"0123456789ABCDEF";
    // Starts at the highest digit and keeps leading zeros: 0x1A with 4 digits shifts by 12, 8, 4
    // and 0, giving "001A". Bits above the asked digits are dropped.
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) text += kDigits[(value >> shift) & 0xF];
}

}  // namespace

GUID NewUuid() {
    if (Counting()) {
        GUID id{};
        // Raised before use, so the first identifier after a reset has Data1 = 1.
        id.Data1 = ++Count();
        return id;
    }
    uuid_t bytes;
    uuid_generate_random(bytes);
    return FromBytes(bytes);
}

std::wstring UuidText(const GUID& id) {
    std::wstring text = L"{";
    AppendHex(text, id.Data1, 8);
    text += L'-';
    AppendHex(text, id.Data2, 4);
    text += L'-';
    AppendHex(text, id.Data3, 4);
    text += L'-';
    for (int i = 0; i < 8; ++i) {
        if (i == 2) text += L'-';
        AppendHex(text, id.Data4[i], 2);
    }
    text += L'}';
    return text;
}

void SetUuidCounting(bool on) { CountingChoice() = on; }

void ResetUuidCount() { Count() = 0; }

}  // namespace plat
