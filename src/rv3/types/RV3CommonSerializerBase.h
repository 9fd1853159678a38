#pragma once
// A class factory seen through its base class B: code that knows only B
// creates objects of one concrete class and reads or writes them through the
// serializer family without naming that class. Registries keep factories by
// name (element names of a polymorphic list, script command names).
//
// A factory keeps the bound serializer its last Bind made: that pointer stays
// valid until the next Bind on the same factory or the factory's end, so a
// caller finishes with one object before binding the next.

#include <memory>
#include <typeinfo>

class RV3BoundSerializerABC;

template <class B>
class RV3CommonSerializerBase {
public:
    RV3CommonSerializerBase() = default;
    RV3CommonSerializerBase(const RV3CommonSerializerBase&) = delete;
    RV3CommonSerializerBase& operator=(const RV3CommonSerializerBase&) = delete;
    virtual ~RV3CommonSerializerBase() = default;

    // A new object of the concrete class; nothing refers to it yet.
    virtual std::unique_ptr<B> Create() = 0;
    // A bound serializer over object, which must be of the concrete class;
    // the factory owns it and deletes the one it made before.
    virtual RV3BoundSerializerABC* Bind(B* object) = 0;
    // A new factory of the same class, bound to the same object when this
    // one is bound.
    virtual std::unique_ptr<RV3CommonSerializerBase> Clone() const = 0;
    // The concrete class: the dynamic type of every object Create makes.
    virtual const std::type_info& GetTypeInfo() const = 0;
};
