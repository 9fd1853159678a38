/*
 * Builds a message from its entry's text in the language table, filling in the macros.
 */
#include "rv3/xml/RV3XMLMessage.h"

#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"

std::wstring RV3XMLMessage(uint32_t entry, std::initializer_list<RV3XMLMacro> macros) {
    std::wstring text = LanguageEntryText(GetLanguage(kLanguageRV3X).GetString(entry));
    // A later macro also sees the text put in by earlier ones.
    for (const RV3XMLMacro& macro : macros) ReplaceAll(text, macro.first, macro.second);
    return text;
}
