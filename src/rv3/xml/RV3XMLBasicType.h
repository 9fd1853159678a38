#pragma once
// Single typed values in an XML tree: a short, 32-bit int, 64-bit int,
// float, double or bool that the serializers and the binary reader put where
// text XML would hold characters. The getters convert the value (low bits for
// narrower integers, truncation toward zero for floating point); the text is
// the default text-stream form ("1.23457e+06", "true"), the exact text the
// shortest one that reads back as the value ("1234567.1").

#include <cstdint>
#include <string>

#include "rv3/core/RV3StringUtils.h"
#include "rv3/xml/RV3XMLDataAny.h"
#include "rv3/xml/RV3XMLValueConversion.h"

template <class T>
class RV3XMLBasicType : public RV3XMLDataAny {
public:
    explicit RV3XMLBasicType(T initial) : value(initial) {}

    using RV3XMLDataAny::GetBool;
    using RV3XMLDataAny::GetDouble;
    using RV3XMLDataAny::GetFloat;
    using RV3XMLDataAny::GetInt;
    using RV3XMLDataAny::GetLong;
    using RV3XMLDataAny::GetShort;
    int16_t GetShort() const override { return rv3xml::ConvertValue<int16_t>(value); }
    int32_t GetInt() const override { return rv3xml::ConvertValue<int32_t>(value); }
    int64_t GetLong() const override { return rv3xml::ConvertValue<int64_t>(value); }
    float GetFloat() const override { return rv3xml::ConvertValue<float>(value); }
    double GetDouble() const override { return rv3xml::ConvertValue<double>(value); }
    bool GetBool() const override { return rv3xml::ConvertValue<bool>(value); }

    RV3StringRef GetString() const override {
        std::string text;
        rv3xml::AppendValueText(text, value);
        return RV3StringRef(ToWide(text));
    }
    RV3StringRef GetExactString() const override {
        std::string text;
        rv3xml::AppendExactValueText(text, value);
        return RV3StringRef(ToWide(text));
    }

    T value;
};

// Each concrete value class adds what names its own type: copies, its typed
// equality and its cast.
#define RV3_XML_SCALAR_CLASS(Name, Type, Cast)                                            \
    class Name final : public RV3XMLBasicType<Type> {                                     \
    public:                                                                               \
        explicit Name(Type initial) : RV3XMLBasicType<Type>(initial) {}                   \
        RV3XMLElement* Clone() const override { return new Name(value); }                 \
        RV3XMLElement* CloneMove() override { return new Name(value); }                   \
        using RV3XMLElement::IsEqual;                                                     \
        bool IsEqual(const Name& other) const override { return value == other.value; }  \
        bool IsEqual(const RV3XMLElement& other) const override { return other.IsEqual(*this); } \
        using RV3XMLElement::Cast;                                                        \
        Name* Cast() override { return this; }                                            \
        void EncodeFastInfoset(FIBitWriter& out, FIValueContext& context) const override; \
    }

RV3_XML_SCALAR_CLASS(RV3XMLShort, int16_t, AsShort);
RV3_XML_SCALAR_CLASS(RV3XMLInt, int32_t, AsInt);
RV3_XML_SCALAR_CLASS(RV3XMLLong, int64_t, AsLong);
RV3_XML_SCALAR_CLASS(RV3XMLFloat, float, AsFloat);
RV3_XML_SCALAR_CLASS(RV3XMLDouble, double, AsDouble);
RV3_XML_SCALAR_CLASS(RV3XMLBool, bool, AsBool);

#undef RV3_XML_SCALAR_CLASS
