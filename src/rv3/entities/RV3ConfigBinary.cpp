#include "rv3/entities/RV3ConfigBinary.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3ConfigText.h"
#include "rv3/entities/RV3XMLTag.h"
#include "rv3/files/RV3File.h"
#include "rv3/types/ParseTypedXMLValue.h"
#include "rv3/types/RV3ValueKind.h"

static_assert(std::endian::native == std::endian::little, "packed values are stored little-endian as they are");

namespace {

struct VectorWord {
    const char* word;
    int32_t     count;
};

constexpr VectorWord kVectorWords[] = {{"vector2d", 2}, {"vector3d", 3}, {"vector4d", 4}};

struct TypeAttribute {
    int32_t     valueType;
    const char* text;
};

constexpr TypeAttribute kTypeAttributes[] = {
    {RV3ValueFloat, " type=\"float\""},
    {RV3ValueInt, " type=\"int\""},
    {RV3ValueUInt, " type=\"uint\""},
    {RV3ValueShort, " type=\"short\""},
};

constexpr std::size_t kMaxNumberToken = 99;

bool IsNumberByte(char c) {
    return rv3cfg::IsAsciiDigit(c) || c == '.' || c == '-' || c == 'x' || c == 'X' || (c >= 'a' && c <= 'f') ||
           (c >= 'A' && c <= 'F');
}

// Stores the number text as element index of the value type.
void StoreNumber(const std::string& token, int32_t valueType, uint8_t* element) {
    switch (valueType) {
        case RV3ValueInt: {
            const int32_t v = ParseLeadingInt32(token);
            std::memcpy(element, &v, sizeof v);
            break;
        }
        case RV3ValueUInt: {
            const uint32_t v = ParseLeadingUInt32(token);
            std::memcpy(element, &v, sizeof v);
            break;
        }
        case RV3ValueShort: {
            const auto v = static_cast<int16_t>(ParseLeadingInt32(token));
            std::memcpy(element, &v, sizeof v);
            break;
        }
        case RV3ValueFloat: {
            const float v = ParseLeadingFloat(token);
            std::memcpy(element, &v, sizeof v);
            break;
        }
        default: break;
    }
}

}  // namespace

RV3ConfigBinary::RV3ConfigBinary(RV3EntityHost* app, std::string name, int32_t keyId)
    : RV3ConfigNode(app, std::move(name), keyId) {}

RV3ConfigBinary::RV3ConfigBinary(RV3EntityHost* app, std::string name, int32_t keyId, int32_t valueCount,
                                 std::unique_ptr<uint8_t[]> data, int32_t byteSize, int32_t valueType)
    : RV3ConfigNode(app, std::move(name), keyId), m_data(std::move(data)), m_byteSize(byteSize),
      m_valueCount(valueCount) {
    m_valueType = valueType;
}

RV3ConfigBinary::RV3ConfigBinary(RV3EntityHost* app, const RV3XMLTag& tag) : RV3ConfigNode(app, tag) {
    const std::string type = tag.GetAttributeTextById(kRV3KeyType);
    bool typed = false;
    for (const RV3ConfigAttribute& attribute : tag.attributes) typed = typed || attribute.keyId == kRV3KeyType;
    m_valueCount = typed ? 1 : 0;
    for (const VectorWord& vector : kVectorWords)
        if (rv3cfg::EqualsNoCase(type, vector.word)) m_valueCount = vector.count;
    m_encoding =
        rv3cfg::EqualsNoCase(tag.GetAttributeTextById(kRV3KeyEncoding), "base64") ? kEncodingBase64 : kEncodingText;
    tag.GetAttribute(kRV3KeyNumVals, &m_valueCount, RV3ValueInt);
}

int32_t RV3ConfigBinary::ElementSize(int32_t valueType) {
    switch (valueType) {
        case RV3ValueInt:
        case RV3ValueUInt:
        case RV3ValueFloat: return 4;
        case RV3ValueShort: return 2;
        default: return 0;
    }
}

int32_t RV3ConfigBinary::ValueCount() const { return m_valueCount; }

std::unique_ptr<RV3ConfigNode> RV3ConfigBinary::Clone() const {
    std::unique_ptr<RV3ConfigBinary> copy(new RV3ConfigBinary(m_app, m_name, m_keyId));
    copy->Assign(*this);
    if (m_data && m_byteSize > 0) {
        copy->m_data.reset(new uint8_t[static_cast<std::size_t>(m_byteSize)]);
        std::memcpy(copy->m_data.get(), m_data.get(), static_cast<std::size_t>(m_byteSize));
    }
    copy->m_byteSize = m_byteSize;
    copy->m_valueCount = m_valueCount;
    copy->m_encoding = m_encoding;
    return copy;
}

