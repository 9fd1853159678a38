#pragma once
// Binds an object's property (a getter and a setter) to the serializer
// family: the bound serializer works on the temporary `value`, which
// BeforeWrite fills from the getter and AfterRead hands to the setter.
//
//   auto bound = RV3Serializer<std::string>().BindProperty(
//       MakePropertySerializer<std::string>(game, &KVGame::GetPlayerFaction, &KVGame::SetPlayerFaction));
//
// Getters may return the value or a constant reference to it, and may be
// members of a base class of C; the setter's result is ignored.

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "rv3/types/RV3PropertySerializerABC.h"

// The temporary of a property of type T of a class C.
template <class T, class C>
class RV3PropertySerializerBase : public RV3PropertySerializerABC {
public:
    using ValueType = T;

    T value{};  // value-initialised: no indeterminate bits reach a writer
};

template <class T, class C, class Get, class Set>
class RV3PropertySerializer final : public RV3PropertySerializerBase<T, C> {
public:
    RV3PropertySerializer(C* object, Get getter, Set setter) : m_object(object), m_getter(getter), m_setter(setter) {}

    void BeforeWrite() override { this->value = std::invoke(m_getter, *m_object); }
    void AfterRead() override { std::invoke(m_setter, *m_object, std::as_const(this->value)); }

private:
    C*  m_object;  // not owned
    Get m_getter;
    Set m_setter;
};

// A new property binder for one field operation; hand it to BindProperty.
template <class T, class C, class Get, class Set>
std::unique_ptr<RV3PropertySerializer<T, C, Get, Set>> MakePropertySerializer(C* object, Get getter, Set setter) {
    static_assert(std::is_convertible_v<std::invoke_result_t<Get, const C&>, T>, "the getter yields the property's type");
    static_assert(std::is_invocable_v<Set, C&, const T&>, "the setter takes the property's type");
    return std::make_unique<RV3PropertySerializer<T, C, Get, Set>>(object, getter, setter);
}
