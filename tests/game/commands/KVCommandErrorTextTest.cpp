/*
 * Checks how error codes of commands become texts: LoadErrorTexts reads a file that maps error
 * keys to string names, and FormatCommandErrorText picks a field of that string by mode and puts
 * it in the "%ERROR%" argument. The fixture writes the file to a scratch folder mounted in the
 * application, so each test calls WriteFile, then Load, then looks at the table or the formatted
 * text. A game can override the text of single codes.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "CommandFixtures.h"
#include "TestHome.h"
#include "game/session/KVGame.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/types/RV3MacroString.h"
#include "rv3/win32/RV3Win32FileSystem.h"

namespace kvcommandtest {

namespace fs = std::filesystem;

// An application whose files come from a scratch folder, over a string
// table where "Lost" has a TITLE and an ERRMSG, "Thin" only a TITLE, and
// "Bare" neither.
class ErrorFiles : public testing::Test {
protected:
    void SetUp() override {
        static const char* const names[] = {"TITLE", "TOOLTIP", "ERRMSG", "Lost", "Lost::TITLE",
                                            "Lost::ERRMSG", "Thin", "Thin::TITLE", "Thin::TOOLTIP", "Bare"};
        RV3Language& table = GetLanguage(kLanguageKV);
        table.RegisterNames(names);
        // A pair links a string and a field to the text's own index, so "Lost" with TITLE leads to
        // "Lost::TITLE". Fields that are left unpaired are what the fallback tests rely on.
        table.RegisterPair(Index("Lost"), Index("TITLE"), Index("Lost::TITLE"));
        table.RegisterPair(Index("Lost"), Index("ERRMSG"), Index("Lost::ERRMSG"));
        table.RegisterPair(Index("Thin"), Index("TITLE"), Index("Thin::TITLE"));
        table.RegisterPair(Index("Thin"), Index("TOOLTIP"), Index("Thin::TOOLTIP"));
        // The counter is raised before use, so every test of a run gets its own folder, beginning
        // with commanderrors-1.
        folder = fs::path(KESTRION_TEST_HOME) / ("commanderrors-" + std::to_string(++s_folders));
        fs::create_directories(folder / "resources" / "data");
        auto files = std::make_unique<RV3FileManager>(&app.GetStrings());
        files->Mount(std::make_unique<RV3Win32FileSystem>(ToWide(folder.string())), RV3MakeId("DATA"));
        app.AdoptFileManager(std::move(files));
    }
    void TearDown() override {
        // The table is process-wide: later tests start from no texts.
        fs::remove_all(folder);
        // Loading with no application clears the table.
        KVEntityCommandType::LoadErrorTexts(nullptr);
    }

    static uint32_t Index(const char* name) { return GetLanguage(kLanguageKV).GetIndex(name); }

    void WriteFile(const std::string& strings) {
        // The temporary stream is closed at the end of the statement, so the text is on disk
        // before Load reads it. Opening also truncates the file, which lets one test write several
        // versions in turn.
        std::ofstream(folder / "resources" / "data" / "commanderrors.xnt") << strings;
    }

    // Loads the file; the error raised, or "".
    std::string Load() { return Raised([this] { KVEntityCommandType::LoadErrorTexts(&app); }); }

    // The "%ERROR%" argument's string index after formatting, -1 for no text.
    static int32_t Formatted(int code, int mode, KVWorldContext* game = nullptr) {
        RV3MacroString text;
        FormatCommandErrorText(game, code, text, mode);
        for (const auto& argument : text.Arguments())
            if (argument->Name() == L"%ERROR%")
                if (auto* macro = dynamic_cast<const RV3MacroString*>(argument.get())) return macro->StringIndex();
        // No "%ERROR%" argument of the expected kind was found. The value differs from the -1 for
        // an empty text, so the two cannot be confused.
        return -2;
    }

    static inline int   s_folders = 0;
    // Declared before the application, so the tables are in place before it is built and are
    // destroyed after it.
    ScopedLanguageTables tables;
    RV3App               app;
    fs::path             folder;
};

}  // namespace kvcommandtest

using namespace kvcommandtest;

// Code 4 is found through an upper-case attribute and key, 64 stays 0 because its element is not
// "string", 8 takes the second of two entries, and 9 has an empty text, which counts as none.
TEST_F(ErrorFiles, KeysAndAttributesIgnoreCaseOtherElementsAreSkippedAndTheLaterElementWins) {
    WriteFile(
        "<commanderrors>"
        "<string CMDERR=\"CMDERRPATHNOTFOUND\">Thin</string>"
        "<text cmderr=\"cmderrunknown\">Lost</text>"
        "<string cmderr=\"cmderrnotfriendly\">Thin</string>"
        "<string cmderr=\"cmderrnotfriendly\">Lost</string>"
        "<string cmderr=\"cmderrfriendly\"></string>"
        "</commanderrors>");
    ASSERT_EQ(Load(), "nothing raised");
    EXPECT_EQ(KVEntityCommandType::GetErrorTextIndex(4), Index("Thin"));
    EXPECT_EQ(KVEntityCommandType::GetErrorTextIndex(64), 0u);
    EXPECT_EQ(KVEntityCommandType::GetErrorTextIndex(8), Index("Lost"));
    EXPECT_EQ(KVEntityCommandType::GetErrorTextIndex(9), 0u);
}

TEST_F(ErrorFiles, NoFileLeavesEveryTextEmptyAndBadKeysStopTheLoad) {
    WriteFile("<commanderrors><string cmderr=\"cmderrnotfriendly\">Lost</string></commanderrors>");
    ASSERT_EQ(Load(), "nothing raised");
    fs::remove(folder / "resources" / "data" / "commanderrors.xnt");
    EXPECT_EQ(Load(), "nothing raised");
    // The earlier load had given code 8 a text. It is 0 now, so a load without a file clears old
    // entries instead of keeping them.
    EXPECT_EQ(KVEntityCommandType::GetErrorTextIndex(8), 0u);

    WriteFile("<commanderrors><string cmderr=\"cmderrlate\">Lost</string></commanderrors>");
    EXPECT_EQ(Load(), "Uknown command error: cmderrlate");
    WriteFile("<commanderrors><string>Lost</string></commanderrors>");
    // An element without the attribute is treated as one with an empty key, so nothing follows the
    // colon.
    EXPECT_EQ(Load(), "Uknown command error: ");
    WriteFile("<commanderrors><string cmderr=\"cmderrnone\">Missing</string></commanderrors>");
    // The key is valid here, but "Missing" is not a registered string. Only the fact that
    // something is raised is checked, not its wording.
    EXPECT_NE(Load(), "nothing raised");
}

// Mode 0 asks for TITLE, 1 for TOOLTIP and 2 for ERRMSG. "Lost" has no TOOLTIP, so code 4 in mode
// 1 gives its title, and "Thin" has no ERRMSG, so code 8 in mode 2 does the same. Codes 0 and 64
// have no entry and give no text.
TEST_F(ErrorFiles, ModesPickTheirFieldAndFallBackToTheTitle) {
    WriteFile(
        "<commanderrors><string cmderr=\"cmderrpathnotfound\">Lost</string>"
        "<string cmderr=\"cmderrnotfriendly\">Thin</string></commanderrors>");
    ASSERT_EQ(Load(), "nothing raised");
    struct Case {
        int         code;
        int         mode;
        const char* expected;  // null: no text
    };
    const Case cases[] = {
        {4, 0, "Lost::TITLE"},  {4, 1, "Lost::TITLE"},   {4, 2, "Lost::ERRMSG"},
        {8, 0, "Thin::TITLE"},  {8, 1, "Thin::TOOLTIP"}, {8, 2, "Thin::TITLE"},
        {0, 1, nullptr},        {64, 0, nullptr},
    };
    for (const Case& c : cases) {
        const int32_t expected = c.expected ? static_cast<int32_t>(Index(c.expected)) : -1;
        EXPECT_EQ(Formatted(c.code, c.mode), expected) << c.code << " mode " << c.mode;
    }
}

TEST_F(ErrorFiles, TheGamesOverrideWinsAndATextWithoutTitleRaises) {
    WriteFile("<commanderrors><string cmderr=\"cmderrpathnotfound\">Lost</string></commanderrors>");
    ASSERT_EQ(Load(), "nothing raised");
    KVGame game;
    // Code 4 has a text from the file and code 2 has none, so the two calls show an override
    // replacing an entry and one standing alone.
    game.SetCommandErrorText(4, "Thin");
    game.SetCommandErrorText(2, "Lost");
    EXPECT_EQ(Formatted(4, 0, &game), static_cast<int32_t>(Index("Thin::TITLE")));
    EXPECT_EQ(Formatted(2, 2, &game), static_cast<int32_t>(Index("Lost::ERRMSG")));
    EXPECT_EQ(Formatted(0, 0, &game), -1);
    // "Bare" is a registered name without any field, so the fallback to the title finds nothing
    // and the formatting raises.
    game.SetCommandErrorText(4, "Bare");
    EXPECT_NE(Raised([&] { Formatted(4, 0, &game); }), "nothing raised");
}
