/*
 * Writes a key as fixed-width hexadecimal text and reads it through the key's parser.
 */
#include "rv3/script/RV3ShortcutKeySerializer.h"

template class RV3BoundSerializerBase<RV3ShortcutKey>;

void RV3BoundSerializer<RV3ShortcutKey>::ToString(std::wstring& out) {
    static constexpr wchar_t kDigits[] = L"0123456789ABCDEF";
    out.assign(8, L'0');
    uint32_t word = m_value->Value();
    // Filled from the right, lowest four bits first: 0x2F gives "0000002F".
    for (std::size_t i = 8; i-- > 0; word >>= 4) out[i] = kDigits[word & 0xF];
}

void RV3BoundSerializer<RV3ShortcutKey>::FromString(const RV3StringRef& text) {
    m_value->ParseKeyCodes(std::wstring(text.Get()));
}
