#pragma once
// Text helpers shared by the whole engine: the conversions between wide text
// (UTF-16 code units) and narrow UTF-8 in the stored form of base/RV3UTF8.h,
// raising the engine's exception on malformed input; printf-style formatting,
// the placeholder replacement behind every localized message, and the small
// text codecs (GUID text, Base64, configuration escaping, URL encoding) and
// the append-only log.
//
// Conversions and codecs keep no state and may run on any thread. The
// formatters use buffers of their own thread, so they may too.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <streambuf>
#include <string>
#include <string_view>

#include "base/RV3Guid.h"

class RV3LanguageEntry;

// Longest result of the formatters; longer output is cut to this length.
inline constexpr std::size_t kRV3FormatMaxLength = 2047;

// Wide text as UTF-8; a surrogate becomes its own three-byte sequence.
std::string ToUTF8(std::wstring_view text);
// Fills out (cleared first) with the UTF-8 form of text.
void ConvertWideToUTF8(std::wstring_view text, std::string& out);
// UTF-8 as wide text; malformed input raises RV3UnicodeException.
std::wstring ToWide(const std::string& text);
// Fills out (cleared first) with the wide form of text; on malformed input it
// raises RV3UnicodeException and leaves what was decoded so far in out.
void ConvertUTF8ToWide(const std::string& text, std::wstring& out);
// Decodes the character starting at position, which must lie in NUL-terminated
// text, and leaves position on the last byte consumed (the caller steps past).
wchar_t DecodeUTF8Char(const char*& position);
// Writes the UTF-8 bytes of text, nothing else, to out.
void WriteUTF8(std::streambuf& out, const std::wstring& text);

// printf-style narrow formatting, cut to kRV3FormatMaxLength characters.
std::string FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
// As above, assigning the result to out.
void FormatString(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
// printf-style wide formatting; %s and %c take wide arguments, %hs, %hc, %S
// and %C narrow (UTF-8) ones, as on the platform the formats were written for.
// Cut to kRV3FormatMaxLength characters.
std::wstring FormatWString(const wchar_t* format, ...);
// As above, assigning the result to out.
void FormatWString(std::wstring& out, const wchar_t* format, ...);
// Replaces every occurrence of pattern in text with value, scanning on after
// each inserted value; an empty pattern changes nothing.
void ReplaceAll(std::wstring& text, const std::wstring& pattern, const std::wstring& value);
// A copy of a string-table entry's text; an empty slot gives the empty text.
std::wstring LanguageEntryText(const RV3LanguageEntry* entry);

// Writes the 36-character upper-case form without braces; always true.
bool GuidToString(const GUID& guid, std::string& out);
// Reads the braced or unbraced form; false leaves guid all zero.
bool StringToGuid(const std::string& text, GUID& guid);
// Strict ordering by Data1, Data2, Data3, then the Data4 bytes.
bool GuidLess(const GUID& a, const GUID& b);

// Encodes count bytes into out, which must hold 4 * ceil(count / 3) + 1
// characters; writes a NUL after the text and sets outLength to the text's
// length. Always true.
bool Base64Encode(const uint8_t* bytes, std::size_t count, char* out, std::size_t& outLength);
// Encodes into a new array of 4 * ceil(count / 3) + 1 characters.
std::unique_ptr<char[]> Base64EncodeAlloc(const uint8_t* bytes, std::size_t count, std::size_t& outLength);
// Decodes NUL-terminated Base64 text, writing at most capacity bytes; sets
// outCount to the bytes written. Characters outside the alphabet count as 0.
bool Base64Decode(const char* text, uint8_t* out, std::size_t capacity, std::size_t& outCount);
// Decodes text into out; returns the number of bytes written.
std::size_t Base64DecodeString(uint8_t* out, std::size_t capacity, const std::string& text);

// The form in which configuration files store string values.
std::string EscapeXMLText(const std::string& text);
// Percent-encodes every byte but ASCII letters and digits.
std::string URLEncode(const std::string& text, bool spaceAsPlus);
// Undoes URLEncode; "%" takes the next two characters as scanf's "%2x" would.
std::string URLDecode(const std::string& text, bool plusAsSpace);
// A copy in which tab, line feed, carriage return and space are U+00A0.
std::wstring ToNonBreakingSpaces(const std::wstring& text);

// Sends line plus CR LF to the debug output, then appends it to "log.txt" in
// the working folder. Never fails visibly.
void WriteLog(const std::string& line);
// Formats, appends CR LF (within the formatting limit) and logs like WriteLog.
void LogFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
