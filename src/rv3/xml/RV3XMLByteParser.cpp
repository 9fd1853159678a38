#include "rv3/xml/RV3XMLByteParser.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "rv3/xml/RV3XMLAttributeAppender.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLName.h"
#include "rv3/xml/RV3XMLTextGrammar.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

using namespace rv3xmltext;

// Raised inside the parser at anything the character reader must see.
struct Refused {};

[[noreturn]] void Refuse() { throw Refused{}; }

// The octets that may follow the first of a name.
struct NameChars {
    bool is[256];
    constexpr NameChars() : is() {
        for (int b = 0; b < 256; ++b) is[b] = IsNameChar(b);
    }
};
constexpr NameChars kNameChars;

// The names of one document by their bytes, each made once. Documents repeat
// their names in the same order (an element's attributes, its children), so
// each name remembers the one looked up after it, which is tried first.
class NameTable {
public:
    const RV3XMLName& Find(std::string_view bytes) {
        if (last < entries.size()) {
            const uint32_t next = entries[last].next;
            if (next < entries.size() && entries[next].text == bytes) return entries[last = next].name;
        }
        const uint32_t found = Lookup(bytes);
        if (last < entries.size()) entries[last].next = found;
        last = found;
        return entries[found].name;
    }

private:
    struct Entry {
        std::string text;
        RV3XMLName  name;
        uint32_t    next;  // the entry looked up after this one last time
    };
    static uint32_t Hash(std::string_view bytes) {
        uint32_t hash = 2166136261u;
        for (const char c : bytes) hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
        return hash;
    }
    uint32_t Lookup(std::string_view bytes) {
        if (slots.empty()) slots.assign(64, 0);
        for (std::size_t at = Hash(bytes) & (slots.size() - 1);; at = (at + 1) & (slots.size() - 1)) {
            const uint32_t entry = slots[at];
            if (entry != 0 && entries[entry - 1].text == bytes) return entry - 1;
            if (entry != 0) continue;
            entries.push_back({std::string(bytes), RV3XMLName::Lasting(std::wstring(bytes.begin(), bytes.end())), kNone});
            slots[at] = static_cast<uint32_t>(entries.size());
            if (entries.size() * 2 > slots.size()) Rehash();
            return static_cast<uint32_t>(entries.size() - 1);
        }
    }
    void Rehash() {
        slots.assign(slots.size() * 2, 0);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            std::size_t at = Hash(entries[i].text) & (slots.size() - 1);
            while (slots[at] != 0) at = (at + 1) & (slots.size() - 1);
            slots[at] = static_cast<uint32_t>(i + 1);
        }
    }

    static constexpr uint32_t kNone = 0xFFFFFFFF;
    std::vector<uint32_t> slots;  // entry index plus one; 0 for a free slot
    std::vector<Entry>    entries;
    uint32_t              last = kNone;
};

class ByteParser {
public:
    ByteParser(const char* begin, const char* end)
        : p(reinterpret_cast<const uint8_t*>(begin)), end(reinterpret_cast<const uint8_t*>(end)) {}

    void Document(RV3XMLTree& root);

private:
    bool AtEnd() const { return p == end; }
    bool Next(uint8_t c) {
        if (p == end || *p != c) return false;
        ++p;
        return true;
    }
    bool Match(std::string_view text) {
        if (static_cast<std::size_t>(end - p) < text.size() || std::memcmp(p, text.data(), text.size()) != 0)
            return false;
        p += text.size();
        return true;
    }
    void SkipWhitespace() {
        while (p != end && IsWhitespace(*p)) ++p;
    }
    // The next character, which must exist; longer characters decode as
    // the engine decodes them, and anything it refuses is refused here.
    uint32_t Character() { return CharacterAt(p); }
    uint32_t CharacterAt(const uint8_t*& q) const {
        if (q == end) Refuse();
        const uint32_t b0 = *q;
        if (b0 < 0x80) {
            ++q;
            return b0;
        }
        const auto continuation = [this, q](std::ptrdiff_t at) -> uint32_t {
            if (end - q <= at || (q[at] & 0xC0) != 0x80) Refuse();
            return q[at] & 0x3Fu;
        };
        if (b0 < 0xC0) Refuse();
        if (b0 < 0xE0) {
            const uint32_t c = ((b0 & 0x1F) << 6) | continuation(1);
            q += 2;
            return c;
        }
        if (b0 < 0xF0) {
            const uint32_t c = ((b0 & 0x0F) << 12) | (continuation(1) << 6) | continuation(2);
            q += 3;
            return c;
        }
        Refuse();
    }

