#pragma once
// The load step that turns the game's Ogg sounds into cached wave files, so
// that sounds start without decoding: it keeps the files still to convert
// with their times, and an index of the cache in "cacheindex.txt". It shows
// how far it got as its notice.

#include <cstdint>
#include <fstream>
#include <map>
#include <string>

#include "game/session/LoadItem.h"

class OggConvertLoadItem : public LoadItem {
public:
    // A step for the Ogg files matching the pattern ("*.ogg"); nothing is
    // listed before the conversion runs.
    OggConvertLoadItem(RV3App* app, std::string pattern);

    // The conversion of one file per call.
    int Step(float* progress) override;
    bool IsDone() override { return m_remaining == 0; }
    std::wstring GetStatusText() override { return GetNoticeTitle(); }
    std::wstring GetStatusDetail() override { return GetNoticeText(); }
    // Game text 5397 once a file has been converted, else empty.
    std::wstring GetNoticeTitle() override;
    // The share converted as a whole percentage, "37%"; empty before the
    // first file is converted.
    std::wstring GetNoticeText() override;

    const std::string& GetPattern() const { return m_pattern; }
    const std::wstring& GetIndexFileName() const { return m_indexFileName; }

protected:
    std::string                     m_pattern;
    std::map<std::wstring, int64_t> m_toConvert;  // Ogg file name -> its time
    uint32_t                        m_remaining = 0;
    std::wstring                    m_cacheFolder;
    std::wstring                    m_indexFileName = L"cacheindex.txt";
    std::ofstream                   m_index;
    uint32_t                        m_total = 0;
    uint32_t                        m_converted = 0;
};
