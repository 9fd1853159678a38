#pragma once
// Byte-level helpers shared by the configuration readers: ASCII case
// folding (the classic locale: A-Z only) and the blank set of the markup.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "rv3/core/RV3Utils.h"
#include "rv3/types/RV3ValueKind.h"

namespace rv3cfg {

inline char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string Lowered(std::string text) { return ToLowerInPlace(text); }

inline bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

// Tab, line feed, carriage return and space.
inline bool IsMarkupBlank(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

inline bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// The distance between two values of a kind in an output array. Text values
// are objects, so the element size callers pass (4, from the days of text
// pointers) is used for numbers only.
inline std::size_t ValueStride(int32_t kind, int32_t elementSize) {
    if (kind == RV3ValueString) return sizeof(std::string);
    if (kind == RV3ValueWideString) return sizeof(std::wstring);
    return elementSize > 0 ? static_cast<std::size_t>(elementSize) : 0;
}

}  // namespace rv3cfg
