// rv3cat: prints a file as the engine finds it through its file manager, or
// one entry of a string table.
//
//   rv3cat [--strings FOLDER] [ID=PATH]... [--id ID] FILE
//       mounts each PATH under the four-character ID (a folder as a disk
//       system rooted there, anything else as an archive opened through a
//       disk system rooted at its folder) and prints FILE; without --id every
//       mounted system is searched in ascending id order, as the game does.
//       A FILE that leaves a folder it is looked up in is not found there. An
//       archive the engine refuses is named with the reason.
//   rv3cat [--strings FOLDER] --entry MODULE INDEX
//       prints entry INDEX of MODULE (RV3C, RV3, RV3X or KV) as stored,
//       placeholders included.
//
// The string tables are the ones the build makes, or those of FOLDER (laid
// out as the game's working folder: lang.txt, Resources/Entities/*.str).

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ToolStrings.h"
#include "platform/fs/FileSystem.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/files/RV3AppStrings.h"
#include "rv3/files/RV3ArchiveSystem.h"
#include "rv3/files/RV3File.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/win32/RV3Win32FileSystem.h"

namespace {

int Usage() {
    std::fputs("usage: rv3cat [--strings FOLDER] [ID=PATH]... [--id ID] FILE\n"
               "       rv3cat [--strings FOLDER] --entry MODULE INDEX\n",
               stderr);
    return 2;
}

// The same packing as RV3MakeId, for ids typed on the command line.
bool PackId(const std::string& text, uint32_t& id) {
    if (text.empty() || text.size() > 4) return false;
    id = 0;
    for (unsigned char c : text) id = (id << 8) | c;
    return true;
}

bool ParseIndex(const std::string& text, uint32_t& index) {
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    index = static_cast<uint32_t>(std::stoul(text));
    return true;
}

int PrintString(const std::string& module, const std::string& indexText) {
    uint32_t id = 0;
    uint32_t index = 0;
    if (!PackId(module, id) || !ParseIndex(indexText, index)) return Usage();
    const std::string text = ToUTF8(LanguageEntryText(GetLanguage(id).GetString(index)));
    std::printf("%s\n", text.c_str());
    return 0;
}

struct Mount {
    uint32_t id;
    std::string path;
};

int PrintFile(const std::vector<Mount>& mounts, uint32_t id, const std::string& path) {
    // Each archive is opened through a disk system rooted at its own folder,
    // which no name given on the command line has to climb out of; those
    // systems outlive the manager.
    std::vector<std::unique_ptr<RV3Win32FileSystem>> archiveFolders;
    RV3AppStrings strings;
    RV3FileManager manager(&strings);
    for (const Mount& m : mounts) {
        const auto info = plat::fs::Current().Stat(m.path);
        if (info && info->isFolder) {
            manager.Mount(std::make_unique<RV3Win32FileSystem>(ToWide(m.path)), m.id);
            continue;
        }
        const std::filesystem::path archivePath(m.path);
        const std::string folder = archivePath.has_parent_path() ? archivePath.parent_path().string() : ".";
        archiveFolders.push_back(std::make_unique<RV3Win32FileSystem>(ToWide(folder)));
        auto archive =
            std::make_unique<RV3ArchiveSystem>(archiveFolders.back().get(), L"", archivePath.filename().string());
        if (!archive->IsReady())
            std::fprintf(stderr, "rv3cat: %s is not a readable archive: %s\n", m.path.c_str(),
                         archive->GetRefusal().c_str());
        manager.Mount(std::move(archive), m.id);
    }

    std::unique_ptr<RV3File> file = manager.Open(RV3FileReference(ToWide(path), id), RV3_FILE_READ | RV3_FILE_BINARY);
    if (!file) {
        std::fprintf(stderr, "rv3cat: %s: not found\n", path.c_str());
        return 1;
    }
    const uint8_t* bytes = file->GetBuffer();
    const int size = file->GetSize();
    if (bytes != nullptr && size > 0) std::fwrite(bytes, 1, static_cast<size_t>(size), stdout);
    file->Close();
    return 0;
}

int Run(std::vector<std::string> args) {
    toolsupport::LoadStringTables(args);
    if (!args.empty() && args[0] == "--entry") {
        if (args.size() != 3) return Usage();
        return PrintString(args[1], args[2]);
    }
    std::vector<Mount> mounts;
    uint32_t id = 0;
    std::string path;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const size_t equals = a.find('=');
        if (a == "--id") {
            if (++i == args.size() || !PackId(args[i], id)) return Usage();
        } else if (equals != std::string::npos && path.empty()) {
            Mount m{0, a.substr(equals + 1)};
            if (!PackId(a.substr(0, equals), m.id) || m.path.empty()) return Usage();
            mounts.push_back(m);
        } else if (path.empty()) {
            path = a;
        } else {
            return Usage();
        }
    }
    if (path.empty()) return Usage();
    return PrintFile(mounts, id, path);
}

}  // namespace

int main(int argc, char** argv) {
    return toolsupport::RunReportingErrors("rv3cat", [&] { return Run({argv + 1, argv + argc}); });
}
