#pragma once
// Leaves of the built-in value types: bool, int, unsigned int, long,
// unsigned long, float and double. Their text is the classic-locale stream
// form (six significant digits for floats); in XML they are typed data nodes,
// so binary documents store numbers as numbers:
//
//   T               node           read with
//   bool            RV3XMLBool     GetBool
//   int, long       RV3XMLInt      GetInt
//   unsigned (long) RV3XMLInt      GetInt, the 32 bits kept as they are
//   float           RV3XMLFloat    GetFloat
//   double          RV3XMLDouble   GetDouble
//
// long and unsigned long are 32-bit values; wider bits are dropped when
// writing. Text reads refuse anything after the number, numbers out of range
// and, for the unsigned types, negative numbers.

#include <concepts>
#include <cstdint>
#include <string>
#include <type_traits>

#include "rv3/core/RV3LexicalCast.h"
#include "rv3/types/RV3BoundSerializerBase.h"
#include "rv3/xml/RV3XMLBasicType.h"

template <class T>
struct RV3BuiltInTraits;

template <>
struct RV3BuiltInTraits<bool> {
    static RV3XMLDataAny* MakeNode(bool value) { return new RV3XMLBool(value); }
    static bool Read(const RV3XMLDataAny& data) { return data.GetBool(); }
};
template <>
struct RV3BuiltInTraits<int> {
    static RV3XMLDataAny* MakeNode(int value) { return new RV3XMLInt(value); }
    static int Read(const RV3XMLDataAny& data) { return data.GetInt(); }
};
template <>
struct RV3BuiltInTraits<unsigned int> {
    static RV3XMLDataAny* MakeNode(unsigned int value) { return new RV3XMLInt(static_cast<int32_t>(value)); }
    static unsigned int Read(const RV3XMLDataAny& data) { return static_cast<uint32_t>(data.GetInt()); }
};
template <>
struct RV3BuiltInTraits<long> {
    static RV3XMLDataAny* MakeNode(long value) { return new RV3XMLInt(static_cast<int32_t>(value)); }
    static long Read(const RV3XMLDataAny& data) { return data.GetInt(); }
};
template <>
struct RV3BuiltInTraits<unsigned long> {
    static RV3XMLDataAny* MakeNode(unsigned long value) { return new RV3XMLInt(static_cast<int32_t>(value)); }
    static unsigned long Read(const RV3XMLDataAny& data) { return static_cast<uint32_t>(data.GetInt()); }
};
template <>
struct RV3BuiltInTraits<float> {
    static RV3XMLDataAny* MakeNode(float value) { return new RV3XMLFloat(value); }
    static float Read(const RV3XMLDataAny& data) { return data.GetFloat(); }
};
template <>
struct RV3BuiltInTraits<double> {
    static RV3XMLDataAny* MakeNode(double value) { return new RV3XMLDouble(value); }
    static double Read(const RV3XMLDataAny& data) { return data.GetDouble(); }
};

template <class T>
concept RV3BuiltInValue = requires(const RV3XMLDataAny& data, T value) {
    { RV3BuiltInTraits<T>::MakeNode(value) } -> std::same_as<RV3XMLDataAny*>;
    { RV3BuiltInTraits<T>::Read(data) } -> std::same_as<T>;
};

template <RV3BuiltInValue T>
class RV3BuiltInSerializer : public RV3BoundSerializerBase<T> {
public:
    using RV3BoundSerializerBase<T>::RV3BoundSerializerBase;

    void ToString(std::wstring& out) override { out = LexicalCast<std::wstring>(*this->m_value); }

    void FromString(const RV3StringRef& text) override {
        const T parsed = LexicalCast<T>(std::wstring(text.Get()));
        // The stream wraps "-1" into the unsigned range; a negative number is
        // out of range for an unsigned value and is refused like any other.
        if constexpr (std::is_unsigned_v<T>)
            if (parsed != 0 && StartsWithMinus(text.Get())) throw rv3::BadLexicalCast();
        *this->m_value = parsed;
    }

    void WriteXML(RV3XMLTree& tree) override { tree.AddChild(RV3BuiltInTraits<T>::MakeNode(*this->m_value)); }

    void ReadXML(const RV3XMLTree& tree) override {
        const RV3XMLDataAny* data = this->FirstData(tree);
        if (data) *this->m_value = RV3BuiltInTraits<T>::Read(*data);
    }

    void WriteAttribute(const std::wstring& name, RV3XMLTree& tree) override {
        if (this->IsAtDefault()) return;
        tree.SetAttribute(name, RV3BuiltInTraits<T>::MakeNode(*this->m_value));
    }

    bool ReadAttribute(const std::wstring& name, const RV3XMLTree& tree) override {
        const bool read = this->TakeDefault();
        const RV3XMLDataAny* data = tree.FindAttribute(name);
        if (!data) return read;
        *this->m_value = RV3BuiltInTraits<T>::Read(*data);
        return true;
    }

private:
    // The first character after the blanks the stream skips is a minus sign.
    static bool StartsWithMinus(std::wstring_view text) {
        for (wchar_t c : text) {
            if (c == L' ' || (c >= L'\t' && c <= L'\r')) continue;
            return c == L'-';
        }
        return false;
    }
};

// bool has a leaf of its own (RV3BoundSerializerBool.h).
template <RV3BuiltInValue T>
    requires(!std::is_same_v<T, bool>)
class RV3BoundSerializer<T> : public RV3BuiltInSerializer<T> {
public:
    using RV3BuiltInSerializer<T>::RV3BuiltInSerializer;
};

// Compiled once, in RV3BuiltInSerializer.cpp (see RV3BoundSerializerBase.h).
extern template class RV3BoundSerializerBase<bool>;
extern template class RV3BuiltInSerializer<bool>;
extern template class RV3BoundSerializerBase<int>;
extern template class RV3BuiltInSerializer<int>;
extern template class RV3BoundSerializer<int>;
extern template class RV3BoundSerializerBase<unsigned int>;
extern template class RV3BuiltInSerializer<unsigned int>;
extern template class RV3BoundSerializer<unsigned int>;
extern template class RV3BoundSerializerBase<long>;
extern template class RV3BuiltInSerializer<long>;
extern template class RV3BoundSerializer<long>;
extern template class RV3BoundSerializerBase<unsigned long>;
extern template class RV3BuiltInSerializer<unsigned long>;
extern template class RV3BoundSerializer<unsigned long>;
extern template class RV3BoundSerializerBase<float>;
extern template class RV3BuiltInSerializer<float>;
extern template class RV3BoundSerializer<float>;
extern template class RV3BoundSerializerBase<double>;
extern template class RV3BuiltInSerializer<double>;
extern template class RV3BoundSerializer<double>;
