#pragma once
// Pieces every engine file uses: identifier packing, the throw macro and the
// small library-exception subclasses whose message text callers rely on.

#include <cstddef>
#include <cstdint>
#include <string>
#include <typeinfo>

// Packs up to four characters into an unsigned 32-bit id, the first character
// in the most significant used byte ("KV" -> 0x4B56, "DFLT" -> 0x44464C54).
// Multi-character literals are implementation-defined, so ids are built here.
template <std::size_t N>
constexpr uint32_t RV3MakeId(const char (&text)[N]) {
    static_assert(N >= 2 && N <= 5, "ids hold one to four characters");
    uint32_t id = 0;
    for (std::size_t i = 0; i + 1 < N; ++i)
        id = (id << 8) | static_cast<unsigned char>(text[i]);
    return id;
}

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
