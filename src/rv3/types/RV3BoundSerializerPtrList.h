#pragma once
// An owning list of polymorphic objects (RV3PtrList<T>) in XML: one element
// per item, in list order, named after the item's class; reading creates each
// item again through the factory mapped to the element's name. The owner
// builds the serializer where it needs it, maps each class to a name, binds
// it and calls WriteXML or ReadXML on its own element:
//
//   RV3Serializer<RV3PtrList<KVPressurePlate>> plates;
//   plates.Map(RV3Serializer<KVPressurePlateStatic>(), L"static")
//         .Map(RV3Serializer<KVPressurePlateDynamic>(), L"dynamic");
//   plates.Bind(&manager.Plates()).WriteXML(element);
//
// Reading empties the list first, always; elements of names that nothing
// maps, and data between them, are passed over. An item is added only once
// its element was read, and an element only once its item was written.
// Writing an item of a class that was never mapped raises; the elements of
// the items before it stay. The list has no text form.

#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>

#include "rv3/core/RV3PtrList.h"
#include "rv3/types/RV3BoundSerializerBase.h"
#include "rv3/types/RV3CommonSerializer.h"
#include "rv3/types/RV3CommonSerializerBase.h"
#include "rv3/types/RV3Serializer.h"
#include "rv3/types/RV3SznNameRegistry.h"
#include "rv3/xml/RV3XMLTree.h"

// RV3Exception: name is mapped already.
[[noreturn]] void RV3SznThrowNameAlreadyMapped(const std::wstring& name);
// RV3Exception: a list item's class (shown demangled) has no name.
[[noreturn]] void RV3SznThrowTypeNotMapped(const std::type_info& type);

template <class T>
class RV3Serializer<RV3PtrList<T>> : public RV3SerializerBase<RV3PtrList<T>> {
public:
    using Factory = RV3CommonSerializerBase<T>;

    RV3Serializer() = default;
    // Clones every factory; each class keeps the name it is written under.
    RV3Serializer(const RV3Serializer&) = default;
    RV3Serializer& operator=(const RV3Serializer&) = delete;

    // Reads elements called name as X and writes X under name; a class
    // mapped twice is read under both names and written under the later one.
    // A name mapped before raises and changes nothing.
    template <class X>
    RV3Serializer& Map(const RV3Serializer<X>& serializer, const std::wstring& name) {
        if (!m_registry.Add(serializer, name)) RV3SznThrowNameAlreadyMapped(name);
        return *this;
    }

    // The factory that reads elements called name, or null.
    Factory* FindName(const std::wstring& name) const { return m_registry.FindName(name); }
    // The element name and factory that objects of exactly class type are
    // written with, or null.
    const typename RV3SznNameRegistry<T>::Entry* FindType(const std::type_info& type) const {
        return m_registry.FindType(type);
    }

private:
    RV3SznNameRegistry<T> m_registry;
};

template <class T>
class RV3BoundSerializer<RV3PtrList<T>> : public RV3BoundSerializerBase<RV3PtrList<T>> {
public:
    using RV3BoundSerializerBase<RV3PtrList<T>>::RV3BoundSerializerBase;

    // Appends one element per item, named after the item's class.
    void WriteXML(RV3XMLTree& tree) override {
        for (T& item : *this->m_value) {
            const auto* entry = this->GetSerializer().FindType(typeid(item));
            if (!entry) RV3SznThrowTypeNotMapped(typeid(item));
            auto element = std::make_unique<RV3XMLTree>();
            element->SetName(entry->first);
            entry->second->Bind(&item)->WriteXMLNotify(*element);
            tree.AddChild(element.release());
        }
    }

    // Deletes every item, then makes one item per element of a mapped name.
    void ReadXML(const RV3XMLTree& tree) override {
        RV3PtrList<T>& list = *this->m_value;
        list.Clear();
        for (const RV3XMLElement* node : tree.GetChildren()) {
            const RV3XMLTree* element = node->AsTree();
            if (!element) continue;
            Factory* factory = this->GetSerializer().FindName(element->GetName());
            if (!factory) continue;
            std::unique_ptr<T> item = factory->Create();
            factory->Bind(item.get())->ReadXMLNotify(*element);
            list.PushBack(item.release());
        }
    }

private:
    using Factory = typename RV3Serializer<RV3PtrList<T>>::Factory;
};
