#include "rv3/types/ParseTypedXMLValue.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>

#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3LexicalCast.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/types/RV3ValueKind.h"
#include "rv3/xml/RV3XMLBasicType.h"
#include "rv3/xml/RV3XMLDataAny.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

// The blanks the C library skips before a number (classic locale).
bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t SkipBlanks(std::string_view text, std::size_t at) {
    while (at < text.size() && IsBlank(text[at])) ++at;
    return at;
}

int DigitValue(char c) {
    if (IsDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return 99;
}

// A whole number's sign and magnitude; the magnitude stops growing just past
// the 32-bit range, which is all the callers need to saturate.
struct LeadingWhole {
    bool     negative  = false;
    uint64_t magnitude = 0;
};

LeadingWhole ReadLeadingWhole(std::string_view text) {
    constexpr uint64_t kCap = uint64_t{1} << 33;
    LeadingWhole result;
    std::size_t at = SkipBlanks(text, 0);
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) result.negative = text[at++] == '-';

    int base = 10;
    if (at < text.size() && text[at] == '0') {
        base = 8;
        // "0x" counts only when a hexadecimal digit follows; otherwise the
        // number is the 0 alone.
        if (at + 2 < text.size() && (text[at + 1] == 'x' || text[at + 1] == 'X') && DigitValue(text[at + 2]) < 16) {
            base = 16;
            at += 2;
        }
    }
    for (; at < text.size(); ++at) {
        const int digit = DigitValue(text[at]);
        if (digit >= base) break;
        result.magnitude = std::min(result.magnitude * base + static_cast<uint64_t>(digit), kCap);
    }
    return result;
}

// The decimal exponent of the leading digit of a mantissa written as
// integer digits [intBegin, intEnd) and fraction digits [fracBegin, fracEnd),
// used only to tell overflow from underflow.
int64_t LeadingDigitExponent(std::string_view text, std::size_t intBegin, std::size_t intEnd, std::size_t fracBegin,
                             std::size_t fracEnd) {
    std::size_t at = intBegin;
    while (at < intEnd && text[at] == '0') ++at;
    if (at < intEnd) return static_cast<int64_t>(intEnd - at) - 1;
    int64_t exponent = -1;
    for (at = fracBegin; at < fracEnd && text[at] == '0'; ++at) --exponent;
    return exponent;
}

// Blanks and quotes before the deciding character are skipped; yes, true and
// any number that does not start with 0 read as true.
template <class Char>
bool TextToBool(const std::basic_string<Char>& text) {
    for (Char c : text) {
        if (c == Char(' ') || c == Char('"') || c == Char('\t')) continue;
        return c == Char('t') || c == Char('T') || c == Char('y') || c == Char('Y') || (c >= Char('1') && c <= Char('9'));
    }
    return false;
}

// Gives destination the name, attributes and children of source, which is
// left without children. The children are adopted one by one so that their
// parent links name the destination.
void ReplaceTreeContent(RV3XMLTree& destination, RV3XMLTree& source) {
    destination.Clear();
    destination.SetName(source.GetName());
    for (const auto& [name, value] : source.GetAttributes())
        destination.SetAttribute(name, static_cast<RV3XMLDataAny*>(value->Clone()));
    // A child leaves the source's list before joining the destination's: a
    // node carries the links of one list only.
    RV3XMLTree::ChildList& children = source.GetChildren();
    while (!children.empty()) {
        RV3XMLElement* child = children.front();
        children.pop_front();
        destination.AddChild(child);
    }
}

// Reads UTF-8 XML text as a whole document into destination. The text is
// read into a tree of its own first: the reader needs a tree without a
// parent, and a malformed text must leave the destination as it was.
bool StoreXMLText(RV3XMLTree& destination, const std::string& utf8) {
    RV3XMLTree document;
    document.SetName(destination.GetName());
    document.LoadTextFromMemory(utf8);
    ReplaceTreeContent(destination, document);
    return true;
}

