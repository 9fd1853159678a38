#pragma once
// The engine's owning list and its tracked references.
//
// RV3PtrList<T> owns its objects: each sits in a link of a ring that runs
// through the list's head, and destroying a link deletes its object. Links
// made by the list are tracked: every tracked_iterator referring to one is
// registered with that link, and when the link dies each of them is emptied
// first, in the order they were registered. Game objects hold one another
// through such references, so a reference to a destroyed object reads as not
// valid instead of dangling. A tracked_iterator is also a list position: it
// walks front to back, and the list's head stands as the end position.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>

template <class T>
class RV3PtrList;

namespace RV3PtrListIterTypes {
class TrackerBase;
}

namespace RV3PtrListLinkTypes {

// A node of a ring. A bare one heads a list.
class LinkBase {
public:
    LinkBase() : m_prev(this), m_next(this) {}
    LinkBase(const LinkBase&) = delete;
    LinkBase& operator=(const LinkBase&) = delete;
    virtual ~LinkBase() { Unlink(); }

    // Registers a tracked reference with this link. A bare link keeps none.
    virtual void Attach(RV3PtrListIterTypes::TrackerBase& tracker);
    // Takes a reference this link registered out of its registry.
    virtual void Detach(RV3PtrListIterTypes::TrackerBase& tracker);
    // True for links that hold a list element; false for heads.
    virtual bool HoldsElement() const { return false; }

    // Takes this node out of its ring, joining its neighbours; it is left on its own.
    void Unlink() {
        m_prev->m_next = m_next;
        m_next->m_prev = m_prev;
        m_prev = m_next = this;
    }
    // Moves this node into position's ring, just before position.
    void LinkBefore(LinkBase& position) {
        Unlink();
        m_prev = position.m_prev;
        m_next = &position;
        m_prev->m_next = this;
        position.m_prev = this;
    }
    // Moves this node into position's ring, just after position.
    void LinkAfter(LinkBase& position) { LinkBefore(*position.m_next); }
    // True when the node is in no ring but its own.
    bool IsAlone() const { return m_next == this; }
    LinkBase* Next() const { return m_next; }
    LinkBase* Prev() const { return m_prev; }

private:
    LinkBase* m_prev;
    LinkBase* m_next;
};

// A list link: holds its element and the function that disposes of it.
template <class T>
class Link : public LinkBase {
public:
    using Deleter = void (*)(T*);

    // Deletes the element through its (virtual) destructor; nothing for null.
    static void DeleteElement(T* element) { delete element; }

    // Links itself in just before position.
    Link(T* element, LinkBase& position, Deleter deleter = &DeleteElement) : m_element(element), m_deleter(deleter) {
        LinkBefore(position);
    }
    // Disposes of the element, then leaves the list.
    ~Link() override {
        if (m_deleter) m_deleter(m_element);
    }

    bool HoldsElement() const override { return true; }
    T* Element() const { return m_element; }
    // The link no longer disposes of its element.
    void Disown() { m_deleter = nullptr; }

private:
    T* m_element;
    Deleter m_deleter;
};

// The tracked references registered with one link, in the order they came.
// They are kept in one array (the first few inside the link itself), each
// reference holding its slot: registering and leaving touch only the link
// and the reference concerned, never another reference. A ring of the
// references would write to a neighbour on every change, and the neighbour
// is usually an object far away in memory; a load that looks up thousands of
// objects by their IDs paid a cache miss for each.
class TrackerRegistry {
public:
    TrackerRegistry() = default;
    TrackerRegistry(const TrackerRegistry&) = delete;
    TrackerRegistry& operator=(const TrackerRegistry&) = delete;
    ~TrackerRegistry() {
        if (m_slots != m_inline) delete[] m_slots;
    }

    // Appends the reference. A full array first closes the holes that
    // leaving references left, when they make up half of it, else grows.
    void Add(RV3PtrListIterTypes::TrackerBase& tracker);
    // Takes the reference out: its slot is left empty, or dropped with the
    // empty slots before it when it was the last.
    void Remove(RV3PtrListIterTypes::TrackerBase& tracker);
    // Empties every registered reference, oldest first; the registry is empty after.
    void InvalidateAll();

private:
    static constexpr uint32_t kInline = 3;

