#pragma once
// An application started in-process as the program starts it: in the
// program folder the build assembles, on the null backends, with an empty
// user folder of the test's own.

#include <gtest/gtest.h>

#include "TestFolderName.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "ScopedLanguageTables.h"
#include "game/app/KVApp.h"
#include "platform/Desktop.h"
#include "platform/gfx9/Gfx9.h"
#include "platform/gfx9/null/NullBackend.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/files/RV3FileManager.h"

namespace apptest {

class AppFixture : public testing::Test {
protected:
    AppFixture() : m_oldFolder(std::filesystem::current_path()) {
        gfx9::SetBackend(gfx9::Backend::Null);
        gfx9::null::ResetSettings();
        plat::ResetDesktopSettings();
        m_userFolder = std::string(KESTRION_TEST_HOME) + "/" + TestFolderName();
        std::filesystem::remove_all(m_userFolder);
        std::filesystem::create_directories(m_userFolder);
        setenv("KESTRION_USER_DIR", m_userFolder.c_str(), 1);
        std::filesystem::current_path(KESTRION_BUILD_DATA_DIR);
    }
    ~AppFixture() override {
        if (m_app) {
            SetTheApp(nullptr);
            m_app.reset();
        }
        std::filesystem::current_path(m_oldFolder);
        gfx9::null::ResetSettings();
        plat::ResetDesktopSettings();
    }

    // Makes the application and runs its first phase.
    KVApp& StartSystems() {
        m_app = std::make_unique<KVApp>();
        SetTheApp(m_app.get());
        m_app->InitSystems();
        return *m_app;
    }
    // Both phases.
    KVApp& Start() {
        StartSystems();
        m_app->Initialize();
        return *m_app;
    }
    std::string SettingsPath() const {
        return ToUTF8(m_app->GetFileManager()->GetUserDataFolder()) + "/Settings.xml";
    }
    void WriteUserFile(const std::string& name, const std::string& bytes) {
        std::filesystem::create_directories(UserDataFolder());
        std::ofstream(UserDataFolder() + "/" + name, std::ios::binary) << bytes;
    }
    // Where the file manager puts the user's files for this product.
    std::string UserDataFolder() const { return m_userFolder + "/Kestrion/Kestrion"; }

    ScopedLanguageTables    m_tables;
    std::filesystem::path   m_oldFolder;
    std::string             m_userFolder;
    std::unique_ptr<KVApp>  m_app;
};

}  // namespace apptest
