#include "rv3/script/RV3LogBufDeferred.h"

#include <utility>

RV3LogBufDeferred::RV3LogBufDeferred(const std::unique_ptr<std::wostream>* target, std::wstring prefix)
    : m_prefix(std::move(prefix)), m_target(target) {}

RV3LogBufDeferred::int_type RV3LogBufDeferred::overflow(int_type c) {
    if (!Target()) return c;
    return RV3LogBufLine::overflow(c);
}

std::streamsize RV3LogBufDeferred::xsputn(const wchar_t* text, std::streamsize count) {
    if (!Target()) return count;
    return RV3LogBufLine::xsputn(text, count);
}

int RV3LogBufDeferred::OutputLine() {
    std::wostream* target = Target();
    if (!target) return 0;
    // The target is a line buffer too: the flush hands prefix and line on as one line.
    target->write(m_prefix.data(), static_cast<std::streamsize>(m_prefix.size()));
    target->write(line.data(), static_cast<std::streamsize>(line.size()));
    target->flush();
    return 0;
}
