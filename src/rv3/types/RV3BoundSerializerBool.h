#pragma once
// The leaf of bool. Its text is "true" or "false"; reading accepts "1",
// "true", "on", "0", "false" and "off" in any ASCII case, without trimming.
// As a named parameter it is a switch: the name alone stands for true, and
// its absence means the default (false when there is none), never an error.
// In XML it is a typed boolean node, like the other built-in values.

#include <string>

#include "rv3/types/RV3BuiltInSerializer.h"

template <>
class RV3BoundSerializer<bool> : public RV3BuiltInSerializer<bool> {
public:
    using RV3BuiltInSerializer<bool>::RV3BuiltInSerializer;

    void ToString(std::wstring& out) override;
    void FromString(const RV3StringRef& text) override;
    // Appends a space and the name when the value is true and not the default.
    void WriteNamedParam(const std::wstring& name, std::wstring& line) override;
    // True when the name was found or a default was taken; never raises.
    bool ReadNamedParam(const std::wstring& name, RV3ParamList& params) override;
};
