/*
 * Holds the mounted file systems by ID and passes requests on to them. A reference with a non-zero
 * ID concerns that one system; with ID 0 the systems are tried in the container's order. Paths
 * named by data files take a stricter route: IsConfinedPath judges the spelling and LiesInside
 * where the path leads, before OpenNamedFile opens it for ReadNamedFile. The known-folder calls
 * bypass the mounted systems and use the platform's file system directly.
 */
#include "rv3/files/RV3FileManager.h"

#include <algorithm>
#include <list>
#include <system_error>
#include <utility>

#include <boost/core/demangle.hpp>

#include "platform/DebugOutput.h"
#include "platform/fs/FileSystem.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/files/RV3AppStrings.h"
#include "rv3/files/RV3File.h"
#include "rv3/files/RV3IStream.h"

namespace {

// The messages format IDs with %d, which needs an int; IDs from 0x80000000 up therefore show as
// negative.
int AsNumber(uint32_t id) { return static_cast<int>(id); }

// Both separators count: "maps\one.dat" gives "one.dat", a path without one comes back whole, and
// a path ending in one gives an empty name.
std::wstring BareFileName(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// The folder the system refused and its reason, in the form "<reason> [<folder>]"
// the standard library gives its folder errors, after words that say what failed.
[[noreturn]] void RaiseFolderNotMade(const std::string& folder, std::error_code reason) {
    // A zero error code converts to false, and its own message would speak of success, so other
    // words take its place.
    RV3_THROW(RV3Exception,
              "Could not create the folder: " + (reason ? reason.message() : std::string("unknown reason")) + " [" +
                  folder + "]",
              "Win32\\RV3Win32FileManager");
}

}  // namespace

// The strings are read only when a known folder is asked for, so they must still exist at that
// time.
RV3FileManager::RV3FileManager(const RV3AppStrings* appStrings) : m_appStrings(appStrings) {}

RV3FileManager::~RV3FileManager() {
    // Every system is closed before the first one is destroyed.
    for (auto& [id, system] : m_systems) system->Close();
    m_systems.clear();
}

uint32_t RV3FileManager::Mount(std::unique_ptr<RV3FileSystem> system, uint32_t id) {
    if (!system) RV3_THROW(RV3Exception, std::wstring(L"Cannot mount NULL file system."), "RV3FileManager");
    if (id == 0) id = m_nextId;
    // An ID chosen here can be taken as well and is refused like a given one. The check precedes
    // every change, so a refusal leaves the manager as it was.
    if (m_systems.contains(id))
        RV3_THROW(RV3Exception, FormatWString(L"Cannot add file system. ID already exists (%d).", AsNumber(id)),
                  "RV3FileManager");
    RV3FileSystem* mounted = system.get();
    m_systems.emplace(id, std::move(system));
    mounted->SetId(id);
    // Numbering continues from the last ID used, not the highest: after mounting as 10 the next is
    // 11, and after then mounting as 3 it is 4.
    m_nextId = id + 1;
    return id;
}

// Close the system's open files first, because RV3File::Close calls back through a bare pointer to
// the system that opened them. Close is not called on the system here.
void RV3FileManager::Unmount(uint32_t id) {
    if (id == 0)
        RV3_THROW(RV3Exception, std::wstring(L"ID cannot be zero when removing file system from manager."),
                  "RV3FileManager");
    if (m_systems.erase(id) == 0)
        RV3_THROW(RV3Exception, FormatWString(L"Cannot unmount file system. ID not found (%d)", AsNumber(id)),
                  "RV3FileManager");
}

// The name in a type_info may be mangled, depending on the compiler, so it is made readable for
// the message.
void RV3FileManager::ThrowNoFileSystem(const std::type_info& type) {
    RV3_THROW(RV3Exception, "Could not find file system '" + boost::core::demangle(type.name()) + "'.",
              "RV3FileManager");
}

// The returned reference is good only while that system stays mounted.
RV3FileSystem& RV3FileManager::NamedSystem(const RV3FileReference& reference) {
    const auto found = m_systems.find(reference.fileSystemId);
    if (found == m_systems.end())
        RV3_THROW(RV3Exception,
                  FormatWString(L"Cannot open file %s. System ID (%d) not found.", reference.path.c_str(),
                                AsNumber(reference.fileSystemId)),
                  "RV3FileManager");
    return *found->second;
}

int RV3FileManager::Initialize() { return 1; }

std::unique_ptr<RV3File> RV3FileManager::Open(const RV3FileReference& reference, int mode) {
    // A named system has the last word: null from it starts no search elsewhere, and an unknown ID
    // raises an exception.
    if (reference.fileSystemId != 0) return NamedSystem(reference).Open(reference, mode);
    // The first system to return a file wins, so it hides files of the same path in later ones.
    for (auto& [id, system] : m_systems)
        if (auto file = system->Open(reference, mode)) return file;
    return nullptr;
}

// An empty answer means that no system asked gave a reason, not that the file can be opened.
std::string RV3FileManager::Refusal(const RV3FileReference& reference) {
    for (auto& [id, system] : m_systems) {
        if (reference.fileSystemId != 0 && reference.fileSystemId != id) continue;
        std::string refusal = system->Refusal(reference.path);
        if (!refusal.empty()) return refusal;
    }
    return std::string();
}

std::unique_ptr<RV3File> RV3FileManager::OpenOrSayRefused(const RV3FileReference& reference, int mode) {
    std::unique_ptr<RV3File> file = Open(reference, mode);
    if (!file) {
        // The reason is sought only after a failed open and goes to the debug output alone; the
        // caller still just gets null.
        const std::string refusal = Refusal(reference);
        if (!refusal.empty()) plat::DebugOutput("Unable to open " + ToUTF8(reference.path) + ": the file " + refusal + "\n");
    }
    return file;
}

RV3IStream& RV3FileManager::OpenStream(RV3IStream& stream, const RV3FileReference& reference) {
    if (reference.fileSystemId != 0) {
        NamedSystem(reference).OpenStream(stream, reference);
        return stream;
    }
    const std::string path = ToUTF8(reference.path);
    for (auto& [id, system] : m_systems) {
        // The first system that has the path gets the request, and later ones are not tried
        // whatever comes of it.
        if (system->Exists(path)) {
            system->OpenStream(stream, reference);
            return stream;
        }
    }
    RV3_THROW(RV3Exception, FormatWString(L"Cannot open file %s. Not found in any system.", reference.path.c_str()),
              "RV3FileManager");
}

int RV3FileManager::ListFolders(const std::string& path, std::vector<std::string>& names) {
    // All systems add to the same list. It is not emptied first, nor are duplicates removed here,
    // and the return value is 0 whatever was found.
    for (auto& [id, system] : m_systems) system->ListFolders(path, names);
    return 0;
}

int RV3FileManager::CreateFolder(const std::wstring& path) {
    // Stops at the first system that answers 1, so the folder is made in one system and not in
    // all.
    for (auto& [id, system] : m_systems)
        if (system->CreateFolder(path) == 1) return 1;
    return 0;
}

int RV3FileManager::CreateFolder(const std::string& path) {
    for (auto& [id, system] : m_systems)
        if (system->CreateFolder(path) == 1) return 1;
    return 0;
}

bool RV3FileManager::FindFile(RV3FileReference& reference, bool searchByName) {
    if (reference.path.empty()) return false;
    const std::wstring name = BareFileName(reference.path);
    for (auto& [id, system] : m_systems) {
        if (reference.fileSystemId != 0 && reference.fileSystemId != id) continue;
        // A hit here leaves the reference unchanged, even when only the bare name matched; the
        // search below is what rewrites it.
        if (system->Exists(reference.path) || system->Exists(name)) return true;
        if (!searchByName) continue;
        std::list<RV3FileReference> found;
        RV3FileSystem::FileNameInserter<std::list<RV3FileReference>> inserter(found);
        system->List(name, std::wstring(), true, inserter);
        if (!found.empty()) {
            // With several matches the first listed is taken, and it replaces the whole reference,
            // not just the path.
            reference = found.front();
            return true;
        }
    }
    return false;
}

bool RV3FileManager::IsConfinedPath(const std::wstring& path) {
    if (path.empty() || path[0] == L'/' || path[0] == L'\\' || path[0] == L'~') return false;
    // A drive letter or any other "name:" prefix names something outside the folders; a
    // control character (a zero above all) would cut the path short at the system's door.
    for (wchar_t c : path)
        if (c == L':' || c < 0x20) return false;
    // Parts are compared whole, so "a/../b" fails at its second part while "a..b/c" passes. After
    // the last part start becomes size + 1, which ends the loop.
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find_first_of(L"/\\", start);
        if (end == std::wstring::npos) end = path.size();
        if (path.compare(start, end - start, L"..") == 0) return false;
        start = end + 1;
    }
    return true;
}

