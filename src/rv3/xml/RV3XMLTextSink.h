#pragma once
// The output side of the text writers: gathers UTF-8 markup in a small
// buffer and hands it to a stream buffer in blocks. A block the stream buffer
// does not take whole raises RV3XMLException, so a write to a full disk is
// never reported as done. Text is escaped so that the text reader reads it
// back unchanged: "&", "<" and ">" in character data; "&", "<" and the
// apostrophe in attribute values (which the writers always put between
// apostrophes). A carriage return is written as a character reference in
// both: a reader that normalises line ends would read a raw one as a line
// feed (and a saved script line holding one as two lines).

#include <streambuf>
#include <string>
#include <string_view>

#include "base/RV3UTF8.h"

class RV3XMLTextSink {
public:
    explicit RV3XMLTextSink(std::streambuf& out) : out(out) {}
    RV3XMLTextSink(const RV3XMLTextSink&) = delete;
    RV3XMLTextSink& operator=(const RV3XMLTextSink&) = delete;

    // Markup made of ASCII characters.
    void Markup(std::string_view ascii);
    // Text as UTF-8, unchanged (names, indentation).
    void Raw(std::wstring_view text);
    // Character data with "&", "<", ">" and carriage returns escaped.
    void EscapedText(const wchar_t* begin, const wchar_t* end);
    void EscapedText(std::wstring_view text) { EscapedText(text.data(), text.data() + text.size()); }
    // An attribute value with "&", "<", "'" and carriage returns escaped.
    void EscapedAttribute(std::wstring_view text);
    // Hands everything gathered to the stream buffer.
    void Flush();

    // Appends the UTF-8 form of one 16-bit character as the engine encodes it
    // (one to three bytes; a surrogate gets its own three-byte sequence).
    static void AppendUTF8(std::string& out, wchar_t c) { RV3AppendStoredUTF8(out, c); }

private:
    void FlushIfFull() {
        if (buffer.size() >= kBlock) Flush();
    }

    static constexpr std::size_t kBlock = 16384;

    std::streambuf& out;
    std::string     buffer;
};
