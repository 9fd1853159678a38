#pragma once
// A container field (std::vector, std::list or std::set of items) in the
// serializer family. A field list wraps its container on the stack for one
// binding and lets the item type's own bound serializer handle every item:
//
//   RV3SznContainer weights(&curve.weights);
//   MakeBoundSerializer(&weights).WriteElementNotify(L"weight", tree);
//
// In XML the field is a run of sibling elements, one per item, all named
// after the field, with nothing wrapping the run; reading empties the
// container first. On a command line it is the items' parameters one after
// another, or each item preceded by the parameter name; those reads add to
// what the container holds. A container has no text form: it is never an
// attribute or the text of an element.
//
// Item binders carry no default: the parameter reads go on until an item read
// reports the end of the line, which an item with a default would answer by
// taking its default (an item read that takes no token ends them as well).
// Containers of bool are refused: a bool named parameter is a switch, which
// cannot write false.

#include <concepts>
#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <utility>

#include "rv3/core/RV3Exception.h"
#include "rv3/types/RV3BoundSerializerBase.h"
#include "rv3/types/RV3ElementTrail.h"
#include "rv3/types/RV3ParamList.h"
#include "rv3/types/RV3Serializer.h"
#include "rv3/xml/RV3XMLTree.h"

// What the container serializers need of C: iteration, clear, and adding an
// item at the end (sequences) or with a position hint (sets). Items of type
// bool are refused (see above).
template <class C>
concept RV3SznSerializableContainer = requires(C& container) {
    typename C::value_type;
    container.begin();
    container.end();
    container.clear();
} && !std::is_same_v<typename C::value_type, bool> &&
    (requires(C& container) { container.emplace_back(); } ||
     requires(C& container, typename C::value_type item) { container.insert(container.end(), std::move(item)); });

template <RV3SznSerializableContainer C>
class RV3SznContainer {
public:
    using Item = typename C::value_type;

    explicit RV3SznContainer(C* container) : container(container) {}

    C* container;  // not owned
};

// The type serializer of a container: the family's fields (a container never
// has a default) and the type serializer of its items, which may carry the
// context the items need.
template <class C>
class RV3Serializer<RV3SznContainer<C>> : public RV3SerializerBase<RV3SznContainer<C>> {
public:
    using Item = typename RV3SznContainer<C>::Item;

    // Items bound without a default and without context.
    RV3Serializer() = default;
    // Items bound through a copy of item, which must have no default.
    explicit RV3Serializer(const RV3Serializer<Item>& item) : m_item(item) {}

    // The serializer each item is bound with.
    const RV3Serializer<Item>& ItemSerializer() const { return m_item; }

private:
    RV3Serializer<Item> m_item;
};

template <class C>
class RV3BoundSerializer<RV3SznContainer<C>> : public RV3BoundSerializerBase<RV3SznContainer<C>> {
public:
    using Wrapper = RV3SznContainer<C>;
    using Item    = typename Wrapper::Item;
    using RV3BoundSerializerBase<Wrapper>::RV3BoundSerializerBase;

    // One child element per item, named before its content is written, so a
    // failing item leaves an empty named child behind it.
    void WriteElement(const std::wstring& name, RV3XMLTree& parent) override {
        for (const Item& item : Items()) {
            auto* child = new RV3XMLTree();
            parent.AddChild(child);
            child->SetName(name);
            BindItem(item).WriteXMLNotify(*child);
        }
    }

    // Empties the container, then reads one item from every child element
    // named name, in document order; true when there was one.
    bool ReadElement(const std::wstring& name, const RV3XMLTree& parent) override {
        Items().clear();
        bool found = false;
        for (const RV3XMLElement* node : parent.GetChildren()) {
            const RV3XMLTree* child = node->AsTree();
            if (!child || child->GetName() != name) continue;
            RV3ElementTrail::Within(*child, [&] { ReadItem(*child); });
            found = true;
        }
        return found;
    }

    bool ReadElements(std::span<const RV3XMLTree* const> elements) override {
        Items().clear();
        for (const RV3XMLTree* child : elements) RV3ElementTrail::Within(*child, [&] { ReadItem(*child); });
        return !elements.empty();
    }

    // Every item's parameters in order.
    void WriteParam(std::wstring& line) override {
        for (const Item& item : Items()) BindItem(item).WriteParamNotify(line);
    }

    // Adds items read from the cursor on until the line runs out; a partial
    // last item gives its tokens back and is dropped.
    void ReadParam(RV3ParamList& params) override {
        while (ReadNextItem(params, [&](RV3BoundSerializerABC& item) { item.ReadParamNotify(params); })) {
        }
    }

    // Every item as a named parameter, the name repeated before each.
    void WriteNamedParam(const std::wstring& name, std::wstring& line) override {
        for (const Item& item : Items()) BindItem(item).WriteNamedParamNotify(name, line);
    }

    // Adds one item per occurrence of name among the available tokens, then
    // returns the cursor to where it stood. Always false: the items are in
    // the container already, and there is nothing to notify.
    bool ReadNamedParam(const std::wstring& name, RV3ParamList& params) override {
        const RV3ParamList::Position start = params.Cursor();
        while (ReadNextItem(params, [&](RV3BoundSerializerABC& item) { item.ReadNamedParamNotify(name, params); })) {
        }
        params.SeekFrom(start);
        return false;
    }

private:
    static constexpr bool kSequence = requires(C& container) { container.emplace_back(); };

    C& Items() { return *this->m_value->container; }

    // Set items are reached as const only; writes merely read them and reads
    // bind items of their own, so no set item is changed through the cast.
    RV3BoundSerializer<Item> BindItem(const Item& item) {
        return this->GetSerializer().ItemSerializer().Bind(const_cast<Item*>(&item));
    }

    // Sequences take the item at the end before it is read, so an item whose
    // read fails stays with what it read so far; sets take it only once read.
    void ReadItem(const RV3XMLTree& child) {
        if constexpr (kSequence) {
            Items().emplace_back();
            BindItem(Items().back()).ReadXMLNotify(child);
        } else {
            Item item{};
            BindItem(item).ReadXMLNotify(child);
            Items().insert(Items().end(), std::move(item));
        }
    }

    // Reads one more item through read and adds it; false, dropping the item,
    // once the line has run out. A read that took no token counts as the end
    // too: the loops stop only on the end of the line, and an item that took
    // a default there (or a switch that found no name) would otherwise keep
    // them adding items forever.
    template <class Read>
    bool ReadNextItem(RV3ParamList& params, Read&& read) {
        const std::size_t taken = params.GetMark().logLength;
        Item item{};
        try {
            RV3BoundSerializer<Item> bound = BindItem(item);
            read(bound);
        } catch (const RV3ExceptionUnexpectedEndOfParams&) {
            return false;
        }
        if (params.GetMark().logLength == taken) return false;
        Add(std::move(item));
        return true;
    }

    void Add(Item&& item) {
        if constexpr (kSequence)
            Items().push_back(std::move(item));
        else
            Items().insert(Items().end(), std::move(item));
    }
};
