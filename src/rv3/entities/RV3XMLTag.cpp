/*
 * Reads one tag in a single forward pass: an index moves over the text through the name and then
 * attribute by attribute, and results go straight into the tag's fields. Running out of bytes
 * counts as success, so true from Parse does not prove that a closing ">" was seen. The getters
 * afterwards scan the attributes in text order, so the first match wins.
 */
#include "rv3/entities/RV3XMLTag.h"

#include "rv3/entities/RV3ConfigText.h"
#include "rv3/types/ParseTypedXMLValue.h"
#include "rv3/types/RV3ValueKind.h"

using rv3cfg::IsAsciiDigit;
using rv3cfg::IsAsciiLetter;
using rv3cfg::IsMarkupBlank;

namespace {

bool IsNameByte(char c) { return IsAsciiLetter(c) || IsAsciiDigit(c) || c == '_' || c == ':'; }
bool IsAttributeNameByte(char c) { return IsAsciiLetter(c) || IsAsciiDigit(c) || c == '-' || c == ':' || c == '_'; }
bool IsUnquotedValueByte(char c) { return IsAsciiLetter(c) || IsAsciiDigit(c) || c == '#' || c == '-' || c == '.'; }

std::size_t SkipBlanks(std::string_view text, std::size_t at) {
    while (at < text.size() && IsMarkupBlank(text[at])) ++at;
    return at;
}

// The outcome of reading one part of a tag: go on, stop with the tag well
// formed (or simply out of bytes), or stop because the tag is malformed.
enum class Step { kContinue, kDone, kMalformed };

}  // namespace

// Fields are only set or appended to, not reset, which is why the tag must be empty on entry.
bool RV3XMLTag::Parse(std::string_view text) {
    std::size_t at = SkipBlanks(text, 0);
    if (at >= text.size()) return true;
    if (text[at] != '<') return false;
    at = SkipBlanks(text, at + 1);
    if (at >= text.size()) return true;
    if (text[at] == '!' || text[at] == '?') {
        // The rest of a declaration is not read, so name stays empty and keyId stays 0.
        isEmptyElement = true;
        return true;
    }
    if (text[at] == '/') {
        isEndTag = true;
        at = SkipBlanks(text, at + 1);
    }

    std::string written;
    while (at < text.size() && IsNameByte(text[at])) written += text[at++];
    // Text that ends inside the name returns before keyId and name are stored; only isEndTag may
    // have been set by then.
    if (at >= text.size()) return true;
    const char terminator = text[at++];
    if (!(IsMarkupBlank(terminator) || terminator == '/' || terminator == '=' || terminator == '>')) return false;
    if (written.empty()) return false;
    keyId = AttributeKeyId(written);
    name = rv3cfg::Lowered(written);
    if (terminator == '>') return true;
    if (terminator == '/') {
        if (isEndTag) return false;
        isEmptyElement = true;
        return true;
    }

    while (at < text.size()) {
        const char c = text[at];
        if (IsMarkupBlank(c)) {
            ++at;
            continue;
        }
        if (c == '/') {
            // Parsing stops at the slash without checking that ">" follows.
            isEmptyElement = true;
            return true;
        }
        if (c == '>') return true;
        if (!IsAttributeNameByte(c)) return false;

        RV3ConfigAttribute attribute;
        while (at < text.size() && IsAttributeNameByte(text[at])) attribute.name += text[at++];
        if (at >= text.size()) return true;
        // A name directly followed by ">" is malformed, but one blank between them is enough: "<a
        // b>" fails, while "<a b >" gives b an empty value.
        if (!(IsMarkupBlank(text[at]) || text[at] == '=')) return false;
        ++at;

        // The value: blanks and "=" before its first byte are skipped, inside
        // quotes too; an unquoted value ends at a blank, "/" or ">".
        char quote = 0;
        Step step = Step::kContinue;
        while (step == Step::kContinue) {
            if (at >= text.size()) return true;
            const char v = text[at];
            // Since "=" may be missing, the next word becomes the value: "<a b c>" yields b with
            // the value "c".
            if (attribute.value.empty() && (IsMarkupBlank(v) || v == '=')) {
                ++at;
            } else if (quote != 0) {
                ++at;
                // The closing quote is consumed here, and an empty pair of quotes gives an empty
                // value.
                if (v == quote) step = Step::kDone;
                else attribute.value += v;
            } else if (v == '"' || v == '\'') {
                if (!attribute.value.empty()) return false;
                quote = v;
                ++at;
            } else if (IsUnquotedValueByte(v)) {
                attribute.value += v;
                ++at;
            } else if (IsMarkupBlank(v) || v == '/' || v == '>') {
                // The index stays on the ending byte, because the outer loop must still see a "/"
                // or ">" to finish the tag.
                step = Step::kDone;
            } else {
                step = Step::kMalformed;
            }
        }
        if (step == Step::kMalformed) return false;
        attribute.keyId = AttributeKeyId(attribute.name);
        // Reached only once the value has ended, so an attribute that is cut off or malformed is
        // not kept.
        attributes.push_back(std::move(attribute));
    }
    return true;
}

int RV3XMLTag::GetAttribute(int32_t id, void* out, int32_t kind) const {
    // The first attribute with the id decides: if its value does not convert, the result is 0 and
    // later duplicates are not tried.
    for (const RV3ConfigAttribute& attribute : attributes)
        if (attribute.keyId == id) return ParseTypedXMLValue(out, kind, &attribute.value, RV3ValueString) ? 1 : 0;
    return 0;
}

std::string RV3XMLTag::GetAttributeText(std::string_view attributeName) const {
    for (const RV3ConfigAttribute& attribute : attributes)
        if (rv3cfg::EqualsNoCase(attribute.name, attributeName)) return attribute.value;
    return std::string();
}

std::string RV3XMLTag::GetAttributeTextById(int32_t id) const {
    for (const RV3ConfigAttribute& attribute : attributes)
        if (attribute.keyId == id) return attribute.value;
    return std::string();
}
