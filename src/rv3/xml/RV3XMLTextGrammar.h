#pragma once
// The character classes and references of the text XML grammar that
// RV3XMLTextReader.h describes, shared by its two parsers (one character at
// a time from any source, and runs of bytes from memory) so that both read
// every document alike.

#include <cstdint>
#include <string>
#include <string_view>

namespace rv3xmltext {

constexpr bool IsWhitespace(int32_t c) { return c == 9 || c == 10 || c == 13 || c == 32; }
constexpr bool IsASCIILetter(int32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool IsDigit(int32_t c) { return c >= '0' && c <= '9'; }
constexpr bool IsNameStart(int32_t c) { return IsASCIILetter(c) || c == ':' || c == '_'; }
constexpr bool IsNameChar(int32_t c) { return IsNameStart(c) || IsDigit(c) || c == '.' || c == '-'; }
constexpr bool IsReferenceNameChar(int32_t c) {
    return IsASCIILetter(c) || IsDigit(c) || c == '#' || c == '-' || c == '.' || c == ':' || c == '_';
}

// Value of a numeric reference's digits, or -1 when they are not a number
// of the base or exceed the Unicode range.
template <class Char>
int32_t NumericReference(std::basic_string_view<Char> digits, int base) {
    if (digits.empty()) return -1;
    int32_t value = 0;
    for (const Char d : digits) {
        int v;
        if (d >= '0' && d <= '9') v = d - '0';
        else if (base == 16 && d >= 'a' && d <= 'f') v = d - 'a' + 10;
        else if (base == 16 && d >= 'A' && d <= 'F') v = d - 'A' + 10;
        else return -1;
        value = value * base + v;
        if (value > 0x10FFFF) return -1;
    }
    return value;
}

// Appends a character of any plane as UTF-16 code units.
inline void AppendCodePoint(std::wstring& out, int32_t code) {
    if (code <= 0xFFFF) {
        out.push_back(static_cast<wchar_t>(code));
        return;
    }
    const int32_t v = code - 0x10000;
    out.push_back(static_cast<wchar_t>(0xD800 + (v >> 10)));
    out.push_back(static_cast<wchar_t>(0xDC00 + (v & 0x3FF)));
}

}  // namespace rv3xmltext
