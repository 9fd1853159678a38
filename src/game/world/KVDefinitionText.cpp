#include "game/world/KVDefinitionText.h"

#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"

uint32_t KVDefinitionTextIndex(const std::string& key) {
    try {
        return GetLanguage(kLanguageKV).GetIndex(key);
    } catch (const RV3LanguageException& error) {
        RV3_THROW(RV3Exception, std::string(error.what()), "KVDefinitionText");
    }
}
