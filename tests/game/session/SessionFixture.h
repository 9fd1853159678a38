#pragma once
// A game session with a file manager (its folders named after the running
// test, so no two tests meet), the game's string tables, settings the game
// saves with, and a clock fixed at a known second.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "FileDifference.h"
#include "TestSession.h"
#include "ScopedLanguageTables.h"
#include "game/app/settings/KVSettings.h"
#include "game/session/KVGame.h"
#include "platform/SystemInfo.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3LanguageLoader.h"
#include "game/KVLanguageModule.h"
#include "rv3/core/RV3LanguageModule.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/script/RV3LogConsole.h"
#include "rv3/script/RV3ScriptManager.h"

namespace sessiontest {

constexpr int64_t kFixedNow = kvtest::kSessionFixedNow;

class SessionFixture : public testing::Test {
protected:
    SessionFixture() : app(Spec()), game(app.game), settings(app.settings) {
        std::filesystem::remove_all(SavesFolder());
        std::filesystem::create_directories(SavesFolder());
    }

    // The game's string tables first, then a session of folders named after
    // the running test.
    static kvtest::SessionSpec Spec() {
        static const RV3LanguageModule* const modules[] = {&RV3EngineLanguageModule(), &RV3XMLLanguageModule(),
                                                           &KVLanguageModule()};
        LoadStringTables(KESTRION_TOOLS_DIR "/../data", "English", modules);
        const auto* test = testing::UnitTest::GetInstance()->current_test_info();
        std::string product = std::string(test->test_suite_name()) + "." + test->name();
        for (char& c : product)
            if (c == '/') c = '_';
        return {.files = kvtest::SessionFiles::TestFolders,
                .product = product,
                .fixedClock = true,
                .playing = true,
                .settings = true};
    }

    std::string SavesFolder() { return ToUTF8(app.GetFileManager()->GetSavedGamesFolder()); }
    std::string SavePath(const std::string& name) { return SavesFolder() + "/" + name + ".KestrionSaveGame"; }
    static std::string ReadBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static void WriteBytes(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // The names in the saved-games folder, sorted.
    std::vector<std::string> SavedNames() {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(SavesFolder()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // The session as a plain save writes it.
    std::string PlainSave() {
        game->SaveGame(L"probe", true, false);
        std::string bytes = ReadBytes(SavePath("probe"));
        std::filesystem::remove(SavePath("probe"));
        return bytes;
    }
    std::vector<std::wstring> ConsoleLines() {
        auto* console = dynamic_cast<RV3LogConsole*>(app.GetScriptManager().GetConsoleScript().LogPlace().get());
        const std::list<std::wstring>& lines = console->GetBuffer().GetLines();
        return {lines.begin(), lines.end()};
    }
    static std::wstring Text(uint32_t index) { return LanguageEntryText(GetLanguage(kLanguageKV).GetString(index)); }

    ScopedLanguageTables m_tables;
    kvtest::TestSession  app;
    KVGame*              game = nullptr;
    KVSettings&          settings;
};

}  // namespace sessiontest
