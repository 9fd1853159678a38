#pragma once
// The element names of the classes a list of polymorphic items holds: each
// name maps to the factory that makes and binds its class, and each class to
// the name it is written under. The list serializers (RV3PtrList,
// RV3SznSmartPtrContainer) keep one and word their own errors.

#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>

#include "rv3/types/RV3CommonSerializer.h"
#include "rv3/types/RV3CommonSerializerBase.h"
#include "rv3/types/RV3Serializer.h"

template <class Item>
class RV3SznNameRegistry {
public:
    using Factory = RV3CommonSerializerBase<Item>;
    using Entry   = std::pair<const std::wstring, std::unique_ptr<Factory>>;

    RV3SznNameRegistry() = default;
    // Clones every factory; each class keeps the name it is written under.
    RV3SznNameRegistry(const RV3SznNameRegistry& other) {
        for (const auto& [name, factory] : other.m_names) m_names.emplace(name, factory->Clone());
        for (const auto& [type, entry] : other.m_types) m_types[type] = m_names.find(entry->first);
    }
    RV3SznNameRegistry& operator=(const RV3SznNameRegistry&) = delete;

    // Reads elements called name as X and writes X under name; a class added
    // twice is read under both names and written under the later one. False,
    // changing nothing, when the name is taken.
    template <class X>
    bool Add(const RV3Serializer<X>& serializer, const std::wstring& name) {
        if (m_names.count(name)) return false;
        const auto entry = m_names.emplace(name, std::make_unique<RV3CommonSerializer<X, Item>>(serializer)).first;
        m_types[&typeid(X)] = entry;
        return true;
    }

    // The factory that reads elements called name, or null.
    Factory* FindName(const std::wstring& name) const {
        const auto found = m_names.find(name);
        return found == m_names.end() ? nullptr : found->second.get();
    }
    // The element name and factory that objects of exactly class type are
    // written with, or null.
    const Entry* FindType(const std::type_info& type) const {
        const auto found = m_types.find(&type);
        return found == m_types.end() ? nullptr : &*found->second;
    }

private:
    // type_info objects of one class need not be unique, so they are ordered
    // by before(), never by address.
    struct TypeOrder {
        bool operator()(const std::type_info* a, const std::type_info* b) const { return a->before(*b); }
    };
    using Names = std::map<std::wstring, std::unique_ptr<Factory>>;
    using Types = std::map<const std::type_info*, typename Names::iterator, TypeOrder>;

    Names m_names;  // owns the factories
    Types m_types;
};
