#pragma once
// The arguments of a script command, named once for both directions. A
// command class lists them in BindArguments in reading order:
//
//   void BindArguments(RV3ScriptArguments& args) {
//       args.Required(file);
//       args.Optional(name, L"");
//   }
//
// Reading fills the fields from a command line's parameters: a required
// argument takes the next unconsumed token and fails with the missing-argument
// error when none is left, an optional one takes its default then, and a
// switch is true when its exact token stands anywhere among the unconsumed
// ones. Writing appends each argument as a blank and its escaped text,
// leaving out false switches and the optional values at their default that
// no later value follows (one that does is written, so that the values after
// it keep their places when the line is read back); a
// text that begins or ends with a blank or a carriage return is put in double
// quotes, so that the trimming of script lines cannot take it or leave a
// continuation backslash behind. The empty text is written as ''.

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "rv3/gui/RV3MsgBox.h"
#include "rv3/script/RV3ScriptCommand.h"
#include "rv3/types/RV3BoundSerializerBase.h"

class RV3ParamList;

class RV3ScriptArguments {
public:
    virtual void Required(std::wstring& field) = 0;
    virtual void Required(std::string& field) = 0;
    virtual void Required(bool& field) = 0;
    virtual void Required(uint32_t& field) = 0;
    virtual void Required(float& field) = 0;
    virtual void Required(MsgBox& field) = 0;
    virtual void Optional(std::wstring& field, const std::wstring& defaultValue) = 0;
    virtual void Optional(std::string& field, const std::string& defaultValue) = 0;
    virtual void Optional(bool& field, bool defaultValue) = 0;
    virtual void Switch(const wchar_t* name, bool& field) = 0;

protected:
    ~RV3ScriptArguments() = default;
};

// Fills a command's fields from a parameter list.
class RV3ScriptArgumentReader final : public RV3ScriptArguments {
public:
    explicit RV3ScriptArgumentReader(RV3ParamList& params) : m_params(params) {}

    void Required(std::wstring& field) override;
    void Required(std::string& field) override;
    void Required(bool& field) override;
    void Required(uint32_t& field) override;
    void Required(float& field) override;
    void Required(MsgBox& field) override;
    void Optional(std::wstring& field, const std::wstring& defaultValue) override;
    void Optional(std::string& field, const std::string& defaultValue) override;
    void Optional(bool& field, bool defaultValue) override;
    void Switch(const wchar_t* name, bool& field) override;

private:
    RV3ParamList& m_params;
};

// Appends a command's fields to a command line.
class RV3ScriptArgumentWriter final : public RV3ScriptArguments {
public:
    explicit RV3ScriptArgumentWriter(std::wstring& line) : m_line(line) {}

    void Required(std::wstring& field) override;
    void Required(std::string& field) override;
    void Required(bool& field) override;
    void Required(uint32_t& field) override;
    void Required(float& field) override;
    void Required(MsgBox& field) override;
    void Optional(std::wstring& field, const std::wstring& defaultValue) override;
    void Optional(std::string& field, const std::string& defaultValue) override;
    void Optional(bool& field, bool defaultValue) override;
    void Switch(const wchar_t* name, bool& field) override;

private:
    // Writes the values held back so far, then text.
    void Append(const std::wstring& text);
    void AppendOne(const std::wstring& text);

    std::wstring&             m_line;
    std::vector<std::wstring> m_heldDefaults;  // optional values at their default, not yet known to be needed
};

// The bound serializer of every command class: its parameters are its
// arguments; it has no text or XML form of its own.
template <class X>
    requires std::is_base_of_v<RV3ScriptCommand, X>
class RV3BoundSerializer<X> : public RV3BoundSerializerBase<X> {
public:
    using RV3BoundSerializerBase<X>::RV3BoundSerializerBase;

    void WriteParam(std::wstring& line) override {
        RV3ScriptArgumentWriter writer(line);
        this->m_value->BindArguments(writer);
    }
    void ReadParam(RV3ParamList& params) override {
        RV3ScriptArgumentReader reader(params);
        this->m_value->BindArguments(reader);
    }
};
