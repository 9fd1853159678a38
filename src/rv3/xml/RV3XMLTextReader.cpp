#include "rv3/xml/RV3XMLTextReader.h"

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/DebugOutput.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3XMLErrorPosition.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLMessage.h"
#include "rv3/xml/RV3XMLName.h"
#include "rv3/xml/RV3XMLAttributeAppender.h"
#include "rv3/xml/RV3XMLNodePool.h"
#include "rv3/xml/RV3XMLTextGrammar.h"
#include "rv3/xml/RV3XMLTree.h"
#include "rv3/xml/RV3XMLByteParser.h"

namespace {

// Characters are 16-bit values; the end of the input is out of their range.
constexpr int32_t kEnd = -1;

// Entries of the engine-XML string table raised here.
enum XMLEntry : uint32_t {
    kErrorInvalidReference = 6,
    kInvalidChar = 7,
    kInvalidCharSequence = 8,
    kSecondTagAfterRoot = 9,
    kTagMismatch = 10,
    kUnexpectedBOM = 12,
    kUnexpectedEndInCDATA = 13,
    kUnexpectedEndInComment = 14,
    kUnexpectedEndInDoctype = 15,
    kUnexpectedEndInPI = 16,
    kUnexpectedEndInElement = 18,
};

[[noreturn]] void RaiseUnicode(const char* message) {
    RV3_THROW(RV3UnicodeException, std::string(message), "RV3XMLElement");
}

// Decodes one character whose lead byte b0 (0x80 or above) was taken, with
// the engine's UTF-8 rules and messages: at most three bytes, no check for
// overlong forms or encoded surrogates. nextByte answers -1 at the end, which
// fails like any byte that is not a continuation byte.
template <class NextByte>
int32_t DecodeUTF8Tail(uint32_t b0, NextByte&& nextByte) {
    auto continuation = [&]() -> uint32_t {
        const int b = nextByte();
        if (b < 0 || (b & 0xC0) != 0x80) RaiseUnicode("Expected 10xxxxxx while parsing UTF8 char.");
        return static_cast<uint32_t>(b) & 0x3F;
    };
    if (b0 < 0xC0) RaiseUnicode("Invalid bit pattern 10xxxxxx at start of UTF8 char.");
    if (b0 < 0xE0) return static_cast<int32_t>(((b0 & 0x1F) << 6) | continuation());
    if (b0 < 0xF0) {
        const uint32_t b1 = continuation();
        const uint32_t b2 = continuation();
        return static_cast<int32_t>(((b0 & 0x0F) << 12) | (b1 << 6) | b2);
    }
    if (b0 < 0xF8) RaiseUnicode("A 32 bit character was found, but your platform only supports 16 bit characters.");
    RaiseUnicode("Unrecognized UTF8 char with bit pattern 11111xxx.");
}

class MemorySource {
public:
    MemorySource(const char* begin, const char* end)
        : p(reinterpret_cast<const unsigned char*>(begin)), end(reinterpret_cast<const unsigned char*>(end)) {}
    int32_t Decode() {
        if (p == end) return kEnd;
        const uint32_t b0 = *p++;
        if (b0 < 0x80) return static_cast<int32_t>(b0);
        return DecodeUTF8Tail(b0, [this]() -> int { return p == end ? -1 : *p++; });
    }

private:
    const unsigned char* p;
    const unsigned char* end;
};

class WideSource {
public:
    WideSource(const wchar_t* begin, const wchar_t* end) : p(begin), end(end) {}
    // Engine wide text holds UTF-16 code units only.
    int32_t Decode() { return p == end ? kEnd : static_cast<int32_t>(static_cast<uint32_t>(*p++) & 0xFFFF); }

private:
    const wchar_t* p;
    const wchar_t* end;
};

using rv3xmltext::AppendCodePoint;
using rv3xmltext::IsNameChar;
using rv3xmltext::IsNameStart;
using rv3xmltext::IsReferenceNameChar;
using rv3xmltext::IsWhitespace;
using rv3xmltext::NumericReference;

std::wstring CharText(int32_t c) { return c == kEnd ? std::wstring() : std::wstring(1, static_cast<wchar_t>(c)); }

template <class Source>
class TextParser {
public:
    explicit TextParser(Source source) : source(source) {}