// Each scalar source type answers the same questions; StoreScalar writes the
// answer the destination kind asks for.

int32_t ToInt32(int32_t v) { return v; }
int32_t ToInt32(uint32_t v) { return static_cast<int32_t>(v); }
int32_t ToInt32(int16_t v) { return v; }
int32_t ToInt32(float v) { return rv3xml::ConvertValue<int32_t>(v); }
int32_t ToInt32(bool v) { return v ? 1 : 0; }

uint32_t ToUInt32(int32_t v) { return static_cast<uint32_t>(v); }
uint32_t ToUInt32(uint32_t v) { return v; }
uint32_t ToUInt32(int16_t v) { return static_cast<uint32_t>(static_cast<int32_t>(v)); }
// Through a 64-bit whole number, so that negative values keep their low bits
// (-1.5 gives 0xFFFFFFFF).
uint32_t ToUInt32(float v) { return static_cast<uint32_t>(rv3xml::ConvertValue<int64_t>(v)); }
uint32_t ToUInt32(bool v) { return v ? 1u : 0u; }

template <class T>
int16_t ToInt16(T v) {
    return static_cast<int16_t>(ToInt32(v));
}

template <class T>
float ToFloat(T v) {
    return static_cast<float>(v);
}

std::string NarrowText(int32_t v) { return FormatString("%d", v); }
std::string NarrowText(uint32_t v) { return FormatString("%u", v); }
std::string NarrowText(int16_t v) { return FormatString("%d", v); }
std::string NarrowText(float v) { return FormatString("%f", static_cast<double>(v)); }
std::string NarrowText(bool v) { return v ? "true" : "false"; }

std::wstring WideText(int32_t v) { return LexicalCast<std::wstring>(v); }
std::wstring WideText(uint32_t v) { return LexicalCast<std::wstring>(v); }
std::wstring WideText(int16_t v) { return LexicalCast<std::wstring>(static_cast<int32_t>(v)); }
std::wstring WideText(float v) { return LexicalCast<std::wstring>(v); }
std::wstring WideText(bool v) { return v ? L"true" : L"false"; }

// The data node a scalar becomes in a tree, and the name the tree then takes.
RV3XMLElement* TreeNode(int32_t v) { return new RV3XMLInt(v); }
RV3XMLElement* TreeNode(uint32_t v) { return new RV3XMLInt(static_cast<int32_t>(v)); }
RV3XMLElement* TreeNode(int16_t v) { return new RV3XMLShort(v); }
RV3XMLElement* TreeNode(float v) { return new RV3XMLFloat(v); }
RV3XMLElement* TreeNode(bool v) { return new RV3XMLBool(v); }

template <class T>
const wchar_t* TreeName() {
    return std::is_same_v<T, bool> ? L"bool" : L"num";
}

void FillComponents(void* destination, int count, float value) {
    float* components = static_cast<float*>(destination);
    for (int i = 0; i < count; ++i) components[i] = value;
}

template <class T>
bool StoreScalar(T v, void* destination, int32_t kind) {
    switch (kind) {
        case RV3ValueInt: *static_cast<int32_t*>(destination) = ToInt32(v); return true;
        case RV3ValueUInt: *static_cast<uint32_t*>(destination) = ToUInt32(v); return true;
        case RV3ValueShort: *static_cast<int16_t*>(destination) = ToInt16(v); return true;
        case RV3ValueFloat: *static_cast<float*>(destination) = ToFloat(v); return true;
        case RV3ValueBool: *static_cast<bool*>(destination) = v != T(0); return true;
        case RV3ValueString: *static_cast<std::string*>(destination) = NarrowText(v); return true;
        case RV3ValueWideString: *static_cast<std::wstring*>(destination) = WideText(v); return true;
        case RV3ValueVector2D: FillComponents(destination, 2, ToFloat(v)); return true;
        case RV3ValueVector3D: FillComponents(destination, 3, ToFloat(v)); return true;
        case RV3ValueVector4D: FillComponents(destination, 4, ToFloat(v)); return true;
        case RV3ValueXMLTree: {
            RV3XMLTree& tree = *static_cast<RV3XMLTree*>(destination);
            tree.SetName(TreeName<T>());
            tree.AddChild(TreeNode(v));
            return true;
        }
        default: return false;
    }
}

