#pragma once
// One named argument of a macro string: the placeholder it replaces, percent
// signs included ("%ERROR%"), and a value that shows as text when the macro
// string is expanded.

#include <memory>
#include <string>

class RV3MacroArgumentBase {
public:
    explicit RV3MacroArgumentBase(std::wstring name = std::wstring());
    virtual ~RV3MacroArgumentBase();

    // True when other has the same dynamic type and an equal value.
    virtual bool Equals(const RV3MacroArgumentBase& other) const = 0;
    // The negation of Equals.
    virtual bool NotEquals(const RV3MacroArgumentBase& other) const { return !Equals(other); }
    // Copies the value of an argument of the same dynamic type; the name is
    // kept. Another type raises std::bad_cast.
    virtual void Assign(const RV3MacroArgumentBase& other) = 0;
    // The value as text.
    virtual std::wstring ValueText() const = 0;
    // A new argument of the same type, name and value.
    virtual std::unique_ptr<RV3MacroArgumentBase> Clone() const = 0;

    // The placeholder this argument replaces.
    const std::wstring& Name() const { return m_name; }

protected:
    RV3MacroArgumentBase(const RV3MacroArgumentBase&) = default;
    RV3MacroArgumentBase& operator=(const RV3MacroArgumentBase&) = default;

    std::wstring m_name;
};