    // A leading U+FEFF is skipped; a second one right after it is refused.
    void SkipByteOrderMark() {
        if (!Expect(0xFEFF)) return;
        if (Peek() == 0xFEFF) RV3_THROW(RV3XMLException, RV3XMLMessage(kUnexpectedBOM), "RV3XMLElement");
    }

    void Document(RV3XMLTree& root) {
        bool haveRoot = false;
        for (;;) {
            SkipWhitespace();
            if (Peek() == kEnd) return;
            if (!Expect('<')) Fail(kInvalidChar, consumed, {{L"%CHAR%", CharText(Peek())}});
            if (Match("!--")) {
                if (!SkipTo("-->")) Fail(kUnexpectedEndInComment, consumed);
            } else if (Expect('?')) {
                if (!SkipTo("?>")) Fail(kUnexpectedEndInPI, consumed);
            } else if (Match("!DOCTYPE")) {
                if (!SkipTo(">")) Fail(kUnexpectedEndInDoctype, consumed);
            } else {
                if (haveRoot) Fail(kSecondTagAfterRoot, consumed);
                // Content is read into the root even after an empty-element
                // tag: whatever follows "<root/>" up to "</root>" becomes its.
                tagParent = nullptr;
                const bool rootOpen = StartTag(root);
                Content(root, false, rootOpen);
                haveRoot = true;
            }
        }
    }

    // Reads content into root until root's end tag (a document) or the end of
    // the input. In a fragment, root has no end tag: one there is an error.
    // In a document the input may end only after every element that a start
    // tag opened is closed (rootOpen: whether root's own tag was one): a
    // document cut short is refused, never read as a smaller tree.
    void Content(RV3XMLTree& root, bool fragment, bool rootOpen = true) {
        std::vector<RV3XMLTree*> open{&root};
        std::wstring pending;
        for (;;) {
            const int32_t c = Next();
            if (c == kEnd) {
                if (!fragment && (rootOpen || open.size() > 1)) FailInsideElement(*open.back());
                break;
            }
            if (c != '<') {
                if (c == '&') {
                    tagParent = fragment && open.size() == 1 ? nullptr : open.back();
                    AppendReference(pending);
                }
                else pending.push_back(static_cast<wchar_t>(c));
                continue;
            }
            if (Expect('!')) {
                if (Match("[CDATA[")) {
                    if (!ReadTo("]]>", pending)) Fail(kUnexpectedEndInCDATA, consumed);
                    continue;
                }
                if (Match("--")) {
                    if (!SkipTo("-->")) Fail(kUnexpectedEndInComment, consumed);
                    continue;
                }
            } else if (Expect('?')) {
                if (!SkipTo("?>")) Fail(kUnexpectedEndInPI, consumed);
                continue;
            }
            RV3XMLTree& current = *open.back();
            // A fragment's own element was opened by no tag of the text.
            tagParent = fragment && open.size() == 1 ? nullptr : &current;
            if (!pending.empty()) {
                // Copied, not moved: pending keeps its capacity for the next run.
                current.AddChild(new RV3XMLCData(pending));
                pending.clear();
            }
            if (!Expect('/')) {
                RV3XMLTree* element = new RV3XMLTree();
                current.AddChild(element);
                if (StartTag(*element)) open.push_back(element);
                continue;
            }
            EndTag(current, fragment && open.size() == 1);
            open.pop_back();
            if (open.empty()) return;
        }
        // The input ended inside a fragment's open elements, or after a root
        // written as an empty-element tag: the text read last belongs to the
        // element the reading started on.
        if (!pending.empty()) root.AddChild(new RV3XMLCData(std::move(pending)));
    }

    // Whether the error raised was the end of the input inside an element:
    // its position is the end itself, which still has a line and a column.
    bool EndedInsideElement() const { return endedInsideElement; }

private:
    int32_t Next() {
        int32_t c;
        if (count > 0) {
            c = look[head++];
            if (--count == 0) head = 0;
        } else {
            c = source.Decode();
            if (c == kEnd) return kEnd;
        }
        ++consumed;
        return c;
    }

