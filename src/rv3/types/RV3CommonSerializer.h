#pragma once
// The factory of one concrete class X derived from B (X may be B itself). It
// holds a copy of X's type serializer, sharing its default and carrying its
// context, and binds objects through it. Create makes X by default
// construction: classes whose factory fixes construction arguments give them
// as the defaults of their constructor.
//
//   RV3CommonSerializer<KVPressurePlateStatic, KVPressurePlate> factory{RV3Serializer<KVPressurePlateStatic>()};
//   std::unique_ptr<KVPressurePlate> plate = factory.Create();
//   factory.Bind(plate.get())->ReadXML(element);

#include <memory>
#include <type_traits>
#include <typeinfo>

#include "rv3/types/RV3BoundSerializerBase.h"
#include "rv3/types/RV3CommonSerializerBase.h"
#include "rv3/types/RV3Serializer.h"

template <class X, class B>
    requires std::is_base_of_v<B, X>
class RV3CommonSerializer final : public RV3CommonSerializerBase<B> {
public:
    explicit RV3CommonSerializer(const RV3Serializer<X>& serializer) : m_serializer(serializer) {}

    // The pointers are made as B's and the bound serializer is kept as the
    // interface's, so that the smart-pointer code is compiled once per base
    // class instead of once per concrete class.
    std::unique_ptr<B> Create() override { return std::unique_ptr<B>(new X()); }

    // The new bound serializer is made before the old one goes, so a failure
    // keeps the old one.
    RV3BoundSerializerABC* Bind(B* object) override {
        std::unique_ptr<RV3BoundSerializerABC> fresh(
            new RV3BoundSerializer<X>(m_serializer.Bind(static_cast<X*>(object))));
        m_bound = std::move(fresh);
        return m_bound.get();
    }

    std::unique_ptr<RV3CommonSerializerBase<B>> Clone() const override {
        std::unique_ptr<RV3CommonSerializerBase<B>> clone(new RV3CommonSerializer(m_serializer));
        if (m_bound) clone->Bind(GetBound()->GetObject());
        return clone;
    }

    const std::type_info& GetTypeInfo() const override { return typeid(X); }

    // The bound serializer the last Bind made, or null.
    RV3BoundSerializer<X>* GetBound() const { return static_cast<RV3BoundSerializer<X>*>(m_bound.get()); }

private:
    // Declared first so that it goes last: the bound serializer holds its
    // own copy, but the default it shares is released after it.
    RV3Serializer<X>                       m_serializer;
    std::unique_ptr<RV3BoundSerializerABC> m_bound;  // an RV3BoundSerializer<X>
};
