#include "rv3/xml/FIValueContext.h"

#include <bit>
#include <cmath>
#include <optional>

namespace {

std::optional<uint32_t> FloatKey(float value) {
    if (std::isnan(value)) return std::nullopt;
    return std::bit_cast<uint32_t>(value == 0.0f ? 0.0f : value);
}

std::optional<uint64_t> DoubleKey(double value) {
    if (std::isnan(value)) return std::nullopt;
    return std::bit_cast<uint64_t>(value == 0.0 ? 0.0 : value);
}

template <class Key, class Value, class ToKey>
std::optional<std::vector<Key>> ListKey(const std::vector<Value>& items, ToKey toKey) {
    std::vector<Key> key;
    key.reserve(items.size());
    for (const Value item : items) {
        const auto itemKey = toKey(item);
        if (!itemKey) return std::nullopt;
        key.push_back(*itemKey);
    }
    return key;
}

}  // namespace

FIValueContext::FIValueContext() : nextIndex(1), boolIndex{0, 0} { texts.emplace(std::wstring(), 0); }

FIValueContext::Lookup FIValueContext::Miss() {
    if (nextIndex > MaxIndex) return {false, false, 0};
    return {false, true, nextIndex++};
}

template <class Map, class Key>
FIValueContext::Lookup FIValueContext::FindOrAddIn(Map& map, const Key& key) {
    const auto found = map.find(key);
    if (found != map.end()) return {true, false, found->second};
    const Lookup lookup = Miss();
    if (lookup.added) map.emplace(key, lookup.index);
    return lookup;
}

FIValueContext::Lookup FIValueContext::FindOrAdd(const std::wstring& text) { return FindOrAddIn(texts, text); }
FIValueContext::Lookup FIValueContext::FindOrAdd(int16_t value) { return FindOrAddIn(shorts, value); }
FIValueContext::Lookup FIValueContext::FindOrAdd(int32_t value) { return FindOrAddIn(ints, value); }
FIValueContext::Lookup FIValueContext::FindOrAdd(int64_t value) { return FindOrAddIn(longs, value); }

FIValueContext::Lookup FIValueContext::FindOrAdd(float value) {
    const auto key = FloatKey(value);
    return key ? FindOrAddIn(floats, *key) : Miss();
}

FIValueContext::Lookup FIValueContext::FindOrAdd(double value) {
    const auto key = DoubleKey(value);
    return key ? FindOrAddIn(doubles, *key) : Miss();
}

FIValueContext::Lookup FIValueContext::FindOrAdd(bool value) {
    uint32_t& index = boolIndex[value ? 1 : 0];
    if (index != 0) return {true, false, index};
    const Lookup lookup = Miss();
    if (lookup.added) index = lookup.index;
    return lookup;
}

FIValueContext::Lookup FIValueContext::FindOrAdd(const std::vector<int16_t>& items) {
    return FindOrAddIn(shortLists, items);
}
FIValueContext::Lookup FIValueContext::FindOrAdd(const std::vector<int32_t>& items) {
    return FindOrAddIn(intLists, items);
}
FIValueContext::Lookup FIValueContext::FindOrAdd(const std::vector<int64_t>& items) {
    return FindOrAddIn(longLists, items);
}
FIValueContext::Lookup FIValueContext::FindOrAdd(const std::vector<bool>& items) {
    return FindOrAddIn(boolLists, items);
}

FIValueContext::Lookup FIValueContext::FindOrAdd(const std::vector<float>& items) {
    const auto key = ListKey<uint32_t>(items, FloatKey);
    return key ? FindOrAddIn(floatLists, *key) : Miss();
}

FIValueContext::Lookup FIValueContext::FindOrAdd(const std::vector<double>& items) {
    const auto key = ListKey<uint64_t>(items, DoubleKey);
    return key ? FindOrAddIn(doubleLists, *key) : Miss();
}
