#include "rv3/xml/FIValueContext.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/RV3UTF8.h"
#include "platform/LargeBlock.h"
#include "rv3/xml/RV3FastInfoset.h"

namespace {

constexpr std::size_t kFirstSlots = 32;
constexpr unsigned    kFirstShift = 32 - 5;
constexpr std::size_t kFirstKeys  = 4096;

// Room of a table's slots or keys. From a huge page up it is a large block
// of whole huge pages: a large table is looked up at random, and each
// lookup of a table in small pages missed its address translation.
std::size_t RoundRoom(std::size_t bytes) {
    if (bytes < plat::kLargeBlockBytes) return bytes;
    return (bytes + plat::kLargeBlockBytes - 1) / plat::kLargeBlockBytes * plat::kLargeBlockBytes;
}

// bytes as RoundRoom gave them.
void* AllocateRoom(std::size_t bytes) {
    return bytes >= plat::kLargeBlockBytes ? plat::AllocateLargeBlock(bytes) : ::operator new(bytes);
}

void FreeRoom(void* room, std::size_t bytes) {
    if (!room) return;
    if (bytes >= plat::kLargeBlockBytes)
        plat::FreeLargeBlock(room);
    else
        ::operator delete(room);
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

// Keys are mostly short: compared a word at a time, the last word
// overlapping the one before, without a library call.
bool SameOctets(const char* a, const char* b, std::size_t count) {
    auto word = [](const char* at) {
        uint64_t w;
        std::memcpy(&w, at, sizeof w);
        return w;
    };
    if (count >= 8) {
        for (std::size_t i = 0; i + 8 < count; i += 8)
            if (word(a + i) != word(b + i)) return false;
        return word(a + count - 8) == word(b + count - 8);
    }
    if (count >= 4) {
        uint32_t a0, b0, a1, b1;
        std::memcpy(&a0, a, 4);
        std::memcpy(&b0, b, 4);
        std::memcpy(&a1, a + count - 4, 4);
        std::memcpy(&b1, b + count - 4, 4);
        return a0 == b0 && a1 == b1;
    }
    for (std::size_t i = 0; i < count; ++i)
        if (a[i] != b[i]) return false;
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

FIValueContext::~FIValueContext() {
    FreeRoom(slots, slotsRoom * sizeof(Slot));
    FreeRoom(spare, spareRoom * sizeof(Slot));
    FreeRoom(keys, keysRoom);
}

void FIValueContext::Clear() {
    if (slots) {
        // The next document on the thread is most often like this one (the
        // same file saved again): its table starts at the size this one's
        // values needed, so it does not grow through every size on the
        // way. A document after a larger one still empties only what its
        // predecessor used.
        slotCount = kFirstSlots;
        slotShift = kFirstShift;
        while (used * 2 > slotCount) {
            slotCount <<= 1;
            --slotShift;
        }
        // Every slot's offset becomes Empty.
        std::memset(static_cast<void*>(slots), 0xFF, slotCount * sizeof(Slot));
    }
    keysSize  = 0;
    used      = 0;
    nextIndex = 1;
}

void FIValueContext::GrowKeys(std::size_t count) {
    const std::size_t room  = RoundRoom(std::max({keysRoom * 2, keysSize + count, kFirstKeys}));
    char*             moved = static_cast<char*>(AllocateRoom(room));
    if (keysSize > 0) std::memcpy(moved, keys, keysSize);
    FreeRoom(keys, keysRoom);
    keys     = moved;
    keysRoom = room;
}

// Each word mixed through a multiplication: texts are short and the table
// sees a value for nearly every node written. The last octets are read as
// whole words that may overlap the ones before (a copy of a few octets into
// a word costs a stall when the word is read).
void FIValueContext::Hasher::AddOctets(const char* octets, std::size_t count) {
    auto load = [](const char* at, auto word) {
        std::memcpy(&word, at, sizeof word);
        return static_cast<uint64_t>(word);
    };
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) AddWord(load(octets + i, uint64_t{}));
    const std::size_t rest = count - i;
    if (rest == 0) return;
    if (count >= 8) {
        AddWord(load(octets + count - 8, uint64_t{}) >> (8 * (8 - rest)));
    } else if (rest >= 4) {
        AddWord(load(octets, uint32_t{}) | (load(octets + count - 4, uint32_t{}) >> (8 * (8 - rest)) << 32));
    } else {
        uint64_t word = 0;
        for (std::size_t k = 0; k < rest; ++k) word |= uint64_t{static_cast<uint8_t>(octets[k])} << (8 * k);
        AddWord(word);
    }
}

uint64_t FIValueContext::Hash(Kind kind, std::string_view key) {
    Hasher hasher(static_cast<uint64_t>(kind));
    hasher.AddOctets(key.data(), key.size());
    return hasher.Finish(key.size());
}

namespace {

#if defined(__SSE2__)
// Four units at and after units as four octets, the first lowest; false
// when one is not ASCII.
bool PackFour(const wchar_t* units, uint32_t& octets) {
    static_assert(sizeof(wchar_t) == 4);
    const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units));
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(four, _mm_set1_epi32(~0x7F)), _mm_setzero_si128())) != 0xFFFF)
        return false;
    const __m128i halves = _mm_packs_epi32(four, four);
    octets               = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(halves, halves)));
    return true;
}

