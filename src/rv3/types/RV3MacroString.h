#pragma once
// A localized text held by reference: a module id and a 1-based index into
// the language string tables, plus named arguments whose values replace their
// placeholders when the text is expanded. The text is looked up at every
// expansion, so a macro string shows in whatever language is loaded. A macro
// string is itself an argument, so localized texts nest.
//
// The checksum fingerprints the argument list's shape (names and kinds) so
// that assigning between macro strings of one shape can update values in
// place; it is 0 exactly when there are no arguments.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rv3/types/RV3MacroArgumentBase.h"
#include "rv3/types/RV3MacroDataArgument.h"
#include "rv3/types/RV3MacroFloatArgument.h"

class RV3MacroString : public RV3MacroArgumentBase {
public:
    // No text and no arguments.
    RV3MacroString();
    // A reference to a text, without arguments.
    RV3MacroString(std::wstring name, int32_t stringIndex, int32_t moduleId);
    // The given name, with the reference and clones of the arguments of other.
    RV3MacroString(std::wstring name, const RV3MacroString& other);
    // A copy with other's name.
    RV3MacroString(const RV3MacroString& other);
    // Assign: the name is kept.
    RV3MacroString& operator=(const RV3MacroString& other);
    ~RV3MacroString() override;

    // Refers to another text; a new index drops every argument first.
    void SetStringRef(int32_t stringIndex, int32_t moduleId);
    // Sets the plain argument of that name and value type, adding it last
    // when there is none (an argument of another kind is replaced).
    template <class T>
    void SetArgument(const std::wstring& name, const T& value);
    void SetArgument(const std::wstring& name, const wchar_t* value);
    // Sets the float argument shown with a number of decimals.
    void SetFloatArgument(const std::wstring& name, float value, int32_t decimals);
    // Points the nested macro string of that name at a text.
    void SetTextArgument(const std::wstring& name, int32_t stringIndex, int32_t moduleId);
    // Makes the nested macro string of that name a copy of value.
    void SetMacroArgument(const std::wstring& name, const RV3MacroString& value);
    // Deletes every argument.
    void ClearArguments();
    // Copies the reference and the arguments of other; raises RV3Exception
    // when the argument lists cannot be matched (what came before stays).
    void Assign(const RV3MacroString& other);
    // The text with every argument's placeholder replaced by its value.
    std::wstring Expand() const;

    bool Equals(const RV3MacroArgumentBase& other) const override;
    void Assign(const RV3MacroArgumentBase& other) override;
    std::wstring ValueText() const override { return Expand(); }
    std::unique_ptr<RV3MacroArgumentBase> Clone() const override;

    int32_t StringIndex() const { return m_stringIndex; }
    int32_t ModuleId() const { return m_moduleId; }
    int32_t Checksum() const { return m_checksum; }
    const std::vector<std::unique_ptr<RV3MacroArgumentBase>>& Arguments() const { return m_arguments; }

private:
    // The argument named name if it is of kind Arg; an argument of that name
    // and another kind is deleted.
    template <class Arg>
    Arg* FindArgument(const std::wstring& name);
    RV3MacroArgumentBase* FindArgumentOfType(const std::wstring& name, const std::type_info& kind);
    void AddArgument(std::unique_ptr<RV3MacroArgumentBase> argument);
    void UpdateChecksum();

    int32_t                                            m_stringIndex = -1;
    int32_t                                            m_moduleId    = -1;
    int32_t                                            m_checksum    = 0;
    std::vector<std::unique_ptr<RV3MacroArgumentBase>> m_arguments;
};

template <class Arg>
Arg* RV3MacroString::FindArgument(const std::wstring& name) {
    return static_cast<Arg*>(FindArgumentOfType(name, typeid(Arg)));
}

template <class T>
void RV3MacroString::SetArgument(const std::wstring& name, const T& value) {
    if (auto* argument = FindArgument<RV3MacroDataArgument<T>>(name))
        argument->SetValue(value);
    else
        AddArgument(std::make_unique<RV3MacroDataArgument<T>>(name, value));
}
