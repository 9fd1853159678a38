#include "base/RV3UTF8.h"

namespace {

bool IsHighSurrogate(uint32_t unit) { return unit >= 0xD800 && unit < 0xDC00; }
bool IsLowSurrogate(uint32_t unit) { return unit >= 0xDC00 && unit < 0xE000; }

}  // namespace

void RV3AppendStoredUTF8(std::string& out, const std::wstring& text) {
    for (wchar_t element : text) RV3AppendStoredUTF8(out, element);
}

std::string RV3StoredUTF8(const std::wstring& text) {
    std::string out;
    out.reserve(text.size() + 1);
    RV3AppendStoredUTF8(out, text);
    return out;
}

RV3UTF8Error RV3DecodeStoredUTF8Char(const char*& position, wchar_t& unit) {
    const auto lead = static_cast<unsigned char>(*position);
    if (lead < 0x80) {
        unit = static_cast<wchar_t>(lead);
        return RV3UTF8Error::None;
    }
    if (lead < 0xC0) return RV3UTF8Error::StrayContinuation;
    if (lead >= 0xF8) return RV3UTF8Error::InvalidLeadByte;
    if (lead >= 0xF0) return RV3UTF8Error::FourByteSequence;

    const int continuations = lead < 0xE0 ? 1 : 2;
    uint32_t value = lead & (lead < 0xE0 ? 0x1F : 0x0F);
    for (int i = 0; i < continuations; ++i) {
        const auto next = static_cast<unsigned char>(*++position);
        if ((next & 0xC0) != 0x80) return RV3UTF8Error::MissingContinuation;
        value = (value << 6) | (next & 0x3F);
    }
    unit = static_cast<wchar_t>(value);
    return RV3UTF8Error::None;
}

RV3UTF8Error RV3DecodeStoredUTF8(const std::string& text, std::wstring& out) {
    const char* position = text.c_str();
    const char* const end = position + text.size();
    for (; position < end; ++position) {
        wchar_t unit;
        if (const RV3UTF8Error error = RV3DecodeStoredUTF8Char(position, unit); error != RV3UTF8Error::None)
            return error;
        out.push_back(unit);
    }
    return RV3UTF8Error::None;
}

std::string RV3StandardUTF8(const std::wstring& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto value = static_cast<uint32_t>(text[i]);
        if (IsHighSurrogate(value) && i + 1 < text.size() && IsLowSurrogate(static_cast<uint32_t>(text[i + 1]))) {
            const auto low = static_cast<uint32_t>(text[++i]);
            RV3AppendUTF8Sequence(out, 0x10000 + ((value - 0xD800) << 10) + (low - 0xDC00));
        } else if (IsHighSurrogate(value) || IsLowSurrogate(value) || value > 0x10FFFF) {
            RV3AppendUTF8Sequence(out, 0xFFFD);
        } else {
            RV3AppendUTF8Sequence(out, value);
        }
    }
    return out;
}
