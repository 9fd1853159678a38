#include "rv3/xml/RV3XMLAttributeMap.h"

#include <algorithm>
#include <new>

#include "rv3/xml/RV3XMLNodePool.h"

namespace {

// Most elements have one to four attributes: one allocation serves them.
constexpr std::uint32_t kFirstCapacity = 4;

// Attribute counts up to this are sorted by insertion.
constexpr std::uint32_t kInPlaceSort = 32;

// The order the last sort on this thread found for up to this many
// attributes: the names it was given, all lasting (their texts never move or
// die, so an address is the name), and which of them each place took.
constexpr std::uint32_t kRememberedOrder = 16;
struct LastOrder {
    std::uint32_t       count = 0;
    const std::wstring* names[kRememberedOrder];
    std::uint8_t        from[kRememberedOrder];
};
thread_local LastOrder t_lastOrder;

}  // namespace

RV3XMLAttributeMap::RV3XMLAttributeMap(const RV3XMLAttributeMap& other) {
    if (other.count_ == 0) return;
    Reserve(other.count_);
    for (const value_type& entry : other) {
        new (entries + count_) value_type(entry);
        ++count_;
    }
}

RV3XMLAttributeMap& RV3XMLAttributeMap::operator=(const RV3XMLAttributeMap& other) {
    if (&other != this) {
        RV3XMLAttributeMap copy(other);
        swap(copy);
    }
    return *this;
}

RV3XMLAttributeMap& RV3XMLAttributeMap::operator=(RV3XMLAttributeMap&& other) noexcept {
    if (&other != this) {
        Release();
        swap(other);
    }
    return *this;
}

RV3XMLAttributeMap::~RV3XMLAttributeMap() { Release(); }

void RV3XMLAttributeMap::Reserve(std::uint32_t wanted, bool exact) {
    if (wanted <= capacity) return;
    std::size_t grown = capacity ? capacity : kFirstCapacity;
    while (grown < wanted) grown *= 2;
    if (exact) grown = wanted;
    if (grown > UINT32_MAX) grown = UINT32_MAX;
    auto* fresh = static_cast<value_type*>(RV3XMLNodePool::Allocate(grown * sizeof(value_type)));
    for (std::uint32_t i = 0; i < count_; ++i) {
        new (fresh + i) value_type(std::move(entries[i]));
        entries[i].~value_type();
    }
    if (entries) RV3XMLNodePool::Free(entries, capacity * sizeof(value_type));
    entries = fresh;
    capacity = static_cast<std::uint32_t>(grown);
}

void RV3XMLAttributeMap::Grow() {
    if (count_ == UINT32_MAX) throw std::bad_alloc();
    Reserve(count_ + 1);
}

RV3XMLAttributeMap::iterator RV3XMLAttributeMap::emplace_hint(const_iterator hint, RV3XMLName name,
                                                              RV3XMLDataAny* value) {
    const std::uint32_t place = static_cast<std::uint32_t>(hint - entries);
    if (count_ == capacity) Grow();
    new (entries + count_) value_type(std::move(name), value);
    ++count_;
    // Moves the new entry down to its place, the others one step up.
    if (place != count_ - 1) std::rotate(entries + place, entries + count_ - 1, entries + count_);
    return entries + place;
}

std::pair<RV3XMLAttributeMap::iterator, bool> RV3XMLAttributeMap::emplace(RV3XMLName name, RV3XMLDataAny* value) {
    value_type* place = LowerBound(name);
    if (place != entries + count_ && !Order()(name, place->first)) return {place, false};
    return {emplace_hint(place, std::move(name), value), true};
}

bool RV3XMLAttributeMap::AppendAll(value_type* added, std::size_t count) {
    if (count == 0) return false;
    if (count > UINT32_MAX - count_) throw std::bad_alloc();
    Reserve(static_cast<std::uint32_t>(count_ + count), true);
    const Order order;
    bool        unordered = false;
    for (std::size_t i = 0; i < count; ++i) {
        if (count_ > 0 && !order(entries[count_ - 1].first, added[i].first)) unordered = true;
        new (entries + count_) value_type(std::move(added[i].first), added[i].second);
        added[i].second = nullptr;
        ++count_;
    }
    return unordered;
}

