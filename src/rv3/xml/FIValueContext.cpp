#include "rv3/xml/FIValueContext.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "base/RV3UTF8.h"
#include "rv3/xml/RV3FastInfoset.h"

namespace {

constexpr std::size_t kFirstSlots = 32;

// Eight octets at a time, each step mixed through a multiplication: texts
// are short and the table sees a value for nearly every node written. The
// last octets are read as whole words that may overlap the ones before (a
// copy of a few octets into a word costs a stall when the word is read).
uint64_t HashOctets(std::string_view key, uint64_t seed) {
    uint64_t          h = seed ^ (key.size() * 0x9E3779B97F4A7C15ull);
    const char*       p = key.data();
    const std::size_t n = key.size();
    auto mix = [&h](uint64_t word) {
        h = (h ^ word) * 0xBF58476D1CE4E5B9ull;
        h ^= h >> 31;
    };
    auto load = [](const char* at, auto word) {
        std::memcpy(&word, at, sizeof word);
        return static_cast<uint64_t>(word);
    };
    std::size_t i = 0;
    for (; i + 8 < n; i += 8) mix(load(p + i, uint64_t{}));
    if (n >= 8) {
        mix(load(p + n - 8, uint64_t{}));
    } else if (n >= 4) {
        mix(load(p, uint32_t{}) | (load(p + n - 4, uint32_t{}) << 32));
    } else if (n > 0) {
        mix(static_cast<uint8_t>(p[0]) | (uint64_t{static_cast<uint8_t>(p[n / 2])} << 8) |
            (uint64_t{static_cast<uint8_t>(p[n - 1])} << 16));
    }
    h *= 0x94D049BB133111EBull;
    return h ^ (h >> 32);
}

// Keys of floating-point values: the bits, with -0.0 folded into 0.0; none
// for a NaN, which never matches.
bool FloatBits(float value, uint32_t& bits) {
    if (std::isnan(value)) return false;
    bits = std::bit_cast<uint32_t>(value == 0.0f ? 0.0f : value);
    return true;
}

bool FloatBits(double value, uint64_t& bits) {
    if (std::isnan(value)) return false;
    bits = std::bit_cast<uint64_t>(value == 0.0 ? 0.0 : value);
    return true;
}

template <class T>
std::string_view Octets(const T& value) {
    return std::string_view(reinterpret_cast<const char*>(&value), sizeof value);
}

}  // namespace

// The empty text is index 0 without an entry, so that a context that sees
// no value asks the heap for nothing.
FIValueContext::FIValueContext() : nextIndex(1) {}

void FIValueContext::Clear() {
    std::fill(slots.begin(), slots.end(), Slot{0, Empty});
    keys.clear();
    used      = 0;
    nextIndex = 1;
}

uint64_t FIValueContext::Hash(Kind kind, std::string_view key) { return HashOctets(key, static_cast<uint64_t>(kind)); }

uint64_t FIValueContext::PrepareUTF8(std::string_view utf8) const {
    const uint64_t hash = Hash(Kind::Text, utf8);
    if (!slots.empty()) __builtin_prefetch(&slots[static_cast<uint32_t>(hash >> 32) & (slots.size() - 1)]);
    return hash;
}

FIValueContext::Lookup FIValueContext::Unmatched() {
    if (nextIndex > MaxIndex) return {false, false, 0};
    return {false, true, nextIndex++};
}

FIValueContext::Lookup FIValueContext::FindOrAddKey(Kind kind, std::string_view key, uint64_t hash) {
    // The high half of the hash picks the slot and is kept in it, so that
    // growing the table moves slots without hashing their keys again.
    if (kind == Kind::Text && key.empty()) return {true, false, 0};
    if (slots.empty()) slots.assign(kFirstSlots, Slot{0, Empty});
    const uint32_t    tag  = static_cast<uint32_t>(hash >> 32);
    const std::size_t mask = slots.size() - 1;
    std::size_t       at   = tag & mask;
    for (;; at = (at + 1) & mask) {
        const Slot slot = slots[at];
        if (slot.offset == Empty) break;
        if (slot.tag != tag) continue;
        const char* record = keys.data() + slot.offset;
        uint32_t    header[2];
        std::memcpy(header, record, sizeof header);
        if (header[1] == key.size() && static_cast<Kind>(record[sizeof header]) == kind &&
            (key.empty() || std::memcmp(record + RecordHeader, key.data(), key.size()) == 0))
            return {true, false, header[0]};
    }
    if (nextIndex > MaxIndex) return {false, false, 0};
    // Keys past what an offset reaches (never in practice) take their index
    // but are never found again, as a NaN.
    if (key.size() > Empty - RecordHeader || keys.size() + RecordHeader + key.size() >= Empty) return Unmatched();
    const uint32_t    header[2] = {nextIndex, static_cast<uint32_t>(key.size())};
    const std::size_t offset    = keys.size();
    slots[at] = {tag, static_cast<uint32_t>(offset)};
    keys.resize(offset + RecordHeader + key.size());
    char* record = keys.data() + offset;
    std::memcpy(record, header, sizeof header);
    record[sizeof header] = static_cast<char>(kind);
    if (!key.empty()) std::memcpy(record + RecordHeader, key.data(), key.size());
    if (++used * 2 > slots.size()) Grow();
    return {false, true, nextIndex++};
}

