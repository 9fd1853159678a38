#include "rv3/input/RV3ShortcutKey.h"

#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"

void RV3ShortcutKey::ParseKeyCodes(const std::wstring& text) {
    if (text.find_first_not_of(L" \t") == std::wstring::npos)
        RV3_THROW(RV3Exception, std::string("No keycode specified!"), "RV3ShortcutKey.cpp");
    m_value = 0;
}

// The number as a word: any word reads back, and a key stored empty could
// not be read again.
std::wstring RV3ShortcutKey::KeyCodesText() const { return std::to_wstring(m_value); }
