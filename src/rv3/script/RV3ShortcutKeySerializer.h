#pragma once
// A key stroke in the serializer family, as the "key" attribute of a saved
// key bind: the key's 32-bit word as eight upper-case hexadecimal digits.
// Reading hands the text to the key's own parser, which turns every text of
// at least one word into the same key, so a written key reads back equal.

#include <string>

#include "rv3/input/RV3ShortcutKey.h"
#include "rv3/types/RV3BoundSerializerBase.h"

template <>
class RV3BoundSerializer<RV3ShortcutKey> : public RV3BoundSerializerBase<RV3ShortcutKey> {
public:
    using RV3BoundSerializerBase<RV3ShortcutKey>::RV3BoundSerializerBase;

    void ToString(std::wstring& out) override;
    void FromString(const RV3StringRef& text) override;
};

extern template class RV3BoundSerializerBase<RV3ShortcutKey>;
