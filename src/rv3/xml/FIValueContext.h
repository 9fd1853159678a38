#pragma once
// The values a Fast Infoset writer has already put into one value table of a
// document (attribute values, or character chunks). Every value class of the
// table shares one index counter, so indices follow the order of first use
// across texts, numbers, lists and booleans alike, exactly as a reader
// rebuilds the table. Numbers match by numeric equality (0.0 finds -0.0, a
// NaN finds nothing), texts exactly, lists by equal length and items.

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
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

    // Tables hold at most this many entries after the empty entry 0.
    static constexpr uint32_t MaxIndex = 1u << 20;

    // Holds only the empty text, at index 0.
    FIValueContext();

    // The index of an equal value written before; on a miss the value is
    // recorded under the next index.
    Lookup FindOrAdd(const std::wstring& text);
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
    // Claims the next index, or reports a full table.
    Lookup Miss();
    template <class Map, class Key>
    Lookup FindOrAddIn(Map& map, const Key& key);

    uint32_t nextIndex;

    std::unordered_map<std::wstring, uint32_t> texts;
    std::unordered_map<int16_t, uint32_t>      shorts;
    std::unordered_map<int32_t, uint32_t>      ints;
    std::unordered_map<int64_t, uint32_t>      longs;
    // Floating-point keys are bit patterns with -0.0 folded into 0.0, so that
    // hashing and ordering agree with numeric equality; NaNs are never stored.
    std::unordered_map<uint32_t, uint32_t>     floats;
    std::unordered_map<uint64_t, uint32_t>     doubles;
    std::map<std::vector<int16_t>, uint32_t>   shortLists;
    std::map<std::vector<int32_t>, uint32_t>   intLists;
    std::map<std::vector<int64_t>, uint32_t>   longLists;
    std::map<std::vector<uint32_t>, uint32_t>  floatLists;
    std::map<std::vector<uint64_t>, uint32_t>  doubleLists;
    std::map<std::vector<bool>, uint32_t>      boolLists;
    uint32_t                                   boolIndex[2];  // 0 until that value is written
};
