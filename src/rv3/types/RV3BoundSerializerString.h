#pragma once
// The leaves of the two string types. A std::string holds UTF-8 and crosses
// to wide text through the engine's conversions; a std::wstring is copied as
// it is. The empty text is a valid value both ways.

#include <string>

#include "rv3/types/RV3BoundSerializerBase.h"

template <>
class RV3BoundSerializer<std::string> : public RV3BoundSerializerBase<std::string> {
public:
    using RV3BoundSerializerBase<std::string>::RV3BoundSerializerBase;

    void ToString(std::wstring& out) override;
    void FromString(const RV3StringRef& text) override;
};

template <>
class RV3BoundSerializer<std::wstring> : public RV3BoundSerializerBase<std::wstring> {
public:
    using RV3BoundSerializerBase<std::wstring>::RV3BoundSerializerBase;

    void ToString(std::wstring& out) override;
    void FromString(const RV3StringRef& text) override;
};

// Compiled once, in RV3BoundSerializerString.cpp (see RV3BoundSerializerBase.h).
extern template class RV3BoundSerializerBase<std::string>;
extern template class RV3BoundSerializerBase<std::wstring>;
