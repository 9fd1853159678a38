#pragma once
// Conversions shared by the typed data nodes: one value type to another with
// the engine's rules (low bits for narrowing integers, truncation toward zero
// for floating point), the text forms of numbers (the default one and the
// exact one), and the strict parse of a number held as text.

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>

namespace rv3xml {

// Converts a stored value to the type a getter asks for. Floating point to
// integer truncates toward zero and, where C++ leaves the result undefined,
// saturates at the target's range; NaN gives 0.
template <class To, class From>
To ConvertValue(From value) {
    if constexpr (std::is_same_v<To, bool>) {
        return value != From(0);
    } else if constexpr (std::is_floating_point_v<To>) {
        return static_cast<To>(value);
    } else if constexpr (std::is_floating_point_v<From>) {
        if (std::isnan(value)) return 0;
        // The limits of To as exact powers of two: the maximum itself may not
        // be representable in From, but the bound 2^digits always is.
        const long double upper = std::ldexp(1.0L, std::numeric_limits<To>::digits);
        const long double lower = -upper;
        const long double v = value;
        if (v >= upper) return std::numeric_limits<To>::max();
        if (v <= lower) return std::numeric_limits<To>::min();
        return static_cast<To>(value);
    } else {
        // Integer narrowing keeps the low bits (two's complement since C++20).
        return static_cast<To>(value);
    }
}

// Appends the default text-stream form of a value: decimal integers, floats
// and doubles with six significant digits in general notation, "true" or
// "false".
void AppendValueText(std::string& out, int16_t value);
void AppendValueText(std::string& out, int32_t value);
void AppendValueText(std::string& out, int64_t value);
void AppendValueText(std::string& out, float value);
void AppendValueText(std::string& out, double value);
void AppendValueText(std::string& out, bool value);

// Appends the form that reads back as the same value: floats and doubles in
// the shortest text that parses to exactly their bits (a float as a float),
// everything else as AppendValueText writes it. Files the program reads
// back itself use it, where six digits would move every position.
void AppendExactValueText(std::string& out, int16_t value);
void AppendExactValueText(std::string& out, int32_t value);
void AppendExactValueText(std::string& out, int64_t value);
void AppendExactValueText(std::string& out, float value);
void AppendExactValueText(std::string& out, double value);
void AppendExactValueText(std::string& out, bool value);

// Reads text as one number of type T the way formatted stream input in the
// classic locale does: leading whitespace skipped, then a decimal number that
// must end exactly at the end of the text. Anything else, or a value outside
// T's range, raises rv3::BadLexicalCast.
template <class T>
T ParseNumber(const wchar_t* begin, const wchar_t* end);

extern template int16_t ParseNumber<int16_t>(const wchar_t*, const wchar_t*);
extern template int32_t ParseNumber<int32_t>(const wchar_t*, const wchar_t*);
extern template int64_t ParseNumber<int64_t>(const wchar_t*, const wchar_t*);
extern template float ParseNumber<float>(const wchar_t*, const wchar_t*);
extern template double ParseNumber<double>(const wchar_t*, const wchar_t*);

}  // namespace rv3xml
