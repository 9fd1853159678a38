#pragma once
// A time in milliseconds as the input settings and bindings keep it: one
// unsigned 32-bit count that wraps after 2^32 ms (about 49.7 days). It is a
// type of its own so that it can have its own text form when serialized, and
// it converts to and from the plain count for arithmetic and comparison.

#include <cstdint>

#include "rv3/types/RV3BoundSerializerBase.h"

class RV3MsecTime {
public:
    constexpr RV3MsecTime() = default;
    constexpr RV3MsecTime(uint32_t milliseconds) : m_milliseconds(milliseconds) {}

    // The millisecond clock now. Linux clocks already tick in 1 ms steps, so
    // unlike the original platform no timer resolution has to be requested.
    static RV3MsecTime Now();

    // The count of milliseconds.
    constexpr operator uint32_t() const { return m_milliseconds; }

private:
    uint32_t m_milliseconds = 0;
};

// The text form is the count in decimal, without a unit ("250"); reading
// takes the whole text as one unsigned number or fails with "Bad lexical
// cast." and leaves the time as it was. Every other form (character data,
// element, attribute, parameter) is that text.
template <>
class RV3BoundSerializer<RV3MsecTime> : public RV3BoundSerializerBase<RV3MsecTime> {
public:
    using RV3BoundSerializerBase<RV3MsecTime>::RV3BoundSerializerBase;

    void ToString(std::wstring& out) override;
    void FromString(const RV3StringRef& text) override;
};

// Compiled once, in RV3MsecTime.cpp (see RV3BoundSerializerBase.h).
extern template class RV3BoundSerializerBase<RV3MsecTime>;