    void Compact();
    void Grow();

    RV3PtrListIterTypes::TrackerBase** m_slots = m_inline;
    uint32_t m_size = 0;  // slots in use, holes included
    uint32_t m_capacity = kInline;
    uint32_t m_holes = 0;
    RV3PtrListIterTypes::TrackerBase* m_inline[kInline] = {};
};

// A list link that also keeps the registry of the tracked references to it.
template <class T>
class TrackedLink : public Link<T> {
public:
    using Link<T>::Link;
    // Empties every reference first, so none sees the element being deleted.
    ~TrackedLink() override { m_trackers.InvalidateAll(); }

    void Attach(RV3PtrListIterTypes::TrackerBase& tracker) override { m_trackers.Add(tracker); }
    void Detach(RV3PtrListIterTypes::TrackerBase& tracker) override { m_trackers.Remove(tracker); }

private:
    TrackerRegistry m_trackers;
};

}  // namespace RV3PtrListLinkTypes

namespace RV3PtrListIterTypes {

// What every tracked reference shares, whatever its element type: the target
// link and its slot in the link's registry.
class TrackerBase {
public:
    static constexpr uint32_t kNoSlot = ~0u;

    TrackerBase() = default;
    TrackerBase(const TrackerBase&) = delete;
    TrackerBase& operator=(const TrackerBase&) = delete;
    virtual ~TrackerBase() { Detach(); }

    // The reference becomes empty and leaves its target's registry.
    virtual void Invalidate() {
        Detach();
        m_link = nullptr;
    }
    // The link referred to: an element link, a list head (the end position) or null.
    RV3PtrListLinkTypes::LinkBase* GetLink() const { return m_link; }

protected:
    // Leaves the target's registry; the target stays named.
    void Detach() {
        if (m_slot != kNoSlot) m_link->Detach(*this);
    }

    RV3PtrListLinkTypes::LinkBase* m_link = nullptr;

private:
    friend class RV3PtrListLinkTypes::TrackerRegistry;
    uint32_t m_slot = kNoSlot;
};

// A tracked reference to a list element, and a list position.
template <class T>
class tracked_iterator : public TrackerBase {
public:
    // An empty reference.
    tracked_iterator() = default;
    // Refers to the element of a list link (PushBack's result).
    tracked_iterator(RV3PtrListLinkTypes::Link<T>* link) { Retarget(link, link ? link->Element() : nullptr); }
    tracked_iterator(const tracked_iterator& other) { Retarget(other.GetLink(), other.m_element); }
    // The same target seen as another element type: implicit for a base
    // class, explicit for a downcast.
    template <class U>
        requires(!std::same_as<U, T> && requires(U* u) { static_cast<T*>(u); })
    explicit(!std::convertible_to<U*, T*>) tracked_iterator(const tracked_iterator<U>& other) {
        Retarget(other.GetLink(), static_cast<T*>(other.m_element));
    }
    // Leaves the old target's registry, then registers with the new target.
    tracked_iterator& operator=(const tracked_iterator& other) {
        if (this != &other) Retarget(other.GetLink(), other.m_element);
        return *this;
    }
    ~tracked_iterator() override = default;

    void Invalidate() override {
        TrackerBase::Invalidate();
        m_element = nullptr;
    }
    // True while the target element exists. Answered from the reference
    // alone unless its element is null (the end position, an empty reference
    // or a null element): the walks that test thousands of references then
    // never load their targets' links.
    bool IsValid() const { return m_element || (m_link && m_link->HoldsElement()); }
    // Makes the reference empty.
    void Reset() { Invalidate(); }
    // The element, or null when the reference is not valid.
    T* Get() const { return m_element; }
    T& operator*() const { return *m_element; }
    T* operator->() const { return m_element; }

    // Moves to the next position of the list; valid only on a position of a
    // list whose element type is T.
    tracked_iterator& operator++() {
        MoveTo(m_link->Next());
        return *this;
    }
    bool operator==(const tracked_iterator& other) const { return m_link == other.m_link; }

private:
    template <class>
    friend class tracked_iterator;
    friend class RV3PtrList<T>;

