#include "rv3/core/RV3UTF8GetLine.h"

#include <cstddef>

#include "rv3/core/RV3StringUtils.h"

namespace {

// Bytes the decoder reads for a character with this first byte; the decoder
// itself judges whether they form one.
std::size_t Utf8SequenceLength(unsigned char first) {
    if (first >= 0xE0 && first <= 0xEF) return 3;
    if (first >= 0xC0 && first <= 0xDF) return 2;
    return 1;
}

bool AtEndOfInput(std::streambuf& bytes) {
    return std::char_traits<char>::eq_int_type(bytes.sgetc(), std::char_traits<char>::eof());
}

// The next character of bytes; the caller checked that bytes is not at its end.
// A sequence cut off by the end gets a terminating 0 where its next byte would
// be, which the decoder refuses like any other byte that does not continue it.
wchar_t ReadUtf8Char(std::streambuf& bytes) {
    char sequence[4] = {};
    sequence[0] = static_cast<char>(bytes.sbumpc());
    const std::size_t length = Utf8SequenceLength(static_cast<unsigned char>(sequence[0]));
    for (std::size_t i = 1; i < length && !AtEndOfInput(bytes); ++i) sequence[i] = static_cast<char>(bytes.sbumpc());
    const char* position = sequence;
    return DecodeUTF8Char(position);
}

}  // namespace

std::istream& RV3UTF8GetLine(std::istream& stream, std::wstring& text, wchar_t separator, std::size_t maxLength) {
    text.clear();
    std::streambuf* bytes = stream.rdbuf();
    if (!bytes) {
        stream.setstate(std::ios::failbit);
        return stream;
    }
    while (!AtEndOfInput(*bytes)) {
        const wchar_t c = ReadUtf8Char(*bytes);
        if (c == separator) break;
        text.push_back(c);
        if (text.size() > maxLength) return stream;
    }
    if (AtEndOfInput(*bytes)) stream.setstate(text.empty() ? std::ios::eofbit | std::ios::failbit : std::ios::eofbit);
    return stream;
}
