#include "rv3/types/RV3SznErrors.h"

#include <string>

#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/core/RV3Utils.h"

namespace {

// The entry's text, or the empty text when the table does not hold it: a
// missing text must not turn the end-of-parameters signal, which readers
// catch by type, into a string-table error that nobody expects.
std::wstring EngineText(uint32_t entry) {
    const RV3LanguageEntry* found = nullptr;
    if (!GetLanguage(kLanguageRV3).TryGetString(entry, found)) return std::wstring();
    return LanguageEntryText(found);
}

}  // namespace

void RV3SznThrowEndOfParams() {
    RV3_THROW(RV3ExceptionUnexpectedEndOfParams, EngineText(kRV3UnexpectedEndOfParams), "RV3Serialize");
}

void RV3SznThrowCouldNotSerialize() {
    RV3_THROW(RV3Exception, std::wstring(L"Could not serialize"), "RV3Serialize");
}

void RV3SznThrowEnumValueUnknown(uint32_t value) {
    std::wstring message = EngineText(kRV3EnumNotFoundNum);
    ReplaceAll(message, L"%NUM%", UIntToWString(value));
    RV3_THROW(RV3Exception, message, "RV3Serialize");
}

void RV3SznThrowEnumNameUnknown(const std::wstring& name) {
    std::wstring message = EngineText(kRV3EnumNotFoundString);
    ReplaceAll(message, L"%NAME%", name);
    RV3_THROW(RV3Exception, message, "RV3Serialize");
}