bool StoreNarrowText(const std::string& text, void* destination, int32_t kind) {
    switch (kind) {
        case RV3ValueInt: *static_cast<int32_t*>(destination) = ParseLeadingInt32(text); return true;
        case RV3ValueUInt: *static_cast<uint32_t*>(destination) = ParseLeadingUInt32(text); return true;
        case RV3ValueShort:
            *static_cast<int16_t*>(destination) = static_cast<int16_t>(ParseLeadingInt32(text));
            return true;
        case RV3ValueFloat: *static_cast<float*>(destination) = ParseLeadingFloat(text); return true;
        case RV3ValueBool: *static_cast<bool*>(destination) = TextToBool(text); return true;
        case RV3ValueString: *static_cast<std::string*>(destination) = text; return true;
        case RV3ValueWideString: *static_cast<std::wstring*>(destination) = ToWide(text); return true;
        case RV3ValueXMLTree: return StoreXMLText(*static_cast<RV3XMLTree*>(destination), text);
        default: return false;
    }
}

bool StoreWideText(const std::wstring& text, void* destination, int32_t kind) {
    switch (kind) {
        case RV3ValueInt: *static_cast<int32_t*>(destination) = LexicalCast<int32_t>(text); return true;
        case RV3ValueUInt: *static_cast<uint32_t*>(destination) = LexicalCast<uint32_t>(text); return true;
        case RV3ValueShort: *static_cast<int16_t*>(destination) = LexicalCast<int16_t>(text); return true;
        case RV3ValueFloat: *static_cast<float*>(destination) = LexicalCast<float>(text); return true;
        case RV3ValueBool: *static_cast<bool*>(destination) = TextToBool(text); return true;
        case RV3ValueString: *static_cast<std::string*>(destination) = ToUTF8(text); return true;
        case RV3ValueWideString: *static_cast<std::wstring*>(destination) = text; return true;
        case RV3ValueXMLTree: return StoreXMLText(*static_cast<RV3XMLTree*>(destination), ToUTF8(text));
        default: return false;
    }
}

bool StoreElement(const RV3XMLElement& element, void* destination, int32_t kind) {
    if (kind == RV3ValueXMLTree) {
        // Only a tree copies into a tree. The copy is made before the
        // destination is cleared, since the source may lie inside it.
        const RV3XMLTree* source = element.AsTree();
        if (!source) return false;
        std::unique_ptr<RV3XMLTree> copy(static_cast<RV3XMLTree*>(source->Clone()));
        ReplaceTreeContent(*static_cast<RV3XMLTree*>(destination), *copy);
        return true;
    }
    if (kind < RV3ValueInt || kind > RV3ValueWideString) return false;

    const RV3XMLDataAny* data = element.AsDataAny();
    if (!data) RV3_THROW(RV3Exception, std::string("XML element is not a data element."), "Types\\RV3ExpressionManager");
    switch (kind) {
        case RV3ValueInt: *static_cast<int32_t*>(destination) = data->GetInt(); return true;
        case RV3ValueUInt: *static_cast<uint32_t*>(destination) = static_cast<uint32_t>(data->GetInt()); return true;
        case RV3ValueShort: *static_cast<int16_t*>(destination) = data->GetShort(); return true;
        case RV3ValueFloat: *static_cast<float*>(destination) = data->GetFloat(); return true;
        case RV3ValueBool: *static_cast<bool*>(destination) = data->GetBool(); return true;
        case RV3ValueString: *static_cast<std::string*>(destination) = ToUTF8(data->GetString().Get()); return true;
        default: *static_cast<std::wstring*>(destination) = data->GetString().Get(); return true;
    }
}

}  // namespace

