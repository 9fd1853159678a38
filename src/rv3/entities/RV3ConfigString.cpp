/*
 * Turns element text into stored byte strings and writes them back as escaped markup. SetText
 * decodes references and splits lists into m_values; the getters convert from there on each
 * request, so no converted value is kept. The string-list flag, taken from the start tag or set by
 * a caller, must be right before SetText runs, because it alone decides whether a comma splits.
 */
#include "rv3/entities/RV3ConfigString.h"

#include <charconv>

#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3ConfigText.h"
#include "rv3/entities/RV3XMLTag.h"
#include "rv3/files/RV3File.h"
#include "rv3/types/ParseTypedXMLValue.h"
#include "rv3/types/RV3ValueKind.h"

namespace {

struct NamedReference {
    const char* name;
    char        byte;
};

constexpr NamedReference kNamedReferences[] = {
    {"gt", '>'}, {"lt", '<'}, {"amp", '&'}, {"apos", '\''}, {"com", ','}, {"dbquot", '"'},
};

// "#" and a signed decimal number give that number's low byte, as atoi
// would read it; a name gives its byte; an unknown name gives nothing.
void AppendReference(const std::string& name, std::string& out) {
    if (name[0] == '#') {
        const char* first = name.data() + 1;
        const char* last = name.data() + name.size();
        // std::from_chars takes a minus sign but no plus sign, so the plus is stepped over here.
        if (first != last && *first == '+') ++first;
        // Stays 0 when no number can be read, so "#x" appends a zero byte.
        int64_t value = 0;
        std::from_chars(first, last, value);
        // Only the low byte survives: "#321" gives 321 & 0xFF = 65, the letter A, and "#-1" gives
        // 255.
        out.push_back(static_cast<char>(static_cast<uint8_t>(value & 0xFF)));
        return;
    }
    for (const NamedReference& reference : kNamedReferences)
        if (rv3cfg::EqualsNoCase(name, reference.name)) {
            out.push_back(reference.byte);
            return;
        }
}

void TrimTrailingBlanks(std::string& text) {
    while (!text.empty() && rv3cfg::IsMarkupBlank(text.back())) text.pop_back();
}

}  // namespace

RV3ConfigString::RV3ConfigString(RV3EntityHost* app, std::string name, int32_t keyId)
    : RV3ConfigNode(app, std::move(name), keyId) {
    m_valueType = RV3ValueString;
}

RV3ConfigString::RV3ConfigString(RV3EntityHost* app, std::string name, int32_t keyId, std::string firstValue)
    : RV3ConfigString(app, std::move(name), keyId) {
    m_values.push_back(std::move(firstValue));
}

RV3ConfigString::RV3ConfigString(RV3EntityHost* app, const RV3XMLTag& tag) : RV3ConfigNode(app, tag) {
    m_valueType = RV3ValueString;
    m_stringList = rv3cfg::EqualsNoCase(tag.GetAttributeTextById(kRV3KeyType), "stringlist");
}

int32_t RV3ConfigString::ValueCount() const { return static_cast<int32_t>(m_values.size()); }

std::unique_ptr<RV3ConfigNode> RV3ConfigString::Clone() const {
    // std::make_unique could not reach this private constructor.
    std::unique_ptr<RV3ConfigString> copy(new RV3ConfigString(m_app, m_name, m_keyId));
    copy->Assign(*this);
    copy->m_values = m_values;
    copy->m_stringList = m_stringList;
    return copy;
}

// Hands out the address of the stored std::string itself, valid only until m_values next changes.
// With no values, out is left untouched.
int RV3ConfigString::GetRawValues(const void*& out) const {
    if (m_values.empty()) return 0;
    out = &m_values.front();
    return 1;
}

// Replaces all earlier values. As a list, " a , b&amp;c" gives "a" and "b&c"; "a,,b" keeps its
// empty middle value, while "a," gives just "a", since the end of the text pushes only a non-empty
// rest.
int RV3ConfigString::SetText(const std::string& text) {
    m_values.clear();
    std::string value;
    std::string reference;
    bool inReference = false;
    auto push = [&] {
        TrimTrailingBlanks(value);
        m_values.push_back(std::move(value));
        // A moved-from string has unspecified content, so it is emptied before the next value
        // starts.
        value.clear();
    };
    for (const char c : text) {
        if (inReference) {
            if (c != ';') {
                reference += c;
                continue;
            }
            inReference = false;
            // The decoded byte goes straight into the value, past the tests below: "&com;" puts a
            // comma into a list value without splitting it, and a decoded space can stand at the
            // front.
            if (!reference.empty()) AppendReference(reference, value);
            reference.clear();
        } else if (c == ',' && m_stringList) {
            push();
        } else if (c == '&') {
            inReference = true;
        } else if (c != ' ' || !value.empty()) {
            value += c;
        }
    }
    if (!value.empty()) push();
    return 1;
}

int RV3ConfigString::AddText(const std::string& text) {
    m_values.push_back(text);
    return 1;
}

// Returns 0 as soon as count exceeds the stored values; the elements before that point have
// already been written.
int RV3ConfigString::GetValues(void* out, int32_t kind, int32_t elementSize, int32_t count) const {
    auto* cursor = static_cast<uint8_t*>(out);
    for (int32_t i = 0; i < count; ++i) {
        if (static_cast<std::size_t>(i) >= m_values.size()) return 0;
        ParseTypedXMLValue(cursor, kind, &m_values[static_cast<std::size_t>(i)], RV3ValueString);
        cursor += rv3cfg::ValueStride(kind, elementSize);
    }
    return 1;
}

int RV3ConfigString::GetValueAt(int32_t index, void* out, int32_t kind, int32_t /*elementSize*/) const {
    if (index < 0 || static_cast<std::size_t>(index) >= m_values.size()) return 0;
    return ParseTypedXMLValue(out, kind, &m_values[static_cast<std::size_t>(index)], RV3ValueString) ? 1 : 0;
}

void RV3ConfigString::WriteValueText(RV3File& stream) const {
    std::string text;
    for (std::size_t i = 0; i < m_values.size(); ++i) {
        // SetText drops this space again when it reads the list back.
        if (i > 0) text += ", ";
        text += EscapeXMLText(m_values[i]);
    }
    stream.WriteRaw(static_cast<uint32_t>(text.size()), text.data());
}

std::string RV3ConfigString::AttributeText() const {
    return m_values.size() < 2 ? "type=\"string\"" : "type=\"stringlist\"";
}
