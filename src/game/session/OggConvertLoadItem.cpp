/*
 * Brings the wave copies in line with the shipped list. Init reads both lists into maps keyed by
 * the listed path, puts the differences in m_pending, rewrites the cache's list with what remains
 * current and holds it open for appending. Each Step then takes one entry off m_pending and
 * appends its outcome to that list, so Init has to run first. The notices are worked out from the
 * same counts, and RunSoundDecompression drives the whole sequence without a loading scene.
 */
#include "game/session/OggConvertLoadItem.h"

#include <istream>
#include <streambuf>
#include <utility>

#include "game/session/KVGameText.h"
#include "platform/DebugOutput.h"
#include "platform/fs/FileSystem.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/sound/RV3OggToWav.h"
#include "rv3/sound/RV3SoundCacheIndex.h"

namespace {

// The game text of the notice's title.
constexpr uint32_t kTextConverting = 5397;

// The folder of the copies below the shared data folder: the name the
// sound engine looks in.
const std::wstring kCacheFolderName = L"cache";

// The listed path with '/' between folders.
std::wstring Portable(std::wstring path) {
    for (wchar_t& c : path)
        if (c == L'\\') c = L'/';
    return path;
}

// An empty folder yields a relative path with no leading slash, which would otherwise point at the
// root. Only the listed path has its separators changed; the folder is used as given.
std::wstring Join(const std::wstring& folder, const std::wstring& path) {
    if (folder.empty()) return Portable(path);
    return folder + L"/" + Portable(path);
}

// The path with its extension (if any) replaced by ".wav".
std::wstring WavePathOf(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L'/');
    const std::size_t dot = path.find_last_of(L'.');
    // A dot before the last slash belongs to a folder, not to an extension: in "v1.2/door" the dot
    // is at 2 and the slash at 4, so the result is "v1.2/door.wav".
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) return path + L".wav";
    return path.substr(0, dot) + L".wav";
}

// Reads a list's lines; false when the file is not there.
template <class Line>
bool ForEachLine(const std::wstring& path, Line line) {
    std::unique_ptr<std::streambuf> buffer = plat::fs::Current().OpenRead(ToUTF8(path));
    if (!buffer) return false;
    std::istream in(buffer.get());
    std::string text;
    while (std::getline(in, text)) line(text);
    return true;
}

// Whether a listed path may name a copy: relative and without "..".
bool KeepsInsideCache(const std::wstring& path, const char* list) {
    if (RV3FileManager::IsConfinedPath(path)) return true;
    plat::DebugOutput("Sound cache: the " + std::string(list) + " names '" + ToUTF8(path) +
                      "', which is not a path inside the cache; skipped.\n");
    return false;
}

}  // namespace

OggConvertLoadItem::OggConvertLoadItem(RV3App* app, std::string pattern) : LoadItem(app), m_pattern(std::move(pattern)) {}

OggConvertLoadItem::OggConvertLoadItem(RV3App* app, std::string pattern, std::wstring sharedFolder,
                                       std::wstring programFolder)
    : LoadItem(app),
      m_pattern(std::move(pattern)),
      m_sharedFolder(std::move(sharedFolder)),
      m_programFolder(std::move(programFolder)) {}

OggConvertLoadItem::~OggConvertLoadItem() = default;

// Nothing is written until both lists have been read, so an exception for a corrupt line leaves
// the cache's list as it was. A missing cache list makes every accepted shipped path pending; a
// missing shipped list makes none pending.
bool OggConvertLoadItem::Init() {
    std::wstring shared = m_sharedFolder;
    if (shared.empty() && m_app && m_app->GetFileManager()) shared = m_app->GetFileManager()->GetCommonDataFolder();
    m_cacheFolder = Join(shared, kCacheFolderName);
    const std::wstring cacheIndex = Join(shared, m_indexFileName);

    std::map<std::wstring, int64_t> known;
    ForEachLine(cacheIndex, [&](const std::string& line) {
        int64_t stamp = 0;
        std::string path;
        if (!ParseSoundCacheLine(line, stamp, path)) return;
        const std::wstring wide = ToWide(path);
        if (KeepsInsideCache(wide, "cache's list")) known[wide] = stamp;
    });
    ForEachLine(Join(m_programFolder, m_indexFileName), [&](const std::string& line) {
        int64_t stamp = 0;
        std::string path;
        if (!ParseSoundCacheLine(line, stamp, path))
            RV3_THROW(RV3Exception, std::string("Sound cache index corrupt."), "KVLoadingScene");
        const std::wstring wide = ToWide(path);
        if (!KeepsInsideCache(wide, "shipped list")) return;
        // With a cached stamp of 5 and a shipped stamp of 7, the path becomes pending at 7 and
        // leaves the known entries, so the rewritten list no longer vouches for the old copy.
        // Equal stamps leave the entry to be kept.
        const auto found = known.find(wide);
        if (found == known.end()) {
            m_pending[wide] = stamp;
        } else if (found->second != stamp) {
            m_pending[wide] = stamp;
            known.erase(found);
        }
    });

    // The kept entries replace the list whole; the conversions' lines follow.
    std::string kept;
    for (const auto& [path, stamp] : known) kept += FormatSoundCacheLine(stamp, ToUTF8(path));
    plat::fs::FileSystem& files = plat::fs::Current();
    if (!shared.empty()) files.MakeFolder(ToUTF8(shared));
    std::string reason;
    if (plat::fs::WriteFileReplacing(files, ToUTF8(cacheIndex), kept, &reason))
        m_index.reset(files.Open(ToUTF8(cacheIndex), "ab"));
    else
        plat::DebugOutput("Sound cache: the list " + ToUTF8(cacheIndex) + " cannot be written (" + reason +
                          "); the copies are made without it.\n");
    m_total = static_cast<uint32_t>(m_pending.size());
    return true;
}

