#pragma once
// The load step that keeps wave copies of the game's Ogg sounds, so that
// sounds start without decoding. The game ships a list of its Ogg files with
// a stamp each ("cacheindex.txt" in the program's folder); the cache keeps a
// list of the copies it made and the stamp each was made at
// ("cacheindex.txt" in the shared data folder). Init compares the two, and
// each Step converts one file whose stamp is new or changed into the
// "cache" folder beside that list, where the sound engine finds it
// (RV3WaveFile.h). Both lists hold "stamp<TAB>path" lines
// (RV3SoundCacheIndex.h).
//
// A listed path that is absolute or holds a ".." part would put a copy
// outside the cache, so it is skipped with a debug line in either list. A
// file that cannot be converted (it cannot be opened, is no Ogg file, does
// not decode, cannot be written) is recorded with stamp 0 and the step goes
// on, so one damaged sound or a full disk never stops the start; it is
// tried again at the next start.

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "game/session/LoadItem.h"

class OggConvertLoadItem : public LoadItem {
public:
    // A step for the Ogg files matching the pattern ("*.ogg"; the lists name
    // the files, so it is kept only); the shared data folder is the file
    // manager's common folder, the program's folder the working folder.
    OggConvertLoadItem(RV3App* app, std::string pattern);
    // The same over the given folders (a tool's or a test's).
    OggConvertLoadItem(RV3App* app, std::string pattern, std::wstring sharedFolder, std::wstring programFolder);
    ~OggConvertLoadItem() override;

    // Compares the lists, rewrites the cache's list with the entries that
    // stay current and opens it for the lines of the conversions to come.
    // Raises RV3Exception "Sound cache index corrupt." for a shipped line
    // without a tab and "Bad lexical cast." for a stamp that is no whole
    // number (in either list). Answers true.
    bool Init() override;
    // Converts the first pending file (in path order); 1.
    int Step(float* progress) override;
    bool IsDone() override { return m_pending.empty(); }
    std::wstring GetStatusText() override { return GetNoticeTitle(); }
    std::wstring GetStatusDetail() override { return GetNoticeText(); }
    // Game text "Strings::ConvertingSounds" once a file has been converted, else empty.
    std::wstring GetNoticeTitle() override;
    // The share handled as a whole percentage, "25%"; empty before the first
    // file is converted.
    std::wstring GetNoticeText() override;

    const std::string& GetPattern() const { return m_pattern; }
    const std::wstring& GetIndexFileName() const { return m_indexFileName; }
    // The files still to convert: listed path -> shipped stamp.
    const std::map<std::wstring, int64_t>& GetPending() const { return m_pending; }
    uint32_t GetPendingCount() const { return static_cast<uint32_t>(m_pending.size()); }
    uint32_t GetConvertedCount() const { return m_converted; }
    uint32_t GetTotal() const { return m_total; }
    // The folder of the wave copies.
    const std::wstring& GetCacheFolder() const { return m_cacheFolder; }

private:
    struct FileCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };

    // Appends a line to the cache's list; nothing when it could not be opened.
    void AppendIndexLine(int64_t stamp, const std::wstring& path);

    std::string                                m_pattern;
    std::wstring                               m_sharedFolder;   // empty: the file manager's common folder
    std::wstring                               m_programFolder;  // empty: the working folder
    std::map<std::wstring, int64_t>            m_pending;        // listed path -> its shipped stamp
    std::wstring                               m_cacheFolder;
    std::wstring                               m_indexFileName = L"cacheindex.txt";
    std::unique_ptr<std::FILE, FileCloser>     m_index;
    uint32_t                                   m_total = 0;
    uint32_t                                   m_converted = 0;
};

// What "-decompress" does with the step: Init, then steps until nothing is
// pending ("all") or while fewer files than the count were converted and
// files are pending (a count; anything else counts as 0). Answers the
// pending count, the program's exit code.
int RunSoundDecompression(OggConvertLoadItem& step, const std::wstring& count);
