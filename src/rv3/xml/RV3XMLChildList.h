#pragma once
// The children of an XML tree in document order, linked through the nodes
// themselves. Large documents are millions of children: a list that kept a
// separate entry per child spent an allocation, a free and a cache line on
// each, and reading plus deleting a saved game paid for it.
//
// The list answers like a std::list of element pointers: positions stay valid
// while other children come and go, size is counted, splicing a whole list
// takes constant time. Because the links live in the node, a node is in at
// most one list at a time: it must leave one list (erase, pop, clear) before
// it enters another, and inserting a node that is still linked raises
// std::logic_error instead of silently tearing both lists. The list owns no
// node; whoever holds the list decides who deletes them.
//
// Use it through RV3XMLElement.h, which defines the step from link to node.

#include <cstddef>
#include <iterator>
#include <stdexcept>
#include <type_traits>
#include <utility>

class RV3XMLElement;
class RV3XMLChildList;

// The links of a node inside its parent's child list. Copying a node makes a
// node that is in no list, so copies never take the original's place.
class RV3XMLChildLink {
protected:
    RV3XMLChildLink() noexcept = default;
    RV3XMLChildLink(const RV3XMLChildLink&) noexcept {}
    RV3XMLChildLink& operator=(const RV3XMLChildLink&) noexcept { return *this; }
    ~RV3XMLChildLink() = default;

private:
    friend class RV3XMLChildList;

    // Both null while the node is in no list.
    RV3XMLChildLink* prev = nullptr;
    RV3XMLChildLink* next = nullptr;
};

class RV3XMLChildList {
    // A bidirectional position; dereferencing gives the node pointer (a node of
    // a constant list is not constant, as with a std::list of pointers).
    template <bool Const>
    class Position {
        using Link = std::conditional_t<Const, const RV3XMLChildLink, RV3XMLChildLink>;

    public:
        using iterator_category = std::bidirectional_iterator_tag;
        using iterator_concept  = std::bidirectional_iterator_tag;
        using value_type        = RV3XMLElement*;
        using difference_type   = std::ptrdiff_t;
        using pointer           = void;
        using reference         = RV3XMLElement*;

        Position() noexcept = default;
        // A constant position from a mutable one.
        template <bool OtherConst>
            requires(Const && !OtherConst)
        Position(const Position<OtherConst>& other) noexcept : link(other.link) {}

        RV3XMLElement* operator*() const noexcept { return ElementOf(link); }
        Position& operator++() noexcept {
            link = link->next;
            return *this;
        }
        Position operator++(int) noexcept {
            Position before = *this;
            link = link->next;
            return before;
        }
        Position& operator--() noexcept {
            link = link->prev;
            return *this;
        }
        Position operator--(int) noexcept {
            Position before = *this;
            link = link->prev;
            return before;
        }
        friend bool operator==(const Position& a, const Position& b) noexcept { return a.link == b.link; }

    private:
        friend class RV3XMLChildList;
        friend class Position<!Const>;

        explicit Position(Link* at) noexcept : link(at) {}

        Link* link = nullptr;
    };

public:
    using value_type      = RV3XMLElement*;
    using size_type       = std::size_t;
    using difference_type = std::ptrdiff_t;
    using iterator        = Position<false>;
    using const_iterator  = Position<true>;

    RV3XMLChildList() noexcept { Reset(); }
    // Takes other's nodes; other is left empty.
    RV3XMLChildList(RV3XMLChildList&& other) noexcept;
    // Unlinks this list's nodes, then takes other's; other is left empty.
    RV3XMLChildList& operator=(RV3XMLChildList&& other) noexcept;
    // Two lists cannot share nodes.
    RV3XMLChildList(const RV3XMLChildList&) = delete;
    RV3XMLChildList& operator=(const RV3XMLChildList&) = delete;
    // Unlinks the nodes left in the list, which may then join another.
    ~RV3XMLChildList() { clear(); }

    iterator begin() noexcept { return iterator(head.next); }
    iterator end() noexcept { return iterator(&head); }
    const_iterator begin() const noexcept { return const_iterator(head.next); }
    const_iterator end() const noexcept { return const_iterator(&head); }
    const_iterator cbegin() const noexcept { return begin(); }
    const_iterator cend() const noexcept { return end(); }

