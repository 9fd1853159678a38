/*
 * Converts between wide text and the two UTF-8 forms. Stored-form writing runs through
 * RV3EncodeStoredUTF8, which the string-appending functions give worst-case room and then trim to
 * the count it returns. Stored-form reading takes one character at a time from
 * RV3DecodeStoredUTF8Char and stops at the first error, while both standard-form conversions run
 * to the end of the text and put U+FFFD where a character cannot be represented.
 */
#include "base/RV3UTF8.h"

namespace {

bool IsHighSurrogate(uint32_t unit) { return unit >= 0xD800 && unit < 0xDC00; }
bool IsLowSurrogate(uint32_t unit) { return unit >= 0xDC00 && unit < 0xE000; }

// Reads the standard-form character at position in NUL-terminated text and
// steps past it. A malformed sequence gives U+FFFD and stops before the byte
// that broke it, so the next read starts there.
uint32_t NextStandardCodePoint(const unsigned char*& position) {
    const uint32_t lead = *position++;
    // Continuation bytes the lead calls for; -1 marks a byte that cannot start a character, such
    // as 0x80 or 0xF8.
    int extra = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : -1;
    if (extra < 0) return 0xFFFD;
    // The shift leaves the lead's payload bits: mask 0x1F for one continuation, 0x0F for two, 0x07
    // for three.
    uint32_t value = extra == 0 ? lead : lead & (0x3F >> extra);
    for (; extra > 0; --extra) {
        // The terminating NUL fails this test too, so a sequence cut short never reads past the
        // text.
        if ((*position & 0xC0) != 0x80) return 0xFFFD;
        value = (value << 6) | (*position++ & 0x3F);
    }
    return value > 0x10FFFF ? 0xFFFD : value;
}

}  // namespace

std::size_t RV3EncodeStoredUTF8(const wchar_t* text, std::size_t count, char* out) {
    char*       o     = out;
    std::size_t ascii = 0;
    // ASCII, nearly every value, sixteen units at a time while they last (a
    // loop the compiler vectorises), then one at a time up to another unit.
    for (; ascii + 16 <= count; ascii += 16) {
        uint32_t high = 0;
        for (std::size_t i = 0; i < 16; ++i) high |= static_cast<uint32_t>(text[ascii + i]);
        // A unit of 0x80 or more leaves a bit at or above bit 7 in the OR, so one comparison
        // judges all sixteen. The loop below then takes the ASCII units that precede it.
        if (high >= 0x80) break;
        for (std::size_t i = 0; i < 16; ++i) o[ascii + i] = static_cast<char>(text[ascii + i]);
    }
    for (; ascii < count && static_cast<uint32_t>(text[ascii]) < 0x80; ++ascii) o[ascii] = static_cast<char>(text[ascii]);
    o += ascii;
    // Takes values up to 0xFFFF, the most three bytes can carry; surrogates get no special
    // treatment. It advances o itself, which the returned length is measured from.
    auto unit = [&o](uint32_t c) {
        if (c < 0x80) {
            *o++ = static_cast<char>(c);
            return;
        }
        if (c < 0x800) {
            *o++ = static_cast<char>(0xC0 | (c >> 6));
        } else {
            *o++ = static_cast<char>(0xE0 | (c >> 12));
            *o++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        }
        *o++ = static_cast<char>(0x80 | (c & 0x3F));
    };
    for (const wchar_t* p = text + ascii; p != text + count; ++p) {
        const auto c = static_cast<uint32_t>(*p);
        if (c <= 0xFFFF) {
            unit(c);
        } else if (c <= 0x10FFFF) {
            // 0x1F600 leaves 0xF600 after the subtraction, giving 0xD83D and 0xDE00: three bytes
            // each, the six per element that RV3StoredUTF8Room allows for.
            unit(0xD800 + ((c - 0x10000) >> 10));
            unit(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            unit(0xFFFD);
        }
    }
    return static_cast<std::size_t>(o - out);
}

void RV3AppendStoredUTF8(std::string& out, const wchar_t* text, std::size_t count) {
    const std::size_t start = out.size();
    out.resize(start + RV3StoredUTF8Room(count));
    // The write position is taken from the offset after growing, because the first resize may move
    // the buffer.
    out.resize(start + RV3EncodeStoredUTF8(text, count, out.data() + start));
}

void RV3AppendStoredUTF8(std::string& out, const std::wstring& text) {
    RV3AppendStoredUTF8(out, text.data(), text.size());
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
        // Stepping before reading keeps position on the last byte used. E2 82 AC builds 0x2, 0x82,
        // then 0x20AC.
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
    // The end comes from the string's size, so an embedded NUL decodes as a unit of 0 and reading
    // goes on.
    for (; position < end; ++position) {
        wchar_t unit;
        if (const RV3UTF8Error error = RV3DecodeStoredUTF8Char(position, unit); error != RV3UTF8Error::None)
            return error;
        out.push_back(unit);
    }
    return RV3UTF8Error::None;
}

std::wstring RV3WideFromStandardUTF8(const char* text) {
    std::wstring out;
    for (const auto* p = reinterpret_cast<const unsigned char*>(text); *p;) {
        const uint32_t value = NextStandardCodePoint(p);
        if (value >= 0x10000) {
            out.push_back(static_cast<wchar_t>(0xD800 + ((value - 0x10000) >> 10)));
            out.push_back(static_cast<wchar_t>(0xDC00 + ((value - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<wchar_t>(value));
        }
    }
    return out;
}

std::string RV3StandardUTF8(const std::wstring& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto value = static_cast<uint32_t>(text[i]);
        if (IsHighSurrogate(value) && i + 1 < text.size() && IsLowSurrogate(static_cast<uint32_t>(text[i + 1]))) {
            // The increment consumes the low half, so the loop does not see it again as a lone
            // surrogate. D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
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
