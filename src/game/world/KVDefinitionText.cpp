/*
 * Turns text from definitions into what the game works with: a key into its index in the game's
 * language table, and a config line's string values into single words.
 */
#include "game/world/KVDefinitionText.h"

#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/types/RV3ValueKind.h"

uint32_t KVDefinitionTextIndex(const std::string& key) {
    // Callers see one exception type, with the language error's message kept.
    try {
        return GetLanguage(kLanguageKV).GetIndex(key);
    } catch (const RV3LanguageException& error) {
        RV3_THROW(RV3Exception, std::string(error.what()), "KVDefinitionText");
    }
}

std::vector<std::string> KVDefinitionWords(const RV3ConfigNode& line) {
    std::vector<std::string> words;
    for (int32_t i = 0; i < line.ValueCount(); ++i) {
        std::string value;
        if (line.GetValueAt(i, &value, RV3ValueString, sizeof(std::string)) != 1) continue;
        std::string word;
        // The added space closes the last word; "a,, b" gives "a" and "b", as empty words are
        // dropped.
        for (const char c : value + " ") {
            if (c == ' ' || c == '\t' || c == ',' || c == '\r' || c == '\n') {
                if (!word.empty()) words.push_back(word);
                word.clear();
            } else {
                word += c;
            }
        }
    }
    return words;
}
