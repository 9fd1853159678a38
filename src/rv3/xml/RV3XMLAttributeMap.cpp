#include "rv3/xml/RV3XMLAttributeMap.h"

#include <algorithm>
#include <new>

#include "rv3/xml/RV3XMLNodePool.h"

namespace {

// Most elements have one to four attributes: one allocation serves them.
constexpr std::uint32_t kFirstCapacity = 4;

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

void RV3XMLAttributeMap::Reserve(std::uint32_t wanted) {
    if (wanted <= capacity) return;
    std::size_t grown = capacity ? capacity : kFirstCapacity;
    while (grown < wanted) grown *= 2;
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

void RV3XMLAttributeMap::AppendUnordered(RV3XMLName name, RV3XMLDataAny* value) {
    if (count_ == capacity) Grow();
    new (entries + count_) value_type(std::move(name), value);
    ++count_;
}

void RV3XMLAttributeMap::Sort(void (*dropped)(RV3XMLDataAny*)) noexcept {
    if (count_ < 2) return;
    const Order order;
    // Stable, so that of equal names the last appended is the last of its run.
    std::stable_sort(entries, entries + count_,
                     [&](const value_type& a, const value_type& b) { return order(a.first, b.first); });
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