// The same for eight units.
bool PackEight(const wchar_t* units, uint64_t& octets) {
    const __m128i low  = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + 4));
    const __m128i all  = _mm_or_si128(low, high);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(all, _mm_set1_epi32(~0x7F)), _mm_setzero_si128())) != 0xFFFF)
        return false;
    const __m128i halves = _mm_packs_epi32(low, high);
    octets               = static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_packus_epi16(halves, halves)));
    return true;
}
#else
template <class Word>
bool PackUnits(const wchar_t* units, Word& octets) {
    uint32_t high = 0;
    uint64_t word = 0;
    for (std::size_t i = 0; i < sizeof(Word); ++i) {
        const auto unit = static_cast<uint32_t>(units[i]);
        high |= unit;
        word |= uint64_t{unit & 0xFF} << (8 * i);
    }
    octets = static_cast<Word>(word);
    return high < 0x80;
}
bool PackFour(const wchar_t* units, uint32_t& octets) { return PackUnits(units, octets); }
bool PackEight(const wchar_t* units, uint64_t& octets) { return PackUnits(units, octets); }
#endif

// The last count % 8 units of an ASCII text of count units, of which all
// whole words before are ASCII, as a word: read as whole words that may
// overlap the ones before, never past the end.
bool PackLast(const wchar_t* text, std::size_t count, uint64_t& word) {
    const std::size_t rest = count % 8;
    if (count >= 8) {
        if (!PackEight(text + count - 8, word)) return false;
        word >>= 8 * (8 - rest);
        return true;
    }
    if (count >= 4) {
        uint32_t low, high;
        if (!PackFour(text, low) || !PackFour(text + count - 4, high)) return false;
        word = low | (uint64_t{high} >> (8 * (8 - count)) << 32);
        return true;
    }
    uint32_t units = 0;
    word           = 0;
    for (std::size_t i = 0; i < count; ++i) {
        units |= static_cast<uint32_t>(text[i]);
        word |= uint64_t{static_cast<uint32_t>(text[i]) & 0xFF} << (8 * i);
    }
    return units < 0x80;
}

}  // namespace

std::size_t FIValueContext::EncodeUTF8(const wchar_t* text, std::size_t count, char* out, uint64_t& hash) {
    Hasher      hasher = TextHasher();
    std::size_t at     = 0;
    uint64_t    word;
    for (; at + 8 <= count && PackEight(text + at, word); at += 8) {
        std::memcpy(out + at, &word, sizeof word);
        hasher.AddWord(word);
    }
    if (at == count) {
        hash = hasher.Finish(count);
        return count;
    }
    if (at + 8 > count && PackLast(text, count, word)) {
        // The word may pass the end: out has room for it.
        std::memcpy(out + at, &word, sizeof word);
        hasher.AddWord(word);
        hash = hasher.Finish(count);
        return count;
    }
    // From the first word that is not all ASCII on.
    const std::size_t octets = at + RV3EncodeStoredUTF8(text + at, count - at, out + at);
    hasher.AddOctets(out + at, octets - at);
    hash = hasher.Finish(octets);
    return octets;
}

