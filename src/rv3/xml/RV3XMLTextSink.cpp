/*
 * Every call appends to the one buffer first and checks its size afterwards, so a long text can
 * take the buffer past the block size before it goes out in one piece. Destroying the sink writes
 * nothing, so a writer must end with Flush to get the last partial block out.
 */
#include "rv3/xml/RV3XMLTextSink.h"

#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"

void RV3XMLTextSink::Markup(std::string_view ascii) {
    buffer.append(ascii);
    FlushIfFull();
}

void RV3XMLTextSink::Raw(std::wstring_view text) {
    for (wchar_t c : text) AppendUTF8(buffer, c);
    FlushIfFull();
}

void RV3XMLTextSink::EscapedText(const wchar_t* begin, const wchar_t* end) {
    for (const wchar_t* p = begin; p != end; ++p) {
        switch (*p) {
            case L'&': buffer.append("&amp;"); break;
            case L'<': buffer.append("&lt;"); break;
            case L'>': buffer.append("&gt;"); break;
            case L'\r': buffer.append("&#13;"); break;
            default: AppendUTF8(buffer, *p); break;
        }
    }
    FlushIfFull();
}

void RV3XMLTextSink::EscapedAttribute(std::wstring_view text) {
    for (wchar_t c : text) {
        switch (c) {
            case L'&': buffer.append("&amp;"); break;
            case L'<': buffer.append("&lt;"); break;
            case L'\'': buffer.append("&apos;"); break;
            case L'\r': buffer.append("&#13;"); break;
            default: AppendUTF8(buffer, c); break;
        }
    }
    FlushIfFull();
}

void RV3XMLTextSink::Flush() {
    if (buffer.empty()) return;
    const std::streamsize wanted = static_cast<std::streamsize>(buffer.size());
    const std::streamsize written = out.sputn(buffer.data(), wanted);
    // Emptied before the result is checked, so that after a raise the sink holds nothing and a
    // later Flush does not offer the same bytes again.
    buffer.clear();
    if (written != wanted) RV3_THROW(RV3XMLException, std::string("Could not write XML text."), "RV3XMLElement");
}