void RV3XMLAttributeMap::Sort(void (*dropped)(RV3XMLDataAny*)) noexcept {
    if (count_ < 2) return;
    const Order order;
    const auto  less = [&](const value_type& a, const value_type& b) { return order(a.first, b.first); };
    // Stable, so that of equal names the last appended is the last of its
    // run. Elements of a kind give their attributes in the same order, so
    // the order found for the names of the last element is tried first.
    if (!SortAsLastOrder()) {
        // An element's few attributes are sorted in place: the library's
        // stable sort asks the heap for a buffer each time.
        if (count_ <= kInPlaceSort) {
            for (std::uint32_t i = 1; i < count_; ++i) {
                if (!less(entries[i], entries[i - 1])) continue;
                value_type moving = std::move(entries[i]);
                std::uint32_t at = i;
                for (; at > 0 && less(moving, entries[at - 1]); --at) entries[at] = std::move(entries[at - 1]);
                entries[at] = std::move(moving);
            }
        } else {
            std::stable_sort(entries, entries + count_, less);
        }
    }
    std::uint32_t kept = 0;
    for (std::uint32_t i = 0; i < count_; ++i) {
        const bool replaced = i + 1 < count_ && !order(entries[i].first, entries[i + 1].first);
        if (replaced) {
            if (entries[i].second != entries[i + 1].second) dropped(entries[i].second);
            continue;
        }
        if (kept != i) entries[kept] = std::move(entries[i]);
        ++kept;
    }
    for (std::uint32_t i = kept; i < count_; ++i) entries[i].~value_type();
    count_ = kept;
}

bool RV3XMLAttributeMap::SortAsLastOrder() noexcept {
    if (count_ > kRememberedOrder) return false;
    LastOrder& last = t_lastOrder;
    bool       same = last.count == count_;
    for (std::uint32_t i = 0; i < count_; ++i) {
        const RV3XMLName& name = entries[i].first;
        if (!name.IsLasting()) return false;
        same = same && &name.Get() == last.names[i];
    }
    if (!same) {
        // Sorts the places by insertion, stable, and remembers the result.
        const Order order;
        for (std::uint32_t i = 0; i < count_; ++i) {
            last.names[i] = &entries[i].first.Get();
            std::uint32_t at = i;
            for (; at > 0 && order(entries[i].first, entries[last.from[at - 1]].first); --at)
                last.from[at] = last.from[at - 1];
            last.from[at] = static_cast<std::uint8_t>(i);
        }
        last.count = count_;
    }
    value_type sorted[kRememberedOrder];
    for (std::uint32_t i = 0; i < count_; ++i) sorted[i] = std::move(entries[last.from[i]]);
    for (std::uint32_t i = 0; i < count_; ++i) entries[i] = std::move(sorted[i]);
    return true;
}

RV3XMLAttributeMap::iterator RV3XMLAttributeMap::erase(const_iterator position) {
    value_type* place = entries + (position - entries);
    std::move(place + 1, entries + count_, place);
    --count_;
    entries[count_].~value_type();
    return place;
}

RV3XMLAttributeMap::size_type RV3XMLAttributeMap::erase(std::wstring_view name) {
    const iterator found = find(name);
    if (found == end()) return 0;
    erase(found);
    return 1;
}

void RV3XMLAttributeMap::clear() noexcept {
    for (std::uint32_t i = 0; i < count_; ++i) entries[i].~value_type();
    count_ = 0;
}

void RV3XMLAttributeMap::Release() noexcept {
    clear();
    if (entries) RV3XMLNodePool::Free(entries, capacity * sizeof(value_type));
    entries = nullptr;
    capacity = 0;
}
