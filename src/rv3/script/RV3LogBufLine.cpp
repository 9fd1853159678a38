/*
 * Collects characters in line until a newline or flush passes them to OutputLine; pending tells an
 * empty line that was written from nothing written at all.
 */
#include "rv3/script/RV3LogBufLine.h"

RV3LogBufLine::int_type RV3LogBufLine::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    pending = true;
    if (traits_type::to_char_type(c) == L'\n')
        sync();
    else
        line.push_back(traits_type::to_char_type(c));
    return c;
}

std::streamsize RV3LogBufLine::xsputn(const wchar_t* text, std::streamsize count) {
    pending = true;
    if (count <= 0) return count;
    std::streamsize cut = 0;
    for (std::streamsize i = 0; i < count; ++i) {
        if (text[i] != L'\n') continue;
        line.append(text + cut, static_cast<std::size_t>(i - cut));
        sync();
        cut = i + 1;
    }
    if (cut < count) {
        line.append(text + cut, static_cast<std::size_t>(count - cut));
        // The sync in the loop cleared the flag: "ab\ncd" hands on "ab" and must leave "cd"
        // pending.
        pending = true;
    }
    return count;
}

int RV3LogBufLine::sync() {
    // Keeps the flush of std::endl from producing a second, empty line after its newline.
    if (!pending) return 0;
    const int result = OutputLine();
    line.clear();
    pending = false;
    return result;
}
