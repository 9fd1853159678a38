#include "rv3/xml/RV3XMLValueConversion.h"

#include <charconv>
#include <system_error>

#include "rv3/core/RV3Base.h"

namespace rv3xml {

namespace {

template <class T>
void AppendInteger(std::string& out, T value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

// Six significant digits, general notation: what a default-configured text
// stream writes (a float is widened to double first).
void AppendFloating(std::string& out, double value) {
    char buffer[40];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    out.append(buffer, result.ptr);
}

// The shortest text that std::from_chars turns back into the same value of
// T, so a float is not widened first (its shortest form is shorter).
template <class T>
void AppendShortest(std::string& out, T value) {
    char buffer[40];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

// Whitespace as the classic locale classifies wide characters.
bool IsClassicSpace(wchar_t c) { return c == L' ' || (c >= L'\t' && c <= L'\r'); }

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

[[noreturn]] void Fail() { throw rv3::BadLexicalCast(); }

// Accepts [sign] digits, nothing else, and returns the value with its sign.
// Magnitudes beyond 64 bits fail.
void ParseIntegerText(const wchar_t* p, const wchar_t* end, bool& negative, uint64_t& magnitude) {
    negative = false;
    if (p != end && (*p == L'+' || *p == L'-')) negative = (*p++ == L'-');
    if (p == end) Fail();
    magnitude = 0;
    for (; p != end; ++p) {
        if (!IsDigit(*p)) Fail();
        const uint64_t digit = static_cast<uint64_t>(*p - L'0');
        if (magnitude > (UINT64_MAX - digit) / 10) Fail();
        magnitude = magnitude * 10 + digit;
    }
}

template <class T>
T ParseInteger(const wchar_t* p, const wchar_t* end) {
    bool negative;
    uint64_t magnitude;
    ParseIntegerText(p, end, negative, magnitude);
    const uint64_t maxPositive = static_cast<uint64_t>(std::numeric_limits<T>::max());
    if (!negative) {
        if (magnitude > maxPositive) Fail();
        return static_cast<T>(magnitude);
    }
    if (magnitude > maxPositive + 1) Fail();
    if (magnitude == maxPositive + 1) return std::numeric_limits<T>::min();
    return static_cast<T>(-static_cast<T>(magnitude));
}

// Checks [sign] digits [. digits] [e [sign] digits] with at least one
// mantissa digit, copies it as ASCII without a leading "+", and tells whether
// the number's magnitude is below 1 (for telling underflow from overflow).
std::string FloatingText(const wchar_t* p, const wchar_t* end, bool& belowOne) {
    std::string text;
    text.reserve(static_cast<std::size_t>(end - p));
    if (p != end && (*p == L'+' || *p == L'-')) {
        if (*p == L'-') text.push_back('-');
        ++p;
    }
    int mantissaDigits = 0;
    long long leadingExponent = 0;  // decimal exponent of the first nonzero digit, roughly
    bool seenNonzero = false;
    bool afterPoint = false;
    for (; p != end && (IsDigit(*p) || (*p == L'.' && !afterPoint)); ++p) {
        if (*p == L'.') {
            afterPoint = true;
        } else {
            ++mantissaDigits;
            if (*p != L'0' && !seenNonzero) seenNonzero = true;
            if (!afterPoint && seenNonzero) ++leadingExponent;
            if (afterPoint && !seenNonzero) --leadingExponent;
        }
        text.push_back(static_cast<char>(*p));
    }
    if (mantissaDigits == 0) Fail();
    long long exponent = 0;
    if (p != end && (*p == L'e' || *p == L'E')) {
        text.push_back('e');
        ++p;
        bool negativeExponent = false;
        if (p != end && (*p == L'+' || *p == L'-')) {
            negativeExponent = (*p == L'-');
            text.push_back(static_cast<char>(*p));
            ++p;
        }
        if (p == end) Fail();
        for (; p != end; ++p) {
            if (!IsDigit(*p)) Fail();
            text.push_back(static_cast<char>(*p));
            if (exponent < 1000000000) exponent = exponent * 10 + (*p - L'0');
        }
        if (negativeExponent) exponent = -exponent;
    }
    if (p != end) Fail();
    belowOne = !seenNonzero || leadingExponent + exponent <= 0;
    return text;
}

template <class T>
T ParseFloating(const wchar_t* p, const wchar_t* end) {
    bool belowOne = false;
    const std::string text = FloatingText(p, end, belowOne);
    T value{};
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ptr != text.data() + text.size()) Fail();
    if (result.ec == std::errc()) return value;
    if (result.ec != std::errc::result_out_of_range || !belowOne) Fail();
    // Too small to represent: stream input accepts it as the nearest value,
    // which is zero or a subnormal; only overflow is an error.
    double wide = 0.0;
    const auto again = std::from_chars(text.data(), text.data() + text.size(), wide);
    if (again.ec != std::errc()) wide = 0.0;
    return static_cast<T>(text[0] == '-' ? -std::fabs(wide) : std::fabs(wide));
}

}  // namespace

void AppendValueText(std::string& out, int16_t value) { AppendInteger(out, value); }
void AppendValueText(std::string& out, int32_t value) { AppendInteger(out, value); }
void AppendValueText(std::string& out, int64_t value) { AppendInteger(out, value); }
void AppendValueText(std::string& out, float value) { AppendFloating(out, static_cast<double>(value)); }
void AppendValueText(std::string& out, double value) { AppendFloating(out, value); }
void AppendValueText(std::string& out, bool value) { out.append(value ? "true" : "false"); }

void AppendExactValueText(std::string& out, int16_t value) { AppendInteger(out, value); }
void AppendExactValueText(std::string& out, int32_t value) { AppendInteger(out, value); }
void AppendExactValueText(std::string& out, int64_t value) { AppendInteger(out, value); }
void AppendExactValueText(std::string& out, float value) { AppendShortest(out, value); }
void AppendExactValueText(std::string& out, double value) { AppendShortest(out, value); }
void AppendExactValueText(std::string& out, bool value) { AppendValueText(out, value); }

template <class T>
T ParseNumber(const wchar_t* begin, const wchar_t* end) {
    while (begin != end && IsClassicSpace(*begin)) ++begin;
    if constexpr (std::is_floating_point_v<T>)
        return ParseFloating<T>(begin, end);
    else
        return ParseInteger<T>(begin, end);
}

template int16_t ParseNumber<int16_t>(const wchar_t*, const wchar_t*);
template int32_t ParseNumber<int32_t>(const wchar_t*, const wchar_t*);
template int64_t ParseNumber<int64_t>(const wchar_t*, const wchar_t*);
template float ParseNumber<float>(const wchar_t*, const wchar_t*);
template double ParseNumber<double>(const wchar_t*, const wchar_t*);

}  // namespace rv3xml