    // Decodes until n characters wait in the lookahead; false at the end.
    bool Ensure(unsigned n) {
        if (count >= n) return true;
        if (head + n > kLookahead) {
            std::memmove(look, look + head, count * sizeof look[0]);
            head = 0;
        }
        while (count < n) {
            const int32_t c = source.Decode();
            if (c == kEnd) return false;
            look[head + count++] = c;
        }
        return true;
    }

    int32_t Peek() { return Ensure(1) ? look[head] : kEnd; }

    bool Expect(int32_t c) {
        if (Peek() != c) return false;
        Next();
        return true;
    }

    bool Match(std::string_view text) {
        // Decodes only as far as the text agrees, so that a keyword test
        // never reaches bytes the document would not otherwise decode there.
        const auto n = static_cast<unsigned>(text.size());
        for (unsigned i = 0; i < n; ++i)
            if (!Ensure(i + 1) || look[head + i] != static_cast<unsigned char>(text[i])) return false;
        head += n;
        count -= n;
        if (count == 0) head = 0;
        consumed += n;
        return true;
    }

    // After a mismatch the comparison restarts with the next character: the
    // mismatching one is not looked at again as a start of text.
    bool SkipTo(std::string_view text) {
        std::size_t matched = 0;
        for (;;) {
            const int32_t c = Next();
            if (c == kEnd) return false;
            if (c == static_cast<unsigned char>(text[matched])) {
                if (++matched == text.size()) return true;
            } else {
                matched = 0;
            }
        }
    }

    bool ReadTo(std::string_view text, std::wstring& out) {
        std::size_t matched = 0;
        for (;;) {
            const int32_t c = Next();
            if (c == kEnd) return false;
            if (c == static_cast<unsigned char>(text[matched])) {
                if (++matched == text.size()) return true;
            } else {
                out.append(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(matched));
                out.push_back(static_cast<wchar_t>(c));
                matched = 0;
            }
        }
    }

    void SkipWhitespace() {
        while (IsWhitespace(Peek())) Next();
    }

    int32_t NextNameChar() {
        const int32_t c = Peek();
        if (!IsNameChar(c)) return 0;
        Next();
        return c;
    }

    // The first character c is already consumed. A character that cannot
    // start a name leaves the name empty and is only reported to the debugger.
    void ReadName(int32_t c, std::wstring& name) {
        name.clear();
        if (!IsNameStart(c)) {
            ReportBadNameStart(c);
            return;
        }
        name.push_back(static_cast<wchar_t>(c));
        while (const int32_t n = NextNameChar()) name.push_back(static_cast<wchar_t>(n));
    }

    // Reads the rest of a start tag into element; true when content follows
    // (">"), false for an empty-element tag ("/>").
    bool StartTag(RV3XMLTree& element) {
        std::wstring& name = nameBuffer;
        int32_t c = Next();
        if (c == kEnd) FailEndInTag();
        ReadName(c, name);
        element.SetName(SharedName(name));
        if (!name.empty()) c = Next();
        if (IsWhitespace(c)) {
            SkipWhitespace();
            c = Next();
        } else if (c == kEnd) {
            FailEndInTag();
        } else if (c != '/' && c != '>') {
            Fail(kInvalidChar, consumed, {{L"%CHAR%", CharText(c)}});
        }
        RV3XMLAttributeAppender attributes(element);
        while (c != '/') {
            if (c == '>') {
                attributes.Finish();
                return true;
            }
            if (c == kEnd) FailEndInTag();
            Attribute(attributes, c);
            SkipWhitespace();
            c = Next();
        }
        attributes.Finish();
        c = Next();
        if (c == '>') return false;
        if (c == kEnd) FailEndInTag();
        Fail(kInvalidCharSequence, consumed - 1, {{L"%SEQUENCE%", L"/" + CharText(c)}});
    }

