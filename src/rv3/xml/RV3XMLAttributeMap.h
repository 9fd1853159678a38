#pragma once
// The attributes of one XML element: values by name, kept in code unit
// order of the names so that writers never depend on insertion order. Most
// elements carry a handful of attributes, so the entries lie in one sorted
// array cut from RV3XMLNodePool instead of a tree node each: reading and
// deleting a document made and freed a map node per attribute, a tenth of
// the time of reading a settings file.
//
// The map lends its values: it neither copies nor deletes them (the tree
// that holds it does). Entries are pairs of a name and a value, as in
// std::map, reached through constant positions so that no name changes in
// place. Inserting or erasing moves the entries after the place, so positions
// held across a change are no longer valid, and storing names in reverse
// order would cost the square of their number: documents from outside,
// whose attributes come in any order, are appended unordered and sorted once
// (AppendAll, Sort). Entries are found by binary search; inserting at
// the end (writers store names in order) does not search at all.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include "rv3/xml/RV3XMLName.h"

class RV3XMLDataAny;

class RV3XMLAttributeMap {
public:
    // Code unit order, as std::less of the texts, without a library call
    // for each of the short names attributes have. Names sharing one text
    // are equal without a comparison.
    struct Order {
        static bool Less(std::wstring_view a, std::wstring_view b) noexcept {
            const std::size_t common = a.size() < b.size() ? a.size() : b.size();
            for (std::size_t i = 0; i < common; ++i)
                if (a[i] != b[i]) return a[i] < b[i];
            return a.size() < b.size();
        }
        bool operator()(const RV3XMLName& a, const RV3XMLName& b) const noexcept {
            return &a.Get() != &b.Get() && Less(a.Get(), b.Get());
        }
        bool operator()(const RV3XMLName& a, std::wstring_view b) const noexcept { return Less(a.Get(), b); }
        bool operator()(std::wstring_view a, const RV3XMLName& b) const noexcept { return Less(a, b.Get()); }
    };

    using key_type       = RV3XMLName;
    using mapped_type    = RV3XMLDataAny*;
    using value_type     = std::pair<RV3XMLName, RV3XMLDataAny*>;
    using size_type      = std::size_t;
    using iterator       = const value_type*;
    using const_iterator = const value_type*;

    // An empty map holds no memory.
    RV3XMLAttributeMap() noexcept = default;
    // The same names and the same value pointers.
    RV3XMLAttributeMap(const RV3XMLAttributeMap& other);
    RV3XMLAttributeMap(RV3XMLAttributeMap&& other) noexcept { swap(other); }
    RV3XMLAttributeMap& operator=(const RV3XMLAttributeMap& other);
    RV3XMLAttributeMap& operator=(RV3XMLAttributeMap&& other) noexcept;
    ~RV3XMLAttributeMap();

    const_iterator begin() const noexcept { return entries; }
    const_iterator end() const noexcept { return entries + count_; }
    const_iterator cbegin() const noexcept { return entries; }
    const_iterator cend() const noexcept { return entries + count_; }
    size_type size() const noexcept { return count_; }
    bool empty() const noexcept { return count_ == 0; }
    Order key_comp() const noexcept { return {}; }

    // The entry of name, or end.
    const_iterator find(std::wstring_view name) const noexcept { return Mutable().Find(name); }
    const_iterator find(const RV3XMLName& name) const noexcept { return Mutable().Find(name); }
    // 1 when name has an entry, 0 otherwise.
    size_type count(std::wstring_view name) const noexcept { return find(name) != end() ? 1 : 0; }
    size_type count(const RV3XMLName& name) const noexcept { return find(name) != end() ? 1 : 0; }
    // The first entry whose name is not before name.
    const_iterator lower_bound(std::wstring_view name) const noexcept { return Mutable().LowerBound(name); }
    const_iterator lower_bound(const RV3XMLName& name) const noexcept { return Mutable().LowerBound(name); }

    // Adds an entry for name before hint, which must be the place that keeps
    // the order (the lower bound of name, with no entry of that name).
    iterator emplace_hint(const_iterator hint, RV3XMLName name, RV3XMLDataAny* value);
    // Adds an entry for name unless it has one; the entry and whether it is new.
    std::pair<iterator, bool> emplace(RV3XMLName name, RV3XMLDataAny* value);
    std::pair<iterator, bool> insert(value_type entry) { return emplace(entry.first, entry.second); }
    // Removes the entry at position; the entry after it, or end.
    iterator erase(const_iterator position);
    // Removes the entry of name; 1 when there was one, 0 otherwise.
    size_type erase(std::wstring_view name);
    // The value of the entry at position, to replace it.
    RV3XMLDataAny*& ValueAt(const_iterator position) noexcept { return entries[position - entries].second; }
    // Moves count entries in after every other, whatever their order, in
    // one allocation; answers whether Sort must follow before the map is
    // searched or walked in order. The entries keep their values when this
    // raises (out of memory).
    bool AppendAll(value_type* added, std::size_t count);
    // Orders the entries by name; of entries with equal names the last
    // appended stays and dropped receives the values of the others, except
    // one that is the kept value itself.
    void Sort(void (*dropped)(RV3XMLDataAny*)) noexcept;
    // Removes every entry; keeps the memory for the next ones.
    void clear() noexcept;
    void swap(RV3XMLAttributeMap& other) noexcept {
        std::swap(entries, other.entries);
        std::swap(count_, other.count_);
        std::swap(capacity, other.capacity);
    }

private:
    RV3XMLAttributeMap& Mutable() const noexcept { return const_cast<RV3XMLAttributeMap&>(*this); }
    template <class Key>
    value_type* LowerBound(const Key& name) noexcept {
        value_type* first = entries;
        std::size_t length = count_;
        while (length > 0) {
            const std::size_t half = length / 2;
            if (Order()(first[half].first, name)) {
                first += half + 1;
                length -= half + 1;
            } else {
                length = half;
            }
        }
        return first;
    }
    template <class Key>
    value_type* Find(const Key& name) noexcept {
        value_type* place = LowerBound(name);
        return place != entries + count_ && !Order()(name, place->first) ? place : entries + count_;
    }
    // Room for at least wanted entries (exactly wanted with exact), moving
    // the present ones over.
    void Reserve(std::uint32_t wanted, bool exact = false);
    void Grow();
    void Release() noexcept;
    // Sorts a few entries that all have lasting names, in the order the last
    // such sort on this thread found when it was given the same names;
    // false, with nothing done, for others.
    bool SortAsLastOrder() noexcept;

    value_type*   entries = nullptr;
    std::uint32_t count_ = 0;
    std::uint32_t capacity = 0;
};
