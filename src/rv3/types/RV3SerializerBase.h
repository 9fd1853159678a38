#pragma once
// The type serializer of a type T: what a binding knows beyond the value
// itself. It carries an optional default value, shared by every copy made
// from one SetDefault and deleted with the last of them, and the two
// functions that copy a value and compare it with the default.
// Copies are cheap; each binding takes a heap copy of its own.
//
// RV3Serializer<T> derives from this and is what code names; a type may
// specialise RV3Serializer<T> to add context its field list needs while
// reading or writing (the game being saved, say). Such fields are copied with
// the type serializer, so every bound serializer made by Bind carries them.

#include <memory>
#include <type_traits>
#include <utility>

#include "rv3/types/RV3PropertySerializerABC.h"

template <class T>
class RV3Serializer;
template <class T>
class RV3BoundSerializer;

template <class T>
class RV3SerializerBase {
public:
    using AssignFunction    = void (*)(T* target, const T* source);
    using IsDefaultFunction = bool (*)(const T* value, const T* defaultValue);

    // Drops the current default and takes value over as the new one, shared
    // by the copies made from now on; answers this serializer, so that a
    // Bind can follow in the same expression.
    RV3Serializer<T>& SetDefault(std::unique_ptr<T> value, AssignFunction assign, IsDefaultFunction isDefault) {
        m_default   = std::move(value);
        m_assign    = assign;
        m_isDefault = isDefault;
        return Self();
    }
    // As above with T's assignment and T's equality (exact, also for floats).
    RV3Serializer<T>& SetDefault(std::unique_ptr<T> value) {
        return SetDefault(std::move(value), &StandardAssign, &StandardIsDefault);
    }

    // A bound serializer of value holding a heap copy of this serializer.
    RV3BoundSerializer<T> Bind(T* value) const {
        return RV3BoundSerializer<T>(value, std::make_unique<RV3Serializer<T>>(Self()), nullptr);
    }
    // As Bind, on the property binder's temporary; the bound serializer owns
    // the binder as its notify object.
    template <class Property>
    RV3BoundSerializer<T> BindProperty(std::unique_ptr<Property> property) const {
        static_assert(std::is_base_of_v<RV3PropertySerializerABC, Property>, "a property binder");
        T* temporary = &property->value;
        return RV3BoundSerializer<T>(temporary, std::make_unique<RV3Serializer<T>>(Self()), std::move(property));
    }

    // True when a default is set.
    bool HasDefault() const { return m_default != nullptr; }
    // True when a default is set and value equals it.
    bool IsDefault(const T& value) const { return HasDefault() && m_isDefault(&value, m_default.get()); }
    // Copies the default into value; only when HasDefault.
    void AssignDefault(T& value) const { m_assign(&value, m_default.get()); }
    // The default, or null.
    const T* GetDefault() const { return m_default.get(); }

    static void StandardAssign(T* target, const T* source) { *target = *source; }
    static bool StandardIsDefault(const T* value, const T* defaultValue) { return *value == *defaultValue; }

protected:
    // Only ever the base of an RV3Serializer<T>, which Self relies on.
    RV3SerializerBase() = default;

private:
    RV3Serializer<T>& Self() { return static_cast<RV3Serializer<T>&>(*this); }
    const RV3Serializer<T>& Self() const { return static_cast<const RV3Serializer<T>&>(*this); }

    std::shared_ptr<T> m_default;  // shared with every copy
    AssignFunction     m_assign    = nullptr;
    IsDefaultFunction  m_isDefault = nullptr;
};
