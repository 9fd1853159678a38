#pragma once
// A name and an owned value, used as a carrier when a tree is built in one
// expression (RV3XMLTree's constructor moves the value into its attribute
// map). Inside a tree attributes live in the tree's map, never as nodes.

#include <string>

#include "rv3/xml/RV3XMLElement.h"

class RV3XMLAttribute final : public RV3XMLElement {
public:
    // Takes ownership of value.
    RV3XMLAttribute(const std::wstring& name, RV3XMLDataAny* value);
    // Deep copies: the value is cloned.
    RV3XMLAttribute(const RV3XMLAttribute& other);
    RV3XMLAttribute& operator=(const RV3XMLAttribute& other);
    // Moves: the source is left with no value and an empty name.
    RV3XMLAttribute(RV3XMLAttribute&& other) noexcept;
    RV3XMLAttribute& operator=(RV3XMLAttribute&& other) noexcept;
    ~RV3XMLAttribute() override;

    const std::wstring& GetName() const { return name; }
    // The value, or null after its content was moved away.
    RV3XMLDataAny* GetValue() const { return value; }
    // Hands the value over to the caller; the attribute keeps none.
    RV3XMLDataAny* ReleaseValue();

    RV3XMLElement* Clone() const override;
    RV3XMLElement* CloneMove() override;
    using RV3XMLElement::IsEqual;
    bool IsEqual(const RV3XMLAttribute& other) const override;
    bool IsEqual(const RV3XMLElement& other) const override;
    using RV3XMLElement::AsAttribute;
    RV3XMLAttribute* AsAttribute() override { return this; }
    // Writes nothing: attributes are written by their tree.
    void WriteText(std::streambuf& out) const override;

private:
    std::wstring   name;
    RV3XMLDataAny* value;  // owned
};
