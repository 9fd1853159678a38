#pragma once
// A macro-string argument that holds a plain value: an integer (int,
// unsigned int, long, unsigned long), a float, a wide string, or a borrowed
// wide C string. Each value type is its own kind, so an int argument never
// equals an unsigned long one of the same number.

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3LexicalCast.h"
#include "rv3/types/RV3MacroArgumentBase.h"

template <class T>
class RV3MacroDataArgument : public RV3MacroArgumentBase {
    static_assert(std::is_same_v<T, int> || std::is_same_v<T, unsigned int> || std::is_same_v<T, long> ||
                      std::is_same_v<T, unsigned long> || std::is_same_v<T, float> ||
                      std::is_same_v<T, std::wstring> || std::is_same_v<T, const wchar_t*>,
                  "macro arguments hold integers, floats or wide text");

public:
    RV3MacroDataArgument(std::wstring name, const T& value) : RV3MacroArgumentBase(std::move(name)) {
        SetValue(value);
    }

    // Values compare as values, except that a C string compares as a pointer.
    bool Equals(const RV3MacroArgumentBase& other) const override {
        const auto* same = dynamic_cast<const RV3MacroDataArgument*>(&other);
        return same != nullptr && typeid(other) == typeid(*this) && same->m_value == m_value;
    }
    void Assign(const RV3MacroArgumentBase& other) override {
        m_value = dynamic_cast<const RV3MacroDataArgument&>(other).m_value;
    }
    std::wstring ValueText() const override {
        if constexpr (std::is_same_v<T, std::wstring>) {
            return m_value;
        } else if constexpr (std::is_same_v<T, const wchar_t*>) {
            if (m_value == nullptr) throw rv3::BadLexicalCast();
            return std::wstring(m_value);
        } else {
            return LexicalCast<std::wstring>(m_value);
        }
    }
    std::unique_ptr<RV3MacroArgumentBase> Clone() const override {
        return std::make_unique<RV3MacroDataArgument>(m_name, m_value);
    }

    // long and unsigned long stand for 32-bit values, as they were where the
    // engine's texts and saved numbers come from.
    void SetValue(const T& value) {
        if constexpr (std::is_same_v<T, long>)
            m_value = static_cast<int32_t>(value);
        else if constexpr (std::is_same_v<T, unsigned long>)
            m_value = static_cast<uint32_t>(value);
        else
            m_value = value;
    }
    const T& Value() const { return m_value; }

private:
    T m_value{};
};