uint64_t FIValueContext::PrepareUTF8(std::string_view utf8) const {
    const uint64_t hash = Hash(Kind::Text, utf8);
    Prefetch(hash);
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
    if (!slots) {
        slots     = static_cast<Slot*>(AllocateRoom(kFirstSlots * sizeof(Slot)));
        slotsRoom = kFirstSlots;
        slotCount = kFirstSlots;
        slotShift = kFirstShift;
        std::memset(static_cast<void*>(slots), 0xFF, slotCount * sizeof(Slot));
    }
    const uint32_t    tag  = static_cast<uint32_t>(hash >> 32);
    const std::size_t mask = slotCount - 1;
    std::size_t       at   = Home(tag);
    for (;; at = (at + 1) & mask) {
        const Slot slot = slots[at];
        if (slot.offset == Empty) break;
        if (slot.tag != tag) continue;
        const char* record = keys + slot.offset;
        uint32_t    header[2];
        std::memcpy(header, record, sizeof header);
        if (header[1] == key.size() && static_cast<Kind>(record[sizeof header]) == kind &&
            SameOctets(record + RecordHeader, key.data(), key.size()))
            return {true, false, header[0]};
    }
    if (nextIndex > MaxIndex) return {false, false, 0};
    // Keys past what an offset reaches (never in practice) take their index
    // but are never found again, as a NaN.
    if (key.size() > Empty - RecordHeader || keysSize + RecordHeader + key.size() >= Empty) return Unmatched();
    const uint32_t    header[2] = {nextIndex, static_cast<uint32_t>(key.size())};
    const std::size_t offset    = keysSize;
    ReserveKeys(RecordHeader + key.size());
    slots[at] = {tag, static_cast<uint32_t>(offset)};
    keysSize += RecordHeader + key.size();
    char* record = keys + offset;
    std::memcpy(record, header, sizeof header);
    record[sizeof header] = static_cast<char>(kind);
    if (!key.empty()) std::memcpy(record + RecordHeader, key.data(), key.size());
    if (++used * 2 > slotCount) Grow();
    return {false, true, nextIndex++};
}

void FIValueContext::Grow() {
    // Four times the room while the table is small, to move its first
    // entries fewer times.
    const unsigned    steps = slotCount < (std::size_t{1} << 16) ? 2 : 1;
    const std::size_t count = slotCount << steps;
    if (spareRoom < count) {
        FreeRoom(spare, spareRoom * sizeof(Slot));
        spare     = nullptr;
        spareRoom = 0;
        const std::size_t bytes = RoundRoom(count * sizeof(Slot));
        spare                   = static_cast<Slot*>(AllocateRoom(bytes));
        spareRoom               = bytes / sizeof(Slot);
    }
    Slot* const       grown     = spare;
    const std::size_t grownRoom = spareRoom;
    std::memset(static_cast<void*>(grown), 0xFF, count * sizeof(Slot));
    const unsigned    shift = slotShift - steps;
    const std::size_t mask  = count - 1;
    // The old slots lie in the order of their homes, and so do their new
    // homes: the new table fills front to back.
    for (std::size_t i = 0; i < slotCount; ++i) {
        const Slot slot = slots[i];
        if (slot.offset == Empty) continue;
        std::size_t at = slot.tag >> shift;
        while (grown[at].offset != Empty) at = (at + 1) & mask;
        grown[at] = slot;
    }
    spare     = slots;
    spareRoom = slotsRoom;
    slots     = grown;
    slotsRoom = grownRoom;
    slotCount = count;
    slotShift = shift;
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