    // Registers before it names the target: a registry that cannot grow
    // leaves the reference empty rather than unknown to its target.
    void Retarget(RV3PtrListLinkTypes::LinkBase* link, T* element) {
        Invalidate();
        if (!link) return;
        link->Attach(*this);
        m_link = link;
        m_element = element;
    }
    // Refers to a link of a list of T: an element link or the head.
    void MoveTo(RV3PtrListLinkTypes::LinkBase* link) {
        Retarget(link, link->HoldsElement() ? static_cast<RV3PtrListLinkTypes::Link<T>*>(link)->Element() : nullptr);
    }

    // Not null only while m_link is an element link holding it.
    T* m_element = nullptr;
};

// A position of a list read through const access: it walks front to back and
// gives the elements as const. It registers with no link, so a walk costs no
// tracking; it is valid only while the list is not changed.
template <class T>
class const_iterator {
public:
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = const T*;
    using reference = const T&;
    using iterator_category = std::forward_iterator_tag;

    const_iterator() = default;

    // The element; null at the end position.
    const T* Get() const {
        return m_link && m_link->HoldsElement() ? static_cast<const RV3PtrListLinkTypes::Link<T>*>(m_link)->Element()
                                                : nullptr;
    }
    const T& operator*() const { return *Get(); }
    const T* operator->() const { return Get(); }

    const_iterator& operator++() {
        m_link = m_link->Next();
        return *this;
    }
    const_iterator operator++(int) {
        const_iterator before = *this;
        ++*this;
        return before;
    }
    bool operator==(const const_iterator& other) const { return m_link == other.m_link; }

private:
    friend class RV3PtrList<T>;
    explicit const_iterator(const RV3PtrListLinkTypes::LinkBase* link) : m_link(link) {}

    const RV3PtrListLinkTypes::LinkBase* m_link = nullptr;
};

}  // namespace RV3PtrListIterTypes

// An owning list of objects of T (or of classes derived from it), in
// insertion order, with an element count.
template <class T>
class RV3PtrList {
public:
    using iterator = RV3PtrListIterTypes::tracked_iterator<T>;
    using const_iterator = RV3PtrListIterTypes::const_iterator<T>;
    using Link = RV3PtrListLinkTypes::Link<T>;
    using TrackedLink = RV3PtrListLinkTypes::TrackedLink<T>;

    RV3PtrList() = default;
    RV3PtrList(const RV3PtrList&) = delete;
    RV3PtrList& operator=(const RV3PtrList&) = delete;
    // Deletes every element.
    ~RV3PtrList() { Clear(); }

    // Appends the object, which the list owns from now on; answers its link.
    TrackedLink* PushBack(T* object) {
        TrackedLink* link;
        try {
            link = new TrackedLink(object, m_head);
        } catch (...) {
            delete object;
            throw;
        }
        ++m_count;
        return link;
    }
    // Deletes the element at position (its references become empty); answers
    // the next position. The end position or an empty reference erases nothing.
    iterator Erase(iterator position) {
        if (!position.IsValid()) return End();
        RV3PtrListLinkTypes::LinkBase* erased = position.GetLink();
        position.MoveTo(erased->Next());
        delete erased;
        --m_count;
        return position;
    }
    // Takes the element at position out of the list without deleting it (its references become
    // empty): for an element destroyed by other hands, such as one whose constructor raised after
    // it joined. The end position or an empty reference takes nothing.
    void Forget(iterator position) {
        if (!position.IsValid()) return;
        auto* link = static_cast<Link*>(position.GetLink());
        position.Reset();
        link->Disown();
        delete link;
        --m_count;
    }
    // Calls visit(element) on each element front to back and deletes those it answers true for.
    // The walk holds no tracked position: a tracked_iterator registers with every link it
    // passes, which writes each link once more than the walk reads it. The next element is read
    // after each visit, so a visit may add elements or delete others, but never its own.
    template <class Visit>
    void VisitErasing(Visit&& visit) {
        for (RV3PtrListLinkTypes::LinkBase* link = m_head.Next(); link != &m_head;) {
            const bool erase = visit(*static_cast<Link*>(link)->Element());
            RV3PtrListLinkTypes::LinkBase* next = link->Next();
            if (erase) {
                delete link;
                --m_count;
            }
            link = next;
        }
    }
    // Deletes the elements from first up to, not including, last; answers last.
    iterator EraseRange(iterator first, const iterator& last) {
        while (first != last && first.IsValid()) first = Erase(first);
        return last;
    }
    // The first element; only when not empty. Takes no tracked reference.
    T& Front() { return *static_cast<Link*>(m_head.Next())->Element(); }
    // Deletes the first element (its references become empty); only when not empty.
    void PopFront() {
        delete m_head.Next();
        --m_count;
    }
    // Deletes every element, front to back.
    void Clear() {
        while (!m_head.IsAlone()) {
            delete m_head.Next();
            --m_count;
        }
    }

