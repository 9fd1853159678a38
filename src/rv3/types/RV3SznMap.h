#pragma once
// A map field (std::map or std::unordered_map) in the serializer family. A
// field list wraps its map on the stack for one binding, naming the attribute
// that carries each entry's key:
//
//   RV3SznMap variables(&command.variables, L"type");
//   MakeBoundSerializer(&variables).WriteElementNotify(L"variable", tree);
//
// Each entry is one child element named after the field: the key, as text of
// the key type's own leaf, in the key attribute; the value, written by the
// value type's own leaf, as the element's content. Reading empties the map
// and rebuilds it from every element of the name, refusing elements without
// the key attribute and keys that occur twice. Maps exist only as elements:
// they have no text, attribute or command-line form.
//
// Entries are written in ascending key order, for unordered maps too, so
// that a file never depends on hash order.

#include <algorithm>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "rv3/types/RV3BoundSerializerBase.h"
#include "rv3/types/RV3ElementTrail.h"
#include "rv3/types/RV3Serializer.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLTree.h"

// The errors of map reading and writing (RV3Exception, source "RV3Serialize").
// The value's own content already holds an attribute named keyAttribute.
[[noreturn]] void RV3SznThrowMapKeyAttributeTaken(const std::wstring& keyAttribute);
// An element name of the map has no attribute keyAttribute.
[[noreturn]] void RV3SznThrowMapKeyMissing(const std::wstring& name, const std::wstring& keyAttribute);
// An element name of the map repeats a key; keyText as the attribute holds it.
[[noreturn]] void RV3SznThrowMapKeyDuplicate(const std::wstring& name, const std::wstring& keyAttribute,
                                             const std::wstring& keyText);

template <class M>
concept RV3SznSerializableMap = requires(M& map, const typename M::key_type& key) {
    typename M::key_type;
    typename M::mapped_type;
    map.clear();
    { map.contains(key) } -> std::convertible_to<bool>;
    map.emplace_hint(map.end(), key, typename M::mapped_type{});
};

template <RV3SznSerializableMap M>
class RV3SznMap {
public:
    using Key   = typename M::key_type;
    using Value = typename M::mapped_type;

    RV3SznMap(M* map, std::wstring keyAttribute) : map(map), keyAttribute(std::move(keyAttribute)) {}

    M*           map;  // not owned
    std::wstring keyAttribute;
};

// The type serializer of a map: the family's fields (a map never has a
// default) and the type serializer of its values, which may carry the
// context the values need.
template <class M>
class RV3Serializer<RV3SznMap<M>> : public RV3SerializerBase<RV3SznMap<M>> {
public:
    using Value = typename RV3SznMap<M>::Value;

    // Values bound without a default and without context.
    RV3Serializer() = default;
    // Values bound through a copy of value, which must have no default.
    explicit RV3Serializer(const RV3Serializer<Value>& value) : m_value(value) {}

    // The serializer each value is bound with.
    const RV3Serializer<Value>& ValueSerializer() const { return m_value; }

private:
    RV3Serializer<Value> m_value;
};

template <class M>
class RV3BoundSerializer<RV3SznMap<M>> : public RV3BoundSerializerBase<RV3SznMap<M>> {
public:
    using Wrapper = RV3SznMap<M>;
    using Key     = typename Wrapper::Key;
    using Value   = typename Wrapper::Value;
    using RV3BoundSerializerBase<Wrapper>::RV3BoundSerializerBase;

    // One element per entry, added to parent only once it is complete.
    void WriteElement(const std::wstring& name, RV3XMLTree& parent) override {
        for (auto* entry : EntriesInKeyOrder()) {
            auto element = std::make_unique<RV3XMLTree>();
            element->SetName(name);
            BindValue(entry->second).WriteXMLNotify(*element);
            Key          key = entry->first;
            std::wstring keyText;
            MakeBoundSerializer(&key).ToStringNotify(keyText);
            if (element->FindAttribute(KeyAttribute())) RV3SznThrowMapKeyAttributeTaken(KeyAttribute());
            element->SetAttribute(KeyAttribute(), new RV3XMLCData(std::move(keyText)));
            parent.AddChild(element.release());
        }
    }

    // Empties the map, then adds one entry per child element named name, in
    // document order; true when there was one. An entry is inserted (its value
    // value-initialised) before its value is read, so a failing value read
    // leaves it in the map.
    bool ReadElement(const std::wstring& name, const RV3XMLTree& parent) override {
        M& map = Map();
        map.clear();
        bool read = false;
        for (const RV3XMLElement* node : parent.GetChildren()) {
            const RV3XMLTree* child = node->AsTree();
            if (!child || child->GetName() != name) continue;
            RV3ElementTrail::Within(*child, [&] { ReadEntry(map, name, *child); });
            read = true;
        }
        return read;
    }

    bool ReadElements(std::span<const RV3XMLTree* const> elements) override {
        M& map = Map();
        map.clear();
        for (const RV3XMLTree* child : elements)
            RV3ElementTrail::Within(*child, [&] { ReadEntry(map, child->GetName(), *child); });
        return !elements.empty();
    }

private:
    // Adds the entry of one child element.
    void ReadEntry(M& map, const std::wstring& name, const RV3XMLTree& child) {
        const RV3XMLDataAny* attribute = child.FindAttribute(KeyAttribute());
        if (!attribute) RV3SznThrowMapKeyMissing(name, KeyAttribute());
        const RV3StringRef keyText = attribute->GetString();
        Key key{};
        MakeBoundSerializer(&key).FromStringNotify(keyText);
        if (map.contains(key)) RV3SznThrowMapKeyDuplicate(name, KeyAttribute(), std::wstring(keyText.Get()));
        // Value() zeroes every byte; Value{} of a union (the command
        // variables) sets only its first member, and a value that fails to
        // read would keep the rest of the entry as it was in memory.
        auto inserted = map.emplace_hint(map.end(), std::move(key), Value());
        BindValue(inserted->second).ReadXMLNotify(child);
    }

    M& Map() { return *this->m_value->map; }
    const std::wstring& KeyAttribute() const { return this->m_value->keyAttribute; }

    RV3BoundSerializer<Value> BindValue(Value& value) {
        return this->GetSerializer().ValueSerializer().Bind(&value);
    }

    std::vector<typename M::value_type*> EntriesInKeyOrder() {
        std::vector<typename M::value_type*> entries;
        entries.reserve(Map().size());
        for (auto& entry : Map()) entries.push_back(&entry);
        if constexpr (!requires { typename M::key_compare; })
            std::sort(entries.begin(), entries.end(),
                      [](const auto* a, const auto* b) { return a->first < b->first; });
        return entries;
    }
};