int OggConvertLoadItem::Step(float* progress) {
    if (m_pending.empty()) return 1;
    const auto first = m_pending.begin();
    const std::wstring path = first->first;
    const int64_t stamp = first->second;
    // For the cache folder "data/cache", the listed path "sfx\door.ogg" gives
    // "data/cache/sfx/door.wav", and "data/cache/sfx" is made before the conversion writes there.
    const std::wstring wave = WavePathOf(Join(m_cacheFolder, path));
    const std::size_t slash = wave.find_last_of(L'/');
    if (slash != std::wstring::npos) plat::fs::Current().MakeFolder(ToUTF8(wave.substr(0, slash)));

    // Stays false both when the converter answers false and when it raises RV3Exception, so either
    // failure is recorded below and the entry still leaves the pending map.
    bool converted = false;
    try {
        converted = ConvertOggToWav(Join(m_programFolder, path), wave, m_app);
        if (!converted) plat::DebugOutput("Sound cache: '" + ToUTF8(path) + "' cannot be opened.\n");
    } catch (const RV3Exception& error) {
        // An older copy would be taken for this version; the next start tries again.
        plat::fs::Current().RemoveFile(ToUTF8(wave));
        plat::DebugOutput("Sound cache: '" + ToUTF8(path) + "' could not be copied: " + error.what() + "\n");
    }
    if (converted) {
        AppendIndexLine(stamp, path);
        ++m_converted;
    } else {
        // At the next Init a 0 differs from a shipped stamp such as 7, which makes the file
        // pending again.
        AppendIndexLine(0, path);
    }
    m_pending.erase(first);
    if (progress && m_total > 0)
        *progress = static_cast<float>(m_total - m_pending.size()) / static_cast<float>(m_total);
    return 1;
}

// Takes the path as listed, not the wave file's path, because Init matches the two lists by that
// exact spelling.
void OggConvertLoadItem::AppendIndexLine(int64_t stamp, const std::wstring& path) {
    if (!m_index) return;
    const std::string line = FormatSoundCacheLine(stamp, ToUTF8(path));
    std::fwrite(line.data(), 1, line.size(), m_index.get());
    // A run that ends part way keeps the lines of the files it handled.
    std::fflush(m_index.get());
}

std::wstring OggConvertLoadItem::GetNoticeTitle() {
    if (m_converted == 0) return std::wstring();
    return KVGameText(kTextConverting);
}

std::wstring OggConvertLoadItem::GetNoticeText() {
    if (m_converted == 0 || m_total == 0) return std::wstring();
    // Failed files count as handled too: of 8 files, one converted and one failed leave 6 pending,
    // so 2 * 100 / 8 shows 25%.
    const uint32_t handled = m_total - static_cast<uint32_t>(m_pending.size());
    return std::to_wstring(handled * 100 / m_total) + L"%";
}

int RunSoundDecompression(OggConvertLoadItem& step, const std::wstring& count) {
    step.Init();
    float progress = 0.0f;
    if (count == L"all") {
        while (!step.IsDone()) step.Step(&progress);
    } else {
        uint64_t limit = 0;
        // "25" goes from 2 to 25, while "12x" falls back to 0 and converts nothing. Capping after
        // each digit keeps the next multiplication by ten within 64 bits however long the text is.
        for (wchar_t c : count) {
            if (c < L'0' || c > L'9') {
                limit = 0;
                break;
            }
            limit = std::min<uint64_t>(limit * 10 + static_cast<uint64_t>(c - L'0'), UINT32_MAX);
        }
        while (step.GetConvertedCount() < limit && !step.IsDone()) step.Step(&progress);
    }
    return static_cast<int>(step.GetPendingCount());
}