    // The character reader's naive search: after a mismatch the comparison
    // restarts with the next character, the mismatching one not looked at
    // again (so "--->" does not close a comment).
    void SkipTo(std::string_view text) {
        std::size_t matched = 0;
        for (;;) {
            const uint32_t c = Character();
            if (c == static_cast<uint8_t>(text[matched])) {
                if (++matched == text.size()) return;
            } else {
                matched = 0;
            }
        }
    }
    void ReadTo(std::string_view text, std::wstring& out) {
        std::size_t matched = 0;
        for (;;) {
            const uint32_t c = Character();
            if (c == static_cast<uint8_t>(text[matched])) {
                if (++matched == text.size()) return;
            } else {
                for (std::size_t i = 0; i < matched; ++i) out.push_back(static_cast<wchar_t>(text[i]));
                out.push_back(static_cast<wchar_t>(c));
                matched = 0;
            }
        }
    }

    // A name starting here; a character that cannot start one is a
    // diagnostic of the character reader.
    std::string_view Name() {
        if (p == end || !IsNameStart(*p)) Refuse();
        const uint8_t* start = p++;
        while (p != end && kNameChars.is[*p]) ++p;
        return std::string_view(reinterpret_cast<const char*>(start), static_cast<std::size_t>(p - start));
    }

    // The byte after markup, which must be ASCII to be anything the
    // grammar accepts there.
    uint8_t MarkupByte() {
        if (p == end || *p >= 0x80) Refuse();
        return *p++;
    }

    bool StartTag(RV3XMLTree& element);
    void Attribute(RV3XMLAttributeAppender& attributes);
    void EndTag(const RV3XMLTree& current);
    // Reads into root up to its end tag; the input may end instead only when
    // root's own tag closed it (not rootOpen) and no element is open in it.
    void Content(RV3XMLTree& root, bool rootOpen);
    // The "&" is consumed: decodes the reference from q up to its ";",
    // which lies before last, into out; answers where out goes on.
    wchar_t* Reference(const uint8_t*& q, const uint8_t* last, wchar_t* out);
    // Appends the characters of the octets from..to: plain ASCII, references
    // and longer characters.
    void AppendSegment(RV3XMLText& text, const uint8_t* from, const uint8_t* to);

    const uint8_t*           p;
    const uint8_t*           end;
    NameTable                names;
    std::vector<RV3XMLTree*> open;
    std::wstring             pending;  // the text of a CDATA section
};

void ByteParser::Document(RV3XMLTree& root) {
    if (Match("\xEF\xBB\xBF") && end - p >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0) Refuse();
    bool haveRoot = false;
    for (;;) {
        SkipWhitespace();
        if (AtEnd()) return;
        if (!Next('<')) Refuse();
        if (Match("!--")) {
            SkipTo("-->");
        } else if (Next('?')) {
            SkipTo("?>");
        } else if (Match("!DOCTYPE")) {
            SkipTo(">");
        } else {
            if (haveRoot) Refuse();
            // Content is read into the root even after an empty-element tag.
            const bool rootOpen = StartTag(root);
            Content(root, rootOpen);
            haveRoot = true;
        }
    }
}

bool ByteParser::StartTag(RV3XMLTree& element) {
    element.SetName(names.Find(Name()));
    uint8_t c = MarkupByte();
    if (IsWhitespace(c)) {
        SkipWhitespace();
        c = MarkupByte();
    } else if (c != '/' && c != '>') {
        Refuse();
    }
    RV3XMLAttributeAppender attributes(element);
    while (c != '/') {
        if (c == '>') {
            attributes.Finish();
            return true;
        }
        --p;
        Attribute(attributes);
        SkipWhitespace();
        c = MarkupByte();
    }
    if (MarkupByte() != '>') Refuse();
    attributes.Finish();
    return false;
}

void ByteParser::Attribute(RV3XMLAttributeAppender& attributes) {
    const RV3XMLName& name = names.Find(Name());
    if (MarkupByte() != '=') Refuse();
    const uint8_t quote = MarkupByte();
    if (quote != '"' && quote != '\'') Refuse();
    // No reference holds a quote, so the value ends at the next one.
    const auto* close = static_cast<const uint8_t*>(std::memchr(p, quote, static_cast<std::size_t>(end - p)));
    if (!close) Refuse();
    auto* node = new RV3XMLCData();
    attributes.Append(name, node);
    AppendSegment(node->text, p, close);
    p = close + 1;
}

void ByteParser::EndTag(const RV3XMLTree& current) {
    const std::string_view name = Name();
    SkipWhitespace();
    if (MarkupByte() != '>') Refuse();
    const std::wstring& expected = current.GetName();
    if (expected.size() != name.size()) Refuse();
    for (std::size_t i = 0; i < name.size(); ++i)
        if (expected[i] != static_cast<wchar_t>(static_cast<uint8_t>(name[i]))) Refuse();
}

