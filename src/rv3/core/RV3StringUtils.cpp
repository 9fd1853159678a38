#include "rv3/core/RV3StringUtils.h"

#include <iterator>

#include "base/RV3UTF8.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3LanguageEntry.h"

namespace {

// Messages by RV3UTF8Error, in the order of its values.
constexpr const wchar_t* kUnicodeMessages[] = {
    nullptr,
    L"Invalid bit pattern 10xxxxxx at start of UTF8 char.",
    L"Expected 10xxxxxx while parsing UTF8 char.",
    L"A 32 bit character was found, but your platform only supports 16 bit characters.",
    L"Unrecognized UTF8 char with bit pattern 11111xxx.",
};
static_assert(std::size(kUnicodeMessages) == static_cast<std::size_t>(RV3UTF8Error::InvalidLeadByte) + 1);

void RaiseIfMalformed(RV3UTF8Error error) {
    if (error != RV3UTF8Error::None)
        RV3_THROW(RV3UnicodeException, kUnicodeMessages[static_cast<std::size_t>(error)], "RV3StringUtils");
}

}  // namespace

void ConvertWideToUTF8(std::wstring_view text, std::string& out) {
    out.clear();
    out.reserve(text.size() + 1);
    RV3AppendStoredUTF8(out, text.data(), text.size());
}

std::string ToUTF8(std::wstring_view text) {
    std::string out;
    out.reserve(text.size() + 1);
    RV3AppendStoredUTF8(out, text.data(), text.size());
    return out;
}

wchar_t DecodeUTF8Char(const char*& position) {
    wchar_t unit = 0;
    RaiseIfMalformed(RV3DecodeStoredUTF8Char(position, unit));
    return unit;
}

void ConvertUTF8ToWide(const std::string& text, std::wstring& out) {
    out.clear();
    out.reserve(text.size() + 1);
    RaiseIfMalformed(RV3DecodeStoredUTF8(text, out));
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
        RV3AppendStoredUTF8(bytes, c);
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
