#pragma once
// Typed lists in an XML tree: runs of shorts, ints, 64-bit ints, floats,
// doubles or bools held as one data node. The owner fills and reads `items`
// directly. Item i converts like the single value of its type; an index past
// the end raises std::out_of_range. The text (and the exact text) is the
// items' texts joined by one space.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "rv3/core/RV3StringUtils.h"
#include "rv3/xml/RV3XMLDataAny.h"
#include "rv3/xml/RV3XMLValueConversion.h"

class RV3XMLListType : public RV3XMLDataAny {
public:
    using RV3XMLElement::AsList;
    RV3XMLListType* AsList() override { return this; }
};

template <class T>
class RV3XMLListTypeT : public RV3XMLListType {
public:
    RV3XMLListTypeT() = default;
    explicit RV3XMLListTypeT(std::vector<T> initial) : items(std::move(initial)) {}

    uint32_t Count() const override { return static_cast<uint32_t>(items.size()); }

    using RV3XMLDataAny::GetBool;
    using RV3XMLDataAny::GetDouble;
    using RV3XMLDataAny::GetFloat;
    using RV3XMLDataAny::GetInt;
    using RV3XMLDataAny::GetLong;
    using RV3XMLDataAny::GetShort;
    int16_t GetShort(uint32_t index) const override { return rv3xml::ConvertValue<int16_t>(Item(index)); }
    int32_t GetInt(uint32_t index) const override { return rv3xml::ConvertValue<int32_t>(Item(index)); }
    int64_t GetLong(uint32_t index) const override { return rv3xml::ConvertValue<int64_t>(Item(index)); }
    float GetFloat(uint32_t index) const override { return rv3xml::ConvertValue<float>(Item(index)); }
    double GetDouble(uint32_t index) const override { return rv3xml::ConvertValue<double>(Item(index)); }
    bool GetBool(uint32_t index) const override { return rv3xml::ConvertValue<bool>(Item(index)); }

    RV3StringRef GetString() const override { return Joined(false); }
    RV3StringRef GetExactString() const override { return Joined(true); }

    std::vector<T> items;  // a packed bit vector for bool

protected:
    bool ItemsEqual(const RV3XMLListTypeT& other) const { return items == other.items; }

private:
    RV3StringRef Joined(bool exact) const {
        std::string text;
        bool first = true;
        for (const T item : items) {
            if (!first) text.push_back(' ');
            first = false;
            if (exact)
                rv3xml::AppendExactValueText(text, item);
            else
                rv3xml::AppendValueText(text, item);
        }
        return RV3StringRef(ToWide(text));
    }
    T Item(uint32_t index) const {
        if (index >= items.size())
            throw std::out_of_range(std::is_same_v<T, bool> ? "invalid vector<bool> subscript"
                                                            : "invalid vector<T> subscript");
        return items[index];
    }
};

// Each concrete list class adds what names its own type: copies, its typed
// equality and its cast.
#define RV3_XML_LIST_CLASS(Name, Type, Cast)                                               \
    class Name final : public RV3XMLListTypeT<Type> {                                      \
    public:                                                                                \
        Name() = default;                                                                  \
        explicit Name(std::vector<Type> initial) : RV3XMLListTypeT<Type>(std::move(initial)) {} \
        RV3XMLElement* Clone() const override { return new Name(items); }                  \
        RV3XMLElement* CloneMove() override { return new Name(items); }                    \
        using RV3XMLElement::IsEqual;                                                      \
        bool IsEqual(const Name& other) const override { return ItemsEqual(other); }       \
        bool IsEqual(const RV3XMLElement& other) const override { return other.IsEqual(*this); } \
        using RV3XMLElement::Cast;                                                         \
        Name* Cast() override { return this; }                                             \
        void EncodeFastInfoset(FIBitWriter& out, FIValueContext& context) const override; \
    }

RV3_XML_LIST_CLASS(RV3XMLShortList, int16_t, AsShortList);
RV3_XML_LIST_CLASS(RV3XMLIntList, int32_t, AsIntList);
RV3_XML_LIST_CLASS(RV3XMLLongList, int64_t, AsLongList);
RV3_XML_LIST_CLASS(RV3XMLFloatList, float, AsFloatList);
RV3_XML_LIST_CLASS(RV3XMLDoubleList, double, AsDoubleList);
RV3_XML_LIST_CLASS(RV3XMLBoolList, bool, AsBoolList);

#undef RV3_XML_LIST_CLASS