float ParseLeadingFloat(std::string_view text) {
    const std::size_t begin = SkipBlanks(text, 0);
    std::size_t at = begin;
    const bool negative = at < text.size() && text[at] == '-';
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;

    const std::size_t intBegin = at;
    while (at < text.size() && IsDigit(text[at])) ++at;
    const std::size_t intEnd = at;
    std::size_t fracBegin = at, fracEnd = at;
    if (at < text.size() && text[at] == '.') {
        fracBegin = fracEnd = ++at;
        while (fracEnd < text.size() && IsDigit(text[fracEnd])) ++fracEnd;
        at = fracEnd;
    }
    if (intEnd == intBegin && fracEnd == fracBegin) return 0.0f;

    // An exponent counts only when at least one digit follows its letter.
    int64_t exponent = 0;
    std::size_t exponentAt = at;
    if (exponentAt < text.size() && (text[exponentAt] == 'e' || text[exponentAt] == 'E')) {
        std::size_t p = exponentAt + 1;
        const bool exponentNegative = p < text.size() && text[p] == '-';
        if (p < text.size() && (text[p] == '+' || text[p] == '-')) ++p;
        if (p < text.size() && IsDigit(text[p])) {
            for (; p < text.size() && IsDigit(text[p]); ++p)
                exponent = std::min<int64_t>(exponent * 10 + (text[p] - '0'), int64_t{1} << 40);
            if (exponentNegative) exponent = -exponent;
            at = p;
        }
    }

    // from_chars takes no "+", so the sign is applied afterwards.
    double value = 0.0;
    const auto parsed = std::from_chars(text.data() + intBegin, text.data() + at, value);
    if (parsed.ec == std::errc::result_out_of_range) {
        const bool overflow = LeadingDigitExponent(text, intBegin, intEnd, fracBegin, fracEnd) + exponent > 0;
        value = overflow ? std::numeric_limits<double>::infinity() : 0.0;
    }
    // Doubles beyond the float range become infinities (IEEE 754 rounding).
    const float result = static_cast<float>(value);
    return negative ? -result : result;
}

int32_t ParseLeadingInt32(std::string_view text) {
    const LeadingWhole whole = ReadLeadingWhole(text);
    if (whole.negative) {
        if (whole.magnitude >= uint64_t{1} << 31) return std::numeric_limits<int32_t>::min();
        return -static_cast<int32_t>(whole.magnitude);
    }
    if (whole.magnitude > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(whole.magnitude);
}

uint32_t ParseLeadingUInt32(std::string_view text) {
    const LeadingWhole whole = ReadLeadingWhole(text);
    if (whole.magnitude > std::numeric_limits<uint32_t>::max()) return std::numeric_limits<uint32_t>::max();
    const uint32_t magnitude = static_cast<uint32_t>(whole.magnitude);
    return whole.negative ? 0u - magnitude : magnitude;
}

bool ParseTypedXMLValue(void* destination, int32_t destinationKind, const void* source, int32_t sourceKind) {
    if (!destination || !source) return false;
    switch (sourceKind) {
        case RV3ValueInt: return StoreScalar(*static_cast<const int32_t*>(source), destination, destinationKind);
        case RV3ValueUInt: return StoreScalar(*static_cast<const uint32_t*>(source), destination, destinationKind);
        case RV3ValueShort: return StoreScalar(*static_cast<const int16_t*>(source), destination, destinationKind);
        case RV3ValueFloat: return StoreScalar(*static_cast<const float*>(source), destination, destinationKind);
        case RV3ValueBool: return StoreScalar(*static_cast<const bool*>(source), destination, destinationKind);
        case RV3ValueString:
            return StoreNarrowText(*static_cast<const std::string*>(source), destination, destinationKind);
        case RV3ValueWideString:
            return StoreWideText(*static_cast<const std::wstring*>(source), destination, destinationKind);
        case RV3ValueXMLTree:
            return StoreElement(*static_cast<const RV3XMLElement*>(source), destination, destinationKind);
        default: return false;
    }
}
