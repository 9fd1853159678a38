#pragma once
// A macro-string argument that shows a float with a fixed number of decimals
// ("%.*f"). Only the value takes part in comparisons, not the decimals.

#include <cstdint>
#include <string>

#include "rv3/types/RV3MacroArgumentBase.h"

class RV3MacroFloatArgument : public RV3MacroArgumentBase {
public:
    RV3MacroFloatArgument(std::wstring name, float value, int32_t decimals);

    bool Equals(const RV3MacroArgumentBase& other) const override;
    void Assign(const RV3MacroArgumentBase& other) override;
    std::wstring ValueText() const override;
    std::unique_ptr<RV3MacroArgumentBase> Clone() const override;

    // Sets the value and the number of decimals.
    void Set(float value, int32_t decimals);
    float Value() const { return m_value; }
    int32_t Decimals() const { return m_decimals; }

private:
    float   m_value;
    int32_t m_decimals;
};
