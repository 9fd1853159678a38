/*
 * Links names, paths and page markup for saved games. A listed path is cut to its stem, the stem
 * travels in a link's "filename" attribute, and SavedGamePath turns it back into a path when the
 * header is read. The header's texts then become the details markup.
 */
#include "game/scenes/KVSavedGameList.h"

#include <istream>
#include <memory>

#include "game/session/KVGameScenario.h"
#include "platform/fs/FileSystem.h"
#include "rv3/app/RV3SavedGame.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLTree.h"

// "saves/Alpha.KestrionSaveGame" gives "Alpha". Only the last dot counts, and a name whose only
// dot comes first is kept whole.
std::wstring SavedGameStem(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"/\\");
    std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind(L'.');
    if (dot != std::wstring::npos && dot > 0) name.resize(dot);
    return name;
}

std::wstring SweptSavedGamesFolder(RV3FileManager& files) {
    const std::wstring folder = files.GetSavedGamesFolder();
    plat::fs::RemoveStaleTemporaries(plat::fs::Current(), ToUTF8(folder));
    return folder;
}

std::wstring SavedGamePath(RV3FileManager& files, const std::wstring& name) {
    return files.GetSavedGamesFolder() + L"/" + name + kSavedGameExtension;
}

void BuildSavedGameList(RV3XMLTree& root, RV3FileManager& files) {
    SavedGamesByTime saved;
    FindSavedGames(files, saved);
    bool first = true;
    // The set runs oldest first, so walking it backwards puts the newest on top. Three saves give
    // three links and two breaks.
    for (auto entry = saved.rbegin(); entry != saved.rend(); ++entry) {
        const std::wstring stem = SavedGameStem(entry->path);
        if (!first) root.AddChild(new RV3XMLTree(L"br"));
        first = false;
        auto* link = new RV3XMLTree(L"a", new RV3XMLCData(stem));
        link->SetAttribute(L"filename", new RV3XMLCData(stem));
        root.AddChild(link);
    }
}

bool ReadSavedGameHeader(RV3FileManager& files, const std::wstring& name, RV3SavedGame& header) {
    plat::fs::FileSystem& disk = plat::fs::Current();
    const std::string path = ToUTF8(SavedGamePath(files, name));
    const std::optional<plat::fs::FileInfo> info = disk.Stat(path);
    // A folder of that name counts as no saved game.
    if (!info || info->isFolder) return false;
    std::unique_ptr<std::streambuf> bytes = disk.OpenRead(path);
    if (!bytes) return false;
    // The stream only borrows the buffer, so bytes must be declared before it and outlive it.
    std::istream in(bytes.get());
    return header.ReadHeader(in);
}

RV3XMLTree BuildSavedGameDetails(const RV3SavedGame& header) {
    RV3XMLTree details;
    auto* name = new RV3XMLTree(L"p", new RV3XMLCData(header.saveName));
    name->SetAttribute(L"id", new RV3XMLCData(L"name"));
    details.AddChild(name);

    std::wstring level = header.levelName;
    ReplaceAll(level, L"\n", L"<br/>");
    auto* paragraph = new RV3XMLTree(L"p");
    paragraph->SetAttribute(L"id", new RV3XMLCData(L"level"));
    RV3XMLTree parsed;
    try {
        // The wrapper gives the text a single root: "A\nB" is parsed as "<level>A<br/>B</level>".
        parsed.LoadTextFromMemory(ToUTF8(L"<level>" + level + L"</level>"));
    } catch (const RV3Exception&) {
        // A level name that is no markup shows as it was written.
        parsed = RV3XMLTree(L"level", new RV3XMLCData(header.levelName));
    }
    // Must run before the nodes move, while they all still hang under parsed.
    KVRemoveUntrustedLinks(parsed);
    for (auto child = parsed.GetChildren().begin(); child != parsed.GetChildren().end();) {
        RV3XMLElement* node = *child;
        // EraseChild returns the next position, which keeps the loop valid while the list shrinks;
        // each node leaves its old parent before it joins the paragraph.
        child = parsed.EraseChild(child);
        paragraph->AddChild(node);
    }
    details.AddChild(paragraph);
    return details;
}