std::unique_ptr<RV3File> RV3FileManager::OpenNamedFile(const std::wstring& path) {
    if (!IsConfinedPath(path))
        RV3_THROW(RV3Exception,
                  L"The file '" + path +
                      L"' cannot be read: a data file may name only a relative path inside the game's folders, "
                      L"without \"..\".",
                  "RV3FileManager");
    // The spelling stays inside; where a link leads is judged too, before the file is opened.
    for (auto& [id, system] : m_systems) {
        if (!system->Exists(path)) continue;
        // This ends the search instead of moving on: a path that leads outside in one system is
        // reported as not found, even if a later system has it too.
        if (!system->LiesInside(path)) break;
        // A system that has the path but returns null is passed over, and the search goes on.
        if (std::unique_ptr<RV3File> file = system->Open(RV3FileReference(path), RV3_FILE_READ | RV3_FILE_BINARY))
            return file;
    }
    RV3_THROW(RV3Exception, L"The file '" + path + L"' is not a file in the game's folders.", "RV3FileManager");
}

std::string RV3FileManager::ReadNamedFile(const std::wstring& path, uint64_t maxBytes) {
    std::unique_ptr<RV3File> file = OpenNamedFile(path);
    std::string bytes;
    char chunk[1 << 16];
    // The size a system reports is not trusted: a file may grow while it is read,
    // so at its reported end a disk file is still asked for a whole chunk. A file
    // held in memory (an archive entry) refuses a read longer than what remains
    // and answers 3, which is no count of bytes, so it is never asked for more.
    for (;;) {
        const int remaining = file->GetSize() - file->Tell();
        if (remaining <= 0 && file->IsEOF()) break;
        // With 100000 bytes left, the first read asks for 65536 and the second for 34464.
        const uint32_t wanted =
            remaining > 0 ? std::min<uint32_t>(sizeof chunk, static_cast<uint32_t>(remaining)) : sizeof chunk;
        const uint32_t got = file->ReadRaw(wanted, chunk);
        // A count above the request is dropped too, since appending it would run past what was
        // asked for and possibly past the chunk.
        if (got == 0 || got > wanted) break;
        // Tested before appending, so the text never grows beyond the limit; a file of exactly
        // maxBytes passes.
        if (bytes.size() + got > maxBytes) {
            // The destructor of RV3File does not call Close, so the file is handed back before the
            // exception leaves.
            file->Close();
            RV3_THROW(RV3Exception,
                      L"The file '" + path + L"' holds more than the " + std::to_wstring(maxBytes) +
                          L" bytes a file named by a data file may hold.",
                      "RV3FileManager");
        }
        bytes.append(chunk, got);
    }
    file->Close();
    return bytes;
}

