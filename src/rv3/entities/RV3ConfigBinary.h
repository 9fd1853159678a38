#pragma once
// A configuration node holding a packed array of numbers of its value type:
// 32-bit ints (0), unsigned ints (1) or floats (3), or 16-bit ints (2),
// little-endian. The element text is either numbers or Base64 of the bytes.

#include <cstdint>
#include <memory>

#include "rv3/entities/RV3ConfigNode.h"

class RV3ConfigBinary : public RV3ConfigNode {
public:
    // How the element text holds the values.
    static constexpr int32_t kEncodingText = 0;
    static constexpr int32_t kEncodingBase64 = 1;

    // A node owning data (byteSize bytes of count values); encoding text.
    RV3ConfigBinary(RV3EntityHost* app, std::string name, int32_t keyId, int32_t valueCount, std::unique_ptr<uint8_t[]> data,
                    int32_t byteSize, int32_t valueType);
    // A node made from a start tag, without data: count and encoding from its type, encoding and numvals.
    RV3ConfigBinary(RV3EntityHost* app, const RV3XMLTag& tag);

    int32_t ValueCount() const override;
    std::unique_ptr<RV3ConfigNode> Clone() const override;
    int GetRawValues(const void*& out) const override;
    // Decodes value-count values from numbers or Base64; 1 when exactly that many arrived.
    int SetText(const std::string& text) override;
    // Copies raw bytes when kind is the value type; no conversion.
    int GetValues(void* out, int32_t kind, int32_t elementSize, int32_t count) const override;
    int GetValueAt(int32_t index, void* out, int32_t kind, int32_t elementSize) const override;
    // The data as Base64, no line breaks.
    void WriteValueText(RV3File& stream) const override;
    // type, numvals and encoding="base64" (the text is always written as Base64).
    std::string AttributeText() const override;

    const uint8_t* Data() const { return m_data.get(); }
    int32_t ByteSize() const { return m_byteSize; }
    int32_t Encoding() const { return m_encoding; }
    void SetEncoding(int32_t encoding) { m_encoding = encoding; }

    // Bytes per value of a value type: 4 for int, uint and float, 2 for short, 0 otherwise.
    static int32_t ElementSize(int32_t valueType);

private:
    RV3ConfigBinary(RV3EntityHost* app, std::string name, int32_t keyId);
    int SetNumberText(const std::string& text);
    int SetBase64Text(const std::string& text);

    std::unique_ptr<uint8_t[]> m_data;
    int32_t                    m_byteSize = 0;
    int32_t                    m_valueCount = 0;
    int32_t                    m_encoding = kEncodingText;
};
