#pragma once
// The two conversions between wide text (UTF-16 code units, one per wchar_t)
// and UTF-8.
//
// The stored form is the engine's own: its files, string tables and saved
// games hold it. Each UTF-16 unit is written on its own in one to three
// bytes, so a surrogate pair becomes two three-byte sequences; reading takes
// one- to three-byte sequences only and lets overlong forms and encoded
// surrogates through, as the data written so far expects.
//
// The standard form is what the operating system and its libraries take: a
// surrogate pair becomes one four-byte sequence, a lone surrogate U+FFFD.
//
// This layer sits below the engine's exceptions, so reading reports what was
// wrong and the engine's wrappers (RV3StringUtils in the engine core) raise it.

#include <cstddef>
#include <cstdint>
#include <string>

// Why stored-form UTF-8 could not be read.
enum class RV3UTF8Error : uint8_t {
    None,
    StrayContinuation,    // a 10xxxxxx byte where a character starts
    MissingContinuation,  // a sequence cut short by another byte or the end
    FourByteSequence,     // 11110xxx: a character beyond one UTF-16 unit
    InvalidLeadByte,      // 11111xxx
};

// Appends the one- to four-byte sequence of a value up to 0x10FFFF; a
// surrogate gets a three-byte sequence of its own.
inline void RV3AppendUTF8Sequence(std::string& out, uint32_t value) {
    if (value < 0x80) {
        out.push_back(static_cast<char>(value));
    } else if (value < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (value >> 6)));
        out.push_back(static_cast<char>(0x80 | (value & 0x3F)));
    } else if (value < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (value >> 12)));
        out.push_back(static_cast<char>(0x80 | ((value >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (value & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (value >> 18)));
        out.push_back(static_cast<char>(0x80 | ((value >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((value >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (value & 0x3F)));
    }
}

// Appends the stored form of one element. Engine text holds UTF-16 units
// only, but a full code point can slip in from a 32-bit wchar_t source; it is
// written as the surrogate pair it stands for rather than as bytes no decoder
// accepts, and a value beyond U+10FFFF as U+FFFD. Inline: the XML writer
// calls it for every character it writes.
inline void RV3AppendStoredUTF8(std::string& out, wchar_t element) {
    const auto value = static_cast<uint32_t>(element);
    if (value <= 0xFFFF) {
        RV3AppendUTF8Sequence(out, value);
    } else if (value <= 0x10FFFF) {
        RV3AppendUTF8Sequence(out, 0xD800 + ((value - 0x10000) >> 10));
        RV3AppendUTF8Sequence(out, 0xDC00 + ((value - 0x10000) & 0x3FF));
    } else {
        RV3AppendUTF8Sequence(out, 0xFFFD);
    }
}

// Writes the stored form of count elements to out, which must have
// RV3StoredUTF8Room(count) bytes; answers how many it wrote. Mostly-ASCII text
// (nearly all the engine writes) goes sixteen elements at a step.
std::size_t RV3EncodeStoredUTF8(const wchar_t* text, std::size_t count, char* out);
// The most bytes the stored form of count elements takes: six for an element
// that holds a full code point (written as its surrogate pair).
constexpr std::size_t RV3StoredUTF8Room(std::size_t count) { return count * 6; }
// Appends the stored form of count elements, or of text.
void RV3AppendStoredUTF8(std::string& out, const wchar_t* text, std::size_t count);
void RV3AppendStoredUTF8(std::string& out, const std::wstring& text);
// The stored form of text.
std::string RV3StoredUTF8(const std::wstring& text);

// Decodes the stored-form character at position, which must lie in
// NUL-terminated text, into unit and leaves position on the last byte
// consumed (the caller steps past). A NUL is no continuation byte, so a
// sequence cut by the end of the text fails without reading on; on failure
// position rests on the byte that failed and unit is unchanged.
RV3UTF8Error RV3DecodeStoredUTF8Char(const char*& position, wchar_t& unit);
// Appends the wide form of stored-form text to out, stopping at the first
// malformed character; what was decoded before it stays in out.
RV3UTF8Error RV3DecodeStoredUTF8(const std::string& text, std::wstring& out);

// The wide form of standard-form text from the system (device names, typed
// text): a character beyond U+FFFF becomes a surrogate pair, a malformed
// sequence U+FFFD.
std::wstring RV3WideFromStandardUTF8(const char* text);

// The standard form of text. Elements above 0xFFFF, which engine text never
// holds, are taken as the code point they stand for (U+FFFD beyond U+10FFFF).
std::string RV3StandardUTF8(const std::wstring& text);
