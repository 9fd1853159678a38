#include "rv3/core/RV3XMLErrorPosition.h"

#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"

namespace {

// At most this many characters of text after the error are quoted.
constexpr std::size_t kNearLength = 32;

}  // namespace

void RaisePositionedXMLError(const RV3XMLParsingException& error, const std::wstring& text, const char* sourceFile,
                             int32_t line, bool endIsPosition) {
    const int32_t position = error.Position();
    if (position < 0 || text.size() + (endIsPosition ? 1 : 0) <= static_cast<std::size_t>(position)) throw error;

    // Only a line feed starts a new line; a carriage return counts as a column.
    uint32_t textLine = 1;
    uint32_t column = 1;
    for (int32_t i = 0; i < position; ++i) {
        if (text[static_cast<std::size_t>(i)] == L'\n') {
            ++textLine;
            column = 1;
        } else {
            ++column;
        }
    }

    std::wstring message = LanguageEntryText(GetLanguage(kLanguageRV3X).GetString(4));
    ReplaceAll(message, L"%LINE%", std::to_wstring(textLine));
    ReplaceAll(message, L"%COLUMN%", std::to_wstring(column));
    ReplaceAll(message, L"%NEAR%", text.substr(static_cast<std::size_t>(position), kNearLength));
    ReplaceAll(message, L"%ERROR%", error.WideMessage());
    throw RV3XMLException(message, sourceFile, line);
}
