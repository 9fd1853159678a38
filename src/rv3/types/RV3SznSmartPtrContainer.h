#pragma once
// A container of shared pointers to polymorphic objects (a std::list or
// std::vector of std::shared_ptr<B>) in XML: one element per item, in
// container order, named after the item's class; reading creates each item
// again through the factory mapped to the element's name and gives it its
// own shared pointer. The owner wraps its container for one read or write:
//
//   RV3Serializer<RV3SznSmartPtrContainer<std::list<std::shared_ptr<KVQuestReward>>>> rewards;
//   rewards.Map(RV3Serializer<KVQuestRewardGold>(), L"rewardgold");
//   RV3SznSmartPtrContainer handle(&task.rewards);
//   rewards.Bind(&handle).WriteXML(element);
//
// Reading empties the container first, always; an item that something else
// still holds lives on without the container. Elements of names that nothing
// maps, and data between them, are passed over. An item is added only once
// its element was read, and an element only once its item was written.
// Writing an item of a class that was never mapped raises; the elements of
// the items before it stay. The container has no text form.

#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>

#include "rv3/types/RV3BoundSerializerBase.h"
#include "rv3/types/RV3CommonSerializer.h"
#include "rv3/types/RV3CommonSerializerBase.h"
#include "rv3/types/RV3Serializer.h"
#include "rv3/types/RV3SznNameRegistry.h"
#include "rv3/xml/RV3XMLTree.h"

// RV3Exception: name is mapped already.
[[noreturn]] void RV3SznThrowSmartPtrNameAlreadyMapped(const std::wstring& name);
// RV3Exception: an item's class (shown demangled) has no name.
[[noreturn]] void RV3SznThrowSmartPtrTypeNotMapped(const std::type_info& type);

// A handle around the container, made for one binding; owns nothing.
template <class C>
class RV3SznSmartPtrContainer {
public:
    using Pointer = typename C::value_type;
    using Item    = typename Pointer::element_type;

    explicit RV3SznSmartPtrContainer(C* container) : container(container) {}

    C* container;  // not owned
};

template <class C>
class RV3Serializer<RV3SznSmartPtrContainer<C>> : public RV3SerializerBase<RV3SznSmartPtrContainer<C>> {
public:
    using Item    = typename RV3SznSmartPtrContainer<C>::Item;
    using Factory = RV3CommonSerializerBase<Item>;

    RV3Serializer() = default;
    // Clones every factory; each class keeps the name it is written under.
    RV3Serializer(const RV3Serializer&) = default;
    RV3Serializer& operator=(const RV3Serializer&) = delete;

    // Reads elements called name as X and writes X under name; a class
    // mapped twice is read under both names and written under the later one.
    // A name mapped before raises and changes nothing.
    template <class X>
    RV3Serializer& Map(const RV3Serializer<X>& serializer, const std::wstring& name) {
        if (!m_registry.Add(serializer, name)) RV3SznThrowSmartPtrNameAlreadyMapped(name);
        return *this;
    }

    // The factory that reads elements called name, or null.
    Factory* FindName(const std::wstring& name) const { return m_registry.FindName(name); }
    // The element name and factory that objects of exactly class type are
    // written with, or null.
    const typename RV3SznNameRegistry<Item>::Entry* FindType(const std::type_info& type) const {
        return m_registry.FindType(type);
    }

private:
    RV3SznNameRegistry<Item> m_registry;
};

template <class C>
class RV3BoundSerializer<RV3SznSmartPtrContainer<C>> : public RV3BoundSerializerBase<RV3SznSmartPtrContainer<C>> {
public:
    using RV3BoundSerializerBase<RV3SznSmartPtrContainer<C>>::RV3BoundSerializerBase;

    // Appends one element per item, named after the item's class.
    void WriteXML(RV3XMLTree& tree) override {
        for (const Pointer& pointer : *this->m_value->container) {
            Item& item = *pointer;
            const auto* entry = this->GetSerializer().FindType(typeid(item));
            if (!entry) RV3SznThrowSmartPtrTypeNotMapped(typeid(item));
            auto element = std::make_unique<RV3XMLTree>();
            element->SetName(entry->first);
            entry->second->Bind(&item)->WriteXMLNotify(*element);
            tree.AddChild(element.release());
        }
    }

    // Lets go of every item, then makes one item per element of a mapped name.
    void ReadXML(const RV3XMLTree& tree) override {
        C& container = *this->m_value->container;
        container.clear();
        for (const RV3XMLElement* node : tree.GetChildren()) {
            const RV3XMLTree* element = node->AsTree();
            if (!element) continue;
            Factory* factory = this->GetSerializer().FindName(element->GetName());
            if (!factory) continue;
            Pointer item(factory->Create());
            factory->Bind(item.get())->ReadXMLNotify(*element);
            container.push_back(std::move(item));
        }
    }

private:
    using Pointer = typename RV3SznSmartPtrContainer<C>::Pointer;
    using Item    = typename RV3SznSmartPtrContainer<C>::Item;
    using Factory = typename RV3Serializer<RV3SznSmartPtrContainer<C>>::Factory;
};
