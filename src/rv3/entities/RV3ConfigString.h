#pragma once
// A configuration node holding strings: one per value, or, for a string list,
// the element text split at commas. Its value type is always 5 (narrow text).

#include <string>
#include <vector>

#include "rv3/entities/RV3ConfigNode.h"

class RV3ConfigString : public RV3ConfigNode {
public:
    // A node holding one value.
    RV3ConfigString(RV3EntityHost* app, std::string name, int32_t keyId, std::string firstValue);
    // A node made from a start tag, without values; a string list when type is "stringlist".
    RV3ConfigString(RV3EntityHost* app, const RV3XMLTag& tag);

    int32_t ValueCount() const override;
    std::unique_ptr<RV3ConfigNode> Clone() const override;
    int GetRawValues(const void*& out) const override;
    // Decodes references, splits a string list at commas, trims trailing blanks.
    int SetText(const std::string& text) override;
    int AddText(const std::string& text) override;
    int GetValues(void* out, int32_t kind, int32_t elementSize, int32_t count) const override;
    int GetValueAt(int32_t index, void* out, int32_t kind, int32_t elementSize) const override;
    // The escaped values joined by ", ".
    void WriteValueText(RV3File& stream) const override;
    // type="string", or type="stringlist" for two values or more.
    std::string AttributeText() const override;

    const std::vector<std::string>& Values() const { return m_values; }
    void AddValue(std::string value) { m_values.push_back(std::move(value)); }
    bool IsStringList() const { return m_stringList; }
    void SetStringList(bool stringList) { m_stringList = stringList; }

private:
    RV3ConfigString(RV3EntityHost* app, std::string name, int32_t keyId);

    std::vector<std::string> m_values;
    bool                     m_stringList = false;
};
