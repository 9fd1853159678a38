#include "rv3/core/RV3LanguageLoader.h"

#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3LanguageFileReader.h"

namespace {

// An empty working folder means the process's current folder.
std::string InFolder(const std::string& folder, const std::string& file) {
    if (folder.empty()) return file;
    const char last = folder.back();
    return (last == '/' || last == '\\') ? folder + file : folder + "/" + file;
}

}  // namespace

std::span<const RV3LanguageModule* const> RV3StartupLanguageModules() {
    static const RV3LanguageModule* const modules[] = {
        &RV3CoreLanguageModule(), &RV3EngineLanguageModule(), &RV3XMLLanguageModule()};
    return modules;
}

std::string ReadLanguageName(const std::string& workingFolder) {
    std::string bytes;
    if (RV3LanguageFileReader::ReadWholeFile(InFolder(workingFolder, "lang.txt"), bytes)) {
        std::string name = bytes.substr(0, bytes.find('\n'));
        // Windows read this file in text mode, which drops the carriage return.
        if (!name.empty() && name.back() == '\r') name.pop_back();
        if (!name.empty()) return name;
    }
    RV3_THROW(RV3Exception, std::string("Could not load lang.txt."), "KVApp");
}

void LoadStringTables(const std::string& workingFolder, const std::string& language,
                      std::span<const RV3LanguageModule* const> modules) {
    for (const RV3LanguageModule* module : modules) {
        RV3Language& table = GetLanguage(module->id);
        table.RegisterNames(module->names);
        for (const RV3LanguagePair& pair : module->pairs) table.RegisterPair(pair.owner, pair.field, pair.compound);
        table.LoadFile(InFolder(workingFolder, module->file), language);
    }
}

std::string LoadLanguages(const std::string& workingFolder,
                          std::span<const RV3LanguageModule* const> programModules) {
    const std::string language = ReadLanguageName(workingFolder);
    LoadStringTables(workingFolder, language);
    LoadStringTables(workingFolder, language, programModules);
    return language;
}
