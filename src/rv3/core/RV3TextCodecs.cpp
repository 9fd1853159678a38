// GUID text, Base64, configuration-text escaping and URL encoding.

#include <cstdio>
#include <cstring>

#include "rv3/core/RV3StringUtils.h"

namespace {

constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Characters outside the alphabet count as 0: the decoder reports nothing.
uint8_t Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<uint8_t>(c - 'A');
    if (c >= 'a' && c <= 'z') return static_cast<uint8_t>(c - 'a' + 26);
    if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0' + 52);
    if (c == '+') return 62;
    if (c == '/') return 63;
    return 0;
}

bool EndsBase64(char c) { return c == '\0' || c == '='; }

struct Escape {
    char byte;
    const char* text;
};
constexpr Escape kConfigEscapes[] = {
    {'<', "&lt;"}, {'>', "&gt;"}, {'&', "&amp;"}, {'\'', "&apos;"}, {',', "&com;"},
};

bool IsAsciiAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

bool GuidToString(const GUID& guid, std::string& out) {
    char text[40];
    std::snprintf(text, sizeof text, "%.8X-%.4X-%.4X-%.2X%.2X-%.2X%.2X%.2X%.2X%.2X%.2X", guid.Data1,
                  unsigned{guid.Data2}, unsigned{guid.Data3}, unsigned{guid.Data4[0]}, unsigned{guid.Data4[1]},
                  unsigned{guid.Data4[2]}, unsigned{guid.Data4[3]}, unsigned{guid.Data4[4]}, unsigned{guid.Data4[5]},
                  unsigned{guid.Data4[6]}, unsigned{guid.Data4[7]});
    out = text;
    return true;
}

bool StringToGuid(const std::string& text, GUID& guid) {
    // Only the opening brace is checked; the last character goes with it.
    const std::string body = (text.size() >= 3 && text[0] == '{') ? text.substr(1, text.size() - 2) : text;
    unsigned fields[11] = {};
    const int converted = std::sscanf(body.c_str(), "%8X-%4X-%4X-%2X%2X-%2X%2X%2X%2X%2X%2X", &fields[0], &fields[1],
                                      &fields[2], &fields[3], &fields[4], &fields[5], &fields[6], &fields[7],
                                      &fields[8], &fields[9], &fields[10]);
    guid = GUID{};
    if (converted != 11) return false;
    guid.Data1 = fields[0];
    guid.Data2 = static_cast<uint16_t>(fields[1]);
    guid.Data3 = static_cast<uint16_t>(fields[2]);
    for (int i = 0; i < 8; ++i) guid.Data4[i] = static_cast<uint8_t>(fields[3 + i]);
    return true;
}

bool GuidLess(const GUID& a, const GUID& b) {
    if (a.Data1 != b.Data1) return a.Data1 < b.Data1;
    if (a.Data2 != b.Data2) return a.Data2 < b.Data2;
    if (a.Data3 != b.Data3) return a.Data3 < b.Data3;
    return std::memcmp(a.Data4, b.Data4, sizeof a.Data4) < 0;
}

bool Base64Encode(const uint8_t* bytes, std::size_t count, char* out, std::size_t& outLength) {
    char* o = out;
    std::size_t i = 0;
    for (; i + 3 <= count; i += 3) {
        const uint32_t group = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        *o++ = kBase64Alphabet[(group >> 18) & 0x3F];
        *o++ = kBase64Alphabet[(group >> 12) & 0x3F];
        *o++ = kBase64Alphabet[(group >> 6) & 0x3F];
        *o++ = kBase64Alphabet[group & 0x3F];
    }
    if (i < count) {
        const bool two = (count - i) == 2;
        const uint32_t group = (uint32_t{bytes[i]} << 16) | (two ? uint32_t{bytes[i + 1]} << 8 : 0);
        *o++ = kBase64Alphabet[(group >> 18) & 0x3F];
        *o++ = kBase64Alphabet[(group >> 12) & 0x3F];
        *o++ = two ? kBase64Alphabet[(group >> 6) & 0x3F] : '=';
        *o++ = '=';
    }
    *o = '\0';
    outLength = static_cast<std::size_t>(o - out);
    return true;
}

std::unique_ptr<char[]> Base64EncodeAlloc(const uint8_t* bytes, std::size_t count, std::size_t& outLength) {
    auto text = std::make_unique<char[]>(4 * ((count + 2) / 3) + 1);
    Base64Encode(bytes, count, text.get(), outLength);
    return text;
}

bool Base64Decode(const char* text, uint8_t* out, std::size_t capacity, std::size_t& outCount) {
    std::size_t written = 0;
    auto put = [&](uint32_t byte) {
        if (written < capacity) out[written++] = static_cast<uint8_t>(byte);
    };
    // Each group is read only as far as its text goes, so a NUL anywhere in a
    // group ends decoding without reading beyond it.
    for (const char* g = text; !EndsBase64(g[0]) && written < capacity; g += 4) {
        const uint32_t v0 = Base64Value(g[0]);
        const uint32_t v1 = Base64Value(g[1]);
        put((v0 << 2) | (v1 >> 4));
        if (g[1] == '\0' || EndsBase64(g[2])) break;
        const uint32_t v2 = Base64Value(g[2]);
        put(((v1 & 0x0F) << 4) | (v2 >> 2));
        if (EndsBase64(g[3])) break;
        put(((v2 & 0x03) << 6) | Base64Value(g[3]));
    }
    outCount = written;
    return true;
}

std::size_t Base64DecodeString(uint8_t* out, std::size_t capacity, const std::string& text) {
    std::size_t count = 0;
    Base64Decode(text.c_str(), out, capacity, count);
    return count;
}

std::string EscapeXMLText(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 100);
    for (char c : text) {
        const Escape* escape = nullptr;
        for (const Escape& e : kConfigEscapes)
            if (e.byte == c) escape = &e;
        if (escape) {
            out += escape->text;
        } else if (static_cast<signed char>(c) < 32) {
            // The reader turns the signed value back into the same byte, so
            // UTF-8 passes through as "&#-61;" and the like.
            char reference[8];
            std::snprintf(reference, sizeof reference, "&#%02d;", static_cast<int>(static_cast<signed char>(c)));
            out += reference;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::string URLEncode(const std::string& text, bool spaceAsPlus) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() + 32);
    for (char c : text) {
        if (IsAsciiAlnum(c)) {
            out.push_back(c);
        } else if (c == ' ' && spaceAsPlus) {
            out.push_back('+');
        } else {
            const auto byte = static_cast<unsigned char>(c);
            out.push_back('%');
            out.push_back(kHex[byte >> 4]);
            out.push_back(kHex[byte & 0x0F]);
        }
    }
    return out;
}

std::string URLDecode(const std::string& text, bool plusAsSpace) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+' && plusAsSpace) {
            out.push_back(' ');
        } else if (c == '%' && i + 2 < text.size()) {
            // Exactly the two characters are scanned, the way "%2x" reads
            // them: blanks skipped, no digit at all giving 0.
            const char pair[3] = {text[i + 1], text[i + 2], '\0'};
            unsigned value = 0;
            std::sscanf(pair, "%2x", &value);
            out.push_back(static_cast<char>(value & 0xFF));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return out;
}
