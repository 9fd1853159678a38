#pragma once
// The values a Fast Infoset writer has already put into one table of a
// document (attribute values, character chunks, or the names of LOCAL-NAME).
// Every value class of the table shares one index counter, so indices follow
// the order of first use across texts, numbers, lists and booleans alike,
// exactly as a reader rebuilds the table. Numbers match by numeric equality
// (0.0 finds -0.0, a NaN finds nothing), texts exactly, lists by equal
// length and items.
//
// A document has a value for nearly every node, so the table is one open
// hash table over copies of each value's octets (texts in UTF-8, numbers as
// their bits, tagged with their class), laid one after another: no
// allocation per value, a lookup touches its slot and its key, and the text
// a writer encodes anyway is the key it looks up. A slot is chosen by the
// high bits of its hash, so the slots lie in the order of their hashes and
// growing the table moves them front to back; large tables lie in huge
// pages, whose few address translations the random lookups do not miss.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class FIValueContext {
public:
    // What a lookup found: an earlier index, or a miss that the caller writes
    // as a literal (added to the table unless the table is full).
    struct Lookup {
        bool     found;
        bool     added;
        uint32_t index;
    };

    // The hash of a value's octets, eight at a time (a word, its first
    // octet lowest) in the order they lie, then the last few as one word
    // padded with zeros, then their count: an encoder can hash a text's
    // words as it makes them.
    class Hasher {
    public:
        explicit Hasher(uint64_t seed) : h(seed) {}
        void AddWord(uint64_t word) {
            h = (h ^ word) * 0xBF58476D1CE4E5B9ull;
            h ^= h >> 31;
        }
        // Adds count octets; every call but the last adds whole words.
        void AddOctets(const char* octets, std::size_t count);
        uint64_t Finish(std::size_t octets) const {
            const uint64_t f = (h ^ (octets * 0x9E3779B97F4A7C15ull)) * 0x94D049BB133111EBull;
            return f ^ (f >> 32);
        }

    private:
        uint64_t h;
    };
    // The hasher of texts, whose hash PrepareUTF8 makes at once.
    static Hasher TextHasher() { return Hasher(static_cast<uint64_t>(Kind::Text)); }

    // Tables hold at most this many entries after the empty entry 0.
    static constexpr uint32_t MaxIndex = 1u << 20;

    // Holds only the empty text, at index 0.
    FIValueContext();
    ~FIValueContext();
    FIValueContext(const FIValueContext&)            = delete;
    FIValueContext& operator=(const FIValueContext&) = delete;
    // Back to the empty text alone, keeping the room, for the next document.
    void Clear();
    // The heap the table holds.
    std::size_t HeldBytes() const { return (slotsRoom + spareRoom) * sizeof(Slot) + keysRoom + scratch.capacity(); }

    // The index of an equal value written before; on a miss the value is
    // recorded under the next index.
    Lookup FindOrAdd(const std::wstring& text);
    // A text given in its UTF-8 form (RV3AppendStoredUTF8's).
    Lookup FindOrAddUTF8(std::string_view utf8) { return FindOrAddKey(Kind::Text, utf8); }
    // The same in two steps, so that a writer can start fetching the slots
    // of several values before it looks the first one up: the hash, which
    // also asks for the slot where the lookup starts, then the lookup.
    uint64_t PrepareUTF8(std::string_view utf8) const;
    // Writes the stored UTF-8 form of count units (RV3AppendStoredUTF8's) to
    // out, which has UTF8Room(count) octets, and gives PrepareUTF8's hash of
    // it; answers the octets written. Values are mostly short and ASCII:
    // eight units make one word, written and hashed at once.
    static std::size_t EncodeUTF8(const wchar_t* text, std::size_t count, char* out, uint64_t& hash);
    static constexpr std::size_t UTF8Room(std::size_t count) { return count * 6 + sizeof(uint64_t); }
    // Asks for the slot where the lookup of a value of this hash starts.
    void Prefetch(uint64_t hash) const {
        if (slots) __builtin_prefetch(&slots[Home(static_cast<uint32_t>(hash >> 32))]);
    }
    Lookup   FindOrAddUTF8(std::string_view utf8, uint64_t hash) { return FindOrAddKey(Kind::Text, utf8, hash); }
    Lookup FindOrAdd(int16_t value);
    Lookup FindOrAdd(int32_t value);
    Lookup FindOrAdd(int64_t value);
    Lookup FindOrAdd(float value);
    Lookup FindOrAdd(double value);
    Lookup FindOrAdd(bool value);
    Lookup FindOrAdd(const std::vector<int16_t>& items);
    Lookup FindOrAdd(const std::vector<int32_t>& items);
    Lookup FindOrAdd(const std::vector<int64_t>& items);
    Lookup FindOrAdd(const std::vector<float>& items);
    Lookup FindOrAdd(const std::vector<double>& items);
    Lookup FindOrAdd(const std::vector<bool>& items);

private:
    // Values of different classes never match, even with equal octets.
    enum class Kind : uint8_t { None, Text, Short, Int, Long, Float, Double, Bool, ShortList, IntList, LongList,
                                FloatList, DoubleList, BoolList };

    // A key's record in keys: its index, its size, its kind, then its
    // octets. A slot holds where the record lies and the high bits of its
    // hash, so that most slots that do not match are passed by without
    // reading a record.
    struct Slot {
        uint32_t tag;
        uint32_t offset;  // Empty for a free slot
    };
    static constexpr uint32_t    Empty        = 0xFFFFFFFF;
    static constexpr std::size_t RecordHeader = 2 * sizeof(uint32_t) + 1;

    Lookup FindOrAddKey(Kind kind, std::string_view key) { return FindOrAddKey(kind, key, Hash(kind, key)); }
    Lookup FindOrAddKey(Kind kind, std::string_view key, uint64_t hash);
    static uint64_t Hash(Kind kind, std::string_view key);
    template <class T>
    Lookup FindOrAddItems(Kind kind, const std::vector<T>& items);
    // Claims the next index for a value that is never found again (a NaN).
    Lookup Unmatched();
    void   Grow();

    // The slot where a probe for tag starts.
    std::size_t Home(uint32_t tag) const { return tag >> slotShift; }
    // Room for count more octets of keys.
    void ReserveKeys(std::size_t count) {
        if (keysRoom - keysSize < count) GrowKeys(count);
    }
    void GrowKeys(std::size_t count);

    // The table lies at the front of a block of slotsRoom slots; a table
    // grows into the front of the spare block, which then holds the old
    // one. A document after a larger one starts small again in the same
    // blocks, so that emptying a table costs what its document used.
    Slot*       slots     = nullptr;  // slotCount of them, a power of two, at most half full
    std::size_t slotCount = 0;
    std::size_t slotsRoom = 0;
    Slot*       spare     = nullptr;
    std::size_t spareRoom = 0;
    unsigned    slotShift = 32;       // 32 less the bits of slotCount
    std::size_t used      = 0;        // slots in use
    uint32_t    nextIndex;
    char*       keys     = nullptr;   // every key, one after another, each after its size and kind
    std::size_t keysSize = 0;
    std::size_t keysRoom = 0;
    std::string scratch;              // the key being looked up
};
