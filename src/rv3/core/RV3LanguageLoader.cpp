#include "rv3/core/RV3LanguageLoader.h"

#include <optional>
#include <string>

#include "platform/fs/FileSystem.h"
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

// The program's own language files are read only where they really lie inside its folder: a
// link that leads out is no file of the game's. A file that is not there is left to its reader,
// which says so.
void RefuseLinkOut(const std::string& folder, const std::string& path) {
    plat::fs::FileSystem& disk = plat::fs::Current();
    const std::optional<std::string> real = disk.RealPath(disk.Resolve(path));
    const std::optional<std::string> root = disk.RealPath(folder.empty() ? std::string(".") : folder);
    if (!real || !root) return;
    const std::string inside = root->back() == '/' ? *root : *root + "/";
    if (real->compare(0, inside.size(), inside) != 0)
        RV3_THROW(RV3Exception, path + " leads outside the game's folders.", "KVApp");
}

}  // namespace

std::span<const RV3LanguageModule* const> RV3StartupLanguageModules() {
    static const RV3LanguageModule* const modules[] = {
        &RV3CoreLanguageModule(), &RV3EngineLanguageModule(), &RV3XMLLanguageModule()};
    return modules;
}

std::string ReadLanguageName(const std::string& workingFolder) {
    std::string bytes;
    RefuseLinkOut(workingFolder, InFolder(workingFolder, "lang.txt"));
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
        RefuseLinkOut(workingFolder, InFolder(workingFolder, module->file));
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