void FIValueContext::Grow() {
    // Four times the room while the table is small, to move its first
    // entries fewer times.
    std::vector<Slot> grown(slots.size() * (slots.size() < (std::size_t{1} << 16) ? 4 : 2), Slot{0, Empty});
    const std::size_t mask = grown.size() - 1;
    for (const Slot slot : slots) {
        if (slot.offset == Empty) continue;
        std::size_t at = slot.tag & mask;
        while (grown[at].offset != Empty) at = (at + 1) & mask;
        grown[at] = slot;
    }
    slots.swap(grown);
}

FIValueContext::Lookup FIValueContext::FindOrAdd(const std::wstring& text) {
    // Names and short texts are encoded on the stack.
    constexpr std::size_t kShort = 32;
    if (text.size() <= kShort) {
        char utf8[RV3StoredUTF8Room(kShort)];
        return FindOrAddKey(Kind::Text, std::string_view(utf8, RV3EncodeStoredUTF8(text.data(), text.size(), utf8)));
    }
    scratch.clear();
    RV3AppendStoredUTF8(scratch, text.data(), text.size());
    return FindOrAddKey(Kind::Text, scratch);
}


FIValueContext::Lookup FIValueContext::FindOrAdd(int16_t value) { return FindOrAddKey(Kind::Short, Octets(value)); }
FIValueContext::Lookup FIValueContext::FindOrAdd(int32_t value) { return FindOrAddKey(Kind::Int, Octets(value)); }
FIValueContext::Lookup FIValueContext::FindOrAdd(int64_t value) { return FindOrAddKey(Kind::Long, Octets(value)); }
FIValueContext::Lookup FIValueContext::FindOrAdd(bool value) { return FindOrAddKey(Kind::Bool, Octets(value)); }

FIValueContext::Lookup FIValueContext::FindOrAdd(float value) {
    uint32_t bits;
    return FloatBits(value, bits) ? FindOrAddKey(Kind::Float, Octets(bits)) : Unmatched();
}

FIValueContext::Lookup FIValueContext::FindOrAdd(double value) {
    uint64_t bits;
    return FloatBits(value, bits) ? FindOrAddKey(Kind::Double, Octets(bits)) : Unmatched();
}

template <class T>
FIValueContext::Lookup FIValueContext::FindOrAddItems(Kind kind, const std::vector<T>& items) {
    scratch.clear();
    for (const T item : items) {
        if constexpr (std::is_floating_point_v<T>) {
            std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t> bits;
            if (!FloatBits(item, bits)) return Unmatched();
            scratch.append(Octets(bits));
        } else {
            scratch.append(Octets(item));
        }
    }
    return FindOrAddKey(kind, scratch);
}

FIValueContext::Lookup FIValueContext::FindOrAdd(const std::vector<int16_t>& items) {
    return FindOrAddItems(Kind::ShortList, items);
}
FIValueContext::Lookup FIValueContext::FindOrAdd(const std::vector<int32_t>& items) {
    return FindOrAddItems(Kind::IntList, items);
}
FIValueContext::Lookup FIValueContext::FindOrAdd(const std::vector<int64_t>& items) {
    return FindOrAddItems(Kind::LongList, items);
}
FIValueContext::Lookup FIValueContext::FindOrAdd(const std::vector<float>& items) {
    return FindOrAddItems(Kind::FloatList, items);
}
FIValueContext::Lookup FIValueContext::FindOrAdd(const std::vector<double>& items) {
    return FindOrAddItems(Kind::DoubleList, items);
}

FIValueContext::Lookup FIValueContext::FindOrAdd(const std::vector<bool>& items) {
    // The count, then the values eight to an octet.
    scratch.assign(Octets(static_cast<uint64_t>(items.size())));
    uint8_t octet = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        octet = static_cast<uint8_t>((octet << 1) | (items[i] ? 1 : 0));
        if (i % 8 == 7) scratch.push_back(static_cast<char>(octet));
    }
    if (items.size() % 8 != 0) scratch.push_back(static_cast<char>(octet));
    return FindOrAddKey(Kind::BoolList, scratch);
}
