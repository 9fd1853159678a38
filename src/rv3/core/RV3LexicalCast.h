#pragma once
// Conversion between numbers and their text through a string stream, strict
// in one way the stream is not: text converts only when the whole of it is
// one number (leading blanks allowed, nothing after the number, not even a
// blank). Every failure raises rv3::BadLexicalCast ("Bad lexical cast.").
//
// Texts are std::string or std::wstring; the stream has the text's character
// width and the classic locale. `long` and `unsigned long` stand for 32-bit
// values, so they convert with the 32-bit range.

#include <cstdint>
#include <locale>
#include <sstream>
#include <string>
#include <type_traits>

#include "rv3/core/RV3Base.h"

namespace rv3::lexical {

template <class T>
inline constexpr bool IsText = std::is_same_v<T, std::string> || std::is_same_v<T, std::wstring>;

// The type the stream reads or writes for a value type.
template <class T>
struct StreamValue {
    using type = T;
};
template <>
struct StreamValue<long> {
    using type = int32_t;
};
template <>
struct StreamValue<unsigned long> {
    using type = uint32_t;
};

}  // namespace rv3::lexical

// Converts a number to text, text to a number, or text to the same kind of text.
template <class To, class From>
To LexicalCast(const From& value) {
    using namespace rv3::lexical;
    static_assert(IsText<To> || IsText<From>, "one side of a lexical cast is text");

    if constexpr (std::is_same_v<To, From>) {
        return value;
    } else if constexpr (IsText<To>) {
        std::basic_ostringstream<typename To::value_type> stream;
        stream.imbue(std::locale::classic());
        stream << static_cast<typename StreamValue<From>::type>(value);
        if (stream.fail()) throw rv3::BadLexicalCast();
        return stream.str();
    } else {
        std::basic_istringstream<typename From::value_type> stream(value);
        stream.imbue(std::locale::classic());
        typename StreamValue<To>::type result{};
        stream >> result;
        if (stream.fail()) throw rv3::BadLexicalCast();
        if (!From::traits_type::eq_int_type(stream.get(), From::traits_type::eof())) throw rv3::BadLexicalCast();
        return static_cast<To>(result);
    }
}