    // The position of the first element (End() when empty).
    iterator Begin() { return At(m_head.Next()); }
    // The position after the last element.
    iterator End() { return At(&m_head); }
    iterator begin() { return Begin(); }
    iterator end() { return End(); }
    // The same walk through const access, untracked.
    const_iterator Begin() const { return const_iterator(m_head.Next()); }
    const_iterator End() const { return const_iterator(&m_head); }
    const_iterator begin() const { return Begin(); }
    const_iterator end() const { return End(); }
    const_iterator cbegin() const { return Begin(); }
    const_iterator cend() const { return End(); }
    const T& Front() const { return *static_cast<const Link*>(m_head.Next())->Element(); }

    uint32_t Size() const { return m_count; }
    bool Empty() const { return m_head.IsAlone(); }

private:
    iterator At(RV3PtrListLinkTypes::LinkBase* link) {
        iterator position;
        position.MoveTo(link);
        return position;
    }

    RV3PtrListLinkTypes::LinkBase m_head;
    uint32_t m_count = 0;
};

inline void RV3PtrListLinkTypes::LinkBase::Attach(RV3PtrListIterTypes::TrackerBase&) {}
inline void RV3PtrListLinkTypes::LinkBase::Detach(RV3PtrListIterTypes::TrackerBase&) {}

inline void RV3PtrListLinkTypes::TrackerRegistry::Add(RV3PtrListIterTypes::TrackerBase& tracker) {
    if (m_size == m_capacity) {
        if (m_holes * 2 >= m_size)
            Compact();
        else
            Grow();
    }
    tracker.m_slot = m_size;
    m_slots[m_size++] = &tracker;
}

inline void RV3PtrListLinkTypes::TrackerRegistry::Remove(RV3PtrListIterTypes::TrackerBase& tracker) {
    m_slots[tracker.m_slot] = nullptr;
    if (tracker.m_slot + 1 == m_size) {
        --m_size;
        while (m_size > 0 && !m_slots[m_size - 1]) {
            --m_size;
            --m_holes;
        }
    } else {
        ++m_holes;
    }
    tracker.m_slot = RV3PtrListIterTypes::TrackerBase::kNoSlot;
}

// Each reference is told of the death before the next is looked at, and
// none of them can register again with a dying link.
inline void RV3PtrListLinkTypes::TrackerRegistry::InvalidateAll() {
    for (uint32_t i = 0; i < m_size; ++i) {
        RV3PtrListIterTypes::TrackerBase* tracker = m_slots[i];
        if (!tracker) continue;
        tracker->m_slot = RV3PtrListIterTypes::TrackerBase::kNoSlot;
        tracker->Invalidate();
    }
    m_size = m_holes = 0;
}

// Keeps the order of registration.
inline void RV3PtrListLinkTypes::TrackerRegistry::Compact() {
    uint32_t kept = 0;
    for (uint32_t i = 0; i < m_size; ++i) {
        RV3PtrListIterTypes::TrackerBase* tracker = m_slots[i];
        if (!tracker) continue;
        tracker->m_slot = kept;
        m_slots[kept++] = tracker;
    }
    m_size = kept;
    m_holes = 0;
}

inline void RV3PtrListLinkTypes::TrackerRegistry::Grow() {
    const uint32_t capacity = m_capacity * 2;
    auto** slots = new RV3PtrListIterTypes::TrackerBase*[capacity];
    std::memcpy(slots, m_slots, m_size * sizeof(*slots));
    if (m_slots != m_inline) delete[] m_slots;
    m_slots = slots;
    m_capacity = capacity;
}
