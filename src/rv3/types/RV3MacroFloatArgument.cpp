/*
 * Holds a float together with the number of decimals it is shown with, and formats it only when
 * ValueText is called.
 */
#include "rv3/types/RV3MacroFloatArgument.h"

#include <typeinfo>

#include "rv3/core/RV3StringUtils.h"

RV3MacroFloatArgument::RV3MacroFloatArgument(std::wstring name, float value, int32_t decimals)
    : RV3MacroArgumentBase(std::move(name)), m_value(value), m_decimals(decimals) {}

// The typeid test also rejects derived classes, which the cast alone would accept. 1.5 with one
// decimal equals 1.5 with three.
bool RV3MacroFloatArgument::Equals(const RV3MacroArgumentBase& other) const {
    const auto* same = dynamic_cast<const RV3MacroFloatArgument*>(&other);
    return same != nullptr && typeid(other) == typeid(*this) && same->m_value == m_value;
}

// The reference cast throws on another type before either field changes.
void RV3MacroFloatArgument::Assign(const RV3MacroArgumentBase& other) {
    const auto& same = dynamic_cast<const RV3MacroFloatArgument&>(other);
    m_value = same.m_value;
    m_decimals = same.m_decimals;
}

// 2.5 with two decimals gives "2.50".
std::wstring RV3MacroFloatArgument::ValueText() const {
    return FormatWString(L"%.*f", static_cast<int>(m_decimals), static_cast<double>(m_value));
}

std::unique_ptr<RV3MacroArgumentBase> RV3MacroFloatArgument::Clone() const {
    return std::make_unique<RV3MacroFloatArgument>(m_name, m_value, m_decimals);
}

void RV3MacroFloatArgument::Set(float value, int32_t decimals) {
    m_value = value;
    m_decimals = decimals;
}