// Asks only whether an entry is there, not where it leads, so it can answer true where
// NamedFileExists answers false.
bool RV3FileManager::HasNamedEntry(const std::wstring& path) {
    if (!IsConfinedPath(path)) return false;
    for (auto& [id, system] : m_systems)
        if (system->Exists(path)) return true;
    return false;
}

bool RV3FileManager::NamedFileExists(const std::wstring& path) {
    if (!IsConfinedPath(path)) return false;
    // The first system that has the path decides alone, so one that leads outside is not made up
    // for by a later system.
    for (auto& [id, system] : m_systems)
        if (system->Exists(path)) return system->LiesInside(path);
    return false;
}

std::wstring RV3FileManager::GetUserDataFolder() {
    return MakeKnownFolder(plat::fs::KnownFolder::User, &m_appStrings->company,
                           &m_appStrings->product);
}

std::wstring RV3FileManager::GetCommonDataFolder() {
    return MakeKnownFolder(plat::fs::KnownFolder::Common, &m_appStrings->company,
                           &m_appStrings->product);
}

// The product name alone is used here, without the company level of the other two folders.
std::wstring RV3FileManager::GetSavedGamesFolder() {
    return MakeKnownFolder(plat::fs::KnownFolder::SavedGames, &m_appStrings->product, nullptr);
}

std::wstring RV3FileManager::MakeKnownFolder(plat::fs::KnownFolder which, const std::wstring* first,
                                             const std::wstring* second) {
    plat::fs::FileSystem& fs = plat::fs::Current();
    plat::fs::FolderError error;
    std::optional<std::string> base = fs.FindKnownFolder(which, &error);
    // Where there is no saved-games folder, saved games go to the documents
    // folder; the saved-games folder's reason is the one told.
    if (!base && which == plat::fs::KnownFolder::SavedGames)
        base = fs.FindKnownFolder(plat::fs::KnownFolder::Documents);
    // A folder that is known but cannot be made (the base folder itself, or
    // one below it) is a failure to create, not to find, and an engine error
    // like the others: whoever asked can tell the player and go on.
    if (!base && !error.folder.empty()) RaiseFolderNotMade(error.folder, error.reason);
    // Reached when the lookup named no folder it had failed to make, so the failure is told as one
    // of finding.
    if (!base)
        RV3_THROW(RV3Exception, "Could not find requested directory: " + error.Describe(),
                  "Win32\\RV3Win32FileManager");

    std::string path = *base;
    // Base "data" with parts "A" and "B" gives "data/A/B"; an empty part is skipped so that no
    // doubled slash appears.
    for (const std::wstring* part : {first, second})
        if (part != nullptr && !part->empty()) path += "/" + ToUTF8(*part);
    if (!fs.MakeFolder(path, &error)) RaiseFolderNotMade(error.folder, error.reason);
    // The path is looked up once more after creation, so that it is returned only if a folder is
    // really found there.
    const auto info = fs.Stat(path);
    if (!info || !info->isFolder) RaiseFolderNotMade(path, std::make_error_code(std::errc::not_a_directory));
    return ToWide(path);
}
