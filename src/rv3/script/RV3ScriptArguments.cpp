#include "rv3/script/RV3ScriptArguments.h"

#include "rv3/types/RV3BoundSerializer.h"
#include "rv3/types/RV3ParamList.h"

namespace {

template <class T>
void ReadRequiredArgument(T& field, RV3ParamList& params) {
    MakeBoundSerializer(&field).ReadParamNotify(params);
}

template <class T>
std::wstring ArgumentText(T& field) {
    std::wstring text;
    MakeBoundSerializer(&field).ToStringNotify(text);
    return text;
}

}  // namespace

void RV3ScriptArgumentReader::Required(std::wstring& field) { ReadRequiredArgument(field, m_params); }
void RV3ScriptArgumentReader::Required(std::string& field) { ReadRequiredArgument(field, m_params); }
void RV3ScriptArgumentReader::Required(bool& field) { ReadRequiredArgument(field, m_params); }
void RV3ScriptArgumentReader::Required(uint32_t& field) { ReadRequiredArgument(field, m_params); }
void RV3ScriptArgumentReader::Required(float& field) { ReadRequiredArgument(field, m_params); }
void RV3ScriptArgumentReader::Required(MsgBox& field) { ReadRequiredArgument(field, m_params); }

void RV3ScriptArgumentReader::Optional(std::wstring& field, const std::wstring& defaultValue) {
    MakeBoundSerializer(&field, defaultValue).ReadParamNotify(m_params);
}

void RV3ScriptArgumentReader::Optional(std::string& field, const std::string& defaultValue) {
    MakeBoundSerializer(&field, defaultValue).ReadParamNotify(m_params);
}

void RV3ScriptArgumentReader::Optional(bool& field, bool defaultValue) {
    MakeBoundSerializer(&field, defaultValue).ReadParamNotify(m_params);
}

void RV3ScriptArgumentReader::Switch(const wchar_t* name, bool& field) {
    MakeBoundSerializer(&field, false).ReadNamedParamNotify(name, m_params);
}

void RV3ScriptArgumentWriter::Required(std::wstring& field) { Append(ArgumentText(field)); }
void RV3ScriptArgumentWriter::Required(std::string& field) { Append(ArgumentText(field)); }
void RV3ScriptArgumentWriter::Required(bool& field) { Append(ArgumentText(field)); }
void RV3ScriptArgumentWriter::Required(uint32_t& field) { Append(ArgumentText(field)); }
void RV3ScriptArgumentWriter::Required(float& field) { Append(ArgumentText(field)); }
void RV3ScriptArgumentWriter::Required(MsgBox& field) { Append(ArgumentText(field)); }

void RV3ScriptArgumentWriter::Optional(std::wstring& field, const std::wstring& defaultValue) {
    if (field == defaultValue) {
        m_heldDefaults.push_back(field);
        return;
    }
    Append(field);
}

void RV3ScriptArgumentWriter::Optional(std::string& field, const std::string& defaultValue) {
    if (field == defaultValue) {
        m_heldDefaults.push_back(ArgumentText(field));
        return;
    }
    Append(ArgumentText(field));
}

void RV3ScriptArgumentWriter::Optional(bool& field, bool defaultValue) {
    if (field == defaultValue) {
        m_heldDefaults.push_back(ArgumentText(field));
        return;
    }
    Append(ArgumentText(field));
}

void RV3ScriptArgumentWriter::Switch(const wchar_t* name, bool& field) {
    if (!field) return;
    m_line += L' ';
    m_line += name;
}

void RV3ScriptArgumentWriter::Append(const std::wstring& text) {
    for (const std::wstring& held : m_heldDefaults) AppendOne(held);
    m_heldDefaults.clear();
    AppendOne(text);
}

void RV3ScriptArgumentWriter::AppendOne(const std::wstring& text) {
    m_line += L' ';
    m_line += QuoteParam(text);
}
