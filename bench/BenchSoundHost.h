#pragma once
// The sound manager's host for the benchmarks: files found from the working
// folder, no window, no debug mode.

#include <memory>

#include "rv3/files/RV3AppStrings.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/sound/RV3SoundHost.h"
#include "rv3/win32/RV3Win32FileSystem.h"

namespace benchsupport {

class BenchSoundHost : public RV3SoundHost {
public:
    BenchSoundHost() : m_files(&m_strings) {
        m_strings.company = L"Kestrion";
        m_strings.product = L"Bench";
        m_files.Mount(std::make_unique<RV3Win32FileSystem>(L""), 0);
    }
    RV3FileManager* GetFileManager() const override { return const_cast<RV3FileManager*>(&m_files); }
    plat::Window* GetSoundWindow() const override { return nullptr; }
    bool GetSoundDebugMode() const override { return false; }

private:
    RV3AppStrings  m_strings;
    RV3FileManager m_files;
};

}  // namespace benchsupport
