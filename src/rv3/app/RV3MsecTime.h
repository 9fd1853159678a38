#pragma once
// A time in milliseconds as the input settings and bindings keep it: one
// unsigned 32-bit count that wraps after 2^32 ms (about 49.7 days). It is a
// type of its own so that it can have its own text form when serialized, and
// it converts to and from the plain count for arithmetic and comparison.

#include <cstdint>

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
