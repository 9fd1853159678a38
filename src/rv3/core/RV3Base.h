#pragma once
// Pieces every engine file uses: identifier packing, the throw macro and the
// small library-exception subclasses whose message text callers rely on.

#include <cstdint>
#include <string>
#include <typeinfo>

#include "base/RV3FourCC.h"

// Throws an exception of the engine family with a literal source name. The
// name is a literal on purpose: exceptions keep the pointer, and __FILE__
// would leak build paths into user-visible text.
#define RV3_THROW(Type, message, source) throw Type((message), "" source, __LINE__)

namespace rv3 {

// std::bad_cast carries no message; callers show "Bad lexical cast.".
class BadLexicalCast : public std::bad_cast {
public:
    const char* what() const noexcept override { return "Bad lexical cast."; }
};

// True when every element is a UTF-16 code unit; engine wide text never holds
// values above 0xFFFF even though wchar_t is 32 bits here.
inline bool IsUtf16Units(const std::wstring& text) {
    for (wchar_t c : text)
        if (static_cast<uint32_t>(c) > 0xFFFF) return false;
    return true;
}

}  // namespace rv3