    size_type size() const noexcept { return count; }
    bool empty() const noexcept { return count == 0; }
    // The first and last node; the list must not be empty.
    RV3XMLElement* front() const noexcept { return ElementOf(head.next); }
    RV3XMLElement* back() const noexcept { return ElementOf(head.prev); }

    // Links element before position (the end appends) and answers its
    // position; an element still in a list raises std::logic_error.
    iterator insert(const_iterator position, RV3XMLElement* element);
    void push_back(RV3XMLElement* element) { insert(end(), element); }
    void push_front(RV3XMLElement* element) { insert(begin(), element); }
    // Unlinks the node at position, which must not be the end; answers the next.
    iterator erase(const_iterator position) noexcept;
    void pop_front() noexcept { erase(begin()); }
    void pop_back() noexcept { erase(iterator(head.prev)); }
    // Unlinks every node without deleting it; the nodes are free to join
    // another list.
    void clear() noexcept;

    // Moves all of other's nodes before position in the same order; other
    // (never this list) is left empty. Positions in other stay valid and now
    // point into this list.
    void splice(const_iterator position, RV3XMLChildList& other) noexcept;
    void splice(const_iterator position, RV3XMLChildList&& other) noexcept { splice(position, other); }
    void swap(RV3XMLChildList& other) noexcept;

private:
    // Defined in RV3XMLElement.h, where the node class is complete.
    static RV3XMLElement* ElementOf(const RV3XMLChildLink* link) noexcept;
    static RV3XMLChildLink* LinkOf(RV3XMLElement* element) noexcept;

    void Reset() noexcept {
        head.prev = head.next = &head;
        count = 0;
    }

    RV3XMLChildLink head;  // the end; its next is the first node, its prev the last
    size_type       count = 0;
};

inline void swap(RV3XMLChildList& a, RV3XMLChildList& b) noexcept { a.swap(b); }

inline RV3XMLChildList::RV3XMLChildList(RV3XMLChildList&& other) noexcept {
    Reset();
    splice(end(), other);
}

inline RV3XMLChildList& RV3XMLChildList::operator=(RV3XMLChildList&& other) noexcept {
    if (&other == this) return *this;
    clear();
    splice(end(), other);
    return *this;
}

inline RV3XMLChildList::iterator RV3XMLChildList::insert(const_iterator position, RV3XMLElement* element) {
    RV3XMLChildLink* after = const_cast<RV3XMLChildLink*>(position.link);
    RV3XMLChildLink* link = LinkOf(element);
    if (link->next) throw std::logic_error("An XML node joins a child list while it is still in one");
    link->next = after;
    link->prev = after->prev;
    after->prev->next = link;
    after->prev = link;
    ++count;
    return iterator(link);
}

inline RV3XMLChildList::iterator RV3XMLChildList::erase(const_iterator position) noexcept {
    RV3XMLChildLink* link = const_cast<RV3XMLChildLink*>(position.link);
    RV3XMLChildLink* next = link->next;
    link->prev->next = next;
    next->prev = link->prev;
    link->prev = link->next = nullptr;
    --count;
    return iterator(next);
}

inline void RV3XMLChildList::clear() noexcept {
    for (RV3XMLChildLink* link = head.next; link != &head;) {
        RV3XMLChildLink* next = link->next;
        link->prev = link->next = nullptr;
        link = next;
    }
    Reset();
}

inline void RV3XMLChildList::splice(const_iterator position, RV3XMLChildList& other) noexcept {
    if (other.empty() || &other == this) return;
    RV3XMLChildLink* after = const_cast<RV3XMLChildLink*>(position.link);
    RV3XMLChildLink* first = other.head.next;
    RV3XMLChildLink* last = other.head.prev;
    first->prev = after->prev;
    after->prev->next = first;
    last->next = after;
    after->prev = last;
    count += other.count;
    other.Reset();
}

inline void RV3XMLChildList::swap(RV3XMLChildList& other) noexcept {
    if (&other == this) return;
    RV3XMLChildList held(std::move(other));
    other.splice(other.end(), *this);
    splice(end(), held);
}
