#pragma once
// The launcher's dialog over the null window, in a game folder and a user
// folder of the test's own: the game folder links the build's strings, fonts
// and detection rules and holds its own "lang.txt"; the user folder is where
// the file manager puts "Settings.xml". Starters, documents and the save
// dialog are recorded; the string tables are the test's own.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "KVLDialogue.h"
#include "ScopedLanguageTables.h"
#include "TestHome.h"
#include "platform/SaveFileDialog.h"
#include "platform/ShellOpen.h"
#include "platform/null/NullWindow.h"
#include "rv3/core/RV3StringUtils.h"

namespace launchertest {

inline std::string ReadWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteWhole(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

class LauncherTest : public ::testing::Test {
public:
    void SetUp() override {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        root = std::filesystem::path(KESTRION_TEST_HOME) / "launcher" / name;
        std::filesystem::remove_all(root);
        gameFolder = root / "game";
        userRoot = root / "user";
        std::filesystem::create_directories(gameFolder);
        std::filesystem::create_directories(userRoot);
        const std::filesystem::path data = KESTRION_BUILD_DATA_DIR;
        // Hard links, not symbolic ones: the program reads its own files only where they really
        // lie inside its folder.
        for (const char* entry : {"Resources", "resources", "autodetect.xml"})
            std::filesystem::copy(data / entry, gameFolder / entry,
                                  std::filesystem::copy_options::recursive | std::filesystem::copy_options::create_hard_links);
        WriteWhole(gameFolder / "lang.txt", "English\n");
        // The detection rules are read from the working folder, which the
        // program makes its own folder.
        savedFolder = std::filesystem::current_path();
        std::filesystem::current_path(gameFolder);
        const char* old = std::getenv("KESTRION_USER_DIR");
        if (old) savedUserDir = old;
        setenv("KESTRION_USER_DIR", userRoot.c_str(), 1);
        plat::SetShellOpenRecording(true);
        plat::ClearRecordedShellOpens();
        plat::ClearSaveFileDialogScript();
    }

    void TearDown() override {
        dialogue.reset();
        std::filesystem::current_path(savedFolder);
        if (savedUserDir) setenv("KESTRION_USER_DIR", savedUserDir->c_str(), 1);
        else unsetenv("KESTRION_USER_DIR");
        plat::ClearRecordedShellOpens();
        plat::ClearSaveFileDialogScript();
    }

    // Makes the dialog and runs its start and one turn of its loop.
    KVLDialogue& Start(KVLApp::FileManagerFactory makeFileManager = {}) {
        KVLDialogueOptions options;
        options.gameFolder = gameFolder.string();
        options.makeFileManager = std::move(makeFileManager);
        dialogue = std::make_unique<KVLDialogue>(options);
        dialogue->StartModal();
        Pump();
        return *dialogue;
    }
    void Pump() { dialogue->RunPending(); }
    plat::NullWindow& Window() { return *static_cast<plat::NullWindow*>(dialogue->PlatformWindow()); }

    // The user's "Settings.xml", where the file manager finds it.
    std::filesystem::path SettingsFile() { return ToUTF8(KVSettings::FilePath(dialogue->App())); }

    void Post(uint32_t message, uintptr_t wParam, intptr_t lParam) {
        time += 20;
        Window().PostMessage({message, wParam, lParam, time});
    }
    void Press(int32_t x, int32_t y) {
        Post(ui::WM_LBUTTONDOWN, plat::MK_LBUTTON, plat::MakeLParam(x, y));
        Post(ui::WM_LBUTTONUP, 0, plat::MakeLParam(x, y));
    }
    void Key(uintptr_t key) {
        Post(ui::WM_KEYDOWN, key, 0);
        Post(plat::WM_KEYUP, key, 0);
    }
    void Command(uint16_t id, uint16_t notification = 0) {
        dialogue->SendMessage(ui::WM_COMMAND, ui::MakeCommand(id, notification), 0);
        Pump();
    }
    // The centre of a control in the dialog's client co-ordinates.
    static void Centre(const ui::Control& control, int32_t& x, int32_t& y) {
        const ui::Rect rect = control.GetWindowRect();
        x = (rect.left + rect.right) / 2;
        y = (rect.top + rect.bottom) / 2;
    }
    template <class T>
    T& Get(uint16_t id) {
        return *dynamic_cast<T*>(dialogue->ControlById(id));
    }

    ScopedLanguageTables                tables;
    std::filesystem::path               root, gameFolder, userRoot, savedFolder;
    std::optional<std::string>          savedUserDir;
    std::unique_ptr<KVLDialogue>        dialogue;
    uint32_t                            time = 1000;
};

}  // namespace launchertest
