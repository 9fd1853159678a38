/*
 * Converts both string types to and from wide text; only the UTF-8 one is re-encoded on the way.
 */
#include "rv3/types/RV3BoundSerializerString.h"

#include "rv3/core/RV3StringUtils.h"

template class RV3BoundSerializerBase<std::string>;
template class RV3BoundSerializerBase<std::wstring>;

void RV3BoundSerializer<std::string>::ToString(std::wstring& out) { out = ToWide(*m_value); }

void RV3BoundSerializer<std::string>::FromString(const RV3StringRef& text) { *m_value = ToUTF8(text.Get()); }

void RV3BoundSerializer<std::wstring>::ToString(std::wstring& out) { out = *m_value; }

// The assignment copies the characters, so the value does not depend on the text's storage
// afterwards.
void RV3BoundSerializer<std::wstring>::FromString(const RV3StringRef& text) { *m_value = text.Get(); }
