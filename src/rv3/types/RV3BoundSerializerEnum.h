#pragma once
// Enumerations written as text: each value has a name, and the name is what
// character data, attributes and command lines hold. An enumeration becomes
// serializable by naming its values once, in registration order, at global
// scope:
//
//   RV3_ENUM_NAMES(KVAIGoalSeaPatrol::AIMode,
//                  {"retreat", KVAIGoalSeaPatrol::Retreat}, {"patrol", KVAIGoalSeaPatrol::Patrol});
//
// Every binding registers the names anew, in that order: a value registered
// under several names is read from any of them and written with the last; a
// name registered twice reads as its last value. Names compare exactly
// (case-sensitive). A value without a name fails to write (engine string 12),
// an unknown name fails to read (engine string 13).

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <type_traits>

#include "rv3/core/RV3StringUtils.h"
#include "rv3/types/RV3BoundSerializerBase.h"

template <class E>
struct RV3EnumName {
    const char* name;  // UTF-8
    E           value;
};

// Specialised for each named enumeration with a static array `table` of
// RV3EnumName<E>; RV3_ENUM_NAMES writes the specialisation.
template <class E>
struct RV3EnumNames;

#define RV3_ENUM_NAMES(Enum, ...)                                      \
    template <>                                                        \
    struct RV3EnumNames<Enum> {                                        \
        static constexpr RV3EnumName<Enum> table[] = {__VA_ARGS__};    \
    }

template <class E>
concept RV3NamedEnum = std::is_enum_v<E> && requires {
    { RV3EnumNames<E>::table[0] } -> std::convertible_to<const RV3EnumName<E>&>;
};

template <class E>
    requires std::is_enum_v<E>
class RV3BoundSerializerEnum : public RV3BoundSerializerBase<E> {
public:
    using RV3BoundSerializerBase<E>::RV3BoundSerializerBase;

    void ToString(std::wstring& out) override {
        const auto found = m_valueToName.find(*this->m_value);
        if (found == m_valueToName.end())
            RV3SznThrowEnumValueUnknown(static_cast<uint32_t>(static_cast<std::underlying_type_t<E>>(*this->m_value)));
        out = ToWide(found->second);
    }

    void FromString(const RV3StringRef& text) override {
        const auto found = m_nameToValue.find(ToUTF8(text.Get()));
        if (found == m_nameToValue.end()) RV3SznThrowEnumNameUnknown(std::wstring(text.Get()));
        *this->m_value = found->second;
    }

protected:
    // Makes name read as value and value write as name.
    void Register(const std::string& name, E value) {
        m_nameToValue[name]  = value;
        m_valueToName[value] = name;
    }

private:
    std::map<std::string, E> m_nameToValue;
    std::map<E, std::string> m_valueToName;
};

template <RV3NamedEnum E>
class RV3BoundSerializer<E> : public RV3BoundSerializerEnum<E> {
public:
    RV3BoundSerializer(E* value, std::unique_ptr<RV3Serializer<E>> serializer,
                       std::unique_ptr<RV3PropertySerializerABC> notify)
        : RV3BoundSerializerEnum<E>(value, std::move(serializer), std::move(notify)) {
        for (const RV3EnumName<E>& entry : RV3EnumNames<E>::table) this->Register(entry.name, entry.value);
    }
};
