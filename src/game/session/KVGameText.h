#pragma once
// The game's texts (string table of module KV) by index or by name.

#include <cstdint>
#include <string>

#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"

inline std::wstring KVGameText(uint32_t index) {
    return LanguageEntryText(GetLanguage(kLanguageKV).GetString(index));
}
inline std::wstring KVGameText(const char* name) {
    return LanguageEntryText(GetLanguage(kLanguageKV).GetStringByName(name));
}