    void Attribute(RV3XMLAttributeAppender& attributes, int32_t c) {
        std::wstring& name = nameBuffer;
        ReadName(c, name);
        c = Next();
        if (c == kEnd) FailEndInTag();
        if (c != '=') Fail(kInvalidChar, consumed - 1, {{L"%CHAR%", CharText(c)}});
        const int32_t quote = Next();
        if (quote == kEnd) FailEndInTag();
        if (quote != '"' && quote != '\'') Fail(kInvalidChar, consumed - 1, {{L"%CHAR%", CharText(quote)}});
        std::wstring& value = valueBuffer;
        value.clear();
        for (;;) {
            c = Next();
            if (c == quote) break;
            if (c == kEnd) FailEndInTag();
            if (c == '&') AppendReference(value);
            else value.push_back(static_cast<wchar_t>(c));
        }
        attributes.Append(SharedName(name), new RV3XMLCData(value));
    }

    // The "</" is consumed; current is the innermost open element. A fragment
    // has no end tag for its own element.
    void EndTag(const RV3XMLTree& current, bool closesFragment) {
        std::wstring& name = nameBuffer;
        int32_t c = Next();
        if (c == kEnd) FailEndInTag();
        ReadName(c, name);
        if (!name.empty()) {
            SkipWhitespace();
            c = Next();
        }
        if (c == kEnd) FailEndInTag();
        if (c != '>') Fail(kInvalidChar, consumed - 1, {{L"%CHAR%", CharText(c)}});
        if (closesFragment || name != current.GetName())
            Fail(kTagMismatch, consumed, {{L"%START%", current.GetName()}, {L"%END%", name}});
    }

    // The "&" is consumed: decodes the reference up to its ";" into out.
    void AppendReference(std::wstring& out) {
        std::wstring name;
        for (;;) {
            const int32_t c = Next();
            if (c == ';') break;
            if (c == kEnd && tagParent) FailInsideElement(*tagParent);
            if (!IsReferenceNameChar(c)) Fail(kErrorInvalidReference, consumed, {{L"%REFNAME%", L"&" + name}});
            name.push_back(static_cast<wchar_t>(c));
        }
        if (!name.empty() && name[0] == L'#') {
            const bool hex = name.size() > 1 && name[1] == L'x';
            const int32_t code = NumericReference(std::wstring_view(name).substr(hex ? 2 : 1), hex ? 16 : 10);
            if (code < 0) Fail(kErrorInvalidReference, consumed, {{L"%REFNAME%", L"&" + name}});
            AppendCodePoint(out, code);
            return;
        }
        const auto& entities = GetXMLEntityMap();
        const auto found = entities.find(name);
        if (found == entities.end()) Fail(kErrorInvalidReference, consumed, {{L"%REFNAME%", L"&" + name}});
        out.push_back(found->second);
    }

    // The elements and attributes of a document share one text per distinct name.
    const RV3XMLName& SharedName(const std::wstring& name) {
        auto found = names.find(name);
        if (found == names.end()) found = names.emplace(name, RV3XMLName::Lasting(name)).first;
        return found->second;
    }

    void ReportBadNameStart(int32_t c) {
        // Only a diagnostic: a missing string table must not turn it into an error.
        try {
            plat::DebugOutput(RV3XMLMessage(kInvalidChar, {{L"%CHAR%", CharText(c)}}) + L"\n");
        } catch (const std::exception&) {
        }
    }

    [[noreturn]] void FailInsideElement(const RV3XMLTree& element) {
        endedInsideElement = true;
        Fail(kUnexpectedEndInElement, consumed, {{L"%ELEMENT%", element.GetName()}});
    }

    // The input ended inside a tag: it ends inside the element that holds
    // the tag, and a person needs that element and the place as much as for
    // an end between tags (a settings file cut short mid-name). A tag with no
    // element around it (the root's, a fragment's top level) is an unexpected
    // end of the text, at the end.
    [[noreturn]] void FailEndInTag() {
        if (tagParent) FailInsideElement(*tagParent);
        endedInsideElement = true;
        Fail(kInvalidChar, consumed, {{L"%CHAR%", CharText(kEnd)}});
    }

    [[noreturn]] void Fail(uint32_t entry, uint32_t position, std::initializer_list<RV3XMLMacro> macros = {}) {
        throw RV3XMLParsingException(RV3XMLMessage(entry, macros), static_cast<int32_t>(position), "RV3XMLElement",
                                     __LINE__);
    }

    static constexpr unsigned kLookahead = 16;

