/*
 * Stores a run of text and answers every typed question by reading that text afresh; no parsed
 * value is kept, so a change to the text shows in the next call. Plain getters hand the whole text
 * to the parse helpers, while indexed ones first cut out a word with GetWord. Counting and cutting
 * share one whitespace test, so their word boundaries agree. Both writers pass the characters
 * through a text sink, which escapes them.
 */
#include "rv3/xml/RV3XMLCData.h"

#include <ostream>

#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/xml/RV3XMLTextSink.h"
#include "rv3/xml/RV3XMLValueConversion.h"

namespace {

// Separates words: tab, line feed, vertical tab, form feed, carriage return, space.
bool IsWordSpace(wchar_t c) { return c == L' ' || (c >= L'\t' && c <= L'\r'); }

// Trimmed by the indented writer: tab, line feed, carriage return, space.
bool IsTrimmed(wchar_t c) { return c == L'\t' || c == L'\n' || c == L'\r' || c == L' '; }

// Only text is folded to lower case, so word must already be lower case.
bool EqualsIgnoringASCIICase(std::wstring_view text, const wchar_t* word) {
    std::size_t i = 0;
    for (; word[i]; ++i) {
        if (i == text.size()) return false;
        wchar_t c = text[i];
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
        if (c != word[i]) return false;
    }
    // Rejects text that goes on after the word, such as "trues".
    return i == text.size();
}

// Nothing is trimmed: " true" raises through the plain getter, but passes as word 0 because
// GetWord drops the space. Empty text raises too.
bool ParseBool(std::wstring_view text, const wchar_t* message) {
    if (EqualsIgnoringASCIICase(text, L"true")) return true;
    if (EqualsIgnoringASCIICase(text, L"false")) return false;
    throw RV3ValueException(std::wstring(message) + std::wstring(text), L"expected 'true' or 'false'.", "RV3XMLElement",
                            __LINE__);
}

template <class T>
T ParseWhole(std::wstring_view text) {
    return rv3xml::ParseNumber<T>(text.data(), text.data() + text.size());
}

}  // namespace

RV3XMLCData::~RV3XMLCData() = default;

RV3XMLElement* RV3XMLCData::Clone() const { return new RV3XMLCData(text); }

// Copies just as Clone does; this node keeps its text.
RV3XMLElement* RV3XMLCData::CloneMove() { return new RV3XMLCData(text); }

bool RV3XMLCData::IsEqual(const RV3XMLCData& other) const { return text == other.text; }

// Second half of a double dispatch: *this is now known to be character data, so other's own class
// picks the answer.
bool RV3XMLCData::IsEqual(const RV3XMLElement& other) const { return other.IsEqual(*this); }

void RV3XMLCData::WriteText(std::streambuf& out) const {
    RV3XMLTextSink sink(out);
    sink.EscapedText(text);
    sink.Flush();
}

void RV3XMLCData::WriteIndented(std::ostream& out, const std::string& indent, bool ownLine) const {
    const wchar_t* begin = text.data();
    const wchar_t* end = begin + text.size();
    while (begin != end && IsTrimmed(*begin)) ++begin;
    while (end != begin && IsTrimmed(end[-1])) --end;
    // Comes before the buffer check, so blank text never raises, even on a stream without a
    // buffer.
    if (begin == end) return;
    std::streambuf* buffer = out.rdbuf();
    if (!buffer) RV3_THROW(RV3XMLException, std::string("Could not write XML text."), "RV3XMLElement");
    RV3XMLTextSink sink(*buffer);
    if (ownLine) sink.Markup(indent);
    sink.EscapedText(begin, end);
    if (ownLine) sink.Markup("\n");
    sink.Flush();
}

RV3StringRef RV3XMLCData::GetString() const { return RV3StringRef(std::wstring_view(text)); }

// A word is counted at its first character, so "  ab c" gives 2 and blank text 0.
uint32_t RV3XMLCData::Count() const {
    uint32_t words = 0;
    bool inWord = false;
    for (wchar_t c : text) {
        const bool space = IsWordSpace(c);
        if (!space && !inWord) ++words;
        inWord = !space;
    }
    return words;
}

// Scans from the start on each call. For "  ab cd" and index 1, p goes 2, 4, 5 and the word is [5,
// 7).
std::wstring RV3XMLCData::GetWord(uint32_t index) const {
    std::size_t p = 0;
    const std::size_t n = text.size();
    while (p < n && IsWordSpace(text[p])) ++p;
    for (uint32_t skipped = 0; skipped < index; ++skipped) {
        while (p < n && !IsWordSpace(text[p])) ++p;
        while (p < n && IsWordSpace(text[p])) ++p;
        // Tested only after a step to a later word, so index 0 never raises; trailing whitespace
        // does not count as another word.
        if (p == n)
            RV3_THROW(RV3Exception,
                      L"Could not find word with index '" + std::to_wstring(index) + L"' in string '" +
                          std::wstring(text) + L"'.",
                      "RV3XMLElement");
    }
    std::size_t wordEnd = p;
    while (wordEnd < n && !IsWordSpace(text[wordEnd])) ++wordEnd;
    return std::wstring(text.data() + p, wordEnd - p);
}

// The temporary word outlives the parse, which only views it.
int16_t RV3XMLCData::GetShort(uint32_t index) const { return ParseWhole<int16_t>(GetWord(index)); }
int16_t RV3XMLCData::GetShort() const { return ParseWhole<int16_t>(text); }
int32_t RV3XMLCData::GetInt(uint32_t index) const { return ParseWhole<int32_t>(GetWord(index)); }
int32_t RV3XMLCData::GetInt() const { return ParseWhole<int32_t>(text); }
int64_t RV3XMLCData::GetLong(uint32_t index) const { return ParseWhole<int64_t>(GetWord(index)); }
int64_t RV3XMLCData::GetLong() const { return ParseWhole<int64_t>(text); }
float RV3XMLCData::GetFloat(uint32_t index) const { return ParseWhole<float>(GetWord(index)); }
float RV3XMLCData::GetFloat() const { return ParseWhole<float>(text); }
double RV3XMLCData::GetDouble(uint32_t index) const { return ParseWhole<double>(GetWord(index)); }
double RV3XMLCData::GetDouble() const { return ParseWhole<double>(text); }

bool RV3XMLCData::GetBool(uint32_t index) const {
    return ParseBool(GetWord(index),
                     L"Expected values 'true' or 'false' when converting RV3XMLCData word to bool.  Received: ");
}

bool RV3XMLCData::GetBool() const {
    return ParseBool(text, L"Expected values 'true' or 'false' when converting RV3XMLCData to bool.  Received: ");
}
