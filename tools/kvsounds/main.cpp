// The sound design's build tool.
//
//   kvsounds cache DATA OUT
//       writes the sound-group cache of the data folder DATA to OUT: every
//       "soundgroup" element of its interface, object and ambient sound
//       definitions ("resources/sounds/gui sounds.xnt", "object sounds.xnt",
//       "atmos sounds.xnt"; a missing file has none) read as a definition
//       (wildcards expanded under the sound cache folder), the first of each
//       name kept, with the rolloff curves of DATA's
//       "resources/sounds/RolloffCurves.xnt"; OUT is replaced whole. It
//       prints one line per group: its name and its number of sounds.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "ToolStrings.h"
#include "game/app/settings/KVSettings.h"
#include "game/audio/KVSoundDesigner.h"
#include "platform/fs/FileSystem.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/files/RV3File.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/files/RV3FileReference.h"
#include "rv3/sound/RV3SoundManager.h"
#include "rv3/win32/RV3Win32FileSystem.h"

namespace {

constexpr const char* kDefinitionFiles[] = {"resources/sounds/gui sounds.xnt", "resources/sounds/object sounds.xnt",
                                            "resources/sounds/atmos sounds.xnt"};

// Every "soundgroup" element below node that defines sounds, in file order.
void AddGroups(RV3App& app, KVSoundDesigner& designer, RV3ConfigNode& node) {
    for (const auto& child : node.Children()) {
        if (child->GetName() == "soundgroup" && child->CountChildren("sound") > 0) {
            const std::string name = KVSoundGroup::ReadName(*child);
            if (designer.FindSoundGroup(name).Get()) continue;
            auto group = std::make_unique<KVSoundGroup>(app.GetSoundManager(), &designer);
            group->Load(child.get());
            designer.AddSoundGroup(std::move(group));
        }
        AddGroups(app, designer, *child);
    }
}

int Cache(const std::string& data, const std::string& out) {
    RV3App app;
    app.GetStrings().company = L"Kestrion";
    app.GetStrings().product = L"Kestrion";
    auto files = std::make_unique<RV3FileManager>(&app.GetStrings());
    files->Mount(std::make_unique<RV3Win32FileSystem>(ToWide(data)), 1);
    files->Mount(std::make_unique<RV3Win32FileSystem>(L""), 2);
    app.AdoptFileManager(std::move(files));
    app.AdoptSoundManager(std::make_unique<RV3SoundManager>());
    KVSettings settings;
    KVSoundDesigner designer(&app, &settings);
    designer.LoadRolloffCurves();
    for (const char* path : kDefinitionFiles) {
        std::unique_ptr<RV3File> file = app.GetFileManager()->Open(RV3FileReference(path), RV3_FILE_READ | RV3_FILE_BINARY);
        if (!file) continue;
        RV3ConfigNode tree(&app, std::string(), 0);
        const int parsed = tree.ParseStream(file.get(), std::string(), 0, path);
        file->Close();
        if (parsed != 1) {
            std::fprintf(stderr, "kvsounds: %s/%s does not parse\n", data.c_str(), path);
            return 1;
        }
        AddGroups(app, designer, tree);
    }
    std::string text = "<soundgroupcache>\n";
    for (std::size_t g = 0; g < designer.GetSoundGroupCount(); ++g) {
        const KVSoundGroup& group = *designer.GetSoundGroup(g);
        group.WriteCache(text);
        std::printf("%s\t%zu\n", group.GetName().c_str(), group.GetSounds().size());
    }
    text += "</soundgroupcache>";
    const std::filesystem::path parent = std::filesystem::path(out).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent);
    std::string reason;
    if (!plat::fs::WriteFileReplacing(plat::fs::Current(), out, text, &reason)) {
        std::fprintf(stderr, "kvsounds: cannot write %s: %s\n", out.c_str(), reason.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    return toolsupport::RunReportingErrors("kvsounds", [&] {
        const std::string command = argc > 1 ? argv[1] : "";
        if (command == "cache" && argc == 4) return Cache(argv[2], argv[3]);
        std::fputs("usage: kvsounds cache DATA OUT\n", stderr);
        return 2;
    });
}