    Source       source;
    std::wstring nameBuffer;   // reused for every name, so reading one costs no allocation
    std::wstring valueBuffer;  // likewise for attribute values
    std::unordered_map<std::wstring, RV3XMLName> names;
    int32_t      look[kLookahead];
    unsigned     head = 0;
    unsigned     count = 0;
    uint32_t     consumed = 0;
    bool         endedInsideElement = false;
    const RV3XMLTree* tagParent = nullptr;  // the open element around the tag being read
};

// The characters of a source up to the error position and the nearby text
// after it, stopping early at the end or at bytes that do not decode (the
// error is about the markup, not what follows it).
template <class Source>
std::wstring TextAroundError(Source source, int32_t position) {
    std::wstring text;
    const std::size_t wanted = static_cast<std::size_t>(position < 0 ? 0 : position) + 32;
    try {
        while (text.size() < wanted) {
            const int32_t c = source.Decode();
            if (c == kEnd) break;
            text.push_back(static_cast<wchar_t>(c));
        }
    } catch (const RV3UnicodeException&) {
    }
    return text;
}

}  // namespace

namespace {

// The whole input from the buffer's position on: the reader reads to the end
// of its input anyway, and bytes in memory are read a run at a time.
class WholeInput {
public:
    explicit WholeInput(std::streambuf& in) {
        // One piece the size of the rest of a file, or growing pieces.
        const auto here = in.pubseekoff(0, std::ios_base::cur, std::ios_base::in);
        if (here != std::streampos(-1)) {
            const auto last = in.pubseekoff(0, std::ios_base::end, std::ios_base::in);
            if (last != std::streampos(-1) && in.pubseekpos(here, std::ios_base::in) == here && last > here)
                Reserve(static_cast<std::size_t>(last - here) + 1);
        }
        for (;;) {
            if (size == capacity) Reserve(std::max<std::size_t>(64 * 1024, capacity * 2));
            const std::streamsize got = in.sgetn(bytes.get() + size, static_cast<std::streamsize>(capacity - size));
            if (got <= 0) return;
            size += static_cast<std::size_t>(got);
        }
    }
    const char* begin() const { return bytes.get(); }
    const char* end() const { return bytes.get() + size; }

private:
    void Reserve(std::size_t wanted) {
        std::unique_ptr<char[]> grown(new char[wanted]);
        if (size > 0) std::memcpy(grown.get(), bytes.get(), size);
        bytes    = std::move(grown);
        capacity = wanted;
    }

    std::unique_ptr<char[]> bytes;
    std::size_t             size     = 0;
    std::size_t             capacity = 0;
};

}  // namespace

void RV3XMLTextReader::ReadDocument(RV3XMLTree& root, std::streambuf& in) {
    const WholeInput input(in);
    ReadDocument(root, input.begin(), input.end());
}

void RV3XMLTextReader::ReadDocument(RV3XMLTree& root, const char* begin, const char* end) {
    RV3XMLNodePool::Scope pool;
    // Nearly every document reads without an error: a run of bytes at a
    // time. One that does not is read again a character at a time, which
    // raises its error at its position.
    if (root.GetChildren().empty() && root.GetAttributes().empty()) {
        const std::wstring name = root.GetName();
        if (RV3XMLByteParser::ReadDocument(root, begin, end)) return;
        root.Clear();
        root.SetName(name);
    }
    ReadDocumentByCharacter(root, begin, end);
}

void RV3XMLTextReader::ReadDocumentByCharacter(RV3XMLTree& root, const char* begin, const char* end) {
    RV3XMLNodePool::Scope    pool;
    TextParser<MemorySource> parser{MemorySource(begin, end)};
    try {
        parser.SkipByteOrderMark();
        parser.Document(root);
    } catch (const RV3XMLParsingException& error) {
        RaisePositionedXMLError(error, TextAroundError(MemorySource(begin, end), error.Position()), "RV3XMLElement",
                                __LINE__, parser.EndedInsideElement());
    }
}

void RV3XMLTextReader::ReadContent(RV3XMLTree& element, const wchar_t* begin, const wchar_t* end) {
    RV3XMLNodePool::Scope pool;
    TextParser<WideSource> parser{WideSource(begin, end)};
    parser.Content(element, true);
}