int RV3ConfigBinary::GetRawValues(const void*& out) const {
    if (!m_data) return 0;
    out = m_data.get();
    return 1;
}

int RV3ConfigBinary::SetText(const std::string& text) {
    return m_encoding == kEncodingBase64 ? SetBase64Text(text) : SetNumberText(text);
}

int RV3ConfigBinary::SetBase64Text(const std::string& text) {
    const int32_t elementSize = ElementSize(m_valueType);
    if (elementSize == 0 || m_valueCount <= 0) return 0;
    const int64_t bytes = int64_t{m_valueCount} * elementSize;
    // Base64 gives fewer bytes than it has characters; a count the text
    // cannot fill is refused before anything is set aside for it.
    if (bytes > static_cast<int64_t>(text.size())) return 0;
    m_data.reset(new uint8_t[static_cast<std::size_t>(bytes)]());
    m_byteSize = static_cast<int32_t>(bytes);
    const std::size_t decoded = Base64DecodeString(m_data.get(), static_cast<std::size_t>(bytes), text);
    return decoded == static_cast<std::size_t>(bytes) ? 1 : 0;
}

int RV3ConfigBinary::SetNumberText(const std::string& text) {
    const int32_t elementSize = ElementSize(m_valueType);
    if (elementSize == 0 || m_valueCount <= 0) return 0;
    // Every number takes at least one byte of text.
    if (static_cast<std::size_t>(m_valueCount) > text.size()) return 0;
    const int64_t bytes = int64_t{m_valueCount} * elementSize;
    m_data.reset(new uint8_t[static_cast<std::size_t>(bytes)]());
    m_byteSize = static_cast<int32_t>(bytes);

    int32_t stored = 0;
    std::string token;
    // The walk includes the terminating NUL, which ends the last number.
    for (std::size_t at = 0; at <= text.size() && stored < m_valueCount; ++at) {
        const char c = at < text.size() ? text[at] : '\0';
        if (IsNumberByte(c)) {
            if (token.size() < kMaxNumberToken) token += c;
        } else if (c != ' ' && !token.empty()) {
            StoreNumber(token, m_valueType, m_data.get() + int64_t{stored} * elementSize);
            ++stored;
            token.clear();
        }
    }
    return stored == m_valueCount ? 1 : 0;
}

int RV3ConfigBinary::GetValues(void* out, int32_t kind, int32_t elementSize, int32_t count) const {
    if (!m_data || m_byteSize == 0 || kind != m_valueType || count <= 0 || elementSize <= 0) return 0;
    const int64_t wanted = int64_t{elementSize} * count;
    std::memcpy(out, m_data.get(), static_cast<std::size_t>(std::min<int64_t>(wanted, m_byteSize)));
    return 1;
}

int RV3ConfigBinary::GetValueAt(int32_t index, void* out, int32_t kind, int32_t /*elementSize*/) const {
    if (!m_data || index < 0 || index >= m_valueCount) return 0;
    const int32_t size = ElementSize(m_valueType);
    if (size == 0 || (int64_t{index} + 1) * size > m_byteSize) return 0;
    return ParseTypedXMLValue(out, kind, m_data.get() + int64_t{index} * size, m_valueType) ? 1 : 0;
}

void RV3ConfigBinary::WriteValueText(RV3File& stream) const {
    if (!m_data || m_byteSize <= 0) return;
    std::size_t length = 0;
    const std::unique_ptr<char[]> text =
        Base64EncodeAlloc(m_data.get(), static_cast<std::size_t>(m_byteSize), length);
    stream.WriteRaw(static_cast<uint32_t>(length), text.get());
}

std::string RV3ConfigBinary::AttributeText() const {
    std::string text;
    for (const TypeAttribute& type : kTypeAttributes)
        if (type.valueType == m_valueType) text = type.text;
    text += " numvals=\"" + std::to_string(m_valueCount) + "\"";
    // The values are always written as Base64, so the text says so even for
    // a node whose values were read as numbers; otherwise it would not read
    // back as written.
    text += " encoding=\"base64\"";
    return text;
}
