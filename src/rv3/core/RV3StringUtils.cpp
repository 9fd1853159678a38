#include "rv3/core/RV3StringUtils.h"

#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3LanguageEntry.h"

namespace {

void AppendUTF8Unit(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Engine text holds UTF-16 units only, but a full code point can slip in from
// a 32-bit wchar_t source; it is written as the surrogate pair it stands for
// rather than as bytes no decoder accepts.
void AppendUTF8(std::string& out, wchar_t ch) {
    const auto c = static_cast<uint32_t>(ch);
    if (c <= 0xFFFF) {
        AppendUTF8Unit(out, c);
    } else if (c <= 0x10FFFF) {
        AppendUTF8Unit(out, 0xD800 + ((c - 0x10000) >> 10));
        AppendUTF8Unit(out, 0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
        AppendUTF8Unit(out, 0xFFFD);
    }
}

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Reads the continuation byte after position; a NUL is no continuation byte,
// so a sequence cut by the end of the text stops here without reading on.
unsigned char NextContinuation(const char*& position) {
    const auto b = static_cast<unsigned char>(*++position);
    if (!IsContinuation(b)) RV3_THROW(RV3UnicodeException, L"Expected 10xxxxxx while parsing UTF8 char.", "RV3StringUtils");
    return b;
}

}  // namespace

void ConvertWideToUTF8(const std::wstring& text, std::string& out) {
    out.clear();
    out.reserve(text.size() + 1);
    for (wchar_t c : text) AppendUTF8(out, c);
}

std::string ToUTF8(const std::wstring& text) {
    std::string out;
    ConvertWideToUTF8(text, out);
    return out;
}

wchar_t DecodeUTF8Char(const char*& position) {
    const auto b0 = static_cast<unsigned char>(*position);
    if (b0 < 0x80) return static_cast<wchar_t>(b0);
    if (b0 < 0xC0)
        RV3_THROW(RV3UnicodeException, L"Invalid bit pattern 10xxxxxx at start of UTF8 char.", "RV3StringUtils");
    if (b0 < 0xE0) {
        const unsigned char b1 = NextContinuation(position);
        return static_cast<wchar_t>(((b0 & 0x1F) << 6) | (b1 & 0x3F));
    }
    if (b0 < 0xF0) {
        const unsigned char b1 = NextContinuation(position);
        const unsigned char b2 = NextContinuation(position);
        return static_cast<wchar_t>(((b0 & 0x0F) << 12) | ((b1 & 0x3F) << 6) | (b2 & 0x3F));
    }
    if (b0 < 0xF8)
        RV3_THROW(RV3UnicodeException, L"A 32 bit character was found, but your platform only supports 16 bit characters.",
                  "RV3StringUtils");
    RV3_THROW(RV3UnicodeException, L"Unrecognized UTF8 char with bit pattern 11111xxx.", "RV3StringUtils");
}

void ConvertUTF8ToWide(const std::string& text, std::wstring& out) {
    out.clear();
    out.reserve(text.size() + 1);
    const char* position = text.c_str();
    const char* const end = position + text.size();
    for (; position < end; ++position) out.push_back(DecodeUTF8Char(position));
}

std::wstring ToWide(const std::string& text) {
    std::wstring out;
    ConvertUTF8ToWide(text, out);
    return out;
}

void WriteUTF8(std::streambuf& out, const std::wstring& text) {
    std::string bytes;
    for (wchar_t c : text) {
        bytes.clear();
        AppendUTF8(bytes, c);
        for (char b : bytes) out.sputc(b);
    }
}

void ReplaceAll(std::wstring& text, const std::wstring& pattern, const std::wstring& value) {
    if (pattern.empty()) return;
    for (std::size_t at = text.find(pattern); at != std::wstring::npos; at = text.find(pattern, at + value.size()))
        text.replace(at, pattern.size(), value);
}

std::wstring ToNonBreakingSpaces(const std::wstring& text) {
    std::wstring out(text);
    for (wchar_t& c : out)
        if (c == L'\t' || c == L'\n' || c == L'\r' || c == L' ') c = 0x00A0;
    return out;
}

std::wstring LanguageEntryText(const RV3LanguageEntry* entry) { return entry ? entry->text : std::wstring(); }
