#pragma once
// Helpers shared by the XML tests: the XML string table loaded once from the
// fixture language files, reading fixtures, and writing trees to text.

#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "rv3/core/RV3LanguageLoader.h"
#include "rv3/core/RV3LanguageModule.h"
#include "rv3/xml/RV3XMLElement.h"

namespace xmltest {

// Loads the English XML error texts of tests/data/lang once per process.
inline void LoadXMLStrings() {
    static const bool loaded = [] {
        static const RV3LanguageModule* const modules[] = {&RV3XMLLanguageModule()};
        LoadStringTables(KESTRION_TEST_DATA_DIR "/lang", "English", modules);
        return true;
    }();
    (void)loaded;
}

// The bytes of a fixture under tests/data/xml.
inline std::string ReadFixture(const std::string& name) {
    std::ifstream in(std::string(KESTRION_TEST_DATA_DIR "/xml/") + name, std::ios::binary);
    if (!in) throw std::runtime_error("missing fixture " + name);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string CompactText(const RV3XMLElement& element) {
    std::ostringstream out;
    element.Write(out);
    return out.str();
}

inline std::string IndentedText(const RV3XMLElement& element) {
    std::ostringstream out;
    element.WriteIndented(out, "", false);
    return out.str();
}

}  // namespace xmltest