wchar_t* ByteParser::Reference(const uint8_t*& q, const uint8_t* last, wchar_t* out) {
    const uint8_t* start = q;
    for (;;) {
        if (q == last) Refuse();
        if (*q == ';') break;
        if (!IsReferenceNameChar(*q)) Refuse();
        ++q;
    }
    const std::string_view name(reinterpret_cast<const char*>(start), static_cast<std::size_t>(q - start));
    ++q;
    if (!name.empty() && name[0] == '#') {
        const bool    hex  = name.size() > 1 && name[1] == 'x';
        const int32_t code = NumericReference(name.substr(hex ? 2 : 1), hex ? 16 : 10);
        if (code < 0) Refuse();
        if (code <= 0xFFFF) {
            *out++ = static_cast<wchar_t>(code);
        } else {
            *out++ = static_cast<wchar_t>(0xD800 + ((code - 0x10000) >> 10));
            *out++ = static_cast<wchar_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        }
        return out;
    }
    for (const auto& [entity, character] : GetXMLEntityMap()) {
        if (entity.size() != name.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < name.size() && same; ++i) same = entity[i] == static_cast<wchar_t>(name[i]);
        if (same) {
            *out++ = character;
            return out;
        }
    }
    Refuse();
}

void ByteParser::AppendSegment(RV3XMLText& text, const uint8_t* from, const uint8_t* to) {
    // No character takes fewer octets than it decodes to: a reference is
    // four or more octets for one or two, a longer character two or three.
    const std::size_t at = text.size();
    text.resize(at + static_cast<std::size_t>(to - from));
    wchar_t*       out = text.data() + at;
    const uint8_t* q   = from;
    while (q != to) {
        // A run of plain ASCII, eight octets at a time: the high bits of a
        // word mark octets of longer characters, and of the word xor "&&&&&&&&"
        // the octets that were "&" (zero, found as in strlen).
        while (to - q >= 8) {
            uint64_t word;
            std::memcpy(&word, q, sizeof word);
            const uint64_t amp     = word ^ 0x2626262626262626ull;
            const uint64_t special = (word | ((amp - 0x0101010101010101ull) & ~amp)) & 0x8080808080808080ull;
            const unsigned plain   = special ? static_cast<unsigned>(__builtin_ctzll(special)) / 8 : 8;
            for (unsigned k = 0; k < 8; ++k) out[k] = q[k];
            out += plain;
            q += plain;
            if (plain < 8) break;
        }
        while (q != to && *q < 0x80 && *q != '&') *out++ = *q++;
        if (q == to) break;
        if (*q == '&') {
            out = Reference(++q, to, out);
            continue;
        }
        *out++ = static_cast<wchar_t>(CharacterAt(q));
    }
    text.resize(static_cast<std::size_t>(out - text.data()));
}

void ByteParser::Content(RV3XMLTree& root, bool rootOpen) {
    open.assign(1, &root);
    // The character data read since the last element or end tag, made into
    // its node as it is decoded.
    std::unique_ptr<RV3XMLCData> text;
    for (;;) {
        const auto* markup = static_cast<const uint8_t*>(std::memchr(p, '<', static_cast<std::size_t>(end - p)));
        if (!markup) markup = end;
        if (markup != p) {
            if (!text) text = std::make_unique<RV3XMLCData>();
            AppendSegment(text->text, p, markup);
            p = markup;
        }
        if (p == end) {
            if (rootOpen || open.size() > 1) Refuse();
            break;
        }
        ++p;
        if (p != end && (*p == '!' || *p == '?')) {
            if (Match("![CDATA[")) {
                pending.clear();
                ReadTo("]]>", pending);
                if (!pending.empty()) {
                    if (!text) text = std::make_unique<RV3XMLCData>();
                    text->text.append(pending.data(), pending.size());
                }
            } else if (Match("!--")) {
                SkipTo("-->");
            } else if (Next('?')) {
                SkipTo("?>");
            } else {
                Refuse();
            }
            continue;
        }
        RV3XMLTree& current = *open.back();
        if (text) current.AddChild(text.release());
        if (!Next('/')) {
            auto* element = new RV3XMLTree();
            current.AddChild(element);
            if (StartTag(*element)) open.push_back(element);
            continue;
        }
        EndTag(current);
        open.pop_back();
        if (open.empty()) return;
    }
    // The input ended after a root written as an empty-element tag: the text
    // read last belongs to it.
    if (text) root.AddChild(text.release());
}

}  // namespace

bool RV3XMLByteParser::ReadDocument(RV3XMLTree& root, const char* begin, const char* end) {
    try {
        ByteParser(begin, end).Document(root);
        return true;
    } catch (const Refused&) {
        return false;
    }
}
